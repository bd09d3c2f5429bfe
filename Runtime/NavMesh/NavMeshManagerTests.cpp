// Tests of the navigation manager: its crowd, made on the first bound mesh and kept across a second
// Initialize, none without a mesh, the avoidance presets, the player-loop slot, frames of delta
// time 0; the crowd profiler's samples; its component lists, the agents told of binding and unbinding, and the module's
// class order.
#include "Runtime/NavMesh/NavMeshManager.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowdTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/NavMesh/CrowdProfiler.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshTestFixture.h"
#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/ProfilerFrameData.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Profiler/ProfilerTestClock.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

// Exercises the manager against real meshes, a real crowd and the real profiler.
// NavMeshManagerTest calls the manager directly after creating it in SetUp, while
// NavMeshManagerAgentsTest works through agents, with the helpers of its base fixture to bind a
// mesh and run frames. Time is controlled by a replaceable clock, so that paused and running
// frames can be told apart exactly. Tests that install a clock or start the profiler undo that at
// their end, since both are global. The function declared here is called by the class order test,
// which reads the result from the log.
void RegisterNavMeshClasses(ClassRegistrationContext& context);

namespace
{
// Shared by the whole file and advanced by hand, so a test sets it to 0.0 before it starts the
// time manager.
double gManagerClock = 0.0;
double ManagerClock()
{
    return gManagerClock;
}

class NavMeshManagerTest : public NavMeshFixture
{
protected:
    void SetUp() override
    {
        NavMeshFixture::SetUp();
        // Must run before a test body calls GetNavMeshManager, which dereferences the pointer
        // unchecked.
        InitializeNavMeshManager();
    }
};
}

TEST_F(NavMeshManagerTest, TheCrowdComesWithAMeshAndStaysAcrossInitialize)
{
    NavMeshManager& manager = GetNavMeshManager();
    EXPECT_NE(gPlayerLoopCallbacks.NavMeshUpdate, nullptr);
    // Takes the early exit of Initialize, which lies after the carving system is made and before
    // any crowd is.
    manager.Initialize(nullptr, nullptr);
    EXPECT_NE(manager.GetCarvingSystem(), nullptr) << "carving exists even without a mesh";
    EXPECT_EQ(manager.GetCrowdSystem(), nullptr);
    // No expectation follows: the step only has to return early without touching the crowd that is
    // not there.
    manager.Update();

    NavMeshFixtureMesh mesh(MakeNavMeshQuadGridSet());
    ASSERT_NE(mesh.mesh, nullptr);
    manager.Initialize(mesh.mesh, nullptr);
    dtCrowd* crowd = manager.GetCrowdSystem();
    ASSERT_NE(crowd, nullptr);
    EXPECT_EQ(manager.GetInternalNavMesh(), mesh.mesh);
    // Ten times the walkable radius 0.5, as the crowd's extents show.
    EXPECT_FLOAT_EQ(crowd->getQueryExtents()[0], 10.0f);
    const float pos[3] = { 1.5f, 0.0f, 1.5f };
    const dtCrowdAgentParams params = AgentParams();
    dtCrowdHandle handle;
    ASSERT_TRUE(crowd->addAgent(handle, pos, &params));

    // Binding the same mesh again must reuse the crowd. The same pointer and a handle that is
    // still valid show that neither the crowd nor its agent was made anew.
    manager.Initialize(mesh.mesh, nullptr);
    EXPECT_EQ(manager.GetCrowdSystem(), crowd);
    EXPECT_TRUE(crowd->IsValidAgentHandle(handle));

    // Sets 1 to 4: set 0 but for the last three bytes.
    const unsigned char expected[4][3] = { { 5, 2, 1 }, { 5, 2, 2 }, { 7, 2, 3 }, { 7, 3, 3 } };
    const dtObstacleAvoidanceParams* set0 = crowd->getObstacleAvoidanceParams(0);
    for (int set = 1; set <= 4; ++set)
    {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(crowd->getObstacleAvoidanceParams(set));
        // Splits the struct at adaptiveDivisions: the bytes before it must equal set 0, and the
        // three from there on must equal the expected row. This relies on divisions, rings and
        // depth being single bytes next to each other in that order.
        const size_t last = offsetof(dtObstacleAvoidanceParams, adaptiveDivisions);
        EXPECT_EQ(std::memcmp(bytes, set0, last), 0) << "set " << set;
        EXPECT_EQ(std::memcmp(bytes + last, expected[set - 1], 3), 0) << "set " << set;
    }

    // The mesh given is the bound one, so this overload goes on to the full clean-up.
    manager.CleanupMeshDependencies(mesh.mesh);
    EXPECT_EQ(manager.GetCrowdSystem(), nullptr);
}

