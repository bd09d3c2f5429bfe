/*
 * Checks the quaternion functions against results worked out by hand or built separately from an
 * axis and an angle. Several tests walk a table of named cases and pass the name on, so that a
 * failure points to its row. Rotations are often judged by where they send a vector, which does
 * not depend on the sign of the quaternion. Exact comparison is kept for values that are set
 * outright, such as the identity fallback or the border of a 4×4 matrix.
 */
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/MathTestUtility.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Builds the expected rotations without the Euler or matrix code under test. The axis may have any
// length but zero; the y axis with π/2 gives (0, 0.707, 0, 0.707).
Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    const Vector3f v = Normalize(axis) * std::sin(angle / 2);
    return Quaternionf(v.x, v.y, v.z, std::cos(angle / 2));
}

// Restates the linear branch of Slerp without its sign flip, so callers must pass b already on a's
// side.
Quaternionf NormalisedBlend(const Quaternionf& a, const Quaternionf& b, float t)
{
    return Normalize(a + (b - a) * t);
}
} // namespace

// With a as the identity the dot product is simply b.w, so each row chooses its branch through w:
// −0.5 is flipped to 0.5 and follows the arc, −0.95 is flipped and blends.
TEST(Quaternion, SlerpNearPlusAndMinusOne)
{
    const Quaternionf a = Quaternionf::identity;
    // This x gives unit length while w stays exactly 0.95f, the value at which the strict
    // comparison in Slerp turns to the blend.
    const float sinForDot095 = std::sqrt(1.0f - 0.95f * 0.95f);
    const Quaternionf atDot095(sinForDot095, 0, 0, 0.95f);
    // acos(w) is half the rotation angle. A quarter of the way along the arc, the expected half
    // angle is a quarter of it.
    const float halfAngle09 = std::acos(0.9f);
    const Quaternionf atDot09(std::sin(halfAngle09), 0, 0, 0.9f);
    const float halfAngle05 = std::acos(0.5f);
    struct Case
    {
        const char* name;
        Quaternionf b;
        float t;
        Quaternionf expected;
    };
    const Case cases[] = {
        { "q and -q give q", -a, 0.3f, a },
        { "dot exactly 0.95 blends linearly", atDot095, 0.25f, NormalisedBlend(a, atDot095, 0.25f) },
        { "dot -0.95 is flipped and blends linearly", -atDot095, 0.25f, NormalisedBlend(a, atDot095, 0.25f) },
        { "dot 0.9 follows the arc", atDot09, 0.25f, Quaternionf(std::sin(halfAngle09 * 0.25f), 0, 0, std::cos(halfAngle09 * 0.25f)) },
        { "dot -0.5 is flipped to the short arc", -Quaternionf(std::sin(halfAngle05), 0, 0, 0.5f), 0.5f,
            Quaternionf(std::sin(halfAngle05 * 0.5f), 0, 0, std::cos(halfAngle05 * 0.5f)) },
        { "dot near -1 stays on a's side", -AxisAngle(Vector3f(0, 1, 0), 0.001f), 0.5f, AxisAngle(Vector3f(0, 1, 0), 0.0005f) },
        { "t = 1 reaches the flipped b", -AxisAngle(Vector3f(0, 0, 1), 2.0f), 1.0f, AxisAngle(Vector3f(0, 0, 1), 2.0f) },
    };
    for (const Case& c : cases)
    {
        const Quaternionf result = Slerp(a, c.b, c.t);
        ExpectNear(result, c.expected, 1e-6f, c.name);
        // Both branches must return unit length, the arc through its weights and the blend through
        // Normalize.
        EXPECT_NEAR(Magnitude(result), 1.0f, 1e-6f) << c.name;
    }
    // The linear blend at 0.95 really differs from the arc, so the branch is observable.
    const float arcHalfAngle = std::acos(0.95f) * 0.25f;
    // The blend gives x ≈ 0.0788 and the arc 0.0793, a gap of about 5e-4.
    EXPECT_GT(std::fabs(Slerp(a, atDot095, 0.25f).x - std::sin(arcHalfAngle)), 1e-4f);
}

// Quarter turns show the order plainly. In "z before x", the z turn takes (1, 0, 0) to (0, 1, 0)
// and the x turn takes that to (0, 0, 1); with x first the result would be (0, 1, 0).
TEST(Quaternion, EulerAnglesRotateAboutZThenXThenY)
{
    struct Case
    {
        const char* name;
        Vector3f euler;
        Vector3f input;
        Vector3f expected;
    };
    const Case cases[] = {
        { "z alone", Vector3f(0, 0, kHalfPi), Vector3f(1, 0, 0), Vector3f(0, 1, 0) },
        { "z before x", Vector3f(kHalfPi, 0, kHalfPi), Vector3f(1, 0, 0), Vector3f(0, 0, 1) },
        { "z before y", Vector3f(0, kHalfPi, kHalfPi), Vector3f(1, 0, 0), Vector3f(0, 1, 0) },
        { "x before y", Vector3f(kHalfPi, kHalfPi, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0) },
        { "y alone", Vector3f(0, kHalfPi, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1) },
    };
    for (const Case& c : cases)
    {
        ExpectNear(RotateVectorByQuat(EulerToQuaternion(c.euler), c.input), c.expected, 1e-6f, c.name);
        // The matrix route must meet the same expectation, which ties EulerToMatrix to the same
        // axis order.
        Matrix3x3f m;
        EulerToMatrix(c.euler, m);
        ExpectNear(m.MultiplyVector3(c.input), c.expected, 1e-6f, c.name);
    }
}

