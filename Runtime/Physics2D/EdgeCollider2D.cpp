// EdgeCollider2D: its default line, the fit to the game object's bounds, and its build: the points
// scaled and carried into the body's frame, screened like polygon paths, consecutive ones welded
// above Box2D's linear slop, then one two-sided edge fixture per segment. Box2D's chains collide
// on one side only, so a chain would let a ball fall through a ground line from below.
#include "Runtime/Physics2D/EdgeCollider2D.h"

#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/ObjectBounds.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Physics2D/ColliderPoints2D.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gEdgeColliderCreateProfile2D("Physics2D.EdgeColliderCreate", kProfilerPhysics);

// Consecutive points closer than this (squared) weld; it lies above the 0.005 that Box2D needs
// between the vertices of an edge.
const float kEdgeWeldDistanceSquared2D = 5.0249997e-5f;
// The alignment slack counted against the stack room of the kept points.
const size_t kEdgePointSlack2D = 23;

const Vector2f kDefaultEdgePoints2D[2] = { Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f) };
}

EdgeCollider2D::EdgeCollider2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Points(kMemPhysics)
{
    m_Points.assign(kDefaultEdgePoints2D, kDefaultEdgePoints2D + 2);
}

void EdgeCollider2D::Reset()
{
    Super::Reset();
    m_Points.assign(kDefaultEdgePoints2D, kDefaultEdgePoints2D + 2);
}

void EdgeCollider2D::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() == nullptr || !CalculateLocalAABB(*GetGameObjectPtr(), &bounds))
        return;
    if (bounds.m_Extent.x < kEdgeWeldDistanceSquared2D)
    {
        m_Points.assign(kDefaultEdgePoints2D, kDefaultEdgePoints2D + 2);
        return;
    }
    const Vector2f across[2] = { Vector2f(bounds.m_Center.x - bounds.m_Extent.x, bounds.m_Center.y), Vector2f(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.y) };
    m_Points.assign(across, across + 2);
    Rebuild();
}

bool EdgeCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    if (count < 2 || points == nullptr)
        return false;
    m_Points.assign(points, points + count);
    Rebuild();
    return true;
}

int EdgeCollider2D::GetShapeCount() const
{
    return GetFixtures().empty() ? 0 : 1;
}

size_t EdgeCollider2D::TransformPoints(const Matrix4x4f& matrix, const Vector2f& scale, b2Vec2* out) const
{
    return TransformColliderPoints2D(m_Points.data(), m_Points.size(), matrix, scale, kEdgeWeldDistanceSquared2D, out);
}

void EdgeCollider2D::Create(const Rigidbody2D* ignoreRigidbody)
{
    PROFILER_AUTO(gEdgeColliderCreateProfile2D, this);
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    if (!BeginCreate(ignoreRigidbody, body, matrix))
        return;
    // Stored data may hold fewer points than the setters allow.
    if (m_Points.size() < 2)
    {
        LeaveUnbuilt();
        return;
    }
    PointBuffer2D buffer;
    b2Vec2* points = buffer.Reserve(m_Points.size(), kEdgePointSlack2D, this);
    if (points == nullptr)
    {
        LeaveUnbuilt();
        return;
    }
    const size_t kept = TransformPoints(matrix, GetScale2D(), points);
    if (kept < 2)
    {
        LeaveUnbuilt();
        return;
    }
    dynamic_array<b2EdgeShape> edges(kMemTempAlloc);
    dynamic_array<b2Shape*> shapes(kMemTempAlloc);
    edges.resize_initialized(kept - 1);
    shapes.resize_uninitialized(kept - 1);
    for (size_t i = 0; i + 1 < kept; ++i)
    {
        edges[i].SetTwoSided(points[i], points[i + 1]);
        shapes[i] = &edges[i];
    }
    b2FixtureDef definition;
    FinalizeCreate(definition, body, &shapes);
}

IMPLEMENT_CLASS(EdgeCollider2D)
IMPLEMENT_OBJECT_SERIALIZE(EdgeCollider2D)

IMPLEMENT_REGISTER_CLASS(EdgeCollider2D, nullptr, nullptr, nullptr)
