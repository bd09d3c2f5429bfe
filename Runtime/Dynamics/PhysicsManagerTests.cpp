// Tests of the physics manager: its settings and where they live, the layer collision matrix and
// its stored forms, the scene re-creation after level unloads, the cloth scene pool and what its
// class initialisation makes (once, however often the classes start).
#include "Runtime/Dynamics/PhysicsManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Threads/ThreadHelper.h"

namespace
{
// The manager's fields as an older version stored them, with the threshold under its old name.
struct StoredPhysicsManager
{
    // The values here differ from what a new manager holds, gravity for one being -9.81 there, so
    // a field the reader misses shows up as a wrong value.
    Vector3f gravity = Vector3f(0.0f, -3.0f, 0.0f);
    float bounceThreshold = 4.5f;
    float sleepVelocity = 0.5f;
    float sleepAngularVelocity = 0.25f;
    float maxAngularVelocity = 9.0f;
    float minPenetrationForPenalty = 0.02f;
    int32_t solverIterationCount = 12;
    bool raycastsHitTriggers = false;
    // Empty unless a test fills it, which stands for data stored without any matrix entries.
    std::vector<uint32_t> layerCollisionMatrix;
    // The default is the old spelling. A test that is not about the rename sets the current name
    // before it calls ReadStored.
    const char* bounceName = "m_BounceTreshold";

    // One function serves both the byte writer and the tree builder in ReadStored, so names, order
    // and padding agree between the two. The record has no material reference, although the
    // manager's own layout has one, so the reader has to match fields by the tree and not by
    // position.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(bounceThreshold, bounceName);
        transfer.Transfer(sleepVelocity, "m_SleepVelocity");
        transfer.Transfer(sleepAngularVelocity, "m_SleepAngularVelocity");
        transfer.Transfer(maxAngularVelocity, "m_MaxAngularVelocity");
        transfer.Transfer(minPenetrationForPenalty, "m_MinPenetrationForPenalty");
        transfer.Transfer(solverIterationCount, "m_SolverIterationCount");
        transfer.Transfer(raycastsHitTriggers, "m_RaycastsHitTriggers");
        // The flag is one byte after 36 bytes of fields (gravity 12, five floats 20, count 4).
        // Padding moves the matrix's length from byte 37 to byte 40.
        transfer.Align();
        transfer.Transfer(layerCollisionMatrix, "m_LayerCollisionMatrix");
    }
};

class PhysicsManagerTest : public PhysicsFixture
{
protected:
    // The stored record read into the manager by the tolerant reader, with the record's own tree.
    void ReadStored(StoredPhysicsManager& stored)
    {
        // The bytes carry values without names. They can be understood only with the tree built
        // below from the same record, so both must come from the same state of stored, bounceName
        // included.
        dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(stored);
        TypeTree tree;
        ProxyTransfer proxy(tree, 0, &stored, (int)sizeof(stored));
        proxy.BeginTransfer("Base", "PhysicsManager", reinterpret_cast<char*>(&stored), kNoTransferFlags);
        stored.Transfer(proxy);
        proxy.EndTransfer();
        // A failed assertion leaves this helper but not the test that called it. The manager is
        // then not woken, and the caller's own checks still run.
        ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*m_Physics, tree, std::vector<uint8_t>(bytes.begin(), bytes.end())));
        // Finishes the load as the engine does for an object from disk. The tests look at the
        // manager and the scene after this call, not between the read and the wake.
        m_Physics->AwakeFromLoad(kAwakeLoadedFromDisk);
    }

    // Does nothing when invoked, so it can fill free callback slots just to count them.
    static void NoOp() {}
};
}

TEST_F(PhysicsManagerTest, GravitySetToItsOwnValueWakesNobodyAndAnyOtherWakesEveryBody)
{
    Rigidbody* first = MakeBody("first", Vector3f(0.0f, 5.0f, 0.0f));
    Rigidbody* second = MakeBody("second", Vector3f(3.0f, 5.0f, 0.0f));
    // Both bodies must be asleep before gravity is touched, otherwise the checks could not tell a
    // body that was woken from one that never slept.
    first->Sleep();
    second->Sleep();
    // Equal to the gravity the fixture's manager starts with. The setter has to notice that
    // nothing changed and leave sleeping bodies alone.
    m_Physics->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    EXPECT_TRUE(first->IsSleeping());
    EXPECT_TRUE(second->IsSleeping());
    // Differs from the current value in z alone, so a comparison that looked at y only would fail
    // here.
    m_Physics->SetGravity(Vector3f(0.0f, -9.81f, 0.5f));
    EXPECT_FALSE(first->IsSleeping());
    EXPECT_FALSE(second->IsSleeping());
    NxVec3 gravity;
    GetDynamicsScene()->getGravity(gravity);
    EXPECT_EQ(gravity, Vector3f(0.0f, -9.81f, 0.5f));
}

