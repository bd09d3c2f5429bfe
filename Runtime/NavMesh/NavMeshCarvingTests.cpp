// Tests of the carving system and the navigation obstacle over a level's NavMesh of four tiles in
// a row: which frames restore and carve which tiles, the move threshold, rotations, overlapping
// obstacles, switching carving and the component off, the manager's reaction to a changed mesh,
// and the obstacle's crowd role, sizes, stored form and physics velocity.
#include "Runtime/NavMesh/NavMeshCarving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/CarvedTileTestUtility.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/NavMesh/NavMeshTestFixture.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// The strip is 16 units long, and tests use the tile number as both the tile's x and its slot.
const int kTiles = 4;

// Four 4 x 4 tiles side by side along x, tile i from x = 4i to 4i + 4.
std::vector<uint8_t> MakeStripSet()
{
    NavMeshFixtureOptions options;
    std::vector<NavMeshTileInput> tiles;
    for (int i = 0; i < kTiles; ++i)
        tiles.push_back(MakeNavMeshPictureTile(options, i, 0, 0, { "####", "####", "####", "####" }));
    std::vector<uint8_t> set;
    BuildNavMeshSet(MakeNavMeshFixtureParams(options, kTiles, 256), tiles, set);
    return set;
}

// A test binds a level first, adds obstacles, runs frames, and then looks at two independent
// signs: Restored tells which slots were restored, and Walkable tells whether the ground at a
// point is there. Both are needed, because a restored tile may have been carved again or left
// whole.
class NavMeshCarvingTest : public NavMeshAgentFixture
{
protected:
    // Must run before LevelMesh, TileRefs or Walkable, which all go through m_Asset. A failing
    // ASSERT returns from this method only, not from the test that called it. Calling it again
    // replaces the level, as the threshold cases do.
    void BindLevel(const std::vector<uint8_t>& set)
    {
        m_Asset = NavMeshAgentFixture::BindLevel(set);
        m_Settings = GetNavMeshSettingsPtr();
        ASSERT_NE(m_Asset->GetInternalNavMesh(), nullptr);
    }

    dtNavMesh& LevelMesh() { return *m_Asset->GetInternalNavMesh(); }

    // The obstacle keeps its default radius of 0.5, so with the agent radius of 0.5 its hole
    // reaches 1 unit to each side: at x = 6 it covers 5 to 7, well inside tile 1. Pass false for
    // an obstacle that has to be in the crowd.
    NavMeshObstacle* MakeObstacle(const char* name, const Vector3f& position, bool carve = true)
    {
        NavMeshObstacle* obstacle = AddReset<NavMeshObstacle>(*MakeTransform(name, position), kNavMeshObstacleClassID);
        obstacle->SetCarving(carve);
        return obstacle;
    }

    using NavMeshAgentFixture::TransformOf;
    // Declaring this overload would hide the base fixture's functions of the same name; the using
    // declaration keeps the one for agents callable.
    static Transform& TransformOf(const NavMeshObstacle& obstacle) { return *obstacle.GetGameObjectPtr()->GetComponentT<Transform>(); }

    // A restore gives the slot a new salt, so its reference shows every restore.
    std::vector<dtTileRef> TileRefs()
    {
        std::vector<dtTileRef> refs;
        for (int i = 0; i < kTiles; ++i)
            refs.push_back(LevelMesh().getTileRef(LevelMesh().getTile(i)));
        return refs;
    }

    // The caller takes the references before the frames it wants to judge. A slot restored twice
    // in between looks the same as one restored once.
    std::vector<bool> Restored(const std::vector<dtTileRef>& before)
    {
        const std::vector<dtTileRef> after = TileRefs();
        std::vector<bool> restored;
        for (int i = 0; i < kTiles; ++i)
            restored.push_back(after[(size_t)i] != before[(size_t)i]);
        return restored;
    }

    // On the level mesh's ground at the point, in x-z.
    bool Walkable(float x, float z)
    {
        const float centre[3] = { x, 0.0f, z };
        int tx, ty;
        // Picks the tile from x and z alone, so 6.03 falls into tile 1 (4 to 8). The point has to
        // lie on the strip, or there is no tile to ask.
        LevelMesh().calcTileLoc(centre, &tx, &ty);
        return TileGroundCovers(LevelMesh().getTileAt(tx, ty, 0), x, z);
    }

