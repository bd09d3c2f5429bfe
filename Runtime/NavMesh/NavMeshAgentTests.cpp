// Tests of the navigation agent on fixture meshes: walking to a destination and holding at the
// stopping distance, the crowd parameters it sends, placement failures, turning, the Transform
// write-back that no agent hears, stops, off-mesh links (held, read and switched through the
// level's settings), destruction and the calls refused while unplaced.
#include "Runtime/NavMesh/NavMeshAgent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/NavMeshTestFixture.h"

namespace
{
const float kPi = 3.14159265358979f;

// The helpers read an agent from two sides: CrowdAgent gives the record inside the crowd, Yaw the
// heading that the scene's Transform shows. A typical test binds a mesh, makes an agent, changes
// it, lets Frames run and compares the two sides; where a moving crowd would blur the result, the
// test calls UpdateState or UpdateTransform itself.
class NavMeshAgentTest : public NavMeshAgentFixture
{
protected:
    // The agent has to be placed: EXPECT_NE records a null but does not leave the function, and
    // ASSERT_NE cannot be used in a function that returns a value. The result refers to the
    // crowd's live record, so copy values out to compare them across frames.
    const dtCrowdAgent& CrowdAgent(const NavMeshAgent& agent)
    {
        const dtCrowdAgent* crowdAgent = agent.GetInternalAgent();
        EXPECT_NE(crowdAgent, nullptr);
        return *crowdAgent;
    }

    // Radians about y, from the world rotation. The same heading can read a full circle apart, so
    // differences go through Turned.
    float Yaw(const NavMeshAgent& agent) { return QuaternionToEuler(TransformOf(agent).GetRotation()).y; }

    // The heading change from a to b the short way, in (-pi, pi].
    static float Turned(float a, float b)
    {
        // fmod keeps the sign of b - a and leaves a value inside (-2 pi, 2 pi), so one correction
        // by a full circle is enough. From 0.8 pi to -0.8 pi the difference is -1.6 pi, which
        // becomes +0.4 pi below.
        float d = std::fmod(b - a, 2.0f * kPi);
        if (d > kPi)
            d -= 2.0f * kPi;
        // The <= sends exactly -pi to +pi, so half a turn has a single answer. A value lowered by
        // the branch above is already greater than -pi and is not raised again.
        if (d <= -kPi)
            d += 2.0f * kPi;
        return d;
    }
};
}

TEST_F(NavMeshAgentTest, WalksToItsDestinationAndHoldsStillWithinItsStoppingDistance)
{
    Bind(MakeNavMeshQuadGridSet(8));
    NavMeshAgent* agent = MakeAgent("walker", Vector3f(0.5f, 0.0f, 0.5f));
    ASSERT_TRUE(agent->IsPlaced());
    agent->SetStoppingDistance(2.0f);
    // The call returns before there is a path; the request is answered while the frames run, hence
    // the pending state checked next.
    ASSERT_TRUE(agent->SetDestination(Vector3f(7.5f, 0.0f, 0.5f)));
    EXPECT_TRUE(agent->PathPending());
    Frames(300);
    const Vector3f at = TransformOf(*agent).GetPosition();
    // Stopping keeps the path. That is what lets the agent walk on further down when only the
    // stopping distance changes, without a second SetDestination.
    EXPECT_TRUE(agent->IsStopped());
    EXPECT_TRUE(agent->HasPath());
    EXPECT_LT(agent->GetRemainingDistance(), 2.0f);
    // The stopping distance is crossed at x = 7.5 - 2.0 = 5.5, and braking adds 3.5 * 3.5 / (2 *
    // 8) = 0.77, so the agent should rest near 6.3, between the two bounds.
    EXPECT_GT(at.x, 4.5f);
    // Stopped from 3.5 units per second at 8 per second squared: about 0.8 past the 5.5 mark.
    EXPECT_LT(at.x, 7.0f) << "it stopped short of the end";
    EXPECT_FLOAT_EQ(at.x, CrowdAgent(*agent).position[0]) << "the Transform follows the crowd";
    Frames(20);
    EXPECT_FLOAT_EQ(TransformOf(*agent).GetPosition().x, at.x) << "it holds still";

    // Without a stopping distance it walks on to the end.
    agent->SetStoppingDistance(0.0f);
    Frames(200);
    EXPECT_NEAR(TransformOf(*agent).GetPosition().x, 7.5f, 1e-3f);
}

