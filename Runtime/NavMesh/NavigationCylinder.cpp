// Fitting the navigation cylinder to a game object's local bounds.
#include "Runtime/NavMesh/NavigationCylinder.h"

#include <algorithm>

#include "Runtime/Filters/ObjectBounds.h"
#include "Runtime/Geometry/AABB.h"

namespace
{
const float kMinimumCylinderSize = 0.00001f;

// Comparisons are false for NaN, so a NaN ends as the lower bound.
float AtLeastMinimumCylinderSize(float value)
{
    return value >= kMinimumCylinderSize ? value : kMinimumCylinderSize;
}
}

NavigationCylinder FitNavigationCylinder(Korva::GameObject* gameObject)
{
    AABB bounds;
    if (gameObject == nullptr || !CalculateLocalAABB(*gameObject, &bounds))
        return NavigationCylinder { 0.5f, 2.0f, 0.0f };
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    const float top = c.y + e.y;
    return NavigationCylinder { AtLeastMinimumCylinderSize(std::max(c.x + e.x, c.z + e.z)), AtLeastMinimumCylinderSize(2.0f * top), top };
}
