// OcclusionArea's box in world space, its defaults and its registration.
#include "Runtime/Camera/OcclusionArea.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
// Gives null both without a game object and without a Transform on it. Callers then treat the
// area's own space as world space.
const Transform* AreaTransform(const OcclusionArea& area)
{
    Korva::GameObject* gameObject = area.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}
} // namespace

// The size starts at zero, so an area that was neither reset nor loaded has zero extents. Reset is
// what gives it the unit box.
OcclusionArea::OcclusionArea(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Size(Vector3f::zero)
    , m_Center(Vector3f::zero)
    , m_IsViewVolume(true)
{
}

void OcclusionArea::Reset()
{
    Super::Reset();
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    m_Center = Vector3f::zero;
    m_IsViewVolume = true;
}

Vector3f OcclusionArea::GetGlobalCenter() const
{
    const Transform* transform = AreaTransform(*this);
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

Vector3f OcclusionArea::GetGlobalExtents() const
{
    const Transform* transform = AreaTransform(*this);
    const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    // The absolute value keeps a mirrored axis usable: size 1 at scale -2 gives an extent of 1,
    // not -1. Only scale is applied, so the extents do not follow the object's rotation.
    return Vector3f(std::fabs(scale.x * m_Size.x * 0.5f), std::fabs(scale.y * m_Size.y * 0.5f), std::fabs(scale.z * m_Size.z * 0.5f));
}

void OcclusionArea::InitializeClass()
{
}

void OcclusionArea::CleanupClass()
{
}

IMPLEMENT_CLASS(OcclusionArea)
IMPLEMENT_OBJECT_SERIALIZE(OcclusionArea)

IMPLEMENT_REGISTER_CLASS(OcclusionArea, &OcclusionArea::InitializeClass, nullptr, &OcclusionArea::CleanupClass)
