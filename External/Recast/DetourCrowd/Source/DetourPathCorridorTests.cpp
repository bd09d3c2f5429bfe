// Tests of the path corridor: the three merges on a table of visited lists, moving the position
// and the target over a quad grid, crossing an off-mesh connection, corners at a link, the
// valid, partial and stale flags against mesh changes; and of the path queue: its eight slots,
// the iteration budget carried over to the next update, uncollected results and handle wrap.
#include "External/Recast/DetourCrowd/Source/DetourPathCorridor.h"

#include <gtest/gtest.h>

#include <vector>

#include "External/Recast/Detour/Source/DetourQueryTestFixture.h"
#include "External/Recast/DetourCrowd/Source/DetourPathQueue.h"

namespace
{
// The three merges share this signature, which lets one table drive them all.
typedef int (*MergeFunction)(dtPolyRef*, int, int, const dtPolyRef*, int);

// One row of the table: merge is run on path and visited with max as the capacity of the buffer,
// and expected is the whole path afterwards.
struct MergeCase
{
    const char* name;
    MergeFunction merge;
    std::vector<dtPolyRef> path;
    int max;
    std::vector<dtPolyRef> visited;
    std::vector<dtPolyRef> expected;
};

// The polygon of the unit square whose lower corner is (x, z) in a 4 x 4 grid.
dtPolyRef Square(const QueriedMesh& mesh, int x, int z)
{
    // Asks at the centre of the square, half a unit from each edge, so that no neighbour sharing
    // an edge can be found instead.
    return mesh.Poly((float)x + 0.5f, 0.0f, (float)z + 0.5f);
}

const float kCentre00[3] = { 0.5f, 0.0f, 0.5f };
}

TEST(DetourPathCorridor, MergesFollowTheCommonPolygon)
{
    // Two rows worth tracing. In "start: repeated" 2 is the furthest common entry and first occurs
    // at visited index 0, so all of visited goes in backwards (2, 5, 2) before the remaining 3. In
    // "shortcut: repeated" 4 is the furthest common entry and first occurs at visited index 1, so
    // only the 1 in front of it is taken and the tail 4 follows.
    const MergeCase cases[] = {
        { "start: moved on within the path", dtMergeCorridorStartMoved, { 1, 2, 3 }, 8, { 1, 2 }, { 2, 3 } },
        { "start: common at the start, moved off the path", dtMergeCorridorStartMoved, { 1, 2, 3 }, 8, { 1, 7 }, { 7, 1, 2, 3 } },
        { "start: common at the end", dtMergeCorridorStartMoved, { 1, 2, 3 }, 8, { 1, 2, 3 }, { 3 } },
        { "start: nothing in common", dtMergeCorridorStartMoved, { 1, 2, 3 }, 8, { 8, 9 }, { 1, 2, 3 } },
        { "start: repeated, earliest occurrence", dtMergeCorridorStartMoved, { 1, 2, 3 }, 8, { 2, 5, 2 }, { 2, 5, 2, 3 } },
        { "start: cut to the capacity", dtMergeCorridorStartMoved, { 1, 2, 3, 4 }, 4, { 1, 7, 8 }, { 8, 7, 1, 2 } },
        { "end: common at the end", dtMergeCorridorEndMoved, { 1, 2, 3 }, 8, { 3, 4, 5 }, { 1, 2, 3, 4, 5 } },
        { "end: common at the start", dtMergeCorridorEndMoved, { 1, 2, 3 }, 8, { 1, 9 }, { 1, 9 } },
        { "end: nothing in common", dtMergeCorridorEndMoved, { 1, 2, 3 }, 8, { 8, 9 }, { 1, 2, 3 } },
        { "end: repeated, earliest occurrence", dtMergeCorridorEndMoved, { 1, 2, 3 }, 8, { 3, 4, 3, 6 }, { 1, 2, 3, 4, 3, 6 } },
        { "end: cut to the capacity", dtMergeCorridorEndMoved, { 1, 2, 3 }, 4, { 3, 4, 5 }, { 1, 2, 3, 4 } },
        { "shortcut: common in the middle", dtMergeCorridorStartShortcut, { 1, 2, 3, 4, 5 }, 8, { 1, 9, 4 }, { 1, 9, 4, 5 } },
        { "shortcut: common at the end", dtMergeCorridorStartShortcut, { 1, 2, 3 }, 8, { 1, 3 }, { 1, 3 } },
        { "shortcut: common first in visited", dtMergeCorridorStartShortcut, { 1, 2, 3 }, 8, { 3, 8 }, { 1, 2, 3 } },
        { "shortcut: nothing in common", dtMergeCorridorStartShortcut, { 1, 2, 3 }, 8, { 8, 9 }, { 1, 2, 3 } },
        { "shortcut: repeated, earliest occurrence", dtMergeCorridorStartShortcut, { 1, 2, 3, 4 }, 8, { 1, 4, 1, 4 }, { 1, 4 } },
        { "shortcut: cut to the capacity", dtMergeCorridorStartShortcut, { 1, 2, 3, 4, 5 }, 3, { 1, 9, 4 }, { 1, 9, 4 } },
    };
    for (const MergeCase& c : cases)
    {
        std::vector<dtPolyRef> path = c.path;
        // A merge may write up to max entries in place, so the buffer gets its full capacity
        // first; the real length is passed separately from c.path.
        path.resize((size_t)c.max);
        const int count = c.merge(path.data(), (int)c.path.size(), c.max, c.visited.data(), (int)c.visited.size());
        // Cut to the returned count, since the entries behind it are leftovers the comparison must
        // not see.
        path.resize((size_t)count);
        EXPECT_EQ(path, c.expected) << c.name;
    }
}

