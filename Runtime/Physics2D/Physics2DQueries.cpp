// The 2D physics manager's queries: the Box2D callbacks that filter fixtures by trigger, layer and
// depth and report each collider once, the segment query under the ray and line queries (the
// colliders containing its start, then Box2D's ray cast along it), the 3-D ray met in each
// collider's plane, and the point, circle and rectangle overlaps over Box2D's AABB query.
#include "Runtime/Physics2D/Physics2DManager.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gRaycastProfile2D("Physics2D.Raycast", kProfilerPhysics);
ProfilerInformation gRaycastAllProfile2D("Physics2D.RaycastAll", kProfilerPhysics);
ProfilerInformation gLinecastProfile2D("Physics2D.Linecast", kProfilerPhysics);
ProfilerInformation gLinecastAllProfile2D("Physics2D.LinecastAll", kProfilerPhysics);
ProfilerInformation gGetRayIntersectionProfile2D("Physics2D.GetRayIntersection", kProfilerPhysics);
ProfilerInformation gGetRayIntersectionAllProfile2D("Physics2D.GetRayIntersectionAll", kProfilerPhysics);
ProfilerInformation gOverlapPointProfile2D("Physics2D.OverlapPoint", kProfilerPhysics);
ProfilerInformation gOverlapPointAllProfile2D("Physics2D.OverlapPointAll", kProfilerPhysics);
ProfilerInformation gOverlapCircleProfile2D("Physics2D.OverlapCircle", kProfilerPhysics);
ProfilerInformation gOverlapCircleAllProfile2D("Physics2D.OverlapCircleAll", kProfilerPhysics);
ProfilerInformation gOverlapAreaProfile2D("Physics2D.OverlapArea", kProfilerPhysics);
ProfilerInformation gOverlapAreaAllProfile2D("Physics2D.OverlapAreaAll", kProfilerPhysics);

// A ray of infinite distance is cast this far.
const float kInfiniteRayDistance2D = 100000.0f;
// Segments no longer than this (squared, 2^-46) are not cast: only their start is tested.
const float kMinimumSegmentLengthSquared2D = 1.4210855e-14f;
// Circles smaller than this are tested as their centre.
const float kPointCircleRadius2D = 0.00001f;
// A 3-D ray that changes depth by less than this crosses no collider plane.
const float kMinimumRayDepthChange2D = 0.000001f;

