// One carving frame of an obstacle standing on the corner of four tiles of the 16 x 16-tile
// fixture set and moving a little every frame: the four tiles restored from the stored set and
// carved again, beside the four restores of that frame alone. Read the pair as a ratio: what
// the carve adds to the restore it needs anyway.
#include <benchmark/benchmark.h>

#include <vector>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/NavMeshCarving.h"
#include "Runtime/NavMesh/NavMeshTileCarving.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

namespace
{
const std::vector<uint8_t>& CarvingSet()
{
    static const std::vector<uint8_t> set = MakeNavMeshBenchmarkSet();
    return set;
}

// The slots of the four tiles around the corner at (8, 8).
std::vector<int> CornerSlots(const dtNavMesh& mesh)
{
    std::vector<int> slots;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            slots.push_back((int)mesh.decodePolyIdTile(mesh.getTileRefAt(x, y, 0)));
    return slots;
}

void RestoreCorner(dtNavMesh& mesh, const std::vector<int>& slots)
{
    const std::vector<uint8_t>& set = CarvingSet();
    for (int slot : slots)
        mesh.restoreTile(set.data(), (int)set.size(), slot);
}

void BM_NavMeshCarvingFrameOfFourTiles(benchmark::State& state)
{
    NavMeshFixtureMesh loaded(CarvingSet());
    dtNavMesh& mesh = *loaded.mesh;
    const std::vector<int> slots = CornerSlots(mesh);
    int frame = 0;
    for (auto _ : state)
    {
        NavMeshCarveData data;
        const float x = (frame++ & 1) != 0 ? 8.1f : 7.9f;
        data.transform.SetTRS(Vector3f(x, NavMeshBenchmarkHeight(x, 8.0f), 8.0f), Quaternionf::identity, Vector3f::one);
        data.size = Vector3f(1.0f, 3.0f, 1.0f);
        const MinMaxAABB bounds = CalculateCarveBounds(data);
        RestoreCorner(mesh, slots);
        int carved = 0;
        for (int slot : slots)
            carved += CarveNavMeshTile(mesh.getTile(slot), &mesh, 1, &data.transform, &data.size, &bounds) == kCarveTileCarved ? 1 : 0;
        if (carved != 4)
        {
            state.SkipWithError("the obstacle did not cut all four tiles");
            break;
        }
        benchmark::DoNotOptimize(mesh.getTile(slots[0])->header);
    }
}
BENCHMARK(BM_NavMeshCarvingFrameOfFourTiles);

void BM_NavMeshCarvingFrameOfFourTilesRestoresAlone(benchmark::State& state)
{
    NavMeshFixtureMesh loaded(CarvingSet());
    dtNavMesh& mesh = *loaded.mesh;
    const std::vector<int> slots = CornerSlots(mesh);
    for (auto _ : state)
    {
        RestoreCorner(mesh, slots);
        benchmark::DoNotOptimize(mesh.getTile(slots[0])->header);
    }
}
BENCHMARK(BM_NavMeshCarvingFrameOfFourTilesRestoresAlone);
}
