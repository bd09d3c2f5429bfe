// Bounding spheres of points and of two spheres.
#include "Runtime/Geometry/Sphere.h"

#include <cmath>

namespace
{
// Centres closer than this give no usable direction between them.
const float kMinCenterDistance = 0.000001f;
} // namespace

// Compares squared lengths so that only the final radius needs a square root. With a count of 0
// the pointer is not read and the radius is 0.
void Sphere::Set(const Vector3f* points, uint32_t count)
{
    float maxSqrLength = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float sqrLength = SqrMagnitude(points[i]);
        if (sqrLength > maxSqrLength)
            maxSqrLength = sqrLength;
    }
    m_Center = Vector3f::zero;
    m_Radius = std::sqrt(maxSqrLength);
}

// Repeats the containment test and radius formula of MergeSpheres; change both together.
float MergeSpheresRadius(const Sphere& lhs, const Sphere& rhs)
{
    const float sqrDistance = SqrMagnitude(rhs.m_Center - lhs.m_Center);
    const float radiusDifference = rhs.m_Radius - lhs.m_Radius;
    // One sphere holds the other when the centre distance is at most the radius difference.
    // Squaring drops the sign, which then picks the larger sphere.
    if (radiusDifference * radiusDifference >= sqrDistance)
        return radiusDifference >= 0.0f ? rhs.m_Radius : lhs.m_Radius;
    return (lhs.m_Radius + std::sqrt(sqrDistance) + rhs.m_Radius) * 0.5f;
}

Sphere MergeSpheres(const Sphere& lhs, const Sphere& rhs)
{
    const Vector3f offset = rhs.m_Center - lhs.m_Center;
    const float sqrDistance = SqrMagnitude(offset);
    const float radiusDifference = rhs.m_Radius - lhs.m_Radius;
    if (radiusDifference * radiusDifference >= sqrDistance)
        return radiusDifference >= 0.0f ? rhs : lhs;

    const float distance = std::sqrt(sqrDistance);
    Sphere result(lhs.m_Center, (lhs.m_Radius + distance + rhs.m_Radius) * 0.5f);
    if (distance > kMinCenterDistance)
    {
        // Radii 1 and 3 at distance 6 give radius 5 and t = 8 / 12, so the centre moves 4 towards
        // rhs.
        const double t = ((double)radiusDifference + distance) / (2.0 * distance);
        result.m_Center += offset * (float)t;
    }
    return result;
}
