// Tests of the crowd: adding agents near and far from the mesh, growing the slots, reusing
// indices and refusing stale handles, move requests and adjustments through the path queue,
// installing external paths, the remaining distance, stale paths after cost changes, obstacles,
// the occupied links and the proximity grid that prepareUpdate builds.
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "External/Recast/DetourCrowd/Source/DetourCrowdTestFixture.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowdUpdate.h"

TEST(DetourCrowd, AgentsFarFromTheMeshAreRefused)
{
    CrowdOnMesh c(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(c.ready);
    ExpectPoint(c.crowd.getQueryExtents(), 1.0f, 0.75f, 1.0f, "extents");
    const float above[3] = { 1.5f, 1.0f, 1.5f };
    dtCrowdHandle handle;
    // Start from an index that is not -1, so that the later check proves the refused add overwrote
    // the handle and did not merely leave it alone.
    handle.index = 5;
    const dtCrowdAgentParams params = AgentParams();
    EXPECT_FALSE(c.crowd.addAgent(handle, above, &params));
    EXPECT_EQ(handle.index, -1);
    // prepareUpdate returns the number of active agents, so 0 means the refused add left no
    // half-made agent in the active list.
    EXPECT_EQ(c.crowd.prepareUpdate(0.1f), 0);

    const dtCrowdHandle placed = c.Add(1.5f, 1.5f);
    EXPECT_EQ(dtCrowdHandleSlot(placed), 0) << "the refused add kept its slot free";
    const dtCrowdAgent* agent = c.crowd.getAgent(placed);
    ASSERT_NE(agent, nullptr);
    ExpectPoint(agent->position, 1.5f, 0.0f, 1.5f, "placed");
    EXPECT_EQ(agent->state, kDtCrowdAgentIdle);
    EXPECT_EQ(agent->remainingDistance, -1.0f);
    // A placed agent that has no target still has a corridor: one polygon, the one it stands on.
    EXPECT_EQ(c.Path(placed), std::vector<dtPolyRef>{ c.mesh.Poly(1.5f, 0.0f, 1.5f) });
}

// Five agents in a crowd made for four force the slots to grow. The test then checks that the
// records survive the growth, that a freed slot is used again, and that a handle from before the
// reuse has no effect on the new occupant.
TEST(DetourCrowd, SlotsGrowAndIndicesAreReused)
{
    CrowdOnMesh c(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(c.ready);
    std::vector<dtCrowdHandle> handles;
    // The agents stand 0.7 apart, at x 0.5, 1.2, 1.9, 2.6 and 3.3, so every slot has a position of
    // its own to be recognised by after the growth.
    for (int i = 0; i < 5; ++i)
        handles.push_back(c.Add(0.5f + (float)i * 0.7f, 0.5f));
    // getAgentCount counts slots, used or free: 4 doubled to 8. The number of agents in use is
    // what prepareUpdate returns further down.
    EXPECT_EQ(c.crowd.getAgentCount(), 8);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(dtCrowdHandleSlot(handles[(size_t)i]), i);
        // The record is looked up again through its handle after the last add, since growing may
        // have moved the array that earlier pointers referred to.
        const dtCrowdAgent* agent = c.crowd.getAgent(handles[(size_t)i]);
        ASSERT_NE(agent, nullptr) << i;
        EXPECT_NEAR(agent->position[0], 0.5f + (float)i * 0.7f, 1e-5f) << i;
    }
    EXPECT_EQ(c.crowd.prepareUpdate(0.1f), 5);

    // removeAgent sets the handle it is given to -1. Removing through a copy leaves the old value
    // in handles[2] for the stale checks below.
    dtCrowdHandle removed = handles[2];
    c.crowd.removeAgent(removed);
    EXPECT_EQ(removed.index, -1);
    const dtCrowdHandle reused = c.Add(3.5f, 3.5f);
    // The freed slot 2 is taken before the slots 5 to 7, which were never used.
    EXPECT_EQ(dtCrowdHandleSlot(reused), 2);

    // The old handle names the slot but not the agent that took it.
    const dtCrowdHandle stale = handles[2];
    EXPECT_EQ(c.crowd.getAgent(stale), nullptr);
    EXPECT_FALSE(c.Request(stale, 0.5f, 3.5f));
    // These calls return nothing to check, so their lack of effect is read from the occupant
    // below: still active, not stopped, and with zero velocity.
    c.crowd.stopAgent(stale);
    const float velocity[3] = { 1, 0, 1 };
    c.crowd.updateAgentVelocity(stale, velocity);
    // removeAgent changes its argument, so it gets a copy of the const handle.
    dtCrowdHandle staleCopy = stale;
    c.crowd.removeAgent(staleCopy);
    const dtCrowdAgent* occupant = c.crowd.getAgent(reused);
    ASSERT_NE(occupant, nullptr);
    EXPECT_TRUE(occupant->active);
    EXPECT_FALSE(occupant->stopped);
    EXPECT_EQ(occupant->velocity[0], 0.0f);
    EXPECT_FALSE(occupant->hasMoveRequest);

    // Out of range or negative handles are refused too.
    for (int32_t index : { -1, 7, 1 << 30, (int32_t)0x7fffffff })
    {
        // The values cover the empty handle -1, a small index, one with a single high bit set, and
        // the largest int32_t. None may lead to a read outside the slots.
        dtCrowdHandle bad;
        bad.index = index;
        EXPECT_EQ(c.crowd.getAgent(bad), nullptr) << index;
        EXPECT_FALSE(c.crowd.remapAgentPathStart(bad)) << index;
    }
}

// Obstacles follow the same handle rules as agents: their slots grow from need, removal clears the
// caller's handle, and a reused slot refuses the handle of its former owner.
TEST(DetourCrowd, ObstaclesHaveSlotsAndGenerations)
{
    CrowdOnMesh c(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(c.ready);
    std::vector<dtCrowdHandle> obstacles(5);
    for (dtCrowdHandle& h : obstacles)
        ASSERT_TRUE(c.crowd.AddObstacle(h));
    EXPECT_EQ(c.crowd.getObstacleCapacity(), 8);
    const float pos[3] = { 2, 0, 2 }, dims[2] = { 0.5f, 1.0f };
    c.crowd.SetObstaclePosition(obstacles[1], pos);
    c.crowd.SetObstacleDimensions(obstacles[1], dims);
    EXPECT_EQ(c.crowd.GetObstacle(obstacles[1])->radius, 0.5f);

    // As with agents, the copy is cleared by the removal while obstacles[1] keeps the old value
    // for use as a stale handle.
    dtCrowdHandle removed = obstacles[1];
    EXPECT_TRUE(c.crowd.RemoveObstacle(removed));
    EXPECT_EQ(removed.index, -1);
    dtCrowdHandle again;
    ASSERT_TRUE(c.crowd.AddObstacle(again));
    EXPECT_EQ(dtCrowdHandleSlot(again), 1);
    EXPECT_EQ(c.crowd.GetObstacle(again)->radius, 0.0f) << "a fresh obstacle is all zero";
    dtCrowdHandle stale = obstacles[1];
    // The dimensions written here are nonzero, so if the stale handle reached slot 1 the radius
    // would read 0.5 instead of 0.
    c.crowd.SetObstacleDimensions(stale, dims);
    EXPECT_EQ(c.crowd.GetObstacle(again)->radius, 0.0f) << "the stale handle moved nothing";
    EXPECT_FALSE(c.crowd.RemoveObstacle(stale));
    EXPECT_NE(c.crowd.GetObstacle(again), nullptr);
}

// A second request for an agent replaces the first one instead of queueing behind it, so the
// update searches once and the path leads to the later target.
TEST(DetourCrowd, TwoRequestsBeforeAnUpdateKeepTheSecondTarget)
{
    CrowdOnMesh c(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(c.ready);
    const dtCrowdHandle agent = c.Add(0.5f, 0.5f);
    ASSERT_TRUE(c.Request(agent, 3.5f, 0.5f));
    ASSERT_TRUE(c.Request(agent, 0.5f, 3.5f));
    // Two requests were accepted but one is pending, because the count is per agent and not per
    // call.
    EXPECT_EQ(c.crowd.getMoveRequestCount(), 1);
    // The agent counts as walking from the request on, before any path has been found.
    EXPECT_EQ(c.crowd.getAgent(agent)->state, kDtCrowdAgentWalking);
    EXPECT_TRUE(c.crowd.getAgent(agent)->hasMoveRequest);

    // With 100 iterations per update the search over this small grid finishes within a single
    // call, so the results can be checked straight away.
    c.crowd.prepareUpdate(0.1f);
    EXPECT_EQ(c.crowd.getMoveRequestCount(), 0);
    const dtCrowdAgent* record = c.crowd.getAgent(agent);
    EXPECT_FALSE(record->hasMoveRequest);
    ExpectPoint(record->corridor.getTarget(), 0.5f, 0.0f, 3.5f, "second target");
    EXPECT_EQ(record->corridor.getLastPoly(), c.mesh.Poly(0.5f, 0.0f, 3.5f));
    // The new path has to begin at the polygon the agent stands on, or the corridor would not
    // match its position.
    EXPECT_EQ(record->corridor.getFirstPoly(), c.mesh.Poly(0.5f, 0.0f, 0.5f));
    EXPECT_TRUE(record->corridor.isPathValid());
    EXPECT_FALSE(record->corridor.isPathPartial());
    EXPECT_FALSE(record->corridor.isPathStale());
}

// The target moves while the search for the old one is still running. The finished path must end
// at the adjusted target, not at the one the search began with.
TEST(DetourCrowd, AnAdjustmentDuringASearchEndsThePath)
{
    // Two iterations per update: the search along the corridor takes several updates.
    CrowdOnMesh c(MakeNavMeshCorridorSet(), 2);
    ASSERT_TRUE(c.ready);
    const dtCrowdHandle agent = c.Add(0.5f, 0.5f);
    ASSERT_TRUE(c.Request(agent, 4.5f, 5.5f));
    c.crowd.prepareUpdate(0.1f);
    // This precondition keeps the test meaningful: if the search had finished already, the
    // adjustment would take the direct way that is tested at the end.
    ASSERT_TRUE(c.crowd.getAgent(agent)->hasMoveRequest) << "the search still runs";

    const float adjusted[3] = { 5.5f, 0.0f, 5.5f };
    ASSERT_TRUE(c.crowd.adjustMoveTarget(agent, c.mesh.Poly(5.5f, 0.0f, 5.5f), adjusted));
    // The bound of 50 updates turns a search that never ends into a failed assertion below instead
    // of an endless loop.
    for (int i = 0; i < 50 && c.crowd.getAgent(agent)->hasMoveRequest; ++i)
        c.crowd.prepareUpdate(0.1f);
    const dtCrowdAgent* record = c.crowd.getAgent(agent);
    ASSERT_FALSE(record->hasMoveRequest);
    EXPECT_TRUE(record->corridor.isPathValid());
    EXPECT_EQ(record->corridor.getLastPoly(), c.mesh.Poly(5.5f, 0.0f, 5.5f));
    EXPECT_EQ(record->corridor.getFirstPoly(), c.mesh.Poly(0.5f, 0.0f, 0.5f));
    ExpectPoint(record->corridor.getTarget(), 5.5f, 0.0f, 5.5f, "adjusted target");

    // Without a pending request an adjustment moves the corridor's target at once.
    const float back[3] = { 4.5f, 0.0f, 5.5f };
    ASSERT_TRUE(c.crowd.adjustMoveTarget(agent, c.mesh.Poly(4.5f, 0.0f, 5.5f), back));
    c.crowd.prepareUpdate(0.1f);
    EXPECT_EQ(c.crowd.getAgent(agent)->corridor.getLastPoly(), c.mesh.Poly(4.5f, 0.0f, 5.5f));
}

// The corner list stops at an off-mesh link, so the length beyond it is unknown and reported as
// infinity. Once the path's end is among the corners, the length can be summed.
TEST(DetourCrowd, RemainingPathIsInfiniteWhileTheEndIsNotAmongTheCorners)
{
    CrowdOnMesh c(MakeNavMeshOffMeshSet());
    ASSERT_TRUE(c.ready);
    const dtCrowdHandle agent = c.Add(0.5f, 0.5f);
    // A polygon reference is the tile's base reference with the polygon index in its low bits.
    // Detour stores off-mesh connections after the ground polygons, so the 24 depends on the
    // squares of this fixture.
    const dtPolyRef link = c.mesh.Mesh().getPolyRefBase(c.mesh.Mesh().getTile(0)) | 24;
    const dtPolyRef path[] = { c.mesh.Poly(0.5f, 0.0f, 0.5f), c.mesh.Poly(1.5f, 0.0f, 0.5f), c.mesh.Poly(2.5f, 0.0f, 0.5f), link,
        c.mesh.Poly(5.5f, 0.0f, 0.5f), c.mesh.Poly(6.5f, 0.0f, 0.5f) };
    const float start[3] = { 0.5f, 0.0f, 0.5f }, end[3] = { 6.5f, 0.0f, 0.5f };
    c.crowd.setAgentPath(agent, start, end, path, 6, false);
    const dtCrowdAgent* record = c.crowd.getAgent(agent);
    EXPECT_EQ(record->state, kDtCrowdAgentWalking);
    ASSERT_GT(record->cornerCount, 0);
    // The last known corner is the start of the link and not the end of the path, which is the
    // condition for the infinite result.
    EXPECT_NE(record->cornerFlags[record->cornerCount - 1] & kDtStraightPathOffMeshConnection, 0);
    EXPECT_TRUE(std::isinf(c.crowd.CalculateRemainingPath(agent)));

    // On the far island, straight to the end: the known length.
    const dtPolyRef east[] = { c.mesh.Poly(5.5f, 0.0f, 0.5f), c.mesh.Poly(6.5f, 0.0f, 0.5f) };
    const dtCrowdHandle other = c.Add(5.5f, 0.5f);
    // The end point is passed as the start too, yet the length is counted from where the agent
    // stands: from x 5.5 to 6.5 is 1.0.
    c.crowd.setAgentPath(other, end, end, east, 2, false);
    EXPECT_NEAR(c.crowd.CalculateRemainingPath(other), 1.0f, 1e-4f);
    // A distance that is already stored is returned as it is. The 7.0 differs from the real 1.0,
    // so a fresh calculation would show.
    c.crowd.getAgent(other)->remainingDistance = 7.0f;
    EXPECT_EQ(c.crowd.CalculateRemainingPath(other), 7.0f) << "a stored distance stands";
}

// A new area cost can make an existing path a poor choice, so paths are marked stale. An agent
// that only has the polygon under it has no route to rethink and stays unmarked.
TEST(DetourCrowd, ACostChangeMarksOnlyAgentsWithAPathStale)
{
    CrowdOnMesh c(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(c.ready);
    const dtCrowdHandle idle = c.Add(0.5f, 0.5f);
    const dtCrowdHandle walking = c.Add(0.5f, 2.5f);
    ASSERT_TRUE(c.Request(walking, 3.5f, 2.5f));
    c.crowd.prepareUpdate(0.1f);
    // More than one polygon is needed here, since that is what sets this agent apart from the idle
    // one.
    ASSERT_GT(c.crowd.getAgent(walking)->corridor.getPathCount(), 1);
    ASSERT_FALSE(c.crowd.getAgent(walking)->corridor.isPathStale());

    c.crowd.UpdateFilterCost(0, 1.0f);
    EXPECT_FALSE(c.crowd.getAgent(walking)->corridor.isPathStale()) << "the same cost changes nothing";
    c.crowd.UpdateFilterCost(0, 4.0f);
    EXPECT_FALSE(c.crowd.getAgent(idle)->corridor.isPathStale());
    EXPECT_TRUE(c.crowd.getAgent(walking)->corridor.isPathStale());
    // The loop runs over slots and not over agents: a free slot must carry the new cost as well,
    // for the agent that is added to it later.
    for (int slot = 0; slot < c.crowd.getAgentCount(); ++slot)
        EXPECT_EQ(c.crowd.getAgentFilter(slot)->getAreaCost(0), 4.0f) << "free slots too";

    // A changed walkable mask marks the path stale as well.
    dtCrowdAgentParams params = AgentParams();
    // Clear the mark left by the cost change, so that the checks below see the effect of the
    // parameters alone.
    c.crowd.getAgent(walking)->corridor.SetPathStale(false);
    // Sending the same parameters again must not mark the path, or an agent that is refreshed
    // without a change would search anew for nothing.
    c.crowd.updateAgentParameters(walking, &params);
    EXPECT_FALSE(c.crowd.getAgent(walking)->corridor.isPathStale());
    // The mask has one bit per area, so 1 permits area 0 and nothing else. It also becomes the
    // include flags of the slot's filter.
    params.walkableMask = 1;
    c.crowd.updateAgentParameters(walking, &params);
    EXPECT_TRUE(c.crowd.getAgent(walking)->corridor.isPathStale());
    EXPECT_EQ(c.crowd.getAgentFilter(dtCrowdHandleSlot(walking))->getIncludeFlags(), 1u);
}

// Paths handed in from outside are checked against the agent's own filter. A path it cannot follow
// leaves it idle on its polygon, a good one is cut to begin where it stands, and one of length
// zero resets it.
TEST(DetourCrowd, ExternalPathsMustBeWalkableThroughout)
{
    NavMeshFixtureOptions options;
    std::vector<uint8_t> set;
    // Square (1, 0) has area 1, which the agent may not enter.
    ASSERT_TRUE(BuildNavMeshSet(MakeNavMeshFixtureParams(options, 1, 64), { MakeNavMeshPictureTile(options, 0, 0, 0, { "#1##", "####", "####", "####" }) }, set));
    CrowdOnMesh c(set);
    ASSERT_TRUE(c.ready);
    dtCrowdAgentParams params = AgentParams();
    // All bits are set but bit 1, so each area except area 1 may be entered.
    params.walkableMask = ~(1u << 1);
    const dtCrowdHandle agent = c.Add(0.5f, 1.5f, params);
    ASSERT_GE(agent.index, 0);
    const dtPolyRef own = c.mesh.Poly(0.5f, 0.0f, 1.5f);

    // The agent's polygon is not in the path, which crosses the excluded square.
    const dtPolyRef across[] = { c.mesh.Poly(2.5f, 0.0f, 0.5f), c.mesh.Poly(1.5f, 0.0f, 0.5f), c.mesh.Poly(0.5f, 0.0f, 0.5f) };
    const float start[3] = { 2.5f, 0.0f, 0.5f }, end[3] = { 0.5f, 0.0f, 0.5f };
    c.crowd.setAgentPath(agent, start, end, across, 3, false);
    const dtCrowdAgent* record = c.crowd.getAgent(agent);
    EXPECT_EQ(record->state, kDtCrowdAgentIdle);
    EXPECT_FALSE(record->corridor.isPathValid());
    // The refused path leaves nothing behind: the corridor is back to the single polygon under the
    // agent.
    EXPECT_EQ(c.Path(agent), std::vector<dtPolyRef>{ own });

    // A walkable path through the agent's polygon is taken from there on.
    const dtPolyRef up[] = { c.mesh.Poly(0.5f, 0.0f, 0.5f), own, c.mesh.Poly(0.5f, 0.0f, 2.5f) };
    const float top[3] = { 0.5f, 0.0f, 2.5f };
    c.crowd.setAgentPath(agent, end, top, up, 3, false);
    // The record pointer is still good here, as no agent was added since it was fetched and so the
    // slots did not grow.
    EXPECT_EQ(record->state, kDtCrowdAgentWalking);
    EXPECT_TRUE(record->corridor.isPathValid());
    // The polygon before the agent's own is dropped, which turns three polygons into two.
    EXPECT_EQ(c.Path(agent), (std::vector<dtPolyRef>{ own, up[2] }));
    EXPECT_GT(record->cornerCount, 0);

    // An empty path resets the agent.
    c.crowd.setAgentPath(agent, end, top, up, 0, false);
    EXPECT_EQ(record->state, kDtCrowdAgentIdle);
    EXPECT_FALSE(record->corridor.isPathValid());
}

// Follows the set of occupied links through its three sources: an agent that is on a link, a reset
// that takes it off again, and a direct OccupyRef that lasts until the next prepareUpdate.
TEST(DetourCrowd, OccupiedLinksAndResets)
{
    CrowdOnMesh c(MakeNavMeshOffMeshSet());
    ASSERT_TRUE(c.ready);
    const dtPolyRef link = c.mesh.Mesh().getPolyRefBase(c.mesh.Mesh().getTile(0)) | 24;
    const dtCrowdHandle first = c.Add(2.5f, 0.5f);
    const dtCrowdHandle second = c.Add(2.5f, 1.5f);
    EXPECT_FALSE(c.crowd.IsRefOccupied(link));

    // The first agent on the link: prepareUpdate lists it as occupied.
    dtCrowdAgentAnimation* animation = c.crowd.getAgentAnimation(first);
    // The state of an agent on a link is set by hand, without walking it there. The link reference
    // and the end point are what the checks below depend on.
    animation->linkRef = link;
    const float linkEnd[3] = { 5.5f, 0.0f, 0.5f };
    dtCopy3(animation->linkEnd, linkEnd);
    c.crowd.getAgent(first)->state = kDtCrowdAgentOffMesh;
    c.crowd.prepareUpdate(0.1f);
    EXPECT_TRUE(c.crowd.IsRefOccupied(link));
    EXPECT_EQ(c.crowd.getAgentAnimation(second)->linkRef, 0u);
    // An agent on a link has no corners to measure along, so its remaining distance is infinite.
    EXPECT_TRUE(std::isinf(c.crowd.CalculateRemainingPath(first)));

    // Leaving it releases the link and puts the agent at its end.
    c.crowd.resetAgentPath(first);
    EXPECT_FALSE(c.crowd.IsRefOccupied(link));
    EXPECT_EQ(animation->linkRef, 0u);
    ExpectPoint(c.crowd.getAgent(first)->position, 5.5f, 0.0f, 0.5f, "at the link's end");
    EXPECT_EQ(c.crowd.getAgent(first)->state, kDtCrowdAgentIdle);

    c.crowd.OccupyRef(link);
    EXPECT_TRUE(c.crowd.IsRefOccupied(link));
    // No agent is on the link any more, so the rebuilt set is empty and the direct entry is gone.
    c.crowd.prepareUpdate(0.1f);
    EXPECT_FALSE(c.crowd.IsRefOccupied(link)) << "rebuilt from the agents each update";
}

// The grid holds, for each agent, the box it sweeps in two seconds at its present velocity,
// widened by its radius. Ids are positions in the active list, with the obstacles numbered after
// the agents.
TEST(DetourCrowd, PrepareUpdateInsertsMotionBoxesIntoTheGrid)
{
    CrowdOnMesh c(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(c.ready);
    const dtCrowdHandle a = c.Add(0.5f, 0.5f), b = c.Add(3.5f, 3.5f);
    dtCrowdHandle obstacle;
    ASSERT_TRUE(c.crowd.AddObstacle(obstacle));
    const float obstaclePos[3] = { 3.0f, 0.0f, 0.5f }, dims[2] = { 0.25f, 1.0f };
    c.crowd.SetObstaclePosition(obstacle, obstaclePos);
    c.crowd.SetObstacleDimensions(obstacle, dims);
    const float velocity[3] = { 1.0f, 0.0f, 0.0f };
    c.crowd.updateAgentVelocity(a, velocity);
    ASSERT_EQ(c.crowd.prepareUpdate(0.1f), 2);
    EXPECT_EQ(c.crowd.getActiveObstacleCount(), 1);

    // Agent a sweeps x 0.1 .. 2.9 in the next two seconds: it meets nobody else's box there.
    uint16_t ids[8];
    // Agent a: 0.5 - 0.4 = 0.1 on the near side and 0.5 + 2 * 1.0 + 0.4 = 2.9 on the far side. In
    // z it does not move, which leaves 0.1 to 0.9.
    const float aBox[4] = { 0.1f, 0.1f, 2.9f, 0.9f };
    int count = c.crowd.getGrid()->queryItems(aBox, ids, 8, 0);
    // The count is only a lower bound, since the obstacle at x 3.0 with radius 0.25 reaches back
    // to 2.75 and may be found as well.
    ASSERT_GE(count, 1);
    bool hasA = false, hasB = false;
    for (int i = 0; i < count; ++i)
    {
        hasA |= ids[i] == 0;
        hasB |= ids[i] == 1;
    }
    EXPECT_TRUE(hasA);
    EXPECT_FALSE(hasB);
    // The obstacle has id agent count + 0.
    const float obstacleBox[4] = { 2.9f, 0.4f, 3.1f, 0.6f };
    count = c.crowd.getGrid()->queryItems(obstacleBox, ids, 8, 0);
    bool hasObstacle = false;
    for (int i = 0; i < count; ++i)
        hasObstacle |= ids[i] == 2;
    EXPECT_TRUE(hasObstacle);
    (void)b;
}

// A link carries one agent at a time. Both agents are within reach of its start, so the order of
// the active list decides: the first goes over and the second waits until the link is free.
TEST(DetourCrowd, OfTwoAgentsAtOneLinkTheFirstEntersAndTheSecondWaits)
{
    CrowdOnMesh c(MakeNavMeshOffMeshSet());
    ASSERT_TRUE(c.ready);
    dtCrowdHandle first, second;
    const dtPolyRef link = SendTwoAgentsOverTheLink(c, first, second);
    ASSERT_NE(link, 0u);

    c.crowd.prepareUpdate(0.1f);
    // Reach is 2.25 * 0.4 = 0.9. The first agent is 0.3 from the link's start at (2.5, 0.5) and
    // the second 0.6, so both qualify in the same call.
    UpdateEnterOffMeshSingleThreaded(c.crowd);
    EXPECT_EQ(c.crowd.getAgent(first)->state, kDtCrowdAgentOffMesh);
    EXPECT_EQ(c.crowd.getAgentAnimation(first)->linkRef, link);
    // The link runs from x 2.5 to x 5.5, measured on the ground plane.
    EXPECT_NEAR(c.crowd.getAgentAnimation(first)->length, 3.0f, 1e-5f);
    EXPECT_TRUE(c.crowd.IsRefOccupied(link));
    EXPECT_EQ(c.crowd.getAgent(second)->state, kDtCrowdAgentWaitingAtLink);
    EXPECT_EQ(c.crowd.getAgentAnimation(second)->linkRef, 0u);
    // The waiting agent is held by its steering.
    UpdateSteeringSingleThreaded(c.crowd, 0.1f);
    EXPECT_EQ(c.crowd.getAgent(second)->desiredSpeed, 0.0f);
    EXPECT_EQ(c.crowd.getAgent(second)->desiredVelocity[0], 0.0f);
    EXPECT_EQ(c.crowd.getAgent(second)->desiredVelocity[2], 0.0f);

    // Still occupied in the next frame: the second keeps waiting.
    c.crowd.prepareUpdate(0.1f);
    // prepareUpdate rebuilt the occupied set from the agents, and the first agent's animation
    // still names the link.
    UpdateEnterOffMeshSingleThreaded(c.crowd);
    EXPECT_EQ(c.crowd.getAgent(second)->state, kDtCrowdAgentWaitingAtLink);

    // Released: the second goes over.
    c.crowd.completeOffMeshLink(dtCrowdHandleSlot(first));
    EXPECT_EQ(c.crowd.getAgent(first)->state, kDtCrowdAgentWalking);
    c.crowd.prepareUpdate(0.1f);
    UpdateEnterOffMeshSingleThreaded(c.crowd);
    EXPECT_EQ(c.crowd.getAgent(second)->state, kDtCrowdAgentOffMesh);
    EXPECT_EQ(c.crowd.getAgentAnimation(second)->linkRef, link);
}

TEST(DetourCrowd, StandingPointAgentsStillGetGridCells)
{
    // Radius 0 and no velocity: every motion box is a point, which would make the cells 0 wide.
    CrowdOnMesh c(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(c.ready);
    dtCrowdAgentParams params = AgentParams();
    params.radius = 0.0f;
    c.Add(0.5f, 0.5f, params);
    c.Add(2.5f, 2.5f, params);
    ASSERT_EQ(c.crowd.prepareUpdate(0.1f), 2);
    const float nearSecond[4] = { 2.4f, 2.4f, 2.6f, 2.6f };
    uint16_t ids[4];
    // Exactly one hit: with usable cells the two points, 2 apart on each axis, do not end up in
    // one another's query. Id 1 is the second agent.
    ASSERT_EQ(c.crowd.getGrid()->queryItems(nearSecond, ids, 4, 0), 1);
    EXPECT_EQ(ids[0], 1);
}
