// Intersection tests with their tolerances and their treatment of touching.
#include "Runtime/Geometry/Intersection.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Geometry/TriTriIntersect.h"
#include "Runtime/Math/Vector4.h"

#include <cmath>
#include <cstring>

namespace
{
// Determinants and plane denominators below this count as parallel.
const float kParallelEpsilon = 0.000001f;
const float kFloatMax = 3.40282347e+38f;

// A NaN bound (0 × infinity, an origin on a face of a slab the ray runs along) keeps the running
// value, so it never narrows the interval.
inline float MinKeepingRunning(float bound, float running) { return bound < running ? bound : running; }
inline float MaxKeepingRunning(float bound, float running) { return bound > running ? bound : running; }

// Distance plus projected radius below zero: the whole box lies on the plane's outer side.
inline bool IsBoxOutsidePlane(const AABB& aabb, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    const float distance = Dot(n, aabb.m_Center) + plane.d;
    // The box's reach along the normal. For normal (1, 0, 0), d = 0, centre x = -2 and extent 1
    // the sum is -1, outside; with centre x = -1 it is 0 and the touching box is kept.
    const float radius = std::fabs(n.x) * aabb.m_Extent.x + std::fabs(n.y) * aabb.m_Extent.y + std::fabs(n.z) * aabb.m_Extent.z;
    return distance + radius < 0.0f;
}

// Squared distance at parameters (s, t) of the triangle's plane.
inline float TriangleSqrDistance(float s, float t, float A, float B, float C, float P, float Q, float F)
{
    return s * (A * s + B * t + 2.0f * P) + t * (B * s + C * t + 2.0f * Q) + F;
}
} // namespace

bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float* outNear, float* outFar)
{
    const Vector3f& direction = ray.GetDirection();
    // A zero direction is a point, not a ray: the slabs would report it at infinite distance.
    if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f)
        return false;

    // The interval starts as the whole line and each slab narrows it. From the origin along +x, a
    // box at x = 5 with extent 1 leaves 4 to 6.
    float nearDistance = -Vector3f::infinity;
    float farDistance = Vector3f::infinity;
    for (int axis = 0; axis < 3; ++axis)
    {
        // A zero component gives an infinite inverse. With the origin strictly between the faces
        // the bounds are opposite infinities and nothing narrows; outside, both share a sign, and
        // another axis's finite bound or the sign test rejects the ray.
        const float inverse = 1.0f / direction[axis];
        const float offset = aabb.m_Center[axis] - ray.GetOrigin()[axis];
        const float extent = aabb.m_Extent[axis];
        const float t1 = (offset - extent) * inverse;
        const float t2 = (offset + extent) * inverse;
        if (t1 > t2)
        {
            farDistance = MinKeepingRunning(t1, farDistance);
            nearDistance = MaxKeepingRunning(t2, nearDistance);
        }
        else
        {
            farDistance = MinKeepingRunning(t2, farDistance);
            nearDistance = MaxKeepingRunning(t1, nearDistance);
        }
        if (nearDistance > farDistance || farDistance < 0.0f)
            return false;
    }
    // Components so small that their inverses overflow leave the entry at infinity.
    if (nearDistance == Vector3f::infinity)
        return false;

    *outNear = nearDistance;
    *outFar = farDistance;
    // The entry is negative when the ray starts inside the box. A miss leaves both outputs
    // untouched.
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float* outNear)
{
    float nearDistance, farDistance;
    if (!IntersectRayAABB(ray, aabb, &nearDistance, &farDistance))
        return false;
    *outNear = nearDistance;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& aabb)
{
    float nearDistance, farDistance;
    return IntersectRayAABB(ray, aabb, &nearDistance, &farDistance);
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* outT)
{
    const Vector3f edge1 = b - a;
    const Vector3f edge2 = c - a;
    const Vector3f p = Cross(ray.GetDirection(), edge2);
    const float det = Dot(edge1, p);
    // The absolute value lets the ray hit from either side. A triangle with no area also has a
    // zero determinant and ends here.
    if (std::fabs(det) < kParallelEpsilon)
        return false;

    const float invDet = 1.0f / det;
    const Vector3f s = ray.GetOrigin() - a;
    // u and v are the weights of b and c at the hit point, and borders count as inside. For a =
    // (0,0,0), b = (1,0,0), c = (0,1,0) and a ray from (0.25, 0.25, -1) along +z, det is -1, u and
    // v are 0.25 and t is 1.
    const float u = Dot(s, p) * invDet;
    if (u < 0.0f || u > 1.0f)
        return false;

    const Vector3f q = Cross(s, edge1);
    const float v = Dot(ray.GetDirection(), q) * invDet;
    if (v < 0.0f || u + v > 1.0f)
        return false;

    const float t = Dot(edge2, q) * invDet;
    if (t < 0.0f)
        return false;
    *outT = t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, &t);
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* outT)
{
    const float denominator = Dot(plane.normal, ray.GetDirection());
    if (std::fabs(denominator) < kParallelEpsilon)
        return false;
    // Solves the plane equation for t. The value is stored even when it is negative and the call
    // returns false; a parallel ray stores nothing. A start on the plane gives 0, also a miss.
    const float t = (-Dot(plane.normal, ray.GetOrigin()) - plane.d) / denominator;
    *outT = t;
    return t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& start, const Vector3f& end, const Plane& plane, Vector3f* outPoint)
{
    // Left at full length, so t is the fraction of the segment and 0 to 1 includes both ends. A
    // segment lying in the plane has a zero denominator and reports no hit.
    const Vector3f direction = end - start;
    const float denominator = Dot(plane.normal, direction);
    if (std::fabs(denominator) < kParallelEpsilon)
        return false;
    const float t = (-Dot(plane.normal, start) - plane.d) / denominator;
    if (t < 0.0f || t > 1.0f)
        return false;
    *outPoint = start + direction * t;
    return true;
}

