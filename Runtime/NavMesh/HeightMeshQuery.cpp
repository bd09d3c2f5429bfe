// The height query of a NavMesh asset: the polygon's height-mesh triangles and the listed
// terrains, each giving a candidate below (or near) the probe, which is raised by the walkable
// climb so that a point standing on the ground finds it.
#include "Runtime/NavMesh/HeightMeshQuery.h"

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Interfaces/ITerrainManager.h"

// Answers a height request by probing two sources from the same raised point and keeping the
// nearer answer. getHeight lifts the position by the tolerance, hands the lifted probe to
// GetGeometryHeight and GetTerrainHeight, and compares what they return. Init has to run first for
// terrains to count, because a new object has no list and a zero tolerance. The query methods are
// const and write only through their height argument.
HeightMeshQuery::HeightMeshQuery() : m_Heightmaps(nullptr), m_VerticalTolerance(0.0f)
{
}

HeightMeshQuery::~HeightMeshQuery()
{
}

void HeightMeshQuery::Init(const dynamic_array<HeightmapData>* heightmaps, float verticalTolerance)
{
    m_Heightmaps = heightmaps;
    m_VerticalTolerance = verticalTolerance;
}

bool HeightMeshQuery::GetGeometryHeight(const dtMeshTile* tile, const dtPoly* poly, const Vector3f& point, float* height) const
{
    const float probe[3] = { point.x, point.y, point.z };
    *height = point.y;
    // The detail record is found by the polygon's place in the tile, so poly must point into
    // tile->polys. Polygons numbered past the detail records have no triangles to test.
    const int polyIndex = (int)(poly - tile->polys);
    if (polyIndex < 0 || polyIndex >= tile->header->detailMeshCount)
        return false;
    const dtPolyDetail& detail = tile->detailMeshes[polyIndex];
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    for (int i = 0; i < detail.triCount; ++i)
    {
        // A triangle takes four entries, of which the first three name its corners.
        const uint16_t* triangle = &tile->detailTris[(detail.triBase + (uint32_t)i) * 4];
        float h;
        if (!dtClosestHeightPointTriangle(probe, dtDetailTriangleVertex(tile, *poly, detail, triangle[0]), dtDetailTriangleVertex(tile, *poly, detail, triangle[1]),
                dtDetailTriangleVertex(tile, *poly, detail, triangle[2]), h))
            continue;
        // Starting from infinity lets the first finite height in. Distance counts both ways: for a
        // probe at 0.42, a triangle at 0.6 (0.18 away) beats one at 0.16 (0.26 away).
        if (std::fabs(point.y - h) < std::fabs(point.y - best))
        {
            *height = best = h;
            found = true;
        }
    }
    return found;
}

bool HeightMeshQuery::GetTerrainHeight(const Vector3f& point, float* height) const
{
    *height = point.y;
    ITerrainManager* terrain = GetITerrainManager();
    if (m_Heightmaps == nullptr || terrain == nullptr || m_Heightmaps->empty())
        return false;
    float best = -std::numeric_limits<float>::infinity();
    bool found = false;
    for (const HeightmapData& heightmap : *m_Heightmaps)
    {
        // Crowd jobs ask too, hence the thread-safe lookup; a missing terrain is passed over.
        const Object* terrainData = InstanceIDToObjectThreadSafe(heightmap.terrainData.GetInstanceID());
        float h;
        if (terrainData == nullptr || !terrain->GetInterpolatedHeight(terrainData, heightmap.position, point, h))
            continue;
        // The test is strict, so a terrain at exactly the point's height is passed over: a
        // position at 0.5 finds a terrain at 0.5 only because getHeight asks from higher up, say
        // 0.92.
        if (h < point.y && h > best)
        {
            *height = best = h;
            found = true;
        }
    }
    return found;
}

dtStatus HeightMeshQuery::getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const
{
    const Vector3f probe(pos[0], pos[1] + m_VerticalTolerance, pos[2]);
    float geometry, terrain;
    const bool hasGeometry = GetGeometryHeight(tile, poly, probe, &geometry);
    const bool hasTerrain = GetTerrainHeight(probe, &terrain);
    if (hasGeometry && hasTerrain)
        *height = std::fabs(probe.y - terrain) <= std::fabs(probe.y - geometry) ? terrain : geometry;
    else if (hasGeometry)
        *height = geometry;
    else if (hasTerrain)
        *height = terrain;
    else
    {
        *height = pos[1];
        return kDtFailure;
    }
    return kDtSuccess;
}
