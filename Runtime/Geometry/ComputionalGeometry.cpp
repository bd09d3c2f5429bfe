// Projected areas for level-of-detail and shadow decisions, and the tolerant polygon clipper.
#include "Runtime/Geometry/ComputionalGeometry.h"

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cmath>

namespace
{
    // Neighbouring entries in each row, last and first included, differ in one bit of the index,
    // so a row walks round its face. Order 0, 1, 2, 3 would cross itself.
    const int kProjectedBoxFaces[6][4] = { { 0, 1, 3, 2 }, { 0, 4, 6, 2 }, { 2, 3, 7, 6 }, { 4, 5, 7, 6 }, { 0, 1, 5, 4 }, { 1, 5, 7, 3 } };

    // The half angle in radians as the area measures have always computed it.
    float RadialHalfAngle(float fov) { return fov * 0.5f / 360.0f * 2.0f * 3.1415927f; }

    struct RadialProjection
    {
        float scale, offset, factor;
    };

    RadialProjection MakeRadialProjection(float fov, float nearPlane, float farPlane, float size)
    {
        RadialProjection projection;
        // The two planes must differ, as their gap divides both terms. Planes at 1 and 3 give
        // scale 4 / 2 = 2 and offset 6 / 2 = 3.
        projection.scale = (farPlane + nearPlane) / (farPlane - nearPlane);
        projection.offset = 2.0f * nearPlane * farPlane / (farPlane - nearPlane);
        const double halfAngle = RadialHalfAngle(fov);
        // Cotangent of the half angle times half the size: 90 degrees and size 4 give 1 × 4 × 0.5
        // = 2.
        projection.factor = (float)(std::cos(halfAngle) / std::sin(halfAngle) * size * 0.5);
        return projection;
    }

    Vector3f ProjectRadial(const Vector3f& v, const RadialProjection& projection)
    {
        // Dividing by the distance to the viewer instead of the depth z keeps k unchanged when the
        // viewer turns on the spot.
        const double k = (double)projection.factor / ((double)Magnitude(v) * projection.scale + projection.offset);
        return Vector3f((float)(v.x * k), (float)(v.y * k), 0.0f);
    }

    float TriangleAreaRadial(const Vector3f* points, const RadialProjection& projection)
    {
        const Vector3f projected[3] = { ProjectRadial(points[0], projection), ProjectRadial(points[1], projection), ProjectRadial(points[2], projection) };
        return std::fabs(SignedTriangleArea2D(projected));
    }

    float BoxAreaRadial(const Vector3f* corners, const RadialProjection& projection)
    {
        Vector3f projected[8];
        for (int i = 0; i < 8; ++i)
            projected[i] = ProjectRadial(corners[i], projection);
        return CalculateProjectedBoxArea2D(projected);
    }
}

float SignedTriangleArea2D(const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    // Each edge adds its width times the sum of its end heights. For (0,0), (1,0), (0,1) the terms
    // are 0, -1 and 0, so the result is -0.5.
    return ((b.x - a.x) * (b.y + a.y) + (c.x - b.x) * (c.y + b.y) + (a.x - c.x) * (a.y + c.y)) * 0.5f;
}

float SignedTriangleArea2D(const Vector3f* corners)
{
    return SignedTriangleArea2D(Vector2f(corners[0].x, corners[0].y), Vector2f(corners[1].x, corners[1].y), Vector2f(corners[2].x, corners[2].y));
}

float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return Magnitude(Cross(b - a, c - a)) * 0.5f;
}

float CalculateProjectedBoxArea2D(const Vector3f* corners)
{
    float total = 0.0f;
    for (const int* face : kProjectedBoxFaces)
    {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            const Vector3f& a = corners[face[k]];
            const Vector3f& b = corners[face[(k + 1) % 4]];
            sum += (b.x - a.x) * (b.y + a.y);
        }
        // The absolute value per face keeps front and back from cancelling. A unit cube seen along
        // z sums to 2 + 2, its sides add 0, and half of 4 is returned.
        total += std::fabs(sum);
    }
    return total * 0.5f;
}

