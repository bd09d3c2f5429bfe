// The raycast service over the physics kit: its installation, the batches' broad phase, box
// tests and shape raycasts under the lightweight lock, and the single ray of the lens flares.
#include "Runtime/Dynamics/PhysXRaycast.h"

#include <cmath>
#include <cstring>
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
#include "Runtime/Geometry/Ray.h"

namespace
{
PhysXRaycast* gPhysXRaycast = nullptr;

// Boxes grow by this on every side, so that flat shapes and segments still have volume.
const float kBoxGrowth = 1e-5f;
// Segments this short or shorter have no direction to cast along.
const float kShortestSegment = 1e-6f;

// Four boxes' bounds side by side, compared at once.
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t LaneMask __attribute__((vector_size(16)));
const size_t kLanes = 4;

Lanes Splat(float value)
{
    return Lanes { value, value, value, value };
}

Lanes Load(const float* values)
{
    Lanes lanes;
    std::memcpy(&lanes, values, sizeof(lanes));
    return lanes;
}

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

size_t PhysXRaycast::BroadPhaseCulling(const MinMaxAABB& batchBox, Candidates& candidates, uint32_t mask, bool staticOnly) const
{
    candidates.count = GetShapes(batchBox, kMaxCandidateShapes, candidates.shapes, mask, staticOnly);
    for (size_t i = 0; i < candidates.count; ++i)
    {
        AABB& box = candidates.boxes[i];
        GetAABB(box, *candidates.shapes[i]);
        for (int axis = 0; axis < 3; ++axis)
        {
            candidates.bounds[axis][i] = box.m_Center[axis] - box.m_Extent[axis];
            candidates.bounds[axis + 3][i] = box.m_Center[axis] + box.m_Extent[axis];
        }
    }
    // The rows are read four at a time: the places after the last candidate meet nothing.
    for (size_t i = candidates.count; i % kLanes != 0; ++i)
        for (int axis = 0; axis < 3; ++axis)
        {
            candidates.bounds[axis][i] = std::numeric_limits<float>::infinity();
            candidates.bounds[axis + 3][i] = -std::numeric_limits<float>::infinity();
        }
    return candidates.count;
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
    dynamic_array<float> bounds(kMemTempAlloc);
    bounds.resize_uninitialized(6 * kMaxCandidateShapes);
    Candidates candidates { shapes.data(), boxes.data(), {}, 0 };
    for (int row = 0; row < 6; ++row)
        candidates.bounds[row] = bounds.data() + row * kMaxCandidateShapes;
    if (BroadPhaseCulling(batchBox, candidates, mask, staticOnly) == 0)
        return 0;

    // The search tests the segment's box against every candidate's before any raycast, so a
    // segment whose box meets none costs it a pass over the boxes and nothing more: one pass
    // serves for both that test and the search.
    size_t written = 0;
    for (size_t i = 0; i < raycasts.size() && written < results.size(); ++i)
    {
        const BatchedRaycast& segment = raycasts[i];
        const Vector3f path = segment.end - segment.start;
        const float length = Magnitude(path);
        if (!(length > kShortestSegment))
            continue;
        HitInfo hit;
        if (Intersect(Ray(segment.start, path / length), length, candidates, hit))
            results[written++] = BatchedRaycastResult((uint32_t)i, hit);
    }
    return written;
}

bool PhysXRaycast::Intersect(const Ray& ray, float maxDistance, const Candidates& candidates, HitInfo& hit)
{
    const Vector3f halfPath = ray.GetDirection() * (maxDistance * 0.5f);
    const Vector3f growth(kBoxGrowth, kBoxGrowth, kBoxGrowth);
    const Vector3f centre = ray.GetOrigin() + halfPath;
    const Vector3f extent = Abs(halfPath) + growth;
    const Vector3f low = centre - extent;
    const Vector3f high = centre + extent;
    // Which candidates' boxes meet the segment's (inclusive), four at a time, as bits.
    uint64_t touches[kMaxCandidateShapes / 64] = {};
    const float* const* bounds = candidates.bounds;
    const Lanes lowX = Splat(low.x), lowY = Splat(low.y), lowZ = Splat(low.z);
    const Lanes highX = Splat(high.x), highY = Splat(high.y), highZ = Splat(high.z);
    for (size_t i = 0; i < candidates.count; i += kLanes)
    {
        const LaneMask meets = (Load(bounds[0] + i) <= highX) & (Load(bounds[3] + i) >= lowX) & (Load(bounds[1] + i) <= highY) & (Load(bounds[4] + i) >= lowY)
            & (Load(bounds[2] + i) <= highZ) & (Load(bounds[5] + i) >= lowZ);
        const uint64_t lanes = (uint64_t)(meets[0] & 1) | (uint64_t)(meets[1] & 1) << 1 | (uint64_t)(meets[2] & 1) << 2 | (uint64_t)(meets[3] & 1) << 3;
        touches[i / 64] |= lanes << (i % 64);
    }

    NxRay kitRay;
    kitRay.orig = ray.GetOrigin();
    kitRay.dir = ray.GetDirection();
    float bestSqrDistance = std::numeric_limits<float>::infinity();
    // The candidates in order, those whose boxes meet the segment's alone.
    for (size_t word = 0; word * 64 < candidates.count; ++word)
    {
        for (uint64_t bits = touches[word]; bits != 0; bits &= bits - 1)
        {
            NxShape* shape = candidates.shapes[word * 64 + (size_t)__builtin_ctzll(bits)];
            if (shape == nullptr)
                continue;
            NxRaycastHit kitHit;
            Lock();
            const bool found = shape->raycast(kitRay, maxDistance, NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL, kitHit, false);
            Unlock();
            if (!found)
                continue;
            const float sqrDistance = SqrMagnitude(kitHit.worldImpact - ray.GetOrigin());
            if (!(sqrDistance < bestSqrDistance))
                continue;
            // Triggers and shapes without a collider let the ray pass.
            const Collider* collider = static_cast<const Collider*>(shape->userData);
            if (collider == nullptr || collider->GetIsTrigger())
                continue;
            FillHitInfo(*collider, kitHit.worldImpact, kitHit.worldNormal, hit);
            bestSqrDistance = sqrDistance;
        }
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
