/*
 * Checks the matrix functions against independent references: hand-picked matrices, products with
 * a known answer, and a scalar elimination that the general inverse must match byte for byte.
 * Expected matrices are mostly built with FromRows or Product and compared by ExpectMatrixNear,
 * where a tolerance of zero demands equal values. Product always uses the plain 4×4 multiply, so a
 * fault there would show up in many tests at once. The tests share only a constant rotation and
 * the helpers, and don't depend on the order they run in.
 */
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
// Lets a matrix be written as it is read on paper. Value i goes to row i / 4 and column i % 4: the
// seventh value (i = 6) lands at (1, 2), which is m_Data[9]. The list must hold exactly sixteen
// values, since the default constructor leaves the elements unset.
Matrix4x4f FromRows(std::initializer_list<float> rowMajor)
{
    Matrix4x4f m;
    int i = 0;
    for (float value : rowMajor)
    {
        m.Get(i / 4, i % 4) = value;
        ++i;
    }
    return m;
}

// With a tolerance of 0 this still accepts -0 for +0, while a NaN fails. The message turns the
// storage index back into (row, column).
void ExpectMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance, const std::string& what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " element (" << i % 4 << ", " << i / 4 << ")";
}

Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result;
    MultiplyMatrices4x4REF(&a, &b, &result);
    return result;
}

// Records the names and values a Transfer template visits, the way a writer sees them.
struct RecordingTransfer
{
    std::vector<std::string> names;
    std::vector<float> values;

    template<class T>
    void Transfer(T& value, const char* name)
    {
        // A float is a leaf and is recorded. Any other type is asked to visit its own members, and
        // its own name is dropped, so nested values come out as one flat list.
        if constexpr (std::is_same_v<T, float>)
        {
            names.push_back(name);
            values.push_back(value);
        }
        else
        {
            value.Transfer(*this);
        }
    }
};

// Its four components are non-zero and it turns about no coordinate axis, so mixed-up rows,
// columns or signs show in the results. The squared length before normalising is 1.02, and
// SetTRInverse needs a unit quaternion.
const Quaternionf kSomeRotation = Normalize(Quaternionf(0.2f, -0.5f, 0.3f, 0.8f));

