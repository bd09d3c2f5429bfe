// Matrix3x3f: a column-major 3×3 float matrix (element (r, c) at r + 3·c, column vectors), the
// rotation form between quaternions, Euler angles and axis-angle, and the conversions that build
// rotations from directions.
#pragma once

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;

    Matrix3x3f() = default;
    // Nine floats in storage (column-major) order.
    constexpr Matrix3x3f(float e0, float e1, float e2, float e3, float e4, float e5, float e6, float e7, float e8)
        : m_Data{ e0, e1, e2, e3, e4, e5, e6, e7, e8 } {}
    explicit Matrix3x3f(const Matrix4x4f& other);
    Matrix3x3f& operator=(const Matrix4x4f& other);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
            m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
            m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyPoint3(const Vector3f& v) const { return MultiplyVector3(v); }
    // Mᵀ·v: the inverse rotation for an orthonormal matrix.
    Vector3f MultiplyVector3Transpose(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[1] * v.y + m_Data[2] * v.z,
            m_Data[3] * v.x + m_Data[4] * v.y + m_Data[5] * v.z,
            m_Data[6] * v.x + m_Data[7] * v.y + m_Data[8] * v.z);
    }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& SetOrthoNormalBasis(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    Matrix3x3f& SetOrthoNormalBasisInverse(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    Matrix3x3f& SetScale(const Vector3f& scale);
    Matrix3x3f& Scale(const Vector3f& scale);
    // The axis must be of unit length.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
    // Maps the unit vector from onto the unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    bool IsIdentity(float threshold = Vector3f::epsilon) const;
    float GetDeterminant() const;

    Matrix3x3f& operator*=(float s);
    Matrix3x3f& operator*=(const Matrix3x3f& other);
    Matrix3x3f& operator*=(const Matrix4x4f& other);

    Matrix3x3f& Transpose();
    // False for a singular matrix, which is then all zeros.
    bool Invert();
    // Stores the transposed inverse; a singular matrix becomes all zeros without a report.
    void InvertTranspose();
};

inline constexpr Matrix3x3f Matrix3x3f::identity = Matrix3x3f(1, 0, 0, 0, 1, 0, 0, 0, 1);
inline constexpr Matrix3x3f Matrix3x3f::zero = Matrix3x3f(0, 0, 0, 0, 0, 0, 0, 0, 0);

// The rotation about a unit axis written into nine floats in column-major order.
void GetRotMatrixNormVec(float* out, const Vector3f& axis, float angle);

// Euler angles in radians mean Ry(y)·Rx(x)·Rz(z): about z first, then x, then y.
void EulerToMatrix(const Vector3f& euler, Matrix3x3f& matrix);
// Angles in [0, 2π) up to a small wrap tolerance; false at gimbal lock (x at ±π/2), where z is 0.
bool MatrixToEuler(const Matrix3x3f& matrix, Vector3f& euler);
// Columns right, up and forward looking along viewVec; false (identity or untouched) when the
// directions give no frame.
bool LookRotationToMatrix(const Vector3f& viewVec, const Vector3f& upVec, Matrix3x3f* matrix);
// The rotation of the unit vector from onto the unit vector to, as mtx[row][column].
void fromToRotation(const float from[3], const float to[3], float mtx[3][3]);
