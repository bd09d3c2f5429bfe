// Polygon tessellation as the sprite meshes and 2D colliders call it: contours go in, triangles
// or convex polygons over the area the winding rule selects come out, with the vertex list they
// index. The triangulation is the GLU tessellator's, asked for plain triangles only; polygons are
// those triangles merged.
#pragma once

typedef float TESSreal;
typedef int TESSindex;
typedef struct TESStesselator TESStesselator;
// Custom allocators are not taken: pass null, and the engine's allocator is used.
typedef struct TESSalloc TESSalloc;

enum TessWindingRule
{
    TESS_WINDING_ODD,
    TESS_WINDING_NONZERO,
    TESS_WINDING_POSITIVE,
    TESS_WINDING_NEGATIVE,
    TESS_WINDING_ABS_GEQ_TWO
};

enum TessElementType
{
    TESS_POLYGONS,
    TESS_CONNECTED_POLYGONS,
    TESS_BOUNDARY_CONTOURS
};

// The index of an unused corner of an element.
#define TESS_UNDEF (~(TESSindex)0)
// The most corners an element may have.
enum { kTessMaxPolySize = 8 };

TESStesselator* tessNewTess(TESSalloc* alloc);
void tessDeleteTess(TESStesselator* tess);

// count vertices of size (2 or 3) floats, stride bytes apart. The contour is copied.
void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count);

// Tessellates every contour added so far. Only TESS_POLYGONS and a vertexSize of 2 are made:
// triangles for a polySize of 3, convex polygons of up to polySize (at most kTessMaxPolySize)
// counter-clockwise corners otherwise, the unused corners TESS_UNDEF. normal may be null (the
// contours lie in the x-y plane). Returns 1 on success, 0 when the arguments are not supported or
// the tessellator fails (no elements then).
int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize, const TESSreal* normal);

// The output: vertexSize floats per vertex, polySize indices per element.
int tessGetVertexCount(TESStesselator* tess);
const TESSreal* tessGetVertices(TESStesselator* tess);
int tessGetElementCount(TESStesselator* tess);
const TESSindex* tessGetElements(TESStesselator* tess);