namespace
{
// Where the ray passes the sphere's centre: the distance along it to the closest approach and the
// squared distance it misses the centre by. False when the sphere lies behind the ray's origin
// and does not hold it.
bool RayPassesSphere(const Ray& ray, const Sphere& sphere, float& closestApproach, float& sqrMiss, float& sqrRadius)
{
    const Vector3f toCenter = sphere.GetCenter() - ray.GetOrigin();
    closestApproach = Dot(toCenter, ray.GetDirection());
    const float sqrDistance = Dot(toCenter, toCenter);
    sqrRadius = sphere.GetRadius() * sphere.GetRadius();
    // sqrMiss stays unset on this path, so callers must test the result before reading it.
    if (closestApproach < 0.0f && sqrDistance > sqrRadius)
        return false;
    // Pythagoras, which needs a direction of unit length. A centre 5 ahead and 3 aside gives 34 -
    // 25 = 9.
    sqrMiss = sqrDistance - closestApproach * closestApproach;
    return true;
}
}

bool IntersectRaySphere(const Ray& ray, const Sphere& sphere)
{
    float closestApproach, sqrMiss, sqrRadius;
    return RayPassesSphere(ray, sphere, closestApproach, sqrMiss, sqrRadius) && sqrMiss <= sqrRadius;
}

bool IntersectRaySphere(const Ray& ray, const Sphere& sphere, float* outEntry, float* outExit)
{
    float closestApproach, sqrMiss, sqrRadius;
    if (!RayPassesSphere(ray, sphere, closestApproach, sqrMiss, sqrRadius) || sqrMiss > sqrRadius)
        return false;
    // The test above keeps the root's argument from going negative. Radius 5 and sqrMiss 9 give 4,
    // so a closest approach of 5 yields 1 and 9. The entry is negative when the ray starts inside.
    const float halfChord = std::sqrt(sqrRadius - sqrMiss);
    *outEntry = closestApproach - halfChord;
    *outExit = closestApproach + halfChord;
    return true;
}

bool IntersectAABBAABB(const AABB& lhs, const AABB& rhs)
{
    // Separation on one axis is enough. The negated less-than makes touching boxes, and NaN
    // coordinates, count as apart: centres 2 apart with extents 1 and 1 fail 2 < 2.
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(lhs.m_Center[axis] - rhs.m_Center[axis]) < lhs.m_Extent[axis] + rhs.m_Extent[axis]))
            return false;
    return true;
}