// Gauss–Jordan elimination written out element by element, skipping right-half updates where
// the pivot row holds zero: the vectorised inverse must match it bit for bit.
bool ReferenceInvert(const float* in, float* out)
{
    // The augmented matrix: the input on the left, the identity on the right. Row exchanges swap
    // the pointers r0 to r3, not the floats.
    float wtmp[4][8];
    float* r0 = wtmp[0];
    float* r1 = wtmp[1];
    float* r2 = wtmp[2];
    float* r3 = wtmp[3];
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            wtmp[i][j] = in[i + j * 4];
            wtmp[i][4 + j] = i == j ? 1.0f : 0.0f;
        }
    }

    // Column 0: the largest magnitude bubbles up to r0.
    if (std::fabs(r3[0]) > std::fabs(r2[0])) std::swap(r3, r2);
    // The strict comparisons leave equal rows in place. A first column of (1, 2, 4, 3) becomes (1,
    // 4, 2, 3) and then (4, 1, 2, 3): the remaining rows aren't sorted, and their order affects
    // later rounding, so these steps must stay the same.
    if (std::fabs(r2[0]) > std::fabs(r1[0])) std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0])) std::swap(r1, r0);
    // The test is for exact zero, with no tolerance, so a matrix with very small pivots is still
    // inverted.
    if (r0[0] == 0.0f)
    {
        std::fill(out, out + 16, 0.0f);
        return false;
    }

    float m1 = r1[0] / r0[0];
    float m2 = r2[0] / r0[0];
    float m3 = r3[0] / r0[0];
    for (int j = 1; j < 4; ++j)
    {
        const float s = r0[j];
        r1[j] -= m1 * s;
        r2[j] -= m2 * s;
        r3[j] -= m3 * s;
    }
    // The right half of r0 is still a row of the identity, so just one of these four columns is
    // updated here. A negative zero also compares equal to 0 and is skipped.
    for (int j = 4; j < 8; ++j)
    {
        const float s = r0[j];
        if (s != 0.0f)
        {
            r1[j] -= m1 * s;
            r2[j] -= m2 * s;
            r3[j] -= m3 * s;
        }
    }

    // Column 1.
    if (std::fabs(r3[1]) > std::fabs(r2[1])) std::swap(r3, r2);
    // r0 is finished and takes no further part in the pivot search; only r1 to r3 compete for
    // column 1.
    if (std::fabs(r2[1]) > std::fabs(r1[1])) std::swap(r2, r1);
    if (r1[1] == 0.0f)
    {
        std::fill(out, out + 16, 0.0f);
        return false;
    }

    m2 = r2[1] / r1[1];
    m3 = r3[1] / r1[1];
    for (int j = 2; j < 4; ++j)
    {
        r2[j] -= m2 * r1[j];
        r3[j] -= m3 * r1[j];
    }
    for (int j = 4; j < 8; ++j)
    {
        const float s = r1[j];
        if (s != 0.0f)
        {
            r2[j] -= m2 * s;
            r3[j] -= m3 * s;
        }
    }

    // Column 2.
    if (std::fabs(r3[2]) > std::fabs(r2[2])) std::swap(r3, r2);
    // The "rank 3 with equal rows" case ends here. After the swap r0 is (2, 3, 4, 5), and both
    // equal rows become (0, 0.5, 1, 1.5). Column 1 then clears r2 completely, r3 holds 0 in column
    // 2, and no pivot is left.
    if (r2[2] == 0.0f)
    {
        std::fill(out, out + 16, 0.0f);
        return false;
    }

    m3 = r3[2] / r2[2];
    // Left and right half share one loop here, without the zero test of the earlier columns.
    for (int j = 3; j < 8; ++j)
        r3[j] -= m3 * r2[j];

    if (r3[3] == 0.0f)
    {
        std::fill(out, out + 16, 0.0f);
        return false;
    }

    // Back substitution over the right halves.
    float s = 1.0f / r3[3];
    for (int j = 4; j < 8; ++j)
        r3[j] *= s;

    // Works upwards from r3, which is already scaled. The left halves are never cleared, because
    // their entries are the multipliers read here. The form s * (a - b * m) matters as well:
    // dividing first would round differently and break the exact match.
    m2 = r2[3];
    s = 1.0f / r2[2];
    for (int j = 4; j < 8; ++j)
        r2[j] = s * (r2[j] - r3[j] * m2);
    m1 = r1[3];
    for (int j = 4; j < 8; ++j)
        r1[j] -= r3[j] * m1;
    float m0 = r0[3];
    for (int j = 4; j < 8; ++j)
        r0[j] -= r3[j] * m0;

    m1 = r1[2];
    s = 1.0f / r1[1];
    for (int j = 4; j < 8; ++j)
        r1[j] = s * (r1[j] - r2[j] * m1);
    m0 = r0[2];
    for (int j = 4; j < 8; ++j)
        r0[j] -= r2[j] * m0;

    m0 = r0[1];
    s = 1.0f / r0[0];
    for (int j = 4; j < 8; ++j)
        r0[j] = s * (r0[j] - r1[j] * m0);

    // The identity halves moved along with their rows, so pivot row i is row i of the inverse and
    // no exchange has to be undone. The input was copied at the start, so out may be the same
    // array as in.
    const float* rows[4] = { r0, r1, r2, r3 };
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i + j * 4] = rows[i][4 + j];
    return true;
}
} // namespace

