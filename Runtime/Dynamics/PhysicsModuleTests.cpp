// Tests of the physics module's entry and service: the module record and the order and IDs of
// the classes it queues, the service's life between the physics classes' initialisation and
// clean-up (and the kit settings' defaults without a kit), gravity read whole on job workers
// while the main thread changes it, and the rigid-body state of network synchronisation.
#include "Runtime/Dynamics/PhysicsModuleRegistration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
// Exercises the module from outside, through the module table, GetIPhysics and the profiler's
// collection, and never names the service class itself. The fixture supplies the manager and the
// bodies, and a live service is expected when a test begins, so the test that cleans the physics
// classes up also initialises them again. The gravity test shares its reader records with job
// workers: the plain fields are filled before a job is submitted, and afterwards the threads
// communicate through atomics.
class PhysicsModuleTest : public PhysicsFixture
{
};

// One job worker's reads of the service's gravity.
struct GravityReader
{
    // Points at one flag shared by all readers, which lives on the test's stack and so must
    // outlast the jobs.
    const std::atomic<bool>* stop;
    // The two permitted values are written before the job starts and only read while it runs, so
    // they need no atomics.
    Vector3f first;
    Vector3f second;
    // Atomic because the main thread polls it while the worker is still counting.
    std::atomic<int> reads { 0 };
    std::atomic<int> mixed { 0 };
};

void* ReadGravityUntilStopped(void* userData)
{
    GravityReader& reader = *static_cast<GravityReader*>(userData);
    while (!reader.stop->load())
    {
        const Vector3f gravity = GetIPhysics()->GetGravity();
        // A read made of parts of both values equals neither of them: (1, 5, -6), with x from the
        // first and the rest from the second, counts as mixed.
        if (!(gravity == reader.first) && !(gravity == reader.second))
            reader.mixed.fetch_add(1);
        // Counted after the comparison, so 2000 reads seen by the main thread mean 2000 finished
        // checks.
        reader.reads.fetch_add(1);
    }
    return nullptr;
}
}

TEST_F(PhysicsModuleTest, TheModuleQueuesItsTwentyThreeClassesInOrderAndHooksItsBindings)
{
    RegisterAvailableModules();
    const ModuleRegistrationInfo* physics = nullptr;
    // The record is found by its class callback, so the test does not depend on the module's place
    // in the table.
    for (int i = 0; i < GetAvailableModuleCount(); ++i)
        if (GetAvailableModuleInfo(i)->registerClassList == &RegisterPhysicsClasses)
            physics = GetAvailableModuleInfo(i);
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->registerBindings, &RegisterPhysicsICallModule);

    // Listed in the order of the registration table and not by ID, which is why 183 stands before
    // 160 and 154 comes last.
    const struct { int classID; const char* name; } classes[kPhysicsClassCount] = {
        { 54, "Rigidbody" }, { 55, "PhysicsManager" }, { 56, "Collider" }, { 57, "Joint" }, { 59, "HingeJoint" }, { 64, "MeshCollider" },
        { 65, "BoxCollider" }, { 75, "ConstantForce" }, { 134, "PhysicMaterial" }, { 135, "SphereCollider" }, { 136, "CapsuleCollider" },
        { 138, "FixedJoint" }, { 140, "RaycastCollider" }, { 143, "CharacterController" }, { 144, "CharacterJoint" }, { 145, "SpringJoint" },
        { 146, "WheelCollider" }, { 153, "ConfigurableJoint" }, { 183, "Cloth" }, { 160, "InteractiveCloth" }, { 161, "ClothRenderer" },
        { 163, "SkinnedCloth" }, { 154, "TerrainCollider" },
    };
    // Every class is queued already: queuing again names each class ID, in the module's order.
    TestLogCapture log;
    ClassRegistrationContext context;
    RegisterPhysicsClasses(context);
    std::vector<int> queued;
    const std::string prefix = "ClassID: ";
    // Both texts must be present before the number is parsed, since a failed find would send the
    // pointer outside the string. For "ClassID: 54" the parse starts at the 5, stops after the
    // digits and gives 54.
    for (const std::string& line : log.GetLines())
        if (line.find(" is already registered") != std::string::npos && line.find(prefix) != std::string::npos)
            queued.push_back(std::atoi(line.c_str() + line.find(prefix) + prefix.size()));
    // An assertion and not an expectation, because the loop below indexes the list up to this
    // count.
    ASSERT_EQ(queued.size(), (size_t)kPhysicsClassCount);
    for (int i = 0; i < kPhysicsClassCount; ++i)
    {
        EXPECT_EQ(queued[(size_t)i], classes[i].classID) << "place " << i + 1;
        EXPECT_STREQ(Object::ClassIDToString(classes[i].classID), classes[i].name) << "place " << i + 1;
    }
}