// Leaves a move request waiting, runs frames at time scale 0 and checks that nothing used it up,
// then runs at scale 1 to show that the same request does move the agent.
TEST_F(NavMeshManagerTest, AFrameOfNoTimeLeavesTheCrowdAlone)
{
    // The source and its start value are in place before ResetTime, so the time manager starts
    // from the test's clock.
    SetTimeSinceStartupSource(&ManagerClock);
    gManagerClock = 0.0;
    TimeManager* time = static_cast<TimeManager*>(CreateGameManager(kTimeManagerClassID));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->ResetTime();

    NavMeshManager& manager = GetNavMeshManager();
    NavMeshFixtureMesh mesh(MakeNavMeshQuadGridSet());
    manager.Initialize(mesh.mesh, nullptr);
    dtCrowd* crowd = manager.GetCrowdSystem();
    ASSERT_NE(crowd, nullptr);
    // Start and target differ only in x, 0.5 against 3.5, so one coordinate is enough to measure
    // progress.
    const float pos[3] = { 0.5f, 0.0f, 0.5f }, target[3] = { 3.5f, 0.0f, 0.5f };
    const dtCrowdAgentParams params = AgentParams();
    dtCrowdHandle handle;
    ASSERT_TRUE(crowd->addAgent(handle, pos, &params));
    const float extents[3] = { 0.5f, 1.0f, 0.5f };
    dtPolyRef ref = 0;
    float nearest[3];
    dtQueryFilter filter;
    // The move request needs a polygon as well as a point. ref starts at 0, Detour's null
    // reference, and is filled by this search.
    crowd->getNavMeshQuery()->findNearestPoly(target, extents, &filter, &ref, nearest);
    ASSERT_TRUE(crowd->requestMoveTarget(handle, ref, target));

    // Taken before the pause. A crowd step would work on the request, so an unchanged count
    // afterwards means no step ran.
    const int pending = crowd->getMoveRequestCount();
    time->SetTimeScale(0.0f);
    // Of the five frames, frame 0 only advances the clock; the manager is updated in frames 1 to
    // 4.
    for (int frame = 0; frame < 5; ++frame)
    {
        gManagerClock += 0.02;
        time->Update();
        // The clock's first frame after a reset keeps its nominal step.
        if (frame > 0)
        {
            ASSERT_EQ(time->GetDeltaTime(), 0.0f);
            manager.Update();
        }
    }
    EXPECT_EQ(crowd->getMoveRequestCount(), pending) << "the crowd did not run";
    // A corridor of one polygon holds just the one the agent stands on, so no path has been found
    // yet.
    EXPECT_EQ(crowd->getAgent(handle)->corridor.getPathCount(), 1);
    EXPECT_EQ(crowd->getAgent(handle)->position[0], 0.5f);

    time->SetTimeScale(1.0f);
    // Fifty steps of 0.02 make one second, in which the agent has to get from x 0.5 to beyond 1.0.
    for (int frame = 0; frame < 50; ++frame)
    {
        gManagerClock += 0.02;
        time->Update();
        manager.Update();
    }
    EXPECT_GT(crowd->getAgent(handle)->position[0], 1.0f);
    // The source is global, so it is put back for the tests that follow.
    SetTimeSinceStartupSource(nullptr);
}

namespace
{
// Adds nothing to its base; it gives these tests a suite name of their own.
class NavMeshManagerAgentsTest : public NavMeshAgentFixture
{
};
}

