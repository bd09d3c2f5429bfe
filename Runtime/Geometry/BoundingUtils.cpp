// Frustum, sphere and light-hull geometry of shadow rendering and light culling.
#include "Runtime/Geometry/BoundingUtils.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>

namespace
{
    // Near face first, each face walked around its rim, so corner i + 4 is the far end of the edge
    // that starts at near corner i. GetFrustumPortion and the face table of
    // CalculateFocusedLightHull depend on this order.
    const float kFrustumClipCorners[8][3] = {
        { -1, -1, -1 }, { 1, -1, -1 }, { 1, 1, -1 }, { -1, 1, -1 },
        { -1, -1, 1 }, { 1, -1, 1 }, { 1, 1, 1 }, { -1, 1, 1 },
    };

    // Fixed working storage; the counts are 8-bit, so no polygon has more than 255 vertices.
    constexpr int kHullBoundsPoints = 128;
    constexpr int kFocusedHullPoints = 256;
    constexpr int kFocusedHullPolygons = 128;
    constexpr int kMaxPolygonVertices = 255;

    // Multiplies by the full 4×4 matrix and divides by w. When |w| is at most 1e-7 the result is
    // the zero vector instead of infinities; a negative w is divided like any other.
    Vector3f ProjectWithDivide(const Matrix4x4f& m, const Vector3f& p)
    {
        const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
        const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
        const float z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
        const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
        if (std::fabs(w) > 1e-7f)
            return Vector3f(x / w, y / w, z / w);
        return Vector3f::zero;
    }

    // Entries are narrowed to float for the matrix class, so the double arguments do not carry
    // their full precision into the determinant.
    double Determinant4(const double rows[4][4])
    {
        Matrix4x4f m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m.Get(r, c) = (float)rows[r][c];
        return m.GetDeterminant();
    }

    int MinInt(int a, int b) { return a < b ? a : b; }

    // Polygons lie end to end in points: polygon i starts after the sum of the counts before it,
    // and pointCount is the sum of all counts. Whoever adds a polygon must update both counts
    // together.
    struct HullPolygonSet
    {
        Vector3f points[kFocusedHullPoints];
        uint8_t counts[kFocusedHullPolygons];
        int pointCount = 0;
        int polygonCount = 0;

        // The largest vertex count the next polygon may have, 0 when no polygon slot is left. With
        // 250 points stored, 6 remain.
        int RoomForPolygon() const { return polygonCount < kFocusedHullPolygons ? MinInt(kMaxPolygonVertices, kFocusedHullPoints - pointCount) : 0; }
    };

    // Where the ray from p along -lightDir leaves the box; false when it never is inside it.
    bool RayExitFromBox(const Vector3f& p, const Vector3f& lightDir, const MinMaxAABB& box, Vector3f& outExit)
    {
        // Narrows the range of t for which p - lightDir * t is inside the box. It starts at 0, so
        // only the direction towards the light counts; with a zero direction the upper end would
        // stay at 1e30.
        float lower = 0.0f, upper = 1e30f;
        const int axes[3] = { 2, 1, 0 };
        for (int axis : axes)
        {
            for (int side = 0; side < 2; ++side)
            {
                // v is how far p lies inside this side, negative when beyond it, and r is how fast
                // that margin shrinks with t, so the side holds while v - t * r >= 0. For p.y = 1,
                // a maximum of 4 and lightDir.y = -1: v = 3, r = 1, and the ray leaves at t = 3, y
                // = 4.
                const float v = side == 0 ? p[axis] - box.m_Min[axis] : box.m_Max[axis] - p[axis];
                const float r = side == 0 ? lightDir[axis] : -lightDir[axis];
                // The margin grows along the ray, so this side sets where the ray enters. Rates
                // within 1e-10 of zero count as parallel and are not divided by; then p only has
                // to be on the inner side.
                if (r < -1e-10f)
                {
                    const float t = v / r;
                    if (t > upper)
                        return false;
                    if (t > lower)
                        lower = t;
                }
                else if (r > 1e-10f)
                {
                    const float t = v / r;
                    if (t < lower)
                        return false;
                    if (t < upper)
                        upper = t;
                }
                else if (v < 0.0f)
                    return false;
            }
        }
        // Written only on success; callers must not read it after false.
        outExit = p - lightDir * upper;
        return true;
    }
}