// The rightmost factor acts first. Three unrelated angles are used so that a swapped factor or a
// wrong sign changes the result.
TEST(Quaternion, EulerToQuaternionIsTheProductYXZ)
{
    const Vector3f euler(0.3f, -1.2f, 2.5f);
    const Quaternionf product = AxisAngle(Vector3f(0, 1, 0), euler.y) * AxisAngle(Vector3f(1, 0, 0), euler.x) * AxisAngle(Vector3f(0, 0, 1), euler.z);
    ExpectNear(EulerToQuaternion(euler), product, 1e-6f, "product");
}

// x stays within a quarter turn of zero, so the triple that comes back is the input's own and not
// the equivalent one with π − x.
TEST(Quaternion, QuaternionToEulerWrapsIntoZeroToTwoPi)
{
    struct Case
    {
        const char* name;
        Vector3f euler;
        Vector3f expected;
    };
    const Case cases[] = {
        { "ordinary", Vector3f(0.1f, 0.2f, 0.3f), Vector3f(0.1f, 0.2f, 0.3f) },
        { "negative angles wrap", Vector3f(-0.1f, -2.0f, -3.0f), Vector3f(2 * kPi - 0.1f, 2 * kPi - 2.0f, 2 * kPi - 3.0f) },
        { "angles within the tolerance below 0 stay negative", Vector3f(-5e-5f, 0, 0), Vector3f(-5e-5f, 0, 0) },
        { "y and z beyond π", Vector3f(0.5f, 4.0f, 5.0f), Vector3f(0.5f, 4.0f, 5.0f) },
    };
    // The tolerance is smaller than the 5e-5 offset in the third row, so an answer of 0 or of
    // nearly 2π would fail there.
    for (const Case& c : cases)
        ExpectNear(QuaternionToEuler(EulerToQuaternion(c.euler)), c.expected, 2e-5f, c.name);
}

TEST(Quaternion, MatrixToQuaternionTakesTheDiagonalBranchAtTraceZero)
{
    // The cyclic permutation x→y→z→x has trace exactly 0: a 120° turn about (1, 1, 1).
    Matrix3x3f permutation;
    // The arguments are the images of x, y and z. All diagonal elements are 0, so i stays 0, the
    // root is 1 and every component becomes 0.5.
    permutation.SetOrthoNormalBasis(Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0));
    Quaternionf q;
    MatrixToQuaternion(permutation, q);
    ExpectNear(q, Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), 1e-7f, "trace 0");

    struct Case
    {
        const char* name;
        Matrix3x3f m;
        Quaternionf expected;
    };
    // A scale with two negative signs is a half turn about the remaining axis. Here the trace is
    // −1 and the largest diagonal element is the middle one.
    Matrix3x3f halfTurnY;
    halfTurnY.SetScale(Vector3f(-1, 1, -1));
    Matrix3x3f scaled;
    scaled.SetScale(Vector3f(2, 2, 2));
    // The diagonal (−3, −3, 3) selects i = 2 with root √10, so z is about 1.58 until it is
    // normalised.
    Matrix3x3f halfTurnZScaled;
    halfTurnZScaled.SetScale(Vector3f(-3, -3, 3));
    const Case cases[] = {
        { "half turn about y", halfTurnY, Quaternionf(0, 1, 0, 0) },
        { "scaled identity is normalised", scaled, Quaternionf::identity },
        { "scaled half turn about z is normalised", halfTurnZScaled, Quaternionf(0, 0, 1, 0) },
    };
    for (const Case& c : cases)
    {
        MatrixToQuaternion(c.m, q);
        ExpectNear(q, c.expected, 1e-6f, c.name);
        EXPECT_NEAR(Magnitude(q), 1.0f, 1e-6f) << c.name;
    }
}

