// The vertex-cache optimiser on a shuffled grid of 20,000 triangles beside meshoptimizer's
// vertex-cache optimiser on the same indices; read the pair as a ratio. Each reports the
// 16-entry FIFO misses per triangle of its order.
#include "Runtime/Filters/Mesh/MeshUtility.h"

#include <benchmark/benchmark.h>

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace
{
// Both benchmarks build the same grid outside the timed loop, reorder it from the unchanged
// shuffled indices in each iteration, and then measure the last result with one shared analyser.
// The miss figure therefore compares the two orders under the same cache model, while the time
// covers only the reordering.
const unsigned int kGridSide = 100;

// 2 x 100 x 100 triangles over 101 x 101 vertices, in random order.
std::vector<uint32_t> MakeShuffledGrid(size_t& outVertexCount)
{
    std::vector<std::array<uint32_t, 3> > triangles;
    for (unsigned int y = 0; y < kGridSide; ++y)
        for (unsigned int x = 0; x < kGridSide; ++x)
        {
            // Corners of one quad: for x = y = 0 they are 0, 1, 101 and 102, giving triangles (0,
            // 1, 101) and (1, 102, 101).
            const uint32_t a = y * (kGridSide + 1) + x, b = a + 1, c = a + kGridSide + 1, d = c + 1;
            triangles.push_back({ a, b, c });
            triangles.push_back({ b, d, c });
        }
    // A constant seed gives both benchmarks the same input.
    std::mt19937 random(4021);
    std::shuffle(triangles.begin(), triangles.end(), random);
    std::vector<uint32_t> indices;
    for (const auto& triangle : triangles)
        indices.insert(indices.end(), triangle.begin(), triangle.end());
    outVertexCount = (size_t)(kGridSide + 1) * (kGridSide + 1);
    return indices;
}

void ReportMisses(benchmark::State& state, const std::vector<uint32_t>& indices, size_t vertexCount)
{
    // 16 is the cache size; the two zeros set no warp or primitive group limit.
    state.counters["acmr"] = meshopt_analyzeVertexCache(indices.data(), indices.size(), vertexCount, 16, 0, 0).acmr;
    state.SetItemsProcessed(state.iterations() * (int64_t)(indices.size() / 3));
}

void BM_VertexCacheOptimizer(benchmark::State& state)
{
    size_t vertexCount = 0;
    const std::vector<uint32_t> indices = MakeShuffledGrid(vertexCount);
    std::vector<uint32_t> optimized(indices.size());
    for (auto _ : state)
    {
        // Built inside the loop so that each iteration starts with an empty cache; its
        // construction is part of the time.
        VertexCacheOptimizer optimizer;
        const bool done = optimizer.OptimizeTriangles(optimized.data(), (unsigned int)vertexCount, indices.data(), (unsigned int)(indices.size() / 3));
        // Keeps the compiler from removing work whose result is otherwise unread.
        benchmark::DoNotOptimize(done);
        benchmark::DoNotOptimize(optimized.data());
    }
    ReportMisses(state, optimized, vertexCount);
}

void BM_MeshoptOptimizeVertexCache(benchmark::State& state)
{
    size_t vertexCount = 0;
    const std::vector<uint32_t> indices = MakeShuffledGrid(vertexCount);
    std::vector<uint32_t> optimized(indices.size());
    for (auto _ : state)
    {
        meshopt_optimizeVertexCache(optimized.data(), indices.data(), indices.size(), vertexCount);
        benchmark::DoNotOptimize(optimized.data());
    }
    ReportMisses(state, optimized, vertexCount);
}
}

BENCHMARK(BM_VertexCacheOptimizer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshoptOptimizeVertexCache)->Unit(benchmark::kMillisecond);