Transform* TransformOfQueriedCollider(const Collider2D& collider)
{
    Korva::GameObject* gameObject = collider.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

float DepthOfCollider(const Collider2D& collider)
{
    const Transform* transform = TransformOfQueriedCollider(collider);
    return transform != nullptr ? transform->GetPosition().z : 0.0f;
}

// What every callback asks of a fixture Box2D reports, in this order: a trigger only while queries
// hit triggers, a collider as its user data, on a game object of a layer in the mask, at a depth in
// the range. The depth range is normalised: infinite bounds become the largest floats, and a range
// given the other way round is swapped.
class QueryFilter2D
{
public:
    QueryFilter2D(int layerMask, float minDepth, float maxDepth)
        : m_LayerMask(layerMask)
    {
        if (minDepth == -INFINITY)
            minDepth = -FLT_MAX;
        if (maxDepth == INFINITY)
            maxDepth = FLT_MAX;
        if (!(maxDepth > minDepth))
            std::swap(minDepth, maxDepth);
        m_MinDepth = minDepth;
        m_MaxDepth = maxDepth;
        const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        m_HitTriggers = settings == nullptr || settings->GetRaycastsHitTriggers();
    }

    // The collider of an accepted fixture, with the depth of its Transform; null otherwise.
    Collider2D* Accept(b2Fixture& fixture, float& depth) const
    {
        if (fixture.IsSensor() && !m_HitTriggers)
            return nullptr;
        Collider2D* collider = reinterpret_cast<Collider2D*>(fixture.GetUserData().pointer);
        if (collider == nullptr)
            return nullptr;
        Korva::GameObject* gameObject = collider->GetGameObjectPtr();
        if (gameObject == nullptr || (gameObject->GetLayerMask() & m_LayerMask) == 0)
            return nullptr;
        const Transform* transform = gameObject->GetComponentT<Transform>();
        depth = transform != nullptr ? transform->GetPosition().z : 0.0f;
        if (!(m_MinDepth <= depth && depth <= m_MaxDepth))
            return nullptr;
        return collider;
    }

    int GetLayerMask() const { return m_LayerMask; }
    float GetMinDepth() const { return m_MinDepth; }
    float GetMaxDepth() const { return m_MaxDepth; }

private:
    int m_LayerMask;
    float m_MinDepth;
    float m_MaxDepth;
    bool m_HitTriggers;
};

// A collider found by an overlap query with the depth it was found at.
struct ColliderAtDepth2D
{
    Collider2D* collider;
    float depth;
};

struct ColliderHitsByDepthComparitor
{
    bool operator()(const ColliderAtDepth2D& a, const ColliderAtDepth2D& b) const { return a.depth < b.depth; }
};

// The part every overlap callback shares: a collider made of several fixtures is tested only until
// one of them passes (Box2D reports each fixture once, so only those can come twice).
class OverlapQuery2D : public b2QueryCallback
{
public:
    OverlapQuery2D(const QueryFilter2D& filter, dynamic_array<ColliderAtDepth2D>& found) : m_Filter(filter), m_Found(found) {}

    bool ReportFixture(b2Fixture* fixture) override
    {
        float depth;
        Collider2D* collider = m_Filter.Accept(*fixture, depth);
        if (collider == nullptr || (collider->GetFixtures().size() > 1 && AlreadyFound(collider)))
            return true;
        if (Overlaps(*fixture))
            m_Found.push_back(ColliderAtDepth2D { collider, depth });
        return true;
    }

    // The colliders found, by ascending depth, as the list or into the buffer.
    void SortByDepth() { std::sort(m_Found.begin(), m_Found.end(), ColliderHitsByDepthComparitor()); }

protected:
    virtual bool Overlaps(const b2Fixture& fixture) const = 0;

private:
    bool AlreadyFound(const Collider2D* collider) const
    {
        for (size_t i = 0; i < m_Found.size(); ++i)
            if (m_Found[i].collider == collider)
                return true;
        return false;
    }

    const QueryFilter2D& m_Filter;
    dynamic_array<ColliderAtDepth2D>& m_Found;
};

class OverlapPointQuery2D : public OverlapQuery2D
{
public:
    OverlapPointQuery2D(const QueryFilter2D& filter, const b2Vec2& point, dynamic_array<ColliderAtDepth2D>& found) : OverlapQuery2D(filter, found), m_Point(point) {}

protected:
    bool Overlaps(const b2Fixture& fixture) const override { return fixture.TestPoint(m_Point); }

private:
    b2Vec2 m_Point;
};

// Only the first child of a shape is tested; every fixture the engine builds has one child.
class OverlapCircleQuery2D : public OverlapQuery2D
{
public:
    OverlapCircleQuery2D(const QueryFilter2D& filter, const b2Vec2& centre, float radius, dynamic_array<ColliderAtDepth2D>& found)
        : OverlapQuery2D(filter, found)
        , m_PointMode(radius < kPointCircleRadius2D)
    {
        m_Circle.m_p = centre;
        m_Circle.m_radius = radius;
        m_Identity.SetIdentity();
    }

    b2AABB QueryBox() const
    {
        if (m_PointMode)
            return b2AABB { m_Circle.m_p, m_Circle.m_p };
        b2AABB box;
        m_Circle.ComputeAABB(&box, m_Identity, 0);
        return box;
    }

protected:
    bool Overlaps(const b2Fixture& fixture) const override
    {
        if (m_PointMode)
            return fixture.TestPoint(m_Circle.m_p);
        return b2TestOverlap(&m_Circle, 0, fixture.GetShape(), 0, m_Identity, fixture.GetBody()->GetTransform());
    }

private:
    b2CircleShape m_Circle;
    b2Transform m_Identity;
    bool m_PointMode;
};

class OverlapAreaQuery2D : public OverlapQuery2D
{
public:
    // The corners ordered per axis; the box keeps Box2D's polygon skin, so it reaches a little past
    // its corners.
    OverlapAreaQuery2D(const QueryFilter2D& filter, const b2Vec2& pointA, const b2Vec2& pointB, dynamic_array<ColliderAtDepth2D>& found)
        : OverlapQuery2D(filter, found)
    {
        m_Area.lowerBound.Set(std::min(pointA.x, pointB.x), std::min(pointA.y, pointB.y));
        m_Area.upperBound.Set(std::max(pointA.x, pointB.x), std::max(pointA.y, pointB.y));
        // SetAsBox gives the corners (min, min), (max, min), (max, max), (min, max) and, unlike
        // Set, accepts a box of no width or height.
        m_Box.SetAsBox(0.5f * (m_Area.upperBound.x - m_Area.lowerBound.x), 0.5f * (m_Area.upperBound.y - m_Area.lowerBound.y), m_Area.GetCenter(), 0.0f);
        m_Identity.SetIdentity();
    }

    const b2AABB& QueryBox() const { return m_Area; }

protected:
    bool Overlaps(const b2Fixture& fixture) const override
    {
        return b2TestOverlap(&m_Box, 0, fixture.GetShape(), 0, m_Identity, fixture.GetBody()->GetTransform());
    }

private:
    b2AABB m_Area;
    b2PolygonShape m_Box;
    b2Transform m_Identity;
};

// Runs an overlap query over its box: the colliders by ascending depth, into the list.
template<class Query>
int RunOverlapQuery(Query& query, const b2AABB& box, dynamic_array<ColliderAtDepth2D>& found, dynamic_array<Collider2D*>& colliders)
{
    colliders.clear();
    const b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return 0;
    world->QueryAABB(&query, box);
    query.SortByDepth();
    colliders.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i)
        colliders.push_back(found[i].collider);
    return (int)colliders.size();
}

