// Vector3f, the engine's three-component float vector, with the arithmetic that must stay
// inline and the direction functions whose fallbacks on degenerate input callers rely on.
// The types are trivially constructible: value-initialise ({}) where zeros are wanted.
#pragma once

#include "Runtime/Serialize/SerializationMetaFlags.h"

// The compiler's own sqrt and fabs keep <cmath> out of this widely included header.

class Vector3f
{
public:
    float x, y, z;

    // Length below which a vector counts as zero.
    static constexpr float epsilon = 0.00001f;
    static constexpr float infinity = __builtin_huge_valf();
    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
    static const Vector3f infinityVec;

    Vector3f() = default;
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    explicit Vector3f(const float* values) : x(values[0]), y(values[1]), z(values[2]) {}

    void Set(float inX, float inY, float inZ) { x = inX; y = inY; z = inZ; }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return x != v.x || y != v.y || z != v.z; }

    Vector3f& operator+=(const Vector3f& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3f& operator-=(const Vector3f& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3f& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }

    static const char* GetTypeString() { return "Vector3f"; }
    // Small value types are marked as such in type trees.
    static TransferMetaFlags GetTypeMetaFlags() { return kMetaCompactValue; }
    // Plain data: arrays of them are read with one block copy.
    static constexpr bool AllowTransferOptimization() { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

inline constexpr Vector3f Vector3f::zero = Vector3f(0.0f, 0.0f, 0.0f);
inline constexpr Vector3f Vector3f::one = Vector3f(1.0f, 1.0f, 1.0f);
inline constexpr Vector3f Vector3f::xAxis = Vector3f(1.0f, 0.0f, 0.0f);
inline constexpr Vector3f Vector3f::yAxis = Vector3f(0.0f, 1.0f, 0.0f);
inline constexpr Vector3f Vector3f::zAxis = Vector3f(0.0f, 0.0f, 1.0f);
inline constexpr Vector3f Vector3f::infinityVec = Vector3f(Vector3f::infinity, Vector3f::infinity, Vector3f::infinity);

inline Vector3f operator+(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3f operator-(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3f operator*(const Vector3f& v, float s) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator*(float s, const Vector3f& v) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator/(const Vector3f& v, float s) { return Vector3f(v.x / s, v.y / s, v.z / s); }

inline float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline bool IsFinite(const Vector3f& v) { return __builtin_isfinite(v.x) && __builtin_isfinite(v.y) && __builtin_isfinite(v.z); }
inline float Magnitude(const Vector3f& v) { return __builtin_sqrtf(Dot(v, v)); }
inline Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
inline Vector3f Abs(const Vector3f& v) { return Vector3f(__builtin_fabsf(v.x), __builtin_fabsf(v.y), __builtin_fabsf(v.z)); }
inline Vector3f Lerp(const Vector3f& from, const Vector3f& to, float t) { return to * t + from * (1.0f - t); }
inline Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

// Plain normalisation: the caller guarantees a non-zero vector.
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }
// The fallback when the vector is not longer than epsilon (a NaN length counts as not longer).
inline Vector3f NormalizeSafe(const Vector3f& v, const Vector3f& fallback = Vector3f::zero)
{
    const float length = Magnitude(v);
    if (length > Vector3f::epsilon)
        return v / length;
    return fallback;
}
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float maxDistance = Vector3f::epsilon)
{
    return SqrMagnitude(a - b) < maxDistance * maxDistance;
}

class Matrix3x3f;

// Normalisation that survives very small and very large vectors; below epsilon on every axis
// the result is (0, 1, 0). The second form reports 1/length of the input, 0 for a zero vector.
Vector3f NormalizeRobust(const Vector3f& v);
Vector3f NormalizeRobust(const Vector3f& v, float& inverseLength);

// Gram–Schmidt with fallbacks for zero and parallel inputs.
void OrthoNormalize(Vector3f* u, Vector3f* v, Vector3f* w);
void OrthoNormalize(Vector3f* u, Vector3f* v);
void OrthoNormalize(Matrix3x3f& matrix);
void OrthoNormalizeFast(Vector3f* u, Vector3f* v, Vector3f* w);
// A unit vector perpendicular to the unit vector n.
Vector3f OrthoNormalVectorFast(const Vector3f& n);

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistanceDelta);
// Spherical interpolation of directions with linear interpolation of lengths.
Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t);
Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta, float maxMagnitudeDelta);
