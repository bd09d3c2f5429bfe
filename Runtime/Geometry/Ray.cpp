// Ray queries that are not intersection tests.
#include "Runtime/Geometry/Ray.h"

float Ray::SqrDistToPoint(const Vector3f& point) const
{
    const float t = Dot(point - m_Origin, m_Direction) / Dot(m_Direction, m_Direction);
    return SqrMagnitude(point - GetPoint(t));
}
