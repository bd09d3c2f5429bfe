// NavMeshCarving: the obstacle records, the frame's rebuild of moved obstacles and the restore
// and carve of the tiles they touch or left.
#include "Runtime/NavMesh/NavMeshCarving.h"

#include <cmath>
#include <cstring>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/NavMeshTileCarving.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
ProfilerInformation gCarveNavmesh("CrowdManager.CarveNavmesh", kProfilerAI);
}

// Two boxes overlap on an axis when their centres are closer than the sum of their extents. The
// comparison is strict: with centres 3 apart and extents 1 and 2 the boxes only touch, which does
// not count. Written as a negation, it also treats NaN as no overlap.
bool CarveBoundsOverlap(const MinMaxAABB& a, const MinMaxAABB& b)
{
    const Vector3f centreA = a.GetCenter(), centreB = b.GetCenter();
    const Vector3f extentA = a.GetExtent(), extentB = b.GetExtent();
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!(std::fabs(centreA[axis] - centreB[axis]) < extentA[axis] + extentB[axis]))
            return false;
    }
    return true;
}

MinMaxAABB CalculateCarveBounds(const NavMeshCarveData& carveData)
{
    MinMaxAABB bounds;
    const Vector3f& s = carveData.size;
    for (int corner = 0; corner < 8; ++corner)
    {
        // The size is applied to both sides of the centre, so a size of 1 spans 2 units. The three
        // bits of corner choose the signs: corner 5 is +x, -y, +z. Transforming all eight corners
        // keeps a rotated box inside the bounds.
        const Vector3f local((corner & 1) ? s.x : -s.x, (corner & 2) ? s.y : -s.y, (corner & 4) ? s.z : -s.z);
        bounds.Encapsulate(carveData.transform.MultiplyPoint3(local));
    }
    return bounds;
}

NavMeshCarving::NavMeshCarving() : m_Obstacles(kMemNavigation), m_VacatedBounds(kMemNavigation)
{
}

NavMeshCarving::~NavMeshCarving()
{
}

void NavMeshCarving::AddObstacle(NavMeshObstacle& obstacle, int& carvingHandle)
{
    // The handle is the record's index, so it has to be read before the push.
    carvingHandle = (int)m_Obstacles.size();
    ObstacleCarveInfo info;
    std::memset(&info.carveData, 0, sizeof(info.carveData));
    // A placeholder until UpdateCarveData fills in the real data and bounds.
    info.bounds = MinMaxAABB(Vector3f::zero, Vector3f::zero);
    // Kept as a plain pointer and used on every Carve that has a mesh, so an obstacle must be
    // removed before it is destroyed.
    info.obstacle = &obstacle;
    m_Obstacles.push_back(info);
}

void NavMeshCarving::RemoveObstacle(int& carvingHandle)
{
    if (carvingHandle < 0 || (size_t)carvingHandle >= m_Obstacles.size())
    {
        carvingHandle = -1;
        return;
    }
    // Remembered before the record is overwritten, so that the next Carve restores the tiles the
    // obstacle had cut.
    m_VacatedBounds.push_back(m_Obstacles[(size_t)carvingHandle].bounds);
    const size_t last = m_Obstacles.size() - 1;
    if ((size_t)carvingHandle != last)
    {
        // The last record fills the gap and its obstacle learns the new index. With three records,
        // removing handle 0 moves record 2 to 0 and tells its obstacle so; without that, its old
        // handle would point past the end.
        m_Obstacles[(size_t)carvingHandle] = m_Obstacles[last];
        m_Obstacles[(size_t)carvingHandle].obstacle->SetCarveHandle(carvingHandle);
    }
    m_Obstacles.pop_back();
    carvingHandle = -1;
}

bool NavMeshCarving::Carve()
{
    PROFILER_AUTO(gCarveNavmesh, nullptr);
    const NavMeshSettings* settings = GetNavMeshSettingsPtr();
    NavMesh* navMesh = settings != nullptr ? settings->GetNavMesh() : nullptr;
    // Leaves before any obstacle is asked, so vacated bounds wait until there is a mesh.
    if (navMesh == nullptr || navMesh->GetInternalNavMesh() == nullptr)
        return false;
    dynamic_array<NavMeshCarveData> rebuilt(kMemTempAlloc);
    rebuilt.reserve(m_Obstacles.size());
    UpdateCarveData(rebuilt);
    if (rebuilt.empty() && m_VacatedBounds.empty())
        return false;
    return UpdateTiles(*navMesh, rebuilt);
}