    NavMeshSettings* m_Settings = nullptr;
    // Null until BindLevel has run; a test without a level must stay away from the helpers that
    // read the mesh.
    NavMesh* m_Asset = nullptr;
};

// Indexed by slot, for comparison with the whole result of Restored, so that an unexpected restore
// of a neighbour fails too.
const std::vector<bool> kOnlyTile1 = { false, true, false, false };
const std::vector<bool> kNoTile = { false, false, false, false };
}

TEST_F(NavMeshCarvingTest, AnObstacleThatNeverMovesIsCarvedInItsFirstFrameOnly)
{
    BindLevel(MakeStripSet());
    NavMeshObstacle* obstacle = MakeObstacle("still", Vector3f(6.0f, 0.0f, 2.0f));
    EXPECT_EQ(obstacle->GetCrowdHandle(), -1) << "carving obstacles stay out of the crowd";
    ASSERT_EQ(obstacle->GetCarveHandle(), 0);
    std::vector<dtTileRef> before = TileRefs();
    Frames(1);
    // Only slot 1 is looked at: a new record starts with zero bounds at the origin, so the first
    // frame restores tile 0 as well.
    EXPECT_TRUE(Restored(before)[1]);
    EXPECT_FALSE(Walkable(6.03f, 2.03f)) << "the hole";
    EXPECT_TRUE(Walkable(4.9f, 2.03f)) << "the radius 0.5 grown by the agent radius 0.5";
    EXPECT_FALSE(Walkable(5.1f, 2.03f));
    // Taken again, since the first frame's restore has already changed the references.
    before = TileRefs();
    Frames(10);
    EXPECT_EQ(Restored(before), kNoTile);
    EXPECT_FALSE(Walkable(6.03f, 2.03f));
}

// The hole follows the obstacle only when the distance is greater than the threshold. A frame
// below or at it leaves both the mesh and the recorded box as they were, so obstacle and hole may
// stand apart in the meantime.
TEST_F(NavMeshCarvingTest, MovingByTheThresholdIsNotEnoughAndFurtherRestoresTheOldAndTheNewTiles)
{
    BindLevel(MakeStripSet());
    NavMeshObstacle* obstacle = MakeObstacle("mover", Vector3f(6.0f, 0.0f, 2.0f));
    obstacle->SetMoveThreshold(2.0f);
    Frames(1);
    std::vector<dtTileRef> before = TileRefs();
    // From 6 to 8 is a distance of 2, equal to the threshold and therefore not over it.
    TransformOf(*obstacle).SetPosition(Vector3f(8.0f, 0.0f, 2.0f));
    Frames(1);
    EXPECT_EQ(Restored(before), kNoTile) << "exactly the threshold";
    EXPECT_FALSE(Walkable(6.03f, 2.03f)) << "still carved where it was";

    TransformOf(*obstacle).SetPosition(Vector3f(10.5f, 0.0f, 2.0f));
    Frames(1);
    const std::vector<bool> oldAndNew = { false, true, true, false };
    // The references are still those from before the first move, which is sound because that move
    // restored nothing. The old hole, x 5 to 7, lies in tile 1 and the new one, 9.5 to 11.5, in
    // tile 2, so tiles 0 and 3 stay untouched.
    EXPECT_EQ(Restored(before), oldAndNew);
    EXPECT_TRUE(Walkable(6.03f, 2.03f)) << "the old hole is gone";
    EXPECT_FALSE(Walkable(10.53f, 2.03f)) << "the new one is there";
}

