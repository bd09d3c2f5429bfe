// Tests of the path search: corridors and their status bits (one polygon, excluded starts,
// unreachable goals, short buffers, exhausted pools), static and dynamic off-mesh connections and
// their costs, the mesh changing under a sliced search, the partial finalize, and the corners
// the funnel makes of a corridor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/Detour/Source/DetourNode.h"
#include "External/Recast/Detour/Source/DetourQueryTestFixture.h"

namespace
{
// Tiles (0, 0), (1, 0) and (2, 0), full 4 x 4 grids in a row.
std::vector<uint8_t> ThreeTilesInARow()
{
    NavMeshFixtureOptions options;
    const std::vector<std::string> full(4, "####");
    std::vector<uint8_t> set;
    BuildNavMeshSet(MakeNavMeshFixtureParams(options, 3, 64),
        { MakeNavMeshPictureTile(options, 0, 0, 0, full), MakeNavMeshPictureTile(options, 1, 0, 0, full), MakeNavMeshPictureTile(options, 2, 0, 0, full) }, set);
    return set;
}

dtPolyRef ConnectionRef(QueriedMesh& mesh, int connection)
{
    const dtMeshTile* tile = mesh.Mesh().getTile(0);
    return mesh.Mesh().getPolyRefBase(tile) | (dtPolyRef)(tile->header->offMeshBase + connection);
}

// An 8 x 8 picture with squares of areas 1 and 2, of costs 2.5 and 6: nodes that the search
// reaches first along dearer ways, whose cost must come down while they are open.
struct DearAreasMesh : QueriedMesh
{
    DearAreasMesh() : QueriedMesh(MakeNavMeshPictureSet({ "########", "##11####", "##11#2##", "######2#", "#222##2#", "####1###", "#1######", "########" }))
    {
        filter.setAreaCost(1, 2.5f);
        filter.setAreaCost(2, 6.0f);
    }
};

// The start polygon's point nearest the mesh's corner (0, 0, 0) and the goal polygon's nearest
// (8, 0, 8).
testing::AssertionResult PointsNearTheCorners(const dtNavMeshQuery& query, dtPolyRef startRef, dtPolyRef goalRef, float* start, float* end)
{
    const float startNear[3] = { 0.0f, 0.0f, 0.0f }, endNear[3] = { 8.0f, 0.0f, 8.0f };
    if (query.closestPointOnPoly(startRef, startNear, start) != kDtSuccess)
        return testing::AssertionFailure() << "no point on the start polygon";
    if (query.closestPointOnPoly(goalRef, endNear, end) != kDtSuccess)
        return testing::AssertionFailure() << "no point on the goal polygon";
    return testing::AssertionSuccess();
}

float Distance(const float* a, const float* b)
{
    return std::sqrt(dtSqr(a[0] - b[0]) + dtSqr(a[1] - b[1]) + dtSqr(a[2] - b[2]));
}
}

