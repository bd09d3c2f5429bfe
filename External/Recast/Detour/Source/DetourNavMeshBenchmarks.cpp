// The navigation mesh over the 16 x 16-tile fixture set: loading the set with its links across
// tiles, and converting a copy stored in the other byte order, in bytes per second beside memcpy
// of the same bytes; and the nearest-polygon search at 10 000 probe points beside a plain scan of
// every polygon of the mesh (passing over those whose bounds are no nearer than the best so
// far). Read each pair as a ratio.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/Detour/Source/DetourSwapEndian.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"
#include "Tools/DataFolderBuilder/NavMeshPolygonScan.h"

namespace
{
const int kProbeCount = 10000;
// Reaches two squares into the neighbouring tiles of a probe near a tile border.
const float kProbeExtents[3] = { 2.0f, 2.0f, 2.0f };

const std::vector<uint8_t>& BenchmarkSet()
{
    static const std::vector<uint8_t> set = MakeNavMeshBenchmarkSet();
    return set;
}

const std::vector<uint8_t>& BenchmarkSetOtherOrder()
{
    static const std::vector<uint8_t> swapped = [] {
        std::vector<uint8_t> bytes;
        NavMeshSetInOtherByteOrder(BenchmarkSet(), bytes);
        return bytes;
    }();
    return swapped;
}

const std::vector<float>& Probes()
{
    static const std::vector<float> probes = MakeNavMeshBenchmarkProbes(kProbeCount);
    return probes;
}

// Both searches find the same nearest points, checked once outside the timing.
bool NearestPointsAgree(const dtNavMeshQuery& query, const std::vector<PlainPolygon>& polygons)
{
    static int agreed = -1;
    if (agreed >= 0)
        return agreed == 1;
    const dtQueryFilter filter;
    const std::vector<float>& probes = Probes();
    agreed = 1;
    for (int i = 0; i < kProbeCount && agreed == 1; ++i)
    {
        dtPolyRef ref = 0;
        float ours[3], scanned[3];
        query.findNearestPoly(&probes[i * 3], kProbeExtents, &filter, &ref, ours);
        ScanNearest(polygons, &probes[i * 3], scanned);
        for (int axis = 0; axis < 3; ++axis)
            if (ref == 0 || std::fabs(ours[axis] - scanned[axis]) > 1e-4f)
                agreed = 0;
    }
    return agreed == 1;
}

void BM_NavMeshSetLoad(benchmark::State& state)
{
    const std::vector<uint8_t>& set = BenchmarkSet();
    for (auto _ : state)
    {
        dtNavMesh* mesh = dtAllocNavMesh();
        const dtStatus status = mesh->initTiles(set.data(), (int)set.size());
        benchmark::DoNotOptimize(status);
        dtFreeNavMesh(mesh);
        if (status != kDtSuccess)
        {
            state.SkipWithError("the benchmark set did not load");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)set.size());
}

void BM_NavMeshSetByteSwap(benchmark::State& state)
{
    const std::vector<uint8_t>& swapped = BenchmarkSetOtherOrder();
    std::vector<uint8_t> work(swapped.size());
    for (auto _ : state)
    {
        // The conversion works in place, so each round starts from a fresh copy.
        memcpy(work.data(), swapped.data(), swapped.size());
        const bool converted = dtNavMeshSetSwapEndian(work.data(), (int)work.size());
        benchmark::DoNotOptimize(converted);
        benchmark::ClobberMemory();
        if (!converted)
        {
            state.SkipWithError("the benchmark set did not convert");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)swapped.size());
}

void BM_NavMeshSetMemcpyBaseline(benchmark::State& state)
{
    const std::vector<uint8_t>& set = BenchmarkSet();
    std::vector<uint8_t> work(set.size());
    for (auto _ : state)
    {
        memcpy(work.data(), set.data(), set.size());
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)set.size());
}

// The loaded mesh, its query and its polygons for the scan; usable once both searches have been
// seen to agree.
struct NearestPolyBench
{
    NavMeshFixtureMesh loaded{ BenchmarkSet() };
    dtNavMeshQuery* query = loaded.mesh != nullptr ? dtAllocNavMeshQuery(loaded.mesh, 64) : nullptr;
    std::vector<PlainPolygon> polygons = loaded.mesh != nullptr ? PlainPolygons(*loaded.mesh) : std::vector<PlainPolygon>();

    explicit NearestPolyBench(benchmark::State& state)
    {
        if (query == nullptr || !NearestPointsAgree(*query, polygons))
            state.SkipWithError("the nearest points differ from the scan's");
    }
    ~NearestPolyBench() { dtFreeNavMeshQuery(query); }
};

void BM_NavMeshNearestPoly(benchmark::State& state)
{
    NearestPolyBench bench(state);
    const dtQueryFilter filter;
    const std::vector<float>& probes = Probes();
    for (auto _ : state)
    {
        for (int i = 0; i < kProbeCount; ++i)
        {
            dtPolyRef ref;
            float nearest[3];
            bench.query->findNearestPoly(&probes[i * 3], kProbeExtents, &filter, &ref, nearest);
            benchmark::DoNotOptimize(ref);
            benchmark::DoNotOptimize(nearest);
        }
    }
    state.SetItemsProcessed(state.iterations() * kProbeCount);
}

void BM_NavMeshNearestPolyScanBaseline(benchmark::State& state)
{
    NearestPolyBench bench(state);
    const std::vector<float>& probes = Probes();
    for (auto _ : state)
    {
        for (int i = 0; i < kProbeCount; ++i)
        {
            float nearest[3];
            ScanNearest(bench.polygons, &probes[i * 3], nearest);
            benchmark::DoNotOptimize(nearest);
        }
    }
    state.SetItemsProcessed(state.iterations() * kProbeCount);
}
}

BENCHMARK(BM_NavMeshSetLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavMeshSetByteSwap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavMeshSetMemcpyBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavMeshNearestPoly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavMeshNearestPolyScanBaseline)->Unit(benchmark::kMillisecond);
