// Matrix4x4f builders, products, point transforms, inverses, projections and the scale
// classification. The orders of the sums follow the stored results callers compare against.
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/MathConstants.h"

#include <cstdint>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// Squared 3×3 determinants below this make the affine inverse refuse.
const double kMinSquaredDeterminant = 1e-25;

// Four floats in one register; element-wise arithmetic rounds exactly like the scalar code.
typedef float Float4 __attribute__((vector_size(16)));

// Column-major lookup: row 1, column 2 is m[9].
inline float Element(const float* m, int row, int column) { return m[row + column * 4]; }

void SetZero(float* out)
{
    for (int i = 0; i < 16; ++i)
        out[i] = 0.0f;
}

// out = M·in for the upper 3×3, plus the translation when withTranslation.
template<bool withTranslation>
void TransformStrided(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count)
{
    // Strides are in bytes, so the vectors may sit inside larger structures. The bottom row of the
    // matrix is never read and there is no division by w, so projections do not belong here.
    const float* m = matrix.m_Data;
    const char* source = reinterpret_cast<const char*>(in);
    char* destination = reinterpret_cast<char*>(out);
    for (int i = 0; i < count; ++i, source += inStride, destination += outStride)
    {
        // The vector is copied before the result is stored, so transforming in place works when
        // both pointers and both strides are equal.
        const Vector3f v = *reinterpret_cast<const Vector3f*>(source);
        Vector3f result(m[0] * v.x + m[4] * v.y + m[8] * v.z,
            m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z);
        if (withTranslation)
            result += Vector3f(m[12], m[13], m[14]);
        *reinterpret_cast<Vector3f*>(destination) = result;
    }
}
} // namespace

Matrix4x4f::Matrix4x4f(const float data[16])
{
    // The sixteen floats are taken in storage order, column by column; row-ordered data would
    // arrive transposed.
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& other)
{
    *this = other;
}

