// Tests of the raycast service over colliders: short segments, triggers in front of solid
// colliders, results by the segments' places in the batch, the 256 candidates of a batch box,
// the body or collider in a hit, results that hold fewer than the batch, the service's life with
// the physics classes, and batches on eight job workers against one thread and a brute force.
#include "Runtime/Dynamics/PhysXRaycast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "External/PhysicsKit/NxShape.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
// Checks the batched raycast service against colliders placed in a test scene. Each small test
// builds segments, gives BatchIntersect an array sized for the results and reads only as many
// entries as the call returns, matching them to segments by index. The last test runs random
// segments through RunBatchJob, first on the calling thread and then as eight jobs, and compares
// both with a direct raycast of every solid shape.
class PhysXRaycastTest : public PhysicsFixture
{
protected:
    IRaycast& Service()
    {
        // The tests call through the interface; the cast shows that the implementation behind it
        // is PhysXRaycast, since it gives null for another type.
        IRaycast* service = GetRaycastInterface();
        EXPECT_NE(dynamic_cast<PhysXRaycast*>(service), nullptr);
        return *service;
    }

    // Results with room for one per segment, as callers give them.
    static dynamic_array<BatchedRaycastResult> RoomFor(size_t count)
    {
        // BatchIntersect stops at the array's size, so the array must be sized and not merely
        // reserved. Its elements start uninitialized: those past the returned count hold nothing
        // meaningful.
        dynamic_array<BatchedRaycastResult> results(kMemTempAlloc);
        results.resize_uninitialized(count);
        return results;
    }

    // The order of the list matters: a result's index is the segment's position in it.
    static dynamic_array<BatchedRaycast> Segments(std::initializer_list<BatchedRaycast> segments)
    {
        dynamic_array<BatchedRaycast> batch(kMemTempAlloc);
        for (const BatchedRaycast& segment : segments)
            batch.push_back(segment);
        return batch;
    }
};

// Both ends are included. The values follow from the seed given to srand, so a seeded test can be
// repeated.
float Random(float low, float high)
{
    return low + (high - low) * (float)std::rand() / (float)RAND_MAX;
}
}

// The batch box reaches from z = -0.6 to about -0.4 and so meets the collider, whose near face is
// at -0.5: the broad phase alone does not explain a count of zero. The second segment has length
// zero and must be skipped before its path is divided by its length.
TEST_F(PhysXRaycastTest, ASegmentOfAMillionthOrLessGivesNothingEvenInsideACollider)
{
    MakeCollider<BoxCollider>("box", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 0.0f));
    dynamic_array<BatchedRaycast> batch = Segments({ BatchedRaycast(7, Vector3f(0.0f, 0.0f, -0.4f), Vector3f(0.0f, 0.0f, -0.4f + 1e-6f)),
        BatchedRaycast(8, Vector3f(0.0f, 0.0f, -0.6f), Vector3f(0.0f, 0.0f, -0.6f)) });
    dynamic_array<BatchedRaycastResult> results = RoomFor(batch.size());
    EXPECT_EQ(Service().BatchIntersect(batch, results, 0xFFFFFFFFu, false), 0u);
}

// The trigger's face at z = 1.5 is nearer than the wall's at 4.5. The service must drop the
// trigger before it records the best squared distance: with 2.25 recorded, the wall's 20.25 would
// lose and the first segment would give nothing. The second segment ends at z = 3, short of the
// wall.
TEST_F(PhysXRaycastTest, ATriggerInFrontGivesTheSolidColliderBehindIt)
{
    BoxCollider* trigger = MakeCollider<BoxCollider>("trigger", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 2.0f));
    trigger->SetIsTrigger(true);
    BoxCollider* wall = MakeCollider<BoxCollider>("wall", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 5.0f));
    dynamic_array<BatchedRaycast> batch = Segments({ BatchedRaycast(0, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 10.0f)),
        BatchedRaycast(1, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 3.0f)) });
    dynamic_array<BatchedRaycastResult> results = RoomFor(batch.size());
    ASSERT_EQ(Service().BatchIntersect(batch, results, 0xFFFFFFFFu, false), 1u) << "the trigger alone stops nothing";
    EXPECT_EQ(results[0].index, 0u);
    EXPECT_EQ(results[0].hitInfo.colliderInstanceID, wall->GetInstanceID());
    EXPECT_NEAR(results[0].hitInfo.intersection.z, 4.5f, 1e-4f);
    EXPECT_NEAR(results[0].hitInfo.normal.z, -1.0f, 1e-4f);
}