TEST(Matrix4x4, InvertFullCases)
{
    struct Case
    {
        const char* name;
        Matrix4x4f m;
        bool expectedResult;
    };
    const Case cases[] = {
        { "first column zero", FromRows({ 0, 1, 2, 3, 0, 5, 6, 7, 0, 9, 10, 11, 0, 13, 14, 15 }), false },
        { "rank 3 with equal rows", FromRows({ 1, 2, 3, 4, 2, 3, 4, 5, 1, 2, 3, 4, 0, 0, 0, 1 }), false },
        { "permutation needs pivoting", FromRows({ 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0 }), true },
        { "projective", FromRows({ 2, 0, 1, 0, 0, 3, 0, 1, 0, 0, 4, 2, 1, 0, 0, 1 }), true },
        { "tiny uniform scale", FromRows({ 1e-7f, 0, 0, 0, 0, 1e-7f, 0, 0, 0, 0, 1e-7f, 0, 0, 0, 0, 1 }), true },
    };
    for (const Case& c : cases)
    {
        Matrix4x4f inverse;
        EXPECT_EQ(InvertMatrix4x4_Full(c.m.GetPtr(), inverse.GetPtr()), c.expectedResult) << c.name;
        if (!c.expectedResult)
        {
            // The matrix was unset before the call, so exact zeros show that the failing path
            // writes the whole output.
            ExpectMatrixNear(inverse, FromRows({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), 0.0f, c.name);
            continue;
        }
        // Relative to the scale of the product's elements.
        const Matrix4x4f product = Product(c.m, inverse);
        ExpectMatrixNear(product, Matrix4x4f::identity, 1e-5f, c.name);

        // Inverting in place must give the same values as inverting into another matrix, which
        // fails if input is read after output has been written.
        Matrix4x4f inPlace = c.m;
        EXPECT_TRUE(InvertMatrix4x4_Full(inPlace.GetPtr(), inPlace.GetPtr())) << c.name;
        ExpectMatrixNear(inPlace, inverse, 0.0f, std::string(c.name) + " in place");
    }
}

TEST(Matrix4x4, InvertFullMatchesElementwiseEliminationExactly)
{
    std::mt19937 random(143);
    std::uniform_real_distribution<float> value(-3, 3);
    std::uniform_int_distribution<int> zeroChance(0, 3);
    for (int i = 0; i < 5000; ++i)
    {
        // Many exact zeros and negative zeros exercise the pivoting and the skipped updates.
        Matrix4x4f m;
        for (float& element : m.m_Data)
        {
            // A quarter of the elements are +0, a quarter -0 and half random. The first column is
            // then all zero in about 1 of 16 matrices, some 300 of the 5000, so the refusing path
            // is compared as well as the successful one.
            const int kind = zeroChance(random);
            element = kind == 0 ? 0.0f : kind == 1 ? -0.0f : value(random);
        }
        Matrix4x4f ours, reference;
        const bool ourResult = InvertMatrix4x4_Full(m.GetPtr(), ours.GetPtr());
        ASSERT_EQ(ourResult, ReferenceInvert(m.GetPtr(), reference.GetPtr())) << "iteration " << i;
        // Comparing bytes also tells -0 from +0, which a float comparison can't. Both functions
        // must round alike: fusing a multiply and an add in only one of them can change the last
        // bit and fail here.
        ASSERT_EQ(std::memcmp(ours.GetPtr(), reference.GetPtr(), sizeof(float) * 16), 0) << "iteration " << i;
    }
}

TEST(Matrix4x4, InvertGeneral3DRefusesNearSingularAndIgnoresLastRow)
{
    // The determinant is about 1e-21, which the affine inverse refuses, while the general inverse
    // only looks for a zero pivot and succeeds on the same matrix.
    Matrix4x4f tiny;
    tiny.SetScale(Vector3f(1e-7f, 1e-7f, 1e-7f));
    Matrix4x4f inverse;
    EXPECT_FALSE(InvertMatrix4x4_General3D(tiny.GetPtr(), inverse.GetPtr()));
    ExpectMatrixNear(inverse, FromRows({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), 0.0f, "tiny scale");
    EXPECT_TRUE(InvertMatrix4x4_Full(tiny.GetPtr(), inverse.GetPtr()));
    EXPECT_FLOAT_EQ(inverse.Get(0, 0), 1e7f);

    Matrix4x4f trs;
    trs.SetTRS(Vector3f(1, -2, 3), kSomeRotation, Vector3f(2, 0.5f, 3));
    // The last row is spoiled with 5 and 9, but the product below uses the unspoiled matrix. It
    // gives the identity only if the inverse never read those two values.
    Matrix4x4f projectiveRow = trs;
    projectiveRow.Get(3, 0) = 5.0f;
    projectiveRow.Get(3, 3) = 9.0f;
    ASSERT_TRUE(InvertMatrix4x4_General3D(projectiveRow.GetPtr(), inverse.GetPtr()));
    ExpectMatrixNear(Product(trs, inverse), Matrix4x4f::identity, 1e-5f, "affine inverse");
    EXPECT_EQ(inverse.Get(3, 0), 0.0f);
    EXPECT_EQ(inverse.Get(3, 3), 1.0f);

    Matrix4x4f inPlace = projectiveRow;
    ASSERT_TRUE(InvertMatrix4x4_General3D(inPlace.GetPtr(), inPlace.GetPtr()));
    ExpectMatrixNear(inPlace, inverse, 0.0f, "in place");
}

TEST(Matrix4x4, SetTRInverseUndoesSetTR)
{
    Matrix4x4f tr, inverse;
    tr.SetTR(Vector3f(4, 5, -6), kSomeRotation);
    inverse.SetTRInverse(Vector3f(4, 5, -6), kSomeRotation);
    ExpectMatrixNear(Product(inverse, tr), Matrix4x4f::identity, 1e-5f, "inverse·TR");
}

TEST(Matrix4x4, Projections)
{
    Matrix4x4f perspective;
    perspective.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    // The y scale is the cotangent of half the angle: cot(30°) = 1.7320508.
    EXPECT_NEAR(perspective.Get(1, 1), 1.7320508f, 1e-6f);
    // This element makes w equal to -z, so the camera looks along -z and visible points have a
    // positive w.
    EXPECT_EQ(perspective.Get(3, 2), -1.0f);
    EXPECT_EQ(perspective.Get(3, 3), 0.0f);
    EXPECT_EQ(perspective[11], -1.0f);

    Matrix4x4f wide;
    wide.SetPerspective(60.0f, 2.0f, 0.3f, 1000.0f);
    // The angle is the vertical one, so an aspect of 2 halves only the x scale, to about 0.866.
    EXPECT_FLOAT_EQ(wide.Get(0, 0), perspective.Get(1, 1) / 2.0f);

    // Near and far planes land on -1 and +1 after the division by w.
    struct Case
    {
        const char* name;
        Matrix4x4f m;
        Vector3f point;
        Vector3f expectedNdc;
    };
    Matrix4x4f ortho;
    ortho.SetOrtho(-2, 6, -1, 3, 0.5f, 10);
    Matrix4x4f frustum;
    // An off-centre frustum. Its extents are given at the near plane and grow with distance, so at
    // 100 times the near distance the left bottom corner (-1, -2) lies at (-100, -200).
    frustum.SetFrustum(-1, 3, -2, 2, 1, 100);
    const Case cases[] = {
        { "perspective near", perspective, Vector3f(0, 0, -0.3f), Vector3f(0, 0, -1) },
        { "perspective far", perspective, Vector3f(0, 0, -1000), Vector3f(0, 0, 1) },
        { "ortho min corner", ortho, Vector3f(-2, -1, -0.5f), Vector3f(-1, -1, -1) },
        { "ortho max corner", ortho, Vector3f(6, 3, -10), Vector3f(1, 1, 1) },
        { "frustum near right top", frustum, Vector3f(3, 2, -1), Vector3f(1, 1, -1) },
        { "frustum far left bottom", frustum, Vector3f(-100, -200, -100), Vector3f(-1, -1, 1) },
    };
    for (const Case& c : cases)
    {
        const Vector3f clip = c.m.MultiplyPoint3(c.point);
        // MultiplyPoint3 leaves out the bottom row, so w is worked out by hand. For "perspective
        // near", clip.z is -0.3 and w is 0.3, which gives -1.
        const float w = c.m.Get(3, 0) * c.point.x + c.m.Get(3, 1) * c.point.y + c.m.Get(3, 2) * c.point.z + c.m.Get(3, 3);
        EXPECT_NEAR(clip.x / w, c.expectedNdc.x, 1e-4f) << c.name;
        EXPECT_NEAR(clip.y / w, c.expectedNdc.y, 1e-4f) << c.name;
        EXPECT_NEAR(clip.z / w, c.expectedNdc.z, 1e-4f) << c.name;
    }

    Matrix4x4f cotan;
    cotan.SetPerspectiveCotan(1.7320508f, 0.3f, 1000.0f);
    EXPECT_EQ(cotan.Get(0, 0), cotan.Get(1, 1));
    // Depth depends only on the near and far distances, so both builders must give the same value
    // here.
    EXPECT_EQ(cotan.Get(2, 3), perspective.Get(2, 3));
}

TEST(Matrix4x4, ComputeTransformType)
{
    struct Case
    {
        const char* name;
        Matrix4x4f m;
        TransformType expected;
        float expectedUniformScale;
    };
    Matrix4x4f rotation;
    rotation.SetTR(Vector3f(10, 0, 0), kSomeRotation);
    Matrix4x4f uniform;
    uniform.SetTRS(Vector3f::zero, kSomeRotation, Vector3f(2, 2, 2));
    Matrix4x4f nonUniform;
    nonUniform.SetScale(Vector3f(1, 2, 1));
    Matrix4x4f flat;
    flat.SetScale(Vector3f(1, 0, 1));
    Matrix4x4f almostOne;
    almostOne.SetScale(Vector3f(1.000001f, 0.999999f, 1));
    Matrix4x4f mirrored;
    // The axes have lengths 2, 2 and 2, so the classification reports a uniform scale of 2 and the
    // mirroring isn't visible in its result.
    mirrored.SetScale(Vector3f(-2, 2, 2));
    const Case cases[] = {
        { "rotation", rotation, kScaleIdentity, 1.0f },
        { "uniform 2", uniform, kScaleUniform, 2.0f },
        { "non-uniform", nonUniform, kScaleNonUniform, 1.0f },
        { "zero axis", flat, kScaleNonUniform, 1.0f },
        { "within epsilon of 1", almostOne, kScaleIdentity, 1.0f },
        { "mirroring is uniform by length", mirrored, kScaleUniform, 2.0f },
    };
    for (const Case& c : cases)
    {
        // Starts at a value no case expects, so a call that leaves the output unwritten fails.
        // Kinds other than uniform are expected to report 1.
        float uniformScale = -1.0f;
        EXPECT_EQ(ComputeTransformType(c.m, uniformScale), c.expected) << c.name;
        EXPECT_NEAR(uniformScale, c.expectedUniformScale, 1e-5f) << c.name;
    }
}

TEST(Matrix4x4, MultiplyMatrices3x4IgnoresProjectiveLastRows)
{
    Matrix4x4f a, b;
    a.SetTRS(Vector3f(1, 2, 3), kSomeRotation, Vector3f(1, 2, 3));
    b.SetTR(Vector3f(-4, 0, 2), Normalize(Quaternionf(1, 0, 0, 1)));
    Matrix4x4f projectiveA = a, projectiveB = b;
    projectiveA.Get(3, 0) = 3.0f;
    projectiveA.Get(3, 3) = 7.0f;
    projectiveB.Get(3, 1) = -2.0f;
    // With a 0 here, a full 4×4 product would lose the translation of the left matrix, so reading
    // this row by mistake changes the result visibly.
    projectiveB.Get(3, 3) = 0.0f;

    Matrix4x4f result;
    MultiplyMatrices3x4(projectiveA, projectiveB, result);
    ExpectMatrixNear(result, Product(a, b), 1e-5f, "3x4 product");
    EXPECT_EQ(result.Get(3, 0), 0.0f);
    EXPECT_EQ(result.Get(3, 3), 1.0f);
}

TEST(Matrix4x4, ProductsAndRightMultiplications)
{
    Matrix4x4f a, b, base;
    a.SetTRS(Vector3f(1, 2, 3), kSomeRotation, Vector3f(1, 2, 3));
    b.SetPerspective(45, 1.5f, 1, 50);
    base.SetTR(Vector3f(0, 5, 0), Normalize(Quaternionf(0, 1, 0, 1)));

    Matrix4x4f lhs[2] = { a, b }, rhs[2] = { b, a }, results[2];
    MultiplyMatrixArray4x4REF(lhs, rhs, results, 2);
    // The two pairs are a·b and b·a, so the second result is right only if both inputs advance
    // with the index.
    ExpectMatrixNear(results[1], Product(b, a), 0.0f, "array");
    MultiplyMatrixArrayWithBase4x4REF(&base, lhs, rhs, results, 2);
    // The grouping is (base·lhs)·rhs. Grouping it the other way is equal in theory but can round
    // differently, and the tolerance is 0.
    ExpectMatrixNear(results[0], Product(Product(base, a), b), 0.0f, "array with base");

    Matrix4x4f timesEquals = a;
    timesEquals *= b;
    ExpectMatrixNear(timesEquals, Product(a, b), 0.0f, "operator*=");

    // b is a projection, so the translation must reach the last row too: element (3, 3) becomes -1
    // · 3 + 0 = -3.
    Matrix4x4f translated = b;
    translated.Translate(Vector3f(1, -2, 3));
    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(1, -2, 3));
    ExpectMatrixNear(translated, Product(b, translation), 1e-5f, "Translate");

    Matrix4x4f scaled = b;
    scaled.Scale(Vector3f(2, 3, 4));
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 3, 4));
    // Scaling from the right multiplies column c by one factor, and the other terms of the full
    // product are zeros, so exact equality can be asked for.
    ExpectMatrixNear(scaled, Product(b, scale), 0.0f, "Scale");

    Matrix4x4f transposed;
    TransposeMatrix4x4REF(&a, &transposed);
    EXPECT_EQ(transposed.Get(0, 3), a.Get(3, 0));
    EXPECT_EQ(transposed.Get(2, 1), a.Get(1, 2));
    // Rotation and translation leave the determinant at 1, so only the scale counts: 1 · 2 · 3 =
    // 6.
    EXPECT_NEAR(a.GetDeterminant(), 6.0, 1e-5);
}

