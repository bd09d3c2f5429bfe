/*
 * Checks the direction functions of Vector3f on ordinary input and on the degenerate input where
 * their fallbacks take over. Most tests walk a local table of named rows, call the function under
 * test and compare with a small tolerance; the row's name goes along with the comparison. Expected
 * values that depend on a freely chosen perpendicular follow the choice made by
 * OrthoNormalVectorFast, so changing that choice changes results in several tests. Each test
 * builds its own input and needs no order among the tests.
 */
#include "Runtime/Math/Vector3.h"

#include "Runtime/Math/MathTestUtility.h"
#include "Runtime/Math/Matrix3x3.h"

#include <gtest/gtest.h>

#include <cmath>

// Runs each row through both public overloads, so the direction must agree whether or not the
// inverse length is asked for.
TEST(Vector3, NormalizeRobustHandlesZeroTinyHugeAndTies)
{
    struct Case
    {
        const char* name;
        Vector3f input;
        Vector3f expected;
        float inverseLength;
    };
    // The squares of 3e38 would overflow a float; scaled by the pivot the ratios are 1 and 0 and
    // the sum is 2. In the last row both components are above epsilon, so neither is cleared, and
    // the length is 5e-5.
    const Case cases[] = {
        { "zero falls back to up", Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.0f },
        { "below epsilon on every axis counts as zero", Vector3f(1e-6f, 0, 0), Vector3f(0, 1, 0), 0.0f },
        { "negative z pivot keeps its sign", Vector3f(0, 0, -5), Vector3f(0, 0, -1), 0.2f },
        { "tiny component is dropped", Vector3f(4, 1e-6f, 0), Vector3f(1, 0, 0), 0.25f },
        { "huge vector does not overflow", Vector3f(3e38f, 3e38f, 0), Vector3f(0.70710677f, 0.70710677f, 0), (float)(1.0 / (3e38 * 1.4142135623730951)) },
        { "small but above epsilon", Vector3f(3e-5f, 4e-5f, 0), Vector3f(0.6f, 0.8f, 0), 1.0f / 5e-5f },
    };
    for (const Case& c : cases)
    {
        // No row expects a negative value, so an output left unwritten would fail the comparison.
        float inverseLength = -1.0f;
        const Vector3f result = NormalizeRobust(c.input, inverseLength);
        ExpectNear(result, c.expected, 1e-6f, c.name);
        // The tolerance is relative because the expected values reach 20000. The small constant
        // serves the zero rows and the huge row, whose expected value of about 2.4e-39 is a
        // subnormal float with few significant bits.
        EXPECT_NEAR(inverseLength, c.inverseLength, std::fabs(c.inverseLength) * 1e-5f + 1e-30f) << c.name;
        ExpectNear(NormalizeRobust(c.input), c.expected, 1e-6f, c.name);
    }
}

// The tie makes x the pivot; the ratios are 1 and 0, the sum 2 and both components 1/√2. z is 0
// times a finite number, so it can be compared exactly.
TEST(Vector3, NormalizeRobustOfAnEqualPairIsTheUnitDiagonal)
{
    const Vector3f result = NormalizeRobust(Vector3f(3, 3, 0));
    EXPECT_FLOAT_EQ(result.x, 1.0f / std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(result.y, 1.0f / std::sqrt(2.0f));
    EXPECT_EQ(result.z, 0.0f);
}

TEST(Vector3, OrthoNormalizeFallsBackOnDegenerateInput)
{
    struct Case
    {
        const char* name;
        Vector3f u, v, w;
        Vector3f expectedU, expectedV, expectedW;
    };
    // Taken from the function itself, so the row for parallel vectors holds for whichever
    // perpendicular it picks.
    const Vector3f fallbackV = OrthoNormalVectorFast(Vector3f(1, 0, 0));
    // In the third row w = (0, 1, 1) loses its y part to u and its z part to v; nothing is left,
    // and Cross(u, v) gives the x axis. In the last row w stays at negative z although Cross(u, v)
    // points to positive z: handedness is not corrected.
    const Case cases[] = {
        { "zero u becomes the x axis", Vector3f(0, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 3), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1) },
        { "v parallel to u", Vector3f(2, 0, 0), Vector3f(-5, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0), fallbackV, Cross(Vector3f(1, 0, 0), fallbackV) },
        { "w in the plane of u and v", Vector3f(0, 3, 0), Vector3f(0, 0, 2), Vector3f(0, 1, 1), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0) },
        { "skewed input", Vector3f(1, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -4), Vector3f(0.70710677f, 0.70710677f, 0), Vector3f(-0.70710677f, 0.70710677f, 0), Vector3f(0, 0, -1) },
    };
    for (const Case& c : cases)
    {
        // The function rewrites its arguments in place, and the table rows are const.
        Vector3f u = c.u, v = c.v, w = c.w;
        OrthoNormalize(&u, &v, &w);
        ExpectNear(u, c.expectedU, 1e-6f, c.name);
        ExpectNear(v, c.expectedV, 1e-6f, c.name);
        ExpectNear(w, c.expectedW, 1e-6f, c.name);
    }
}