// A point, centre or radius that is not finite finds nothing: Box2D's polygons would all contain
// a NaN point, since every comparison with it is false.
int CollectOverlapPoint(const QueryFilter2D& filter, const Vector2f& point, dynamic_array<Collider2D*>& colliders)
{
    colliders.clear();
    if (!IsFinite2D(point))
        return 0;
    dynamic_array<ColliderAtDepth2D> found(kMemTempAlloc);
    const b2Vec2 at(point.x, point.y);
    OverlapPointQuery2D query(filter, at, found);
    return RunOverlapQuery(query, b2AABB { at, at }, found, colliders);
}

int CollectOverlapCircle(const QueryFilter2D& filter, const Vector2f& centre, float radius, dynamic_array<Collider2D*>& colliders)
{
    colliders.clear();
    if (!IsFinite2D(centre) || !std::isfinite(radius))
        return 0;
    dynamic_array<ColliderAtDepth2D> found(kMemTempAlloc);
    OverlapCircleQuery2D query(filter, b2Vec2(centre.x, centre.y), radius, found);
    return RunOverlapQuery(query, query.QueryBox(), found, colliders);
}

int CollectOverlapArea(const QueryFilter2D& filter, const Vector2f& pointA, const Vector2f& pointB, dynamic_array<Collider2D*>& colliders)
{
    colliders.clear();
    if (!IsFinite2D(pointA) || !IsFinite2D(pointB))
        return 0;
    dynamic_array<ColliderAtDepth2D> found(kMemTempAlloc);
    OverlapAreaQuery2D query(filter, b2Vec2(pointA.x, pointA.y), b2Vec2(pointB.x, pointB.y), found);
    return RunOverlapQuery(query, query.QueryBox(), found, colliders);
}

// The first of the colliders found, into a caller's buffer.
int CopyColliders(const dynamic_array<Collider2D*>& found, Collider2D** colliders, int bufferSize)
{
    const int count = std::min((int)found.size(), bufferSize);
    for (int i = 0; i < count; ++i)
        colliders[i] = found[(size_t)i];
    return count;
}

