// Sphere: a centre and a radius, the bounding sphere of a set of points around the origin and
// the merge of two spheres into one that encloses both.
#pragma once

#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Sphere
{
public:
    Vector3f m_Center;
    float m_Radius;

    Sphere() = default;
    constexpr Sphere(const Vector3f& center, float radius) : m_Center(center), m_Radius(radius) {}

    const Vector3f& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }
    void Set(const Vector3f& center, float radius) { m_Center = center; m_Radius = radius; }
    // Centred on the origin, not on the points' centroid: the radius reaches the farthest point.
    void Set(const Vector3f* points, uint32_t count);
};

Sphere MergeSpheres(const Sphere& lhs, const Sphere& rhs);
float MergeSpheresRadius(const Sphere& lhs, const Sphere& rhs);
