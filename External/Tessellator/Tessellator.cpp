// The tessellation functions over the GLU tessellator. GLU reports its triangles through
// callbacks; an edge-flag callback makes it send separate triangles (no fans or strips), and
// each vertex it sends (an input vertex, or one it made where edges cross or points meet) gets
// an output index the first time it appears, so the vertex list holds only used vertices.
#include "External/Tessellator/Tessellator.h"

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
    GLdouble rule;
    if (elementType != TESS_POLYGONS || polySize != 3 || vertexSize != 2 || !TessWindingToGLU(windingRule, rule))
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
    return tess != nullptr ? (int)(tess->elements.size() / 3) : 0;
}

const TESSindex* tessGetElements(TESStesselator* tess)
{
    return tess != nullptr ? tess->elements.data() : nullptr;
}