// (1, 0, 0, 1) has squared length 2, so Get(1, 1) is 1 − 2 = −1 and Get(2, 1) is 2. Normalised
// first, it would be a quarter turn about x, with 0 and 1 there.
TEST(Quaternion, QuaternionToMatrixDoesNotNormalise)
{
    Matrix3x3f m;
    QuaternionToMatrix(Quaternionf(1, 0, 0, 1), m);
    EXPECT_FLOAT_EQ(m.Get(1, 1), -1.0f);
    EXPECT_FLOAT_EQ(m.Get(2, 1), 2.0f);
    EXPECT_FLOAT_EQ(m.Get(1, 2), -2.0f);

    Matrix4x4f m4;
    // A filler that belongs in no rotation matrix, so an element left unwritten shows up below.
    for (float& element : m4.m_Data)
        element = 7.0f;
    QuaternionToMatrix(AxisAngle(Vector3f(1, 2, 3), 0.7f), m4);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m4.Get(3, i), 0.0f);
        EXPECT_EQ(m4.Get(i, 3), 0.0f);
    }
    EXPECT_EQ(m4.Get(3, 3), 1.0f);
}

// Opposite vectors have no single rotation axis, so the test checks where from lands and not which
// quaternion was chosen.
TEST(Quaternion, FromToAndLookRotation)
{
    struct Case
    {
        const char* name;
        Vector3f from, to;
    };
    const Case cases[] = {
        { "perpendicular", Vector3f(1, 0, 0), Vector3f(0, 1, 0) },
        { "opposite", Vector3f(1, 0, 0), Vector3f(-1, 0, 0) },
        { "opposite along z", Vector3f(0, 0, 1), Vector3f(0, 0, -1) },
        { "same", Vector3f(0, 1, 0), Vector3f(0, 1, 0) },
        { "skewed", Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-3, 0.5f, 1)) },
    };
    for (const Case& c : cases)
    {
        const Quaternionf q = FromToQuaternion(c.from, c.to);
        ExpectNear(RotateVectorByQuat(q, c.from), c.to, 1e-5f, c.name);
        // The lengths 4 and 0.5 must drop out, leaving the same rotation as the unit vectors.
        ExpectNear(RotateVectorByQuat(FromToQuaternionSafe(c.from * 4.0f, c.to * 0.5f), c.from), c.to, 1e-5f, c.name);
    }
    // A length of 1e-6 already counts as zero, so the direction is ignored.
    EXPECT_EQ(FromToQuaternionSafe(Vector3f(0, 0, 1e-6f), Vector3f(1, 0, 0)), Quaternionf::identity);
    EXPECT_EQ(FromToQuaternionSafe(Vector3f(1, 0, 0), Vector3f::zero), Quaternionf::identity);

    // Not a unit quaternion, so a write on the failure path could hardly go unnoticed.
    const Quaternionf untouched(1, 2, 3, 4);
    Quaternionf q = untouched;
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 2, 0), Vector3f(0, 1, 0), &q)) << "view parallel to up";
    EXPECT_EQ(q, untouched);
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f::zero, Vector3f(0, 1, 0), &q)) << "zero view";
    EXPECT_EQ(q, untouched);
    // Asserted, because the checks below read q. The view vector has length 3, so it need not be a
    // unit vector.
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(3, 0, 0), Vector3f(0, 1, 0), &q));
    ExpectNear(RotateVectorByQuat(q, Vector3f(0, 0, 1)), Vector3f(1, 0, 0), 1e-6f, "forward goes to view");
    ExpectNear(RotateVectorByQuat(q, Vector3f(0, 1, 0)), Vector3f(0, 1, 0), 1e-6f, "up stays up");
}

TEST(Quaternion, AngularDistance)
{
    const Quaternionf q = AxisAngle(Vector3f(0, 1, 0), 0.8f);
    // The wide tolerance is needed because acos is steep near 1: a dot product short by 6e-8
    // already gives about 7e-4 radians.
    EXPECT_NEAR(AngularDistance(q, -q), 0.0f, 1e-3f);
    EXPECT_NEAR(AngularDistance(Quaternionf::identity, AxisAngle(Vector3f(0, 1, 0), kHalfPi)), kHalfPi, 1e-5f);
    // A dot product a little above 1 from rounding is clamped, not a NaN.
    EXPECT_EQ(AngularDistance(Quaternionf(0, 0, 0, 1.0000001f), Quaternionf::identity), 0.0f);
}

// The negative z makes the signed triples differ from the wrapped ones, so the five entries are
// distinct.
TEST(Quaternion, EquivalentEulerAnglesDenoteTheSameRotation)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0.4f, 2.0f, -1.0f));
    const dynamic_array<Vector3f, alignof(Vector3f)> angles = GetEquivalentEulerAngles(q);
    ASSERT_EQ(angles.size(), 5u);
    // Zero tolerance, since the first entry comes from the same call on the same q.
    ExpectNear(angles[0], QuaternionToEuler(q), 0.0f, "first entry");
    for (size_t i = 0; i < angles.size(); ++i)
    {
        const Quaternionf candidate = EulerToQuaternion(angles[i]);
        // The absolute value is needed because an equivalent triple may give -q: taking 2π from x
        // shifts its half angle by π and negates every component.
        EXPECT_NEAR(std::fabs(Dot(candidate, q)), 1.0f, 1e-5f) << "entry " << i;
    }
}