TEST_F(NavMeshAgentTest, ARemainingDistanceEqualToTheStoppingDistanceDoesNotStop)
{
    Bind(MakeNavMeshQuadGridSet(8));
    NavMeshAgent* agent = MakeAgent("still walker", Vector3f(0.5f, 0.0f, 0.5f));
    // Speed 0: the path and corners come, the agent stays where the distance is known exactly.
    agent->SetSpeed(0.0f);
    ASSERT_TRUE(agent->SetDestination(Vector3f(3.5f, 0.0f, 0.5f)));
    Frames(2);
    ASSERT_TRUE(agent->HasPath());
    const float remaining = agent->GetRemainingDistance();
    ASSERT_FLOAT_EQ(remaining, 3.0f);

    // The distance just read is handed back, not the literal 3.0: ASSERT_FLOAT_EQ allows a few
    // units in the last place, while the equal case needs identical bits.
    agent->SetStoppingDistance(remaining);
    // UpdateState decides the stop anew without a crowd update in between, so the distance is
    // still the one read above.
    agent->UpdateState();
    EXPECT_FALSE(agent->IsStopped()) << "equal";
    EXPECT_FALSE(CrowdAgent(*agent).stopped);
    // The next float up, about 2.4e-7 more near 3.0, is enough to stop the agent. Together with
    // the equal case this pins the comparison as strict: remaining distance < stopping distance.
    agent->SetStoppingDistance(std::nextafter(remaining, 10.0f));
    agent->UpdateState();
    EXPECT_TRUE(agent->IsStopped()) << "just above";
    EXPECT_TRUE(CrowdAgent(*agent).stopped);
    // Being stopped is not a latch: the next UpdateState releases the agent once the condition no
    // longer holds.
    agent->SetStoppingDistance(-1.0f);
    agent->UpdateState();
    EXPECT_FALSE(agent->IsStopped()) << "a negative distance never stops it";

    // Without a path nothing stops it either.
    agent->SetStoppingDistance(100.0f);
    agent->ResetPath();
    agent->UpdateState();
    EXPECT_FALSE(agent->IsStopped());
}

TEST_F(NavMeshAgentTest, RadiusAndHeightFollowTheTransformsScale)
{
    Bind(MakeNavMeshQuadGridSet(8));
    struct Row
    {
        const char* name;
        Vector3f scale;
        float radius, height;
    };
    // The expected radius is 0.5 times the larger of |x| and |z|, the height 2.0 times |y|. For
    // the mirrored row that is 0.5 * 4 = 2.0 and 2.0 * 0.5 = 1.0; for the row wider along z, 0.5 *
    // 3 = 1.5. A zero scale ends at the lower bound 0.00001 instead of zero.
    const Row rows[] = {
        { "unit", Vector3f(1.0f, 1.0f, 1.0f), 0.5f, 2.0f },
        { "zero scale", Vector3f(0.0f, 0.0f, 0.0f), 0.00001f, 0.00001f },
        { "wider along z", Vector3f(2.0f, 1.0f, 3.0f), 1.5f, 2.0f },
        { "upside down", Vector3f(1.0f, -1.0f, 1.0f), 0.5f, 2.0f },
        { "mirrored in x", Vector3f(-4.0f, 0.5f, 1.0f), 2.0f, 1.0f },
    };
    for (const Row& row : rows)
    {
        // Agents of earlier rows remain at the same point. No frame runs in this test, so they
        // cannot push each other away.
        NavMeshAgent* agent = MakeAgent(row.name, Vector3f(4.0f, 0.0f, 4.0f));
        // A scale change reaches a placed agent's crowd parameters through its message.
        TransformOf(*agent).SetLocalScale(row.scale);
        dtCrowdAgentParams params;
        // FillAgentParams computes the values on request. The crowd's copy, compared further down,
        // matches only if the scale change has also sent them on.
        agent->FillAgentParams(params);
        EXPECT_FLOAT_EQ(params.radius, row.radius) << row.name;
        EXPECT_FLOAT_EQ(params.height, row.height) << row.name;
        // An ASSERT, because CrowdAgent dereferences the record that only a placed agent has.
        ASSERT_TRUE(agent->IsPlaced()) << row.name;
        EXPECT_FLOAT_EQ(CrowdAgent(*agent).params.radius, row.radius) << row.name;
        EXPECT_FLOAT_EQ(CrowdAgent(*agent).params.height, row.height) << row.name;
    }
}

