// The tessellation functions over the GLU tessellator. GLU reports its triangles through
// callbacks; an edge-flag callback makes it send separate triangles (no fans or strips), and
// each vertex it sends (an input vertex, or one it made where edges cross or points meet) gets
// an output index the first time it appears, so the vertex list holds only used vertices.
// Larger polygons are the triangles merged greedily across shared edges while they stay convex.
#include "External/Tessellator/Tessellator.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <GL/glu.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"

struct TESStesselator
{
    // The contours as added: floats for the output, doubles for GLU (which keeps pointers to
    // them until the polygon ends, so they do not move while it runs).
    dynamic_array<TESSreal> inputPoints { kMemGeometry };
    dynamic_array<GLdouble> inputCoordinates { kMemGeometry };
    dynamic_array<int> contourStarts { kMemGeometry };

    // One run: GLU's vertex numbers (inputs first, then the ones it made) to output indices.
    dynamic_array<int> outputIndexOf { kMemGeometry };
    dynamic_array<TESSreal> madePoints { kMemGeometry };
    bool failed = false;

    dynamic_array<TESSreal> vertices { kMemGeometry };
    dynamic_array<TESSindex> elements { kMemGeometry };
    int polySize = 3;
};

namespace
{
// GLU takes vertex data as pointers and treats null as missing: vertex n travels as n + 1.
void* TessVertexTag(size_t vertex)
{
    return reinterpret_cast<void*>((uintptr_t)vertex + 1);
}

size_t TessVertexFromTag(void* tag)
{
    return (size_t)(reinterpret_cast<uintptr_t>(tag) - 1);
}

void GLAPIENTRY TessBegin(GLenum, void*)
{
}

void GLAPIENTRY TessEdgeFlag(GLboolean, void*)
{
}

void GLAPIENTRY TessEnd(void*)
{
}

void GLAPIENTRY TessVertex(void* vertexTag, void* polygon)
{
    TESStesselator& tess = *static_cast<TESStesselator*>(polygon);
    const size_t vertex = TessVertexFromTag(vertexTag);
    if (vertex >= tess.outputIndexOf.size())
    {
        tess.failed = true;
        return;
    }
    int& index = tess.outputIndexOf[vertex];
    if (index < 0)
    {
        const size_t inputCount = tess.inputPoints.size() / 2;
        const TESSreal* point = vertex < inputCount ? &tess.inputPoints[vertex * 2] : &tess.madePoints[(vertex - inputCount) * 2];
        index = (int)(tess.vertices.size() / 2);
        tess.vertices.push_back(point[0]);
        tess.vertices.push_back(point[1]);
    }
    tess.elements.push_back(index);
}

void GLAPIENTRY TessCombine(GLdouble coordinates[3], void*[4], GLfloat[4], void** outTag, void* polygon)
{
    TESStesselator& tess = *static_cast<TESStesselator*>(polygon);
    const size_t vertex = tess.outputIndexOf.size();
    tess.madePoints.push_back((TESSreal)coordinates[0]);
    tess.madePoints.push_back((TESSreal)coordinates[1]);
    tess.outputIndexOf.push_back(-1);
    *outTag = TessVertexTag(vertex);
}

void GLAPIENTRY TessError(GLenum, void* polygon)
{
    static_cast<TESStesselator*>(polygon)->failed = true;
}

bool TessWindingToGLU(int windingRule, GLdouble& rule)
{
    static const GLdouble kRules[] = { GLU_TESS_WINDING_ODD, GLU_TESS_WINDING_NONZERO, GLU_TESS_WINDING_POSITIVE, GLU_TESS_WINDING_NEGATIVE, GLU_TESS_WINDING_ABS_GEQ_TWO };
    if (windingRule < 0 || windingRule >= (int)(sizeof(kRules) / sizeof(kRules[0])))
        return false;
    rule = kRules[windingRule];
    return true;
}

// A convex polygon of the merge, its corners counter-clockwise.
struct TessPolygon
{
    int corners[kTessMaxPolySize];
    int count;
};

// An edge of a triangle as GLU made it, directed as the triangle winds.
struct TessEdge
{
    uint64_t key;
    int triangle;
    bool operator<(const TessEdge& other) const { return key < other.key; }
};

uint64_t TessEdgeKey(int from, int to)
{
    return ((uint64_t)(uint32_t)from << 32) | (uint32_t)to;
}

// Not a reflex corner: prev, corner, next turn left or run straight on.
bool TessIsConvexCorner(const TESSreal* vertices, int prev, int corner, int next)
{
    const double ax = vertices[corner * 2] - (double)vertices[prev * 2], ay = vertices[corner * 2 + 1] - (double)vertices[prev * 2 + 1];
    const double bx = vertices[next * 2] - (double)vertices[corner * 2], by = vertices[next * 2 + 1] - (double)vertices[corner * 2 + 1];
    return ax * by - ay * bx >= 0.0;
}

// The polygon that now holds a triangle, through the chain of merges (with path halving).
int TessOwnerOf(dynamic_array<int>& owner, int triangle)
{
    while (owner[(size_t)triangle] != triangle)
    {
        owner[(size_t)triangle] = owner[(size_t)owner[(size_t)triangle]];
        triangle = owner[(size_t)triangle];
    }
    return triangle;
}

// Joins q into p across the edge from p's corner at and its next, the two corners where they meet
// being convex and the result not over polySize corners; false, nothing changed, otherwise.
bool TessTryMerge(const TESSreal* vertices, TessPolygon& p, int at, const TessPolygon& q, int polySize)
{
    if (p.count + q.count - 2 > polySize)
        return false;
    const int a = p.corners[at];
    const int b = p.corners[(at + 1) % p.count];
    int qAt = -1;
    for (int i = 0; i < q.count; ++i)
        if (q.corners[i] == b && q.corners[(i + 1) % q.count] == a)
            qAt = i;
    if (qAt < 0)
        return false;
    // p from b round to a, then q's corners strictly between a and b.
    TessPolygon merged;
    merged.count = 0;
    for (int i = 0; i < p.count; ++i)
        merged.corners[merged.count++] = p.corners[(at + 1 + i) % p.count];
    for (int i = 2; i < q.count; ++i)
        merged.corners[merged.count++] = q.corners[(qAt + i) % q.count];
    const int beforeA = merged.corners[p.count - 2];
    const int afterA = merged.corners[p.count];
    const int beforeB = merged.corners[merged.count - 1];
    const int afterB = merged.corners[1];
    if (!TessIsConvexCorner(vertices, beforeA, a, afterA) || !TessIsConvexCorner(vertices, beforeB, b, afterB))
        return false;
    p = merged;
    return true;
}

// The triangles in tess.elements merged greedily into convex polygons of up to polySize corners,
// written back with TESS_UNDEF in the unused slots.
void TessMergeTriangles(TESStesselator& tess, int polySize)
{
    const size_t triangleCount = tess.elements.size() / 3;
    dynamic_array<TessPolygon> polygons(kMemGeometry);
    dynamic_array<TessEdge> edges(kMemGeometry);
    dynamic_array<int> owner(kMemGeometry);
    dynamic_array<bool> alive(kMemGeometry);
    polygons.resize_uninitialized(triangleCount);
    edges.reserve(triangleCount * 3);
    owner.resize_uninitialized(triangleCount);
    alive.resize_initialized(triangleCount, true);
    for (size_t t = 0; t < triangleCount; ++t)
    {
        TessPolygon& polygon = polygons[t];
        polygon.count = 3;
        for (int c = 0; c < 3; ++c)
        {
            polygon.corners[c] = tess.elements[t * 3 + (size_t)c];
            edges.push_back(TessEdge { TessEdgeKey(tess.elements[t * 3 + (size_t)c], tess.elements[t * 3 + (size_t)(c + 1) % 3]), (int)t });
        }
        owner[t] = (int)t;
    }
    std::sort(edges.begin(), edges.end());

    const TESSreal* vertices = tess.vertices.data();
    for (size_t p = 0; p < triangleCount; ++p)
    {
        if (!alive[p])
            continue;
        for (bool merged = true; merged;)
        {
            merged = false;
            TessPolygon& polygon = polygons[p];
            for (int at = 0; at < polygon.count && !merged; ++at)
            {
                // The triangle on the other side of the edge holds it the other way round.
                const TessEdge wanted { TessEdgeKey(polygon.corners[(at + 1) % polygon.count], polygon.corners[at]), 0 };
                const TessEdge* found = std::lower_bound(edges.begin(), edges.end(), wanted);
                if (found == edges.end() || found->key != wanted.key)
                    continue;
                const int q = TessOwnerOf(owner, found->triangle);
                if ((size_t)q == p || !alive[(size_t)q])
                    continue;
                if (TessTryMerge(vertices, polygon, at, polygons[(size_t)q], polySize))
                {
                    alive[(size_t)q] = false;
                    owner[(size_t)q] = (int)p;
                    merged = true;
                }
            }
        }
    }

    tess.elements.clear();
    for (size_t p = 0; p < triangleCount; ++p)
    {
        if (!alive[p])
            continue;
        for (int c = 0; c < polySize; ++c)
            tess.elements.push_back(c < polygons[p].count ? polygons[p].corners[c] : TESS_UNDEF);
    }
}

void TessClearOutput(TESStesselator& tess)
{
    tess.vertices.clear();
    tess.elements.clear();
    tess.madePoints.clear();
    tess.outputIndexOf.clear();
}
}

