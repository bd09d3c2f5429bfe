// BoxCollider2D: its defaults and limits, the fit to the game object's bounds, and the box it
// builds: the centre scaled and carried into the body's frame, the half-extents from the scaled
// size (a negative scale mirrors the centre, not the size), at the angle of the collider's frame.
#include "Runtime/Physics2D/BoxCollider2D.h"

#include <box2d/b2_polygon_shape.h>

#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/ObjectBounds.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gBoxColliderCreateProfile2D("Physics2D.BoxColliderCreate", kProfilerPhysics);

const float kMinimumBoxSize2D = 0.0001f;
// The half-extent of a box narrower than the minimum size.
const float kMinimumBoxHalfExtent2D = 0.00005f;

// Raised to the minimum; a NaN becomes the minimum too.
float RaiseBoxSize(float size)
{
    return size >= kMinimumBoxSize2D ? size : kMinimumBoxSize2D;
}

float HalfExtent(float extent)
{
    return extent < kMinimumBoxSize2D ? kMinimumBoxHalfExtent2D : extent * 0.5f;
}
}

BoxCollider2D::BoxCollider2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Size(1.0f, 1.0f)
    , m_Center(0.0f, 0.0f)
{
}

void BoxCollider2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Box2D can build no box of a size or centre that is not finite: the collider would have none.
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        CheckStoredFinite(*this, "m_Size.x", m_Size.x, 1.0f);
        CheckStoredFinite(*this, "m_Size.y", m_Size.y, 1.0f);
        CheckStoredFinite(*this, "m_Center.x", m_Center.x, 0.0f);
        CheckStoredFinite(*this, "m_Center.y", m_Center.y, 0.0f);
    }
    Super::AwakeFromLoad(mode);
}

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(1.0f, 1.0f);
    m_Center = Vector2f(0.0f, 0.0f);
}

void BoxCollider2D::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(*GetGameObjectPtr(), &bounds))
    {
        m_Size = Vector2f(bounds.m_Extent.x * 2.0f, bounds.m_Extent.y * 2.0f);
        m_Center = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
        return;
    }
    m_Size = Vector2f(1.0f, 1.0f);
    m_Center = Vector2f(0.0f, 0.0f);
}

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsFinite2D(m_Size))
        m_Size = Vector2f(1.0f, 1.0f);
    else
        m_Size = Vector2f(RaiseBoxSize(m_Size.x), RaiseBoxSize(m_Size.y));
    if (!IsFinite2D(m_Center))
        m_Center = Vector2f(0.0f, 0.0f);
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    if (size.x == m_Size.x && size.y == m_Size.y)
        return;
    m_Size = Vector2f(RaiseBoxSize(size.x), RaiseBoxSize(size.y));
    Rebuild();
}

void BoxCollider2D::SetCenter(const Vector2f& center)
{
    if (center.x == m_Center.x && center.y == m_Center.y)
        return;
    m_Center = center;
    Rebuild();
}

void BoxCollider2D::Create(const Rigidbody2D* ignoreRigidbody)
{
    PROFILER_AUTO(gBoxColliderCreateProfile2D, this);
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    if (!BeginCreate(ignoreRigidbody, body, matrix))
        return;
    const Vector2f scale = GetScale2D();
    const Vector2f offset = ToBodyFrame(matrix, scale, m_Center);
    Quaternionf rotation;
    MatrixToQuaternion(matrix, rotation);
    const float angle = QuaternionToEuler(rotation).z;
    const float halfWidth = HalfExtent(std::fabs(scale.x * m_Size.x));
    const float halfHeight = HalfExtent(std::fabs(scale.y * m_Size.y));
    if (!IsFinite2D(offset) || !std::isfinite(angle) || !std::isfinite(halfWidth) || !std::isfinite(halfHeight))
    {
        LeaveUnbuilt();
        return;
    }
    b2PolygonShape box;
    box.SetAsBox(halfWidth, halfHeight, b2Vec2(offset.x, offset.y), angle);
    FinalizeCreate(box, body);
}

IMPLEMENT_CLASS(BoxCollider2D)
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider2D)

IMPLEMENT_REGISTER_CLASS(BoxCollider2D, nullptr, nullptr, nullptr)