bool IntersectAABBSphere(const AABB& aabb, const Sphere& sphere)
{
    return CalculateSqrDistance(sphere.GetCenter(), aabb) < sphere.GetRadius() * sphere.GetRadius();
}

bool IntersectAABBSphereInclusive(const AABB& aabb, const Sphere& sphere)
{
    return CalculateSqrDistance(sphere.GetCenter(), aabb) <= sphere.GetRadius() * sphere.GetRadius();
}

bool IntersectSphereSphere(const Sphere& lhs, const Sphere& rhs)
{
    const float radiusSum = lhs.GetRadius() + rhs.GetRadius();
    // Comparing squares avoids a root. Radii 1 and 2 with centres 3 apart give 9 < 9, a miss here
    // and a hit in the inclusive form.
    return SqrMagnitude(lhs.GetCenter() - rhs.GetCenter()) < radiusSum * radiusSum;
}

bool IntersectSphereSphereInclusive(const Sphere& lhs, const Sphere& rhs)
{
    const float radiusSum = lhs.GetRadius() + rhs.GetRadius();
    return SqrMagnitude(lhs.GetCenter() - rhs.GetCenter()) <= radiusSum * radiusSum;
}

bool IntersectSphereTriangle(const Sphere& sphere, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f& center = sphere.GetCenter();
    const float sqrRadius = sphere.GetRadius() * sphere.GetRadius();
    // A corner inside the sphere settles the test early, also for triangles without area, which
    // the region search below cannot divide by.
    if (SqrMagnitude(center - b) <= sqrRadius || SqrMagnitude(center - c) <= sqrRadius || SqrMagnitude(center - a) <= sqrRadius)
        return true;

    // Closest point of the triangle by the region of its parameters (s, t) in the triangle's plane.
    const Vector3f edge0 = b - a;
    const Vector3f edge1 = c - a;
    const Vector3f offset = a - center;
    const float A = Dot(edge0, edge0);
    const float B = Dot(edge0, edge1);
    const float C = Dot(edge1, edge1);
    const float P = Dot(edge0, offset);
    const float Q = Dot(edge1, offset);
    const float F = Dot(offset, offset);
    // s and t are still multiplied by det, so the region can be chosen by signs alone, without
    // dividing by a determinant that may be zero.
    const float det = std::fabs(A * C - B * B);
    const float s = B * Q - C * P;
    const float t = B * P - A * Q;

    // Nearest on edge a–b (t = 0) or edge a–c (s = 0), clamped to its ends.
    auto edgeAB = [&]() { return P >= 0.0f ? F : (-P >= A ? A + 2.0f * P + F : F - P * P / A); };
    // The unclamped parameter is -Q / C. At or below 0 a is nearest, at or above 1 c is; in
    // between, C = 4, Q = -2, F = 5 gives 5 - 4 / 4 = 4.
    auto edgeAC = [&]() { return Q >= 0.0f ? F : (-Q >= C ? C + 2.0f * Q + F : F - Q * Q / C); };

    float sqrDistance;
    // On a's side of the line through b and c, so only the interior and the two edges from a can
    // hold the nearest point.
    if (s + t <= det)
    {
        if (s < 0.0f)
        {
            if (t < 0.0f && P < 0.0f)
                sqrDistance = -P >= A ? A + 2.0f * P + F : F - P * P / A;
            else
                sqrDistance = edgeAC();
        }
        else if (t < 0.0f)
        {
            sqrDistance = edgeAB();
        }
        else if (det == 0.0f)
        {
            // Only a triangle without area gets here, with s and t both zero. The largest float
            // replaces a 0 / 0 and reads as too far away.
            sqrDistance = kFloatMax;
        }
        else
        {
            sqrDistance = TriangleSqrDistance(s / det, t / det, A, B, C, P, Q, F);
        }
    }
    else
    {
        const float denominator = A - 2.0f * B + C;
        if (s < 0.0f)
        {
            const double m0 = (double)B + P;
            const double m1 = (double)C + Q;
            // Past corner c. m1 > m0 means the distance falls when moving from c towards b, so the
            // point is on edge b–c with s = n / denominator; otherwise it is on a–c, clamped as in
            // edgeAC.
            if (m1 > m0)
            {
                const double n = m1 - m0;
                if (n >= denominator)
                    sqrDistance = A + 2.0f * P + F;
                else
                {
                    const float ratio = (float)(n / denominator);
                    sqrDistance = TriangleSqrDistance(ratio, 1.0f - ratio, A, B, C, P, Q, F);
                }
            }
            else if (m1 <= 0.0)
                sqrDistance = C + 2.0f * Q + F;
            else if (Q >= 0.0f)
                sqrDistance = F;
            else
                sqrDistance = F - Q * Q / C;
        }
        else if (t < 0.0f)
        {
            const double m0 = (double)B + Q;
            const double m1 = (double)A + P;
            // The same choice at corner b: the distance falls towards c, so ratio is now t and s
            // is 1 - ratio.
            if (m1 > m0)
            {
                const double n = m1 - m0;
                if (n >= denominator)
                    sqrDistance = C + 2.0f * Q + F;
                else
                {
                    const float ratio = (float)(n / denominator);
                    sqrDistance = TriangleSqrDistance(1.0f - ratio, ratio, A, B, C, P, Q, F);
                }
            }
            else if (m1 <= 0.0)
                sqrDistance = A + 2.0f * P + F;
            else if (P >= 0.0f)
                sqrDistance = F;
            else
                sqrDistance = F - P * P / A;
        }
        else
        {
            // Beyond edge b–c alone: n / denominator is s, so 0 or less ends at c and 1 or more
            // ends at b.
            const float n = C + Q - B - P;
            if (n <= 0.0f)
                sqrDistance = C + 2.0f * Q + F;
            else if (n >= denominator)
                sqrDistance = A + 2.0f * P + F;
            else
                sqrDistance = TriangleSqrDistance(n / denominator, 1.0f - n / denominator, A, B, C, P, Q, F);
        }
    }
    // Rounding can push a tiny squared distance just below zero, so its size is compared. Touching
    // counts.
    return sqrRadius >= std::fabs(sqrDistance);
}

