// Matrix3x3f builders and the conversions between rotation matrices, Euler angles, axis-angle,
// look directions and from-to rotations.
#include "Runtime/Math/Matrix3x3.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MathConstants.h"

#include <cmath>
#include <utility>

namespace
{
const float kHalfPi = 1.57079632679489661923f;
const float kThreeHalvesPi = 4.71238898038468985769f;
// Euler angles within this of 0 or 2π are not wrapped, so tiny negative angles stay negative.
const float kEulerWrapTolerance = 0.0001f;
// asin(0.999) is about 1.526 rad, so MatrixToEuler treats x within about 2.6° of ±90° as locked
// and snaps it to exactly ±π/2.
const float kGimbalLockSine = 0.999f;

// Adds or removes one turn at most, which is enough for asin and atan2 results in [-π, π]. For
// example -0.01 becomes about 6.2732, while -0.00005 is returned as it is.
float WrapEulerAngle(float angle)
{
    if (angle < -kEulerWrapTolerance)
        return angle + kTwoPi;
    if (angle > kTwoPi - kEulerWrapTolerance)
        return angle - kTwoPi;
    return angle;
}
} // namespace

Matrix3x3f::Matrix3x3f(const Matrix4x4f& other)
{
    *this = other;
}

Matrix3x3f& Matrix3x3f::operator=(const Matrix4x4f& other)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = other.Get(row, column);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    *this = zero;
    return *this;
}

// The axes become columns, so the matrix maps (1, 0, 0) to xAxis. Nothing is normalized or checked
// here; the caller must pass an orthonormal set if it wants a rotation.
Matrix3x3f& Matrix3x3f::SetOrthoNormalBasis(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    for (int row = 0; row < 3; ++row)
    {
        Get(row, 0) = xAxis[row];
        Get(row, 1) = yAxis[row];
        Get(row, 2) = zAxis[row];
    }
    return *this;
}

// The axes become rows, which is the transpose of SetOrthoNormalBasis. That equals the inverse
// only while the axes are of unit length and perpendicular.
Matrix3x3f& Matrix3x3f::SetOrthoNormalBasisInverse(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    for (int column = 0; column < 3; ++column)
    {
        Get(0, column) = xAxis[column];
        Get(1, column) = yAxis[column];
        Get(2, column) = zAxis[column];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale)
{
    *this = zero;
    Get(0, 0) = scale.x;
    Get(1, 1) = scale.y;
    Get(2, 2) = scale.z;
    return *this;
}

// Computes M·diag(scale): the scale acts on a vector before the existing matrix does. Multiplying
// rows instead would scale along the output axes.
Matrix3x3f& Matrix3x3f::Scale(const Vector3f& scale)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) *= scale[column];
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    // m_Data can be filled directly because GetRotMatrixNormVec writes the same column-major
    // order.
    GetRotMatrixNormVec(m_Data, axis, angle);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    // fromToRotation fills mtx[row][column], which is row by row in memory, so writing into m_Data
    // directly would store the transposed, opposite rotation.
    float mtx[3][3];
    fromToRotation(from.GetPtr(), to.GetPtr(), mtx);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            Get(row, column) = mtx[row][column];
    return *this;
}

bool Matrix3x3f::IsIdentity(float threshold) const
{
    // The negated comparison makes a NaN element fail. The test is strict, so a threshold of 0
    // rejects even the exact identity.
    for (int i = 0; i < 9; ++i)
        if (!(std::fabs(m_Data[i] - identity.m_Data[i]) < threshold))
            return false;
    return true;
}

float Matrix3x3f::GetDeterminant() const
{
    const float m00 = Get(0, 0), m01 = Get(0, 1), m02 = Get(0, 2);
    const float m10 = Get(1, 0), m11 = Get(1, 1), m12 = Get(1, 2);
    const float m20 = Get(2, 0), m21 = Get(2, 1), m22 = Get(2, 2);
    return m02 * m10 * m21 + (m00 * m11 * m22 + m01 * m12 * m20) - m02 * m11 * m20 - m01 * m10 * m22 - m00 * m12 * m21;
}