int CopyHits(const dynamic_array<RaycastHit2D>& found, RaycastHit2D* hits, int bufferSize)
{
    const int count = std::min((int)found.size(), bufferSize);
    for (int i = 0; i < count; ++i)
        hits[i] = found[(size_t)i];
    return count;
}

// The segment query of every ray and line query: the colliders containing the start come first,
// with fraction 0 and the normal pointing back along the segment, then those Box2D's ray cast meets
// along the whole segment, each collider with its nearest hit; all of them then by fraction.
class Raycast2DQuery : public b2RayCastCallback
{
public:
    struct RaycastHitsByFractionComparitor
    {
        bool operator()(const RaycastHit2D& a, const RaycastHit2D& b) const { return a.fraction < b.fraction; }
    };

    Raycast2DQuery(const QueryFilter2D& filter, const Vector2f& start, const Vector2f& end, dynamic_array<RaycastHit2D>& hits)
        : m_Filter(filter), m_Start(start), m_End(end), m_Hits(hits), m_First(hits.size()), m_StartHitsEnd(hits.size())
    {
    }

    // Appends to the list; the number of hits appended.
    int Run()
    {
        const b2World* world = GetPhysics2DWorld();
        // Box2D's ray cast asserts on segments it cannot normalise: a point that is not finite
        // gives nothing.
        if (world == nullptr || !IsFinite2D(m_Start))
            return 0;
        const float dx = m_Start.x - m_End.x, dy = m_Start.y - m_End.y;
        const float lengthSquared = dx * dx + dy * dy;
        const bool castable = IsFinite2D(m_End) && lengthSquared > kMinimumSegmentLengthSquared2D && lengthSquared <= FLT_MAX;
        Vector2f backwards(0.0f, 0.0f);
        if (castable)
        {
            const float length = std::sqrt(lengthSquared);
            backwards = Vector2f(dx / length, dy / length);
        }

        dynamic_array<Collider2D*> containing(kMemTempAlloc);
        CollectOverlapPoint(m_Filter, m_Start, containing);
        for (size_t i = 0; i < containing.size(); ++i)
            m_Hits.push_back(RaycastHit2D { m_Start, backwards, 0.0f, containing[i] });
        m_StartHitsEnd = m_Hits.size();

        if (castable)
        {
            world->RayCast(this, b2Vec2(m_Start.x, m_Start.y), b2Vec2(m_End.x, m_End.y));
            std::sort(m_Hits.begin() + m_First, m_Hits.end(), RaycastHitsByFractionComparitor());
        }
        return (int)(m_Hits.size() - m_First);
    }

    // Every fixture along the segment: never clips the ray.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        float depth;
        Collider2D* collider = m_Filter.Accept(*fixture, depth);
        if (collider == nullptr)
            return -1.0f;
        // A collider hits again when it contains the start or has several fixtures.
        const size_t searchedEnd = collider->GetFixtures().size() > 1 ? m_Hits.size() : m_StartHitsEnd;
        for (size_t i = m_First; i < searchedEnd; ++i)
        {
            if (m_Hits[i].collider != collider)
                continue;
            if (fraction < m_Hits[i].fraction)
                m_Hits[i] = RaycastHit2D { Vector2f(point.x, point.y), Vector2f(normal.x, normal.y), fraction, collider };
            return 1.0f;
        }
        m_Hits.push_back(RaycastHit2D { Vector2f(point.x, point.y), Vector2f(normal.x, normal.y), fraction, collider });
        return 1.0f;
    }

private:
    const QueryFilter2D& m_Filter;
    Vector2f m_Start;
    Vector2f m_End;
    dynamic_array<RaycastHit2D>& m_Hits;
    size_t m_First;
    size_t m_StartHitsEnd;
};

Vector2f NormalizedDirection2D(const Vector2f& direction)
{
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    return length > 0.0f ? Vector2f(direction.x / length, direction.y / length) : direction;
}

