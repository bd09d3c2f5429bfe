// BoxCollider: its sizes through the scale, its pose through its centre, the fit to the game
// object's bounds, and the box skeleton of continuous collision.
#include "Runtime/Dynamics/BoxCollider.h"

#include "External/PhysicsKit/NxShape.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/ObjectBounds.h"
#include "Runtime/Graphics/Transform.h"

// The box has zero size until Reset, SmartReset or loaded data gives it one. The kit shape is
// requested later, in Create.
BoxCollider::BoxCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Size(0.0f, 0.0f, 0.0f)
    , m_Center(0.0f, 0.0f, 0.0f)
{
}

// Sets the fields alone, whereas SmartReset goes through the setters, which also update an
// existing shape.
void BoxCollider::Reset()
{
    Super::Reset();
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void BoxCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(*GetGameObjectPtr(), &bounds))
    {
        // m_Extent is half the size, so an extent of (0.5, 1, 0.5) gives a size of (1, 2, 1).
        SetSize(bounds.m_Extent * 2.0f);
        SetCenter(bounds.m_Center);
        return;
    }
    SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void BoxCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The kit would refuse the shape, and the box would collide with nothing.
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        CheckStoredFinite(*this, "m_Size", m_Size, Vector3f(1.0f, 1.0f, 1.0f));
        CheckStoredFinite(*this, "m_Center", m_Center, Vector3f::zero);
    }
    // A shape made earlier still has its old dimensions. Passing the fields through their own
    // setters brings it up to date with the loaded values.
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

Vector3f BoxCollider::GetGlobalExtents() const
{
    // Abs keeps the result non-negative under a mirroring scale: scale (2, 1, -1) and size (1, 3,
    // 4) give (1, 1.5, 2).
    return Abs(Scale(GetWorldScale(), m_Size) * 0.5f);
}

Vector3f BoxCollider::GetGlobalCenter() const
{
    return WorldPointOf(m_Center);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    // Stored before the shape is touched, because GetGlobalExtents reads m_Size. Without a shape
    // the value waits for Create.
    m_Size = size;
    if (m_Shape == nullptr)
        return;
    m_Shape->setDimensions(GetGlobalExtents());
    ShapeResized(true);
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    CenterChanged();
}

void BoxCollider::Create(const Rigidbody* ignoreRigidbody)
{
    Cleanup();
    NxBoxShapeDesc desc;
    desc.dimensions = GetGlobalExtents();
    // The centre enters the pose once the shape's place is known; here it lets the kit's
    // validity test refuse one that is not finite.
    desc.localPose.t = m_Center;
    FinalizeCreate(desc, true, ignoreRigidbody);
}

void BoxCollider::ScaleChanged()
{
    // Needs an existing shape, as m_Shape is used here without the null test that SetSize makes.
    m_Shape->setDimensions(GetGlobalExtents());
    ShapeResized(false);
}

bool BoxCollider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& rigidbodyTransform, Matrix4x4f& matrix)
{
    return GetRelativeToParentPositionAndRotationUtility(transform, rigidbodyTransform, m_Center, matrix);
}

void BoxCollider::TransformChanged(int changeMask)
{
    Collider::TransformChanged(changeMask);
    FollowTransformChange(changeMask);
}

void BoxCollider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(m_Center);
}

NxCCDSkeleton* BoxCollider::CreateCCDSkeleton(float scale)
{
    const Vector3f e = GetGlobalExtents() * scale;
    // The index spells out the corner: 4 stands for negative x, 2 for positive y, 1 for positive
    // z. Point 5 is thus (-x, -y, +z). Keep this order, since the triangles refer to it. The
    // corners lie around the origin, without m_Center.
    const Vector3f points[8] = {
        Vector3f(e.x, -e.y, -e.z), Vector3f(e.x, -e.y, e.z), Vector3f(e.x, e.y, -e.z), Vector3f(e.x, e.y, e.z),
        Vector3f(-e.x, -e.y, -e.z), Vector3f(-e.x, -e.y, e.z), Vector3f(-e.x, e.y, -e.z), Vector3f(-e.x, e.y, e.z),
    };
    // Two triangles for each face, beginning with the positive x face made of points 0 to 3.
    const uint32_t triangles[36] = {
        0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3,
        4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6,
    };
    return MakeCCDSkeleton(points, 8, triangles, 12);
}

IMPLEMENT_CLASS(BoxCollider)
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)

IMPLEMENT_REGISTER_CLASS(BoxCollider, nullptr, nullptr, nullptr)