TEST_F(PhysicsManagerTest, SolverIterationCountsAreClampedToOneToAHundred)
{
    const struct
    {
        // The rows take both sides of the range and both kinds of value inside it: 0 and -4 rise
        // to 1, 7 and 100 stay, 500 falls to 100.
        int given;
        int stored;
    } rows[] = { { 0, 1 }, { -4, 1 }, { 7, 7 }, { 100, 100 }, { 500, 100 } };
    for (const auto& row : rows)
    {
        m_Physics->SetSolverIterationCount(row.given);
        EXPECT_EQ(m_Physics->GetSolverIterationCount(), row.stored) << row.given;
    }
    m_Physics->SetSolverIterationCount(9);
    // The body is made after the count was set, and 9 is not a value the loop left behind (its
    // last row stored 100), so it can come only from the call above.
    EXPECT_EQ(MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f))->GetSolverIterationCount(), 9) << "new bodies take the count";
}

TEST_F(PhysicsManagerTest, IgnoringALayerPairClearsBothBitsAndIsAnsweredEitherWayRound)
{
    m_Physics->IgnoreCollision(5, 9, true);
    // Entry 5 loses bit 9 and becomes 0xFFFFFDFF, and entry 9 loses bit 5 and becomes 0xFFFFFFDF.
    // A set bit means that the pair collides.
    EXPECT_EQ(m_Physics->GetLayerCollisionMatrix()[5], ~(1u << 9));
    EXPECT_EQ(m_Physics->GetLayerCollisionMatrix()[9], ~(1u << 5));
    EXPECT_TRUE(m_Physics->GetIgnoreCollision(9, 5));
    EXPECT_TRUE(m_Physics->GetIgnoreCollision(5, 9));
    EXPECT_FALSE(m_Physics->GetIgnoreCollision(5, 8));
    // Undone with the layers the other way round, to show that the order of the arguments does not
    // matter for setting either.
    m_Physics->IgnoreCollision(9, 5, false);
    EXPECT_EQ(m_Physics->GetLayerCollisionMatrix()[5], 0xFFFFFFFFu);
    EXPECT_FALSE(m_Physics->GetIgnoreCollision(5, 9));
}

TEST_F(PhysicsManagerTest, LayersOutsideTheRangeAreReportedAndChangeNothing)
{
    TestLogCapture log;
    // 32 is the first number past the last layer, 31, and -1 below is the first one under the
    // range. Each mask has 32 bits, and a shift by either number is undefined in C++, so the range
    // has to be checked before a mask is touched.
    m_Physics->IgnoreCollision(32, 0, true);
    EXPECT_FALSE(m_Physics->GetIgnoreCollision(0, -1));
    // One message from the setter and one from the getter, which answers false, "not ignored", for
    // a layer it rejects.
    EXPECT_EQ(log.Count("layer numbers must be between 0 and 32"), 2);
    for (uint32_t mask : m_Physics->GetLayerCollisionMatrix())
        EXPECT_EQ(mask, 0xFFFFFFFFu);
}