Matrix4x4f& Matrix4x4f::operator=(const Matrix3x3f& other)
{
    *this = identity;
    // The identity assigned first supplies the fourth row and column, so the result is affine with
    // no translation.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = other.Get(row, column);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& scale)
{
    *this = identity;
    Get(0, 0) = scale.x;
    Get(1, 1) = scale.y;
    Get(2, 2) = scale.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& translation)
{
    *this = identity;
    // The translation occupies column 3, which is m_Data[12] to m_Data[14] in storage.
    Get(0, 3) = translation.x;
    Get(1, 3) = translation.y;
    Get(2, 3) = translation.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrthoNormalBasis(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    return SetPositionAndOrthoNormalBasis(Vector3f::zero, xAxis, yAxis, zAxis);
}

Matrix4x4f& Matrix4x4f::SetOrthoNormalBasisInverse(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    *this = identity;
    // Axes go into rows, giving the transpose of SetOrthoNormalBasis; it undoes that matrix only
    // for an orthonormal set.
    for (int column = 0; column < 3; ++column)
    {
        Get(0, column) = xAxis[column];
        Get(1, column) = yAxis[column];
        Get(2, column) = zAxis[column];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    // This loop and the bottom row after it write all sixteen elements, so no identity fill is
    // needed first.
    for (int row = 0; row < 3; ++row)
    {
        Get(row, 0) = xAxis[row];
        Get(row, 1) = yAxis[row];
        Get(row, 2) = zAxis[row];
        Get(row, 3) = position[row];
    }
    Get(3, 0) = Get(3, 1) = Get(3, 2) = 0.0f;
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix(rotation, *this);
    Get(0, 3) = position.x;
    Get(1, 3) = position.y;
    Get(2, 3) = position.z;
    return *this;
}

// Builds T·R·S: a point is scaled first, then rotated, then moved. Scaling the columns of the
// rotation is the same as multiplying by diag(scale) on the right, and the position is stored
// afterwards so that it stays unscaled.
Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    QuaternionToMatrix(rotation, *this);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) *= scale[column];
    Get(0, 3) = position.x;
    Get(1, 3) = position.y;
    Get(2, 3) = position.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    // The conjugate is the inverse rotation only for a unit quaternion.
    QuaternionToMatrix(Conjugate(rotation), *this);
    // The inverse of T·R moves by -position first and rotates after, so the translation is the
    // inverse rotation applied to -position. With no rotation, position (1, 2, 3) gives (-1, -2,
    // -3).
    for (int row = 0; row < 4; ++row)
        Get(row, 3) = Get(row, 0) * -position.x - Get(row, 1) * position.y - Get(row, 2) * position.z + Get(row, 3);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f rotation;
    rotation.SetFromToRotation(from, to);
    return *this = rotation;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar)
{
    // fovy is the full vertical angle in degrees; this is half of it in radians. For 90 the angle
    // is π/4 and the cotangent 1.
    const float angle = ((fovy * 0.5f) / 360.0f) * 2.0f * kPi;
    const float cotangent = std::cos(angle) / std::sin(angle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Has to follow SetPerspectiveCotan, which stores the plain cotangent here as if the aspect
    // were 1.
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    // Negative when zFar is beyond zNear. With the -1 in the bottom row, w becomes -z, so the view
    // looks down -z and depth runs from -1 to 1. For planes 1 and 3 the depth row is (-2, -3): z =
    // -1 gives -1/1 = -1, and z = -3 gives 3/3 = 1.
    const float depth = zNear - zFar;
    SetZero(m_Data);
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zFar + zNear) / depth;
    Get(2, 3) = 2.0f * zNear * zFar / depth;
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    // Maps the box to -1..1 on each axis, with w staying 1. For left 0 and right 10 the x scale is
    // 0.2 and the offset -1, so x = 10 lands on 1. Opposite planes must differ, or the divisions
    // are by zero.
    SetZero(m_Data);
    Get(0, 0) = 2.0f / (right - left);
    Get(0, 3) = -(right + left) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(top + bottom) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zFar + zNear) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float nearval, float farval)
{
    SetZero(m_Data);
    Get(0, 0) = 2.0f * nearval / (right - left);
    // The off-center terms sit in column 2, not in the translation, because they must grow with z
    // to survive the division by w = -z. They vanish when right is -left.
    Get(0, 2) = (right + left) / (right - left);
    Get(1, 1) = 2.0f * nearval / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    Get(2, 2) = -(farval + nearval) / (farval - nearval);
    Get(2, 3) = -2.0f * farval * nearval / (farval - nearval);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::Copy(const Matrix4x4f& other)
{
    CopyMatrixREF(other.m_Data, m_Data);
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& scale)
{
    // Multiplies on the right by diag(scale, 1). The bottom row is scaled as well, which matters
    // as soon as the matrix is projective.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            Get(row, column) *= scale[column];
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& translation)
{
    // Multiplies by a translation on the right, so the move happens in the matrix's own input
    // space. Only column 3 changes, and each row reads its old value before storing the new one,
    // so no temporary is needed.
    for (int row = 0; row < 4; ++row)
        Get(row, 3) = Get(row, 0) * translation.x + Get(row, 1) * translation.y + Get(row, 2) * translation.z + Get(row, 3);
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Starts past the diagonal so that every pair is swapped once; a full loop would swap each
    // pair back again.
    for (int row = 0; row < 4; ++row)
        for (int column = row + 1; column < 4; ++column)
            std::swap(Get(row, column), Get(column, row));
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    Matrix4x4f result;
    MultiplyMatrices4x4REF(this, &other, &result);
    *this = result;
    return *this;
}

bool Matrix4x4f::IsIdentity(float threshold) const
{
    // NaN fails the negated comparison, and a difference equal to the threshold fails as well.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(m_Data[i] - identity.m_Data[i]) < threshold))
            return false;
    return true;
}

double Matrix4x4f::GetDeterminant() const
{
    // Widening first means a product of two elements is exact in double, which reduces the error
    // left after the cancelling subtractions below.
    double m[4][4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m[row][column] = Get(row, column);

    // Expansion along the first row with the 2×2 minors of the lower two rows.
    const double s0 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
    // s0 to s5 use the column pairs (2,3), (1,3), (1,2), (0,3), (0,2) and (0,1) of rows 2 and 3.
    const double s1 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    const double s2 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    const double s3 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    const double s4 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    const double s5 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
    // c0 to c3 are the 3×3 minors that remain when row 0 and the column of the same number are
    // removed. Sharing the six small minors saves recomputing them.
    const double c0 = m[1][1] * s0 - m[1][2] * s1 + m[1][3] * s2;
    const double c1 = m[1][0] * s0 - m[1][2] * s3 + m[1][3] * s4;
    const double c2 = m[1][0] * s1 - m[1][1] * s3 + m[1][3] * s5;
    const double c3 = m[1][0] * s2 - m[1][1] * s4 + m[1][2] * s5;
    return m[0][0] * c0 - m[0][1] * c1 + m[0][2] * c2 - m[0][3] * c3;
}

void CopyMatrixREF(const float* source, float* destination)
{
    // memmove permits overlapping ranges, so copying a matrix onto itself is defined.
    std::memmove(destination, source, sizeof(float) * 16);
}

void TransposeMatrix4x4REF(const Matrix4x4f* source, Matrix4x4f* destination)
{
    // Transposing in place needs swaps: a plain copy would overwrite elements before their
    // mirrored partners were read.
    if (source == destination)
    {
        destination->Transpose();
        return;
    }
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            destination->Get(row, column) = source->Get(column, row);
}

void MultiplyMatrices4x4REF(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* result)
{
    // Column j of the result blends a's columns with column j of b; four rows at a time, each
    // element keeping the sum order ((a0·b0 + a1·b1) + a2·b2) + a3·b3.
    Float4 columns[4];
    // All of lhs is copied first, and column j of rhs is read before column j of result is
    // written, so result may be the same matrix as lhs or rhs.
    std::memcpy(columns, lhs->m_Data, sizeof(columns));
    const float* b = rhs->m_Data;
    for (int j = 0; j < 4; ++j)
    {
        const Float4 column = ((columns[0] * b[j * 4] + columns[1] * b[j * 4 + 1]) + columns[2] * b[j * 4 + 2]) + columns[3] * b[j * 4 + 3];
        std::memcpy(result->m_Data + j * 4, &column, sizeof(column));
    }
}

void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& result)
{
    // Treats the bottom rows of both inputs as (0, 0, 0, 1) without reading them. The separate
    // product lets result be either input.
    Matrix4x4f product;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            product.Get(i, j) = lhs.Get(i, 0) * rhs.Get(0, j) + lhs.Get(i, 1) * rhs.Get(1, j) + lhs.Get(i, 2) * rhs.Get(2, j);
        // The trailing lhs translation is its fourth column times the implied w of 1.
        product.Get(i, 3) = lhs.Get(i, 0) * rhs.Get(0, 3) + lhs.Get(i, 1) * rhs.Get(1, 3) + lhs.Get(i, 2) * rhs.Get(2, 3) + lhs.Get(i, 3);
    }
    product.Get(3, 0) = product.Get(3, 1) = product.Get(3, 2) = 0.0f;
    product.Get(3, 3) = 1.0f;
    result = product;
}