TEST_F(PhysicsModuleTest, TheServiceLivesFromTheClassesInitialisationToTheirCleanUpAndTheKitSettingsHaveDefaultsWithoutAKit)
{
    ASSERT_NE(GetIPhysics(), nullptr);
    PhysicsManager::CleanupClass();
    EXPECT_EQ(GetIPhysics(), nullptr);
    ASSERT_EQ(GetDynamicsSDK(), nullptr);
    // Read between clean-up and initialisation, while there is no kit; the manager object itself
    // is still there to answer.
    const float withoutKit[] = { m_Physics->GetBounceThreshold(), m_Physics->GetSleepVelocity(), m_Physics->GetSleepAngularVelocity(),
        m_Physics->GetMaxAngularVelocity() };
    EXPECT_FLOAT_EQ(m_Physics->GetMinPenetrationForPenalty(), 1.0f);

    PhysicsManager::InitializeClass();
    EXPECT_NE(GetIPhysics(), nullptr);
    // A new kit starts at its own defaults, the values answered without one.
    const float fromNewKit[] = { m_Physics->GetBounceThreshold(), m_Physics->GetSleepVelocity(), m_Physics->GetSleepAngularVelocity(),
        m_Physics->GetMaxAngularVelocity() };
    const char* names[] = { "bounce threshold", "sleep velocity", "sleep angular velocity", "max angular velocity" };
    // The two value arrays and the names share one order, so an index means the same setting in
    // all three.
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(withoutKit[i], fromNewKit[i]) << names[i];
}

TEST_F(PhysicsModuleTest, JobWorkersReadGravityWholeWhileTheMainThreadChangesIt)
{
    // The vectors differ in every component, so any mixture of the two can be told from both.
    const Vector3f first(1.0f, -2.0f, 3.0f);
    const Vector3f second(-4.0f, 5.0f, -6.0f);
    // Set before any worker starts; otherwise a reader could see the gravity in force earlier and
    // count it as mixed.
    m_Physics->SetGravity(first);
    std::atomic<bool> stop { false };
    const int kJobs = 4;
    // Sized once and never grown: the records hold atomics, which cannot be copied or moved, and
    // the jobs keep pointers to them.
    std::vector<GravityReader> readers(kJobs);
    JobScheduler scheduler(kJobs, 1, -1);
    const JobScheduler::JobGroupID group = scheduler.BeginGroup(kJobs);
    for (GravityReader& reader : readers)
    {
        // The fields are filled before SubmitJob because a worker may start on the record at once.
        reader.stop = &stop;
        reader.first = first;
        reader.second = second;
        scheduler.SubmitJob(group, &ReadGravityUntilStopped, &reader, nullptr);
    }
    // Until every worker has read many times while the value changes, within a bound.
    const int kReadsEach = 2000;
    // The bound keeps the test from hanging if a worker gets no time to read; the count expected
    // below then fails instead.
    for (int i = 0; i < 20000000; ++i)
    {
        // Even steps set the second value and odd ones the first, so step 0 already changes the
        // gravity set above.
        m_Physics->SetGravity((i & 1) != 0 ? first : second);
        bool enough = true;
        for (const GravityReader& reader : readers)
            enough = enough && reader.reads.load() >= kReadsEach;
        if (enough)
            break;
    }
    // The flag has to be raised before the wait, since the jobs loop until they see it. The wait
    // in turn keeps the flag and the readers alive until the last job has ended.
    stop.store(true);
    scheduler.WaitForGroup(group);
    for (const GravityReader& reader : readers)
    {
        EXPECT_GE(reader.reads.load(), kReadsEach);
        EXPECT_EQ(reader.mixed.load(), 0);
    }
}

TEST_F(PhysicsModuleTest, TheRigidBodyStateIsSetAndReadWholeInItsStoredLayout)
{
    // Three floats take 12 bytes and four take 16, which gives the offsets 0, 12, 28 and 40 and a
    // size of 52.
    static_assert(offsetof(IPhysics::RigidBodyState, position) == 0 && offsetof(IPhysics::RigidBodyState, rotation) == 12
            && offsetof(IPhysics::RigidBodyState, velocity) == 28 && offsetof(IPhysics::RigidBodyState, angularVelocity) == 40
            && sizeof(IPhysics::RigidBodyState) == 52,
        "position, rotation, velocity and angular velocity without gaps");
    Rigidbody* body = MakeBody("synchronised", Vector3f(0.0f, 0.0f, 0.0f));
    body->SetUseGravity(false);
    // The sine and cosine of 45 degrees, so the rotation below is a unit quaternion for a quarter
    // turn about y.
    const float half = 0.70710678f;
    IPhysics::RigidBodyState state = { Vector3f(7.0f, 8.0f, 9.0f), { 0.0f, half, 0.0f, half }, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.5f, 0.0f) };
    GetIPhysics()->SetRigidBodyState(*body, state);
    IPhysics::RigidBodyState read = {};
    GetIPhysics()->GetRigidBodyState(*body, &read);
    EXPECT_EQ(read.position, state.position);
    // Compared component by component, so the negated quaternion would fail although it describes
    // the same turn.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(read.rotation[i], state.rotation[i], 1e-6f) << "rotation " << i;
    EXPECT_EQ(read.velocity, state.velocity);
    EXPECT_EQ(read.angularVelocity, state.angularVelocity);
    EXPECT_EQ(GetIPhysics()->GetRigidBodyVelocity(*body), state.velocity);
}

TEST_F(PhysicsModuleTest, TheProfilersCollectionCountsTheBodiesThroughTheService)
{
    Rigidbody* sleeping = MakeBody("sleeping", Vector3f(0.0f, 5.0f, 0.0f));
    sleeping->Sleep();
    MakeBody("awake", Vector3f(4.0f, 5.0f, 0.0f));
    MakeBody("also awake", Vector3f(8.0f, 5.0f, 0.0f));
    AllProfilerStats stats;
    // Goes through the profiler's own collection and not straight to GetProfilerStats, so the link
    // between the two is tested as well.
    CollectProfilerStats(stats);
    EXPECT_EQ(stats.physicsStats.activeRigidbodies, 2);
    EXPECT_EQ(stats.physicsStats.sleepingRigidbodies, 1);
}
