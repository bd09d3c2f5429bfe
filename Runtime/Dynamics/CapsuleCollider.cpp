// CapsuleCollider: its radius and segment through the scale, its pose through its centre and
// direction (a static one moves its actor), its bounds, the fit to the game object's bounds and
// the skeleton of continuous collision.
#include "Runtime/Dynamics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxShape.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/ObjectBounds.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
const float kHalfSqrt2 = 0.70710678f;

// Turns the kit capsule's Y axis onto the local axis of the direction. Y itself is turned half
// way round X, which keeps the axis.
Quaternionf DirectionRotation(int direction)
{
    switch (direction)
    {
    case 0:
        return Quaternionf(0.0f, 0.0f, kHalfSqrt2, kHalfSqrt2);
    case 2:
        return Quaternionf(kHalfSqrt2, 0.0f, 0.0f, kHalfSqrt2);
    default:
        return Quaternionf(1.0f, 0.0f, 0.0f, -4.371139e-8f);
    }
}
}

CapsuleCollider::CapsuleCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Radius(0.5f)
    , m_Height(1.0f)
    , m_Direction(1)
    , m_Center(0.0f, 0.0f, 0.0f)
{
}

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CapsuleCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(*GetGameObjectPtr(), &bounds))
    {
        SetRadius(std::max(bounds.m_Extent.x, bounds.m_Extent.z));
        SetHeight(bounds.m_Extent.y * 2.0f);
        SetCenter(bounds.m_Center);
        return;
    }
    SetRadius(0.5f);
    SetHeight(1.0f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void CapsuleCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The kit would refuse the shape, and the capsule would collide with nothing.
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        CheckStoredFinite(*this, "m_Radius", m_Radius, 0.5f);
        CheckStoredFinite(*this, "m_Height", m_Height, 1.0f);
        CheckStoredFinite(*this, "m_Center", m_Center, Vector3f::zero);
    }
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        TransformChanged(kColliderCenterChanged);
    }
    Super::AwakeFromLoad(mode);
}

void CapsuleCollider::GetGlobalExtents(float& radius, float& segment) const
{
    // The height always takes the y scale and the radius the larger of x and z, whatever the
    // direction.
    const Vector3f scale = Abs(GetWorldScale());
    const float scaledRadius = std::max(scale.x, scale.z) * m_Radius;
    const float scaledHeight = std::max(kMinimumSize, std::fabs(scale.y * m_Height));
    radius = std::max(scaledRadius, kMinimumSize);
    segment = std::max(scaledHeight - 2.0f * scaledRadius, kMinimumSize);
}

Vector3f CapsuleCollider::GetGlobalCenter() const
{
    return WorldPointOf(m_Center);
}

Matrix4x4f CapsuleCollider::CalculateTransform() const
{
    Transform* transform = GetTransformPtr();
    Matrix4x4f pose;
    const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity;
    pose.SetTR(GetGlobalCenter(), rotation * DirectionRotation(m_Direction));
    return pose;
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    // The full height stays: a new radius changes the segment too.
    float worldRadius, segment;
    GetGlobalExtents(worldRadius, segment);
    m_Shape->setRadius(worldRadius);
    m_Shape->setHeight(segment);
    ShapeResized(true);
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    if (m_Shape == nullptr)
        return;
    float worldRadius, segment;
    GetGlobalExtents(worldRadius, segment);
    m_Shape->setHeight(segment);
    ShapeResized(true);
}

void CapsuleCollider::SetDirection(int direction)
{
    m_Direction = direction;
    TransformChanged(kColliderCenterChanged);
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    CenterChanged();
}

void CapsuleCollider::Create(const Rigidbody* ignoreRigidbody)
{
    Cleanup();
    NxCapsuleShapeDesc desc;
    GetGlobalExtents(desc.radius, desc.height);
    // The centre enters the pose once the shape's place is known; here it lets the kit's
    // validity test refuse one that is not finite.
    desc.localPose.t = m_Center;
    FinalizeCreate(desc, true, ignoreRigidbody);
}

void CapsuleCollider::ScaleChanged()
{
    float worldRadius, segment;
    GetGlobalExtents(worldRadius, segment);
    m_Shape->setRadius(worldRadius);
    m_Shape->setHeight(segment);
    ShapeResized(false);
}

AABB CapsuleCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    float radius, segment;
    GetGlobalExtents(radius, segment);
    const Matrix4x4f pose = CalculateTransform();
    AABB bounds(pose.MultiplyPoint3(Vector3f(0.0f, -segment * 0.5f, 0.0f)), Vector3f(0.0f, 0.0f, 0.0f));
    bounds.Encapsulate(pose.MultiplyPoint3(Vector3f(0.0f, segment * 0.5f, 0.0f)));
    bounds.m_Extent += Vector3f(radius, radius, radius);
    return bounds;
}

bool CapsuleCollider::GetRelativeToParentPositionAndRotation(Transform&, Transform& rigidbodyTransform, Matrix4x4f& matrix)
{
    return RelativeToBody(rigidbodyTransform, CalculateTransform(), matrix);
}

void CapsuleCollider::TransformChanged(int changeMask)
{
    Collider::TransformChanged(changeMask);
    FollowTransformChange(changeMask);
}

void CapsuleCollider::FetchPoseFromTransform()
{
    if (m_Shape != nullptr)
        MoveStaticActorTo(CalculateTransform());
}

NxCCDSkeleton* CapsuleCollider::CreateCCDSkeleton(float scale)
{
    float radius, segment;
    GetGlobalExtents(radius, segment);
    const float c = radius * scale;
    const float h = segment * scale;
    const Vector3f points[10] = {
        Vector3f(0.0f, -(c + h), 0.0f), Vector3f(-c, -h, 0.0f), Vector3f(0.0f, -h, -c), Vector3f(c, -h, 0.0f), Vector3f(0.0f, -h, c),
        Vector3f(-c, h, 0.0f), Vector3f(0.0f, h, -c), Vector3f(c, h, 0.0f), Vector3f(0.0f, h, c), Vector3f(0.0f, c + h, 0.0f),
    };
    const uint32_t triangles[48] = {
        0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3,
        3, 7, 8, 3, 8, 4, 4, 8, 5, 4, 5, 1, 9, 6, 5, 9, 7, 6, 9, 8, 7, 9, 5, 8,
    };
    return MakeCCDSkeleton(points, 10, triangles, 16);
}

IMPLEMENT_CLASS(CapsuleCollider)
IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)

IMPLEMENT_REGISTER_CLASS(CapsuleCollider, nullptr, nullptr, nullptr)
