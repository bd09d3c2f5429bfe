// Stripify of grid meshes from 10k to 3M triangles beside meshoptimizer's stripifier on the same
// index lists (without restart indices, so both join strips with degenerate triangles); read
// each pair as a ratio.
#include "Runtime/Graphics/TriStripper.h"

#include <benchmark/benchmark.h>

#include <meshoptimizer.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// A square grid split along random diagonals, about triangleCount triangles.
std::vector<uint32_t> MakeStripBenchmarkMesh(int triangleCount, size_t& outVertexCount)
{
    const int side = (int)std::sqrt(triangleCount / 2.0);
    std::mt19937 random(1163);
    std::vector<uint32_t> indices;
    indices.reserve((size_t)side * side * 6);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const uint32_t a = y * (side + 1) + x, b = a + 1, c = a + side + 1, d = c + 1;
            if (random() & 1)
                indices.insert(indices.end(), { a, b, d, a, d, c });
            else
                indices.insert(indices.end(), { a, b, c, b, d, c });
        }
    outVertexCount = (size_t)(side + 1) * (side + 1);
    return indices;
}

void BM_Stripify(benchmark::State& state)
{
    size_t vertexCount = 0;
    const std::vector<uint32_t> indices = MakeStripBenchmarkMesh((int)state.range(0), vertexCount);
    dynamic_array<uint32_t> strip(kMemTempAlloc);
    for (auto _ : state)
    {
        const bool stripped = Stripify(indices.data(), (int)indices.size(), strip);
        benchmark::DoNotOptimize(stripped);
        benchmark::DoNotOptimize(strip.data());
    }
    state.counters["stripLength"] = (double)strip.size();
    state.SetItemsProcessed(state.iterations() * (int64_t)(indices.size() / 3));
}

void BM_MeshoptStripify(benchmark::State& state)
{
    size_t vertexCount = 0;
    const std::vector<uint32_t> indices = MakeStripBenchmarkMesh((int)state.range(0), vertexCount);
    std::vector<uint32_t> strip(meshopt_stripifyBound(indices.size()));
    size_t length = 0;
    for (auto _ : state)
    {
        length = meshopt_stripify(strip.data(), indices.data(), indices.size(), vertexCount, 0);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(strip.data());
    }
    state.counters["stripLength"] = (double)length;
    state.SetItemsProcessed(state.iterations() * (int64_t)(indices.size() / 3));
}
}

// Steps of four from 10k to 2.56M show how the cost grows; 3M is the size quoted against meshoptimizer.
BENCHMARK(BM_Stripify)->Arg(10000)->Arg(40000)->Arg(160000)->Arg(640000)->Arg(2560000)->Arg(3000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshoptStripify)->Arg(10000)->Arg(40000)->Arg(160000)->Arg(640000)->Arg(2560000)->Arg(3000000)->Unit(benchmark::kMillisecond);
