// The height query of a NavMesh asset over a tile of raised-centre height-mesh triangles and flat
// analytic terrains: the probe raised by the walkable climb, terrains above the probe ignored,
// the nearer candidate chosen with ties to the terrain, records without terrain data skipped,
// and the position's own y when nothing lies under the point.
#include "Runtime/NavMesh/HeightMeshQuery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/NavMesh/NavMeshTestFixture.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

namespace
{
// The fixtures' walkable climb, raised as the asset raises it.
const float kTolerance = 0.4f * 1.05f;

class HeightMeshQueryTest : public NavMeshFixture
{
protected:
    void SetUp() override
    {
        NavMeshFixture::SetUp();
        ASSERT_NE(m_Set.mesh, nullptr);
        // Polygon 5 is the square from (1, 1) to (2, 2); its centre stands 0.2 above the ground.
        const dtMeshTile* tile = m_Set.mesh->getTile(0);
        ASSERT_EQ(m_Set.mesh->getTileAndPolyByRef(m_Set.mesh->getPolyRefBase(tile) | 5, &m_Tile, &m_Poly), kDtSuccess);
    }

    HeightmapData Record(const Object* terrainData, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        HeightmapData record;
        record.position = position;
        record.terrainData = terrainData;
        return record;
    }

    dtStatus Height(const HeightMeshQuery& query, float x, float y, float z, float& height) const
    {
        const float position[3] = { x, y, z };
        height = -1000.0f;
        return query.getHeight(m_Tile, m_Poly, position, &height);
    }

    NavMeshFixtureMesh m_Set { MakeNavMeshDetailSet(true) };
    const dtMeshTile* m_Tile = nullptr;
    const dtPoly* m_Poly = nullptr;
};
}

TEST_F(HeightMeshQueryTest, NearestCandidateUnderTheRaisedProbeWins)
{
    // 0.1 from the centre along z the triangles stand at 0.2 x (1 - 0.1 / 0.5).
    const float geometry = 0.16f;
    Object* low = MakeTerrainData(8.0f, 8.0f, 0.3f);
    Object* middle = MakeTerrainData(8.0f, 8.0f, 0.45f);
    Object* atPoint = MakeTerrainData(8.0f, 8.0f, 0.5f);
    Object* high = MakeTerrainData(8.0f, 8.0f, 1.0f);
    Object* distant = MakeTerrainData(1.0f, 1.0f, 0.3f);
    Object* deep = MakeTerrainData(8.0f, 8.0f, -0.5f);
    const int missing = -987654;
    const struct
    {
        const char* name;
        std::vector<const Object*> terrains;
        bool withMissingRecord;
        float x, y, z;
        dtStatus status;
        float height;
    } rows[] = {
        { "the height mesh alone", {}, false, 1.5f, 0.0f, 1.4f, kDtSuccess, geometry },
        { "a point at terrain height finds it", { atPoint }, false, 1.5f, 0.5f, 1.4f, kDtSuccess, 0.5f },
        { "a terrain above the raised probe is ignored", { high }, false, 1.5f, 0.0f, 1.4f, kDtSuccess, geometry },
        { "the highest terrain below the probe", { low, middle, high }, false, 1.5f, 0.45f, 1.4f, kDtSuccess, 0.45f },
        { "the height mesh when it is nearer than the terrain", { deep }, false, 1.5f, 0.0f, 1.4f, kDtSuccess, geometry },
        { "a record without terrain data is skipped", { low }, true, 1.5f, 0.3f, 1.4f, kDtSuccess, 0.3f },
        { "a terrain beside the point is not asked for it", { distant }, false, 1.5f, 0.3f, 1.4f, kDtSuccess, geometry },
        { "neither: the position's own y", {}, true, 10.0f, 0.3f, 10.0f, kDtFailure, 0.3f },
    };
    for (const auto& row : rows)
    {
        dynamic_array<HeightmapData> heightmaps(kMemNavigation);
        if (row.withMissingRecord)
        {
            HeightmapData record;
            record.terrainData = PPtr<Object>(missing);
            heightmaps.push_back(record);
        }
        for (const Object* terrain : row.terrains)
            heightmaps.push_back(Record(terrain, Vector3f(distant == terrain ? 5.0f : -2.0f, 0.0f, -2.0f)));
        HeightMeshQuery query;
        query.Init(&heightmaps, kTolerance);
        float height;
        EXPECT_EQ(Height(query, row.x, row.y, row.z, height), row.status) << row.name;
        EXPECT_NEAR(height, row.height, 2e-3f) << row.name;
    }
}

TEST_F(HeightMeshQueryTest, UnraisedProbeMissesTheTerrainItStandsOn)
{
    dynamic_array<HeightmapData> heightmaps(kMemNavigation);
    heightmaps.push_back(Record(MakeTerrainData(8.0f, 8.0f, 0.5f)));
    HeightMeshQuery query;
    query.Init(&heightmaps, 0.0f);
    float height;
    EXPECT_EQ(Height(query, 1.5f, 0.5f, 1.4f, height), kDtSuccess);
    EXPECT_NEAR(height, 0.16f, 2e-3f) << "the terrain is not strictly below an unraised probe";
    float terrain;
    EXPECT_FALSE(query.GetTerrainHeight(Vector3f(1.5f, 0.5f, 1.4f), &terrain));
    EXPECT_EQ(terrain, 0.5f) << "starts as the point's y";
}

TEST_F(HeightMeshQueryTest, EquallyFarTerrainWinsOverTheHeightMesh)
{
    // A probe at exactly 0 (raised by 0.5 from -0.5), the triangle height g above it and a
    // terrain at -g below it.
    HeightMeshQuery probeOnly;
    float geometry;
    ASSERT_TRUE(probeOnly.GetGeometryHeight(m_Tile, m_Poly, Vector3f(1.5f, 0.0f, 1.4f), &geometry));
    ASSERT_GT(geometry, 0.1f);
    for (const float below : { 0.0f, 0.01f })
    {
        dynamic_array<HeightmapData> heightmaps(kMemNavigation);
        heightmaps.push_back(Record(MakeTerrainData(8.0f, 8.0f, -geometry - below), Vector3f(-2.0f, 0.0f, -2.0f)));
        HeightMeshQuery query;
        query.Init(&heightmaps, 0.5f);
        float height;
        ASSERT_EQ(Height(query, 1.5f, -0.5f, 1.4f, height), kDtSuccess);
        EXPECT_EQ(height, below == 0.0f ? -geometry : geometry) << "terrain " << below << " further down";
    }
}

TEST_F(HeightMeshQueryTest, PolygonWithoutTrianglesFindsNoGeometry)
{
    // The off-mesh polygons of a set have no detail; the plain fan tiles have no height mesh
    // triangles beyond the polygon's own.
    NavMeshFixtureMesh connections(MakeNavMeshOffMeshSet());
    ASSERT_NE(connections.mesh, nullptr);
    const dtMeshTile* tile = connections.mesh->getTile(0);
    const int connection = tile->header->offMeshBase;
    HeightMeshQuery query;
    float height;
    EXPECT_FALSE(query.GetGeometryHeight(tile, &tile->polys[connection], Vector3f(2.5f, 0.3f, 0.5f), &height));
    EXPECT_EQ(height, 0.3f);
}
