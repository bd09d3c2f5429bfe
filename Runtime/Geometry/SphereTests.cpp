/*
 * Checks the origin-centred bounding sphere and the merge of two spheres. Fixed cases pin exact
 * centres and radii, including containment, touching and nearly coincident centres, and compare
 * the radius-only function with the full merge. A randomised test then checks only the property
 * that matters to callers: the merged sphere encloses both inputs within a rounding allowance.
 */
#include "Runtime/Geometry/Sphere.h"

#include <gtest/gtest.h>

#include <random>

TEST(Sphere, SetBoundsPointsAroundTheOrigin)
{
    // Starts with non-zero values so that the empty set must overwrite both the centre and the
    // radius.
    Sphere sphere(Vector3f(7, 7, 7), 7);
    sphere.Set(nullptr, 0);
    EXPECT_EQ(sphere.GetCenter(), Vector3f::zero);
    EXPECT_EQ(sphere.GetRadius(), 0.0f);

    const Vector3f single[] = { Vector3f(3, 4, 0) };
    sphere.Set(single, 1);
    EXPECT_EQ(sphere.GetCenter(), Vector3f::zero);
    EXPECT_FLOAT_EQ(sphere.GetRadius(), 5.0f);

    // Not the centroid: points far from the origin on one side still centre on the origin.
    const Vector3f cluster[] = { Vector3f(10, 0, 0), Vector3f(11, 0, 0), Vector3f(10, 1, 0) };
    sphere.Set(cluster, 3);
    EXPECT_EQ(sphere.GetCenter(), Vector3f::zero);
    EXPECT_FLOAT_EQ(sphere.GetRadius(), 11.0f);
}

TEST(Sphere, MergeContainmentAndCloseCentres)
{
    struct Case
    {
        const char* name;
        Sphere a, b;
        Vector3f center;
        float radius;
    };
    // The disjoint row gives radius (1 + 4 + 1) / 2 = 3. In the touching row the squared radius
    // difference and the squared distance are both 4, so equality has to count as containment. In
    // the last row the radii differ by less than the centres do, so neither sphere contains the
    // other and the general formula runs.
    const Case cases[] = {
        { "equal spheres give the second", Sphere(Vector3f(1, 2, 3), 2), Sphere(Vector3f(1, 2, 3), 2), Vector3f(1, 2, 3), 2 },
        { "touching the inside keeps the larger", Sphere(Vector3f(0, 0, 0), 5), Sphere(Vector3f(2, 0, 0), 3), Vector3f(0, 0, 0), 5 },
        { "second contains first", Sphere(Vector3f(1, 0, 0), 1), Sphere(Vector3f(0, 0, 0), 4), Vector3f(0, 0, 0), 4 },
        { "disjoint", Sphere(Vector3f(0, 0, 0), 1), Sphere(Vector3f(4, 0, 0), 1), Vector3f(2, 0, 0), 3 },
        { "different radii", Sphere(Vector3f(0, 0, 0), 1), Sphere(Vector3f(0, 6, 0), 3), Vector3f(0, 4, 0), 5 },
        { "centres closer than 1e-6 keep the first centre", Sphere(Vector3f(0, 0, 0), 1), Sphere(Vector3f(5e-7f, 0, 0), 1.0000001f),
            Vector3f(0, 0, 0), (1.0f + 5e-7f + 1.0000001f) * 0.5f },
    };
    for (const Case& c : cases)
    {
        const Sphere merged = MergeSpheres(c.a, c.b);
        EXPECT_NEAR(merged.GetCenter().x, c.center.x, 1e-6f) << c.name;
        EXPECT_NEAR(merged.GetCenter().y, c.center.y, 1e-6f) << c.name;
        EXPECT_NEAR(merged.GetCenter().z, c.center.z, 1e-6f) << c.name;
        EXPECT_NEAR(merged.GetRadius(), c.radius, 1e-6f) << c.name;
        EXPECT_FLOAT_EQ(MergeSpheresRadius(c.a, c.b), merged.GetRadius()) << c.name;
    }
}

TEST(Sphere, MergeEnclosesBothSpheres)
{
    // The seed is fixed, but the standard does not fix the distribution's output, so the checks
    // must hold for whatever values are drawn.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-10, 10), radius(0.1f, 5);
    for (int i = 0; i < 500; ++i)
    {
        const Sphere a(Vector3f(coordinate(random), coordinate(random), coordinate(random)), radius(random));
        const Sphere b(Vector3f(coordinate(random), coordinate(random), coordinate(random)), radius(random));
        const Sphere merged = MergeSpheres(a, b);
        // Rounding error grows with the size of the spheres, so the allowance grows with the
        // merged radius.
        const float slack = 1e-4f * (merged.GetRadius() + 1);
        // A sphere is enclosed when the distance between the centres plus its own radius does not
        // exceed the merged radius.
        ASSERT_LE(Magnitude(a.GetCenter() - merged.GetCenter()) + a.GetRadius(), merged.GetRadius() + slack) << i;
        ASSERT_LE(Magnitude(b.GetCenter() - merged.GetCenter()) + b.GetRadius(), merged.GetRadius() + slack) << i;
    }
}