void MultiplyMatrixArray4x4REF(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* result, size_t count)
{
    // Entries are multiplied by matching index, so result may be the same array as lhs or rhs.
    // With arrays shifted against each other, a result could overwrite an input that a later step
    // still needs.
    for (size_t i = 0; i < count; ++i)
        MultiplyMatrices4x4REF(lhs + i, rhs + i, result + i);
}

void MultiplyMatrixArrayWithBase4x4REF(const Matrix4x4f* base, const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* result, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // Computes base·lhs[i]·rhs[i]: a point passes through rhs first and base last.
        Matrix4x4f baseTimesLhs;
        MultiplyMatrices4x4REF(base, lhs + i, &baseTimesLhs);
        MultiplyMatrices4x4REF(&baseTimesLhs, rhs + i, result + i);
    }
}

void TransformPoints3x4(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count)
{
    TransformStrided<true>(matrix, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x4(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count)
{
    TransformStrided<true>(matrix, in, inStride, out, outStride, count);
}

void TransformPoints3x3(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count)
{
    // Leaves out the translation, as suits directions and offsets; the points variant above adds
    // it.
    TransformStrided<false>(matrix, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x3(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count)
{
    TransformStrided<false>(matrix, in, inStride, out, outStride, count);
}

namespace
{
// The same 16 bytes seen as integers, for sign masking and for the lane masks that vector
// comparisons produce.
typedef int32_t Int4 __attribute__((vector_size(16)));

// Rows of [input | identity] as two halves of four.
struct EliminationRow
{
    // Row operations are applied to both halves, so once left is reduced to the identity, right
    // holds the inverse.
    Float4 left, right;
};

inline Float4 Magnitudes(Float4 v)
{
    // Clears the sign bit in the four lanes, an absolute value that needs no comparison.
    return (Float4)((Int4)v & 0x7FFFFFFF);
}

// Moves the row of the larger magnitude in the column up (equal magnitudes and NaN keep the
// order) without a branch: the pivots follow the data, which a branch predicts no better than
// chance.
template<int column>
inline void PivotUp(EliminationRow& upper, EliminationRow& lower)
{
    // A comparison yields all ones or all zeros in a lane; the shuffle then spreads the lane of
    // the chosen column over the register, so one element decides for the whole row.
    const Int4 larger = Magnitudes(lower.left) > Magnitudes(upper.left);
    const Int4 swap = __builtin_shufflevector(larger, larger, column, column, column, column);
    // An exchange by exclusive or: where the mask is set, applying the difference to both rows
    // swaps them; where it is zero, both keep their bits.
    const Int4 leftDifference = ((Int4)upper.left ^ (Int4)lower.left) & swap;
    const Int4 rightDifference = ((Int4)upper.right ^ (Int4)lower.right) & swap;
    upper.left = (Float4)((Int4)upper.left ^ leftDifference);
    lower.left = (Float4)((Int4)lower.left ^ leftDifference);
    upper.right = (Float4)((Int4)upper.right ^ rightDifference);
    lower.right = (Float4)((Int4)lower.right ^ rightDifference);
}

// The transpose of four rows of four.
inline void Transpose(Float4& a, Float4& b, Float4& c, Float4& d)
{
    // Shuffle indices 4 to 7 select from the second operand. The first step gives a0 b0 a1 b1 and
    // c0 d0 c1 d1, and joining their lower halves gives the column a0 b0 c0 d0.
    const Float4 ab01 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Float4 ab23 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Float4 cd01 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Float4 cd23 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(ab01, cd01, 0, 1, 4, 5);
    b = __builtin_shufflevector(ab01, cd01, 2, 3, 6, 7);
    c = __builtin_shufflevector(ab23, cd23, 0, 1, 4, 5);
    d = __builtin_shufflevector(ab23, cd23, 2, 3, 6, 7);
}

// Elimination also touches the already-eliminated columns of the left half; those entries are
// never read again. On the right half a zero pivot-row entry subtracts nothing, so x − (+0)
// keeps even a negative zero as it is.
inline void Eliminate(EliminationRow& row, const EliminationRow& pivotRow, float factor)
{
    const Float4 zero = {};
    row.left -= pivotRow.left * factor;
    const Float4 product = pivotRow.right * factor;
    // With a negative factor, 0·factor is -0, and -0 - (-0) would turn into +0; the selected +0
    // prevents that.
    row.right -= pivotRow.right != zero ? product : zero;
}
}

bool InvertMatrix4x4_Full(const float* in, float* out)
{
    // The rows are values, so the input is read completely before out is written and the two
    // may be the same array.
    EliminationRow r0, r1, r2, r3;
    // Storage is by column, so these loads fetch columns, and the transpose after them turns them
    // into rows.
    std::memcpy(&r0.left, in, sizeof(Float4));
    std::memcpy(&r1.left, in + 4, sizeof(Float4));
    std::memcpy(&r2.left, in + 8, sizeof(Float4));
    std::memcpy(&r3.left, in + 12, sizeof(Float4));
    Transpose(r0.left, r1.left, r2.left, r3.left);
    r0.right = Float4{ 1.0f, 0.0f, 0.0f, 0.0f };
    r1.right = Float4{ 0.0f, 1.0f, 0.0f, 0.0f };
    r2.right = Float4{ 0.0f, 0.0f, 1.0f, 0.0f };
    r3.right = Float4{ 0.0f, 0.0f, 0.0f, 1.0f };

    // Column 0: the largest magnitude bubbles up to r0.
    PivotUp<0>(r2, r3);
    // Together with the steps around it, this compares neighbors from the bottom up, so a large
    // entry in r3 can climb to r0 in three steps. The right halves travel along, so the swaps need
    // no undoing at the end.
    PivotUp<0>(r1, r2);
    PivotUp<0>(r0, r1);
    // The pivot has the largest magnitude, so for finite input zero means the whole column is zero
    // and no inverse exists.
    if (r0.left[0] == 0.0f)
    {
        SetZero(out);
        return false;
    }
    // Dividing by the largest entry keeps these factors within -1 to 1, which limits the growth of
    // rounding errors.
    const float m1 = r1.left[0] / r0.left[0];
    const float m2 = r2.left[0] / r0.left[0];
    const float m3 = r3.left[0] / r0.left[0];
    Eliminate(r1, r0, m1);
    Eliminate(r2, r0, m2);
    Eliminate(r3, r0, m3);

    // Column 1.
    PivotUp<1>(r2, r3);
    PivotUp<1>(r1, r2);
    // Only an exact zero counts as singular; a nearly singular matrix passes and can give very
    // large results.
    if (r1.left[1] == 0.0f)
    {
        SetZero(out);
        return false;
    }
    // r0 is finished as a pivot row. Its entry above the diagonal stays and is removed during back
    // substitution.
    const float n2 = r2.left[1] / r1.left[1];
    const float n3 = r3.left[1] / r1.left[1];
    Eliminate(r2, r1, n2);
    Eliminate(r3, r1, n3);

    // Column 2, with the whole right half.
    PivotUp<2>(r2, r3);
    if (r2.left[2] == 0.0f)
    {
        SetZero(out);
        return false;
    }
    const float p3 = r3.left[2] / r2.left[2];
    // Plain subtraction, without the zero selection in Eliminate, so the sign of a zero in r3 may
    // change here.
    r3.left -= r2.left * p3;
    r3.right -= r2.right * p3;
    // The last pivot has no other row to trade with, so a zero here is final.
    if (r3.left[3] == 0.0f)
    {
        SetZero(out);
        return false;
    }

    // Back substitution over the right halves.
    r3.right *= 1.0f / r3.left[3];
    // The order runs upward: each row subtracts rows that are already solved and only then divides
    // by its own pivot. Using r2 or r1 before they are finished would give wrong values.
    r2.right = (1.0f / r2.left[2]) * (r2.right - r3.right * r2.left[3]);
    r1.right -= r3.right * r1.left[3];
    r0.right -= r3.right * r0.left[3];
    r1.right = (1.0f / r1.left[1]) * (r1.right - r2.right * r1.left[2]);
    r0.right -= r2.right * r0.left[2];
    r0.right = (1.0f / r0.left[0]) * (r0.right - r1.right * r0.left[1]);

    // The right halves now hold the rows of the inverse; transposing makes them columns, ready for
    // storage.
    Transpose(r0.right, r1.right, r2.right, r3.right);
    std::memcpy(out, &r0.right, sizeof(Float4));
    std::memcpy(out + 4, &r1.right, sizeof(Float4));
    std::memcpy(out + 8, &r2.right, sizeof(Float4));
    std::memcpy(out + 12, &r3.right, sizeof(Float4));
    return true;
}

// Inverts an affine matrix. The bottom row is not read and is taken as (0, 0, 0, 1), so a
// projection needs InvertMatrix4x4_Full. The values are held in locals before out is written,
// which lets in and out be the same array.
bool InvertMatrix4x4_General3D(const float* in, float* out)
{
    const float in00 = Element(in, 0, 0), in01 = Element(in, 0, 1), in02 = Element(in, 0, 2), in03 = Element(in, 0, 3);
    const float in10 = Element(in, 1, 0), in11 = Element(in, 1, 1), in12 = Element(in, 1, 2), in13 = Element(in, 1, 3);
    const float in20 = Element(in, 2, 0), in21 = Element(in, 2, 1), in22 = Element(in, 2, 2), in23 = Element(in, 2, 3);

    // Positive and negative terms are summed apart to limit cancellation.
    float positive = 0.0f;
    float negative = 0.0f;
    // The six signed products of the 3×3 determinant.
    const float terms[6] = {
        in00 * in11 * in22, in10 * in21 * in02, in20 * in01 * in12,
        -in20 * in11 * in02, -in10 * in01 * in22, -in00 * in21 * in12
    };
    for (float term : terms)
    {
        if (term >= 0.0f)
            positive += term;
        else
            negative += term;
    }
    const float det = positive + negative;
    // The limit applies to the square, so a determinant below about 3.2e-13 in magnitude is
    // refused. A uniform scale of 0.00005 has determinant 1.25e-13 and fails, while 0.0001 passes.
    const float squaredDet = det * det;
    if ((double)squaredDet < kMinSquaredDeterminant)
    {
        SetZero(out);
        return false;
    }

    const float invDet = 1.0f / det;
    // The 3×3 inverse is the transposed cofactor matrix over the determinant, which is why out10
    // is built from the minor belonging to in01.
    const float out00 = (in11 * in22 - in21 * in12) * invDet;
    const float out10 = -(in10 * in22 - in20 * in12) * invDet;
    const float out20 = (in10 * in21 - in20 * in11) * invDet;
    const float out01 = -(in01 * in22 - in21 * in02) * invDet;
    const float out11 = (in00 * in22 - in20 * in02) * invDet;
    const float out21 = -(in00 * in21 - in20 * in01) * invDet;
    const float out02 = (in01 * in12 - in11 * in02) * invDet;
    const float out12 = -(in00 * in12 - in10 * in02) * invDet;
    const float out22 = (in00 * in11 - in10 * in01) * invDet;

    out[0] = out00; out[1] = out10; out[2] = out20; out[3] = 0.0f;
    out[4] = out01; out[5] = out11; out[6] = out21; out[7] = 0.0f;
    out[8] = out02; out[9] = out12; out[10] = out22; out[11] = 0.0f;
    // The inverse translation is the inverted 3×3 part applied to the negated translation. A scale
    // of 2 with a move of 4 along x gives 0.5 and -2, which returns x = 4 to 0.
    out[12] = -(out00 * in03 + out01 * in13 + out02 * in23);
    out[13] = -(out10 * in03 + out11 * in13 + out12 * in23);
    out[14] = -(out20 * in03 + out21 * in13 + out22 * in23);
    out[15] = 1.0f;
    return true;
}

bool CompareApproximately(const Matrix4x4f& lhs, const Matrix4x4f& rhs, float maxDistance)
{
    // The distance must be strictly smaller, so a maxDistance of 0 rejects even identical
    // matrices, and NaN never matches.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(lhs.m_Data[i] - rhs.m_Data[i]) < maxDistance))
            return false;
    return true;
}

TransformType ComputeTransformType(const Matrix4x4f& matrix, float& uniformScale, float epsilon)
{
    // Stays 1 unless the result is kScaleUniform, so callers must look at the returned type before
    // relying on it.
    uniformScale = 1.0f;
    // Lengths ignore rotation and sign, so a mirrored axis counts the same as an unmirrored one.
    const float lengthX = Magnitude(matrix.GetAxisX());
    const float lengthY = Magnitude(matrix.GetAxisY());
    const float lengthZ = Magnitude(matrix.GetAxisZ());
    float minScale = lengthX < lengthY ? lengthX : lengthY;
    minScale = minScale < lengthZ ? minScale : lengthZ;
    float maxScale = lengthX > lengthY ? lengthX : lengthY;
    maxScale = maxScale > lengthZ ? maxScale : lengthZ;

    const double tolerance = epsilon;
    // Both extremes must lie within epsilon of 1, which also bounds the middle length.
    if (!(1.0 - tolerance > minScale) && !(maxScale > 1.0 + tolerance))
        return kScaleIdentity;
    // Keeps the ratio below from dividing by zero; a matrix whose three axes are all zero is
    // therefore reported as non-uniform too.
    if (minScale == 0.0f)
        return kScaleNonUniform;
    // The comparison is relative, so it works alike for large and small scales. Lengths 2, 2, 2
    // have ratio 1 and report a scale of 2, while 2, 2, 3 have ratio 1.5 and, with a small
    // epsilon, fall through to non-uniform.
    if (1.0f + epsilon > maxScale / minScale)
    {
        uniformScale = minScale;
        return kScaleUniform;
    }
    return kScaleNonUniform;
}
