// Matrix4x4f: the engine's column-major 4×4 float matrix (element (r, c) at r + 4·c, column
// vectors, translation at 12..14): builders, products, point transforms, the general and the
// affine inverse, projections and the classification of a matrix's scale.
#pragma once

#include "Runtime/Math/Vector3.h"

#include <cstddef>

class Matrix3x3f;
class Quaternionf;

// Scale kinds of a transform, a set of bits; kScaleOddNegative comes from the hierarchy only.
enum TransformType
{
    kScaleIdentity = 0,
    kScaleUniform = 1 << 0,
    kScaleNonUniform = 1 << 1,
    kScaleOddNegative = 1 << 2
};

class Matrix4x4f
{
public:
    float m_Data[16];

    static const Matrix4x4f identity;

    Matrix4x4f() = default;
    // Sixteen floats in storage (column-major) order, as an array or one by one.
    explicit Matrix4x4f(const float data[16]);
    constexpr Matrix4x4f(float e0, float e1, float e2, float e3, float e4, float e5, float e6, float e7,
        float e8, float e9, float e10, float e11, float e12, float e13, float e14, float e15)
        : m_Data{ e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14, e15 } {}
    // The 3×3 block in the upper left, the rest as in the identity.
    explicit Matrix4x4f(const Matrix3x3f& other);
    Matrix4x4f& operator=(const Matrix3x3f& other);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }

    // Affine point transform: the bottom row is not used.
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
            m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
            m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
            m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
            m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetScale(const Vector3f& scale);
    Matrix4x4f& SetTranslate(const Vector3f& translation);
    Matrix4x4f& SetOrthoNormalBasis(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    Matrix4x4f& SetOrthoNormalBasisInverse(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // The inverse of SetTR for a unit quaternion.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetFromToRotation(const Vector3f& from, const Vector3f& to);
    // fovy in degrees.
    Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float nearval, float farval);
    Matrix4x4f& Copy(const Matrix4x4f& other);

    // Right-multiplications by a scale and by a translation.
    Matrix4x4f& Scale(const Vector3f& scale);
    Matrix4x4f& Translate(const Vector3f& translation);
    Matrix4x4f& Transpose();
    Matrix4x4f& operator*=(const Matrix4x4f& other);

    bool IsIdentity(float threshold = Vector3f::epsilon) const;
    double GetDeterminant() const;

    static const char* GetTypeString() { return "Matrix4x4f"; }

    // Stored row by row: field "eRC" is element (row R, column C).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Data[0], "e00");
        transfer.Transfer(m_Data[4], "e01");
        transfer.Transfer(m_Data[8], "e02");
        transfer.Transfer(m_Data[12], "e03");
        transfer.Transfer(m_Data[1], "e10");
        transfer.Transfer(m_Data[5], "e11");
        transfer.Transfer(m_Data[9], "e12");
        transfer.Transfer(m_Data[13], "e13");
        transfer.Transfer(m_Data[2], "e20");
        transfer.Transfer(m_Data[6], "e21");
        transfer.Transfer(m_Data[10], "e22");
        transfer.Transfer(m_Data[14], "e23");
        transfer.Transfer(m_Data[3], "e30");
        transfer.Transfer(m_Data[7], "e31");
        transfer.Transfer(m_Data[11], "e32");
        transfer.Transfer(m_Data[15], "e33");
    }
};

inline constexpr Matrix4x4f Matrix4x4f::identity = Matrix4x4f(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

void CopyMatrixREF(const float* source, float* destination);
inline void CopyMatrix(const float* source, float* destination) { CopyMatrixREF(source, destination); }
void TransposeMatrix4x4REF(const Matrix4x4f* source, Matrix4x4f* destination);

// result = lhs·rhs; result must not alias either input.
void MultiplyMatrices4x4REF(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* result);
inline void MultiplyMatrices4x4(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* result) { MultiplyMatrices4x4REF(lhs, rhs, result); }
// lhs·rhs as a value, for expressions.
inline Matrix4x4f MultiplyMatrices4x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs)
{
    Matrix4x4f result;
    MultiplyMatrices4x4REF(&lhs, &rhs, &result);
    return result;
}
// Product of two affine matrices; the last rows of the inputs are ignored.
void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& result);
void MultiplyMatrixArray4x4REF(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* result, size_t count);
void MultiplyMatrixArrayWithBase4x4REF(const Matrix4x4f* base, const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* result, size_t count);

// Points through the upper 3×4 (rotation, scale and translation); strides in bytes.
void TransformPoints3x4(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x4(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count);
// Directions through the upper 3×3.
void TransformPoints3x3(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x3(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count);

// General inverse by Gauss–Jordan with partial pivoting; in and out may be the same array.
// A zero pivot gives false and an all-zero output.
bool InvertMatrix4x4_Full(const float* in, float* out);
// Affine inverse (the last row is ignored); a near-singular 3×3 gives false and all zeros.
bool InvertMatrix4x4_General3D(const float* in, float* out);

bool CompareApproximately(const Matrix4x4f& lhs, const Matrix4x4f& rhs, float maxDistance = Vector3f::epsilon);
TransformType ComputeTransformType(const Matrix4x4f& matrix, float& uniformScale, float epsilon = Vector3f::epsilon);