TEST_F(PhysicsManagerTest, AStoredMatrixIsReadFromItsUpperTriangleAndMadeThirtyTwoEntriesLong)
{
    const struct
    {
        const char* name;
        // Six is the shortest matrix that still holds entry 5. There entry 9 is not stored at all,
        // so the answer for the pair can come only from entry 5. With 40 entries the surplus has
        // to be dropped.
        size_t storedEntries;
    } rows[] = { { "32 entries", 32 }, { "6 entries", 6 }, { "40 entries", 40 }, { "none", 0 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        StoredPhysicsManager stored;
        stored.bounceName = "m_BounceThreshold";
        stored.layerCollisionMatrix.assign(row.storedEntries, 0xFFFFFFFFu);
        // Only entry 5's bit for layer 9; entry 9 still says the pair collides.
        if (row.storedEntries > 5)
            stored.layerCollisionMatrix[5] &= ~(1u << 9);
        // The same manager is read into for each row, so a load must replace the matrix of the row
        // before. The last row, with no entries, expects layers 5 and 9 to collide again after
        // three rows that ignored the pair.
        ReadStored(stored);
        ASSERT_EQ(m_Physics->GetLayerCollisionMatrix().size(), 32u);
        // For the rows with 6 and 0 entries this one was never stored, so it shows that missing
        // entries are filled with ones, meaning that they collide with everything.
        EXPECT_EQ(m_Physics->GetLayerCollisionMatrix()[31], 0xFFFFFFFFu);
        EXPECT_EQ(m_Physics->GetIgnoreCollision(5, 9), row.storedEntries > 5);
        // Entry 9 was stored with bit 5 set or not stored, yet the answer must match the line
        // above: the lower half is made from the upper one.
        EXPECT_EQ(m_Physics->GetIgnoreCollision(9, 5), row.storedEntries > 5);
        EXPECT_FALSE(m_Physics->GetIgnoreCollision(3, 3)) << "the matrix replaces the scene's own (3, 3) flag";
    }
}

TEST_F(PhysicsManagerTest, SettingsThatLiveInTheKitReachItInItsOwnTermsAndReadBack)
{
    NxPhysicsSDK* sdk = GetDynamicsSDK();
    ASSERT_NE(sdk, nullptr);
    m_Physics->SetSleepVelocity(0.5f);
    // The kit keeps the square, 0.5 * 0.5 = 0.25, and the getter has to take the root again. The
    // comparison allows for rounding, which the way there and back can bring.
    EXPECT_FLOAT_EQ(sdk->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED), 0.25f);
    EXPECT_FLOAT_EQ(m_Physics->GetSleepVelocity(), 0.5f);
    m_Physics->SetSleepAngularVelocity(0.3f);
    EXPECT_FLOAT_EQ(sdk->getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED), 0.09f);
    EXPECT_FLOAT_EQ(m_Physics->GetSleepAngularVelocity(), 0.3f);
    m_Physics->SetBounceThreshold(3.0f);
    // The kit holds this threshold as a negative velocity, so the sign is turned on the way in and
    // again on the way out.
    EXPECT_FLOAT_EQ(sdk->getParameter(NX_BOUNCE_THRESHOLD), -3.0f);
    EXPECT_FLOAT_EQ(m_Physics->GetBounceThreshold(), 3.0f);
    m_Physics->SetMaxAngularVelocity(11.0f);
    EXPECT_FLOAT_EQ(sdk->getParameter(NX_MAX_ANGULAR_VELOCITY), 11.0f);
    m_Physics->SetMinPenetrationForPenalty(0.03f);
    EXPECT_FLOAT_EQ(sdk->getParameter(NX_SKIN_WIDTH), 0.03f);
    EXPECT_FLOAT_EQ(m_Physics->GetMinPenetrationForPenalty(), 0.03f);
    // What a new manager sets up.
    EXPECT_FLOAT_EQ(sdk->getParameter(NX_CONTINUOUS_CD), 1.0f);
    EXPECT_FLOAT_EQ(sdk->getParameter(NX_IMPROVED_SPRING_SOLVER), 0.0f);
}

TEST_F(PhysicsManagerTest, DataStoredWithTheOldBounceThresholdNameLoads)
{
    StoredPhysicsManager stored;
    // A full matrix keeps the pairs out of this test, which leaves the old threshold name as the
    // unusual part of the record.
    stored.layerCollisionMatrix.assign(32, 0xFFFFFFFFu);
    ReadStored(stored);
    EXPECT_FLOAT_EQ(m_Physics->GetBounceThreshold(), 4.5f);
    EXPECT_FLOAT_EQ(m_Physics->GetSleepVelocity(), 0.5f);
    EXPECT_FLOAT_EQ(m_Physics->GetSleepAngularVelocity(), 0.25f);
    EXPECT_FLOAT_EQ(m_Physics->GetMaxAngularVelocity(), 9.0f);
    EXPECT_EQ(m_Physics->GetSolverIterationCount(), 12);
    EXPECT_FALSE(m_Physics->GetRaycastsHitTriggers());
    EXPECT_EQ(m_Physics->GetGravity(), Vector3f(0.0f, -3.0f, 0.0f));
    NxVec3 gravity;
    // The manager's answer above could come from its own field, so the scene is asked as well: the
    // loaded gravity has to reach it.
    GetDynamicsScene()->getGravity(gravity);
    EXPECT_EQ(gravity, Vector3f(0.0f, -3.0f, 0.0f));
}