bool IntersectAABBFrustum(const AABB& aabb, const Plane* planes, uint32_t planeMask)
{
    for (int i = 0; i < 32; ++i)
    {
        const uint32_t bit = 1u << i;
        // Once the bit exceeds the mask no higher bit can be set: mask 5 tests planes 0 and 2 and
        // stops at bit 8. An empty mask accepts the box.
        if (bit > planeMask)
            break;
        if ((planeMask & bit) != 0 && IsBoxOutsidePlane(aabb, planes[i]))
            return false;
    }
    // A box near a corner can be outside the volume yet not wholly beyond one plane, so true means
    // it may be inside.
    return true;
}

bool IntersectAABBPlaneBounds(const AABB& aabb, const Plane* planes, int planeCount)
{
    for (int i = 0; i < planeCount; ++i)
        if (IsBoxOutsidePlane(aabb, planes[i]))
            return false;
    return true;
}

bool IntersectAABBFrustumFull(const AABB& aabb, const Plane planes[6])
{
    return IntersectAABBPlaneBounds(aabb, planes, 6);
}

namespace
{
// Four floats in one register; element-wise arithmetic rounds exactly like the scalar code.
typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));

// Four planes by component, with the normals' magnitudes. Unused lanes hold a zero plane, whose
// distance and radius are zero (or NaN): never below zero, so it never rejects a box.
struct PlaneQuad
{
    Float4 nx, ny, nz, d, ax, ay, az;
};

// Room for 32 planes on the stack; longer lists take the scalar path.
const int kMaxPlaneQuads = 8;

inline bool AnyLane(Int4 mask)
{
    uint64_t halves[2];
    memcpy(halves, &mask, sizeof(halves));
    return (halves[0] | halves[1]) != 0;
}
}

