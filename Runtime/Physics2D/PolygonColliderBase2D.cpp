// PolygonColliderBase2D: the decomposition of a polygon outline into Box2D polygons. Each path is
// scaled, carried into the body's frame, screened and welded; the tessellator merges its triangles
// into convex pieces of up to eight corners; each piece is welded again and kept only when
// b2PolygonShape::Set can build it, since Debian's Box2D keeps its assertions and would abort.
#include "Runtime/Physics2D/PolygonColliderBase2D.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <cfloat>
#include <cmath>

#include "External/Tessellator/Tessellator.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Physics2D/ColliderPoints2D.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gPolygonColliderCreateProfile2D("Physics2D.PolygonColliderCreate", kProfilerPhysics);
ProfilerInformation gPolygonColliderDecompositionProfile2D("Physics2D.PolygonColliderDecomposition", kProfilerPhysics);

// Box2D's linear slop, squared: a point this close to the last kept one is dropped.
const float kPolygonWeldDistanceSquared2D = 0.000025f;
// A hull edge this short (squared float epsilon) or shorter rejects the piece.
const float kPolygonEdgeLimitSquared2D = 1.4210855e-14f;
// A piece whose area is not larger is rejected.
const float kPolygonAreaLimit2D = 1.1920929e-7f;
// The alignment slack counted against the stack room of one path's points.
const size_t kPolygonPointSlack2D = 15;
// b2PolygonShape::Set first drops any point closer than half the linear slop to one it kept.
const float kBox2DPolygonWeldSquared2D = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);

float Cross2D(const b2Vec2& a, const b2Vec2& b)
{
    return a.x * b.y - a.y * b.x;
}
}

PolygonColliderBase2D::PolygonColliderBase2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

size_t PolygonColliderBase2D::TransformPoints(const Polygon2D::TPath& path, const Matrix4x4f& matrix, const Vector2f& scale, b2Vec2* out)
{
    return TransformColliderPoints2D(path.data(), path.size(), matrix, scale, kPolygonWeldDistanceSquared2D, out);
}

bool PolygonColliderBase2D::ValidatePolygonShape(const b2Vec2* points, int count)
{
    if (count < 3 || count > b2_maxPolygonVertices)
        return false;
    // What b2PolygonShape::Set keeps of the points before it wraps them.
    b2Vec2 unique[b2_maxPolygonVertices];
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        bool welded = false;
        for (int j = 0; j < n && !welded; ++j)
            welded = b2DistanceSquared(points[i], unique[j]) < kBox2DPolygonWeldSquared2D;
        if (!welded)
            unique[n++] = points[i];
    }
    if (n < 3)
        return false;

    // The convex hull by gift wrapping from the rightmost point (the lower one on a tie), as Box2D
    // wraps it. A hull that does not close within n points is no polygon Box2D can build.
    int start = 0;
    for (int i = 1; i < n; ++i)
        if (unique[i].x > unique[start].x || (unique[i].x == unique[start].x && unique[i].y < unique[start].y))
            start = i;
    int hull[b2_maxPolygonVertices];
    int hullCount = 0;
    for (int current = start;;)
    {
        if (hullCount == n)
            return false;
        hull[hullCount] = current;
        int next = 0;
        for (int j = 1; j < n; ++j)
        {
            if (next == current)
            {
                next = j;
                continue;
            }
            const b2Vec2 r = unique[next] - unique[current];
            const b2Vec2 v = unique[j] - unique[current];
            const float c = Cross2D(r, v);
            if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared()))
                next = j;
        }
        ++hullCount;
        current = next;
        if (next == start)
            break;
    }
    if (hullCount < 3)
        return false;

    for (int i = 0; i < hullCount; ++i)
        if ((unique[hull[(i + 1) % hullCount]] - unique[hull[i]]).LengthSquared() <= kPolygonEdgeLimitSquared2D)
            return false;

    // The area as the shoelace sums it, and as Box2D's centroid sums it from the first vertex.
    float area = 0.0f, areaFromFirst = 0.0f;
    const b2Vec2 origin = unique[hull[0]];
    for (int i = 0; i < hullCount; ++i)
    {
        const b2Vec2& a = unique[hull[i]];
        const b2Vec2& b = unique[hull[(i + 1) % hullCount]];
        area += a.x * b.y - a.y * b.x;
        areaFromFirst += 0.5f * Cross2D(a - origin, b - origin);
    }
    area *= 0.5f;
    if (!std::isfinite(area) || !std::isfinite(areaFromFirst))
        return false;
    return area > kPolygonAreaLimit2D && areaFromFirst > b2_epsilon;
}