TEST_F(PhysicsManagerTest, TheStoredLayoutWritesTheKitsValuesBack)
{
    // The kit holds this as -2.5, and the bytes below must contain 2.5: what is stored is in the
    // manager's terms.
    m_Physics->SetBounceThreshold(2.5f);
    m_Physics->SetSleepVelocity(0.2f);
    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*m_Physics);
    // Gravity (12), the material reference (file and path ID, 4 each), five floats, the count,
    // the flag padded to 4, the matrix's length and 32 entries.
    ASSERT_EQ(bytes.size(), 12u + 8u + 20u + 4u + 4u + 4u + 128u);
    float bounce = 0.0f;
    float sleep = 0.0f;
    // Gravity and the material reference take 12 + 8 = 20 bytes, so the five floats start there
    // with the bounce threshold, and the sleep velocity follows at 24. A field added or moved
    // before them shifts both offsets.
    std::memcpy(&bounce, bytes.data() + 20, 4);
    std::memcpy(&sleep, bytes.data() + 24, 4);
    EXPECT_FLOAT_EQ(bounce, 2.5f);
    EXPECT_FLOAT_EQ(sleep, 0.2f);
    PhysicsManager* copy = static_cast<PhysicsManager*>(CreateGameManager(kPhysicsManagerClassID));
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*copy, bytes));
    EXPECT_EQ(copy->GetLayerCollisionMatrix().size(), 32u);
    DestroySingleObject(copy);
}

TEST_F(PhysicsManagerTest, TheClothScenePoolHasFourSlotsAProcessorUpToThirtyTwo)
{
    const struct
    {
        // Two processors give 2 * 4 = 8 slots and eight give 32, while twelve would give 48 and
        // are held at 32. One processor, or a count of 0, gives a single slot and not four.
        int processors;
        int slots;
    } rows[] = { { 1, 1 }, { 0, 1 }, { 2, 8 }, { 8, 32 }, { 12, 32 } };
    for (const auto& row : rows)
        EXPECT_EQ(PhysicsManager::CalculateClothingScenePoolSize(row.processors), row.slots) << row.processors;
    // Sized by the processors the process may use, which a CPU set or taskset may make fewer
    // than the machine has.
    EXPECT_EQ(PhysicsManager::GetClothingScenePoolSize(), (size_t)PhysicsManager::CalculateClothingScenePoolSize(ThreadHelper::GetProcessProcessorCount()));
}

TEST_F(PhysicsManagerTest, AnUnloadThatEmptiesTheSceneMakesANewOneWithTheStoredSettings)
{
    m_Physics->SetGravity(Vector3f(0.0f, -5.0f, 0.0f));
    m_Physics->IgnoreCollision(5, 9, true);
    int oldScene = 1;
    // Marks the scene. Comparing scene pointers would not do, since a new scene may be allocated
    // at the address of the released one.
    GetDynamicsScene()->userData = &oldScene;
    NxScene* inactive = GetInactiveDynamicsScene();

    // Runs the registered unload callbacks directly, with no level involved. The scene has no
    // bodies at this point, so it is replaced, and a pointer to the old one must not be used
    // afterwards.
    GlobalCallbacks::Get().didUnloadScene.Invoke();
    NxScene* scene = GetDynamicsScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->userData, nullptr) << "a new scene";
    EXPECT_EQ(GetInactiveDynamicsScene(), inactive);
    NxVec3 gravity;
    scene->getGravity(gravity);
    EXPECT_EQ(gravity, Vector3f(0.0f, -5.0f, 0.0f));
    EXPECT_TRUE(m_Physics->GetIgnoreCollision(5, 9));
    EXPECT_FALSE(m_Physics->GetIgnoreCollision(3, 3));
    // The default material and the two of every scene.
    ASSERT_EQ(scene->getNbMaterials(), 3u);
    EXPECT_FLOAT_EQ(scene->getMaterialFromIndex(0)->getDynamicFriction(), 0.6f);
    EXPECT_EQ(scene->getMaterialFromIndex(2)->getFlags(), (NxU32)NX_MF_DISABLE_FRICTION);
    // The contact reports between groups 2 and 0 are a setting of the scene, so they have to be
    // made again with it, or collision messages would stop after a level change.
    EXPECT_EQ(scene->getActorGroupPairFlags(2, 0), (NxU32)(NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH));

    // A body that survives the unload keeps the scene.
    Rigidbody* survivor = MakeBody("survivor", Vector3f(0.0f, 0.0f, 0.0f));
    // The new scene came with null here, so it needs the mark before the second unload can show
    // that it was kept.
    scene->userData = &oldScene;
    GlobalCallbacks::Get().didUnloadScene.Invoke();
    EXPECT_EQ(GetDynamicsScene(), scene);
    EXPECT_EQ(GetDynamicsScene()->userData, &oldScene);
    EXPECT_EQ(&survivor->GetActor()->getScene(), scene);
}