Matrix3x3f& Matrix3x3f::operator*=(float s)
{
    for (float& element : m_Data)
        element *= s;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& other)
{
    // The product needs a separate result, because elements of this matrix, and of other in m *=
    // m, are still read after the first ones are computed.
    Matrix3x3f result;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            result.Get(row, column) = Get(row, 0) * other.Get(0, column) + Get(row, 1) * other.Get(1, column) + Get(row, 2) * other.Get(2, column);
    *this = result;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix4x4f& other)
{
    // Only the upper 3×3 part of other takes part; its translation and bottom row are dropped.
    return *this *= Matrix3x3f(other);
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::Invert()
{
    // The matrix is placed in the corner of a 4×4 identity, whose inverse holds the 3×3 inverse in
    // the same corner. Inverting in place is allowed since the input is read completely first. On
    // failure the 4×4 is zeroed, and the copy back then zeroes this matrix too.
    Matrix4x4f embedded(*this);
    const bool success = InvertMatrix4x4_Full(embedded.GetPtr(), embedded.GetPtr());
    *this = embedded;
    return success;
}

void Matrix3x3f::InvertTranspose()
{
    Invert();
    Transpose();
}

// Builds c·I + t·a·aᵀ + s·[a]×, where [a]× is the cross product matrix of the axis. For axis (0,
// 0, 1) and π/2, out[1] is 1 and out[3] is -1, so x turns onto y. A non-unit axis gives a matrix
// that is not a rotation.
void GetRotMatrixNormVec(float* out, const Vector3f& axis, float angle)
{
    const float x = axis.x, y = axis.y, z = axis.z;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    out[0 + 3 * 0] = x * x * t + c;
    out[0 + 3 * 1] = x * y * t - z * s;
    out[0 + 3 * 2] = z * x * t + y * s;
    out[1 + 3 * 0] = z * s + x * y * t;
    out[1 + 3 * 1] = y * y * t + c;
    out[1 + 3 * 2] = y * z * t - x * s;
    out[2 + 3 * 0] = z * x * t - y * s;
    out[2 + 3 * 1] = x * s + y * z * t;
    out[2 + 3 * 2] = z * z * t + c;
}

void EulerToMatrix(const Vector3f& euler, Matrix3x3f& matrix)
{
    const float cx = std::cos(euler.x), sx = std::sin(euler.x);
    const float cy = std::cos(euler.y), sy = std::sin(euler.y);
    const float cz = std::cos(euler.z), sz = std::sin(euler.z);
    // MatrixToEuler relies on this layout: (1, 2) holds only -sin x, (0, 2) and (2, 2) share the
    // factor cos x, and so do (1, 0) and (1, 1).
    matrix.Get(0, 0) = cy * cz + sx * sy * sz;
    matrix.Get(0, 1) = sx * sy * cz - cy * sz;
    matrix.Get(0, 2) = cx * sy;
    matrix.Get(1, 0) = cx * sz;
    matrix.Get(1, 1) = cx * cz;
    matrix.Get(1, 2) = -sx;
    matrix.Get(2, 0) = cy * sx * sz - sy * cz;
    matrix.Get(2, 1) = sy * sz + cy * sx * cz;
    matrix.Get(2, 2) = cx * cy;
}

bool MatrixToEuler(const Matrix3x3f& matrix, Vector3f& euler)
{
    const float m12 = matrix.Get(1, 2);
    if (m12 < kGimbalLockSine && m12 > -kGimbalLockSine)
    {
        // asin keeps x between -π/2 and π/2, where cos x is positive, so that common factor
        // cancels inside both atan2 calls without changing the quadrant.
        euler.x = WrapEulerAngle(std::asin(-m12));
        euler.y = WrapEulerAngle(std::atan2(matrix.Get(0, 2), matrix.Get(2, 2)));
        euler.z = WrapEulerAngle(std::atan2(matrix.Get(1, 0), matrix.Get(1, 1)));
        return true;
    }
    // Gimbal lock: y and z turn about the same axis, so z is fixed at 0 and y takes it all.
    if (m12 <= -kGimbalLockSine)
    {
        // With sin x = 1 the first row holds cos(y - z) and sin(y - z), so y receives the
        // difference: y = 0.5 and z = 0.25 come back as y = 0.25.
        euler.x = kHalfPi;
        euler.y = WrapEulerAngle(std::atan2(matrix.Get(0, 1), matrix.Get(0, 0)));
    }
    else
    {
        // This is -π/2 in wrapped form. With sin x = -1 the first row holds cos(y + z) and -sin(y
        // + z), so y receives the sum: 0.5 and 0.25 give 0.75.
        euler.x = kThreeHalvesPi;
        euler.y = WrapEulerAngle(std::atan2(-matrix.Get(0, 1), matrix.Get(0, 0)));
    }
    euler.z = 0.0f;
    return false;
}

bool LookRotationToMatrix(const Vector3f& viewVec, const Vector3f& upVec, Matrix3x3f* matrix)
{
    Vector3f z = viewVec;
    float length = Magnitude(z);
    if (length < Vector3f::epsilon)
    {
        matrix->SetIdentity();
        return false;
    }
    z /= length;

    // The cross product vanishes when up is parallel to the view or is itself tiny; no right axis
    // can be derived then, and the matrix becomes identity.
    Vector3f x = Cross(upVec, z);
    length = Magnitude(x);
    if (length < Vector3f::epsilon)
    {
        matrix->SetIdentity();
        return false;
    }
    x /= length;

    // z and x are perpendicular unit vectors here, so y needs no normalizing. The check is written
    // so that NaN fails it, and this is the exit that leaves the matrix untouched.
    const Vector3f y = Cross(z, x);
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) < 0.000001f))
        return false;

    matrix->SetOrthoNormalBasis(x, y, z);
    return true;
}