TEST(DetourPathCorridor, NewAndResetCorridors)
{
    QueriedMesh mesh(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(mesh.Ready());
    dtPathCorridor corridor;
    EXPECT_EQ(corridor.getPathCount(), 0);
    EXPECT_EQ(corridor.getMaxPath(), 0);
    EXPECT_EQ(corridor.getStateFlags(), 0);
    // No mesh has been given yet and the timestamp is still 0, which reads as stale.
    EXPECT_TRUE(corridor.isPathStale());

    // init takes the mesh's current counter, which is why the path is fresh before any polygon is
    // in it.
    ASSERT_TRUE(corridor.init(&mesh.Mesh(), 256));
    EXPECT_TRUE(corridor.isPathValid());
    EXPECT_FALSE(corridor.isPathStale());
    corridor.reset(0, kCentre00);
    EXPECT_EQ(corridor.getPathCount(), 1);
    EXPECT_TRUE(corridor.isPathValid()) << "polygon 0 still gives a valid corridor";

    // Count 0 with the partial flag: partial, but nothing to walk.
    corridor.setCorridor(kCentre00, nullptr, 0, true);
    EXPECT_TRUE(corridor.isPathPartial());
    EXPECT_FALSE(corridor.isPathValid());
    EXPECT_EQ(corridor.getPathCount(), 0);

    const dtPolyRef path[] = { Square(mesh, 0, 0), Square(mesh, 1, 0) };
    const float target[3] = { 1.5f, 0.0f, 0.5f };
    corridor.setCorridor(target, path, 2, false);
    EXPECT_TRUE(corridor.isPathValid());
    EXPECT_FALSE(corridor.isPathPartial());
    corridor.setToEnd();
    EXPECT_EQ(corridor.getPathCount(), 1);
    // The last polygon is the one that stays, and it becomes the first.
    EXPECT_EQ(corridor.getFirstPoly(), path[1]);
    ExpectPoint(corridor.getPos(), 1.5f, 0.0f, 0.5f, "position at the target");
}

TEST(DetourPathCorridor, MovingThePositionPatchesTheStart)
{
    QueriedMesh mesh(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(mesh.Ready());
    dtPathCorridor corridor;
    ASSERT_TRUE(corridor.init(&mesh.Mesh(), 256));
    const std::vector<dtPolyRef> path = { Square(mesh, 0, 0), Square(mesh, 1, 0), Square(mesh, 2, 0), Square(mesh, 3, 0) };
    const float target[3] = { 3.5f, 0.0f, 0.5f };
    // The order matters: reset puts the agent at the centre of the first square and makes the
    // target the same point, then setCorridor replaces the target and the path but leaves the
    // position.
    corridor.reset(path[0], kCentre00);
    corridor.setCorridor(target, path.data(), 4, false);

    // Straight up or down: the same horizontal place, nothing changes.
    for (float dy : { 1.0f, -1.0f })
    {
        const float above[3] = { 0.5f, dy, 0.5f };
        corridor.movePosition(above, mesh.query, &mesh.filter);
        EXPECT_EQ(corridor.getPathCount(), 4) << dy;
        ExpectPoint(corridor.getPos(), 0.5f, 0.0f, 0.5f, "position kept");
    }

    // Onto the third polygon of the corridor: cut there rather than grown.
    const float third[3] = { 2.5f, 0.0f, 0.5f };
    // The walk crosses squares 0, 1 and 2 of the row. The furthest of them in the path is index 2,
    // so squares 0 and 1 fall away and two entries remain.
    corridor.movePosition(third, mesh.query, &mesh.filter);
    EXPECT_EQ(std::vector<dtPolyRef>(corridor.getPath(), corridor.getPath() + corridor.getPathCount()), std::vector<dtPolyRef>(path.begin() + 2, path.end()));
    ExpectPoint(corridor.getPos(), 2.5f, 0.0f, 0.5f, "moved");

    // Off the path, sideways: the new polygon goes in front.
    const float beside[3] = { 2.5f, 0.0f, 1.5f };
    corridor.movePosition(beside, mesh.query, &mesh.filter);
    // The walk visits (2, 0) and then (2, 1). Newest first they become the front, and (3, 0)
    // follows from the old path, which makes three.
    ASSERT_EQ(corridor.getPathCount(), 3);
    EXPECT_EQ(corridor.getFirstPoly(), Square(mesh, 2, 1));
    EXPECT_EQ(corridor.getPath()[1], path[2]);

    // The target moved on along the row, then up.
    const float newTarget[3] = { 3.5f, 0.0f, 2.5f };
    // The target starts at (3.5, 0.5), so the polygons above its square are appended behind (3,
    // 0), the last entry of the path.
    corridor.moveTargetPosition(newTarget, mesh.query, &mesh.filter);
    EXPECT_EQ(corridor.getLastPoly(), Square(mesh, 3, 2));
    ExpectPoint(corridor.getTarget(), 3.5f, 0.0f, 2.5f, "target");
    EXPECT_TRUE(corridor.isPathValid());

    // A first polygon that no longer exists: the move fails and the path is invalid.
    dtPathCorridor broken;
    ASSERT_TRUE(broken.init(&mesh.Mesh(), 8));
    // reset stores a reference without checking it; it is the query that refuses it once
    // movePosition starts a walk from there.
    broken.reset(path[0] + 1000, kCentre00);
    broken.movePosition(third, mesh.query, &mesh.filter);
    EXPECT_FALSE(broken.isPathValid());
}

TEST(DetourPathCorridor, CrossingAnOffMeshConnection)
{
    QueriedMesh mesh(MakeNavMeshOffMeshSet());
    ASSERT_TRUE(mesh.Ready());
    const dtPolyRef base = mesh.Mesh().getPolyRefBase(mesh.Mesh().getTile(0));
    // A polygon reference keeps the polygon's index in its low bits, so joining index 24 to the
    // tile's base gives the reference of the link.
    const dtPolyRef link = base | 24;
    const dtPolyRef west = mesh.Poly(2.5f, 0.0f, 0.5f), east = mesh.Poly(5.5f, 0.0f, 0.5f);
    const float linkStart[3] = { 2.5f, 0.0f, 0.5f }, target[3] = { 6.5f, 0.0f, 0.5f };

    dtPathCorridor corridor;
    ASSERT_TRUE(corridor.init(&mesh.Mesh(), 256));
    float start[3], end[3];

    // The link as the last polygon, and a link that is not in the path.
    const dtPolyRef endsAtLink[] = { west, link };
    corridor.reset(west, linkStart);
    corridor.setCorridor(target, endsAtLink, 2, false);
    // The search for the link ends at the count of 2 with nothing left behind it to stand on, so
    // the call is refused. The path is unchanged, and the next check runs on the same two
    // polygons.
    EXPECT_FALSE(corridor.moveOverOffmeshConnection(link, start, end, mesh.query));
    // Index 25 is not in the path, so the scan runs off its end and gives the same answer.
    EXPECT_FALSE(corridor.moveOverOffmeshConnection(base | 25, start, end, mesh.query));

    const dtPolyRef across[] = { west, link, east, mesh.Poly(6.5f, 0.0f, 0.5f) };
    // Within a hundredth of the link's start, nearer than corners that count as reached: the
    // corner of the link is kept all the same, and nothing past it is listed.
    const float atLink[3] = { 2.5f, 0.0f, 0.505f };
    // The agent is 0.005 from the link's start, a squared distance of 0.000025 and under the
    // 0.0001 limit. A plain corner there would be skipped.
    corridor.reset(west, atLink);
    corridor.setCorridor(target, across, 4, false);

    float corners[4 * 3];
    uint8_t flags[4];
    dtPolyRef polys[4];
    int count = 0;
    EXPECT_EQ(corridor.findCorners(corners, flags, polys, &count, 4, mesh.query), kDtSuccess);
    // There is room for four corners and the target lies beyond the link, yet the list has to stop
    // at the link's start.
    ASSERT_EQ(count, 1);
    EXPECT_NE(flags[0] & kDtStraightPathOffMeshConnection, 0);
    ExpectPoint(corners, 2.5f, 0.0f, 0.5f, "link start");
    EXPECT_EQ(polys[0], link);

    // Unlike the first attempt, two polygons follow the link.
    ASSERT_TRUE(corridor.moveOverOffmeshConnection(link, start, end, mesh.query));
    ExpectPoint(start, 2.5f, 0.0f, 0.5f, "start");
    ExpectPoint(end, 5.5f, 0.0f, 0.5f, "end");
    ExpectPoint(corridor.getPos(), 5.5f, 0.0f, 0.5f, "position at the end");
    // west and the link are cut from the four entries, which leaves east and the polygon of the
    // target.
    ASSERT_EQ(corridor.getPathCount(), 2);
    EXPECT_EQ(corridor.getFirstPoly(), east);
}

TEST(DetourPathCorridor, AnyMeshChangeMakesThePathStale)
{
    QueriedMesh links(MakeNavMeshOffMeshSet());
    // Two meshes are needed: the first has the link for the cost and access changes, the second
    // has a further tile that can be removed.
    QueriedMesh tiles(MakeNavMeshSharedBorderSet());
    ASSERT_TRUE(links.Ready() && tiles.Ready());
    const dtPolyRef link = links.Mesh().getPolyRefBase(links.Mesh().getTile(0)) | 24;

    struct Change
    {
        const char* name;
        QueriedMesh* mesh;
        // A plain function pointer is enough because the lambdas below capture nothing; the
        // reference is the link, which the tile removal ignores.
        bool (*apply)(dtNavMesh&, dtPolyRef);
    };
    const Change changes[] = {
        { "cost override", &links, [](dtNavMesh& m, dtPolyRef ref) { return m.setOffMeshPolyCostOverride(ref, 3.0f) == kDtSuccess; } },
        { "access", &links, [](dtNavMesh& m, dtPolyRef ref) { return m.setOffMeshPolyAccess(ref, false) == kDtSuccess; } },
        { "removed tile", &tiles,
            [](dtNavMesh& m, dtPolyRef) { return m.removeTile(m.getTileRefAt(1, 0, 0), nullptr, nullptr) == kDtSuccess; } },
    };
    for (const Change& c : changes)
    {
        dtPathCorridor corridor;
        // A new corridor for each row takes the counter as it stands, so that changes left behind
        // by earlier rows do not already make it stale.
        ASSERT_TRUE(corridor.init(&c.mesh->Mesh(), 16));
        corridor.reset(c.mesh->Poly(0.5f, 0.0f, 0.5f), kCentre00);
        EXPECT_FALSE(corridor.isPathStale()) << c.name;
        ASSERT_TRUE(c.apply(c.mesh->Mesh(), link)) << c.name;
        EXPECT_TRUE(corridor.isPathStale()) << c.name;
        // Only takes over the mesh's present counter; the polygons of the path are not checked
        // again.
        corridor.SetPathStale(false);
        EXPECT_FALSE(corridor.isPathStale()) << c.name;
        // Sets the timestamp to 0, which reads as stale although the mesh has not changed since
        // the line above.
        corridor.SetPathStale(true);
        EXPECT_TRUE(corridor.isPathStale()) << c.name;
    }
}

TEST(DetourPathCorridor, ShortcutsShortenTheStart)
{
    QueriedMesh mesh(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(mesh.Ready());
    dtPathCorridor corridor;
    ASSERT_TRUE(corridor.init(&mesh.Mesh(), 256));
    // A detour up and back down, where the straight line along the row is free.
    const dtPolyRef detour[] = { Square(mesh, 0, 0), Square(mesh, 0, 1), Square(mesh, 1, 1), Square(mesh, 2, 1), Square(mesh, 3, 1), Square(mesh, 3, 0) };
    const float target[3] = { 3.5f, 0.0f, 0.5f };
    corridor.reset(detour[0], kCentre00);
    corridor.setCorridor(target, detour, 6, false);
    // The ray crosses the four squares of the row. The furthest path entry among them is the last
    // one, (3, 0), at visited index 3, so the three squares before it replace the first five
    // entries of the detour: 3 + 1 = 4.
    corridor.optimizePathVisibilitySimple(target, mesh.query, &mesh.filter);
    const std::vector<dtPolyRef> row = { Square(mesh, 0, 0), Square(mesh, 1, 0), Square(mesh, 2, 0), Square(mesh, 3, 0) };
    EXPECT_EQ(std::vector<dtPolyRef>(corridor.getPath(), corridor.getPath() + corridor.getPathCount()), row);

    // The visibility step has replaced the path, so the detour is put back for the topology step;
    // the position has not moved.
    corridor.setCorridor(target, detour, 6, false);
    EXPECT_TRUE(corridor.optimizePathTopology(mesh.query, &mesh.filter));
    // Asks for a shorter path rather than for an exact route, while the two checks below make sure
    // that both ends survive the splice.
    EXPECT_LT(corridor.getPathCount(), 6);
    EXPECT_EQ(corridor.getFirstPoly(), detour[0]);
    EXPECT_EQ(corridor.getLastPoly(), detour[5]);

    // Fewer than three polygons: nothing to optimise.
    corridor.setCorridor(target, detour, 2, false);
    EXPECT_FALSE(corridor.optimizePathTopology(mesh.query, &mesh.filter));
}

namespace
{
// A queue over the 6 x 6 corridor set, and a request from its bottom to its far end.
struct QueueOverCorridor
{
    // ready is true only if both the mesh and the queue came up; each test asserts it before it
    // uses either.
    QueueOverCorridor() : mesh(MakeNavMeshCorridorSet()) { ready = mesh.Ready() && queue.init(256, 4096, &mesh.Mesh()); }
    // Each call makes the same request, so the handles tell only the order of asking, and a full
    // queue shows as kDtPathQueueInvalid.
    dtPathQueueRef Request()
    {
        const float start[3] = { 0.5f, 0.0f, 0.5f }, end[3] = { 5.5f, 0.0f, 5.5f };
        return queue.request(mesh.Poly(0.5f, 0.0f, 0.5f), mesh.Poly(5.5f, 0.0f, 5.5f), start, end, &mesh.filter);
    }
    // Declared before the queue, so that it is built first and destroyed last: the queue is given
    // the address of its mesh.
    QueriedMesh mesh;
    dtPathQueue queue;
    bool ready = false;
};
}

TEST(DetourPathQueue, EightSlotsAndTheNinthRequestRefused)
{
    QueueOverCorridor q;
    ASSERT_TRUE(q.ready);
    // A new queue hands out handles from 1 upwards, so the eight accepted requests get 1 to 8.
    for (dtPathQueueRef expected = 1; expected <= 8; ++expected)
        EXPECT_EQ(q.Request(), expected);
    EXPECT_EQ(q.Request(), kDtPathQueueInvalid);
    // A status of 0 is neither success, failure nor in progress, which sets a waiting request
    // apart from the unknown handle 42 below.
    EXPECT_EQ(q.queue.getRequestStatus(3), 0u) << "requested, not started";
    EXPECT_EQ(q.queue.getRequestStatus(42), kDtFailure);
}

TEST(DetourPathQueue, ABudgetSmallerThanOneSearchContinuesTheSameSlotFirst)
{
    QueueOverCorridor q;
    ASSERT_TRUE(q.ready);
    const dtPathQueueRef first = q.Request(), second = q.Request();
    // Two iterations do not finish the first search, and they are all used up before the second
    // slot gets a turn.
    q.queue.update(2);
    EXPECT_TRUE(dtStatusInProgress(q.queue.getRequestStatus(first)));
    EXPECT_EQ(q.queue.getRequestStatus(second), 0u);
    // Starts at 1 for the update made above.
    int updates = 1;
    // The limit of 100 keeps a search that never finishes from hanging the test.
    while (dtStatusInProgress(q.queue.getRequestStatus(first)) && updates < 100)
    {
        EXPECT_EQ(q.queue.getRequestStatus(second), 0u) << "the second slot waits while the first has not finished, update " << updates;
        q.queue.update(2);
        updates++;
    }
    // Shows that the search really was spread over several updates; a search done within two would
    // not test the carrying over.
    EXPECT_GT(updates, 2);
    EXPECT_TRUE(dtStatusSucceed(q.queue.getRequestStatus(first)));

    dtPolyRef path[256];
    int count = 0;
    uint32_t timestamp = 0;
    // The path is copied out before the slot is given up, so a result can be collected once.
    ASSERT_EQ(q.queue.getPathResult(first, path, &count, &timestamp, 256), kDtSuccess);
    EXPECT_EQ(path[0], q.mesh.Poly(0.5f, 0.0f, 0.5f));
    EXPECT_EQ(path[count - 1], q.mesh.Poly(5.5f, 0.0f, 5.5f));
    // The time of the result is the mesh's counter, so a corridor given it through setTimestamp
    // reads as fresh until the mesh changes.
    EXPECT_EQ(timestamp, q.mesh.Mesh().GetChangeCounter());
    EXPECT_EQ(q.queue.getRequestStatus(first), kDtFailure) << "collected results free their slot";
}

TEST(DetourPathQueue, UncollectedResultsLiveTwoMoreUpdates)
{
    QueueOverCorridor q;
    ASSERT_TRUE(q.ready);
    const dtPathQueueRef ref = q.Request();
    // A budget of 1000 iterations finishes the search within a single update, so the updates that
    // follow only age the result.
    q.queue.update(1000);
    ASSERT_TRUE(dtStatusSucceed(q.queue.getRequestStatus(ref)));
    q.queue.update(1000);
    q.queue.update(1000);
    // Two updates after the one that finished it, the result can still be fetched; the third one
    // frees the slot.
    EXPECT_TRUE(dtStatusSucceed(q.queue.getRequestStatus(ref)));
    q.queue.update(1000);
    EXPECT_EQ(q.queue.getRequestStatus(ref), kDtFailure);
    dtPolyRef path[8];
    int count = 0;
    uint32_t timestamp = 0;
    // An expired handle is answered like one that was never given out, and the caller has to ask
    // again.
    EXPECT_EQ(q.queue.getPathResult(ref, path, &count, &timestamp, 8), kDtFailure);
}

TEST(DetourPathQueue, StaleSearchesAndHandleWrap)
{
    QueueOverCorridor q;
    ASSERT_TRUE(q.ready);
    // The largest 32-bit handle comes first, so counting on overflows to 0, which has to be passed
    // over in favour of 1.
    q.queue.SetNextHandle(0xffffffffu);
    const dtPathQueueRef last = q.Request();
    EXPECT_EQ(last, 0xffffffffu);
    EXPECT_EQ(q.Request(), 1u) << "0 is never a handle";

    // A small budget starts the first search and leaves it unfinished, which it must be for the
    // next call to mark it.
    q.queue.update(2);
    q.queue.setStaleInProgress(last);
    q.queue.update(1000);
    dtPolyRef path[256];
    int count = 0;
    // Starts at 1, so the 0 expected below must have been written by the queue.
    uint32_t timestamp = 1;
    // The path is still delivered with success; only its timestamp tells that the mesh changed
    // meanwhile. Passed to a corridor's setTimestamp, that 0 makes isPathStale true.
    ASSERT_EQ(q.queue.getPathResult(last, path, &count, &timestamp, 256), kDtSuccess);
    EXPECT_EQ(timestamp, 0u) << "marked stale while it ran";
}