TEST(Matrix4x4, TransformPointsHonourStridesAndCount)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), kSomeRotation, Vector3f(2, 2, 2));
    struct Padded
    {
        Vector3f position;
        float padding;
    };
    Padded in[3] = { { Vector3f(1, 0, 0), 11 }, { Vector3f(0, 1, 0), 12 }, { Vector3f(0, 0, 1), 13 } };
    // The output padding starts at 0 and the input padding at 11 to 13, so copying or writing
    // beyond the three floats of a position shows up.
    Padded out[3] = {};
    TransformPoints3x4(m, &in[0].position, sizeof(Padded), &out[0].position, sizeof(Padded), 3);
    for (int i = 0; i < 3; ++i)
    {
        const Vector3f expected = m.MultiplyPoint3(in[i].position);
        EXPECT_EQ(out[i].position, expected) << i;
        EXPECT_EQ(out[i].padding, 0.0f) << "padding untouched " << i;
    }
    TransformPoints3x3(m, &in[0].position, sizeof(Padded), &out[0].position, sizeof(Padded), 3);
    EXPECT_EQ(out[2].position, m.MultiplyVector3(in[2].position));

    Vector3f untouched[1] = { Vector3f(9, 9, 9) };
    // Zero and negative counts must do nothing. The matrix moves and scales points, so processing
    // even one of them would change the 9s.
    TransformPoints3x4(m, untouched, untouched, 0);
    TransformPoints3x4(m, untouched, untouched, -4);
    EXPECT_EQ(untouched[0], Vector3f(9, 9, 9));
}