TEST_F(NavMeshManagerAgentsTest, RemovalMovesTheLastComponentIntoTheGap)
{
    NavMeshManager& manager = GetNavMeshManager();
    NavMeshAgent* first = MakeAgent("first", Vector3f(0.5f, 0.0f, 0.5f));
    NavMeshAgent* second = MakeAgent("second", Vector3f(1.5f, 0.0f, 0.5f));
    NavMeshAgent* third = MakeAgent("third", Vector3f(2.5f, 0.0f, 0.5f));
    ASSERT_EQ(manager.GetAgents().size(), 3u);
    EXPECT_EQ(third->GetManagerIndex(), 2);

    // Disabling unregisters. The list first, second, third loses slot 0, third fills it, and the
    // list becomes third, second.
    first->SetEnabled(false);
    EXPECT_EQ(first->GetManagerIndex(), -1);
    ASSERT_EQ(manager.GetAgents().size(), 2u);
    EXPECT_EQ(manager.GetAgents()[0], third);
    EXPECT_EQ(third->GetManagerIndex(), 0);
    EXPECT_EQ(second->GetManagerIndex(), 1);

    // Removing the last one rewrites nobody.
    second->SetEnabled(false);
    ASSERT_EQ(manager.GetAgents().size(), 1u);
    EXPECT_EQ(third->GetManagerIndex(), 0);
    // One agent is left, so the returning one gets index 1 and not its old 0.
    first->SetEnabled(true);
    EXPECT_EQ(first->GetManagerIndex(), 1) << "re-enabled at the end";

    // Obstacles and links keep their lists the same way.
    NavMeshObstacle* obstacles[3];
    for (NavMeshObstacle*& obstacle : obstacles)
    {
        obstacle = Make<NavMeshObstacle>(kNavMeshObstacleClassID);
        int index = -1;
        // Registered by hand: the manager writes the slot into the local variable, and
        // SetManagerIndex then copies it into the obstacle, as removal later reads it from there.
        manager.RegisterObstacle(*obstacle, index);
        obstacle->SetManagerIndex(index);
    }
    int index = obstacles[0]->GetManagerIndex();
    // The -1 lands in the local variable passed in. Slot 0 was not the last, so obstacles[2] moves
    // there from slot 2 and is told its new index.
    manager.UnregisterObstacle(index);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(manager.GetObstacles()[0], obstacles[2]);
    EXPECT_EQ(obstacles[2]->GetManagerIndex(), 0);
}

TEST_F(NavMeshManagerAgentsTest, WithoutAMeshAFrameDoesNothing)
{
    NavMeshAgent* agent = MakeAgent("idle", Vector3f(0.5f, 0.0f, 0.5f));
    // A height of 3.0 is off the ground on purpose: any Transform pass of the manager that ran
    // would show up as a change in y.
    TransformOf(*agent).SetPosition(Vector3f(0.5f, 3.0f, 0.5f));
    Frames(5);
    EXPECT_FALSE(agent->IsPlaced());
    EXPECT_EQ(TransformOf(*agent).GetPosition().y, 3.0f);
}

// Changes the stop flag and the Transform during a pause. Neither pass may react until time runs
// again, and then a single frame must handle both.
TEST_F(NavMeshManagerAgentsTest, AFrameOfNoTimeRunsNeitherTheAgentsStatesNorTheirTransforms)
{
    Bind(MakeNavMeshQuadGridSet(8));
    NavMeshAgent* agent = MakeAgent("paused", Vector3f(0.5f, 0.0f, 0.5f));
    ASSERT_TRUE(agent->SetDestination(Vector3f(7.5f, 0.0f, 0.5f)));
    Frames(10);
    // The x reached after ten frames is kept, so the later displacement changes only the height.
    const float at = TransformOf(*agent).GetPosition().x;
    ASSERT_GT(at, 0.5f);

    m_Time->SetTimeScale(0.0f);
    Frames(1);
    agent->Stop(false);
    // Moved from outside: a Transform pass would put it back where the crowd agent stands.
    TransformOf(*agent).SetPositionWithoutNotification(Vector3f(at, 1.0f, 0.5f));
    Frames(5);
    ASSERT_EQ(m_Time->GetDeltaTime(), 0.0f);
    EXPECT_FALSE(agent->GetInternalAgent()->stopped) << "no state pass told the crowd of the stop";
    EXPECT_EQ(TransformOf(*agent).GetPosition().y, 1.0f) << "no Transform pass";

    m_Time->SetTimeScale(1.0f);
    // The first running frame passes the stop on to the crowd agent and writes the Transform back,
    // from height 1.0 to 0.0.
    Frames(1);
    EXPECT_TRUE(agent->GetInternalAgent()->stopped);
    EXPECT_EQ(TransformOf(*agent).GetPosition().y, 0.0f);
}

TEST_F(NavMeshManagerAgentsTest, BindingTellsTheAgentsAndUnbindingTakesThemOutOfTheCrowd)
{
    // Made before there is a mesh, so it is only registered; the notification at the end of
    // Initialize is what places it.
    NavMeshAgent* early = MakeAgent("early", Vector3f(1.5f, 0.0f, 1.5f));
    ASSERT_FALSE(early->IsPlaced());
    Bind(MakeNavMeshQuadGridSet(8));
    EXPECT_TRUE(early->IsPlaced()) << "placed by the bind";
    NavMeshManager& manager = GetNavMeshManager();
    dtCrowd* crowd = manager.GetCrowdSystem();
    ASSERT_TRUE(early->SetDestination(Vector3f(6.5f, 0.0f, 1.5f)));
    const int32_t handle = early->GetAgentHandle();

    // A second bind keeps the crowd and its agent, and the agent asks for its path again.
    manager.Initialize(m_Mesh->mesh, nullptr);
    EXPECT_EQ(manager.GetCrowdSystem(), crowd);
    EXPECT_EQ(early->GetAgentHandle(), handle);
    EXPECT_TRUE(early->PathPending());
    // Sixty frames must carry the agent from x 1.5 past 3.0, which shows that the path asked for
    // again after the second bind is really followed.
    Frames(60);
    EXPECT_GT(TransformOf(*early).GetPosition().x, 3.0f);

    manager.CleanupMeshDependencies();
    EXPECT_EQ(manager.GetCrowdSystem(), nullptr);
    EXPECT_FALSE(early->IsPlaced());
    // Unbinding empties the crowd but not the manager's list. That is why the Initialize below can
    // place the agent again without a new registration.
    EXPECT_EQ(early->GetManagerIndex(), 0) << "still registered";
    manager.Initialize(m_Mesh->mesh, nullptr);
    EXPECT_TRUE(early->IsPlaced());
}

