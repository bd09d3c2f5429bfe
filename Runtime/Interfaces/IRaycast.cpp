// The box tests that every raycast implementation shares: the bounds of a batch and whether a
// segment's box touches any of a list of boxes.
#include "Runtime/Interfaces/IRaycast.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"

MinMaxAABB IRaycast::ComputeBatchAABB(const dynamic_array<BatchedRaycast>& raycasts)
{
    MinMaxAABB bounds;
    for (size_t i = 0; i < raycasts.size(); ++i)
    {
        bounds.Encapsulate(raycasts[i].start);
        bounds.Encapsulate(raycasts[i].end);
    }
    return bounds;
}

bool IRaycast::IntersectAny(const BatchedRaycast& raycast, const AABB* boxes, size_t boxCount)
{
    const AABB segmentBox((raycast.start + raycast.end) * 0.5f, Abs(raycast.end - raycast.start) * 0.5f);
    for (size_t i = 0; i < boxCount; ++i)
        if (IntersectAABBAABBInclusive(segmentBox, boxes[i]))
            return true;
    return false;
}

bool IRaycast::IntersectAny(const Ray& ray, float distance, const AABB* boxes, size_t boxCount)
{
    const BatchedRaycast segment(0, ray.GetOrigin(), ray.GetOrigin() + ray.GetDirection() * distance);
    return IntersectAny(segment, boxes, boxCount);
}