TEST(Matrix4x4, StoredFormIsRowByRow)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    RecordingTransfer transfer;
    m.Transfer(transfer);
    const std::vector<std::string> expectedNames = { "e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
        "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33" };
    EXPECT_EQ(transfer.names, expectedNames);
    ASSERT_EQ(transfer.values.size(), 16u);
    EXPECT_EQ(transfer.values[3], 1.0f);
    EXPECT_EQ(transfer.values[7], 2.0f);
    EXPECT_EQ(transfer.values[11], 3.0f);

    Matrix4x4f arbitrary;
    // Each element holds its own storage index, so the recorded values spell out the order of the
    // visit: 0, 4, 8, 12 is the first row.
    for (int i = 0; i < 16; ++i)
        arbitrary[i] = (float)i;
    RecordingTransfer order;
    arbitrary.Transfer(order);
    const std::vector<float> storageOrder = { 0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15 };
    EXPECT_EQ(order.values, storageOrder);
}

TEST(Matrix4x4, SmallValueTypesStoreTheirComponentsInOrder)
{
    RecordingTransfer transfer;
    Vector3f v(1, 2, 3);
    Quaternionf q(4, 5, 6, 7);
    Vector4f w(8, 9, 10, 11);
    // Transfer is called on the values themselves, so the list holds bare component names. The
    // numbers 1 to 11 are distinct, which exposes any swapped pair.
    v.Transfer(transfer);
    q.Transfer(transfer);
    w.Transfer(transfer);
    const std::vector<std::string> expectedNames = { "x", "y", "z", "x", "y", "z", "w", "x", "y", "z", "w" };
    EXPECT_EQ(transfer.names, expectedNames);
    const std::vector<float> expectedValues = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    EXPECT_EQ(transfer.values, expectedValues);
}

