// The navigation mesh over the 16 x 16-tile fixture set: loading the set with its links across
// tiles, and converting a copy stored in the other byte order, in bytes per second beside memcpy
// of the same bytes; and the nearest-polygon search at 10 000 probe points beside a plain scan of
// every polygon of the mesh (passing over those whose bounds are no nearer than the best so
// far). Read each pair as a ratio.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/Detour/Source/DetourSwapEndian.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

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

// Points over the 128 x 128 ground, from half a unit below it to a unit above.
const std::vector<float>& Probes()
{
    static const std::vector<float> probes = [] {
        std::mt19937 random(142);
        std::uniform_real_distribution<float> across(0.0f, 128.0f), above(-0.5f, 1.0f);
        std::vector<float> points;
        for (int i = 0; i < kProbeCount; ++i)
        {
            const float x = across(random), z = across(random);
            points.insert(points.end(), { x, NavMeshBenchmarkHeight(x, z) + above(random), z });
        }
        return points;
    }();
    return probes;
}

// The mesh's ground polygons as plain vertex lists with their bounds, for the scan.
struct PlainPolygon
{
    int count;
    float verts[6 * 3];
    float low[3];
    float high[3];
};

std::vector<PlainPolygon> PlainPolygons(const dtNavMesh& mesh)
{
    std::vector<PlainPolygon> polygons;
    for (int t = 0; t < mesh.getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = mesh.getTile(t);
        for (int p = 0; tile->header != nullptr && p < tile->header->polyCount; ++p)
        {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() != kPolyTypeGround)
                continue;
            PlainPolygon plain;
            plain.count = poly.vertCount;
            for (int v = 0; v < poly.vertCount; ++v)
                memcpy(&plain.verts[v * 3], &tile->verts[poly.verts[v] * 3], sizeof(float) * 3);
            for (int axis = 0; axis < 3; ++axis)
            {
                plain.low[axis] = plain.high[axis] = plain.verts[axis];
                for (int v = 1; v < poly.vertCount; ++v)
                {
                    plain.low[axis] = std::fmin(plain.low[axis], plain.verts[v * 3 + axis]);
                    plain.high[axis] = std::fmax(plain.high[axis], plain.verts[v * 3 + axis]);
                }
            }
            polygons.push_back(plain);
        }
    }
    return polygons;
}

// The nearest point of one convex polygon: the probe itself over the polygon, else the nearest
// point of its outline; then the height of the fan triangle under it.
void ScanClosestPoint(const PlainPolygon& poly, const float* p, float* out)
{
    bool inside = true;
    float best = FLT_MAX;
    for (int i = 0, j = poly.count - 1; i < poly.count; j = i++)
    {
        const float* a = &poly.verts[j * 3];
        const float* b = &poly.verts[i * 3];
        const float ex = b[0] - a[0], ez = b[2] - a[2];
        if (ex * (p[2] - a[2]) > ez * (p[0] - a[0]))
            inside = false;
        const float lengthSqr = ex * ex + ez * ez;
        float t = lengthSqr > 0 ? (ex * (p[0] - a[0]) + ez * (p[2] - a[2])) / lengthSqr : 0.0f;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const float dx = a[0] + ex * t - p[0], dz = a[2] + ez * t - p[2];
        if (dx * dx + dz * dz < best)
        {
            best = dx * dx + dz * dz;
            out[0] = a[0] + ex * t;
            out[1] = a[1] + (b[1] - a[1]) * t;
            out[2] = a[2] + ez * t;
        }
    }
    if (inside)
        memcpy(out, p, sizeof(float) * 3);
    for (int k = 2; k < poly.count; ++k)
    {
        const float* a = &poly.verts[0];
        const float* b = &poly.verts[(k - 1) * 3];
        const float* c = &poly.verts[k * 3];
        const float v0x = c[0] - a[0], v0z = c[2] - a[2], v1x = b[0] - a[0], v1z = b[2] - a[2];
        const float v2x = out[0] - a[0], v2z = out[2] - a[2];
        const float d00 = v0x * v0x + v0z * v0z, d01 = v0x * v1x + v0z * v1z, d02 = v0x * v2x + v0z * v2z;
        const float d11 = v1x * v1x + v1z * v1z, d12 = v1x * v2x + v1z * v2z;
        const float denominator = d00 * d11 - d01 * d01;
        if (denominator == 0)
            continue;
        const float u = (d11 * d02 - d01 * d12) / denominator, v = (d00 * d12 - d01 * d02) / denominator;
        if (u >= -1e-4f && v >= -1e-4f && u + v <= 1 + 1e-4f)
        {
            out[1] = a[1] + (c[1] - a[1]) * u + (b[1] - a[1]) * v;
            return;
        }
    }
}

// Every polygon in turn; one whose bounds lie no nearer than the best so far cannot hold a
// strictly nearer point and is passed over.
void ScanNearest(const std::vector<PlainPolygon>& polygons, const float* p, float* nearest)
{
    float best = FLT_MAX;
    for (const PlainPolygon& poly : polygons)
    {
        float bound = 0;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float outside = p[axis] < poly.low[axis] ? poly.low[axis] - p[axis] : (p[axis] > poly.high[axis] ? p[axis] - poly.high[axis] : 0.0f);
            bound += outside * outside;
        }
        if (bound >= best)
            continue;
        float point[3];
        ScanClosestPoint(poly, p, point);
        const float d = (point[0] - p[0]) * (point[0] - p[0]) + (point[1] - p[1]) * (point[1] - p[1]) + (point[2] - p[2]) * (point[2] - p[2]);
        if (d < best)
        {
            best = d;
            memcpy(nearest, point, sizeof(point));
        }
    }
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
