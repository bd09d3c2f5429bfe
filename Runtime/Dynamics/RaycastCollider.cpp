// RaycastCollider: its swept capsule's radius, height and pose from the stored segment and the
// Transform, moved without ever changing the body's mass, and fitted to the object's bounds.
#include "Runtime/Dynamics/RaycastCollider.h"

#include <algorithm>
#include <cmath>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxShape.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/ObjectBounds.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
// Half way round X: the kit capsule's Y axis onto the Transform's -Y.
const Quaternionf kSegmentTurn(1.0f, 0.0f, 0.0f, -4.371139e-8f);
const int kPoseChanged = kChangedPosition | kChangedRotation;
}

RaycastCollider::RaycastCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Center(0.0f, 0.0f, 0.0f)
    , m_Length(1.0f)
{
}

void RaycastCollider::InitializeClass()
{
}

void RaycastCollider::CleanupClass()
{
}

void RaycastCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Length = 1.0f;
}

void RaycastCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    const bool fitted = GetGameObjectPtr() != nullptr && CalculateLocalAABB(*GetGameObjectPtr(), &bounds);
    SetLength(fitted ? bounds.m_Extent.y : 1.0f);
    m_Center = fitted ? bounds.m_Center : Vector3f(0.0f, 0.0f, 0.0f);
    if (m_Shape != nullptr)
        TransformChanged(kPoseChanged);
}

void RaycastCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The stored values may have changed under a live shape.
    if (m_Shape != nullptr)
    {
        m_Shape->setHeight(GetGlobalLength());
        TransformChanged(kPoseChanged);
    }
    Super::AwakeFromLoad(mode);
}

Vector3f RaycastCollider::GetGlobalCenter() const
{
    return WorldPointOf(m_Center);
}

float RaycastCollider::GetGlobalLength() const
{
    return std::max(kMinimumSize, std::fabs(GetWorldScale().y * m_Length));
}

Matrix4x4f RaycastCollider::CalculateTransform() const
{
    Transform* transform = GetTransformPtr();
    const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity;
    Matrix4x4f pose;
    pose.SetTR(WorldPointOf(Vector3f(m_Center.x, m_Center.y - m_Length * 0.5f, m_Center.z)), rotation * kSegmentTurn);
    return pose;
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kPoseChanged);
}

void RaycastCollider::SetLength(float length)
{
    if (length == m_Length)
        return;
    m_Length = length;
    if (m_Shape == nullptr)
        return;
    m_Shape->setHeight(GetGlobalLength());
    ShapeResized(false);
    // The capsule sits at the segment's lower end, which the length moves.
    TransformChanged(kPoseChanged);
}

void RaycastCollider::Create(const Rigidbody* ignoreRigidbody)
{
    Cleanup();
    NxCapsuleShapeDesc desc;
    // Fixed here: switching the trigger flag later keeps it.
    desc.radius = m_IsTrigger ? kTriggerRadius : kMinimumSize;
    desc.height = GetGlobalLength();
    desc.flags = NX_SWEPT_SHAPE;
    FinalizeCreate(desc, true, ignoreRigidbody);
}

void RaycastCollider::ScaleChanged()
{
    m_Shape->setHeight(GetGlobalLength());
    ShapeResized(false);
}

bool RaycastCollider::GetRelativeToParentPositionAndRotation(Transform&, Transform& rigidbodyTransform, Matrix4x4f& matrix)
{
    return RelativeToBody(rigidbodyTransform, CalculateTransform(), matrix);
}

void RaycastCollider::TransformChanged(int changeMask)
{
    // No look for a new body on a parent change; the segment adds no mass, so the body's mass
    // update after a new pose finds what it had.
    FollowTransformChange(changeMask);
}

void RaycastCollider::FetchPoseFromTransform()
{
    if (m_Shape != nullptr)
        MoveStaticActorTo(CalculateTransform());
}

IMPLEMENT_CLASS(RaycastCollider)
IMPLEMENT_OBJECT_SERIALIZE(RaycastCollider)

IMPLEMENT_REGISTER_CLASS(RaycastCollider, &RaycastCollider::InitializeClass, nullptr, &RaycastCollider::CleanupClass)