void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f* outCorners)
{
    for (int i = 0; i < 8; ++i)
        outCorners[i] = ProjectWithDivide(clipToWorld, Vector3f(kFrustumClipCorners[i]));
}

void GetFrustumPortion(const Vector3f* corners, float a, float b, Vector3f* outCorners)
{
    for (int i = 0; i < 4; ++i)
    {
        // Both ends are copied before anything is written, so outCorners may be the same array as
        // corners.
        const Vector3f nearCorner = corners[i], farCorner = corners[i + 4];
        outCorners[i] = nearCorner * (1.0f - a) + farCorner * a;
        outCorners[i + 4] = nearCorner * (1.0f - b) + farCorner * b;
    }
}

void CalculateSpotLightBounds(float range, float cotanHalfSpotAngle, const Matrix4x4f& lightToWorld, SpotLightBounds& outBounds)
{
    // Dividing by the cotangent multiplies by the tangent of the half angle: range 10 with
    // cotangent 1, a 90° spot, gives a half side of 10. The base lies flat at z = range, so its
    // corners are farther than range from the apex.
    const float s = range / cotanHalfSpotAngle;
    outBounds.points[0] = lightToWorld.GetPosition();
    outBounds.points[1] = lightToWorld.MultiplyPoint3(Vector3f(-s, -s, range));
    outBounds.points[2] = lightToWorld.MultiplyPoint3(Vector3f(s, -s, range));
    outBounds.points[3] = lightToWorld.MultiplyPoint3(Vector3f(s, s, range));
    outBounds.points[4] = lightToWorld.MultiplyPoint3(Vector3f(-s, s, range));
}

// Each point satisfies q = 2 * cx * x + 2 * cy * y + 2 * cz * z + k, where q is its squared length
// and k = r² - |c|². The four equations are solved by Cramer's rule, replacing one column of a by
// q for each unknown.
void CalculateSphereFrom4Points(const Vector3f* points, Vector3f& outCenter, float& outRadius)
{
    double a[4][4], dx[4][4], dy[4][4], dz[4][4], c[4][4];
    for (int i = 0; i < 4; ++i)
    {
        const double x = points[i].x, y = points[i].y, z = points[i].z;
        const double q = (double)(points[i].x * points[i].x + points[i].y * points[i].y + points[i].z * points[i].z);
        const double rowA[4] = { x, y, z, 1 }, rowX[4] = { q, y, z, 1 }, rowY[4] = { x, q, z, 1 }, rowZ[4] = { x, y, q, 1 }, rowC[4] = { q, x, y, z };
        for (int k = 0; k < 4; ++k)
        {
            a[i][k] = rowA[k];
            dx[i][k] = rowX[k];
            dy[i][k] = rowY[k];
            dz[i][k] = rowZ[k];
            c[i][k] = rowC[k];
        }
    }
    const double detA = Determinant4(a);
    const double scale = 0.5 / detA;
    outCenter.Set((float)(Determinant4(dx) * scale), (float)(Determinant4(dy) * scale), (float)(Determinant4(dz) * scale));
    // In c the q column stands first instead of last, three column swaps away, which flips the
    // sign: k = -det(c) / det(a), so r² = |c|² - det(c) / det(a).
    outRadius = std::sqrt(SqrMagnitude(outCenter) - (float)(Determinant4(c) / detA));
}

// Tries spheres centred midway between two corners and takes the first that also holds the other
// two listed corners. Distances are compared squared, so a root is taken only for the accepted
// one. If neither fits, the sphere through corners 0, 3, 5 and 7 is used.
void CalculateBoundingSphereFromFrustumPoints(const Vector3f* corners, Vector3f& outCenter, float& outRadius)
{
    // The sphere on the far diagonal, then the one on the near diagonal, when it holds the other two.
    const int candidates[2][4] = { { 5, 7, 0, 3 }, { 0, 3, 5, 7 } };
    for (const int* candidate : candidates)
    {
        const Vector3f center = (corners[candidate[0]] + corners[candidate[1]]) * 0.5f;
        const float sqrRadius = SqrMagnitude(corners[candidate[0]] - center);
        if (SqrMagnitude(corners[candidate[2]] - center) <= sqrRadius && SqrMagnitude(corners[candidate[3]] - center) <= sqrRadius)
        {
            outCenter = center;
            outRadius = std::sqrt(sqrRadius);
            return;
        }
    }
    const Vector3f points[4] = { corners[0], corners[3], corners[5], corners[7] };
    CalculateSphereFrom4Points(points, outCenter, outRadius);
}