TEST_F(NavMeshAgentTest, PriorityAvoidanceAndFlagsReachTheCrowdInItsTerms)
{
    Bind(MakeNavMeshQuadGridSet(8));
    NavMeshAgent* agent = MakeAgent("settings", Vector3f(4.0f, 0.0f, 4.0f));
    ASSERT_TRUE(agent->IsPlaced());
    // The crowd counts priority the other way round, as 99 minus the agent's value, so 49 stands
    // for 50 on the agent. Below, 150 is clamped to 99 and arrives as 0, and -5 is clamped to 0
    // and arrives as 99.
    EXPECT_EQ(CrowdAgent(*agent).params.priority, 49);
    EXPECT_EQ(CrowdAgent(*agent).params.updateFlags, kDtCrowdObstacleAvoidance | kDtCrowdAutoTraverseOffMesh | kDtCrowdAutoBraking);
    EXPECT_EQ(CrowdAgent(*agent).params.obstacleAvoidanceType, 4);

    agent->SetAvoidancePriority(150);
    EXPECT_EQ(agent->GetAvoidancePriority(), 99);
    EXPECT_EQ(CrowdAgent(*agent).params.priority, 0);
    agent->SetAvoidancePriority(-5);
    EXPECT_EQ(CrowdAgent(*agent).params.priority, 99);

    // Type 0 does two things: it selects set 0 and takes the obstacle avoidance flag out of
    // updateFlags.
    agent->SetObstacleAvoidanceType(0);
    EXPECT_EQ(CrowdAgent(*agent).params.updateFlags & kDtCrowdObstacleAvoidance, 0);
    EXPECT_EQ(CrowdAgent(*agent).params.obstacleAvoidanceType, 0);
    // Past the five avoidance sets: clamped in the agent, not an index out of the crowd's table.
    agent->SetObstacleAvoidanceType(300);
    EXPECT_EQ(agent->GetObstacleAvoidanceType(), 4);
    EXPECT_EQ(CrowdAgent(*agent).params.obstacleAvoidanceType, 4);
    agent->SetObstacleAvoidanceType(-1);
    EXPECT_EQ(CrowdAgent(*agent).params.obstacleAvoidanceType, 0);

    // The avoidance flag is already gone, as the -1 above was clamped to type 0. Clearing these
    // last two of the three default flags therefore leaves exactly 0.
    agent->SetAutoBraking(false);
    agent->SetAutoTraverseOffMeshLink(false);
    EXPECT_EQ(CrowdAgent(*agent).params.updateFlags, 0);
    agent->SetSpeed(7.0f);
    agent->SetAcceleration(-3.0f);
    EXPECT_FLOAT_EQ(CrowdAgent(*agent).params.maxSpeed, 7.0f);
    EXPECT_FLOAT_EQ(CrowdAgent(*agent).params.maxAcceleration, 0.0f);
}