// The box covers x from -0.5 to 0.5 and starts at z = 4.5. The first segment passes it at x = 3,
// the second stops at z = 2, and the third goes through. Results are packed without gaps, so the
// third segment's hit lands in entry 0.
TEST_F(PhysXRaycastTest, OnlyTheThirdOfThreeSegmentsHittingGivesOneResultWithIndexTwo)
{
    MakeCollider<BoxCollider>("box", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 5.0f));
    // Tags that are not their places: the result carries the place.
    dynamic_array<BatchedRaycast> batch = Segments({ BatchedRaycast(40, Vector3f(3.0f, 0.0f, 0.0f), Vector3f(3.0f, 0.0f, 10.0f)),
        BatchedRaycast(41, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 2.0f)), BatchedRaycast(42, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 10.0f)) });
    dynamic_array<BatchedRaycastResult> results = RoomFor(batch.size());
    ASSERT_EQ(Service().BatchIntersect(batch, results, 0xFFFFFFFFu, false), 1u);
    EXPECT_EQ(results[0].index, 2u);
}

TEST_F(PhysXRaycastTest, ACollidersHitNamesItsBodyOrItselfTwiceWithoutOne)
{
    BoxCollider* staticBox = MakeCollider<BoxCollider>("static", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 5.0f));
    Rigidbody* body = MakeBody("body", Vector3f(3.0f, 0.0f, 5.0f));
    BoxCollider* bodyBox = AddCollider<BoxCollider>(TransformOf(*body), kBoxColliderClassID);
    dynamic_array<BatchedRaycast> batch = Segments({ BatchedRaycast(0, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 10.0f)),
        BatchedRaycast(0, Vector3f(3.0f, 0.0f, 0.0f), Vector3f(3.0f, 0.0f, 10.0f)) });
    dynamic_array<BatchedRaycastResult> results = RoomFor(batch.size());
    ASSERT_EQ(Service().BatchIntersect(batch, results, 0xFFFFFFFFu, false), 2u);
    // Results are written in the order of the segments, so entry 0 is the static box and entry 1
    // the body's.
    EXPECT_EQ(results[0].hitInfo.colliderInstanceID, staticBox->GetInstanceID());
    EXPECT_EQ(results[0].hitInfo.rigidBodyOrColliderInstanceID, staticBox->GetInstanceID());
    EXPECT_EQ(results[1].hitInfo.colliderInstanceID, bodyBox->GetInstanceID());
    EXPECT_EQ(results[1].hitInfo.rigidBodyOrColliderInstanceID, body->GetInstanceID());
    // Static shapes only: the body's box is left out.
    EXPECT_EQ(Service().BatchIntersect(batch, results, 0xFFFFFFFFu, true), 1u);
    // The single ray names them the same way.
    HitInfo hit;
    // The layer mask of -1 has all bits set. This path goes through the physics manager's raycast,
    // not the batch code, but fills the hit with the same helper.
    ASSERT_TRUE(Service().Raycast(Ray(Vector3f(3.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)), 10.0f, -1, hit));
    EXPECT_EQ(hit.rigidBodyOrColliderInstanceID, body->GetInstanceID());
    EXPECT_FALSE(Service().Raycast(Ray(Vector3f(3.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)), 10.0f, 0, hit)) << "no layer";
}

// The boxes are one unit wide and two apart, so each segment can hit only its own box, and the
// count of hits equals the count of candidates. The results have room for 300, so the limit comes
// from the candidates: 44 segments go without a hit. Which ones depends on the order of the scene
// query, so only the number is checked.
TEST_F(PhysXRaycastTest, OfMoreThan256ShapesInTheBatchBoxOnlyTheFirst256AreTested)
{
    const int kBoxes = 300;
    dynamic_array<BatchedRaycast> batch(kMemTempAlloc);
    for (int i = 0; i < kBoxes; ++i)
    {
        MakeCollider<BoxCollider>("box", kBoxColliderClassID, Vector3f((float)i * 2.0f, 0.0f, 5.0f));
        batch.push_back(BatchedRaycast((uint32_t)i, Vector3f((float)i * 2.0f, 0.0f, 0.0f), Vector3f((float)i * 2.0f, 0.0f, 10.0f)));
    }
    dynamic_array<BatchedRaycastResult> results = RoomFor(batch.size());
    EXPECT_EQ(Service().BatchIntersect(batch, results, 0xFFFFFFFFu, false), 256u);
}

