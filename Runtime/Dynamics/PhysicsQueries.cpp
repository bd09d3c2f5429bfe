// The physics manager's scene queries against the main scene: closest, any and all hits of a
// ray, capsule sweeps, capsule and sphere overlap tests and the colliders overlapping a sphere.
// Every query looks at static and dynamic shapes; the layer mask is the kit's active groups.
#include "Runtime/Dynamics/PhysicsManager.h"

#include <cmath>
#include <limits>

#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxShape.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
// Answers each query by the same path: open a profiler sample, fetch the scene, build the kit's
// ray, capsule or sphere, call the scene and convert what it reports. Without a scene, tests and
// single hits answer false and lists come back empty. Queries that return a list fill a member of
// the manager and return a reference to it, so a result holds only until the same query runs
// again, and two threads must not run that query at once. RayDistance and SweepMotion turn an
// infinite distance into a finite one first.
ProfilerInformation gRaycastProfile("Physics.Raycast", kProfilerPhysics);
ProfilerInformation gRaycastAllProfile("Physics.RaycastAll", kProfilerPhysics);
ProfilerInformation gCapsuleCastProfile("Physics.CapsuleCast", kProfilerPhysics);
ProfilerInformation gCapsuleCastAllProfile("Physics.CapsuleCastAll", kProfilerPhysics);
ProfilerInformation gCheckCapsuleProfile("Physics.CheckCapsule", kProfilerPhysics);
ProfilerInformation gTestSphereProfile("Physics.TestSphere", kProfilerPhysics);
ProfilerInformation gOverlapSphereProfile("Physics.OverlapSphere", kProfilerPhysics);

// A sweep is given to the kit as a motion vector, so its length has to be finite: infinity times a
// zero component of the direction would be NaN.
const float kInfiniteSweepDistance = 1000000.0f;

// Only positive infinity is replaced, by the largest float; other distances pass through
// unchanged.
float RayDistance(float distance)
{
    return distance == std::numeric_limits<float>::infinity() ? std::numeric_limits<float>::max() : distance;
}

NxRay KitRay(const Ray& ray)
{
    NxRay kitRay;
    kitRay.orig = ray.GetOrigin();
    kitRay.dir = ray.GetDirection();
    return kitRay;
}

// Appends every hit the kit reports and asks for the next.
class RaycastCollector : public NxUserRaycastReport
{
public:
    // Keeps a reference to the caller's list, which must outlive the collector.
    explicit RaycastCollector(PhysicsManager::RaycastHits& hits) : m_Hits(hits) {}
    bool onHit(const NxRaycastHit& kitHit) override
    {
        // Adds the new element first and converts the kit's hit straight into it.
        NxToRaycastHit(kitHit, m_Hits.emplace_back());
        return true;
    }

private:
    PhysicsManager::RaycastHits& m_Hits;
};

// The colliders of the candidate shapes that really overlap the sphere, batch by batch.
class CollideShapesReport : public NxUserEntityReport<NxShape*>
{
public:
    // The sphere is copied, while the list is held by reference and filled in place.
    CollideShapesReport(PhysicsManager::OverlapColliders& colliders, const NxSphere& sphere) : m_Colliders(colliders), m_Sphere(sphere) {}
    bool onEvent(NxU32 count, NxShape** shapes) override
    {
        // Room for the whole batch is an upper bound, as some candidates may fail the exact test.
        m_Colliders.reserve(m_Colliders.size() + count);
        // The kit's candidates may only touch the sphere with their bounds, so each shape is
        // tested itself. The user data is an untyped pointer and must have been stored as a
        // Collider pointer for the cast to hold.
        for (NxU32 i = 0; i < count; ++i)
            if (shapes[i]->checkOverlapSphere(m_Sphere))
                m_Colliders.push_back(static_cast<Collider*>(shapes[i]->userData));
        // Returning true asks for the next batch.
        return true;
    }

private:
    PhysicsManager::OverlapColliders& m_Colliders;
    NxSphere m_Sphere;
};
}

// The motion of a sweep: the unit direction times the distance (1000000 for an infinite one);
// false for a zero or unusable direction or distance, which sweep nowhere.
bool SweepMotion(const Vector3f& direction, float distance, Vector3f& motion, float& sweepDistance)
{
    // The distance really used goes back to the caller, who needs it to turn the kit's fraction of
    // the sweep into units.
    sweepDistance = distance == std::numeric_limits<float>::infinity() ? kInfiniteSweepDistance : distance;
    const float length = Magnitude(direction);
    // The comparisons are negated so that NaN, which fails every comparison, is refused too. A
    // direction no longer than 0.000001 counts as none.
    if (!(length > 1e-6f) || !std::isfinite(length) || !(sweepDistance > 0.0f) || !std::isfinite(sweepDistance))
        return false;
    // Normalises and scales in one step, after the check has ruled out a zero length. Direction
    // (0, 0, 7) with distance 10 is multiplied by 10/7 and gives the motion (0, 0, 10).
    motion = direction * (sweepDistance / length);
    return true;
}

bool PhysicsManager::Raycast(const Ray& ray, float distance, RaycastHit& hit, int layerMask)
{
    PROFILER_AUTO(gRaycastProfile, nullptr);
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return false;
    NxRaycastHit kitHit;
    // The cast keeps the mask's bits, so -1 becomes all 32 layers. On a miss the method returns
    // before it writes the caller's hit.
    if (scene->raycastClosestShape(KitRay(ray), NX_ALL_SHAPES, kitHit, (NxU32)layerMask, RayDistance(distance), 0xFFFFFFFFu) == nullptr)
        return false;
    NxToRaycastHit(kitHit, hit);
    return true;
}