TEST(Matrix4x4, BuildersAndConversions)
{
    Matrix3x3f rotation;
    QuaternionToMatrix(kSomeRotation, rotation);
    const Matrix4x4f fromRotation(rotation);
    Matrix4x4f tr;
    tr.SetTR(Vector3f::zero, kSomeRotation);
    ExpectMatrixNear(fromRotation, tr, 0.0f, "from 3x3");
    const Matrix3x3f back(tr);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(back[i], rotation[i]);

    Matrix4x4f basis, basisInverse;
    // The rotated unit axes are the columns of the rotation, which gives an orthonormal basis as
    // the basis builders require.
    const Vector3f x = rotation.MultiplyVector3(Vector3f(1, 0, 0));
    const Vector3f y = rotation.MultiplyVector3(Vector3f(0, 1, 0));
    const Vector3f z = rotation.MultiplyVector3(Vector3f(0, 0, 1));
    basis.SetPositionAndOrthoNormalBasis(Vector3f(1, 2, 3), x, y, z);
    EXPECT_EQ(basis.GetPosition(), Vector3f(1, 2, 3));
    basisInverse.SetOrthoNormalBasisInverse(x, y, z);
    // Reuses a matrix that still holds the position (1, 2, 3). The product below is the identity
    // only if this call clears that translation.
    basis.SetOrthoNormalBasis(x, y, z);
    ExpectMatrixNear(Product(basisInverse, basis), Matrix4x4f::identity, 1e-6f, "basis inverse");

    Matrix4x4f fromTo;
    fromTo.SetFromToRotation(Vector3f(1, 0, 0), Vector3f(0, 0, 1));
    const Vector3f mapped = fromTo.MultiplyVector3(Vector3f(1, 0, 0));
    EXPECT_NEAR(mapped.z, 1.0f, 1e-6f);
    // The matrix was unset before the builder ran, so the last row and column must have been
    // filled in as well, not just the 3×3 block.
    EXPECT_EQ(fromTo.Get(3, 3), 1.0f);
    EXPECT_EQ(fromTo.Get(0, 3), 0.0f);

    EXPECT_TRUE(Matrix4x4f::identity.IsIdentity());
    EXPECT_FALSE(tr.IsIdentity());
    EXPECT_TRUE(CompareApproximately(tr, fromRotation));
}