TEST_F(NavMeshCarvingTest, AZeroThresholdRebuildsOnEveryMoveAndARotationAlways)
{
    struct Case
    {
        const char* name;
        float threshold;
        Vector3f position;
        float yawDegrees;
        bool rebuilds;
    };
    // A move of 0.05 is over a threshold of 0 but not over 1. The turn leaves the position alone,
    // so its distance is 0 and only the changed rotation can cause the rebuild.
    const Case cases[] = {
        { "a small move, threshold 0", 0.0f, Vector3f(6.05f, 0.0f, 2.0f), 0.0f, true },
        { "a small move, threshold 1", 1.0f, Vector3f(6.05f, 0.0f, 2.0f), 0.0f, false },
        { "a turn, threshold 100", 100.0f, Vector3f(6.0f, 0.0f, 2.0f), 30.0f, true },
    };
    for (const Case& c : cases)
    {
        BindLevel(MakeStripSet());
        NavMeshObstacle* obstacle = MakeObstacle(c.name, Vector3f(6.0f, 0.0f, 2.0f));
        obstacle->SetMoveThreshold(c.threshold);
        Frames(1);
        const std::vector<dtTileRef> before = TileRefs();
        TransformOf(*obstacle).SetPosition(c.position);
        // The angles are passed in radians: 30 degrees become about 0.524.
        if (c.yawDegrees != 0.0f)
            TransformOf(*obstacle).SetRotation(EulerToQuaternion(Vector3f(0.0f, c.yawDegrees * 3.14159265f / 180.0f, 0.0f)));
        Frames(1);
        EXPECT_EQ(Restored(before)[1], c.rebuilds) << c.name;
        // The obstacle is removed and one more frame uses up the region it vacated, so the next
        // case starts with no record and no region left from this one.
        DestroyObjectHighLevel(obstacle->GetGameObjectPtr(), false);
        Frames(1);
    }
}

// Restoring a tile wipes the holes of all obstacles on it, so the one that stood still has to be
// carved again together with the one that moved.
TEST_F(NavMeshCarvingTest, WhenOneOfTwoOverlappingObstaclesMovesTheSharedTileIsCarvedWithBoth)
{
    BindLevel(MakeStripSet());
    MakeObstacle("staying", Vector3f(5.5f, 0.0f, 2.0f));
    NavMeshObstacle* moving = MakeObstacle("moving", Vector3f(6.5f, 0.0f, 2.0f));
    Frames(1);
    // x = 5.1 lies in the staying obstacle's hole (4.5 to 6.5) and outside the moving one's (5.5
    // to 7.5).
    EXPECT_FALSE(Walkable(4.6f + 0.5f, 2.03f));
    TransformOf(*moving).SetPosition(Vector3f(6.5f, 0.0f, 3.0f));
    const std::vector<dtTileRef> before = TileRefs();
    Frames(1);
    // Both holes keep within x 4.5 to 7.5, so no neighbour of tile 1 is involved.
    EXPECT_EQ(Restored(before), kOnlyTile1);
    // Each point belongs to one hole only. x = 5.03 is left of the moving obstacle's 5.5, and z =
    // 3.53 is beyond the staying one's 3. The point (7.2, 1.2) was in the moving hole while that
    // covered z 1 to 3, and is free now that it covers 2 to 4.
    EXPECT_FALSE(Walkable(5.03f, 2.03f)) << "the unmoved obstacle's hole";
    EXPECT_FALSE(Walkable(6.53f, 3.53f)) << "the moved obstacle's new hole";
    EXPECT_TRUE(Walkable(7.2f, 1.2f)) << "where the moved one was and the other does not reach";
}

