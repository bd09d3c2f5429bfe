/*
 * Checks the 3×3 matrix conversions mainly at their edges: gimbal lock, opposite directions,
 * degenerate look directions and singular input. Expected matrices are written row by row and
 * turned into storage order by a helper, then compared element by element. Where a failing call
 * may either reset or keep its output, the tests start from recognizable values to tell the two
 * apart. A tolerance of zero in the comparisons asks for exact equality.
 */
#include "Runtime/Math/Matrix3x3.h"

#include "Runtime/Math/MathTestUtility.h"
#include "Runtime/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The constructor takes column-major order, so the arguments are regrouped by column; passed
// straight through, the matrix would be transposed.
Matrix3x3f FromRows(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
{
    return Matrix3x3f(m00, m10, m20, m01, m11, m21, m02, m12, m22);
}

void ExpectMatrixNear(const Matrix3x3f& actual, const Matrix3x3f& expected, float tolerance, const char* what)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " element " << i;
}
} // namespace

TEST(Matrix3x3, MatrixToEulerGimbalLockAndWrap)
{
    struct Case
    {
        const char* name;
        Vector3f euler;
        bool expectedResult;
        Vector3f expected;
    };
    // In the locked cases z is folded into y: 0.5 - 0.25 = 0.25 at +90° and 0.5 + 0.25 = 0.75 at
    // -90°. The sine of 1.5 is about 0.9975, just under the 0.999 limit.
    const Case cases[] = {
        { "90° about x locks with z = 0", Vector3f(kHalfPi, 0, 0), false, Vector3f(kHalfPi, 0, 0) },
        { "lock folds z into y", Vector3f(kHalfPi, 0.5f, 0.25f), false, Vector3f(kHalfPi, 0.25f, 0) },
        { "-90° about x locks at 3π/2", Vector3f(-kHalfPi, 0.5f, 0.25f), false, Vector3f(3 * kHalfPi, 0.75f, 0) },
        { "just inside the lock threshold", Vector3f(1.5f, 0.2f, 0.3f), true, Vector3f(1.5f, 0.2f, 0.3f) },
        { "tiny negative angles stay negative", Vector3f(-5e-5f, -5e-5f, -5e-5f), true, Vector3f(-5e-5f, -5e-5f, -5e-5f) },
        { "angles below -1e-4 are wrapped", Vector3f(-0.01f, -0.02f, -0.03f), true, Vector3f(2 * kPi - 0.01f, 2 * kPi - 0.02f, 2 * kPi - 0.03f) },
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        EulerToMatrix(c.euler, m);
        Vector3f euler;
        EXPECT_EQ(MatrixToEuler(m, euler), c.expectedResult) << c.name;
        // asin is steep near the lock: at 1.5 rad an error in the matrix element grows about 14
        // times in x, hence a wider tolerance than for z.
        EXPECT_NEAR(euler.x, c.expected.x, 2e-3f) << c.name;
        EXPECT_NEAR(euler.y, c.expected.y, 2e-3f) << c.name;
        if (c.expectedResult)
            EXPECT_NEAR(euler.z, c.expected.z, 2e-5f) << c.name;
        else
            EXPECT_EQ(euler.z, 0.0f) << c.name;
    }
}

TEST(Matrix3x3, FromToRotationOfOppositeDirectionsIsAHalfTurn)
{
    const float from[3] = { 1, 0, 0 };
    const float to[3] = { -1, 0, 0 };
    float mtx[3][3];
    fromToRotation(from, to, mtx);
    // A from along x takes the fallback perpendicular (0, 0, 1), which makes y the axis of the
    // half turn.
    const float expected[3][3] = { { -1, 0, 0 }, { 0, 1, 0 }, { 0, 0, -1 } };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_FLOAT_EQ(mtx[row][column], expected[row][column]) << row << "," << column;

    // A direction with y² + z² tiny still finds a perpendicular axis.
    Matrix3x3f m;
    m.SetFromToRotation(Vector3f(0, 0, 1), Vector3f(0, 0, -1));
    const Vector3f mapped = m.MultiplyVector3(Vector3f(0, 0, 1));
    EXPECT_NEAR(mapped.z, -1.0f, 1e-6f);
    // A reflection would also send z to -z, but its determinant is -1, so this check proves a
    // proper rotation.
    EXPECT_NEAR(m.GetDeterminant(), 1.0f, 1e-6f);
}

TEST(Matrix3x3, SetFromToRotationMapsFromOntoTo)
{
    const Vector3f from = Normalize(Vector3f(1, 2, -1));
    const Vector3f to = Normalize(Vector3f(-2, 0.5f, 3));
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    const Vector3f mapped = m.MultiplyVector3(from);
    EXPECT_NEAR(mapped.x, to.x, 1e-6f);
    EXPECT_NEAR(mapped.y, to.y, 1e-6f);
    EXPECT_NEAR(mapped.z, to.z, 1e-6f);
    // Equal directions take the early identity exit rather than the general formula.
    EXPECT_TRUE(m.SetFromToRotation(to, to).IsIdentity());
}