// A ray as the segment query runs it; with an infinite distance the fractions become distances.
int CollectRaycast(const Vector2f& origin, const Vector2f& direction, float distance, const QueryFilter2D& filter, dynamic_array<RaycastHit2D>& hits)
{
    const Vector2f unit = NormalizedDirection2D(direction);
    const bool infinite = std::isinf(distance);
    const float castDistance = infinite ? kInfiniteRayDistance2D : distance;
    const Vector2f end(origin.x + unit.x * castDistance, origin.y + unit.y * castDistance);
    const size_t first = hits.size();
    Raycast2DQuery query(filter, origin, end, hits);
    const int count = query.Run();
    if (infinite)
        for (size_t i = first; i < hits.size(); ++i)
            hits[i].fraction *= kInfiniteRayDistance2D;
    return count;
}

// A hit of the 3-D ray with the depth of its collider.
struct RayHitAtDepth2D
{
    RaycastHit2D hit;
    float depth;
};

struct RayHitsByDepthComparitor
{
    bool operator()(const RayHitAtDepth2D& a, const RayHitAtDepth2D& b) const { return a.depth < b.depth; }
};

struct RayHitsByInverseDepthComparitor
{
    bool operator()(const RayHitAtDepth2D& a, const RayHitAtDepth2D& b) const { return a.depth > b.depth; }
};
}

int Physics2DManager::Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth, float maxDepth, RaycastHit2D* hits, int bufferSize)
{
    PROFILER_AUTO(gRaycastProfile2D, nullptr);
    if (bufferSize <= 0 || hits == nullptr)
        return 0;
    dynamic_array<RaycastHit2D> found(kMemTempAlloc);
    CollectRaycast(origin, direction, distance, QueryFilter2D(layerMask, minDepth, maxDepth), found);
    return CopyHits(found, hits, bufferSize);
}

int Physics2DManager::RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& hits)
{
    PROFILER_AUTO(gRaycastAllProfile2D, nullptr);
    return CollectRaycast(origin, direction, distance, QueryFilter2D(layerMask, minDepth, maxDepth), hits);
}

int Physics2DManager::Linecast(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth, RaycastHit2D* hits, int bufferSize)
{
    PROFILER_AUTO(gLinecastProfile2D, nullptr);
    if (bufferSize <= 0 || hits == nullptr)
        return 0;
    dynamic_array<RaycastHit2D> found(kMemTempAlloc);
    const QueryFilter2D filter(layerMask, minDepth, maxDepth);
    Raycast2DQuery(filter, start, end, found).Run();
    return CopyHits(found, hits, bufferSize);
}

int Physics2DManager::LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& hits)
{
    PROFILER_AUTO(gLinecastAllProfile2D, nullptr);
    const QueryFilter2D filter(layerMask, minDepth, maxDepth);
    return Raycast2DQuery(filter, start, end, hits).Run();
}

int Physics2DManager::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask, RaycastHit2D* hits, int bufferSize)
{
    PROFILER_AUTO(gGetRayIntersectionProfile2D, nullptr);
    if (bufferSize <= 0 || hits == nullptr)
        return 0;
    dynamic_array<RaycastHit2D> found(kMemTempAlloc);
    GetRayIntersectionAll(origin, direction, distance, layerMask, found);
    return CopyHits(found, hits, bufferSize);
}