TEST_F(PhysXRaycastTest, ResultsThatHoldFewerThanTheBatchAreFilledOnlyAsFarAsTheyGo)
{
    dynamic_array<BatchedRaycast> batch(kMemTempAlloc);
    for (int i = 0; i < 4; ++i)
    {
        MakeCollider<BoxCollider>("box", kBoxColliderClassID, Vector3f((float)i * 2.0f, 0.0f, 5.0f));
        batch.push_back(BatchedRaycast(0, Vector3f((float)i * 2.0f, 0.0f, 0.0f), Vector3f((float)i * 2.0f, 0.0f, 10.0f)));
    }
    // Room for two and a guard after them that must stay untouched.
    dynamic_array<BatchedRaycastResult> storage = RoomFor(3);
    storage[2].index = 77;
    // This array refers to the first two elements of the storage, so a write past its end would
    // show in the guard. The storage must outlive it.
    dynamic_array<BatchedRaycastResult> results(kMemTempAlloc);
    results.assign_external(storage.data(), storage.data() + 2);
    EXPECT_EQ(Service().BatchIntersect(batch, results, 0xFFFFFFFFu, false), 2u);
    EXPECT_EQ(storage[0].index, 0u);
    EXPECT_EQ(storage[1].index, 1u);
    EXPECT_EQ(storage[2].index, 77u);
    // With no room at all the call returns before it queries the scene.
    dynamic_array<BatchedRaycastResult> none(kMemTempAlloc);
    EXPECT_EQ(Service().BatchIntersect(batch, none, 0xFFFFFFFFu, false), 0u);
}

TEST_F(PhysXRaycastTest, TheServiceIsInstalledFromThePhysicsClassInitialisationToItsCleanUp)
{
    EXPECT_NE(dynamic_cast<PhysXRaycast*>(GetRaycastInterface()), nullptr);
    // The fixture's manager is taken out of the context while the classes are cleaned up and set
    // up again, and put back at the end.
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    PhysicsManager::CleanupClass();
    EXPECT_EQ(GetRaycastInterface(), nullptr);
    PhysicsManager::InitializeClass();
    // Initialization returns early while an instance is still remembered, so a service appears
    // here only if the clean-up also forgot the one it freed.
    EXPECT_NE(dynamic_cast<PhysXRaycast*>(GetRaycastInterface()), nullptr);
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Physics);
}

namespace
{
// One job's share of the segments, in batches of 64 as particle systems send them.
struct BatchJob
{
    // The service and the segments are shared by all jobs and not owned; a job only reads the
    // segments and writes its own two vectors, so the test needs no lock around them.
    IRaycast* service;
    const std::vector<BatchedRaycast>* segments;
    // Where the share starts in the segments; the vectors below are indexed from the share's
    // start, not from the whole list's.
    size_t first;
    size_t count;
    // The result of each segment of the share: the collider's instance ID, 0 for none.
    std::vector<int> hitColliders;
    // Parallel to hitColliders; stays at the origin where nothing was hit, so check the ID first.
    std::vector<Vector3f> hitPoints;
};

// Has the signature the scheduler calls, and is also called directly for the single-threaded run.
void* RunBatchJob(void* userData)
{
    BatchJob& job = *static_cast<BatchJob*>(userData);
    job.hitColliders.assign(job.count, 0);
    job.hitPoints.assign(job.count, Vector3f(0.0f, 0.0f, 0.0f));
    const size_t kBatch = 64;
    for (size_t start = 0; start < job.count; start += kBatch)
    {
        // The last batch may be short: a share of 1250 gives 19 batches of 64 and one of 34.
        const size_t size = std::min(kBatch, job.count - start);
        dynamic_array<BatchedRaycast> batch(kMemTempAlloc);
        for (size_t i = 0; i < size; ++i)
            batch.push_back((*job.segments)[job.first + start + i]);
        dynamic_array<BatchedRaycastResult> results(kMemTempAlloc);
        results.resize_uninitialized(size);
        const size_t found = job.service->BatchIntersect(batch, results, 0xFFFFFFFFu, false);
        for (size_t i = 0; i < found; ++i)
        {
            // The index counts within the batch, so the batch's start is added: index 3 in the
            // batch starting at 64 is entry 67 of the share. Segments without a hit have no result
            // and keep the 0 assigned above.
            job.hitColliders[start + results[i].index] = results[i].hitInfo.colliderInstanceID;
            job.hitPoints[start + results[i].index] = results[i].hitInfo.intersection;
        }
    }
    return nullptr;
}
}

