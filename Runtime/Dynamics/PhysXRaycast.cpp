// The raycast service over the physics kit: its installation, the batches' broad phase, box
// tests and shape raycasts under the lightweight lock, and the single ray of the lens flares.
#include "Runtime/Dynamics/PhysXRaycast.h"

#include <cmath>
#include <limits>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxShape.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"

namespace
{
PhysXRaycast* gPhysXRaycast = nullptr;

// Boxes grow by this on every side, so that flat shapes and segments still have volume.
const float kBoxGrowth = 1e-5f;
// Segments this short or shorter have no direction to cast along.
const float kShortestSegment = 1e-6f;

void FillHitInfo(const Collider& collider, const Vector3f& point, const Vector3f& normal, HitInfo& hit)
{
    hit.intersection = point;
    hit.normal = normal;
    hit.colliderInstanceID = collider.GetInstanceID();
    const Rigidbody* body = collider.GetRigidbody();
    hit.rigidBodyOrColliderInstanceID = body != nullptr ? body->GetInstanceID() : collider.GetInstanceID();
}
}

void PhysXRaycast::InitializeClass()
{
    if (gPhysXRaycast != nullptr)
        return;
    gPhysXRaycast = KORVA_NEW(PhysXRaycast, kMemPhysics)();
    SetRaycastInterface(gPhysXRaycast);
}

void PhysXRaycast::CleanupClass()
{
    if (gPhysXRaycast == nullptr)
        return;
    if (GetRaycastInterface() == gPhysXRaycast)
        SetRaycastInterface(nullptr);
    KORVA_DELETE(gPhysXRaycast, kMemPhysics);
}

void PhysXRaycast::Lock()
{
    if (m_LockCount.fetch_add(1, std::memory_order_acq_rel) + 1 != 1)
        m_LockSemaphore.WaitForSignal();
}

void PhysXRaycast::Unlock()
{
    if (m_LockCount.fetch_add(-1, std::memory_order_acq_rel) - 1 != 0)
        m_LockSemaphore.Signal();
}

bool PhysXRaycast::GetAABB(AABB& box, const NxShape& shape)
{
    const NxBounds3 bounds = shape.getWorldBounds();
    const Vector3f growth(kBoxGrowth, kBoxGrowth, kBoxGrowth);
    box = AABB((bounds.min + bounds.max) * 0.5f, (bounds.max - bounds.min) * 0.5f + growth);
    return true;
}

size_t PhysXRaycast::GetShapes(const MinMaxAABB& box, size_t maxCount, NxShape** shapes, uint32_t mask, bool staticOnly)
{
    const NxScene* scene = GetDynamicsScene();
    if (scene == nullptr || maxCount == 0)
        return 0;
    NxBounds3 bounds;
    bounds.min = box.m_Min;
    bounds.max = box.m_Max;
    return scene->overlapAABBShapes(bounds, staticOnly ? NX_STATIC_SHAPES : NX_ALL_SHAPES, (NxU32)maxCount, shapes, nullptr, mask, nullptr, false);
}

size_t PhysXRaycast::BroadPhaseCulling(const MinMaxAABB& batchBox, NxShape** shapes, AABB* boxes, uint32_t mask, bool staticOnly) const
{
    const size_t count = GetShapes(batchBox, kMaxCandidateShapes, shapes, mask, staticOnly);
    for (size_t i = 0; i < count; ++i)
        GetAABB(boxes[i], *shapes[i]);
    return count;
}

size_t PhysXRaycast::BatchIntersect(const dynamic_array<BatchedRaycast>& raycasts, dynamic_array<BatchedRaycastResult>& results, uint32_t mask, bool staticOnly)
{
    // The results are the caller's: never written past their end.
    if (raycasts.empty() || results.empty())
        return 0;
    MinMaxAABB batchBox = ComputeBatchAABB(raycasts);
    const Vector3f growth(kBoxGrowth, kBoxGrowth, kBoxGrowth);
    batchBox = MinMaxAABB(batchBox.m_Min - growth, batchBox.m_Max + growth);

    dynamic_array<NxShape*> shapes(kMemTempAlloc);
    shapes.resize_uninitialized(kMaxCandidateShapes);
    dynamic_array<AABB> boxes(kMemTempAlloc);
    boxes.resize_uninitialized(kMaxCandidateShapes);
    const size_t count = BroadPhaseCulling(batchBox, shapes.data(), boxes.data(), mask, staticOnly);
    if (count == 0)
        return 0;

    size_t written = 0;
    for (size_t i = 0; i < raycasts.size() && written < results.size(); ++i)
    {
        const BatchedRaycast& segment = raycasts[i];
        if (!IntersectAny(segment, boxes.data(), count))
            continue;
        const Vector3f path = segment.end - segment.start;
        const float length = Magnitude(path);
        if (!(length > kShortestSegment))
            continue;
        HitInfo hit;
        if (Intersect(Ray(segment.start, path / length), length, shapes.data(), boxes.data(), count, hit))
            results[written++] = BatchedRaycastResult((uint32_t)i, hit);
    }
    return written;
}

bool PhysXRaycast::Intersect(const Ray& ray, float maxDistance, NxShape* const* shapes, const AABB* boxes, size_t count, HitInfo& hit)
{
    const Vector3f halfPath = ray.GetDirection() * (maxDistance * 0.5f);
    const Vector3f growth(kBoxGrowth, kBoxGrowth, kBoxGrowth);
    const AABB segmentBox(ray.GetOrigin() + halfPath, Abs(halfPath) + growth);
    NxRay kitRay;
    kitRay.orig = ray.GetOrigin();
    kitRay.dir = ray.GetDirection();
    float bestSqrDistance = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < count; ++i)
    {
        if (shapes[i] == nullptr || !IntersectAABBAABBInclusive(segmentBox, boxes[i]))
            continue;
        NxRaycastHit kitHit;
        Lock();
        const bool found = shapes[i]->raycast(kitRay, maxDistance, NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL, kitHit, false);
        Unlock();
        if (!found)
            continue;
        const float sqrDistance = SqrMagnitude(kitHit.worldImpact - ray.GetOrigin());
        if (!(sqrDistance < bestSqrDistance))
            continue;
        // Triggers and shapes without a collider let the ray pass.
        const Collider* collider = static_cast<const Collider*>(shapes[i]->userData);
        if (collider == nullptr || collider->GetIsTrigger())
            continue;
        FillHitInfo(*collider, kitHit.worldImpact, kitHit.worldNormal, hit);
        bestSqrDistance = sqrDistance;
    }
    return bestSqrDistance != std::numeric_limits<float>::infinity();
}

bool PhysXRaycast::Raycast(const Ray& ray, float maxDistance, int layerMask, HitInfo& hit)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    RaycastHit raycastHit;
    if (manager == nullptr || !manager->Raycast(ray, maxDistance, raycastHit, layerMask))
        return false;
    if (raycastHit.collider == nullptr)
        return false;
    FillHitInfo(*raycastHit.collider, raycastHit.point, raycastHit.normal, hit);
    return true;
}
