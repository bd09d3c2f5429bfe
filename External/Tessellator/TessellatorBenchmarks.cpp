// Triangulating the traced outlines of a 2048 x 2048 sprite mask through the tessellator beside
// the same contours tessellated with GLU called directly (plain triangles through an edge-flag
// callback, indices collected the same way); read the pair as a ratio.
#include "External/Tessellator/Tessellator.h"

#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/Graphics/SpriteMeshGenerator.h"
#include "Runtime/Math/Color.h"

namespace
{
struct BenchmarkContours
{
    std::vector<std::vector<float> > contours; // x, y pairs
    size_t pointCount = 0;
};

// Rings with an island each, on an 8 x 8 grid of a 2048 x 2048 mask, traced and lightly
// simplified as a tight sprite mesh would be.
const BenchmarkContours& SpriteMaskContours()
{
    // The lambda runs once, on the first call, and both benchmarks call this function before their
    // timing loops. The mask drawing and the tracing therefore stay out of the measured time, and
    // both rows get the very same points.
    static const BenchmarkContours contours = [] {
        const int side = 2048;
        std::vector<ColorRGBA32> pixels((size_t)side * side, ColorRGBA32(0, 0, 0, 0));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                // Integer division picks the 256-pixel cell and the added 128 its centre: x = 300
                // gives 1 * 256 + 128 = 384.
                const float cx = (x / 256) * 256 + 128.0f, cy = (y / 256) * 256 + 128.0f;
                const float d = std::sqrt((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy));
                // Five waves round the circle, up to 8 pixels either way, put the outer radius
                // between 102 and 118. That is below the half cell of 128, so shapes in
                // neighbouring cells never touch.
                const float wobble = 8 * std::sin(std::atan2(y - cy, x - cx) * 5);
                // Opaque between radius 60 and the wavy rim, and again inside 30; the gap from 30
                // to 60 separates the island from its ring.
                if (d < 110 + wobble && (d > 60 || d < 30))
                    pixels[(size_t)y * side + x].a = 255;
            }
        SpriteMeshGenerator generator;
        generator.MakeShape(pixels.data(), side, side, 0.0f, 0, true, 1);
        BenchmarkContours result;
        for (const SpriteMeshGenerator::path& p : generator.GetPaths())
        {
            std::vector<float> points;
            for (const SpriteMeshGenerator::vertex& point : p.points)
            {
                points.push_back(point.position.x);
                points.push_back(point.position.y);
            }
            // Counts points, not floats; the direct benchmark sizes its coordinate array from it.
            result.pointCount += p.points.size();
            result.contours.push_back(points);
        }
        return result;
    }();
    return contours;
}

void BM_TessellateSpriteOutlines(benchmark::State& state)
{
    const BenchmarkContours& input = SpriteMaskContours();
    int elements = 0;
    for (auto _ : state)
    {
        // Creating, filling and deleting the tessellator are all timed, just as the direct
        // benchmark times building its coordinates and its GLU object.
        TESStesselator* tess = tessNewTess(nullptr);
        for (const std::vector<float>& contour : input.contours)
            tessAddContour(tess, 2, contour.data(), 2 * sizeof(float), (int)contour.size() / 2);
        // A polySize of 3 skips the merging into larger polygons, so this row measures
        // triangulation and the wrapper's own bookkeeping.
        tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr);
        elements = tessGetElementCount(tess);
        benchmark::DoNotOptimize(tessGetElements(tess));
        benchmark::DoNotOptimize(tessGetVertices(tess));
        tessDeleteTess(tess);
    }
    state.counters["triangles"] = elements;
    state.counters["points"] = (double)input.pointCount;
}

struct DirectGLUOutput
{
    std::vector<int> indices;
    std::vector<double> made;
};

void GLAPIENTRY DirectBegin(GLenum, void*) {}
// Empty because being registered is enough: with it GLU sends separate triangles, without which
// indices.size() / 3 would not be a triangle count.
void GLAPIENTRY DirectEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY DirectEnd(void*) {}
void GLAPIENTRY DirectVertex(void* vertex, void* output)
{
    // Undoes the n + 1 tag given to gluTessVertex, where the added 1 keeps vertex 0 from being a
    // null pointer.
    static_cast<DirectGLUOutput*>(output)->indices.push_back((int)(reinterpret_cast<uintptr_t>(vertex) - 1));
}
void GLAPIENTRY DirectCombine(GLdouble coordinates[3], void*[4], GLfloat[4], void** outVertex, void* output)
{
    // The coordinates go in before the tag is formed, so the first made vertex gets tag 1000000001
    // and DirectVertex stores 1000000000, far above the input numbers.
    DirectGLUOutput& out = *static_cast<DirectGLUOutput*>(output);
    out.made.push_back(coordinates[0]);
    out.made.push_back(coordinates[1]);
    *outVertex = reinterpret_cast<void*>((uintptr_t)(1000000000 + out.made.size() / 2));
}

void BM_GLUSpriteOutlines(benchmark::State& state)
{
    const BenchmarkContours& input = SpriteMaskContours();
    size_t triangles = 0;
    for (auto _ : state)
    {
        std::vector<GLdouble> coordinates;
        coordinates.reserve(input.pointCount * 3);
        for (const std::vector<float>& contour : input.contours)
            for (size_t i = 0; i < contour.size(); i += 2)
                coordinates.insert(coordinates.end(), { contour[i], contour[i + 1], 0.0 });
        DirectGLUOutput output;
        GLUtesselator* glu = gluNewTess();
        gluTessProperty(glu, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        gluTessNormal(glu, 0, 0, 1);
        gluTessCallback(glu, GLU_TESS_BEGIN_DATA, (_GLUfuncptr)&DirectBegin);
        gluTessCallback(glu, GLU_TESS_EDGE_FLAG_DATA, (_GLUfuncptr)&DirectEdgeFlag);
        gluTessCallback(glu, GLU_TESS_VERTEX_DATA, (_GLUfuncptr)&DirectVertex);
        gluTessCallback(glu, GLU_TESS_END_DATA, (_GLUfuncptr)&DirectEnd);
        gluTessCallback(glu, GLU_TESS_COMBINE_DATA, (_GLUfuncptr)&DirectCombine);
        gluTessBeginPolygon(glu, &output);
        // Runs on across contours while i restarts: after a first contour of 4 points the next
        // begins at vertex 4, coordinates[12].
        size_t vertex = 0;
        for (const std::vector<float>& contour : input.contours)
        {
            gluTessBeginContour(glu);
            for (size_t i = 0; i < contour.size(); i += 2, ++vertex)
                gluTessVertex(glu, &coordinates[vertex * 3], reinterpret_cast<void*>((uintptr_t)vertex + 1));
            gluTessEndContour(glu);
        }
        gluTessEndPolygon(glu);
        gluDeleteTess(glu);
        // Read only after gluTessEndPolygon, since the callbacks may still be adding indices until
        // it returns.
        triangles = output.indices.size() / 3;
        benchmark::DoNotOptimize(output.indices.data());
    }
    state.counters["triangles"] = (double)triangles;
    state.counters["points"] = (double)input.pointCount;
}
}

BENCHMARK(BM_TessellateSpriteOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GLUSpriteOutlines)->Unit(benchmark::kMillisecond);