TEST(Matrix3x3, LookRotationToMatrixFailures)
{
    // Differs from both the identity and zero, so a reset matrix cannot be mistaken for an
    // untouched one.
    const Matrix3x3f sentinel = FromRows(1, 2, 3, 4, 5, 6, 7, 8, 9);
    Matrix3x3f m = sentinel;
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 0, 1e-6f), Vector3f(0, 1, 0), &m));
    ExpectMatrixNear(m, Matrix3x3f::identity, 0.0f, "zero view");
    m = sentinel;
    // The view normalizes to (0, -1, 0), and its cross product with up is zero, so the second
    // length check fails rather than the first.
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, -3, 0), Vector3f(0, 1, 0), &m));
    ExpectMatrixNear(m, Matrix3x3f::identity, 0.0f, "view parallel to up");
    m = sentinel;
    // An up vector with NaN passes the length checks by comparison rules but fails the unit check.
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 0, 1), Vector3f(std::nanf(""), 1, 0), &m));
    ExpectMatrixNear(m, sentinel, 0.0f, "non-unit frame leaves the matrix alone");
}

TEST(Matrix3x3, InvertOfSingularMatrixIsZeroAndReportsFailure)
{
    // The second row is twice the first. Elimination with the exact factor 0.5 leaves a row of
    // true zeros, so the exact zero pivot test catches it.
    Matrix3x3f singular = FromRows(1, 2, 3, 2, 4, 6, 0, 1, 1);
    EXPECT_FALSE(singular.Invert());
    ExpectMatrixNear(singular, Matrix3x3f::zero, 0.0f, "Invert");

    singular = FromRows(1, 2, 3, 2, 4, 6, 0, 1, 1);
    singular.InvertTranspose();
    ExpectMatrixNear(singular, Matrix3x3f::zero, 0.0f, "InvertTranspose");

    // The inverse has rows (0.5, 0, 0), (0, 0.25, -0.5), (0, 0, 2). The off-diagonal element makes
    // a missing transpose visible in the last check.
    Matrix3x3f m = FromRows(2, 0, 0, 0, 4, 1, 0, 0, 0.5f);
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    Matrix3x3f product = m;
    product *= inverse;
    ExpectMatrixNear(product, Matrix3x3f::identity, 1e-6f, "m·m⁻¹");
    Matrix3x3f inverseTranspose = m;
    inverseTranspose.InvertTranspose();
    // Transpose changes inverse in place, so this has to stay after the product check that uses
    // it.
    ExpectMatrixNear(inverseTranspose, inverse.Transpose(), 0.0f, "InvertTranspose is the transposed inverse");
}

TEST(Matrix3x3, DeterminantAxisAngleAndScale)
{
    EXPECT_FLOAT_EQ(FromRows(2, 0, 0, 0, 3, 0, 0, 0, 4).GetDeterminant(), 24.0f);
    // Exchanging two rows of the identity flips the sign of the determinant.
    EXPECT_FLOAT_EQ(FromRows(0, 1, 0, 1, 0, 0, 0, 0, 1).GetDeterminant(), -1.0f);

    Matrix3x3f rotation;
    rotation.SetAxisAngle(Vector3f(0, 0, 1), kHalfPi);
    const Vector3f mapped = rotation.MultiplyVector3(Vector3f(1, 0, 0));
    EXPECT_NEAR(mapped.x, 0.0f, 1e-6f);
    EXPECT_NEAR(mapped.y, 1.0f, 1e-6f);

    float raw[9];
    GetRotMatrixNormVec(raw, Vector3f(0, 0, 1), kHalfPi);
    // Exact equality holds because SetAxisAngle fills its storage through this same function.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(raw[i], rotation[i]);

    // Scale multiplies columns: M·diag(s).
    Matrix3x3f scaled = FromRows(1, 2, 3, 4, 5, 6, 7, 8, 9);
    scaled.Scale(Vector3f(10, 100, 1000));
    ExpectMatrixNear(scaled, FromRows(10, 200, 3000, 40, 500, 6000, 70, 800, 9000), 0.0f, "Scale");
}

TEST(Matrix3x3, IsIdentityThresholdIsStrict)
{
    Matrix3x3f m = Matrix3x3f::identity;
    // The difference equals the first threshold exactly, and only a strictly smaller one counts as
    // identity.
    m.Get(1, 2) = 0.5f;
    EXPECT_FALSE(m.IsIdentity(0.5f));
    EXPECT_TRUE(m.IsIdentity(0.5001f));
}

TEST(Matrix3x3, OrthoNormalizeMatrixColumns)
{
    Matrix3x3f m;
    // The second column must lose its x part before normalizing, and the zero third column must be
    // replaced by the remaining axis.
    m.SetOrthoNormalBasis(Vector3f(2, 0, 0), Vector3f(1, 3, 0), Vector3f(0, 0, 0));
    OrthoNormalize(m);
    ExpectMatrixNear(m, Matrix3x3f::identity, 1e-6f, "columns");
}