// Walks the edges and keeps their inner parts in order, so the winding is preserved. outCount is
// overwritten, whereas cutCount is read and increased: the caller must set it before the first
// call. Returns whether at least one vertex was written.
bool ClipPolysByPlane(uint8_t vertexCount, const Vector3f* points, const Plane& plane, uint8_t& outCount, Vector3f* outPoints,
    uint8_t& cutCount, Vector3f* cutPoints, int outCapacity, int cutCapacity)
{
    if (vertexCount <= 2)
    {
        outCount = 0;
        return false;
    }
    // Keeps the count within uint8_t, so the cast at the end cannot wrap.
    outCapacity = MinInt(outCapacity, kMaxPolygonVertices);
    cutCapacity = MinInt(cutCapacity, kMaxPolygonVertices);

    int written = 0;
    auto emit = [&](const Vector3f& p) {
        if (written < outCapacity)
            outPoints[written++] = p;
    };
    for (int i = 0; i < vertexCount; ++i)
    {
        const Vector3f& start = points[i];
        // The remainder closes the polygon: the last edge runs back to point 0.
        const Vector3f& end = points[(i + 1) % vertexCount];
        // A distance of exactly 0 counts as inside.
        const bool startOutside = plane.GetDistanceToPoint(start) < 0.0f;
        const bool endOutside = plane.GetDistanceToPoint(end) < 0.0f;
        if (startOutside && endOutside)
            continue;
        if (startOutside != endOutside)
        {
            Vector3f crossing;
            if (IntersectSegmentPlane(start, end, plane, &crossing))
            {
                // The crossing goes before the end point, as an edge coming in meets the plane
                // first. Going from x = -1 to 1 across x = 0 yields 0, then 1.
                emit(crossing);
                if (cutCount < cutCapacity)
                    cutPoints[cutCount++] = crossing;
            }
        }
        // Only end points are emitted, so each kept vertex appears once and an uncut polygon comes
        // out starting with its second vertex.
        if (!endOutside)
            emit(end);
    }
    outCount = (uint8_t)written;
    return written != 0;
}

void CalcHullBounds(const Vector3f* points, const uint8_t* vertexCounts, uint8_t polygonCount, const Plane& nearPlane,
    const Matrix4x4f& worldToClip, MinMaxAABB& bounds)
{
    Vector3f kept[kHullBoundsPoints];
    Vector3f cuts[kHullBoundsPoints];
    uint8_t cutCount = 0;
    int keptCount = 0;

    const Vector3f* polygon = points;
    for (int i = 0; i < polygonCount && keptCount < kHullBoundsPoints; ++i)
    {
        uint8_t clippedCount = 0;
        // The result can be ignored, because a rejected polygon reports a count of 0. The capacity
        // passed is what is left of kept.
        ClipPolysByPlane(vertexCounts[i], polygon, nearPlane, clippedCount, kept + keptCount, cutCount, cuts,
            kHullBoundsPoints - keptCount, kHullBoundsPoints);
        keptCount += clippedCount;
        // Advances by the source count, not the clipped one, to reach the next input polygon.
        polygon += vertexCounts[i];
    }

    // Projection follows clipping, since points at or behind the eye would have a zero or negative
    // w and land in wrong places.
    for (int i = 0; i < keptCount; ++i)
        bounds.Encapsulate(ProjectWithDivide(worldToClip, kept[i]));
    if (bounds.m_Min.x < -1.0f) bounds.m_Min.x = -1.0f;
    if (bounds.m_Min.y < -1.0f) bounds.m_Min.y = -1.0f;
    if (bounds.m_Max.x > 1.0f) bounds.m_Max.x = 1.0f;
    if (bounds.m_Max.y > 1.0f) bounds.m_Max.y = 1.0f;
}