TEST(Vector3, OrthoNormalizeTwoVectorsNormalisesAtExactlyEpsilon)
{
    // v of length exactly epsilon: the three-vector form falls back, the two-vector form does not.
    Vector3f u(1, 0, 0), v(0, Vector3f::epsilon, 0), w(0, 0, 1);
    OrthoNormalize(&u, &v);
    ExpectNear(v, Vector3f(0, 1, 0), 1e-6f, "two vectors");

    u = Vector3f(1, 0, 0);
    // v lies along z here so that a normalised v, (0, 0, 1), can be told from the fallback (0, 1,
    // 0).
    v = Vector3f(0, 0, Vector3f::epsilon);
    OrthoNormalize(&u, &v, &w);
    ExpectNear(v, OrthoNormalVectorFast(Vector3f(1, 0, 0)), 1e-6f, "three vectors");
}

TEST(Vector3, OrthoNormalVectorFastIsPerpendicularAndUnit)
{
    // The x and y axes take the branch that works in the xy plane. The other four have a z beyond
    // 0.7071 in magnitude, (1, 2, 3) normalised having about 0.80, and take the yz branch.
    const Vector3f normals[] = { Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1),
        Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(0.1f, -0.2f, 0.97f)) };
    for (const Vector3f& n : normals)
    {
        const Vector3f perpendicular = OrthoNormalVectorFast(n);
        EXPECT_NEAR(Dot(perpendicular, n), 0.0f, 1e-6f);
        EXPECT_NEAR(Magnitude(perpendicular), 1.0f, 1e-6f);
    }
    // This pins the choice itself, with no tolerance: the rows for opposite directions in the
    // Slerp and RotateTowards tests turn about this axis.
    ExpectNear(OrthoNormalVectorFast(Vector3f(1, 0, 0)), Vector3f(0, 1, 0), 0.0f, "x axis");
}

TEST(Vector3, MoveTowards)
{
    struct Case
    {
        const char* name;
        Vector3f current, target;
        float maxDistanceDelta;
        Vector3f expected;
    };
    // The two negative rows differ in distance only. At distance 10 the squares compare as 100
    // against 9 and the step of -3 is carried out; at distance 1 they compare as 1 against 9 and
    // the target is returned.
    const Case cases[] = {
        { "step reaches the target exactly", Vector3f(1, 1, 1), Vector3f(1.1f, 1.3f, 0.7f), 10.0f, Vector3f(1.1f, 1.3f, 0.7f) },
        { "step of exactly the distance", Vector3f(0, 0, 0), Vector3f(3, 4, 0), 5.0f, Vector3f(3, 4, 0) },
        { "partial step", Vector3f(0, 0, 0), Vector3f(10, 0, 0), 2.5f, Vector3f(2.5f, 0, 0) },
        { "negative step moves away", Vector3f(0, 0, 0), Vector3f(10, 0, 0), -3.0f, Vector3f(-3, 0, 0) },
        { "negative step larger than the distance reaches the target", Vector3f(0, 0, 0), Vector3f(1, 0, 0), -3.0f, Vector3f(1, 0, 0) },
    };
    for (const Case& c : cases)
    {
        const Vector3f result = MoveTowards(c.current, c.target, c.maxDistanceDelta);
        ExpectNear(result, c.expected, 1e-6f, c.name);
    }
    // A reached target is the target itself, not current plus a rounded difference.
    const Vector3f target(0.1f, 0.2f, 0.3f);
    // Floats near 1e5 are 1/128 apart, so adding the rounded difference back would give an x of
    // 0.1015625 instead of 0.1. Exact equality therefore shows that the target was returned.
    EXPECT_EQ(MoveTowards(Vector3f(1e5f, 0, 0), target, 1e6f), target);
}

