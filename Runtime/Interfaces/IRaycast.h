// IRaycast: batched and single raycasts against the physics world, installed by the physics
// module, with the box tests its implementations share.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector3.h"

class Ray;
class AABB;
class MinMaxAABB;

// What a raycast hit: the point and surface normal of the impact, the collider, and the
// collider's rigidbody (the collider itself when it has none).
struct HitInfo
{
    Vector3f intersection;
    Vector3f normal;
    int colliderInstanceID;
    int rigidBodyOrColliderInstanceID;
};

struct BatchedRaycast
{
    BatchedRaycast() = default;
    BatchedRaycast(uint32_t value, const Vector3f& from, const Vector3f& to) : userData(value), start(from), end(to) {}

    uint32_t userData;
    Vector3f start;
    Vector3f end;
};

// A segment of a batch that hit: its place in the batch (not its user data) and the hit.
struct BatchedRaycastResult
{
    BatchedRaycastResult() = default;
    BatchedRaycastResult(uint32_t segmentIndex, const HitInfo& hit) : index(segmentIndex), hitInfo(hit) {}

    uint32_t index;
    HitInfo hitInfo;
};

class IRaycast
{
public:
    // The nearest hits of a batch of segments against the colliders on the mask (static ones
    // only when asked), written from the start of the results in segment order, at most as many
    // as the results hold (one per segment when they hold as many as the batch); the number
    // written. May run on several threads at once, between physics steps.
    virtual size_t BatchIntersect(const dynamic_array<BatchedRaycast>& raycasts, dynamic_array<BatchedRaycastResult>& results, uint32_t mask, bool staticOnly) = 0;
    virtual bool Raycast(const Ray& ray, float maxDistance, int layerMask, HitInfo& hit) = 0;

    static MinMaxAABB ComputeBatchAABB(const dynamic_array<BatchedRaycast>& raycasts);
    static bool IntersectAny(const BatchedRaycast& raycast, const AABB* boxes, size_t boxCount);
    static bool IntersectAny(const Ray& ray, float distance, const AABB* boxes, size_t boxCount);
};

IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* raycast);
