// SphereCollider: its radius through the largest scale, its pose through its centre, its bounds,
// the fit to the game object's bounds and the octahedron skeleton of continuous collision.
#include "Runtime/Dynamics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "External/PhysicsKit/NxShape.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/ObjectBounds.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
}

SphereCollider::SphereCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Radius(0.5f)
    , m_Center(0.0f, 0.0f, 0.0f)
{
}

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

// The radius is the largest half extent of the local bounds, so extents of (1, 2, 0.5) give a
// radius of 2. The sphere then reaches the farthest faces of the bounds but not their corners.
// Without a game object, or when no bounds can be calculated, the sphere gets the constructor's
// values.
void SphereCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(*GetGameObjectPtr(), &bounds))
    {
        SetRadius(std::max(bounds.m_Extent.x, std::max(bounds.m_Extent.y, bounds.m_Extent.z)));
        SetCenter(bounds.m_Center);
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void SphereCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The kit would refuse the shape, and the sphere would collide with nothing.
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        // Both checks come before the setters below, so a replaced value and not the stored one
        // reaches a live shape.
        CheckStoredFinite(*this, "m_Radius", m_Radius, 0.5f);
        CheckStoredFinite(*this, "m_Center", m_Center, Vector3f::zero);
    }
    if (m_Shape != nullptr)
    {
        // Setting each field to itself looks idle, but the setters also carry the loaded values
        // into the existing kit shape.
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

// A sphere cannot be stretched per axis, so the largest absolute scale counts for all three:
// scales of (1, -3, 2) with a radius of 0.5 give 1.5. The outer fabs turns a negative radius
// positive, and the minimum keeps a zero scale or radius from giving the kit a sphere of no size.
float SphereCollider::GetScaledRadius() const
{
    const Vector3f scale = Abs(GetWorldScale());
    return std::max(std::fabs(std::max(scale.x, std::max(scale.y, scale.z)) * m_Radius), kMinimumSize);
}

Vector3f SphereCollider::GetGlobalCenter() const
{
    return WorldPointOf(m_Center);
}

void SphereCollider::SetRadius(float radius)
{
    // The field keeps the radius as given; only the kit's shape gets the scaled one. Without a
    // shape the value waits here until Create reads it.
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->setRadius(GetScaledRadius());
    ShapeResized(true);
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    CenterChanged();
}

void SphereCollider::Create(const Rigidbody* ignoreRigidbody)
{
    Cleanup();
    NxSphereShapeDesc desc;
    desc.radius = GetScaledRadius();
    // The centre enters the pose once the shape's place is known; here it lets the kit's
    // validity test refuse one that is not finite.
    desc.localPose.t = m_Center;
    FinalizeCreate(desc, true, ignoreRigidbody);
}

void SphereCollider::ScaleChanged()
{
    // The shape is used without a null test, so this may be called only while one exists. The
    // stored radius is untouched; just the scaled one is worked out again.
    m_Shape->setRadius(GetScaledRadius());
    ShapeResized(false);
}

AABB SphereCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    // The box is a cube about the world centre, so turning the object does not change its size. A
    // scaled radius of 1.5 at (0, 2, 0) spans (-1.5, 0.5, -1.5) to (1.5, 3.5, 1.5).
    const float radius = GetScaledRadius();
    return AABB(GetGlobalCenter(), Vector3f(radius, radius, radius));
}

bool SphereCollider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& rigidbodyTransform, Matrix4x4f& matrix)
{
    return GetRelativeToParentPositionAndRotationUtility(transform, rigidbodyTransform, m_Center, matrix);
}

void SphereCollider::TransformChanged(int changeMask)
{
    Collider::TransformChanged(changeMask);
    FollowTransformChange(changeMask);
}

void SphereCollider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(m_Center);
}

NxCCDSkeleton* SphereCollider::CreateCCDSkeleton(float scale)
{
    const float r = GetScaledRadius() * scale;
    const Vector3f points[6] = {
        Vector3f(0.0f, -r, 0.0f), Vector3f(-r, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, -r),
        Vector3f(r, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, r), Vector3f(0.0f, r, 0.0f),
    };
    // Point 0 is the bottom, 5 the top and 1 to 4 the ring between them. Four triangles join the
    // ring to each end, all wound so that their right-handed normals point outwards; reordering
    // the points means rewriting these indices too.
    const uint32_t triangles[24] = {
        0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4,
    };
    return MakeCCDSkeleton(points, 6, triangles, 8);
}

IMPLEMENT_CLASS(SphereCollider)
IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)

IMPLEMENT_REGISTER_CLASS(SphereCollider, nullptr, nullptr, nullptr)