// Leaving the carving system happens at once, but the mesh changes later: the record's box is kept
// as a vacated region, and the next frame restores the tiles under it without carving, as no
// record touches them any more.
TEST_F(NavMeshCarvingTest, SwitchingCarvingOrTheComponentOffRestoresItsTilesInTheNextFrame)
{
    BindLevel(MakeStripSet());
    NavMeshObstacle* obstacle = MakeObstacle("switched", Vector3f(6.0f, 0.0f, 2.0f));
    Frames(1);
    ASSERT_FALSE(Walkable(6.03f, 2.03f));

    obstacle->SetCarving(false);
    EXPECT_NE(obstacle->GetCrowdHandle(), -1) << "a crowd obstacle again";
    EXPECT_EQ(obstacle->GetCarveHandle(), -1);
    std::vector<dtTileRef> before = TileRefs();
    Frames(1);
    // Unlike a first carve, a removal restores just the tiles under the last carved box, so the
    // whole row can be compared.
    EXPECT_EQ(Restored(before), kOnlyTile1);
    EXPECT_TRUE(Walkable(6.03f, 2.03f));

    // This makes a new record, so the obstacle counts as not yet carved and the next frame cuts
    // the hole although nothing moved.
    obstacle->SetCarving(true);
    EXPECT_EQ(obstacle->GetCrowdHandle(), -1) << "out of the crowd";
    Frames(1);
    EXPECT_FALSE(Walkable(6.03f, 2.03f));

    obstacle->SetEnabled(false);
    EXPECT_EQ(obstacle->GetCarveHandle(), -1);
    // A disabled obstacle leaves the manager altogether, whereas switching carving off only moved
    // it to the crowd.
    EXPECT_EQ(obstacle->GetManagerIndex(), -1);
    before = TileRefs();
    Frames(1);
    EXPECT_EQ(Restored(before), kOnlyTile1);
    EXPECT_TRUE(Walkable(6.03f, 2.03f));
    obstacle->SetEnabled(true);
    Frames(1);
    EXPECT_FALSE(Walkable(6.03f, 2.03f));
}

// Checks the order of work within one frame: the carve comes first, then the links are made again,
// and the agents' paths are valid for the new mesh by the end of that same frame.
TEST_F(NavMeshCarvingTest, ANewHoleClearsTheDynamicLinksAndAgentsReplanAroundItInTheSameFrame)
{
    BindLevel(MakeStripSet());
    const float start[3] = { 0.5f, 0.0f, 0.5f }, end[3] = { 0.5f, 0.0f, 3.5f };
    // Added directly to the mesh, with no component behind it. Nothing makes it again after the
    // carve, so its reference stays dead, in contrast to the component's link below.
    const dtPolyRef link = LevelMesh().AddDynamicOffMeshLink(start, end, 77, true, 0);
    ASSERT_NE(LevelMesh().GetLiveDynamicOffMeshLink(link), nullptr);
    // A link component's dynamic link is made again from its ends.
    OffMeshLink* component = AddReset<OffMeshLink>(*MakeTransform("link", Vector3f(2.0f, 0.0f, 1.0f)), kOffMeshLinkClassID);
    component->SetStartTransform(MakeTransform("start", Vector3f(1.5f, 0.0f, 0.5f)));
    component->SetEndTransform(MakeTransform("end", Vector3f(2.5f, 0.0f, 3.5f)));
    component->AwakeFromLoad(kAwakeLoadedFromDisk);

    NavMeshAgent* agent = MakeAgent("walker", Vector3f(1.0f, 0.0f, 2.0f));
    ASSERT_TRUE(agent->IsPlaced());
    ASSERT_TRUE(agent->SetDestination(Vector3f(14.0f, 0.0f, 2.0f)));
    // The agent needs a path across the whole mesh before the wall appears; otherwise the corridor
    // checked below could have been planned on the carved mesh from the start.
    Frames(3);
    // Kept for comparison: after the carve the component must hold a different reference, and that
    // one must be live.
    const dtPolyRef componentLink = component->GetDynamicPolyRef();
    ASSERT_NE(LevelMesh().GetLiveDynamicOffMeshLink(componentLink), nullptr);
    // A wall across most of tile 1, leaving a lane at each side.
    NavMeshObstacle* wall = MakeObstacle("wall", Vector3f(6.0f, 0.0f, 2.0f));
    // Radius 1 plus the agent radius 0.5 gives a hole over z 0.5 to 3.5, so a strip 0.5 wide stays
    // walkable on each side of the tile.
    wall->SetRadius(1.0f);
    Frames(1);
    EXPECT_EQ(LevelMesh().GetLiveDynamicOffMeshLink(link), nullptr) << "the dynamic links were cleared";
    EXPECT_NE(component->GetDynamicPolyRef(), componentLink) << "the component was told";
    EXPECT_NE(LevelMesh().GetLiveDynamicOffMeshLink(component->GetDynamicPolyRef()), nullptr) << "and made its link again in the same frame";
    ASSERT_FALSE(Walkable(6.03f, 2.03f));
    const dtCrowdAgent* crowdAgent = agent->GetInternalAgent();
    ASSERT_NE(crowdAgent, nullptr);
    const dtPathCorridor& corridor = crowdAgent->corridor;
    ASSERT_GT(corridor.getPathCount(), 0);
    // A restored tile has a new salt, so any polygon reference kept from before the carve would be
    // invalid. A corridor without one has been planned again.
    for (int i = 0; i < corridor.getPathCount(); ++i)
        EXPECT_TRUE(LevelMesh().isValidPolyRef(corridor.getPath()[i])) << "corridor polygon " << i << " is of the carved mesh";
    const dtMeshTile* target = nullptr;
    const dtPoly* last = nullptr;
    ASSERT_EQ(LevelMesh().getTileAndPolyByRef(corridor.getLastPoly(), &target, &last), kDtSuccess);
    // The destination x = 14 lies in tile 3 (12 to 16). A path that had given up at the wall would
    // end in an earlier tile.
    EXPECT_EQ(target->header->x, 3) << "still bound for the far tile";
    Frames(400);
    EXPECT_NEAR(TransformOf(*agent).GetPosition().x, 14.0f, 0.1f) << "around the wall";
}