void NavMeshCarving::UpdateCarveData(dynamic_array<NavMeshCarveData>& rebuilt)
{
    rebuilt.clear();
    for (ObstacleCarveInfo& info : m_Obstacles)
    {
        if (!info.obstacle->NeedsRebuild())
            continue;
        // The old bounds must be saved before they are replaced below, or the tiles the obstacle
        // left would keep their holes.
        m_VacatedBounds.push_back(info.bounds);
        NavMeshCarveData data;
        info.obstacle->WillRebuildNavmesh(data);
        rebuilt.push_back(data);
        info.carveData = data;
        info.bounds = CalculateCarveBounds(data);
    }
}

void NavMeshCarving::CollectOverlappingCarveData(dynamic_array<Matrix4x4f>& transforms, dynamic_array<Vector3f>& sizes, dynamic_array<MinMaxAABB>& bounds,
    const MinMaxAABB& tileBox) const
{
    transforms.clear();
    sizes.clear();
    bounds.clear();
    // Goes through all obstacles, not just the moved ones: a restored tile has lost every cut and
    // needs them all again. The three arrays run in parallel, one entry per obstacle.
    for (const ObstacleCarveInfo& info : m_Obstacles)
    {
        if (!CarveBoundsOverlap(info.bounds, tileBox))
            continue;
        transforms.push_back(info.carveData.transform);
        sizes.push_back(info.carveData.size);
        bounds.push_back(info.bounds);
    }
}

// 2 means restore and carve, 1 restore only because an obstacle left, 0 leave the tile alone.
int NavMeshCarving::CollectCarveDataAndStatus(dynamic_array<Matrix4x4f>& transforms, dynamic_array<Vector3f>& sizes, dynamic_array<MinMaxAABB>& bounds,
    const MinMaxAABB& tileBox) const
{
    CollectOverlappingCarveData(transforms, sizes, bounds, tileBox);
    if (!transforms.empty())
        return 2;
    for (const MinMaxAABB& vacated : m_VacatedBounds)
    {
        if (CarveBoundsOverlap(vacated, tileBox))
            return 1;
    }
    return 0;
}

bool NavMeshCarving::UpdateTiles(NavMesh& navMesh, const dynamic_array<NavMeshCarveData>&)
{
    dtNavMesh* mesh = navMesh.GetInternalNavMesh();
    const dynamic_array<uint8_t>& stored = navMesh.GetMeshData();
    dynamic_array<Matrix4x4f> transforms(kMemTempAlloc);
    dynamic_array<Vector3f> sizes(kMemTempAlloc);
    dynamic_array<MinMaxAABB> bounds(kMemTempAlloc);
    transforms.reserve(m_Obstacles.size());
    sizes.reserve(m_Obstacles.size());
    bounds.reserve(m_Obstacles.size());

    int restored = 0;
    const int tileCount = mesh->getTileCount();
    for (int i = 0; i < tileCount; ++i)
    {
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile->header == nullptr)
            continue;
        const dtMeshHeader& header = *tile->header;
        const float radius = header.walkableRadius;
        // Widened by the walkable radius on all sides but the bottom. A tile from x = 0 to 10 with
        // radius 0.5 is tested from -0.5 to 10.5, so an obstacle just beside it counts too.
        const MinMaxAABB tileBox(Vector3f(header.bmin[0] - radius, header.bmin[1], header.bmin[2] - radius),
            Vector3f(header.bmax[0] + radius, header.bmax[1] + radius, header.bmax[2] + radius));
        const int status = CollectCarveDataAndStatus(transforms, sizes, bounds, tileBox);
        if (status == 0)
            continue;
        // Carving starts from the stored data each time, so cuts do not pile up. The slot is read
        // again through getTile afterwards, as tile and header describe its content before the
        // restore.
        mesh->restoreTile(stored.data(), (int)stored.size(), i);
        ++restored;
        // A slot the stored data does not hold stays empty.
        if (status != 2 || mesh->getTile(i)->header == nullptr)
            continue;
        const CarveTileResult result = CarveNavMeshTile(mesh->getTile(i), mesh, transforms.size(), transforms.data(), sizes.data(), bounds.data());
        if (result == kCarveTileSlotEmpty)
        {
            // The slot would stay empty until the tile's next restore: agents would fall off.
            WarningString(Format("The carved navigation mesh tile %d was not accepted; the tile keeps its stored data.", i));
            mesh->restoreTile(stored.data(), (int)stored.size(), i);
        }
    }
    // Cleared only after the loop, because one vacated box can touch several tiles.
    m_VacatedBounds.clear();
    return restored > 0;
}