// With 120 colliders the limit of 256 candidates is never reached, so the service and the
// exhaustive search consider the same shapes.
TEST_F(PhysXRaycastTest, TenThousandSegmentsOnEightWorkersAgreeWithOneThreadAndWithEveryShapeTried)
{
    std::srand(203);
    std::vector<Collider*> colliders;
    for (int i = 0; i < 120; ++i)
    {
        const Vector3f position(Random(-20.0f, 20.0f), Random(-20.0f, 20.0f), Random(-20.0f, 20.0f));
        if (i % 2 == 0)
        {
            BoxCollider* box = MakeCollider<BoxCollider>("box", kBoxColliderClassID, position);
            box->SetSize(Vector3f(Random(0.5f, 4.0f), Random(0.5f, 4.0f), Random(0.5f, 4.0f)));
            // A turned box fills only part of its world bounds, so some segments meet the bounds
            // yet miss the shape.
            TransformOf(*box).SetRotation(Normalize(Quaternionf(Random(-1.0f, 1.0f), Random(-1.0f, 1.0f), Random(-1.0f, 1.0f), Random(-1.0f, 1.0f))));
            // Every tenth collider is a trigger, 12 in all and all of them boxes, which leaves 108
            // solid ones.
            box->SetIsTrigger(i % 10 == 0);
            colliders.push_back(box);
        }
        else
        {
            SphereCollider* sphere = MakeCollider<SphereCollider>("sphere", kSphereColliderClassID, position);
            sphere->SetRadius(Random(0.3f, 2.5f));
            colliders.push_back(sphere);
        }
    }
    std::vector<BatchedRaycast> segments;
    for (int i = 0; i < 10000; ++i)
    {
        // Starts reach 2 units beyond the range of the collider centres, and paths run up to 6
        // along each axis, so there are both hits and misses.
        const Vector3f from(Random(-22.0f, 22.0f), Random(-22.0f, 22.0f), Random(-22.0f, 22.0f));
        const Vector3f to = from + Vector3f(Random(-6.0f, 6.0f), Random(-6.0f, 6.0f), Random(-6.0f, 6.0f));
        segments.push_back(BatchedRaycast((uint32_t)i, from, to));
    }

    // Every solid collider's shape tried for every segment.
    std::vector<int> bruteForce(segments.size(), 0);
    int hits = 0;
    for (size_t i = 0; i < segments.size(); ++i)
    {
        const Vector3f path = segments[i].end - segments[i].start;
        const float length = Magnitude(path);
        NxRay ray;
        ray.orig = segments[i].start;
        ray.dir = path / length;
        float best = std::numeric_limits<float>::infinity();
        for (Collider* collider : colliders)
        {
            NxRaycastHit hit;
            // This search takes the kit's reported distance, while the service compares squared
            // distances from the impact point; both must choose the same collider.
            if (!collider->GetIsTrigger() && collider->GetShape()->raycast(ray, length, 0xFFFFFFFFu, hit, false) && hit.distance < best)
            {
                best = hit.distance;
                bruteForce[i] = collider->GetInstanceID();
            }
        }
        hits += bruteForce[i] != 0 ? 1 : 0;
    }
    // Guards against a layout with so few hits that the comparisons below would mostly match 0
    // with 0.
    ASSERT_GT(hits, 300);

    BatchJob single { GetRaycastInterface(), &segments, 0, segments.size(), {}, {} };
    RunBatchJob(&single);
    for (size_t i = 0; i < segments.size(); ++i)
        ASSERT_EQ(single.hitColliders[i], bruteForce[i]) << "segment " << i << " from " << segments[i].start.x << "," << segments[i].start.y << "," << segments[i].start.z << " to " << segments[i].end.x << "," << segments[i].end.y << "," << segments[i].end.z;

    JobScheduler scheduler(8, 2, -1);
    const int kJobs = 8;
    std::vector<BatchJob> jobs;
    // Multiplying before dividing gives starts of 0, 1250, 2500 and so on. The number of segments
    // must divide by the number of jobs, or the remainder would be in no share.
    for (int j = 0; j < kJobs; ++j)
        jobs.push_back(BatchJob { GetRaycastInterface(), &segments, segments.size() * (size_t)j / kJobs, segments.size() / kJobs, {}, {} });
    const JobScheduler::JobGroupID group = scheduler.BeginGroup(kJobs);
    // The scheduler is given pointers to the vector's elements, so the vector is filled before the
    // first submission and must not grow until the group is done.
    for (BatchJob& job : jobs)
        scheduler.SubmitJob(group, &RunBatchJob, &job, nullptr);
    // The jobs' vectors may be read only after this wait.
    scheduler.WaitForGroup(group);
    for (int j = 0; j < kJobs; ++j)
        for (size_t i = 0; i < jobs[(size_t)j].count; ++i)
        {
            const size_t segment = jobs[(size_t)j].first + i;
            // Since 1250 is not a multiple of 64, jobs after the first cut their batches at other
            // places than the single run did. The batch boxes differ, yet each segment's collider
            // and hit point must not.
            ASSERT_EQ(jobs[(size_t)j].hitColliders[i], single.hitColliders[segment]) << "segment " << segment;
            ASSERT_EQ(jobs[(size_t)j].hitPoints[i], single.hitPoints[segment]) << "segment " << segment;
        }
}
