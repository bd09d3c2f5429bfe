// The asset's SamplePosition at 10 000 probe points over the 16 x 16-tile fixture mesh, beside a
// plain scan of every polygon of the mesh for the nearest point within the same box, kept only
// within the distance. Read the pair as a ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"
#include "Tools/DataFolderBuilder/NavMeshPolygonScan.h"

namespace
{
const int kProbeCount = 10000;
const float kMaxDistance = 1.0f;

// Built on the first call and then shared, so both benchmarks and the comparison use the same
// points. Probe i is the three floats from i * 3. The benchmarks call this before their loops,
// which keeps the building out of the timing.
const std::vector<float>& Probes()
{
    static const std::vector<float> probes = MakeNavMeshBenchmarkProbes(kProbeCount);
    return probes;
}

// The box reaches further than the distance at its corners: a point 0.9 away on each axis is
// inside it, yet 1.56 away, and is refused here. Use nearest only when the result is true.
bool ScanSample(const std::vector<PlainPolygon>& polygons, const float* p, float* nearest)
{
    const float extents[3] = { kMaxDistance, kMaxDistance, kMaxDistance };
    if (!ScanNearestInBox(polygons, p, extents, nearest))
        return false;
    const float dx = nearest[0] - p[0], dy = nearest[1] - p[1], dz = nearest[2] - p[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= kMaxDistance;
}

// The asset built from the benchmark set and the mesh's polygons for the scan; usable once both
// have been seen to find the same points (and the same misses), checked outside the timing.
struct SampleBench
{
    NavMesh* asset = nullptr;
    std::vector<PlainPolygon> polygons;
    dtQueryFilter filter;

    explicit SampleBench(benchmark::State& state)
    {
        // The library may call a benchmark function several times, so asset and verdict are kept
        // across calls. s_Agreed is -1 before the comparison, then 0 or 1.
        static NavMesh* s_Asset = nullptr;
        static int s_Agreed = -1;
        if (s_Asset == nullptr)
        {
            StartEngineClassesOnce();
            s_Asset = static_cast<NavMesh*>(Object::Produce(kNavMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            const std::vector<uint8_t> set = MakeNavMeshBenchmarkSet();
            s_Asset->SetData(set.data(), (uint32_t)set.size());
        }
        asset = s_Asset;
        // Lets polygons with any flag set through, since the scan takes no filter.
        filter.setIncludeFlags(0xFFFFFFFFu);
        // Without a mesh polygons stays empty, Agree returns false and the run ends with an error
        // instead of a crash.
        if (asset->GetInternalNavMesh() != nullptr)
            polygons = PlainPolygons(*asset->GetInternalNavMesh());
        // Must follow the lines above, because Agree reads asset, filter and polygons. It scans
        // for all 10 000 probes, so it runs once.
        if (s_Agreed < 0)
            s_Agreed = Agree() ? 1 : 0;
        // After this the timing loops of the benchmark run no iterations.
        if (s_Agreed != 1)
            state.SkipWithError("the sampled points differ from the scan's");
    }

    bool Agree() const
    {
        if (polygons.empty())
            return false;
        const std::vector<float>& probes = Probes();
        for (int i = 0; i < kProbeCount; ++i)
        {
            NavMeshHit hit;
            const Vector3f probe(&probes[i * 3]);
            float scanned[3];
            const bool ours = asset->SamplePosition(hit, probe, filter, kMaxDistance);
            // Hit or miss is compared first, as scanned holds a usable point only after a hit.
            if (ours != ScanSample(polygons, &probes[i * 3], scanned))
                return false;
            if (ours && (std::fabs(hit.position.x - scanned[0]) > 1e-4f || std::fabs(hit.position.y - scanned[1]) > 1e-4f || std::fabs(hit.position.z - scanned[2]) > 1e-4f))
                return false;
        }
        return true;
    }
};

void BM_NavMeshSamplePosition(benchmark::State& state)
{
    SampleBench bench(state);
    const std::vector<float>& probes = Probes();
    for (auto _ : state)
    {
        for (int i = 0; i < kProbeCount; ++i)
        {
            NavMeshHit hit;
            // Keeps the compiler from dropping a call whose result nobody reads.
            benchmark::DoNotOptimize(bench.asset->SamplePosition(hit, Vector3f(&probes[i * 3]), bench.filter, kMaxDistance));
            benchmark::DoNotOptimize(hit);
        }
    }
    // One iteration covers all probes, so the rate reported is probes per second.
    state.SetItemsProcessed(state.iterations() * kProbeCount);
}

void BM_NavMeshSamplePositionScanBaseline(benchmark::State& state)
{
    SampleBench bench(state);
    const std::vector<float>& probes = Probes();
    for (auto _ : state)
    {
        for (int i = 0; i < kProbeCount; ++i)
        {
            float nearest[3];
            benchmark::DoNotOptimize(ScanSample(bench.polygons, &probes[i * 3], nearest));
            benchmark::DoNotOptimize(nearest);
        }
    }
    state.SetItemsProcessed(state.iterations() * kProbeCount);
}
}

BENCHMARK(BM_NavMeshSamplePosition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavMeshSamplePositionScanBaseline)->Unit(benchmark::kMillisecond);