void fromToRotation(const float from[3], const float to[3], float mtx[3][3])
{
    const double kThreshold = 0.000001;
    const float e = from[0] * to[0] + from[1] * to[1] + from[2] * to[2];

    // e is the cosine between the unit vectors. Within about 0.0014 rad the identity is returned,
    // which also keeps h below from dividing by a vanishing cross product.
    if ((double)e > 1.0 - kThreshold)
    {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                mtx[row][column] = row == column ? 1.0f : 0.0f;
        return;
    }

    if ((double)e < -1.0 + kThreshold)
    {
        // Opposite directions: the half turn about an axis perpendicular to from.
        float u[3] = { 0.0f, from[2], -from[1] };
        // (0, z, -y) is perpendicular to from but vanishes when from lies along x; (-z, 0, x) is
        // then the usable perpendicular.
        if ((double)(u[1] * u[1] + u[2] * u[2]) < kThreshold)
        {
            u[0] = -from[2];
            u[1] = 0.0f;
            u[2] = from[0];
        }
        const float invLength = 1.0f / std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        u[0] *= invLength;
        u[1] *= invLength;
        u[2] *= invLength;
        // from, u and w form an orthonormal set. The matrix below keeps w and negates the other
        // two, a half turn about w. For from = (1, 0, 0), u is (0, 0, 1) and w is (0, 1, 0),
        // giving diag(-1, 1, -1).
        const float w[3] = { u[1] * from[2] - u[2] * from[1], u[2] * from[0] - u[0] * from[2], u[0] * from[1] - u[1] * from[0] };
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                mtx[row][column] = w[row] * w[column] - from[row] * from[column] - u[row] * u[column];
        return;
    }

    const float vx = from[1] * to[2] - from[2] * to[1];
    const float vy = from[2] * to[0] - from[0] * to[2];
    const float vz = from[0] * to[1] - from[1] * to[0];
    // For unit vectors the squared cross product is 1 - e², so h equals 1 / (1 + e). The matrix
    // e·I + [v]× + h·v·vᵀ then needs no trigonometry.
    const float h = (1.0f - e) / (vx * vx + vy * vy + vz * vz);
    const float hvx = h * vx;
    const float hvz = h * vz;
    const float hvxy = hvx * vy;
    const float hvxz = hvx * vz;
    const float hvyz = hvz * vy;
    mtx[0][0] = e + hvx * vx;
    mtx[0][1] = hvxy - vz;
    mtx[0][2] = hvxz + vy;
    mtx[1][0] = hvxy + vz;
    mtx[1][1] = e + h * vy * vy;
    mtx[1][2] = hvyz - vx;
    mtx[2][0] = hvxz - vy;
    mtx[2][1] = hvyz + vx;
    mtx[2][2] = e + hvz * vz;
}