TEST_F(NavMeshCarvingTest, CarvingRunsInAFrameOfNoTimeAndNotWithoutALevelMesh)
{
    BindLevel(MakeStripSet());
    // Frames now advance by no time, yet the obstacle must still be carved.
    m_Time->SetTimeScale(0.0f);
    MakeObstacle("paused", Vector3f(6.0f, 0.0f, 2.0f));
    Frames(1);
    EXPECT_FALSE(Walkable(6.03f, 2.03f));

    // An empty reference unbinds the level mesh, while the manager keeps its carving system and
    // the records in it.
    m_Settings->SetNavMesh(PPtr<NavMesh>());
    NavMeshObstacle* unbound = MakeObstacle("unbound", Vector3f(10.0f, 0.0f, 2.0f));
    NavMeshCarving& carving = *GetNavMeshManager().GetCarvingSystem();
    // Called directly, not through Frames, to see the return value. Carve has to give up before it
    // touches any record: had it marked the new obstacle as carved, a mesh bound later would never
    // receive that hole.
    EXPECT_FALSE(carving.Carve());
    EXPECT_TRUE(unbound->NeedsRebuild()) << "the record keeps its state";
    EXPECT_TRUE(carving.GetVacatedBounds().empty());
}

// Makes the mesh refuse the carved tile by letting an allocation fail part-way through the carve.
// The tile has been emptied by then, so it must be filled again from the stored data.
TEST_F(NavMeshCarvingTest, ACarvedTileTheMeshRefusesIsRestoredAtOnce)
{
    BindLevel(MakeStripSet());
    MakeObstacle("refused", Vector3f(6.0f, 0.0f, 2.0f));
    TestLogCapture log;
    // Tile 0 (the first record's zero bounds at the origin) and tile 1 are restored, two blocks
    // each; then the carved data of tile 1 and the link table of its addition, which fails.
    dtFailAllocationAfter(6);
    // Carve is called alone because the failure is placed by counting allocations; a whole frame
    // could add others. A change in the number of blocks a restore or a carve takes means counting
    // again: 2 + 2 + 1 + 1 = 6.
    GetNavMeshManager().GetCarvingSystem()->Carve();
    dtFailAllocationAfter(0);
    // Checked first, since the walkability test needs a tile in the slot.
    ASSERT_NE(LevelMesh().getTile(1)->header, nullptr) << "the slot is not left empty";
    EXPECT_TRUE(Walkable(6.03f, 2.03f)) << "uncarved";
    EXPECT_EQ(log.Count("The carved navigation mesh tile 1 was not accepted; the tile keeps its stored data."), 1);
}

