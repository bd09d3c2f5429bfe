// HeightMeshQuery: the precise ground height under a point of a navigation polygon, from the
// triangles the tile stores for the polygon (its height mesh) and from the terrains the NavMesh
// asset lists; the candidate nearest the raised probe wins. The mesh queries call it for ground
// polygon heights, on the main thread and on the crowd's job threads.
#pragma once

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

// One terrain whose heightmap gives heights on the mesh: its world position and its data.
struct HeightmapData
{
    DECLARE_SERIALIZE(HeightmapData)

    Vector3f position;
    PPtr<Object> terrainData;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(position);
        TRANSFER(terrainData);
    }
};

class HeightMeshQuery : public dtHeightQuery
{
public:
    HeightMeshQuery();
    ~HeightMeshQuery() override;

    // The list is read at every call and stays the asset's; the tolerance raises the probe.
    void Init(const dynamic_array<HeightmapData>* heightmaps, float verticalTolerance);

    // Success with the chosen height, or failure with the position's own y.
    dtStatus getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const override;

    // The height-mesh candidate alone: the triangle height nearest the point's y.
    bool GetGeometryHeight(const dtMeshTile* tile, const dtPoly* poly, const Vector3f& point, float* height) const;
    // The terrain candidate alone: the highest terrain surface strictly below the point.
    bool GetTerrainHeight(const Vector3f& point, float* height) const;

private:
    const dynamic_array<HeightmapData>* m_Heightmaps;
    float m_VerticalTolerance;
};
