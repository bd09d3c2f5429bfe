// Tests of the crowd's staged update: how the agents are split into jobs, that the result does
// not depend on the number of workers, the sideways push of agents standing on one spot, the
// priorities, automatic braking, links without automatic traversal and links of no length, and
// the mesh refused when the job queries cannot be made.
#include "External/Recast/DetourCrowd/Source/DetourCrowdUpdate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowdTestFixture.h"
#include "Runtime/Threads/JobScheduler.h"

// The expected counts fit the least of three limits: one job for fifty agents, four for each of
// workers + 1, and sixteen in all, with a single job when there are no workers. With 3 workers and
// 800 agents, 800 / 50 and 4 x (3 + 1) both give 16; with 15 workers and 10000 agents the cap of
// sixteen decides.
TEST(DetourCrowdUpdate, AgentsAreSplitIntoContiguousJobsOfAtLeastFifty)
{
    struct Case
    {
        int workers, agents, jobs;
    };
    const Case cases[] = { { 7, 49, 1 }, { 3, 800, 16 }, { 1, 800, 8 }, { 0, 800, 1 }, { 1, 103, 2 }, { 15, 10000, 16 }, { 3, 99, 1 } };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateNumberOfJobs(c.workers, c.agents), c.jobs) << c.workers << " workers, " << c.agents << " agents";

    // An uneven split rounds the start of a range down: 103 / 2 gives 51, so the first job takes
    // agents 0 to 50 and the last takes the 52 that remain.
    int first = 0, count = 0;
    CalculateJobRange(103, 2, 0, &first, &count);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 51);
    CalculateJobRange(103, 2, 1, &first, &count);
    EXPECT_EQ(first, 51);
    EXPECT_EQ(count, 52);
    // Every agent in exactly one range, in order.
    int next = 0;
    // 805 does not divide by 16, so the ranges differ in length. Comparing each start with the
    // running sum catches a gap as well as an overlap.
    for (int job = 0; job < 16; ++job)
    {
        CalculateJobRange(805, 16, job, &first, &count);
        EXPECT_EQ(first, next);
        next += count;
    }
    EXPECT_EQ(next, 805);
}