TEST_F(NavMeshAgentTest, NotANumberSettingsEndAtTheirLowerBound)
{
    // A NaN speed from stored data would reach the crowd and spread into every Transform.
    Bind(MakeNavMeshQuadGridSet(8));
    NavMeshAgent* agent = MakeAgent("nan", Vector3f(1.5f, 0.0f, 1.5f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN fails every ordered comparison, so the way a clamp is written decides whether it slips
    // through. Here it has to come out as the lower bound: 0 for speed, angular speed and
    // acceleration, 0.00001 for radius and height.
    agent->SetSpeed(nan);
    EXPECT_EQ(agent->GetSpeed(), 0.0f);
    // The upper bound is 1e15, whose square still fits a float; the square of 1e20 would overflow
    // to infinity.
    agent->SetSpeed(1e20f);
    EXPECT_EQ(agent->GetSpeed(), 1e15f);
    agent->SetRadius(nan);
    agent->SetHeight(nan);
    agent->SetAngularSpeed(nan);
    agent->SetAcceleration(nan);
    EXPECT_EQ(agent->GetRadius(), 0.00001f);
    EXPECT_EQ(agent->GetHeight(), 0.00001f);
    EXPECT_EQ(agent->GetAngularSpeed(), 0.0f);
    EXPECT_EQ(agent->GetAcceleration(), 0.0f);

    // Only the speed gets an ordinary value again. The other four settings keep their lower
    // bounds, so the crowd runs with these extremes and the position must still be a number.
    agent->SetSpeed(2.0f);
    ASSERT_TRUE(agent->SetDestination(Vector3f(5.5f, 0.0f, 1.5f)));
    Frames(30);
    EXPECT_FALSE(std::isnan(TransformOf(*agent).GetPosition().x));
}

TEST_F(NavMeshAgentTest, StoredNotANumberSpeedIsClampedOnLoad)
{
    Bind(MakeNavMeshQuadGridSet(8));
    NavMeshAgent* agent = MakeAgent("loaded", Vector3f(1.5f, 0.0f, 1.5f));
    // The stored form, read back with a NaN in "m_Speed", as a broken scene would hold it.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*agent, &bytes);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // "m_Speed" follows "m_Radius": the defaults 0.5 and 3.5 side by side.
    const float defaults[2] = { 0.5f, 3.5f };
    size_t at = 0;
    // The size check comes first, so memcmp does not read past the end. Steps of 4 fit fields that
    // lie on 4-byte boundaries.
    while (at + sizeof(defaults) <= bytes.size() && std::memcmp(bytes.data() + at, defaults, sizeof(defaults)) != 0)
        at += 4;
    // Fails when the pair was not found: the loop then ends with fewer than eight bytes left after
    // at.
    ASSERT_LE(at + sizeof(defaults), bytes.size());
    // The offset of 4 skips the radius, so only the speed is overwritten.
    std::memcpy(bytes.data() + at + 4, &nan, sizeof(nan));
    ReadObjectFromVector(agent, bytes);
    // No setter is called on this route, so the clamp has to come with reading or awaking. The
    // crowd's maxSpeed shows that the NaN did not get through to it either.
    agent->AwakeFromLoad(kAwakeDefault);
    EXPECT_EQ(agent->GetSpeed(), 0.0f);
    EXPECT_EQ(CrowdAgent(*agent).params.maxSpeed, 0.0f);
}

TEST_F(NavMeshAgentTest, PlacementFailuresWarn)
{
    // Made before any mesh is bound. Since the agent is registered anyway, the Bind further down
    // can find it and place it without another call on the agent.
    NavMeshAgent* unbound = MakeAgent("no mesh", Vector3f(0.5f, 0.0f, 0.5f));
    EXPECT_FALSE(unbound->IsPlaced());
    EXPECT_TRUE(Logged("Failed to create agent because there is no valid NavMesh"));
    EXPECT_EQ(unbound->GetManagerIndex(), 0) << "registered all the same";

    Bind(MakeNavMeshQuadGridSet(8));
    EXPECT_TRUE(unbound->IsPlaced()) << "placed when a mesh is bound";
    // Drops the earlier lines, so that the match below can only come from Warp.
    s_Lines.clear();
    // A failed Warp does not leave the agent at its old place: it is unplaced afterwards, until a
    // Warp to a point on the mesh places it again.
    EXPECT_FALSE(unbound->Warp(Vector3f(100.0f, 0.0f, 100.0f)));
    EXPECT_TRUE(Logged("Failed to create agent because it is not close enough to the NavMesh"));
    EXPECT_FALSE(unbound->IsPlaced());
    EXPECT_TRUE(unbound->Warp(Vector3f(2.5f, 0.0f, 2.5f)));
    EXPECT_FLOAT_EQ(unbound->GetDestination().x, 2.5f) << "both destinations move to the new point";
}

TEST_F(NavMeshAgentTest, CallsOnAnUnplacedAgentLogTheirNames)
{
    NavMeshAgent* agent = MakeAgent("unplaced", Vector3f(0.5f, 0.0f, 0.5f));
    ASSERT_FALSE(agent->IsPlaced());
    struct Row
    {
        const char* operation;
        std::function<void()> call;
    };
    // Each call also checks what is returned in place of a result: false, 0, or infinity for the
    // remaining distance, which is never below a stopping distance. The lambdas hold agent by
    // reference and run only inside this test.
    const std::vector<Row> rows = {
        { "SetDestination", [&] { EXPECT_FALSE(agent->SetDestination(Vector3f(1.0f, 0.0f, 1.0f))); } },
        { "ResetPath", [&] { agent->ResetPath(); } },
        { "GetRemainingDistance", [&] { EXPECT_EQ(agent->GetRemainingDistance(), std::numeric_limits<float>::infinity()); } },
        { "Move", [&] { agent->Move(Vector3f(1.0f, 0.0f, 0.0f)); } },
        { "Stop", [&] { agent->Stop(false); } },
        { "Resume", [&] { agent->Resume(); } },
        { "CompleteOffMeshLink", [&] { agent->CompleteOffMeshLink(); } },
        { "SetLayerCost", [&] { agent->SetLayerCost(3, 2.0f); } },
        { "GetLayerCost", [&] { EXPECT_EQ(agent->GetLayerCost(3), 0.0f); } },
        { "Raycast", [&] { NavMeshHit hit; EXPECT_FALSE(agent->Raycast(Vector3f(1.0f, 0.0f, 1.0f), hit)); } },
        { "DistanceToEdge", [&] { NavMeshHit hit; EXPECT_FALSE(agent->DistanceToEdge(hit)); } },
        { "CalculatePolygonPath", [&] { NavMeshPath path; EXPECT_EQ(agent->CalculatePolygonPath(Vector3f(1.0f, 0.0f, 1.0f), path), 0); } },
        { "SamplePathPosition", [&] { NavMeshHit hit; EXPECT_FALSE(agent->SamplePathPosition(~0u, 1.0f, hit)); } },
        { "SetPath", [&] { NavMeshPath path; EXPECT_FALSE(agent->SetPath(path)); } },
    };
    for (const Row& row : rows)
    {
        // Cleared for each row, so that a call cannot pass on the line another one logged.
        s_Lines.clear();
        row.call();
        EXPECT_TRUE(Logged(std::string("\"") + row.operation + "\" can only be called on an active agent that has been placed on a NavMesh.")) << row.operation;
    }
    // The silent ones.
    s_Lines.clear();
    agent->SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    agent->SetInternalAgentPosition(Vector3f(1.0f, 0.0f, 0.0f));
    agent->ActivateCurrentOffMeshLink(false);
    agent->UpdateState();
    agent->UpdateTransform(0.1f);
    EXPECT_TRUE(s_Lines.empty());
    // An agent without a place reports 2, as opposed to the 1 seen for a partial path in the
    // islands test.
    EXPECT_EQ(agent->GetPathStatus(), 2);
}

TEST_F(NavMeshAgentTest, LayerCostsAreTheAgentsOwnAndBoundedByTheLayerCount)
{
    Bind(MakeNavMeshQuadGridSet(8));
    // Set before the agent is made, because the costs are taken over at the moment of joining.
    m_Layers->SetLayerCost(3, 4.0f);
    NavMeshAgent* agent = MakeAgent("costs", Vector3f(0.5f, 0.0f, 0.5f));
    EXPECT_FLOAT_EQ(agent->GetLayerCost(3), 4.0f) << "taken from the layers on joining";
    agent->SetLayerCost(3, 2.5f);
    EXPECT_FLOAT_EQ(agent->GetLayerCost(3), 2.5f);
    s_Lines.clear();
    // 32 is the first index refused; the layers run from 0 to 31.
    EXPECT_EQ(agent->GetLayerCost(32), 0.0f);
    EXPECT_TRUE(Logged("Index out of bounds"));
    s_Lines.clear();
    // An index that wrapped round at 32 would land on layer 0, so that layer's cost is compared
    // with the shared one afterwards.
    agent->SetLayerCost(32, 9.0f);
    EXPECT_TRUE(Logged("Index out of bounds"));
    EXPECT_FLOAT_EQ(agent->GetLayerCost(0), m_Layers->GetLayerCost(0)) << "layer 0 untouched";
}

TEST_F(NavMeshAgentTest, TurnsTheShortWayAndKeepsItsHeadingWhenBarelyMoving)
{
    Bind(MakeNavMeshQuadGridSet(8));
    struct Row
    {
        const char* name;
        float heading;
        Vector3f velocity;
        // +1 a positive turn, -1 negative, 0 none.
        int turn;
    };
    const float a = 0.8f * kPi;
    // A velocity of (sin h, 0, cos h) points along heading h, so heading 0 looks along +z and a
    // positive turn leads towards +x. In the first row -0.8 pi - 0.8 pi = -1.6 pi, the short way
    // +0.4 pi. The last two rows enclose the limit on squared speed: 0.0316 squared is 0.000999
    // and does not turn, 0.032 squared is 0.001024 and does.
    const Row rows[] = {
        { "more than pi the short way", a, Vector3f(std::sin(-a), 0.0f, std::cos(-a)), 1 },
        { "more than pi the other way", -a, Vector3f(std::sin(a), 0.0f, std::cos(a)), -1 },
        { "exactly pi turns positive", 0.0f, Vector3f(0.0f, 0.0f, -1.0f), 1 },
        { "a quarter to the right", 0.0f, Vector3f(1.0f, 0.0f, 0.0f), 1 },
        { "barely moving", 0.0f, Vector3f(0.0316f, 0.0f, 0.0f), 0 },
        { "slowly moving", 0.0f, Vector3f(0.032f, 0.0f, 0.0f), 1 },
    };
    for (const Row& row : rows)
    {
        NavMeshAgent* agent = MakeAgent(row.name, Vector3f(4.0f, 0.0f, 4.0f));
        agent->SetAngularSpeed(90.0f);
        TransformOf(*agent).SetRotation(EulerToQuaternion(Vector3f(0.0f, row.heading, 0.0f)));
        // Read back instead of using row.heading, so both readings have gone through the same
        // quaternion conversion.
        const float before = Yaw(*agent);
        agent->SetVelocity(row.velocity);
        // Called directly with the velocity just set; a whole frame would let the crowd replace
        // that velocity first.
        agent->UpdateTransform(0.1f);
        const float turned = Turned(before, Yaw(*agent));
        if (row.turn == 0)
            EXPECT_NEAR(turned, 0.0f, 1e-6f) << row.name;
        else
        {
            EXPECT_GT(turned * (float)row.turn, 0.0f) << row.name;
            // 90 degrees per second for 0.1 seconds are 9 degrees, or 0.157 radians. The turns
            // asked for are all larger, so this limit is what ends them.
            EXPECT_LE(std::fabs(turned), 0.5f * kPi * 0.1f + 1e-4f) << row.name << ": at most the angular speed";
        }
    }
}

TEST_F(NavMeshAgentTest, TheTransformWriteReachesNoAgentNotEvenOnAChild)
{
    Bind(MakeNavMeshQuadGridSet(8));
    NavMeshAgent* parent = MakeAgent("parent", Vector3f(1.5f, 0.0f, 1.5f));
    NavMeshAgent* child = MakeAgent("child", Vector3f(1.5f, 0.0f, 5.5f), &TransformOf(*parent));
    ASSERT_TRUE(parent->IsPlaced());
    ASSERT_TRUE(child->IsPlaced());
    // Copied as floats, since CrowdAgent refers to the live record and would otherwise be compared
    // with itself.
    const float childStart[3] = { CrowdAgent(*child).position[0], CrowdAgent(*child).position[1], CrowdAgent(*child).position[2] };
    ASSERT_TRUE(parent->SetDestination(Vector3f(6.5f, 0.0f, 1.5f)));
    // Writing the parent's Transform carries the child's along in the hierarchy. If that counted
    // as a move from outside, the child's crowd agent would be dragged with it frame after frame.
    Frames(60);
    EXPECT_GT(TransformOf(*parent).GetPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(CrowdAgent(*child).position[0], childStart[0]) << "the child's crowd agent did not follow its parent";
    EXPECT_FLOAT_EQ(CrowdAgent(*child).position[2], childStart[2]);

    // A move from outside does reach the agent.
    TransformOf(*child).SetPosition(Vector3f(2.5f, 0.0f, 6.5f));
    EXPECT_FLOAT_EQ(CrowdAgent(*child).position[0], 2.5f);
    EXPECT_FLOAT_EQ(CrowdAgent(*child).position[2], 6.5f);
}

TEST_F(NavMeshAgentTest, SetDestinationAfterStopResumesAndSwitchesPositionUpdatesOn)
{
    Bind(MakeNavMeshQuadGridSet(8));
    NavMeshAgent* agent = MakeAgent("stopper", Vector3f(0.5f, 0.0f, 0.5f));
    ASSERT_TRUE(agent->SetDestination(Vector3f(7.5f, 0.0f, 0.5f)));
    Frames(10);
    // With true, Stop also switches position updates off, so the Transform freezes where it is and
    // shows nothing of the braking.
    agent->Stop(true);
    EXPECT_TRUE(agent->IsStopped());
    EXPECT_FALSE(agent->GetUpdatePosition());
    const float heldAt = TransformOf(*agent).GetPosition().x;
    Frames(10);
    EXPECT_FLOAT_EQ(TransformOf(*agent).GetPosition().x, heldAt) << "no position updates";

    // The new goal differs in z, so arriving at z = 7.5 can only come from this second call.
    ASSERT_TRUE(agent->SetDestination(Vector3f(7.5f, 0.0f, 7.5f)));
    EXPECT_FALSE(agent->IsStopped());
    EXPECT_TRUE(agent->GetUpdatePosition());
    Frames(200);
    EXPECT_NEAR(TransformOf(*agent).GetPosition().z, 7.5f, 1e-3f);
}

TEST_F(NavMeshAgentTest, AnAgentWithoutAutomaticTraversalWaitsOnTheLinkUntilCompleted)
{
    Bind(MakeNavMeshOffMeshSet());
    NavMeshAgent* agent = MakeAgent("jumper", Vector3f(0.5f, 0.0f, 0.5f));
    agent->SetAutoTraverseOffMeshLink(false);
    ASSERT_TRUE(agent->SetDestination(Vector3f(6.5f, 0.0f, 0.5f)));
    // Two frames are enough for the path, so the link ahead can be read long before the agent
    // stands on it.
    Frames(2);
    OffMeshLinkData next;
    ASSERT_TRUE(agent->GetNextOffMeshLinkData(next));
    EXPECT_EQ(next.valid, 1);
    EXPECT_EQ(next.activated, 1);
    EXPECT_FLOAT_EQ(next.startPos.x, 2.5f);
    EXPECT_FLOAT_EQ(next.endPos.x, 5.5f);

    Frames(100);
    ASSERT_TRUE(agent->IsOnOffMeshLink());
    OffMeshLinkData current;
    ASSERT_TRUE(agent->GetCurrentOffMeshLinkData(current));
    EXPECT_FLOAT_EQ(current.endPos.x, 5.5f);
    Frames(50);
    EXPECT_TRUE(agent->IsOnOffMeshLink()) << "it stays on the link";
    // Takes effect at once, without a frame. The agent then walks the rest, from the link's end at
    // 5.5 to 6.5.
    agent->CompleteOffMeshLink();
    EXPECT_FALSE(agent->IsOnOffMeshLink());
    Frames(100);
    EXPECT_NEAR(TransformOf(*agent).GetPosition().x, 6.5f, 1e-3f);
    // The refused call still writes to its argument: current held the link's data until now, and
    // valid reads 0 afterwards.
    EXPECT_FALSE(agent->GetCurrentOffMeshLinkData(current));
    EXPECT_EQ(current.valid, 0);
}

TEST_F(NavMeshAgentTest, ADestinationOffTheMeshIsRefusedAndTriedAgainOnRepath)
{
    Bind(MakeNavMeshIslandsSet());
    NavMeshAgent* agent = MakeAgent("island", Vector3f(1.5f, 0.0f, 1.5f));
    EXPECT_FALSE(agent->SetDestination(Vector3f(50.0f, 0.0f, 50.0f)));
    // The other island: reachable only partially, the path ends at this island's edge.
    ASSERT_TRUE(agent->SetDestination(Vector3f(6.5f, 0.0f, 1.5f)));
    Frames(100);
    EXPECT_TRUE(agent->IsPathPartial());
    EXPECT_EQ(agent->GetPathStatus(), 1);
    EXPECT_LE(TransformOf(*agent).GetPosition().x, 3.0f + 1e-4f);
}

TEST_F(NavMeshAgentTest, ADestroyedAgentLeavesTheCrowdAndTheManager)
{
    Bind(MakeNavMeshQuadGridSet(8));
    NavMeshAgent* first = MakeAgent("first", Vector3f(0.5f, 0.0f, 0.5f));
    NavMeshAgent* second = MakeAgent("second", Vector3f(4.5f, 0.0f, 4.5f));
    ASSERT_TRUE(second->SetDestination(Vector3f(7.5f, 0.0f, 7.5f)));
    ASSERT_TRUE(first->IsPlaced());
    // Taken before the destruction, after which first must not be touched. The crowd has to
    // recognise this old handle as no longer valid.
    const dtCrowdHandle handle = { first->GetAgentHandle() };
    DestroyObjectHighLevel(first, false);
    EXPECT_FALSE(GetNavMeshManager().GetCrowdSystem()->IsValidAgentHandle(handle));
    EXPECT_EQ(GetNavMeshManager().GetAgents().size(), 1u);
    // The remaining agent takes over index 0, so a manager index is not fixed for an agent's
    // lifetime.
    EXPECT_EQ(second->GetManagerIndex(), 0);
    Frames(5);
    EXPECT_EQ(GetNavMeshManager().GetCrowdSystem()->getActiveAgentCount(), 1);
}

TEST_F(NavMeshAgentTest, SwitchingTheCurrentBakedLinkGoesThroughTheLevelsSettings)
{
    BindLevel(MakeNavMeshOffMeshSet());

    NavMeshAgent* agent = MakeAgent("switcher", Vector3f(0.5f, 0.0f, 0.5f));
    // With automatic traversal the link would be current only during the crossing. Without it the
    // agent stays there, and the link can be read and switched for the rest of the test.
    agent->SetAutoTraverseOffMeshLink(false);
    ASSERT_TRUE(agent->SetDestination(Vector3f(6.5f, 0.0f, 0.5f)));
    Frames(100);
    ASSERT_TRUE(agent->IsOnOffMeshLink());
    OffMeshLinkData data;
    ASSERT_TRUE(agent->GetCurrentOffMeshLinkData(data));
    EXPECT_EQ(data.activated, 1);
    EXPECT_EQ(data.instanceID, 101) << "the user id stored with the link";
    EXPECT_EQ(data.linkType, 0);

    // Switching a link off does not take the agent off it: its data can still be read, and the new
    // state shows without a frame in between.
    agent->ActivateCurrentOffMeshLink(false);
    ASSERT_TRUE(agent->GetCurrentOffMeshLinkData(data));
    EXPECT_EQ(data.activated, 0);
    agent->ActivateCurrentOffMeshLink(true);
    ASSERT_TRUE(agent->GetCurrentOffMeshLinkData(data));
    EXPECT_EQ(data.activated, 1);
}
