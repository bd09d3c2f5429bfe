// Light-probe interpolation for 1,000 renderers that move a little every frame, inside a probe
// grid of about 1k and about 10k cells: ours walks from each renderer's cached cell, the
// baseline searches every tetrahedron for the one holding the renderer. Read each pair of the
// same grid as a ratio.
#include "Runtime/Camera/LightProbes.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/Camera/LightProbesTestFixture.h"

namespace
{
const int kRendererCount = 1000;

struct MovingRenderers
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> velocities;
    std::vector<int> cachedCells;
    float extent;

    explicit MovingRenderers(int cubes)
        : extent((float)cubes)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> inside(0.01f, extent - 0.01f);
        std::uniform_real_distribution<float> speed(-0.05f, 0.05f);
        for (int i = 0; i < kRendererCount; ++i)
        {
            positions.push_back(Vector3f(inside(random), inside(random), inside(random)));
            velocities.push_back(Vector3f(speed(random), speed(random), speed(random)));
            cachedCells.push_back(-1);
        }
    }

    // One frame's movement, bouncing off the grid's bounds so that every renderer stays inside.
    void Step()
    {
        for (int i = 0; i < kRendererCount; ++i)
        {
            Vector3f& p = positions[(size_t)i];
            Vector3f& v = velocities[(size_t)i];
            p = p + v;
            for (int axis = 0; axis < 3; ++axis)
            {
                if (p[axis] < 0.01f || p[axis] > extent - 0.01f)
                {
                    v[axis] = -v[axis];
                    p[axis] += 2.0f * v[axis];
                }
            }
        }
    }
};

const LightProbeData& GridOf(int cubes)
{
    // Kept for the whole run, as the light probe asset keeps its data: not temporary memory,
    // which must go back in the order it came.
    static LightProbeData small(kMemRenderer), large(kMemRenderer);
    LightProbeData& data = cubes <= 5 ? small : large;
    if (data.tetrahedra.empty())
        LightProbesTest::BuildGrid(data, cubes, cubes, cubes);
    return data;
}

void LightProbeInterpolation_CachedCell(benchmark::State& state)
{
    const LightProbeData& data = GridOf((int)state.range(0));
    MovingRenderers renderers((int)state.range(0));
    float coefficients[kLightProbeCoefficientCount];
    int64_t moves = 0;
    for (auto _ : state)
    {
        renderers.Step();
        for (int i = 0; i < kRendererCount; ++i)
        {
            int& cell = renderers.cachedCells[(size_t)i];
            Vector4f weights;
            float t;
            int steps;
            GetLightProbeInterpolationWeights(data, renderers.positions[(size_t)i], cell, weights, t, steps);
            moves += steps;
            for (float& c : coefficients)
                c = 0.0f;
            InterpolateLightProbeCoefficients(data.coefficients, data.tetrahedra[(size_t)cell], weights, coefficients);
            benchmark::DoNotOptimize(coefficients);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
    state.counters["cells"] = (double)data.tetrahedra.size();
    state.counters["moves/renderer"] = benchmark::Counter((double)moves / kRendererCount, benchmark::Counter::kAvgIterations);
}

void LightProbeInterpolation_BruteForce(benchmark::State& state)
{
    const LightProbeData& data = GridOf((int)state.range(0));
    MovingRenderers renderers((int)state.range(0));
    float coefficients[kLightProbeCoefficientCount];
    for (auto _ : state)
    {
        renderers.Step();
        for (int i = 0; i < kRendererCount; ++i)
        {
            const Vector3f& position = renderers.positions[(size_t)i];
            Vector4f weights(0.0f, 0.0f, 0.0f, 0.0f);
            size_t found = 0;
            for (size_t cell = 0; cell < data.tetrahedra.size(); ++cell)
            {
                float t;
                GetBarycentricCoordinates(data.positions, data.hullRays, position, data.tetrahedra[cell], weights, t);
                if (weights.x >= 0.0f && weights.y >= 0.0f && weights.z >= 0.0f && weights.w >= 0.0f)
                {
                    found = cell;
                    break;
                }
            }
            for (float& c : coefficients)
                c = 0.0f;
            InterpolateLightProbeCoefficients(data.coefficients, data.tetrahedra[found], weights, coefficients);
            benchmark::DoNotOptimize(coefficients);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
    state.counters["cells"] = (double)data.tetrahedra.size();
}
}

// 5 cubes a side: 1,050 cells; 11 cubes a side: 9,438 cells.
BENCHMARK(LightProbeInterpolation_CachedCell)->Arg(5)->Arg(11);
BENCHMARK(LightProbeInterpolation_BruteForce)->Arg(5)->Arg(11);