TEST(Vector3, SlerpInterpolatesDirectionAndLength)
{
    struct Case
    {
        const char* name;
        Vector3f a, b;
        float t;
        Vector3f expected;
    };
    // In the first row the axis is y, and a quarter turn about it takes x to negative z. In the
    // third, a has no direction, so a quarter of b is expected.
    const Case cases[] = {
        { "opposite directions turn about the perpendicular axis", Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 0.5f, Vector3f(0, 0, -1) },
        { "lengths are interpolated linearly", Vector3f(2, 0, 0), Vector3f(0, 4, 0), 0.5f, Vector3f(3 * 0.70710677f, 3 * 0.70710677f, 0) },
        { "zero-length input blends linearly", Vector3f(0, 0, 0), Vector3f(0, 4, 0), 0.25f, Vector3f(0, 1, 0) },
        { "parallel input blends linearly", Vector3f(1, 0, 0), Vector3f(3, 0, 0), 0.5f, Vector3f(2, 0, 0) },
        { "t = 1 reaches b", Vector3f(1, 0, 0), Vector3f(0, 0, 2), 1.0f, Vector3f(0, 0, 2) },
    };
    for (const Case& c : cases)
        ExpectNear(Slerp(c.a, c.b, c.t), c.expected, 1e-5f, c.name);
    // A plain blend of the two vectors would be (1, 2, 0), with a length of about 2.24.
    EXPECT_NEAR(Magnitude(Slerp(Vector3f(2, 0, 0), Vector3f(0, 4, 0), 0.5f)), 3.0f, 1e-5f);
}

TEST(Vector3, RotateTowardsLimitsAngleAndLength)
{
    // A quarter turn, π/2, in radians.
    const float quarter = 1.57079633f;
    struct Case
    {
        const char* name;
        Vector3f current, target;
        float maxRadians, maxMagnitude;
        Vector3f expected;
    };
    // A maxMagnitude of 0 holds the length while the angle is tested, and 10 radians lets the turn
    // finish while the length is tested. In the parallel row the angle limit plays no part: the
    // step of 2 takes x from 1 to 3.
    const Case cases[] = {
        { "angle limited by maxRadiansDelta", Vector3f(1, 0, 0), Vector3f(0, 1, 0), quarter / 2, 0.0f, Vector3f(0.70710677f, 0.70710677f, 0) },
        { "angle limited by the angle between", Vector3f(1, 0, 0), Vector3f(0, 1, 0), 10.0f, 0.0f, Vector3f(0, 1, 0) },
        { "length grows by at most maxMagnitudeDelta", Vector3f(1, 0, 0), Vector3f(0, 5, 0), 10.0f, 1.0f, Vector3f(0, 2, 0) },
        { "length shrinks by at most maxMagnitudeDelta", Vector3f(4, 0, 0), Vector3f(0, 1, 0), 10.0f, 1.0f, Vector3f(0, 3, 0) },
        // Opposite directions turn by the full step, here 3π/2, beyond the half turn.
        { "opposite turns by the full step past π", Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 3 * quarter, 0.0f, Vector3f(0, 0, 1) },
        { "zero current moves towards", Vector3f(0, 0, 0), Vector3f(0, 0, 4), 1.0f, 1.0f, Vector3f(0, 0, 1) },
        { "parallel moves towards", Vector3f(1, 0, 0), Vector3f(5, 0, 0), 1.0f, 2.0f, Vector3f(3, 0, 0) },
    };
    for (const Case& c : cases)
        ExpectNear(RotateTowards(c.current, c.target, c.maxRadians, c.maxMagnitude), c.expected, 1e-5f, c.name);
}

// Covers both sides of the length test and the two ways to get a fallback: the default zero vector
// and one passed in.
TEST(Vector3, NormalizeSafeUsesFallbackUpToEpsilon)
{
    ExpectNear(NormalizeSafe(Vector3f(0, Vector3f::epsilon, 0)), Vector3f::zero, 0.0f, "at epsilon");
    ExpectNear(NormalizeSafe(Vector3f(0, 0, 3)), Vector3f(0, 0, 1), 0.0f, "ordinary");
    const float nan = std::nanf("");
    ExpectNear(NormalizeSafe(Vector3f(nan, 0, 0), Vector3f(1, 0, 0)), Vector3f(1, 0, 0), 0.0f, "NaN length");
}
