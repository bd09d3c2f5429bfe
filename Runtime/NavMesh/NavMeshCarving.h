// NavMeshCarving: the navigation manager's carving system. It keeps a record per carving obstacle
// with the box it last carved, and once per frame restores from the NavMesh asset's stored data
// every tile an obstacle left or entered and carves it again with every obstacle that touches
// it. No copy of a tile is kept: the stored data is the uncarved mesh.
#pragma once

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

class NavMesh;
class NavMeshObstacle;

struct NavMeshCarveData
{
    Matrix4x4f transform;
    // Box half extents in the obstacle's local space.
    Vector3f size;
};

class NavMeshCarving
{
public:
    struct ObstacleCarveInfo
    {
        NavMeshCarveData carveData;
        MinMaxAABB bounds;
        NavMeshObstacle* obstacle;
    };

    NavMeshCarving();
    ~NavMeshCarving();

    // The handle is the record's index.
    void AddObstacle(NavMeshObstacle& obstacle, int& carvingHandle);
    // The record's bounds become a vacated region; the last record fills the gap.
    void RemoveObstacle(int& carvingHandle);

    // The frame's update: true when at least one tile was restored. False, changing nothing,
    // without a level mesh.
    bool Carve();
    void UpdateCarveData(dynamic_array<NavMeshCarveData>& rebuilt);
    bool UpdateTiles(NavMesh& navMesh, const dynamic_array<NavMeshCarveData>& rebuilt);
    // 2 when a record's bounds overlap the tile box (their data is gathered), 1 when only a
    // vacated region does, else 0.
    int CollectCarveDataAndStatus(dynamic_array<Matrix4x4f>& transforms, dynamic_array<Vector3f>& sizes, dynamic_array<MinMaxAABB>& bounds,
        const MinMaxAABB& tileBox) const;
    void CollectOverlappingCarveData(dynamic_array<Matrix4x4f>& transforms, dynamic_array<Vector3f>& sizes, dynamic_array<MinMaxAABB>& bounds,
        const MinMaxAABB& tileBox) const;

    const dynamic_array<ObstacleCarveInfo>& GetObstacles() const { return m_Obstacles; }
    const dynamic_array<MinMaxAABB>& GetVacatedBounds() const { return m_VacatedBounds; }

private:
    dynamic_array<ObstacleCarveInfo> m_Obstacles;
    dynamic_array<MinMaxAABB> m_VacatedBounds;
};

// Boxes overlap when on every axis their centres are closer than the sum of their half extents.
bool CarveBoundsOverlap(const MinMaxAABB& a, const MinMaxAABB& b);
// The world bounds of a box of half extents size around the origin, moved by the transform.
MinMaxAABB CalculateCarveBounds(const NavMeshCarveData& carveData);
