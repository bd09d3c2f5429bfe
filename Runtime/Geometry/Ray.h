// Ray: an origin and a direction that the ray does not normalise; distances along it are in
// multiples of the direction's length.
#pragma once

#include "Runtime/Math/Vector3.h"

class Ray
{
public:
    Vector3f m_Origin;
    Vector3f m_Direction;

    Ray() = default;
    constexpr Ray(const Vector3f& origin, const Vector3f& direction) : m_Origin(origin), m_Direction(direction) {}

    const Vector3f& GetOrigin() const { return m_Origin; }
    const Vector3f& GetDirection() const { return m_Direction; }
    void SetOrigin(const Vector3f& origin) { m_Origin = origin; }
    void SetDirection(const Vector3f& direction) { m_Direction = direction; }
    Vector3f GetPoint(float t) const { return m_Origin + m_Direction * t; }

    // To the whole line, behind the origin included; undefined for a zero direction.
    float SqrDistToPoint(const Vector3f& point) const;
};