namespace
{
float Length(const float* v)
{
    return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// 800 agents on the benchmark mesh walking across it, updated for the given frames.
std::vector<float> WalkCrowd(JobScheduler* scheduler, int frames, int* jobs)
{
    CrowdOnMesh c(MakeNavMeshBenchmarkSet(), 4000);
    EXPECT_TRUE(c.ready);
    std::vector<dtCrowdHandle> handles;
    for (int i = 0; i < 40; ++i)
        for (int k = 0; k < 20; ++k)
        {
            const float x = 4.0f + 3.0f * (float)i, z = 4.0f + 6.0f * (float)k;
            const float pos[3] = { x, NavMeshBenchmarkHeight(x, z), z };
            dtCrowdHandle handle;
            const dtCrowdAgentParams params = AgentParams();
            // A start the crowd refuses is left out together with its handle, so the positions of
            // two runs line up only if both refuse the same starts.
            if (!c.crowd.addAgent(handle, pos, &params))
                continue;
            // The target is the start with its coordinates swapped and one of them mirrored: from
            // (4, 10) an agent heads for (114, 4). The paths therefore cross, and the agents have
            // to avoid each other.
            const float target[3] = { 124.0f - z, NavMeshBenchmarkHeight(124.0f - z, x), x };
            c.crowd.requestMoveTarget(handle, c.mesh.Poly(target[0], target[1], target[2], 2.0f), target);
            handles.push_back(handle);
        }
    EXPECT_GT(handles.size(), 700u);
    *jobs = 0;
    for (int frame = 0; frame < frames; ++frame)
    {
        // The jobs run only when prepareUpdate() reports agents to update, and *jobs keeps the
        // count of the last such frame.
        if (c.crowd.prepareUpdate(0.02f) > 0)
            *jobs = CrowdUpdateMultiThreaded(c.crowd, 0.02f, scheduler);
    }
    std::vector<float> positions;
    // Positions are listed in the order the agents were added, whatever order the jobs finished
    // in, so two runs can be compared float by float.
    for (dtCrowdHandle handle : handles)
        positions.insert(positions.end(), c.crowd.getAgent(handle)->position, c.crowd.getAgent(handle)->position + 3);
    return positions;
}
}

// Long enough for the agents to steer round each other on the way. Under the thread checker,
// which runs the walk about twenty times slower, a quarter of it: the workers share the same
// passes from the first frame.
#if defined(__SANITIZE_THREAD__)
const int kWalkFrames = 75;
#else
const int kWalkFrames = 300;
#endif

TEST(DetourCrowdUpdate, PositionsAreBitIdenticalWithAnyNumberOfWorkers)
{
    int jobs = 0;
    // The run without a scheduler is the reference for all the others.
    const std::vector<float> alone = WalkCrowd(nullptr, kWalkFrames, &jobs);
    EXPECT_EQ(jobs, 1);
    for (int workers : { 0, 1, 3 })
    {
        JobScheduler scheduler(workers, JobScheduler::kPlayerGroupCount, -1);
        const std::vector<float> positions = WalkCrowd(&scheduler, kWalkFrames, &jobs);
        // Sixteen jobs of at least fifty agents take 800, so with 3 workers the count also shows
        // that the whole crowd took part.
        EXPECT_EQ(jobs, workers == 0 ? 1 : 4 * (workers + 1)) << workers << " workers";
        // The comparison below reads as many bytes as positions holds, so equal sizes have to be
        // settled first. Comparing bytes instead of using a tolerance lets no rounding difference
        // between the runs pass.
        ASSERT_EQ(positions.size(), alone.size());
        EXPECT_EQ(std::memcmp(positions.data(), alone.data(), positions.size() * sizeof(float)), 0) << workers << " workers";
    }
    // They did walk.
    const std::vector<float> start = WalkCrowd(nullptr, 1, &jobs);
    // A crowd that stood still would agree with itself for any number of workers, so the long walk
    // is compared with a single frame of it.
    EXPECT_NE(std::memcmp(start.data(), alone.data(), start.size() * sizeof(float)), 0);
}

TEST(DetourCrowdUpdate, AgentsOnOneSpotArePushedApartSideways)
{
    CrowdOnMesh c(MakeNavMeshQuadGridSet(8));
    ASSERT_TRUE(c.ready);
    const dtCrowdHandle a = c.Add(4.0f, 4.0f), b = c.Add(4.0f, 4.0f);
    // The frame is only prepared here. The test then fills in the velocities and neighbours by
    // hand, so that the collision step alone decides the result.
    ASSERT_EQ(c.crowd.prepareUpdate(0.1f), 2);
    dtCrowdAgent& first = *c.crowd.getAgent(a);
    dtCrowdAgent& second = *c.crowd.getAgent(b);
    for (dtCrowdAgent* agent : { &first, &second })
    {
        // Desired speed 2 along +x; each the other's only neighbour.
        agent->desiredVelocity[0] = 2.0f;
        agent->desiredVelocity[1] = agent->desiredVelocity[2] = 0.0f;
        agent->neighbourCount = 1;
        agent->neighbours[0].time = 0.0f;
    }
    first.neighbours[0].index = 1;
    second.neighbours[0].index = 0;

    // The first iteration pushes the lower slot by (dv.z, -dv.x) x 0.01 and the higher by the
    // opposite; the later ones part them along their offset.
    UpdateCollisionSingleThreaded(c.crowd);
    EXPECT_FLOAT_EQ(first.position[0], 4.0f);
    EXPECT_FLOAT_EQ(second.position[0], 4.0f);
    // With dv = (2, 0, 0) the push is (0, -0.02) for the first agent and (0, 0.02) for the second:
    // x stays as it was and a gap of 0.04 opens in z.
    EXPECT_LT(first.position[2], 4.0f);
    EXPECT_GT(second.position[2], 4.0f);
    EXPECT_NEAR(first.position[2] - 4.0f, 4.0f - second.position[2], 1e-5f);
    // One iteration by hand: 0.02 after the first, then 2 x 0.5 x (0.8 - D) x 0.7 more each time.
    float d = 0.04f;
    // The gap grows from 0.04 to 0.572, 0.7316 and 0.7795, nearing the contact distance of 0.8
    // without reaching it.
    for (int i = 1; i < 4; ++i)
        d += 2.0f * 0.5f * (0.8f - d) * 0.7f;
    EXPECT_NEAR(second.position[2] - first.position[2], d, 1e-5f);
}

TEST(DetourCrowdUpdate, TheMoreImportantAgentIgnoresTheOtherWhoYieldsFully)
{
    CrowdOnMesh c(MakeNavMeshQuadGridSet(8));
    ASSERT_TRUE(c.ready);
    dtCrowdAgentParams important = AgentParams();
    important.priority = 90;
    const dtCrowdHandle a = c.Add(4.0f, 4.0f, important), b = c.Add(4.5f, 4.0f);
    // No target is requested for either agent, so the distance the second one covers comes from
    // the overlap being resolved.
    c.crowd.update(0.1f, nullptr, nullptr);
    const dtCrowdAgent& first = *c.crowd.getAgent(a);
    const dtCrowdAgent& second = *c.crowd.getAgent(b);
    EXPECT_EQ(first.neighbourCount, 0) << "the less important agent is not even a neighbour";
    ASSERT_EQ(second.neighbourCount, 1);
    ExpectPoint(first.position, 4.0f, 0.0f, 4.0f, "important agent");
    // The other yields the whole overlap of 0.3 within the four iterations: 0.7 of the rest each.
    float gap = 0.5f;
    // The gap runs 0.5, 0.71, 0.773, 0.7919, 0.7976. Between equals each agent makes half of the
    // correction; here the second makes all of it.
    for (int i = 0; i < 4; ++i)
        gap += (0.8f - gap) * 0.7f;
    EXPECT_NEAR(second.position[0] - 4.0f, gap, 1e-5f);
    EXPECT_FLOAT_EQ(second.position[2], 4.0f);
}

TEST(DetourCrowdUpdate, AutomaticBrakingStopsExactlyOnTheCorridorEnd)
{
    CrowdOnMesh c(MakeNavMeshQuadGridSet(8));
    ASSERT_TRUE(c.ready);
    dtCrowdAgentParams params = AgentParams();
    params.updateFlags |= kDtCrowdAutoBraking;
    const dtCrowdHandle handle = c.Add(0.5f, 0.5f, params);
    ASSERT_TRUE(c.Request(handle, 6.5f, 0.5f));
    const dtCrowdAgent& agent = *c.crowd.getAgent(handle);
    float lastSpeed = 0.0f;
    bool slowedNearTheEnd = false;
    bool slowedEarly = false;
    // The loop ends once the agent is braking and stands still; 400 frames of 0.02, eight seconds,
    // bound it if that does not happen.
    for (int frame = 0; frame < 400 && !(agent.braking && Length(agent.velocity) == 0.0f); ++frame)
    {
        c.crowd.update(0.02f, nullptr, nullptr);
        const float speed = Length(agent.velocity);
        const float left = 6.5f - agent.position[0];
        // Speed may fall only within two radii and 0.1 of the end. The margin of 1e-4 keeps
        // rounding at a steady speed from counting as slowing down.
        if (speed < lastSpeed - 1e-4f)
            (left < 2.0f * params.radius + 0.1f ? slowedNearTheEnd : slowedEarly) = true;
        lastSpeed = speed;
    }
    EXPECT_TRUE(slowedNearTheEnd);
    EXPECT_FALSE(slowedEarly);
    // Compared without a tolerance: the last step has to land on the end itself, not just come
    // close.
    EXPECT_EQ(agent.position[0], 6.5f);
    EXPECT_EQ(agent.position[2], 0.5f);
    EXPECT_EQ(Length(agent.velocity), 0.0f);
}

TEST(DetourCrowdUpdate, WithoutAutomaticTraversalTheAgentStaysOnTheLink)
{
    CrowdOnMesh c(MakeNavMeshOffMeshSet());
    ASSERT_TRUE(c.ready);
    dtCrowdAgentParams params = AgentParams();
    // The ~ widens the flag to int, hence the cast back to eight bits.
    params.updateFlags &= (uint8_t)~kDtCrowdAutoTraverseOffMesh;
    dtCrowdHandle first, second;
    ASSERT_NE(SendTwoAgentsOverTheLink(c, first, second, params), 0u);
    // Five seconds of updates must not carry the first agent along the link, and as long as it
    // holds the link the second has to wait at the entrance.
    for (int frame = 0; frame < 100; ++frame)
        c.crowd.update(0.05f, nullptr, nullptr);
    const dtCrowdAgent& agent = *c.crowd.getAgent(first);
    EXPECT_EQ(agent.state, kDtCrowdAgentOffMesh);
    EXPECT_EQ(c.crowd.getAgentAnimation(first)->travelled, 0.0f);
    EXPECT_EQ(c.crowd.getAgent(second)->state, kDtCrowdAgentWaitingAtLink);
    EXPECT_EQ(c.crowd.getAgent(second)->desiredSpeed, 0.0f);

    // The call takes the slot, not the handle. A single update after it has to put the agent back
    // to walking, on the far side of the link.
    c.crowd.completeOffMeshLink(dtCrowdHandleSlot(first));
    c.crowd.update(0.05f, nullptr, nullptr);
    EXPECT_EQ(agent.state, kDtCrowdAgentWalking);
    EXPECT_GT(agent.position[0], 5.0f);
}

TEST(DetourCrowdUpdate, ALinkOfNoLengthEndsAtOnceAtItsEnd)
{
    CrowdOnMesh c(MakeNavMeshOffMeshSet());
    ASSERT_TRUE(c.ready);
    dtCrowdHandle first, second;
    ASSERT_NE(SendTwoAgentsOverTheLink(c, first, second), 0u);
    // The steps are run one at a time, so that the link can be altered after the agent has entered
    // it and before it is moved along it.
    c.crowd.prepareUpdate(0.1f);
    UpdateEnterOffMeshSingleThreaded(c.crowd);
    dtCrowdAgentAnimation& link = *c.crowd.getAgentAnimation(first);
    ASSERT_NE(link.linkRef, 0u);
    // A link whose ends stand one above the other.
    link.linkEnd[0] = link.linkStart[0];
    link.linkEnd[2] = link.linkStart[2];
    link.linkEnd[1] = link.linkStart[1] + 1.0f;
    // The length is stored apart from the ends and does not follow them, so it has to be set to 0
    // as well.
    link.length = 0.0f;
    UpdateMoveOffMeshSingleThreaded(c.crowd, 0.1f);
    const dtCrowdAgent& agent = *c.crowd.getAgent(first);
    EXPECT_EQ(agent.state, kDtCrowdAgentWalking);
    ExpectPoint(agent.position, link.linkEnd[0], link.linkEnd[1], link.linkEnd[2], "at the link end");
    // Arriving must also release the link, since another agent waits for as long as it is
    // occupied.
    EXPECT_FALSE(c.crowd.IsRefOccupied(link.linkRef));
}

TEST(DetourCrowdUpdate, AMeshWhoseJobQueriesCannotBeMadeIsRefused)
{
    CrowdOnMesh c(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(c.ready);
    // Past the path queue and the crowd's own query: one of the job queries fails.
    for (int nth = 1; nth <= 40; ++nth)
    {
        // Each round makes a later allocation fail, so the failure moves through setNavMesh()
        // until a round gets past all of its allocations and succeeds.
        dtFailAllocationAfter(nth);
        const bool set = c.crowd.setNavMesh(&c.mesh.Mesh(), 0.5f);
        // Switched off before anything is checked, so that the failure cannot strike outside
        // setNavMesh().
        dtFailAllocationAfter(0);
        if (set)
            break;
        // A failed call must leave nothing half made: no job query, no query of the crowd's own,
        // and no way to add an agent.
        EXPECT_EQ(c.crowd.getJobQuery(kDtCrowdMaxJobs - 1), nullptr);
        EXPECT_EQ(c.crowd.getNavMeshQuery(), nullptr);
        dtCrowdHandle handle;
        const float pos[3] = { 1.5f, 0.0f, 1.5f };
        const dtCrowdAgentParams params = AgentParams();
        EXPECT_FALSE(c.crowd.addAgent(handle, pos, &params));
    }
    ASSERT_TRUE(c.crowd.setNavMesh(&c.mesh.Mesh(), 0.5f));
    EXPECT_NE(c.crowd.getJobQuery(kDtCrowdMaxJobs - 1), nullptr);
}

TEST(DetourCrowdUpdate, AvoidanceTypesBeyondTheFiveSetsAreClamped)
{
    CrowdOnMesh c(MakeNavMeshQuadGridSet(8));
    ASSERT_TRUE(c.ready);
    dtCrowdAgentParams params = AgentParams();
    params.obstacleAvoidanceType = 200;
    const dtCrowdHandle handle = c.Add(4.0f, 4.0f, params);
    EXPECT_EQ(c.crowd.getAgent(handle)->params.obstacleAvoidanceType, kDtCrowdMaxObstacleAvoidanceParams - 1);
    // 5 is the first value past the last set, index 4. Changing the parameters of an existing
    // agent has to clamp just as adding one does.
    params.obstacleAvoidanceType = 5;
    c.crowd.updateAgentParameters(handle, &params);
    EXPECT_EQ(c.crowd.getAgent(handle)->params.obstacleAvoidanceType, kDtCrowdMaxObstacleAvoidanceParams - 1);
    ASSERT_TRUE(c.Request(handle, 6.5f, 6.5f));
    // One second of walking shows that the agent can steer with the clamped set.
    for (int frame = 0; frame < 20; ++frame)
        c.crowd.update(0.05f, nullptr, nullptr);
    EXPECT_GT(c.crowd.getAgent(handle)->position[0], 4.5f);
}

namespace
{
// Records a start as the label and a stop as its negative, so one list keeps the order of both.
// This needs labels other than 0, for which start and stop would look the same.
class RecordingContext : public dtContext
{
public:
    std::vector<int> events;

protected:
    void doStartTimer(dtTimerLabel label) override { events.push_back((int)label); }
    void doStopTimer(dtTimerLabel label) override { events.push_back(-(int)label); }
};
}

TEST(DetourCrowdUpdate, TheUpdateTimesPathFindingThenTheGridInNestedPairsWhileTimersAreOn)
{
    CrowdOnMesh c(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(c.ready);
    const dtCrowdHandle agent = c.Add(0.5f, 0.5f);
    ASSERT_TRUE(c.Request(agent, 3.5f, 3.5f));
    RecordingContext context;
    c.crowd.update(0.02f, &context, nullptr);
    EXPECT_EQ(context.events, (std::vector<int>{ kDtTimerPathFinding, -kDtTimerPathFinding, kDtTimerProximityInsert, -kDtTimerProximityInsert }));

    context.events.clear();
    // With the timers off the context must not reach the recording hooks at all, and an
    // accumulated time is expected to read -1, not 0.
    context.enableTimer(false);
    c.crowd.update(0.02f, &context, nullptr);
    EXPECT_TRUE(context.events.empty());
    EXPECT_EQ(context.getAccumulatedTime(kDtTimerPathFinding), -1.0f);
}
