// Tests of the NavMesh asset's point and path queries on fixture meshes: the nearest point within
// a distance, rays along the surface (snapped starts, surface heights, walls), the closest edge
// (and a search that finds none), polygon paths that are complete, partial or cut at the path's
// capacity, their corners, the triangulation, and an unbuilt asset's answers.
#include "Runtime/NavMesh/NavMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshTestFixture.h"

namespace
{
// Tests wrap generated mesh data in an asset through MakeAsset, run queries on it and compare the
// results field by field, so that what a caller reads after a failure is pinned as well as what it
// reads after a success. Positions are compared within a tolerance by ExpectNear, a failed hit as
// a whole by ExpectNoResult. Hit records and paths are reused between calls on purpose: a failed
// point, ray or edge query has to overwrite the hit, while a failed path query has to leave the
// path alone.
const float kInfinity = std::numeric_limits<float>::infinity();

class NavMeshQueriesTest : public NavMeshFixture
{
protected:
    // SetData alone has to yield the runtime mesh; nothing here wakes the asset. The check is an
    // EXPECT because gtest's ASSERT macros return without a value and so cannot be used in a
    // function that returns one; a failed build is recorded and the asset still goes back to the
    // test.
    NavMesh* MakeAsset(const std::vector<uint8_t>& set)
    {
        NavMesh* asset = static_cast<NavMesh*>(Produce(kNavMeshClassID));
        asset->SetData(set.data(), (uint32_t)set.size());
        EXPECT_NE(asset->GetInternalNavMesh(), nullptr);
        return asset;
    }

    // Sets all 32 flag bits, so no area's flag is excluded; a test that needs an excluded area
    // clears that bit afterwards.
    static dtQueryFilter AllLayers()
    {
        dtQueryFilter filter;
        filter.setIncludeFlags(0xFFFFFFFFu);
        return filter;
    }

    static void ExpectNoResult(const NavMeshHit& hit, const std::string& what)
    {
        EXPECT_EQ(hit.position, Vector3f(kInfinity, kInfinity, kInfinity)) << what;
        EXPECT_EQ(hit.normal, Vector3f(0.0f, 0.0f, 0.0f)) << what;
        // Compared by equality, not by a tolerance: infinity minus infinity is NaN, which is
        // within no tolerance.
        EXPECT_EQ(hit.distance, kInfinity) << what;
        EXPECT_EQ(hit.mask, 0) << what;
        EXPECT_EQ(hit.hit, 0) << what;
    }

    // The tolerance applies to each axis separately, not to the distance between the two points.
    static void ExpectNear(const Vector3f& actual, const Vector3f& expected, const std::string& what, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    }
};
}