// Walks the edges once, adding a crossing where an edge changes side, then each vertex not
// outside. outPoints is filled while points is still being read, so the arrays must not overlap.
int ClipPolygonAgainstPlane(int vertexCount, const Vector3f* points, const Plane& plane, signed char* flags, Vector3f* outPoints)
{
    if (vertexCount <= 0)
        return vertexCount;

    const float kTolerance = 0.001f;
    bool anyOutside = false, anyInside = false;
    for (int i = 0; i < vertexCount; ++i)
    {
        const float distance = plane.GetDistanceToPoint(points[i]);
        flags[i] = distance > kTolerance ? 1 : (distance < -kTolerance ? -1 : 0);
        anyOutside |= flags[i] == -1;
        anyInside |= flags[i] == 1;
    }
    if (!anyOutside)
    {
        for (int i = 0; i < vertexCount; ++i)
            outPoints[i] = points[i];
        return vertexCount;
    }
    // A polygon that only touches the plane is dropped, so no zero-area sliver comes out.
    if (!anyInside)
        return 0;

    int written = 0;
    for (int m = 0; m < vertexCount; ++m)
    {
        const int p = m == 0 ? vertexCount - 1 : m - 1;
        // A vertex flagged 0 is emitted itself, so a crossing on its edges would only duplicate
        // the point.
        const bool crossing = (flags[m] == 1 && flags[p] == -1) || (flags[m] == -1 && flags[p] == 1);
        if (crossing)
        {
            const float distanceP = plane.GetDistanceToPoint(points[p]);
            const float distanceM = plane.GetDistanceToPoint(points[m]);
            // The distances have opposite signs and each exceeds the tolerance in size, so the
            // divisor is not zero. Distances -1 and 1 give t = -1 / -2 = 0.5.
            const float t = distanceP / (distanceP - distanceM);
            outPoints[written++] = points[p] + (points[m] - points[p]) * t;
        }
        if (flags[m] != -1)
            outPoints[written++] = points[m];
    }
    return written;
}

float CalculateTriangleAreaRadialFrustum(const Vector3f* points, float fov, float nearPlane, float farPlane, float size)
{
    return TriangleAreaRadial(points, MakeRadialProjection(fov, nearPlane, farPlane, size));
}

float CalculateTriangleAreaRadialFrustum2(const Vector3f* points, float scale, float offset, float factor)
{
    return TriangleAreaRadial(points, RadialProjection{ scale, offset, factor });
}

float CalculateBoxAreaRadialFrustum(const Vector3f* corners, float fov, float nearPlane, float farPlane, float size)
{
    return BoxAreaRadial(corners, MakeRadialProjection(fov, nearPlane, farPlane, size));
}

float CalculateBoxAreaRadialFrustum2(const Vector3f* corners, float scale, float offset, float factor)
{
    return BoxAreaRadial(corners, RadialProjection{ scale, offset, factor });
}

// The viewer's position matters, its orientation does not. The distance to the centroid and the
// normal's length are both divisors, so the triangle needs an area and the viewer must be off the
// centroid.
float CalculateTriangleAreaRotationless(const Vector3f* points, float fov, float factor1, float factor2, const Vector3f& viewerPosition)
{
    const Vector3f& a = points[0];
    const Vector3f& b = points[1];
    const Vector3f& c = points[2];
    const float area = Magnitude(Cross(b - a, c - a)) * 0.5f;
    const float s = std::sin(RadialHalfAngle(fov));
    const Vector3f centroid = (a + b + c) / 3.0f;
    const Vector3f toViewer = viewerPosition - centroid;
    const float distance = Magnitude(toViewer);
    const Vector3f normal = Cross(a - b, b - c);
    const float cosTheta = Dot(toViewer / distance, normal / Magnitude(normal));
    return area * s * factor1 * factor2 * s * std::fabs(cosTheta) / distance;
}
