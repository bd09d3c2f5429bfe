// CircleCollider2D: its defaults and limits, the fit to the game object's bounds, and the circle
// it builds: the centre scaled and carried into the body's frame, the radius scaled by the larger
// scale component, so that a circle stays a circle covering the larger axis.
#include "Runtime/Physics2D/CircleCollider2D.h"

#include <box2d/b2_circle_shape.h>

#include <algorithm>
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
ProfilerInformation gCircleColliderCreateProfile2D("Physics2D.CircleColliderCreate", kProfilerPhysics);

const float kMinimumRadius2D = 0.0001f;
const float kMaximumRadius2D = 1000000.0f;
const float kDefaultRadius2D = 0.5f;

// A NaN passes the clamp unchanged.
float ClampRadius(float radius)
{
    return radius < kMinimumRadius2D ? kMinimumRadius2D : (radius > kMaximumRadius2D ? kMaximumRadius2D : radius);
}
}

CircleCollider2D::CircleCollider2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Radius(kDefaultRadius2D)
    , m_Center(0.0f, 0.0f)
{
}

void CircleCollider2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Box2D can build no circle of a radius or centre that is not finite: the collider would have none.
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        CheckStoredFinite(*this, "m_Radius", m_Radius, kDefaultRadius2D);
        CheckStoredFinite(*this, "m_Center.x", m_Center.x, 0.0f);
        CheckStoredFinite(*this, "m_Center.y", m_Center.y, 0.0f);
    }
    Super::AwakeFromLoad(mode);
}

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_Radius = kDefaultRadius2D;
    m_Center = Vector2f(0.0f, 0.0f);
}

void CircleCollider2D::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(*GetGameObjectPtr(), &bounds))
    {
        m_Radius = ClampRadius(std::max(bounds.m_Extent.x, bounds.m_Extent.y));
        m_Center = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
        return;
    }
    m_Radius = kDefaultRadius2D;
    m_Center = Vector2f(0.0f, 0.0f);
}

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // A stored NaN, which the clamp keeps, is no radius at all.
    m_Radius = std::isnan(m_Radius) ? kDefaultRadius2D : ClampRadius(m_Radius);
    if (!IsFinite2D(m_Center))
        m_Center = Vector2f(0.0f, 0.0f);
}

void CircleCollider2D::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = ClampRadius(radius);
    // A collider that should have fixtures but could not build them (a NaN radius) builds again
    // with the new one.
    if (!GetFixtures().empty() || IsActiveAndEnabled())
        Rebuild();
}

void CircleCollider2D::SetCenter(const Vector2f& center)
{
    if (center.x == m_Center.x && center.y == m_Center.y)
        return;
    m_Center = center;
    Rebuild();
}

void CircleCollider2D::Create(const Rigidbody2D* ignoreRigidbody)
{
    PROFILER_AUTO(gCircleColliderCreateProfile2D, this);
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    if (!BeginCreate(ignoreRigidbody, body, matrix))
        return;
    const Vector2f scale = GetScale2D();
    const Vector2f centre = ToBodyFrame(matrix, scale, m_Center);
    const float radius = ClampRadius(std::max(std::fabs(scale.x), std::fabs(scale.y)) * m_Radius);
    if (!IsFinite2D(centre) || !std::isfinite(radius))
    {
        LeaveUnbuilt();
        return;
    }
    b2CircleShape circle;
    circle.m_p.Set(centre.x, centre.y);
    circle.m_radius = radius;
    FinalizeCreate(circle, body);
}

IMPLEMENT_CLASS(CircleCollider2D)
IMPLEMENT_OBJECT_SERIALIZE(CircleCollider2D)

IMPLEMENT_REGISTER_CLASS(CircleCollider2D, nullptr, nullptr, nullptr)
