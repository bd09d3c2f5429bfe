// Inside the physics kit layer only: the ray tests that queries and mesh shapes share, in the
// library's vector type.
#pragma once

#include <algorithm>
#include <cmath>

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxTriangleMesh.h"

// The part [start, end] of the stretch [0, length] of a path whose points lie in the box.
inline bool NxClipToBox(const btVector3& origin, const btVector3& direction, float length, const btVector3& min, const btVector3& max, float& start, float& end)
{
    start = 0.0f;
    end = length;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (std::fabs(direction[axis]) < 1e-12f)
        {
            if (origin[axis] < min[axis] || origin[axis] > max[axis])
                return false;
            continue;
        }
        float near = (min[axis] - origin[axis]) / direction[axis];
        float far = (max[axis] - origin[axis]) / direction[axis];
        if (near > far)
            std::swap(near, far);
        start = std::max(start, near);
        end = std::min(end, far);
    }
    return start <= end;
}

// Where a ray (unit direction) enters the front of a triangle: the side its winding a, b, c faces,
// the normal being (b - a) x (c - a). Points on the edges count, so that a ray between two
// triangles of a mesh meets one of them.
inline bool NxRayFrontTriangle(const btVector3& origin, const btVector3& direction, const btVector3& a, const btVector3& b, const btVector3& c, NxMeshRaycastHit& hit)
{
    const float kEdgeTolerance = 1e-6f;
    const btVector3 edge1 = b - a;
    const btVector3 edge2 = c - a;
    const btVector3 across = direction.cross(edge2);
    // The determinant is minus the normal's component along the ray: positive for a front face.
    const float determinant = edge1.dot(across);
    if (!(determinant > 0.0f))
        return false;
    const float inverse = 1.0f / determinant;
    const btVector3 offset = origin - a;
    const float u = offset.dot(across) * inverse;
    if (u < -kEdgeTolerance || u > 1.0f + kEdgeTolerance)
        return false;
    const btVector3 up = offset.cross(edge1);
    const float v = direction.dot(up) * inverse;
    if (v < -kEdgeTolerance || u + v > 1.0f + kEdgeTolerance)
        return false;
    const float distance = edge2.dot(up) * inverse;
    if (!(distance >= 0.0f) || !std::isfinite(distance))
        return false;
    hit.distance = distance;
    hit.normal = FromBullet(edge1.cross(edge2).normalized());
    hit.faceID = 0;
    hit.u = u;
    hit.v = v;
    return true;
}