TESStesselator* tessNewTess(TESSalloc*)
{
    return KORVA_NEW(TESStesselator, kMemGeometry)();
}

void tessDeleteTess(TESStesselator* tess)
{
    if (tess != nullptr)
        KORVA_DELETE(tess, kMemGeometry);
}

void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count)
{
    if (tess == nullptr || pointer == nullptr || count <= 0 || (size != 2 && size != 3) || stride < size * (int)sizeof(TESSreal))
        return;
    tess->contourStarts.push_back((int)(tess->inputPoints.size() / 2));
    const uint8_t* bytes = static_cast<const uint8_t*>(pointer);
    for (int i = 0; i < count; ++i)
    {
        TESSreal point[2];
        memcpy(point, bytes + (size_t)i * stride, sizeof(point));
        tess->inputPoints.push_back(point[0]);
        tess->inputPoints.push_back(point[1]);
        tess->inputCoordinates.push_back(point[0]);
        tess->inputCoordinates.push_back(point[1]);
        tess->inputCoordinates.push_back(0.0);
    }
}

int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize, const TESSreal* normal)
{
    if (tess == nullptr)
        return 0;
    TessClearOutput(*tess);
    tess->polySize = 3;
    GLdouble rule;
    if (elementType != TESS_POLYGONS || polySize < 3 || polySize > kTessMaxPolySize || vertexSize != 2 || !TessWindingToGLU(windingRule, rule))
        return 0;
    GLUtesselator* glu = gluNewTess();
    if (glu == nullptr)
        return 0;
    gluTessProperty(glu, GLU_TESS_WINDING_RULE, rule);
    if (normal != nullptr)
        gluTessNormal(glu, normal[0], normal[1], normal[2]);
    else
        gluTessNormal(glu, 0.0, 0.0, 1.0);
    gluTessCallback(glu, GLU_TESS_BEGIN_DATA, (_GLUfuncptr)&TessBegin);
    gluTessCallback(glu, GLU_TESS_EDGE_FLAG_DATA, (_GLUfuncptr)&TessEdgeFlag);
    gluTessCallback(glu, GLU_TESS_VERTEX_DATA, (_GLUfuncptr)&TessVertex);
    gluTessCallback(glu, GLU_TESS_END_DATA, (_GLUfuncptr)&TessEnd);
    gluTessCallback(glu, GLU_TESS_COMBINE_DATA, (_GLUfuncptr)&TessCombine);
    gluTessCallback(glu, GLU_TESS_ERROR_DATA, (_GLUfuncptr)&TessError);

    const size_t inputCount = tess->inputPoints.size() / 2;
    tess->outputIndexOf.resize_initialized(inputCount, -1);
    tess->failed = false;
    gluTessBeginPolygon(glu, tess);
    for (size_t contour = 0; contour < tess->contourStarts.size(); ++contour)
    {
        const size_t first = (size_t)tess->contourStarts[contour];
        const size_t end = contour + 1 < tess->contourStarts.size() ? (size_t)tess->contourStarts[contour + 1] : inputCount;
        gluTessBeginContour(glu);
        for (size_t vertex = first; vertex < end; ++vertex)
            gluTessVertex(glu, &tess->inputCoordinates[vertex * 3], TessVertexTag(vertex));
        gluTessEndContour(glu);
    }
    gluTessEndPolygon(glu);
    gluDeleteTess(glu);

    if (tess->failed || tess->elements.size() % 3 != 0)
    {
        TessClearOutput(*tess);
        return 0;
    }
    if (polySize > 3)
        TessMergeTriangles(*tess, polySize);
    tess->polySize = polySize;
    return 1;
}

int tessGetVertexCount(TESStesselator* tess)
{
    return tess != nullptr ? (int)(tess->vertices.size() / 2) : 0;
}

const TESSreal* tessGetVertices(TESStesselator* tess)
{
    return tess != nullptr ? tess->vertices.data() : nullptr;
}

int tessGetElementCount(TESStesselator* tess)
{
    return tess != nullptr ? (int)(tess->elements.size() / (size_t)tess->polySize) : 0;
}

const TESSindex* tessGetElements(TESStesselator* tess)
{
    return tess != nullptr ? tess->elements.data() : nullptr;
}
