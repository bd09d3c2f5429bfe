// Rand: the engine's small random number generator (xorshift128 over four 32-bit words), its
// seeding, float draws in [0, 1] and ranges, and the random directions and rotations built on it.
#pragma once

#include <bit>
#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    // Each further word is 1812433253 times the one before plus 1, modulo 2^32.
    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253U + 1;
        z = y * 1812433253U + 1;
        w = z * 1812433253U + 1;
    }
    uint32_t GetSeed() const { return x; }

    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        return w = (w ^ (w >> 19)) ^ (t ^ (t >> 8));
    }

    // The low 23 bits scaled by the float nearest to 1/8388607, so both 0 and 1 occur.
    float GetFloat() { return GetFloatFromInt(Get()); }
    // (1 - t) * max + t * min of one draw t: the bounds need no order.
    float Range(float min, float max)
    {
        const float t = GetFloat();
        return (1.0f - t) * max + t * min;
    }
    // Inline: particle passes take several draws per particle. 0x34000001 is the float nearest
    // to 1/8388607.
    static float GetFloatFromInt(uint32_t value) { return static_cast<float>(value & 0x007FFFFF) * std::bit_cast<float>(0x34000001u); }

    uint32_t x, y, z, w;
};

// min itself without a draw when the bounds are equal; else [min, max) or (max, min].
int RangedRandom(Rand& rand, int min, int max);
Vector3f RandomUnitVector(Rand& rand);
Vector3f RandomPointInsideUnitSphere(Rand& rand);
Vector2f RandomPointInsideUnitCircle(Rand& rand);
Quaternionf RandomQuaternion(Rand& rand);
Quaternionf RandomQuaternionUniformDistribution(Rand& rand);