TEST_F(PhysicsManagerTest, ClassInitialisationFillsTheSlotsAndRunningItAgainMakesNothingMore)
{
    EXPECT_NE(gPlayerLoopCallbacks.PhysicsFixedUpdate, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.PhysicsUpdate, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.PhysicsRefreshWhenPaused, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.PhysicsSkinnedClothUpdate, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition, nullptr);
    // Taken before the classes are initialised again, to compare with what is there afterwards.
    IPhysics* physics = GetIPhysics();
    IRaycast* raycast = GetRaycastInterface();
    NxPhysicsSDK* sdk = GetDynamicsSDK();
    NxScene* scene = GetDynamicsScene();
    ASSERT_NE(physics, nullptr);
    ASSERT_NE(raycast, nullptr);

    Object::CallInitializeClass();
    EXPECT_EQ(GetDynamicsSDK(), sdk);
    EXPECT_EQ(GetDynamicsScene(), scene);
    // A second run that made its scenes again would raise this count even if the main scene's
    // pointer had stayed the same.
    EXPECT_EQ(sdk->getNbScenes(), 2u) << "the main and the inactive scene";
    EXPECT_EQ(GetIPhysics(), physics);
    EXPECT_EQ(GetRaycastInterface(), raycast);
    // One registration: five of the array's six slots are still free.
    CallbackArray& unloaded = GlobalCallbacks::Get().didUnloadScene;
    int taken = 0;
    // Register returns a number below kMaxCallback as long as it finds a slot. With one of six
    // taken, five calls succeed and the sixth ends the loop; a second registration by the manager
    // would leave four.
    while (unloaded.Register(&NoOp) < CallbackArray::kMaxCallback)
        ++taken;
    unloaded.Unregister(&NoOp);
    EXPECT_EQ(taken, CallbackArray::kMaxCallback - 1);
}

TEST_F(PhysicsManagerTest, TheServicesAnswerFromTheManager)
{
    m_Physics->SetGravity(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(GetIPhysics()->GetGravity(), Vector3f(1.0f, 2.0f, 3.0f));
    Rigidbody* body = MakeBody("body", Vector3f(0.0f, 5.0f, 0.0f));
    body->SetVelocity(Vector3f(0.0f, 0.0f, 4.0f));
    EXPECT_EQ(GetIPhysics()->GetRigidBodyVelocity(*body), Vector3f(0.0f, 0.0f, 4.0f));
    IPhysics::RigidBodyState state = {};
    state.position = Vector3f(7.0f, 8.0f, 9.0f);
    // The rest of the state is zero, and a quaternion of four zeros is no rotation. With the last
    // component at 1 it is the identity.
    state.rotation[3] = 1.0f;
    state.velocity = Vector3f(1.0f, 0.0f, 0.0f);
    GetIPhysics()->SetRigidBodyState(*body, state);
    // Zeroed first, so that the values checked below must have been written by the call.
    IPhysics::RigidBodyState read = {};
    GetIPhysics()->GetRigidBodyState(*body, &read);
    EXPECT_EQ(read.position, Vector3f(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(read.velocity, Vector3f(1.0f, 0.0f, 0.0f));

    // Put to sleep after the velocity and state were set. No step runs before the statistics are
    // read, so the counts describe the scene just as it is built here.
    body->Sleep();
    MakeBody("awake", Vector3f(4.0f, 5.0f, 0.0f));
    // The box goes to the sleeping body and must not wake it, while the awake body has no shape.
    // That is why there are two bodies but one dynamic collider below.
    AddBox(*body->GetActor(), Vector3f(0.5f, 0.5f, 0.5f));
    MakeGround();
    PhysicsStats stats = {};
    GetIPhysics()->GetProfilerStats(stats);
    EXPECT_EQ(stats.activeRigidbodies, 1);
    EXPECT_EQ(stats.sleepingRigidbodies, 1);
    // The ground counts here and in neither of the body counts, as it has no Rigidbody.
    EXPECT_EQ(stats.numberOfStaticColliders, 1);
    EXPECT_EQ(stats.numberOfDynamicColliders, 1);
}
