// NavMesh: the navigation-mesh asset (class ID 194). It stores a level's baked mesh as one blob
// in the set format of the navigation library, and the terrains whose heightmaps give precise
// heights on it; when woken or given new data it builds the runtime mesh, a query over it and,
// with a height mesh or terrains, a height query, and frees them when it goes.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;
class NavMeshPath;

// The result of a point or ray query; InvalidateNavMeshHit gives the record of no result.
struct NavMeshHit
{
    Vector3f position;
    // The normal of the boundary edge hit; zero when the query has none.
    Vector3f normal;
    // From the caller's start point.
    float distance;
    // The flags (area bit) of the polygon concerned.
    int32_t mask;
    // 1 when something was found or the ray was stopped.
    int32_t hit;
};

void InvalidateNavMeshHit(NavMeshHit& hit);

class NavMesh : public NamedObject
{
    REGISTER_DERIVED_CLASS(NavMesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The node pool of the asset's own query.
    enum { kQueryNodeCount = 2048 };

    // Every polygon of the mesh as a fan of triangles, with the area of its polygon per triangle.
    struct Triangulation
    {
        Triangulation();
        dynamic_array<int32_t> layers;
        dynamic_array<int32_t> indices;
        dynamic_array<Vector3f> vertices;
    };

    NavMesh(MemLabelId label, ObjectCreationMode mode);
    ~NavMesh() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Rebuilds the runtime mesh, its query, the height query and the query extents from the
    // blob; an empty blob or a set of no tiles leaves the asset unbuilt.
    void Create();
    // Unbinds the navigation manager from the runtime mesh, then frees it, its query and the
    // height query.
    void Cleanup();
    // A copy of the bytes becomes the blob, which is then built.
    void SetData(const uint8_t* data, uint32_t size);

    dtNavMesh* GetInternalNavMesh() const { return m_RuntimeMesh; }
    dtNavMeshQuery* GetInternalNavMeshQuery() const { return m_RuntimeQuery; }
    const HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightMeshQuery; }
    // The half size of the box the point queries search for the nearest polygon.
    const Vector3f& GetQueryExtents() const { return m_QueryExtents; }
    const dynamic_array<uint8_t>& GetMeshData() const { return m_MeshData; }
    dynamic_array<HeightmapData>& GetHeightmaps() { return m_Heightmaps; }

    // The queries of scripts and agents. An unbuilt asset answers each with its no-result value.
    // A ray walked along the surface from the polygon nearest the source; true when it was
    // stopped before the target.
    bool Raycast(NavMeshHit& hit, const Vector3f& source, const Vector3f& target, const dtQueryFilter& filter) const;
    // The nearest mesh point within maxDistance (3D) of the point.
    bool SamplePosition(NavMeshHit& hit, const Vector3f& point, const dtQueryFilter& filter, float maxDistance) const;
    // The closest boundary edge point.
    bool DistanceToEdge(NavMeshHit& hit, const Vector3f& point, const dtQueryFilter& filter) const;
    // The polygons from the nearest polygon to the source to the one nearest the target, priced
    // with the navigation layers' costs and the filter's mask; the count when the path is
    // complete or partial, 0 otherwise (a path of no polygons found is left untouched).
    int CalculatePolygonPath(NavMeshPath* path, const Vector3f& source, const Vector3f& target, const dtQueryFilter& filter);
    // The corners of the path from its source to its target, at most capacity; 0 on any failure.
    int CalculatePathCorners(Vector3f* corners, int capacity, const NavMeshPath& path) const;
    void Triangulate(Triangulation& triangulation) const;
    // The polygon nearest the point within the box, and the point on it.
    bool MapPosition(uint32_t& polyRef, Vector3f& mapped, const Vector3f& point, const Vector3f& extents, const dtQueryFilter& filter) const;

private:
    // The polygon nearest the point within the box (0 for none), and the point on it.
    uint32_t FindNearestPolygon(const Vector3f& point, const Vector3f& extents, const dtQueryFilter& filter, float* nearest) const;
    void CleanupWithError();
    // The blob read from data of the other byte order, converted in place; one that does not
    // convert is dropped, since the part converted before the fault could still load.
    void ConvertMeshDataFromOtherByteOrder();

    Vector3f m_QueryExtents;
    dynamic_array<uint8_t> m_MeshData;
    dynamic_array<HeightmapData> m_Heightmaps;
    dtNavMesh* m_RuntimeMesh;
    dtNavMeshQuery* m_RuntimeQuery;
    HeightMeshQuery* m_HeightMeshQuery;
    // The stored blob did not convert and was dropped; building reports it.
    bool m_MeshDataDropped;
};

// The blob is written as held: a writer of the other byte order is handed a blob in that order
// (the data-folder builder converts it first).
template<class TransferFunction>
void NavMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MeshData, "m_MeshData");
    transfer.Align();
    if (transfer.IsReading())
    {
        m_MeshDataDropped = false;
        if (transfer.ConvertEndianess())
            ConvertMeshDataFromOtherByteOrder();
    }
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
}