int32_t CollectAABBsInsidePlanes(const AABB* boxes, int32_t count, const Plane* planes, int planeCount, int32_t* outIndices)
{
    const int quadCount = planeCount > 0 ? (planeCount + 3) / 4 : 0;
    int32_t passed = 0;
    if (quadCount > kMaxPlaneQuads)
    {
        for (int32_t i = 0; i < count; ++i)
            if (IntersectAABBPlaneBounds(boxes[i], planes, planeCount))
                outIndices[passed++] = i;
        return passed;
    }

    PlaneQuad quads[kMaxPlaneQuads] = {};
    for (int i = 0; i < planeCount; ++i)
    {
        PlaneQuad& quad = quads[i / 4];
        const Plane& plane = planes[i];
        quad.nx[i % 4] = plane.normal.x;
        quad.ny[i % 4] = plane.normal.y;
        quad.nz[i % 4] = plane.normal.z;
        quad.d[i % 4] = plane.d;
        quad.ax[i % 4] = std::fabs(plane.normal.x);
        quad.ay[i % 4] = std::fabs(plane.normal.y);
        quad.az[i % 4] = std::fabs(plane.normal.z);
    }
    // The sums keep IsBoxOutsidePlane's order: ((x + y) + z) + d for the distance, ((x + y) + z)
    // for the radius, then distance + radius. Every box's index is written, and the count
    // advances only past the boxes inside.
    const Float4 zero = {};
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector3f& center = boxes[i].m_Center;
        const Vector3f& extent = boxes[i].m_Extent;
        Int4 outside = {};
        for (int q = 0; q < quadCount; ++q)
        {
            const PlaneQuad& quad = quads[q];
            const Float4 distance = quad.nx * center.x + quad.ny * center.y + quad.nz * center.z + quad.d;
            const Float4 radius = quad.ax * extent.x + quad.ay * extent.y + quad.az * extent.z;
            outside |= distance + radius < zero;
        }
        // outIndices needs room for count entries even if few boxes pass. With only box 1 of three
        // inside, slot 0 gets 0 then 1, slot 1 gets 2, and 1 is returned.
        outIndices[passed] = i;
        passed += AnyLane(outside) ? 0 : 1;
    }
    return passed;
}

bool TestPlanesAABB(const Plane* planes, int planeCount, const AABB& aabb)
{
    uint32_t mask = 0;
    if (planeCount == 6)
        mask = 63;
    else
        for (int i = 0; i < planeCount; ++i)
            mask |= 1u << (i % 32);
    // Three planes build mask 7, six use 63, and none gives 0, which accepts any box.
    return IntersectAABBFrustum(aabb, planes, mask);
}

float PointDistanceToFrustum(const Vector4f& point, const Plane* planes, int planeCount)
{
    if (planeCount <= 0)
        return 0.0f;
    const Vector3f position(point.x, point.y, point.z);
    float best = -Vector3f::infinity;
    for (int i = 0; i < planeCount; ++i)
    {
        const float distance = planes[i].GetDistanceToPoint(position);
        if (distance > best && distance < 0.0f)
            best = distance;
    }
    // best is the negative distance nearest zero: -2 and -5 give 2, the shallowest breach rather
    // than the full distance to the volume. A point on or inside every plane gives 0.
    return best == -Vector3f::infinity ? 0.0f : -best;
}

bool IntersectTriTri(const Vector3f& a0, const Vector3f& a1, const Vector3f& a2, const Vector3f& b0, const Vector3f& b1,
    const Vector3f& b2, Vector3f* outSegmentStart, Vector3f* outSegmentEnd, bool* outCoplanar)
{
    int coplanar = 0;
    float start[3] = { outSegmentStart->x, outSegmentStart->y, outSegmentStart->z };
    float end[3] = { outSegmentEnd->x, outSegmentEnd->y, outSegmentEnd->z };
    // Passing the address of x relies on the three components lying next to each other as floats.
    const int hit = tri_tri_intersect_with_isectline(&a0.x, &a1.x, &a2.x, &b0.x, &b1.x, &b2.x, &coplanar, start, end);
    *outCoplanar = coplanar != 0;
    // Coplanar triangles have no single crossing line, so the caller's segment keeps its old
    // values then, as on a miss.
    if (hit && !coplanar)
    {
        outSegmentStart->Set(start[0], start[1], start[2]);
        outSegmentEnd->Set(end[0], end[1], end[2]);
    }
    return hit != 0;
}
