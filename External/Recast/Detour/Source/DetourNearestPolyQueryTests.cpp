// Tests of the nearest-polygon search across tiles and the point queries under it: neighbouring
// tiles in reach, ties, filters, layers, detail and height meshes, and boxes far larger than the
// mesh.
#include "External/Recast/Detour/Source/DetourNearestPolyQuery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/Detour/Source/DetourNode.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

namespace
{
struct NearestResult
{
    dtPolyRef ref = 0;
    float point[3] = { 0, 0, 0 };
};

class NearestPolySearch
{
public:
    explicit NearestPolySearch(const std::vector<uint8_t>& set) : loaded(set)
    {
        if (loaded.mesh != nullptr)
            query = dtAllocNavMeshQuery(loaded.mesh, 64);
    }
    ~NearestPolySearch() { dtFreeNavMeshQuery(query); }

    NearestResult Find(float x, float y, float z, float extent, float height = 1.0f) const
    {
        const float center[3] = { x, y, z }, extents[3] = { extent, height, extent };
        NearestResult result;
        query->findNearestPoly(center, extents, &filter, &result.ref, result.point);
        return result;
    }
    uint32_t PolyIndex(dtPolyRef ref) const { return loaded.mesh->decodePolyIdPoly(ref); }
    uint32_t Slot(dtPolyRef ref) const { return loaded.mesh->decodePolyIdTile(ref); }

    NavMeshFixtureMesh loaded;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
};

std::vector<uint8_t> IslandsWithoutTree()
{
    NavMeshFixtureOptions options;
    options.squaresPerTile = 8;
    options.buildTree = false;
    std::vector<uint8_t> set;
    BuildNavMeshSet(MakeNavMeshFixtureParams(options, 1, 64), { MakeNavMeshPictureTile(options, 0, 0, 0, { "###..###", "###..###", "###..###", "###..###" }) }, set);
    return set;
}

class FixedHeight : public dtHeightQuery
{
public:
    dtStatus getHeight(const dtMeshTile*, const dtPoly*, const float*, float* height) const override
    {
        *height = 1.25f;
        return kDtSuccess;
    }
};
}

TEST(DetourNearestPolyQuery, FindsATilesPolygonFromOutsideEveryTile)
{
    NearestPolySearch search(MakeNavMeshSharedBorderSet());
    ASSERT_NE(search.query, nullptr);
    struct Case
    {
        float x, z;
        uint32_t slot, poly;
        float nearestX, nearestZ;
    };
    // West of tile (0, 0), north of it, and north-east of tile (1, 0): each centre's own grid
    // location holds no tile.
    const Case cases[] = {
        { -0.3f, 1.5f, 0, 4, 0.0f, 1.5f },
        { 2.5f, 4.4f, 0, 14, 2.5f, 4.0f },
        { 8.2f, 4.2f, 1, 15, 8.0f, 4.0f },
    };
    for (const Case& c : cases)
    {
        const NearestResult result = search.Find(c.x, 0.0f, c.z, 0.5f);
        ASSERT_NE(result.ref, 0u) << c.x << " " << c.z;
        EXPECT_EQ(search.Slot(result.ref), c.slot) << c.x << " " << c.z;
        EXPECT_EQ(search.PolyIndex(result.ref), c.poly) << c.x << " " << c.z;
        EXPECT_FLOAT_EQ(result.point[0], c.nearestX);
        EXPECT_FLOAT_EQ(result.point[2], c.nearestZ);
    }
    // Extents that do not reach the mesh find nothing, and the point stays the centre.
    const NearestResult none = search.Find(-0.6f, 0.0f, 1.5f, 0.5f);
    EXPECT_EQ(none.ref, 0u);
    EXPECT_FLOAT_EQ(none.point[0], -0.6f);
}

TEST(DetourNearestPolyQuery, FirstTestedOfEquallyNearPolygonsWins)
{
    // Midway between the islands, squares 8 (x = 2..3) and 9 (x = 5..6) of row 1 are both 1 away.
    NearestPolySearch scanned(IslandsWithoutTree());
    ASSERT_NE(scanned.query, nullptr);
    const NearestResult fromScan = scanned.Find(4.0f, 0.0f, 1.5f, 1.5f);
    EXPECT_EQ(scanned.PolyIndex(fromScan.ref), 8u);

    // With a tree, the leaf stored first.
    NearestPolySearch treed(MakeNavMeshIslandsSet());
    ASSERT_NE(treed.query, nullptr);
    const dtMeshTile* tile = treed.loaded.mesh->getTile(0);
    int firstLeaf = -1;
    for (int n = 0; n < tile->header->bvNodeCount && firstLeaf < 0; ++n)
        if (tile->bvTree[n].i == 8 || tile->bvTree[n].i == 9)
            firstLeaf = tile->bvTree[n].i;
    const NearestResult fromTree = treed.Find(4.0f, 0.0f, 1.5f, 1.5f);
    EXPECT_EQ(treed.PolyIndex(fromTree.ref), (uint32_t)firstLeaf);
}