bool PolygonColliderBase2D::ExtractConvexShapes(const Matrix4x4f& matrix, dynamic_array<b2PolygonShape>& pieces, dynamic_array<b2Shape*>& shapes)
{
    const Vector2f scale = GetScale2D();
    const Polygon2D::TPaths& paths = GetPoly().GetPaths();
    TESStesselator* tess = tessNewTess(nullptr);
    size_t handed = 0;
    for (size_t p = 0; p < paths.size(); ++p)
    {
        if (paths[p].size() <= 2)
            continue;
        PointBuffer2D buffer;
        b2Vec2* points = buffer.Reserve(paths[p].size(), kPolygonPointSlack2D, this);
        if (points == nullptr)
        {
            tessDeleteTess(tess);
            return false;
        }
        const size_t kept = TransformPoints(paths[p], matrix, scale, points);
        tessAddContour(tess, 2, points, (int)sizeof(b2Vec2), (int)kept);
        ++handed;
    }
    if (handed == 0 || !tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, b2_maxPolygonVertices, 2, nullptr) || tessGetElementCount(tess) == 0)
    {
        tessDeleteTess(tess);
        return false;
    }

    const int elementCount = tessGetElementCount(tess);
    const TESSindex* elements = tessGetElements(tess);
    const TESSreal* vertices = tessGetVertices(tess);
    pieces.clear();
    pieces.reserve((size_t)elementCount);
    shapes.reserve(shapes.size() + (size_t)elementCount);
    for (int e = 0; e < elementCount; ++e)
    {
        const TESSindex* corners = elements + (size_t)e * b2_maxPolygonVertices;
        b2Vec2 kept[b2_maxPolygonVertices];
        int keptCount = 0;
        for (int c = 0; c < b2_maxPolygonVertices && corners[c] != TESS_UNDEF; ++c)
        {
            const b2Vec2 corner(vertices[(size_t)corners[c] * 2], vertices[(size_t)corners[c] * 2 + 1]);
            if (keptCount != 0 && b2DistanceSquared(corner, kept[keptCount - 1]) <= kPolygonWeldDistanceSquared2D)
                continue;
            kept[keptCount++] = corner;
        }
        if (keptCount < 3 || !ValidatePolygonShape(kept, keptCount))
            continue;
        b2PolygonShape& piece = pieces.emplace_back();
        piece.Set(kept, keptCount);
        shapes.push_back(&piece);
    }
    tessDeleteTess(tess);
    return !shapes.empty();
}

void PolygonColliderBase2D::Create(const Rigidbody2D* ignoreRigidbody)
{
    PROFILER_AUTO(gPolygonColliderCreateProfile2D, this);
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    Cleanup();
    if (!HasActiveGameObject())
        return;
    // A first path that is no polygon builds nothing, whatever the later paths hold.
    const Polygon2D& polygon = GetPoly();
    if (polygon.GetPathCount() == 0 || polygon.GetPath(0).size() < 3)
        return;
    CalculateColliderTransformation(ignoreRigidbody, &body, &matrix);
    dynamic_array<b2PolygonShape> pieces(kMemTempAlloc);
    dynamic_array<b2Shape*> shapes(kMemTempAlloc);
    bool extracted;
    {
        PROFILER_AUTO(gPolygonColliderDecompositionProfile2D, this);
        extracted = ExtractConvexShapes(matrix, pieces, shapes);
    }
    if (!extracted)
    {
        LeaveUnbuilt();
        return;
    }
    b2FixtureDef definition;
    FinalizeCreate(definition, body, &shapes);
}

IMPLEMENT_ABSTRACT_CLASS(PolygonColliderBase2D)
IMPLEMENT_OBJECT_SERIALIZE(PolygonColliderBase2D)

IMPLEMENT_REGISTER_CLASS(PolygonColliderBase2D, nullptr, nullptr, nullptr)