bool PhysicsManager::RaycastTest(const Ray& ray, float distance, int layerMask)
{
    PROFILER_AUTO(gRaycastProfile, nullptr);
    NxScene* scene = GetDynamicsScene();
    // Any shape in reach is enough here, so no hit record is filled.
    return scene != nullptr && scene->raycastAnyShape(KitRay(ray), NX_ALL_SHAPES, (NxU32)layerMask, RayDistance(distance));
}

const PhysicsManager::RaycastHits& PhysicsManager::RaycastAll(const Ray& ray, float distance, int layerMask)
{
    PROFILER_AUTO(gRaycastAllProfile, nullptr);
    // Emptied before the scene is looked up, so a call without a scene does not return the hits of
    // the call before.
    m_RaycastAllHits.clear();
    if (NxScene* scene = GetDynamicsScene())
    {
        RaycastCollector collector(m_RaycastAllHits);
        // The hits stay in the order in which the kit reports them; nothing here sorts them by
        // distance.
        scene->raycastAllShapes(KitRay(ray), collector, NX_ALL_SHAPES, (NxU32)layerMask, RayDistance(distance), 0xFFFFFFFFu);
    }
    return m_RaycastAllHits;
}

bool PhysicsManager::CapsuleCast(const Vector3f& start, const Vector3f& end, float radius, const Vector3f& direction, float distance, RaycastHit& hit, int layerMask)
{
    PROFILER_AUTO(gCapsuleCastProfile, nullptr);
    NxScene* scene = GetDynamicsScene();
    Vector3f motion;
    float sweepDistance;
    if (scene == nullptr || !SweepMotion(direction, distance, motion, sweepDistance))
        return false;
    NxSweepQueryHit kitHit;
    const NxCapsule capsule(NxSegment(start, end), radius);
    // There is room for one hit and the flag for all hits is left out. The call returns the number
    // of hits, so zero means that the sweep met nothing.
    if (scene->linearCapsuleSweep(capsule, motion, NX_SF_STATICS | NX_SF_DYNAMICS, nullptr, 1, &kitHit, nullptr, (NxU32)layerMask) == 0)
        return false;
    // The kit's hit is scaled by the swept distance: halfway through a sweep of 10 becomes a
    // distance of 5.
    NxToRaycastHit(kitHit, sweepDistance, hit);
    return true;
}

const PhysicsManager::RaycastHits& PhysicsManager::CapsuleCastAll(const Vector3f& start, const Vector3f& end, float radius, const Vector3f& direction, float distance, int layerMask)
{
    PROFILER_AUTO(gCapsuleCastAllProfile, nullptr);
    m_CapsuleCastAllHits.clear();
    NxScene* scene = GetDynamicsScene();
    Vector3f motion;
    float sweepDistance;
    if (scene == nullptr || !SweepMotion(direction, distance, motion, sweepDistance))
        return m_CapsuleCastAllHits;
    // A fixed buffer on the stack limits one call to kMaxSweepHits hits.
    NxSweepQueryHit kitHits[PhysicsManager::kMaxSweepHits];
    const NxCapsule capsule(NxSegment(start, end), radius);
    const NxU32 count = scene->linearCapsuleSweep(capsule, motion, NX_SF_STATICS | NX_SF_DYNAMICS | NX_SF_ALL_HITS, nullptr, PhysicsManager::kMaxSweepHits, kitHits, nullptr, (NxU32)layerMask);
    // The new elements hold no values yet, so the loop has to write each of them before the list
    // is returned.
    m_CapsuleCastAllHits.resize_uninitialized(count);
    for (NxU32 i = 0; i < count; ++i)
        NxToRaycastHit(kitHits[i], sweepDistance, m_CapsuleCastAllHits[i]);
    return m_CapsuleCastAllHits;
}

bool PhysicsManager::CapsuleTest(const Vector3f& start, const Vector3f& end, float radius, int layerMask)
{
    PROFILER_AUTO(gCheckCapsuleProfile, nullptr);
    NxScene* scene = GetDynamicsScene();
    return scene != nullptr && scene->checkOverlapCapsule(NxCapsule(NxSegment(start, end), radius), NX_ALL_SHAPES, (NxU32)layerMask);
}

bool PhysicsManager::SphereTest(const Vector3f& centre, float radius, int layerMask)
{
    PROFILER_AUTO(gTestSphereProfile, nullptr);
    NxScene* scene = GetDynamicsScene();
    return scene != nullptr && scene->checkOverlapSphere(NxSphere(centre, radius), NX_ALL_SHAPES, (NxU32)layerMask);
}

const PhysicsManager::OverlapColliders& PhysicsManager::OverlapSphere(const Vector3f& centre, float radius, int layerMask)
{
    PROFILER_AUTO(gOverlapSphereProfile, nullptr);
    m_OverlapColliders.clear();
    if (NxScene* scene = GetDynamicsScene())
    {
        const NxSphere sphere(centre, radius);
        CollideShapesReport report(m_OverlapColliders, sphere);
        // Zero and null give the kit no result array, so the candidates arrive through the report,
        // which makes the exact overlap test.
        scene->overlapSphereShapes(sphere, NX_ALL_SHAPES, 0, nullptr, &report, (NxU32)layerMask, nullptr, false);
    }
    return m_OverlapColliders;
}