TEST(DetourPathSearch, CorridorsAreTheCheapestWayOverThePortalPoints)
{
    // A ring one square wide round a 3 x 2 hole, with square 5 (x = 0..1, z = 1..2) of area 1:
    //   row 3:  9 10 11 12 13
    //   row 2:  7          8
    //   row 1:  5          6
    //   row 0:  0  1  2  3  4
    // From square 1 to square 10 the west side is about 5 long and the east side about 8: the
    // east side wins once crossing square 5 costs more than the difference.
    const std::vector<std::string> ring = { "#####", "1...#", "#...#", "#####" };
    const std::vector<uint32_t> west = { 1, 0, 5, 7, 9, 10 }, east = { 1, 2, 3, 4, 6, 8, 13, 12, 11, 10 };
    const struct
    {
        const char* name;
        float areaCost;
        float start[3], end[3];
        std::vector<uint32_t> corridor;
    } cases[] = {
        { "the short way round", 1.0f, { 1.5f, 0.0f, 0.5f }, { 1.5f, 0.0f, 3.5f }, west },
        { "back the same way", 1.0f, { 1.5f, 0.0f, 3.5f }, { 1.5f, 0.0f, 0.5f }, std::vector<uint32_t>(west.rbegin(), west.rend()) },
        { "an area cost of 3 still leaves the west side cheaper", 3.0f, { 1.5f, 0.0f, 0.5f }, { 1.5f, 0.0f, 3.5f }, west },
        { "an area cost of 10 sends the path east", 10.0f, { 1.5f, 0.0f, 0.5f }, { 1.5f, 0.0f, 3.5f }, east },
        { "a goal beside the start across the hole's corner", 1.0f, { 0.5f, 0.0f, 1.5f }, { 1.5f, 0.0f, 0.5f }, { 5, 0, 1 } },
    };
    for (const auto& c : cases)
    {
        QueriedMesh mesh(MakeNavMeshPictureSet(ring));
        ASSERT_TRUE(mesh.Ready());
        mesh.filter.setAreaCost(1, c.areaCost);
        const QueriedMesh::Path path = mesh.FindPath(c.start, c.end);
        EXPECT_EQ(path.status, kDtSuccess) << c.name;
        std::vector<uint32_t> indices;
        for (dtPolyRef ref : path.polys)
            indices.push_back(mesh.Index(ref));
        EXPECT_EQ(indices, c.corridor) << c.name;
    }

    // Along the middle of a row of three tiles, across both tile borders.
    QueriedMesh tiles(ThreeTilesInARow());
    ASSERT_TRUE(tiles.Ready());
    const float start[3] = { 0.5f, 0.0f, 2.5f }, end[3] = { 11.5f, 0.0f, 2.5f };
    const QueriedMesh::Path path = tiles.FindPath(start, end);
    EXPECT_EQ(path.status, kDtSuccess);
    std::vector<std::pair<uint32_t, uint32_t> > squares;
    for (dtPolyRef ref : path.polys)
        squares.emplace_back(tiles.Slot(ref), tiles.Index(ref));
    const std::vector<std::pair<uint32_t, uint32_t> > row = { { 0, 8 }, { 0, 9 }, { 0, 10 }, { 0, 11 }, { 1, 8 }, { 1, 9 }, { 1, 10 }, { 1, 11 }, { 2, 8 }, { 2, 9 },
        { 2, 10 }, { 2, 11 } };
    EXPECT_EQ(squares, row);
}

