// Vector2f, two floats: screen positions, texture coordinates and hot spots. Only what its users
// need lives here.
#pragma once

#include "Runtime/Serialize/SerializationMetaFlags.h"

class Vector2f
{
public:
    float x, y;

    // Length below which a vector counts as zero.
    static constexpr float epsilon = 0.00001f;

    Vector2f() = default;
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }

    static const char* GetTypeString() { return "Vector2f"; }
    // Small value types are marked as such in type trees.
    static TransferMetaFlags GetTypeMetaFlags() { return kMetaCompactValue; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

inline bool IsFinite(const Vector2f& v) { return __builtin_isfinite(v.x) && __builtin_isfinite(v.y); }
