// Intersection tests between rays, segments, planes, boxes, spheres and triangles. Each test
// fixes whether touching counts; none allocates, logs or keeps state, so any thread may call.
#pragma once

#include <cmath>
#include <cstdint>

#include "Runtime/Geometry/AABB.h"

class Plane;
class Ray;
class Sphere;
class Vector3f;
class Vector4f;

// Slab test; near is negative when the origin is inside. A zero direction never hits.
bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float* outNear, float* outFar);
bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float* outNear);
bool IntersectRayAABB(const Ray& ray, const AABB& aabb);

// Hits from either side; edges, corners and a distance of 0 count.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* outT);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);

// True only for a hit strictly in front of the origin; t is written whenever the ray is not
// parallel to the plane, negative t included.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* outT);
// Both ends included; the point is written only on a hit.
bool IntersectSegmentPlane(const Vector3f& start, const Vector3f& end, const Plane& plane, Vector3f* outPoint);

// The direction must be of unit length.
bool IntersectRaySphere(const Ray& ray, const Sphere& sphere);
bool IntersectRaySphere(const Ray& ray, const Sphere& sphere, float* outEntry, float* outExit);

// The plain forms are strict (touching does not intersect), the Inclusive forms are not.
bool IntersectAABBAABB(const AABB& lhs, const AABB& rhs);
// Inline: the raycast service runs it for every segment and candidate of a batch.
inline bool IntersectAABBAABBInclusive(const AABB& lhs, const AABB& rhs)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(lhs.m_Center[axis] - rhs.m_Center[axis]) <= lhs.m_Extent[axis] + rhs.m_Extent[axis]))
            return false;
    return true;
}
bool IntersectAABBSphere(const AABB& aabb, const Sphere& sphere);
bool IntersectAABBSphereInclusive(const AABB& aabb, const Sphere& sphere);
bool IntersectSphereSphere(const Sphere& lhs, const Sphere& rhs);
bool IntersectSphereSphereInclusive(const Sphere& lhs, const Sphere& rhs);
bool IntersectSphereTriangle(const Sphere& sphere, const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Conservative culling: false only when one selected plane has the whole box on its outer side.
// Bit i of planeMask selects planes[i]; planes past index 31 cannot be named.
bool IntersectAABBFrustum(const AABB& aabb, const Plane* planes, uint32_t planeMask);
bool IntersectAABBPlaneBounds(const AABB& aabb, const Plane* planes, int planeCount);
bool IntersectAABBFrustumFull(const AABB& aabb, const Plane planes[6]);
// The indices of the boxes that IntersectAABBPlaneBounds accepts, ascending, into outIndices
// (room for count); returns how many. Four planes are tested at once and no box branches.
int32_t CollectAABBsInsidePlanes(const AABB* boxes, int32_t count, const Plane* planes, int planeCount, int32_t* outIndices);
// At most the first 32 planes take part.
bool TestPlanesAABB(const Plane* planes, int planeCount, const AABB& aabb);

// How far the point (w ignored) is outside the nearest plane it is outside of; 0 when inside all.
float PointDistanceToFrustum(const Vector4f& point, const Plane* planes, int planeCount);

// The segment is written only for triangles that cross and are not coplanar; coplanar is false
// whenever one triangle lies wholly on one side of the other's plane.
bool IntersectTriTri(const Vector3f& a0, const Vector3f& a1, const Vector3f& a2, const Vector3f& b0, const Vector3f& b1,
    const Vector3f& b2, Vector3f* outSegmentStart, Vector3f* outSegmentEnd, bool* outCoplanar);
