// Quaternionf, the engine's rotation (x, y, z vector part, w scalar part, Hamilton products,
// identity (0, 0, 0, 1)), and its conversions to and from matrices, Euler angles and directions.
#pragma once

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>

class Matrix3x3f;
class Matrix4x4f;
template<typename T, size_t Align> class dynamic_array;

class Quaternionf
{
public:
    float x, y, z, w;

    static const Quaternionf identity;

    Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    explicit Quaternionf(const float* values) : x(values[0]), y(values[1]), z(values[2]), w(values[3]) {}

    void Set(float inX, float inY, float inZ, float inW) { x = inX; y = inY; z = inZ; w = inW; }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    Quaternionf& operator+=(const Quaternionf& q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
    Quaternionf& operator-=(const Quaternionf& q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
    Quaternionf& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    Quaternionf& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }

    static const char* GetTypeString() { return "Quaternionf"; }
    // Small value types are marked as such in type trees.
    static TransferMetaFlags GetTypeMetaFlags() { return kMetaCompactValue; }
    // Plain data: arrays of them are read with one block copy.
    static constexpr bool AllowTransferOptimization() { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferXYZW(transfer, x, y, z, w);
    }
};

inline constexpr Quaternionf Quaternionf::identity = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);

inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Quaternionf operator*(const Quaternionf& q, float s) { return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s); }
inline Quaternionf operator*(float s, const Quaternionf& q) { return q * s; }
inline Quaternionf operator/(const Quaternionf& q, float s) { return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s); }

// Hamilton product: (a·b) applied to a vector rotates by b first, then by a.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float SqrMagnitude(const Quaternionf& q) { return Dot(q, q); }
inline float Magnitude(const Quaternionf& q) { return __builtin_sqrtf(Dot(q, q)); }
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
// The inverse of a unit quaternion.
inline Quaternionf Inverse(const Quaternionf& q) { return Conjugate(q); }
inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float maxDistance = Vector3f::epsilon)
{
    return SqrMagnitude(a - b) < maxDistance * maxDistance || SqrMagnitude(a + b) < maxDistance * maxDistance;
}

// q·v·q⁻¹ for a unit quaternion: with u the vector part and t = 2(u × v), v + w·t + u × t.
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);

// No normalisation: a non-unit quaternion gives a non-orthonormal matrix. The 4×4 form sets the
// rest of the matrix to the identity's.
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);
// Always a unit quaternion; the 4×4 form reads the upper-left 3×3.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);
void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q);

Quaternionf EulerToQuaternion(const Vector3f& euler);
Vector3f QuaternionToEuler(const Quaternionf& q);
// Other Euler triples of the same rotation, the first being QuaternionToEuler's.
dynamic_array<Vector3f, alignof(Vector3f)> GetEquivalentEulerAngles(const Quaternionf& q);

// from and to must be unit vectors; the safe form takes any and answers the identity for zero.
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to);
// False, with q untouched, when the two directions give no frame.
bool LookRotationToQuaternion(const Vector3f& viewVec, const Vector3f& upVec, Quaternionf* q);
// The angle in radians between two rotations.
float AngularDistance(const Quaternionf& a, const Quaternionf& b);
