// Plane: a normal and d, with signed distance normal·p + d; points with a non-negative distance
// are on the inner (kept) side, so frustum planes point into the frustum.
#pragma once

#include "Runtime/Math/Vector3.h"

class Plane
{
public:
    // Need not be of unit length; distances are then scaled by its length.
    Vector3f normal;
    float d;

    Plane() = default;
    constexpr Plane(const Vector3f& inNormal, float inD) : normal(inNormal), d(inD) {}
    constexpr Plane(float a, float b, float c, float inD) : normal(a, b, c), d(inD) {}

    void SetABCD(float a, float b, float c, float inD) { normal.Set(a, b, c); d = inD; }
    void SetNormalAndPosition(const Vector3f& inNormal, const Vector3f& point) { normal = inNormal; d = -Dot(inNormal, point); }
    const Vector3f& GetNormal() const { return normal; }
    float GetDistanceToPoint(const Vector3f& point) const { return Dot(normal, point) + d; }
};