TEST_F(NavMeshManagerAgentsTest, TheModuleRegistersOffMeshLinkFifth)
{
    // The capture is set up before the registration, because the order is read back from the lines
    // logged during it.
    TestLogCapture log;
    ClassRegistrationContext context;
    RegisterNavMeshClasses(context);
    std::vector<int> order;
    for (const std::string& line : log.GetLines())
    {
        const size_t at = line.find("ClassID: ");
        // 9 is the length of "ClassID: ", so the number starts right after it, and stoi stops at
        // the first character that is not a digit.
        if (at != std::string::npos)
            order.push_back(std::stoi(line.substr(at + 9)));
    }
    // The whole order is compared, so a class added to or moved within the module has to be
    // entered here; 191 stands fifth.
    EXPECT_EQ(order, (std::vector<int>{ 126, 194, 195, 196, 191, 208 }));
}

TEST(CrowdProfiler, TimerLabelsOneToNineOpenTheirNavigationSamples)
{
    ProfilerTestClock::Install(1000000000ull);
    KorvaProfiler::Initialize();
    KorvaProfiler* profiler = KorvaProfiler::Get();
    profiler->SetEnabled(true);
    // Closes what came before and opens a new frame, so that only the samples made below end up in
    // the recorded one.
    KorvaProfiler::RecordPreviousFrame(kProfilerGame);
    KorvaProfiler::StartNewFrame(kProfilerGame);
    CrowdProfiler context;
    // Nested: the stop ends the innermost sample whatever label it names.
    context.startTimer(kDtTimerPathFinding);
    // Opened inside the path finding sample, which is why that one is expected with one child.
    context.startTimer(kDtTimerProximityInsert);
    context.stopTimer(kDtTimerPathFinding);
    context.stopTimer(kDtTimerProximityInsert);
    // Labels 0 and 10 lie outside the valid range and are started but not stopped. If label 0
    // opened a sample, the nine that follow would become its children and the counts would differ.
    for (int label = 0; label <= 10; ++label)
    {
        context.startTimer((dtTimerLabel)label);
        if (label >= 1 && label <= 9)
            context.stopTimer((dtTimerLabel)label);
    }
    KorvaProfiler::RecordPreviousFrame(kProfilerGame);
    KorvaProfiler::StartNewFrame(kProfilerGame);

    const ProfilerFrameData* frame = profiler->GetFrame(0);
    ASSERT_NE(frame, nullptr);
    std::vector<std::string> names;
    // Entries without information and the profiler's own "Overhead" are left out, so the list
    // holds only what the crowd profiler opened.
    for (const ProfilerSample& sample : frame->m_ThreadData[0].m_AllSamples)
        if (sample.information != nullptr && std::string(sample.information->name) != "Overhead")
        {
            names.push_back(std::string(sample.information->name) + "/" + std::to_string(sample.nbChildren));
            EXPECT_EQ(sample.information->group, kProfilerAI) << sample.information->name;
        }
    // Eleven entries: two from the nested pair, then nine from labels 1 to 9 in order. The number
    // after the slash is the child count.
    const std::vector<std::string> expected = { "CrowdManager.PathFinding/1", "CrowdManager.Proximity.Insert/0", "CrowdManager.Avoidance/0",
        "CrowdManager.Avoidance.Sampling/0", "CrowdManager.Proximity/0", "CrowdManager.Proximity.Insert/0", "CrowdManager.Proximity.Collect/0",
        "CrowdManager.PathFinding/0", "CrowdManager.PathFollowing/0", "CrowdManager.PathFollowing.Late/0", "CrowdManager.Collision/0" };
    EXPECT_EQ(names, expected);
    KorvaProfiler::Cleanup();
    ProfilerTestClock::Uninstall();
}
