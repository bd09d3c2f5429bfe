/*
 * Checks the area measures and the polygon clipper against small worked cases. The radial cases
 * first use terms that make the projection scale 1, then compare the field-of-view entry points
 * with those taking ready-made terms. Boxes come from AABB::GetVertices because the box measures
 * depend on that corner order.
 */
#include "Runtime/Geometry/ComputionalGeometry.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ComputionalGeometry, TriangleAndBoxAreas)
{
    EXPECT_FLOAT_EQ(SignedTriangleArea2D(Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)), -0.5f);
    EXPECT_FLOAT_EQ(SignedTriangleArea2D(Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 0)), 0.5f);
    // The z values differ widely to show that they do not affect the result.
    const Vector3f corners3[3] = { { 0, 0, 5 }, { 1, 0, -2 }, { 0, 1, 9 } };
    EXPECT_FLOAT_EQ(SignedTriangleArea2D(corners3), -0.5f);
    EXPECT_FLOAT_EQ(TriangleArea3D(Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 0, 3)), 3.0f);

    Vector3f cube[8];
    AABB(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.5f, 0.5f, 0.5f)).GetVertices(cube);
    EXPECT_FLOAT_EQ(CalculateProjectedBoxArea2D(cube), 2.0f);
    Vector3f slab[8];
    // Extents 2 and 1 give a 4 by 2 outline, area 8, counted twice for front and back; the depth
    // of 14 adds nothing.
    AABB(Vector3f(0, 0, 0), Vector3f(2, 1, 7)).GetVertices(slab);
    EXPECT_FLOAT_EQ(CalculateProjectedBoxArea2D(slab), 16.0f);
}

TEST(ComputionalGeometry, ClipPolygonAgainstPlaneCases)
{
    const Plane keepPositiveX(1, 0, 0, 0);
    signed char flags[8];
    Vector3f out[8];

    // Distances under 0.001 of either sign count as on the plane, so the points come back unmoved
    // rather than snapped to x = 0.
    const Vector3f onPlane[3] = { { 0.0005f, 0, 0 }, { -0.0009f, 1, 0 }, { 0, 0, 1 } };
    ASSERT_EQ(ClipPolygonAgainstPlane(3, onPlane, keepPositiveX, flags, out), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i], onPlane[i]) << "vertex " << i;

    const Vector3f onAndOutside[3] = { { 0, 0, 0 }, { -1, 1, 0 }, { -1, 0, 0 } };
    EXPECT_EQ(ClipPolygonAgainstPlane(3, onAndOutside, keepPositiveX, flags, out), 0);

    // Counts of zero and below return before anything is written, which the sentinel point
    // confirms.
    Vector3f untouched[1] = { { 7, 7, 7 } };
    EXPECT_EQ(ClipPolygonAgainstPlane(0, onPlane, keepPositiveX, flags, untouched), 0);
    EXPECT_EQ(ClipPolygonAgainstPlane(-2, onPlane, keepPositiveX, flags, untouched), -2);
    EXPECT_EQ(untouched[0], Vector3f(7, 7, 7));

    // One corner cut off a triangle: four points, the crossings on the plane; vertex 0 is
    // outside, so the output opens with the crossing of the edge that ends there.
    const Vector3f triangle[3] = { { -1, 0, 0 }, { 1, -1, 0 }, { 1, 1, 0 } };
    ASSERT_EQ(ClipPolygonAgainstPlane(3, triangle, keepPositiveX, flags, out), 4);
    EXPECT_EQ(out[0], Vector3f(0, 0.5f, 0));
    EXPECT_EQ(out[1], Vector3f(0, -0.5f, 0));
    EXPECT_EQ(out[2], Vector3f(1, -1, 0));
    EXPECT_EQ(out[3], Vector3f(1, 1, 0));
}

TEST(ComputionalGeometry, RadialFrustumAreas)
{
    // k = factor / (|v| × scale + offset) is 1 with scale 0, offset 1 and factor 1.
    const Vector3f triangle[3] = { { 0, 0, 4 }, { 2, 0, 4 }, { 0, 3, 4 } };
    EXPECT_FLOAT_EQ(CalculateTriangleAreaRadialFrustum2(triangle, 0.0f, 1.0f, 1.0f), 3.0f);
    Vector3f cube[8];
    AABB(Vector3f(0, 0, 5), Vector3f(0.5f, 0.5f, 0.5f)).GetVertices(cube);
    EXPECT_FLOAT_EQ(CalculateBoxAreaRadialFrustum2(cube, 0.0f, 1.0f, 1.0f), 2.0f);

    // Points at distance 1 from the viewer: k = factor / (scale + offset).
    const Vector3f unitTriangle[3] = { { 0.6f, 0, 0.8f }, { 0, 0.6f, 0.8f }, { 0, 0, 1 } };
    const float fov = 90.0f, nearPlane = 1.0f, farPlane = 3.0f, size = 4.0f;
    const float scale = (farPlane + nearPlane) / (farPlane - nearPlane);
    const float offset = 2.0f * nearPlane * farPlane / (farPlane - nearPlane);
    const float factor = size * 0.5f; // cot(45°) = 1
    // With these numbers k = 2 / (2 + 3) = 0.4, and the triangle's x and y legs of 0.6 give area
    // 0.18, so the expected result is 0.0288.
    const float k = factor / (scale + offset);
    EXPECT_NEAR(CalculateTriangleAreaRadialFrustum(unitTriangle, fov, nearPlane, farPlane, size), 0.18f * k * k, 1e-5f);
    EXPECT_NEAR(CalculateTriangleAreaRadialFrustum(unitTriangle, fov, nearPlane, farPlane, size),
        CalculateTriangleAreaRadialFrustum2(unitTriangle, scale, offset, factor), 1e-6f);
    EXPECT_NEAR(CalculateBoxAreaRadialFrustum(cube, fov, nearPlane, farPlane, size), CalculateBoxAreaRadialFrustum2(cube, scale, offset, factor), 1e-6f);
}

TEST(ComputionalGeometry, RotationlessAreaFallsWithDistanceAndAngle)
{
    const Vector3f facing[3] = { { -1, -1, 10 }, { 1, -1, 10 }, { -1, 1, 10 } };
    const float s = std::sin(60.0f * 0.5f / 360.0f * 2.0f * 3.1415927f);
    const Vector3f centroid(-1.0f / 3.0f, -1.0f / 3.0f, 10.0f);
    const float distance = Magnitude(centroid);
    // The centroid lies slightly off the z axis, so the cosine is just under 1 and has to be part
    // of the expected value.
    const float cosTheta = std::fabs(Dot(Normalize(-centroid), Vector3f(0, 0, 1)));
    EXPECT_NEAR(CalculateTriangleAreaRotationless(facing, 60.0f, 2.0f, 3.0f, Vector3f::zero), 2.0f * s * 2.0f * 3.0f * s * cosTheta / distance, 1e-5f);

    // All three points have x = 0, as does the viewer, so the line of sight lies in the triangle's
    // plane and the cosine is zero.
    const Vector3f edgeOn[3] = { { 0, -1, 9 }, { 0, 1, 10 }, { 0, -1, 11 } };
    EXPECT_NEAR(CalculateTriangleAreaRotationless(edgeOn, 60.0f, 1.0f, 1.0f, Vector3f::zero), 0.0f, 1e-6f);
}