TEST(DetourNearestPolyQuery, FilterSkipsExcludedAreas)
{
    NavMeshFixtureOptions options;
    std::vector<uint8_t> set;
    ASSERT_TRUE(BuildNavMeshSet(MakeNavMeshFixtureParams(options, 1, 64), { MakeNavMeshPictureTile(options, 0, 0, 0, { "#22#" }) }, set));
    NearestPolySearch search(set);
    ASSERT_NE(search.query, nullptr);
    EXPECT_EQ(search.PolyIndex(search.Find(1.5f, 0.5f, 0.5f, 3.0f).ref), 1u);
    search.filter.setIncludeFlags(~(1u << 2));
    const NearestResult result = search.Find(1.4f, 0.5f, 0.5f, 3.0f);
    EXPECT_EQ(search.PolyIndex(result.ref), 0u);
    EXPECT_FLOAT_EQ(result.point[0], 1.0f);
    search.filter.setIncludeFlags(0);
    EXPECT_EQ(search.Find(1.5f, 0.5f, 0.5f, 3.0f).ref, 0u);
}

TEST(DetourNearestPolyQuery, FindsTheNearerLayer)
{
    NearestPolySearch search(MakeNavMeshLayeredSet());
    ASSERT_NE(search.query, nullptr);
    // Over the middle rows the floor at height 3 lies in the layer-1 tile, slot 4.
    const NearestResult upper = search.Find(1.5f, 2.6f, 2.5f, 0.5f, 3.0f);
    EXPECT_EQ(search.Slot(upper.ref), 4u);
    EXPECT_FLOAT_EQ(upper.point[1], 3.0f);
    const NearestResult lower = search.Find(1.5f, 0.4f, 2.5f, 0.5f, 3.0f);
    EXPECT_EQ(search.Slot(lower.ref), 0u);
    EXPECT_FLOAT_EQ(lower.point[1], 0.0f);
}

TEST(DetourNearestPolyQuery, HeightsComeFromDetailOrTheHeightMesh)
{
    // Over a square's centre the raised detail lies 0.2 up; a height-mesh tile gives the
    // polygon's own height instead unless a height query answers.
    NearestPolySearch detail(MakeNavMeshDetailSet(false));
    NearestPolySearch heightMesh(MakeNavMeshDetailSet(true));
    ASSERT_NE(detail.query, nullptr);
    ASSERT_NE(heightMesh.query, nullptr);
    EXPECT_NEAR(detail.Find(1.5f, 1.0f, 1.5f, 0.5f).point[1], kNavMeshFixtureRise, 1e-5f);
    EXPECT_NEAR(heightMesh.Find(1.5f, 1.0f, 1.5f, 0.5f).point[1], 0.0f, 1e-5f);
    FixedHeight fixed;
    heightMesh.query->setHeightQuery(&fixed);
    EXPECT_FLOAT_EQ(heightMesh.Find(1.5f, 1.0f, 1.5f, 0.5f).point[1], 1.25f);
}

TEST(DetourNearestPolyQuery, SurvivesBoxesFarLargerThanTheMesh)
{
    NearestPolySearch search(MakeNavMeshSharedBorderSet());
    ASSERT_NE(search.query, nullptr);
    const NearestResult huge = search.Find(-1e6f, 0.0f, -1e6f, 1e30f, 1e30f);
    EXPECT_EQ(search.PolyIndex(huge.ref), 0u);
    EXPECT_FLOAT_EQ(huge.point[0], 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(search.Find(nan, nan, nan, 1.0f).ref, 0u);
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_NE(search.Find(1.0f, 0.0f, 1.0f, infinity, infinity).ref, 0u);
}

TEST(DetourNearestPolyQuery, FarApartTilesAreSearchedInGridOrder)
{
    // Tiles 50000 locations either side of the centre's empty location, equally far from it: the
    // search takes only their locations, row by row, so the western one is tested first.
    NavMeshFixtureOptions options;
    const std::vector<std::string> square = { "#" };
    std::vector<uint8_t> set;
    ASSERT_TRUE(BuildNavMeshSet(MakeNavMeshFixtureParams(options, 2, 64),
        { MakeNavMeshPictureTile(options, 50000, 0, 0, square), MakeNavMeshPictureTile(options, -50000, 0, 0, square) }, set));
    NearestPolySearch search(set);
    ASSERT_NE(search.query, nullptr);
    const NearestResult result = search.Find(0.5f, 0.0f, 0.5f, 1e30f, 1.0f);
    ASSERT_NE(result.ref, 0u);
    EXPECT_EQ(search.Slot(result.ref), 1u);
    EXPECT_FLOAT_EQ(result.point[0], -199999.0f);
}

TEST(DetourNearestPolyQuery, QueryPoolsFollowTheNodeCount)
{
    NavMeshFixtureMesh loaded(MakeNavMeshQuadGridSet());
    ASSERT_NE(loaded.mesh, nullptr);
    dtNavMeshQuery* query = dtAllocNavMeshQuery(loaded.mesh, 2048);
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->getNodePool()->getMaxNodes(), 2048);
    EXPECT_EQ(query->getNodePool()->getHashSize(), 512);
    dtFreeNavMeshQuery(query);
    dtNavMeshQuery* small = dtAllocNavMeshQuery(loaded.mesh, 0);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->getNodePool(), nullptr);
    dtFreeNavMeshQuery(small);
    EXPECT_EQ(dtAllocNavMeshQuery(loaded.mesh, 70000), nullptr);
}