TEST(DetourPathSearch, GoalCostIsTheLeastOverThePointsTheSearchGaveItsNodes)
{
    // Once the search has placed its nodes on the portals, no way between the nodes it reached
    // is cheaper than the one it found: a plain Dijkstra over those nodes, their points, the
    // mesh's links and the area costs (all at least 1, so that the estimate is consistent)
    // agrees with the goal's cost, and every node left open lies beyond it. Squares of areas 1 and 2 make nodes reached first along
    // dearer ways, whose cost must come down while they are open.
    DearAreasMesh mesh;
    ASSERT_TRUE(mesh.Ready());
    const dtMeshTile* tile = mesh.Mesh().getTile(0);
    const dtPolyRef base = mesh.Mesh().getPolyRefBase(tile);
    const int polyCount = tile->header->polyCount;
    const auto areaCost = [&](int poly) { return mesh.filter.getAreaCost(tile->polys[poly].getArea()); };

    int searches = 0;
    for (int from = 0; from < polyCount; from += 3)
    {
        for (int to = 1; to < polyCount; to += 5)
        {
            if (from == to)
                continue;
            const dtPolyRef startRef = base | (dtPolyRef)from, goalRef = base | (dtPolyRef)to;
            float start[3], end[3];
            ASSERT_TRUE(PointsNearTheCorners(*mesh.query, startRef, goalRef, start, end)) << from << " to " << to;
            // Off the corners, so that no two ways cost exactly the same.
            start[0] += 0.3f;
            start[2] += 0.15f;
            end[0] -= 0.2f;
            end[2] -= 0.35f;
            const QueriedMesh::Path path = mesh.FindPath(startRef, goalRef, start, end);
            ASSERT_EQ(path.status, kDtSuccess) << from << " to " << to;
            const dtNodePool& pool = *mesh.query->getNodePool();
            const dtNode* goal = pool.findNode(goalRef);
            ASSERT_NE(goal, nullptr);

            std::vector<float> least((size_t)polyCount, FLT_MAX);
            std::vector<bool> done((size_t)polyCount, false);
            least[(size_t)from] = 0.0f;
            for (;;)
            {
                int next = -1;
                for (int p = 0; p < polyCount; ++p)
                {
                    if (!done[(size_t)p] && least[(size_t)p] < FLT_MAX && (next < 0 || least[(size_t)p] < least[(size_t)next]))
                        next = p;
                }
                if (next < 0)
                    break;
                done[(size_t)next] = true;
                const dtNode* node = pool.findNode(base | (dtPolyRef)next);
                const float* point = next == from ? start : node->pos;
                for (uint32_t l = tile->polys[next].firstLink; l != kDtNullLink; l = tile->links[l].next)
                {
                    const dtNode* neighbour = pool.findNode(tile->links[l].ref);
                    if (neighbour == nullptr || neighbour->flags == 0 || neighbour->id == startRef)
                        continue;
                    const int index = (int)mesh.Index(neighbour->id);
                    least[(size_t)index] = std::min(least[(size_t)index], least[(size_t)next] + Distance(point, neighbour->pos) * areaCost(next));
                }
            }
            const float cheapest = least[(size_t)to] + Distance(goal->pos, end) * areaCost(to);
            EXPECT_NEAR(goal->cost, cheapest, 1e-4f * cheapest) << from << " to " << to;
            // Nor could a way on through a node left open be cheaper: the rest of it is at least
            // the straight line to the end.
            for (int i = 1; i <= pool.getNodeCount(); ++i)
            {
                const dtNode* node = pool.getNodeAtIdx((uint32_t)i);
                const int index = (int)mesh.Index(node->id);
                if ((node->flags & kNodeOpen) != 0 && index != to)
                {
                    EXPECT_GE(least[(size_t)index] + 0.999f * Distance(node->pos, end), cheapest * (1.0f - 1e-4f)) << from << " to " << to << ", open " << index;
                }
            }
            ++searches;
        }
    }
    EXPECT_GT(searches, 100);
}

TEST(DetourPathSearch, ANodesEstimateIsFromItsPolygonsPointNearestTheGoal)
{
    // Every node the search reached, the start included, is ranked by its cost and 0.999 of the
    // distance from the goal to its polygon's point nearest the goal, whatever point on a portal
    // the node stands at; the goal's own node by its cost alone. An estimate from the node's
    // point is stronger but reaches polygons in another order, and so gives other corridors.
    DearAreasMesh mesh;
    ASSERT_TRUE(mesh.Ready());
    const dtMeshTile* tile = mesh.Mesh().getTile(0);
    const dtPolyRef base = mesh.Mesh().getPolyRefBase(tile);
    const int polyCount = tile->header->polyCount;

    int nodesChecked = 0;
    for (int from = 0; from < polyCount; from += 7)
    {
        for (int to = 2; to < polyCount; to += 9)
        {
            if (from == to)
                continue;
            const dtPolyRef startRef = base | (dtPolyRef)from, goalRef = base | (dtPolyRef)to;
            float start[3], end[3];
            ASSERT_TRUE(PointsNearTheCorners(*mesh.query, startRef, goalRef, start, end)) << from << " to " << to;
            const QueriedMesh::Path path = mesh.FindPath(startRef, goalRef, start, end);
            ASSERT_EQ(path.status, kDtSuccess) << from << " to " << to;
            const dtNodePool& pool = *mesh.query->getNodePool();
            for (int i = 1; i <= pool.getNodeCount(); ++i)
            {
                const dtNode* node = pool.getNodeAtIdx((uint32_t)i);
                if (node->flags == 0)
                    continue;
                float nearest[3];
                ASSERT_EQ(mesh.query->closestPointOnPoly(node->id, end, nearest), kDtSuccess);
                const float estimate = node->id == goalRef ? 0.0f : 0.999f * Distance(end, nearest);
                EXPECT_NEAR(node->total, node->cost + estimate, 1e-5f * (node->total + 1.0f)) << from << " to " << to << ", node of polygon " << mesh.Index(node->id);
                ++nodesChecked;
            }
        }
    }
    EXPECT_GT(nodesChecked, 200);
}

