// Vector4f, four floats: homogeneous points and packed shader values. Only what its users need
// lives here; the direction math is in Vector3.h.
#pragma once

#include "Runtime/Math/Vector3.h"

// The stored form of the four-float value types (Vector4f, Quaternionf): x, y, z, w in order.
template<class TransferFunction>
void TransferXYZW(TransferFunction& transfer, float& x, float& y, float& z, float& w)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(w, "w");
}

class Vector4f
{
public:
    float x, y, z, w;

    Vector4f() = default;
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    constexpr Vector4f(const Vector3f& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}
    explicit Vector4f(const float* values) : x(values[0]), y(values[1]), z(values[2]), w(values[3]) {}

    void Set(float inX, float inY, float inZ, float inW) { x = inX; y = inY; z = inZ; w = inW; }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4f& v) const { return !(*this == v); }

    static const char* GetTypeString() { return "Vector4f"; }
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

inline bool IsFinite(const Vector4f& v) { return __builtin_isfinite(v.x) && __builtin_isfinite(v.y) && __builtin_isfinite(v.z) && __builtin_isfinite(v.w); }
inline float Dot(const Vector4f& a, const Vector4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