TEST_F(NavMeshCarvingTest, TheCrowdCylinderIsScaledWhileTheSettingsAreNot)
{
    BindLevel(MakeStripSet());
    // Created without carving, because a carving obstacle has no cylinder in the crowd to look at.
    NavMeshObstacle* obstacle = MakeObstacle("scaled", Vector3f(2.0f, 0.0f, 2.0f), false);
    TransformOf(*obstacle).SetLocalScale(Vector3f(2.0f, 3.0f, 1.0f));
    dtCrowd& crowd = *GetNavMeshManager().GetCrowdSystem();
    const dtCrowdObstacle* cylinder = crowd.GetObstacle(dtCrowdHandle { obstacle->GetCrowdHandle() });
    ASSERT_NE(cylinder, nullptr);
    // The setting stays at 0.5 while the cylinder gets 0.5 * 2 = 1. Its height is the default 2
    // times the y scale 3, which makes 6.
    EXPECT_EQ(obstacle->GetRadius(), 0.5f);
    EXPECT_FLOAT_EQ(cylinder->radius, 1.0f);
    EXPECT_FLOAT_EQ(cylinder->height, 6.0f);

    obstacle->SetRadius(0.0f);
    // Zero and negative sizes are raised to this smallest value, so neither dimension can be zero.
    EXPECT_EQ(obstacle->GetRadius(), 0.00001f);
    obstacle->SetHeight(-3.0f);
    EXPECT_EQ(obstacle->GetHeight(), 0.00001f);

    TransformOf(*obstacle).SetPosition(Vector3f(3.0f, 0.0f, 1.0f));
    // No frame has run in between: position and velocity are written through to the crowd at once,
    // and the pointer taken above still shows them.
    EXPECT_EQ(cylinder->position[0], 3.0f);
    obstacle->SetVelocity(Vector3f(1.0f, 0.0f, -1.0f));
    EXPECT_EQ(cylinder->velocity[2], -1.0f);
}

TEST_F(NavMeshCarvingTest, AnObstacleWithAMeshCarvesTheMeshBoundsExtentsAroundItsPosition)
{
    BindLevel(MakeStripSet());
    Transform* transform = MakeTransform("with mesh", Vector3f(6.0f, 0.0f, 2.0f));
    Mesh* mesh = static_cast<Mesh*>(Produce(kMeshClassID));
    // The centre is off to the side and is not used.
    mesh->SetBounds(AABB(Vector3f(5.0f, 0.0f, 0.0f), Vector3f(0.25f, 1.0f, 1.0f)));
    MeshFilter* filter = static_cast<MeshFilter*>(AddNew(*transform->GetGameObjectPtr(), kMeshFilterClassID));
    filter->SetSharedMesh(mesh);
    NavMeshObstacle* obstacle = AddReset<NavMeshObstacle>(*transform, kNavMeshObstacleClassID);
    Matrix4x4f matrix;
    Vector3f size;
    obstacle->CalculateTransformAndSize(matrix, size);
    // The half extents alone are the carve box; the mesh centre at x = 5 has no part in it.
    EXPECT_EQ(size, Vector3f(0.25f, 1.0f, 1.0f));
    // The cylinder fitted to the bounds reaches their far side; the carve box does not.
    obstacle->SmartReset();
    // The cylinder stands at the obstacle's position, so it must reach the far side of the shifted
    // bounds: 5 + 0.25 = 5.25. The height is twice the half extent of 1.
    EXPECT_EQ(obstacle->GetRadius(), 5.25f);
    EXPECT_EQ(obstacle->GetHeight(), 2.0f);
    obstacle->SetCarving(true);
    Frames(1);
    // x from 6 - 0.75 to 6 + 0.75, z from 2 - 1.5 to 2 + 1.5.
    EXPECT_TRUE(Walkable(5.2f, 2.03f));
    // These points lie close to the edges of the grown box, 5.25 in x and 0.5 in z. Carving with
    // the cylinder's radius of 5.25 would take away the walkable ones as well.
    EXPECT_FALSE(Walkable(5.3f, 2.03f));
    EXPECT_FALSE(Walkable(6.03f, 0.6f));
    EXPECT_TRUE(Walkable(6.03f, 0.4f));
}

