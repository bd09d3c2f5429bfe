// PhysXRaycast: the raycast service (IRaycast) that particle collision and lens flares use,
// installed by the physics manager's class initialisation. A batch takes one broad-phase query
// over the bounds of all its segments (at most 256 shapes), tests each segment's box against
// the candidates' boxes and raycasts the candidate shapes; the nearest hit on a collider that is
// not a trigger wins. Batches run on job workers, between physics steps: the kit's per-shape
// raycasts are serialised by a lightweight lock, everything else runs side by side.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Threads/Semaphore.h"

class AABB;
class MinMaxAABB;
class NxShape;

class PhysXRaycast final : public IRaycast
{
public:
    enum { kMaxCandidateShapes = 256 };

    size_t BatchIntersect(const dynamic_array<BatchedRaycast>& raycasts, dynamic_array<BatchedRaycastResult>& results, uint32_t mask, bool staticOnly) override;
    // The physics manager's scene raycast; neither locked nor filtered for triggers here.
    bool Raycast(const Ray& ray, float maxDistance, int layerMask, HitInfo& hit) override;

    // The two halves of the broad phase: a shape's world bounds as a box (half its size plus
    // 1e-5 on each axis), and the shapes (static ones only when asked) on the mask whose bounds
    // meet a box, at most the count given.
    static bool GetAABB(AABB& box, const NxShape& shape);
    static size_t GetShapes(const MinMaxAABB& box, size_t maxCount, NxShape** shapes, uint32_t mask, bool staticOnly);

    // Installs the service once; clean-up removes and frees the one it installed.
    static void InitializeClass();
    static void CleanupClass();

private:
    // A batch's candidate shapes and their boxes, the boxes also as six rows of bounds
    // (minimum x, y, z, maximum x, y, z) that a segment's box is tested against in one sweep.
    struct Candidates
    {
        NxShape** shapes;
        AABB* boxes;
        float* bounds[6];
        size_t count;
    };

    // The candidates of a batch box and their boxes; their number.
    size_t BroadPhaseCulling(const MinMaxAABB& batchBox, Candidates& candidates, uint32_t mask, bool staticOnly) const;
    // The nearest hit of the ray within the distance on a candidate collider that is not a
    // trigger.
    bool Intersect(const Ray& ray, float maxDistance, const Candidates& candidates, HitInfo& hit);

    // One thread inside a shape raycast at a time: the first to count up enters, later ones
    // wait for the one before to count down.
    void Lock();
    void Unlock();

    std::atomic<int32_t> m_LockCount { 0 };
    Semaphore m_LockSemaphore;
};