void CalculateFocusedLightHull(const Vector3f* corners, const Vector3f& lightDir, const MinMaxAABB& sceneBounds,
    dynamic_array<Vector3f>& outPoints)
{
    // Normals point into the box, so a distance is the margin to that side: with a minimum y of
    // -1, a point at y = 3 has distance 4.
    const Plane planes[6] = {
        Plane(0, 1, 0, -sceneBounds.m_Min.y), Plane(0, -1, 0, sceneBounds.m_Max.y),
        Plane(1, 0, 0, -sceneBounds.m_Min.x), Plane(-1, 0, 0, sceneBounds.m_Max.x),
        Plane(0, 0, 1, -sceneBounds.m_Min.z), Plane(0, 0, -1, sceneBounds.m_Max.z),
    };
    // Each corner belongs to three faces, so the start is 6 polygons with 24 points, and an uncut
    // corner later appears three times in the output.
    const int faces[6][4] = { { 0, 1, 2, 3 }, { 7, 6, 5, 4 }, { 0, 3, 7, 4 }, { 1, 5, 6, 2 }, { 4, 5, 1, 0 }, { 6, 7, 3, 2 } };

    // Two sets used in turn: one is read while the other is written.
    HullPolygonSet sets[2];
    HullPolygonSet* current = &sets[0];
    HullPolygonSet* next = &sets[1];
    for (const int* face : faces)
    {
        for (int k = 0; k < 4; ++k)
            current->points[current->pointCount++] = corners[face[k]];
        current->counts[current->polygonCount++] = 4;
    }

    Vector3f cuts[kFocusedHullPoints];
    int lastPassPoints = 0;
    for (int planeIndex = 0; planeIndex < 6 && current->polygonCount > 0; ++planeIndex)
    {
        // Cuts are gathered over all polygons of one plane, then start afresh for the next.
        uint8_t cutCount = 0;
        next->pointCount = 0;
        next->polygonCount = 0;
        const Vector3f* polygon = current->points;
        for (int i = 0; i < current->polygonCount; ++i)
        {
            const int room = next->RoomForPolygon();
            if (room < 3)
                break; // the set is full: further polygons are dropped
            uint8_t clippedCount = 0;
            if (ClipPolysByPlane(current->counts[i], polygon, planes[planeIndex], clippedCount, next->points + next->pointCount, cutCount,
                    cuts, room, kMaxPolygonVertices))
            {
                next->pointCount += clippedCount;
                next->counts[next->polygonCount++] = clippedCount;
            }
            polygon += current->counts[i];
        }
        // The crossings become a polygon that closes the hole this plane cut, so that later planes
        // also clip the new face. After the last plane it is not needed: its points are already
        // vertices of the clipped polygons.
        if (planeIndex < 5 && cutCount > 0 && next->polygonCount > 0)
        {
            const int room = next->RoomForPolygon();
            const int added = MinInt(cutCount, room);
            if (added > 0)
            {
                for (int k = 0; k < added; ++k)
                    next->points[next->pointCount + k] = cuts[k];
                next->pointCount += added;
                next->counts[next->polygonCount++] = (uint8_t)added;
            }
        }
        if (planeIndex == 5)
            lastPassPoints = next->pointCount;
        // Swaps pointers rather than copying the sets; from here current is the newest result.
        HullPolygonSet* swapped = current;
        current = next;
        next = swapped;
    }

    if (current->polygonCount > 0)
    {
        // Room for each vertex plus one exit point. An early end of the loop leaves the count at
        // 0, but then no polygon is left and this block is skipped.
        outPoints.reserve(outPoints.size() + (size_t)lastPassPoints * 2);
        for (int i = 0; i < current->pointCount; ++i)
        {
            const Vector3f& p = current->points[i];
            outPoints.push_back(p);
            Vector3f exit;
            if (RayExitFromBox(p, lightDir, sceneBounds, exit))
                outPoints.push_back(exit);
        }
    }
}