TEST_F(NavMeshCarvingTest, ARigidBodysVelocityReachesTheCrowdObstacleAfterEachStep)
{
    BindLevel(MakeStripSet());
    m_Time->SetFixedDeltaTime(0.02f);
    // The test supplies its own physics manager, which has to be in the context before the body is
    // made.
    PhysicsManager* physics = static_cast<PhysicsManager*>(CreateGameManager(kPhysicsManagerClassID));
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, physics);
    physics->AwakeFromLoad(kAwakeDefault);
    Transform* transform = MakeTransform("falling", Vector3f(2.0f, 10.0f, 2.0f));
    NavMeshObstacle* obstacle = AddReset<NavMeshObstacle>(*transform, kNavMeshObstacleClassID);
    Rigidbody* body = AddReset<Rigidbody>(*transform, kRigidbodyClassID);
    body->SetVelocity(Vector3f(1.5f, 0.0f, 0.0f));
    const dtCrowdObstacle* cylinder = GetNavMeshManager().GetCrowdSystem()->GetObstacle(dtCrowdHandle { obstacle->GetCrowdHandle() });
    ASSERT_NE(cylinder, nullptr);
    // Gravity changes the velocity in each step, so the second round shows that it is passed on
    // every time and not just once.
    for (int step = 0; step < 2; ++step)
    {
        // Only physics is stepped, with no navigation frame, so the velocity must come from the
        // physics step itself.
        physics->FixedUpdate();
        EXPECT_EQ(obstacle->GetVelocity(), body->GetVelocity()) << "step " << step;
        EXPECT_EQ(cylinder->velocity[1], body->GetVelocity().y) << "step " << step;
    }
    EXPECT_LT(cylinder->velocity[1], 0.0f);
    // The order matters: the body goes while its manager is still there, then the context forgets
    // the manager, and only then is it destroyed. The cylinder pointer must not be used after
    // this.
    DestroyObjectHighLevel(transform->GetGameObjectPtr(), false);
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    DestroySingleObject(physics);
}

TEST_F(NavMeshCarvingTest, TheStoredFormEndsWithTheCarveFlagUnaligned)
{
    NavMeshObstacle* obstacle = MakeObstacle("stored", Vector3f(0.0f, 0.0f, 0.0f));
    obstacle->SetRadius(0.75f);
    obstacle->SetHeight(3.0f);
    obstacle->SetMoveThreshold(0.25f);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*obstacle, &bytes);
    // The last 13 bytes are three floats of 4 bytes, radius, height and move threshold, and one
    // byte for the flag.
    ASSERT_GE(bytes.size(), 13u);
    const float fields[3] = { 0.75f, 3.0f, 0.25f };
    EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - 13, fields, sizeof(fields)), 0);
    EXPECT_EQ(bytes[bytes.size() - 1], 1) << "\"m_Carve\", the last byte: no alignment after it";

    // A broken scene's values end at their bounds when loaded.
    const float broken[3] = { 0.0f, -1.0f, -2.0f };
    // Overwrites the three floats in place and leaves the flag byte as it was.
    std::memcpy(bytes.data() + bytes.size() - 13, broken, sizeof(broken));
    ReadObjectFromVector(obstacle, bytes);
    // Brings the values just read into range: 0 and -1 become 0.00001, and the threshold of -2
    // becomes 0.
    obstacle->CheckConsistency();
    EXPECT_EQ(obstacle->GetRadius(), 0.00001f);
    EXPECT_EQ(obstacle->GetHeight(), 0.00001f);
    EXPECT_EQ(obstacle->GetMoveThreshold(), 0.0f);
}

TEST_F(NavMeshCarvingTest, ACarvingObstacleEnabledBeforeTheFirstMeshCarvesOnceItIsBoundAndStaysOutOfTheCrowd)
{
    ASSERT_EQ(GetNavMeshManager().GetCarvingSystem(), nullptr) << "made with the first binding";
    NavMeshObstacle* early = MakeObstacle("early", Vector3f(6.0f, 0.0f, 2.0f));
    // Carving is switched on, but without a carving system there is nothing to give out a handle,
    // so the obstacle waits at -1.
    EXPECT_EQ(early->GetCarveHandle(), -1);
    BindLevel(MakeStripSet());
    // Binding the mesh creates the system and enters the waiting obstacle, whose record is the
    // first and so has index 0. It must not land in the crowd on the way.
    EXPECT_EQ(early->GetCarveHandle(), 0);
    EXPECT_EQ(early->GetCrowdHandle(), -1);
    Frames(1);
    EXPECT_FALSE(Walkable(6.03f, 2.03f));
}
