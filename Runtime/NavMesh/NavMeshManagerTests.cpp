// Tests of the navigation manager's crowd: made on the first bound mesh and kept across a second
// Initialize, none without a mesh, the avoidance presets, the player-loop slot, and a frame of
// delta time 0 that leaves the crowd alone.
#include "Runtime/NavMesh/NavMeshManager.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowdTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/NavMesh/NavMeshTestFixture.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

namespace
{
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
        InitializeNavMeshManager();
    }
};
}

TEST_F(NavMeshManagerTest, TheCrowdComesWithAMeshAndStaysAcrossInitialize)
{
    NavMeshManager& manager = GetNavMeshManager();
    EXPECT_NE(gPlayerLoopCallbacks.NavMeshUpdate, nullptr);
    manager.Initialize(nullptr, nullptr);
    EXPECT_NE(manager.GetCarvingSystem(), nullptr) << "carving exists even without a mesh";
    EXPECT_EQ(manager.GetCrowdSystem(), nullptr);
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

    manager.Initialize(mesh.mesh, nullptr);
    EXPECT_EQ(manager.GetCrowdSystem(), crowd);
    EXPECT_TRUE(crowd->IsValidAgentHandle(handle));

    // Sets 1 to 4: set 0 but for the last three bytes.
    const unsigned char expected[4][3] = { { 5, 2, 1 }, { 5, 2, 2 }, { 7, 2, 3 }, { 7, 3, 3 } };
    const dtObstacleAvoidanceParams* set0 = crowd->getObstacleAvoidanceParams(0);
    for (int set = 1; set <= 4; ++set)
    {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(crowd->getObstacleAvoidanceParams(set));
        const size_t last = offsetof(dtObstacleAvoidanceParams, adaptiveDivisions);
        EXPECT_EQ(std::memcmp(bytes, set0, last), 0) << "set " << set;
        EXPECT_EQ(std::memcmp(bytes + last, expected[set - 1], 3), 0) << "set " << set;
    }

    manager.CleanupMeshDependencies(mesh.mesh);
    EXPECT_EQ(manager.GetCrowdSystem(), nullptr);
}

TEST_F(NavMeshManagerTest, AFrameOfNoTimeLeavesTheCrowdAlone)
{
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
    const float pos[3] = { 0.5f, 0.0f, 0.5f }, target[3] = { 3.5f, 0.0f, 0.5f };
    const dtCrowdAgentParams params = AgentParams();
    dtCrowdHandle handle;
    ASSERT_TRUE(crowd->addAgent(handle, pos, &params));
    const float extents[3] = { 0.5f, 1.0f, 0.5f };
    dtPolyRef ref = 0;
    float nearest[3];
    dtQueryFilter filter;
    crowd->getNavMeshQuery()->findNearestPoly(target, extents, &filter, &ref, nearest);
    ASSERT_TRUE(crowd->requestMoveTarget(handle, ref, target));

    const int pending = crowd->getMoveRequestCount();
    time->SetTimeScale(0.0f);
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
    EXPECT_EQ(crowd->getAgent(handle)->corridor.getPathCount(), 1);
    EXPECT_EQ(crowd->getAgent(handle)->position[0], 0.5f);

    time->SetTimeScale(1.0f);
    for (int frame = 0; frame < 50; ++frame)
    {
        gManagerClock += 0.02;
        time->Update();
        manager.Update();
    }
    EXPECT_GT(crowd->getAgent(handle)->position[0], 1.0f);
    SetTimeSinceStartupSource(nullptr);
}