TEST(DetourPathSearch, StartAndGoalInOnePolygonGiveThatPolygon)
{
    QueriedMesh mesh(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(mesh.Ready());
    const float start[3] = { 0.2f, 0.0f, 0.2f }, end[3] = { 0.8f, 0.0f, 0.7f };
    const QueriedMesh::Path path = mesh.FindPath(start, end);
    EXPECT_EQ(path.initStatus, kDtSuccess);
    EXPECT_EQ(path.status, kDtSuccess);
    ASSERT_EQ(path.polys.size(), 1u);
    EXPECT_EQ(mesh.Index(path.polys[0]), 0u);
}

TEST(DetourPathSearch, BadOrExcludedStartsFailTheSearch)
{
    QueriedMesh mesh(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(mesh.Ready());
    const dtPolyRef first = mesh.Poly(0.5f, 0.0f, 0.5f), last = mesh.Poly(3.5f, 0.0f, 3.5f);
    const dtPolyRef stale = first ^ (1u << 31);
    const struct
    {
        const char* name;
        dtPolyRef start, end;
        uint32_t includeFlags;
        dtStatus init;
    } cases[] = {
        { "start excluded by the filter", first, last, ~1u, kDtFailure },
        { "start 0", 0, last, 0xffffffffu, kDtFailure | kDtInvalidParam },
        { "goal of another salt", first, stale, 0xffffffffu, kDtFailure | kDtInvalidParam },
    };
    const float start[3] = { 0.5f, 0.0f, 0.5f }, end[3] = { 3.5f, 0.0f, 3.5f };
    for (const auto& c : cases)
    {
        mesh.filter.setIncludeFlags(c.includeFlags);
        const QueriedMesh::Path path = mesh.FindPath(c.start, c.end, start, end);
        EXPECT_EQ(path.initStatus, c.init) << c.name;
        EXPECT_EQ(path.status, kDtFailure) << c.name;
        EXPECT_TRUE(path.polys.empty()) << c.name;
        EXPECT_EQ(mesh.query->updateSlicedFindPath(10, nullptr), kDtFailure) << c.name;
    }
}

TEST(DetourPathSearch, UnreachableGoalEndsAtThePolygonNearestIt)
{
    // The goal lies on the eastern island; of the western island's squares, x = 2..3 of row 1
    // (polygon 8) comes nearest it.
    QueriedMesh mesh(MakeNavMeshIslandsSet());
    ASSERT_TRUE(mesh.Ready());
    const float start[3] = { 0.5f, 0.0f, 1.5f }, end[3] = { 7.5f, 0.0f, 1.5f };
    const QueriedMesh::Path path = mesh.FindPath(start, end);
    EXPECT_EQ(path.status, kDtSuccess | kDtPartialResult);
    ASSERT_EQ(path.polys.size(), 3u);
    EXPECT_EQ(mesh.Index(path.polys[0]), 6u);
    EXPECT_EQ(mesh.Index(path.polys[2]), 8u);
    EXPECT_TRUE(mesh.query->isInClosedList(path.polys[1]));
}

TEST(DetourPathSearch, ShortBufferKeepsTheFirstPolygons)
{
    QueriedMesh mesh(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(mesh.Ready());
    const float start[3] = { 0.5f, 0.0f, 0.5f }, end[3] = { 3.5f, 0.0f, 0.5f };
    const struct
    {
        int capacity;
        dtStatus status;
        std::vector<uint32_t> polys;
    } cases[] = {
        { 2, kDtSuccess | kDtBufferTooSmall, { 0, 1 } },
        // A corridor that fills the buffer exactly reports it too.
        { 4, kDtSuccess | kDtBufferTooSmall, { 0, 1, 2, 3 } },
        { 5, kDtSuccess, { 0, 1, 2, 3 } },
    };
    for (const auto& c : cases)
    {
        const QueriedMesh::Path path = mesh.FindPath(start, end, c.capacity);
        EXPECT_EQ(path.status, c.status) << c.capacity;
        std::vector<uint32_t> indices;
        for (dtPolyRef ref : path.polys)
            indices.push_back(mesh.Index(ref));
        EXPECT_EQ(indices, c.polys) << c.capacity;
    }
}

TEST(DetourPathSearch, FullNodePoolKeepsSearchingWithWhatItHas)
{
    QueriedMesh mesh(MakeNavMeshQuadGridSet(8), 4);
    ASSERT_TRUE(mesh.Ready());
    const float start[3] = { 0.5f, 0.0f, 0.5f }, end[3] = { 7.5f, 0.0f, 7.5f };
    const QueriedMesh::Path path = mesh.FindPath(start, end);
    EXPECT_EQ(path.status, kDtSuccess | kDtOutOfNodes | kDtPartialResult);
    ASSERT_FALSE(path.polys.empty());
    EXPECT_EQ(mesh.Index(path.polys[0]), 0u);
}

TEST(DetourPathSearch, CostOverrideOfAConnectionReplacesItsAreaCost)
{
    // West to east across the islands takes the bidirectional connection, 3 long, of area 2.
    QueriedMesh mesh(MakeNavMeshOffMeshSet());
    ASSERT_TRUE(mesh.Ready());
    mesh.filter.setAreaCost(2, 10.0f);
    const float start[3] = { 1.0f, 0.0f, 0.5f }, end[3] = { 7.0f, 0.0f, 0.5f };
    const dtPolyRef connection = ConnectionRef(mesh, 0);
    const auto goalCost = [&]() {
        const QueriedMesh::Path path = mesh.FindPath(start, end);
        EXPECT_EQ(path.status, kDtSuccess);
        const dtNode* goal = mesh.query->getNodePool()->findNode(path.polys.empty() ? 0 : path.polys.back());
        return goal != nullptr ? goal->cost : -1.0f;
    };
    // The stored override of 0 makes the crossing free.
    const float free = goalCost();
    ASSERT_GT(free, 0.0f);
    ASSERT_EQ(mesh.Mesh().setOffMeshPolyCostOverride(connection, -1.0f), kDtSuccess);
    EXPECT_NEAR(goalCost(), free + 30.0f, 1e-4f);
    ASSERT_EQ(mesh.Mesh().setOffMeshPolyCostOverride(connection, 2.0f), kDtSuccess);
    EXPECT_NEAR(goalCost(), free + 6.0f, 1e-4f);
}

TEST(DetourPathSearch, SearchFailsWhenItsTilesGoAway)
{
    const float start[3] = { 0.5f, 0.0f, 2.0f }, end[3] = { 11.5f, 0.0f, 2.0f };
    const struct
    {
        const char* name;
        uint32_t removedSlot;
    } cases[] = { { "start tile", 0 }, { "goal tile", 2 }, { "tile of the open nodes' parents", 1 } };
    for (const auto& c : cases)
    {
        QueriedMesh mesh(ThreeTilesInARow());
        ASSERT_TRUE(mesh.Ready());
        ASSERT_EQ(mesh.query->initSlicedFindPath(mesh.Poly(start[0], start[1], start[2]), mesh.Poly(end[0], end[1], end[2]), start, end, &mesh.filter), kDtInProgress);
        if (c.removedSlot == 1)
        {
            // Until the first node of the goal tile is entered: its parent lies in the middle tile,
            // as do those of all the open nodes that could lead on without it.
            const dtNodePool* pool = mesh.query->getNodePool();
            bool reachedGoalTile = false;
            while (!reachedGoalTile && mesh.query->updateSlicedFindPath(1, nullptr) == kDtInProgress)
            {
                for (int i = 1; i <= pool->getNodeCount() && !reachedGoalTile; ++i)
                    reachedGoalTile = mesh.Slot(pool->getNodeAtIdx((uint32_t)i)->id) == 2;
            }
            ASSERT_TRUE(reachedGoalTile) << c.name;
        }
        else
            ASSERT_EQ(mesh.query->updateSlicedFindPath(1, nullptr), kDtInProgress) << c.name;

        ASSERT_EQ(mesh.Mesh().removeTile(mesh.Mesh().getTileRef(mesh.Mesh().getTile((int)c.removedSlot)), nullptr, nullptr), kDtSuccess) << c.name;
        EXPECT_EQ(mesh.query->updateSlicedFindPath(0xffff, nullptr), kDtFailure) << c.name;
        dtPolyRef path[16];
        int count = -1;
        EXPECT_EQ(mesh.query->finalizeSlicedFindPath(path, &count, 16), kDtFailure) << c.name;
        EXPECT_EQ(count, 0) << c.name;
    }
}

TEST(DetourPathSearch, PartialFinalizeFollowsTheExistingCorridorAsFarAsTheSearchWent)
{
    QueriedMesh mesh(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(mesh.Ready());
    const float start[3] = { 0.5f, 0.0f, 0.5f }, end[3] = { 3.5f, 0.0f, 0.5f };
    const dtPolyRef row[4] = { mesh.Poly(0.5f, 0, 0.5f), mesh.Poly(1.5f, 0, 0.5f), mesh.Poly(2.5f, 0, 0.5f), mesh.Poly(3.5f, 0, 0.5f) };
    ASSERT_EQ(mesh.query->initSlicedFindPath(row[0], row[3], start, end, &mesh.filter), kDtInProgress);
    // Two iterations close squares 0 and 1 and enter 2, 4 and 5; square 3 is not reached.
    int done = 0;
    ASSERT_EQ(mesh.query->updateSlicedFindPath(2, &done), kDtInProgress);
    EXPECT_EQ(done, 2);
    dtPolyRef path[8];
    int count = 0;
    EXPECT_EQ(mesh.query->finalizeSlicedFindPathPartial(row, 4, path, &count, 8), kDtSuccess);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(path[0], row[0]);
    EXPECT_EQ(path[2], row[2]);
    EXPECT_EQ(mesh.query->finalizeSlicedFindPathPartial(row, 0, path, &count, 8), kDtFailure | kDtInvalidParam);
}

TEST(DetourPathSearch, CornersTurnAtTheInnerCornerOfAnL)
{
    QueriedMesh mesh(MakeNavMeshCorridorSet());
    ASSERT_TRUE(mesh.Ready());
    const float start[3] = { 1.0f, 0.0f, 0.5f }, end[3] = { 5.5f, 0.0f, 5.0f };
    const QueriedMesh::Path path = mesh.FindPath(start, end);
    ASSERT_EQ(path.status, kDtSuccess);
    const QueriedMesh::Corners corners = mesh.StraightPath(start, end, path.polys);
    EXPECT_EQ(corners.status, kDtSuccess);
    ASSERT_EQ(corners.Count(), 3u);
    ExpectPoint(corners.At(0), 1.0f, 0.0f, 0.5f, "start");
    ExpectPoint(corners.At(1), 2.0f, 0.0f, 4.0f, "inner corner");
    ExpectPoint(corners.At(2), 5.5f, 0.0f, 5.0f, "end");
    EXPECT_EQ(corners.flags, (std::vector<uint8_t> { kDtStraightPathStart, 0, kDtStraightPathEnd }));
    EXPECT_EQ(corners.refs[0], path.polys.front());
    EXPECT_EQ(corners.refs[2], 0u);

    // Room for two corners only: the start and the turn.
    const QueriedMesh::Corners cut = mesh.StraightPath(start, end, path.polys, 2);
    EXPECT_EQ(cut.status, kDtSuccess | kDtBufferTooSmall);
    ASSERT_EQ(cut.Count(), 2u);
    ExpectPoint(cut.At(1), 2.0f, 0.0f, 4.0f, "inner corner");
}

TEST(DetourPathSearch, OnePolygonCorridorGivesStartAndEnd)
{
    QueriedMesh mesh(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(mesh.Ready());
    const float start[3] = { 0.2f, 0.0f, 0.2f }, end[3] = { 0.8f, 0.0f, 0.7f };
    const QueriedMesh::Corners corners = mesh.StraightPath(start, end, { mesh.Poly(0.5f, 0.0f, 0.5f) });
    EXPECT_EQ(corners.status, kDtSuccess);
    ASSERT_EQ(corners.Count(), 2u);
    EXPECT_EQ(corners.flags, (std::vector<uint8_t> { kDtStraightPathStart, kDtStraightPathEnd }));
    ExpectPoint(corners.At(1), 0.8f, 0.0f, 0.7f, "end");
}

TEST(DetourPathSearch, StraightPathRefusesRoomForFewerThanTwoCorners)
{
    QueriedMesh mesh(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(mesh.Ready());
    const float start[3] = { 0.2f, 0.0f, 0.2f }, end[3] = { 0.8f, 0.0f, 0.7f };
    for (int capacity : { 0, 1 })
    {
        const QueriedMesh::Corners corners = mesh.StraightPath(start, end, { mesh.Poly(0.5f, 0.0f, 0.5f) }, capacity);
        EXPECT_EQ(corners.status, kDtFailure | kDtInvalidParam) << capacity;
        EXPECT_EQ(corners.Count(), 0u) << capacity;
    }
    EXPECT_EQ(mesh.StraightPath(start, end, { 0 }).status, kDtFailure | kDtInvalidParam);
}

TEST(DetourPathSearch, ConnectionCornersCarryTheirFlagAndReference)
{
    QueriedMesh mesh(MakeNavMeshOffMeshSet());
    ASSERT_TRUE(mesh.Ready());
    const dtPolyRef connection = ConnectionRef(mesh, 0);
    const float start[3] = { 1.0f, 0.0f, 0.5f };
    const struct
    {
        const char* name;
        float end[3];
        std::vector<uint8_t> flags;
    } cases[] = {
        { "beyond the connection", { 7.0f, 0.0f, 0.5f }, { kDtStraightPathStart, kDtStraightPathOffMeshConnection, 0, kDtStraightPathEnd } },
        // The end on the connection's far end replaces that corner, position and all.
        { "at the connection's far end", { 5.5f, 0.0f, 0.5f }, { kDtStraightPathStart, kDtStraightPathOffMeshConnection, kDtStraightPathEnd } },
    };
    for (const auto& c : cases)
    {
        const QueriedMesh::Path path = mesh.FindPath(start, c.end);
        ASSERT_EQ(path.status, kDtSuccess) << c.name;
        const QueriedMesh::Corners corners = mesh.StraightPath(start, c.end, path.polys);
        EXPECT_EQ(corners.status, kDtSuccess) << c.name;
        EXPECT_EQ(corners.flags, c.flags) << c.name;
        ASSERT_GE(corners.Count(), 3u) << c.name;
        ExpectPoint(corners.At(1), 2.5f, 0.0f, 0.5f, c.name);
        EXPECT_EQ(corners.refs[1], connection) << c.name;
        ExpectPoint(corners.At(2), 5.5f, 0.0f, 0.5f, c.name);
        EXPECT_EQ(corners.refs.back(), 0u) << c.name;
    }
}

TEST(DetourPathSearch, DynamicOffMeshLinksJoinTheSearchWhileTheyLive)
{
    QueriedMesh mesh(MakeNavMeshIslandsSet());
    ASSERT_TRUE(mesh.Ready());
    const float linkStart[3] = { 2.5f, 0.0f, 1.5f }, linkEnd[3] = { 5.5f, 0.0f, 1.5f };
    const dtPolyRef link = mesh.Mesh().AddDynamicOffMeshLink(linkStart, linkEnd, 77, false, 4);
    ASSERT_NE(link, 0u);
    const float start[3] = { 0.5f, 0.0f, 1.5f }, end[3] = { 7.5f, 0.0f, 1.5f };

    QueriedMesh::Path path = mesh.FindPath(start, end);
    ASSERT_EQ(path.status, kDtSuccess);
    const QueriedMesh::Corners corners = mesh.StraightPath(start, end, path.polys);
    ASSERT_EQ(corners.Count(), 4u);
    EXPECT_EQ(corners.flags[1], kDtStraightPathOffMeshConnection);
    EXPECT_EQ(corners.refs[1], link);
    ExpectPoint(corners.At(1), 2.5f, 0.0f, 1.5f, "link start");
    ExpectPoint(corners.At(2), 5.5f, 0.0f, 1.5f, "link end");

    // One way only, and only through the layers the filter lets in.
    EXPECT_EQ(mesh.FindPath(end, start).status, kDtSuccess | kDtPartialResult);
    mesh.filter.setIncludeFlags(~(1u << 4));
    EXPECT_EQ(mesh.FindPath(start, end).status, kDtSuccess | kDtPartialResult);
    mesh.filter.setIncludeFlags(0xffffffffu);
    mesh.Mesh().RemoveDynamicOffMeshLink(link);
    path = mesh.FindPath(start, end);
    EXPECT_EQ(path.status, kDtSuccess | kDtPartialResult);
    // A stale reference to the removed link is not a start.
    EXPECT_EQ(mesh.FindPath(link, mesh.Poly(end[0], end[1], end[2]), linkStart, end).initStatus, kDtFailure);
}

TEST(DetourPathSearch, DynamicOffMeshLinksAddedAfterAClearOrDuringASearchAreFollowed)
{
    QueriedMesh mesh(MakeNavMeshIslandsSet());
    ASSERT_TRUE(mesh.Ready());
    const float linkStart[3] = { 2.5f, 0.0f, 1.5f }, linkEnd[3] = { 5.5f, 0.0f, 1.5f };
    const float start[3] = { 0.5f, 0.0f, 1.5f }, end[3] = { 7.5f, 0.0f, 1.5f };
    ASSERT_NE(mesh.Mesh().AddDynamicOffMeshLink(linkStart, linkEnd, 77, false, 4), 0u);
    mesh.Mesh().ClearDynamicOffMeshLinks();
    EXPECT_EQ(mesh.FindPath(start, end).status, kDtSuccess | kDtPartialResult);
    ASSERT_NE(mesh.Mesh().AddDynamicOffMeshLink(linkStart, linkEnd, 78, false, 4), 0u);
    EXPECT_EQ(mesh.FindPath(start, end).status, kDtSuccess);
    mesh.Mesh().ClearDynamicOffMeshLinks();

    // A search begun on a mesh without dynamic links, the link added after its first step.
    ASSERT_EQ(mesh.query->initSlicedFindPath(mesh.Poly(start[0], start[1], start[2]), mesh.Poly(end[0], end[1], end[2]), start, end, &mesh.filter), kDtInProgress);
    ASSERT_EQ(mesh.query->updateSlicedFindPath(1, nullptr), kDtInProgress);
    const dtPolyRef link = mesh.Mesh().AddDynamicOffMeshLink(linkStart, linkEnd, 79, false, 4);
    ASSERT_NE(link, 0u);
    EXPECT_EQ(mesh.query->updateSlicedFindPath(0xffff, nullptr), kDtSuccess);
    dtPolyRef path[16];
    int count = 0;
    EXPECT_EQ(mesh.query->finalizeSlicedFindPath(path, &count, 16), kDtSuccess);
    EXPECT_NE(std::find(path, path + count, link), path + count);
}