TEST_F(NavMeshQueriesTest, SamplePositionFindsAPointOnlyWithinTheDistance)
{
    NavMesh* asset = MakeAsset(MakeNavMeshQuadGridSet());
    NavMeshHit hit;
    EXPECT_FALSE(asset->SamplePosition(hit, Vector3f(1.5f, 0.5f, 1.5f), AllLayers(), 0.4f));
    ExpectNoResult(hit, "0.5 above with distance 0.4");

    // The surface is 0.5 below the point, so a distance of 0.6 reaches it where 0.4 did not.
    ASSERT_TRUE(asset->SamplePosition(hit, Vector3f(1.5f, 0.5f, 1.5f), AllLayers(), 0.6f));
    ExpectNear(hit.position, Vector3f(1.5f, 0.0f, 1.5f), "on the mesh");
    EXPECT_NEAR(hit.distance, 0.5f, 1e-5f);
    EXPECT_EQ(hit.normal, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(hit.mask, 1) << "area 0's flag";
    EXPECT_EQ(hit.hit, 1);

    // In the box's corner but farther than the distance: (0.5, 0.5, 0.5) off the corner is 0.87.
    EXPECT_FALSE(asset->SamplePosition(hit, Vector3f(-0.5f, 0.5f, -0.5f), AllLayers(), 0.6f));
    // The hit still held the success above, so this also proves that a failed query clears an
    // earlier result.
    ExpectNoResult(hit, "in the box's corner");
}

TEST_F(NavMeshQueriesTest, ARayOnTheMeshEndsAtTheTargetOnTheSurface)
{
    NavMesh* asset = MakeAsset(MakeNavMeshQuadGridSet());
    NavMeshHit hit;
    const Vector3f source(0.5f, 0.3f, 0.5f);
    // False means that nothing blocked the ray, not that the query failed: the position and
    // distance are filled in all the same.
    EXPECT_FALSE(asset->Raycast(hit, source, Vector3f(3.5f, -0.3f, 2.5f), AllLayers()));
    EXPECT_EQ(hit.hit, 0);
    EXPECT_EQ(hit.mask, 0);
    ExpectNear(hit.position, Vector3f(3.5f, 0.0f, 2.5f), "the target lifted to the surface");
    // The source keeps its height of 0.3 in the distance: the square root of 3² + 0.3² + 2² is
    // about 3.618, against 3.606 along the surface, a difference far above the tolerance.
    EXPECT_NEAR(hit.distance, Magnitude(hit.position - source), 1e-5f) << "from the caller's own source";
    EXPECT_EQ(hit.normal, Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(NavMeshQueriesTest, ARayFromOffTheMeshStartsAtTheSnappedPointAndStopsAtTheWall)
{
    NavMesh* asset = MakeAsset(MakeNavMeshQuadGridSet());
    NavMeshHit hit;
    // 0.3 outside the x = 0 side, within the extents (0.5, 2, 0.5); the wall is the x = 4 side.
    const Vector3f source(-0.3f, 0.0f, 2.0f);
    ASSERT_TRUE(asset->Raycast(hit, source, Vector3f(6.0f, 0.0f, 2.0f), AllLayers()));
    EXPECT_EQ(hit.hit, 1);
    EXPECT_EQ(hit.mask, 0) << "a wall, not a polygon the filter excludes";
    // From the caller's point the wall's fraction would put it at 3.9.
    ExpectNear(hit.position, Vector3f(4.0f, 0.0f, 2.0f), "from the snapped start");
    // The ray runs from the snapped point x = 0, but the distance counts from the caller's x =
    // -0.3 to the wall at 4. Only the size of the normal's x is checked next, which leaves its
    // direction open.
    EXPECT_NEAR(hit.distance, 4.3f, 1e-4f);
    EXPECT_NEAR(std::fabs(hit.normal.x), 1.0f, 1e-5f);
    EXPECT_EQ(hit.normal.z, 0.0f);

    // Too far off to snap.
    EXPECT_FALSE(asset->Raycast(hit, Vector3f(-1.0f, 0.0f, 2.0f), Vector3f(3.0f, 0.0f, 2.0f), AllLayers()));
    // An unblocked ray returns false too; the infinite position and distance are what tell a
    // missing start polygon from a free run.
    ExpectNoResult(hit, "no start polygon");
}

TEST_F(NavMeshQueriesTest, ARayStoppedByAnExcludedAreaReportsItsFlags)
{
    // Each character is a unit square along x: '#' is area 0 and a digit is that area, so area 3
    // covers x = 2 to 3.
    NavMesh* asset = MakeAsset(MakeNavMeshPictureSet({ "##3#" }));
    dtQueryFilter filter = AllLayers();
    filter.setIncludeFlags(~(1u << 3));
    NavMeshHit hit;
    ASSERT_TRUE(asset->Raycast(hit, Vector3f(0.5f, 0.0f, 0.5f), Vector3f(3.5f, 0.0f, 0.5f), filter));
    // Area n carries flag 1 << n, so area 3 reports 8. An outer wall reports 0, which lets a
    // caller tell the two kinds of stop apart.
    EXPECT_EQ(hit.mask, 1 << 3);
    ExpectNear(hit.position, Vector3f(2.0f, 0.0f, 0.5f), "at the excluded square");
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
}

TEST_F(NavMeshQueriesTest, DistanceToEdgeFindsTheNearestBorderAndNothingWhenTheSearchFindsNoWall)
{
    NavMesh* asset = MakeAsset(MakeNavMeshQuadGridSet());
    NavMeshHit hit;
    const Vector3f point(1.5f, 0.0f, 0.3f);
    // The z = 0 border is 0.3 away and the x = 0 border 1.5, so the nearer one has to win.
    ASSERT_TRUE(asset->DistanceToEdge(hit, point, AllLayers()));
    ExpectNear(hit.position, Vector3f(1.5f, 0.0f, 0.0f), "the z = 0 border");
    EXPECT_NEAR(hit.distance, 0.3f, 1e-5f);
    EXPECT_NEAR(std::fabs(hit.normal.z), 1.0f, 1e-5f);
    EXPECT_EQ(hit.hit, 1);
    EXPECT_EQ(hit.mask, 0);

    // In the middle of the 128 x 128 benchmark mesh every border is 64 away: the search's 2048
    // nodes run out before it reaches one.
    NavMesh* wide = MakeAsset(MakeNavMeshBenchmarkSet());
    // The height comes from the mesh's own height function, so the false answer below is not
    // caused by a point too far from the surface.
    const Vector3f middle(64.3f, NavMeshBenchmarkHeight(64.3f, 64.3f), 64.3f);
    EXPECT_FALSE(wide->DistanceToEdge(hit, middle, AllLayers()));
    ExpectNoResult(hit, "no wall found");
}

TEST_F(NavMeshQueriesTest, APathToAnotherIslandIsPartialAndEndsOnTheClosestReachablePolygon)
{
    NavMesh* asset = MakeAsset(MakeNavMeshIslandsSet());
    NavMeshPath path;
    const int count = asset->CalculatePolygonPath(&path, Vector3f(0.5f, 0.0f, 0.5f), Vector3f(6.5f, 0.0f, 0.5f), AllLayers());
    ASSERT_GT(count, 0);
    EXPECT_EQ(path.GetPolygonCount(), count);
    EXPECT_EQ(path.GetStatus(), kPathPartial);
    // The stamp ties the path to the state of the mesh it was computed on; comparing it with the
    // counter later shows whether the mesh has changed since.
    EXPECT_EQ(path.GetTimeStamp(), asset->GetInternalNavMesh()->GetChangeCounter());
    ExpectNear(path.GetSourcePosition(), Vector3f(0.5f, 0.0f, 0.5f), "source");
    // The stored target is not the requested x = 6.5 but the point nearest to it on the last
    // polygon reached. The corners below end there too, since they are computed from the path
    // alone.
    ExpectNear(path.GetTargetPosition(), Vector3f(3.0f, 0.0f, 0.5f), "moved onto the island's edge");

    Vector3f corners[8];
    const int cornerCount = asset->CalculatePathCorners(corners, 8, path);
    ASSERT_GE(cornerCount, 2);
    ExpectNear(corners[0], Vector3f(0.5f, 0.0f, 0.5f), "first corner");
    ExpectNear(corners[cornerCount - 1], Vector3f(3.0f, 0.0f, 0.5f), "last corner");
    EXPECT_EQ(asset->CalculatePathCorners(corners, 1, path), 0) << "a corner list cut short is no answer";
}

TEST_F(NavMeshQueriesTest, APathWithoutAStartOrEndPolygonLeavesThePathAsItWas)
{
    NavMesh* asset = MakeAsset(MakeNavMeshQuadGridSet());
    NavMeshPath path;
    // The four squares with x from 0 to 4 in the first row. This complete path is the state that
    // the failing calls below must not disturb.
    ASSERT_EQ(asset->CalculatePolygonPath(&path, Vector3f(0.5f, 0.0f, 0.5f), Vector3f(3.5f, 0.0f, 0.5f), AllLayers()), 4);
    EXPECT_EQ(path.GetStatus(), kPathComplete);
    const struct
    {
        const char* name;
        Vector3f source;
        Vector3f target;
    } cases[] = {
        { "no end polygon", Vector3f(0.5f, 0.0f, 0.5f), Vector3f(20.0f, 0.0f, 20.0f) },
        { "no start polygon", Vector3f(-5.0f, 0.0f, 0.5f), Vector3f(1.5f, 0.0f, 1.5f) },
    };
    for (const auto& row : cases)
    {
        // Only the returned 0 tells of the failure: the status still reads complete and the count
        // 4 from the earlier call, so a caller must check the return value before using the path.
        EXPECT_EQ(asset->CalculatePolygonPath(&path, row.source, row.target, AllLayers()), 0) << row.name;
        EXPECT_EQ(path.GetStatus(), kPathComplete) << row.name;
        EXPECT_EQ(path.GetPolygonCount(), 4) << row.name;
        ExpectNear(path.GetTargetPosition(), Vector3f(3.5f, 0.0f, 0.5f), row.name);
    }
}

TEST_F(NavMeshQueriesTest, APathLongerThanItsCapacityIsPartialAndEndsOnItsLastPolygon)
{
    // One row of 300 squares: polygon i covers x = i .. i + 1.
    NavMesh* asset = MakeAsset(MakeNavMeshPictureSet({ std::string(300, '#') }));
    NavMeshPath path;
    EXPECT_EQ(asset->CalculatePolygonPath(&path, Vector3f(0.5f, 0.0f, 0.5f), Vector3f(299.5f, 0.0f, 0.5f), AllLayers()), 256);
    EXPECT_EQ(path.GetStatus(), kPathPartial) << "the goal was not reached within 256 polygons";
    // The last polygon kept has index 255 and covers x = 255 to 256; its point nearest the goal at
    // 299.5 is its far edge.
    ExpectNear(path.GetTargetPosition(), Vector3f(256.0f, 0.0f, 0.5f), "on the 256th square, nearest the goal");

    // Exactly 256 polygons fit.
    EXPECT_EQ(asset->CalculatePolygonPath(&path, Vector3f(0.5f, 0.0f, 0.5f), Vector3f(255.5f, 0.0f, 0.5f), AllLayers()), 256);
    // x = 255.5 lies in polygon 255, the 256th. A full polygon list is therefore no sign of a
    // partial path; what counts is whether the last polygon is the goal's.
    EXPECT_EQ(path.GetStatus(), kPathComplete);
}

TEST_F(NavMeshQueriesTest, TwoAdjacentQuadsTriangulateAsTwoFansWithTheirAreas)
{
    NavMesh* asset = MakeAsset(MakeNavMeshPictureSet({ "#2" }));
    NavMesh::Triangulation triangulation;
    asset->Triangulate(triangulation);
    ASSERT_EQ(triangulation.vertices.size(), 8u) << "shared vertices once per polygon";
    ASSERT_EQ(triangulation.indices.size(), 12u);
    // One layer per triangle, not per polygon: each quad gives two triangles, and both carry its
    // area.
    EXPECT_EQ(std::vector<int32_t>(triangulation.layers.begin(), triangulation.layers.end()), (std::vector<int32_t> { 0, 0, 2, 2 }));
    // Each fan starts from its polygon's first vertex, and the second quad's indices begin at 4,
    // after the first quad's four vertices.
    EXPECT_EQ(std::vector<int32_t>(triangulation.indices.begin(), triangulation.indices.end()), (std::vector<int32_t> { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 }));
    float area = 0.0f;
    for (size_t t = 0; t < 4; ++t)
    {
        const Vector3f& a = triangulation.vertices[(size_t)triangulation.indices[t * 3]];
        const Vector3f& b = triangulation.vertices[(size_t)triangulation.indices[t * 3 + 1]];
        const Vector3f& c = triangulation.vertices[(size_t)triangulation.indices[t * 3 + 2]];
        // Half the length of the cross product is a triangle's area whatever its winding; four
        // halves of a unit square add up to 2.
        area += 0.5f * Magnitude(Cross(b - a, c - a));
    }
    EXPECT_NEAR(area, 2.0f, 1e-4f) << "the triangles cover both squares";
}

TEST_F(NavMeshQueriesTest, TriangleVerticesTakeTheirPolygonsSurfaceHeight)
{
    NavMesh* asset = MakeAsset(MakeNavMeshDetailSet(false));
    NavMesh::Triangulation triangulation;
    asset->Triangulate(triangulation);
    // Four vertices for each of 16 squares, with shared corners repeated.
    ASSERT_EQ(triangulation.vertices.size(), 64u);
    // The corners of the squares are on the ground; only their centres are raised.
    for (const Vector3f& vertex : triangulation.vertices)
        EXPECT_NEAR(vertex.y, 0.0f, 0.05f);
}

TEST_F(NavMeshQueriesTest, MapPositionUsesTheCallersBox)
{
    NavMesh* asset = MakeAsset(MakeNavMeshQuadGridSet());
    uint32_t ref = 0;
    Vector3f mapped;
    // The point is 1.0 above the surface and the box reaches 0.5 up and down, so it misses; the
    // second call changes only the vertical reach, to 1.5.
    EXPECT_FALSE(asset->MapPosition(ref, mapped, Vector3f(1.5f, 1.0f, 1.5f), Vector3f(0.5f, 0.5f, 0.5f), AllLayers()));
    EXPECT_EQ(ref, 0u);
    ASSERT_TRUE(asset->MapPosition(ref, mapped, Vector3f(1.5f, 1.0f, 1.5f), Vector3f(0.5f, 1.5f, 0.5f), AllLayers()));
    EXPECT_NE(ref, 0u);
    ExpectNear(mapped, Vector3f(1.5f, 0.0f, 1.5f), "mapped");
}

TEST_F(NavMeshQueriesTest, AnUnbuiltAssetAnswersEveryQueryWithItsNoResultValue)
{
    // No SetData here, so each query has to cope with an asset that has no runtime mesh.
    NavMesh* asset = static_cast<NavMesh*>(Produce(kNavMeshClassID));
    NavMeshHit hit;
    // Set beforehand, here and before the next two queries, so that a hit of 0 afterwards must
    // have been written by the query.
    hit.hit = 1;
    EXPECT_FALSE(asset->Raycast(hit, Vector3f(0, 0, 0), Vector3f(1, 0, 0), AllLayers()));
    ExpectNoResult(hit, "Raycast");
    hit.hit = 1;
    EXPECT_FALSE(asset->SamplePosition(hit, Vector3f(0, 0, 0), AllLayers(), 5.0f));
    ExpectNoResult(hit, "SamplePosition");
    hit.hit = 1;
    EXPECT_FALSE(asset->DistanceToEdge(hit, Vector3f(0, 0, 0), AllLayers()));
    ExpectNoResult(hit, "DistanceToEdge");
    NavMeshPath path;
    EXPECT_EQ(asset->CalculatePolygonPath(&path, Vector3f(0, 0, 0), Vector3f(1, 0, 0), AllLayers()), 0);
    // The status is the one the constructor gave, as a failed path query does not touch the path.
    EXPECT_EQ(path.GetStatus(), kPathInvalid);
    Vector3f corners[4];
    EXPECT_EQ(asset->CalculatePathCorners(corners, 4, path), 0);
    NavMesh::Triangulation triangulation;
    asset->Triangulate(triangulation);
    EXPECT_TRUE(triangulation.vertices.empty() && triangulation.indices.empty() && triangulation.layers.empty());
    uint32_t ref = 7;
    Vector3f mapped;
    EXPECT_FALSE(asset->MapPosition(ref, mapped, Vector3f(0, 0, 0), Vector3f(1, 1, 1), AllLayers()));
}