int Physics2DManager::GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask, dynamic_array<RaycastHit2D>& hits)
{
    PROFILER_AUTO(gGetRayIntersectionAllProfile2D, nullptr);
    hits.clear();
    Vector3f unit = direction;
    const float length = Magnitude(direction);
    if (length != 0.0f)
        unit = direction / length;
    const bool infinite = std::isinf(distance);
    const float scale = infinite ? 1.0f : 1.0f / distance;
    const Vector3f end = origin + unit * (infinite ? kInfiniteRayDistance2D : distance);
    if (std::fabs(origin.z - end.z) < kMinimumRayDepthChange2D)
        return 0;

    // The colliders under the ray's path in the plane, at the depths it passes.
    dynamic_array<RaycastHit2D> planar(kMemTempAlloc);
    {
        PROFILER_AUTO(gLinecastAllProfile2D, nullptr);
        const QueryFilter2D filter(layerMask, origin.z, end.z);
        Raycast2DQuery(filter, Vector2f(origin.x, origin.y), Vector2f(end.x, end.y), planar).Run();
    }
    dynamic_array<RayHitAtDepth2D> byDepth(kMemTempAlloc);
    byDepth.reserve(planar.size());
    for (size_t i = 0; i < planar.size(); ++i)
        byDepth.push_back(RayHitAtDepth2D { planar[i], DepthOfCollider(*planar[i].collider) });
    if (end.z > origin.z)
        std::sort(byDepth.begin(), byDepth.end(), RayHitsByDepthComparitor());
    else
        std::sort(byDepth.begin(), byDepth.end(), RayHitsByInverseDepthComparitor());

    // Each kept where the ray, reaching the collider's plane, lies inside it.
    const Ray ray(origin, unit);
    for (size_t i = 0; i < byDepth.size(); ++i)
    {
        const RaycastHit2D& planarHit = byDepth[i].hit;
        float t;
        if (!IntersectRayPlane(ray, Plane(Vector3f(0.0f, 0.0f, 1.0f), -byDepth[i].depth), &t))
            continue;
        const Vector2f point(origin.x + unit.x * t, origin.y + unit.y * t);
        if (planarHit.collider->OverlapPoint(point))
            hits.push_back(RaycastHit2D { point, planarHit.normal, t * scale, planarHit.collider });
    }
    return (int)hits.size();
}

int Physics2DManager::OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth, Collider2D** colliders, int bufferSize)
{
    PROFILER_AUTO(gOverlapPointProfile2D, nullptr);
    if (bufferSize <= 0 || colliders == nullptr)
        return 0;
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    CollectOverlapPoint(QueryFilter2D(layerMask, minDepth, maxDepth), point, found);
    return CopyColliders(found, colliders, bufferSize);
}

int Physics2DManager::OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth, dynamic_array<Collider2D*>& colliders)
{
    PROFILER_AUTO(gOverlapPointAllProfile2D, nullptr);
    return CollectOverlapPoint(QueryFilter2D(layerMask, minDepth, maxDepth), point, colliders);
}

int Physics2DManager::OverlapCircle(const Vector2f& centre, float radius, int layerMask, float minDepth, float maxDepth, Collider2D** colliders, int bufferSize)
{
    PROFILER_AUTO(gOverlapCircleProfile2D, nullptr);
    if (bufferSize <= 0 || colliders == nullptr)
        return 0;
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    CollectOverlapCircle(QueryFilter2D(layerMask, minDepth, maxDepth), centre, radius, found);
    return CopyColliders(found, colliders, bufferSize);
}

int Physics2DManager::OverlapCircleAll(const Vector2f& centre, float radius, int layerMask, float minDepth, float maxDepth, dynamic_array<Collider2D*>& colliders)
{
    PROFILER_AUTO(gOverlapCircleAllProfile2D, nullptr);
    return CollectOverlapCircle(QueryFilter2D(layerMask, minDepth, maxDepth), centre, radius, colliders);
}

int Physics2DManager::OverlapArea(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth, float maxDepth, Collider2D** colliders, int bufferSize)
{
    PROFILER_AUTO(gOverlapAreaProfile2D, nullptr);
    if (bufferSize <= 0 || colliders == nullptr)
        return 0;
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    CollectOverlapArea(QueryFilter2D(layerMask, minDepth, maxDepth), pointA, pointB, found);
    return CopyColliders(found, colliders, bufferSize);
}

int Physics2DManager::OverlapAreaAll(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth, float maxDepth, dynamic_array<Collider2D*>& colliders)
{
    PROFILER_AUTO(gOverlapAreaAllProfile2D, nullptr);
    return CollectOverlapArea(QueryFilter2D(layerMask, minDepth, maxDepth), pointA, pointB, colliders);
}
