// Lane functions of float4 against double-precision references: normalisation, the sign rules,
// the signed power, products of powers and the half-angle tangent.
#include "Runtime/kinetra/math/float4.h"
#include "Runtime/kinetra/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

using math::float1;
using math::float4;

namespace
{
// Copies the named members into an array so that a loop can index them; the lane must be 0 to 3,
// as nothing checks it.
float LaneOf(const float4& v, int lane)
{
    const float lanes[4] = { v.x, v.y, v.z, v.w };
    return lanes[lane];
}

// Reads the bit itself because −0 == 0 holds, so a value comparison can't tell the two zeros
// apart.
bool SignBitOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return (bits & 0x80000000u) != 0;
}
}

TEST(KinetraFloat4, NormalizeAgreesWithDoublePrecision)
{
    // The fixed seed repeats the same inputs on each run, so a failure can be reproduced.
    std::mt19937 random(114);
    std::uniform_real_distribution<float> value(-100.0f, 100.0f);
    for (int iteration = 0; iteration < 5000; ++iteration)
    {
        const float4 v(value(random), value(random), value(random), value(random));
        // The casts widen before multiplying: the product of two floats is exact in double, so the
        // reference carries almost no error of its own.
        const double length = std::sqrt((double)v.x * v.x + (double)v.y * v.y + (double)v.z * v.z + (double)v.w * v.w);
        const float4 normalized = math::normalize(v);
        // Both functions scale by the same refined estimate over all four lanes and part only on
        // vectors too short to scale, so here one reference serves both.
        const float4 rotation = math::quatNormalize(v);
        for (int lane = 0; lane < 4; ++lane)
        {
            EXPECT_NEAR(LaneOf(normalized, lane), LaneOf(v, lane) / length, 1e-6);
            EXPECT_NEAR(LaneOf(rotation, lane), LaneOf(v, lane) / length, 1e-6);
        }
    }
}

// Each row's squared length comes out as 0: even 1e-40 squared lies far below the smallest
// subnormal float. The estimate of 1/√0 is infinite and its Newton step gives NaN, which the
// isNormalizable mask has to remove.
TEST(KinetraFloat4, TooShortToNormalizeGivesZeroOrIdentityNotNaN)
{
    const struct
    {
        const char* name;
        float4 value;
    } cases[] = {
        { "zero", float4(0.0f, 0.0f, 0.0f, 0.0f) },
        { "negative zeros", float4(-0.0f, -0.0f, -0.0f, -0.0f) },
        { "denormal lanes", float4(1e-40f, 0.0f, -1e-41f, 0.0f) },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        const float4 vector = math::normalize(row.value);
        const float4 rotation = math::quatNormalize(row.value);
        for (int lane = 0; lane < 4; ++lane)
        {
            EXPECT_EQ(LaneOf(vector, lane), 0.0f);
            // Where normalize masks the NaN to zeros, quatNormalize selects the identity, hence 1
            // in w alone.
            EXPECT_EQ(LaneOf(rotation, lane), lane == 3 ? 1.0f : 0.0f);
        }
    }
    // The smallest lengths that still normalise do so without overflow.
    const float4 tiny = math::quatNormalize(float4(0.0f, 3e-19f, 0.0f, 0.0f));
    // (3e-19)² is 9e-38, just above the 1.17549435e-38 limit. The estimate is then about 3.3e18
    // and its square about 1.1e37, still finite.
    EXPECT_NEAR(tiny.y, 1.0f, 1e-6f);
}

TEST(KinetraFloat4, SignFollowsTheSignBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float4 values(-0.0f, 0.0f, -3.5f, 2.0f);
    const float4 signs = math::sign(values);
    EXPECT_EQ(signs.x, -1.0f);
    EXPECT_EQ(signs.y, 1.0f);
    EXPECT_EQ(signs.z, -1.0f);
    EXPECT_EQ(signs.w, 1.0f);
    // The float1 overload has a body of its own, so it needs its own check.
    EXPECT_EQ((float)math::sign(float1(-0.0f)), -1.0f);
    // A NaN passes through like any number, since only its sign bit is kept and joined to the bits
    // of 1.
    EXPECT_EQ(math::sign(float4(nan, -nan, 1, 1)).x, 1.0f);
    EXPECT_EQ(math::sign(float4(-nan, nan, 1, 1)).x, -1.0f);
}

TEST(KinetraFloat4, SignedPowerKeepsTheSignAndAgreesWithDoublePrecision)
{
    const struct
    {
        const char* name;
        float base;
        float exponent;
        // Compared exactly, so each value must be what the power rounds to. The float nearest 1/3
        // is slightly large and puts the power of 8 about 4e-8 above 2, less than half a float
        // step there, so −2 holds.
        float expected;
    } cases[] = {
        { "negative base keeps its sign", -8.0f, 1.0f / 3.0f, -2.0f },
        { "negative zero to a positive power", -0.0f, 0.5f, -0.0f },
        { "any base to the power 0 is its sign", -5.0f, 0.0f, -1.0f },
        { "zero to the power 0", 0.0f, 0.0f, 1.0f },
        { "zero to a negative power", 0.0f, -1.0f, std::numeric_limits<float>::infinity() },
        { "one to any power", 1.0f, 37.5f, 1.0f },
        { "one to the power NaN", 1.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f },
        { "NaN to the power 0", std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f },
        { "infinity to a positive power", -std::numeric_limits<float>::infinity(), 2.0f, -std::numeric_limits<float>::infinity() },
        { "infinity to a negative power", std::numeric_limits<float>::infinity(), -0.5f, 0.0f },
        { "overflow", 2.0f, 200.0f, std::numeric_limits<float>::infinity() },
        { "underflow", 0.5f, 200.0f, 0.0f },
        { "a square that is exact", 3.0f, 2.0f, 9.0f },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        const float result = math::spow(float4(row.base, 1, 1, 1), float4(row.exponent, 1, 1, 1)).x;
        EXPECT_EQ(result, row.expected);
        // Needed for the rows that give zero: the equality above would accept 0 for −0.
        EXPECT_EQ(SignBitOf(result), SignBitOf(row.expected));
    }

    std::mt19937 random(7);
    std::uniform_real_distribution<float> base(-50.0f, 50.0f);
    std::uniform_real_distribution<float> exponent(-2.0f, 2.0f);
    for (int iteration = 0; iteration < 5000; ++iteration)
    {
        const float4 s(base(random), base(random), base(random), base(random));
        const float4 e(exponent(random), exponent(random), exponent(random), exponent(random));
        const float4 result = math::spow(s, e);
        for (int lane = 0; lane < 4; ++lane)
        {
            const double magnitude = std::pow(std::fabs((double)LaneOf(s, lane)), (double)LaneOf(e, lane));
            const double expected = LaneOf(s, lane) < 0 ? -magnitude : magnitude;
            // The tolerance is relative because small bases with negative exponents give very
            // large results. 4e-7 is a little over three units in the last place at worst.
            EXPECT_NEAR(LaneOf(result, lane), expected, std::fabs(expected) * 4e-7);
        }
    }
    // NaN results stand outside the table because its equality check can never hold for NaN.
    EXPECT_TRUE(std::isnan(math::spow(float4(std::numeric_limits<float>::quiet_NaN()), float1(2.0f)).x));
    EXPECT_TRUE(std::isnan(math::spow(float4(2.0f), float1(std::numeric_limits<float>::quiet_NaN())).x));

    // Bases over the whole range, subnormals among them, to powers whose results stay normal.
    std::uniform_real_distribution<double> binaryExponent(-149.0, 128.0);
    // At most 0.8 in size, so the extremes 2^-149 and 2^128 give powers between about 2^-119 and
    // 2^119, clear of overflow and of subnormal results.
    std::uniform_real_distribution<float> smallExponent(-0.8f, 0.8f);
    for (int iteration = 0; iteration < 5000; ++iteration)
    {
        const float s = (float)std::exp2(binaryExponent(random));
        const float e = smallExponent(random);
        // Starts from the rounded s, not from the drawn exponent: a subnormal has few significant
        // bits, and its rounding would otherwise count as an error of spow.
        const double expected = std::pow((double)s, (double)e);
        EXPECT_NEAR(math::spow(float4(s), float1(e)).x, expected, expected * 4e-7) << s << "^" << e;
    }
}

TEST(KinetraFloat4, PowerProductMultipliesPowersOfMagnitudes)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        // Base and exponent of each factor, in the order they are multiplied in. With −8 and 4 the
        // magnitudes give 2·2 = 4. A zero exponent needs care with bases 0 and infinity, whose
        // logarithms are infinite and would turn 0·log into NaN.
        std::vector<std::pair<float, float>> factors;
        float expected;
    } cases[] = {
        { "the empty product", {}, 1.0f },
        { "zero exponents multiply by exactly 1", { { 0.0f, 0.0f }, { inf, 0.0f }, { nan, 0.0f }, { -3.0f, 0.0f } }, 1.0f },
        { "one to the power NaN", { { 1.0f, nan }, { -1.0f, 2.0f } }, 1.0f },
        { "magnitudes, not signs", { { -8.0f, 1.0f / 3.0f }, { 4.0f, 0.5f } }, 4.0f },
        { "a weighted geometric mean", { { 2.0f, 0.25f }, { 0.5f, 0.25f }, { 3.0f, 0.5f } }, 1.7320508f },
        { "a zero factor", { { 3.0f, 2.0f }, { 0.0f, 0.5f } }, 0.0f },
        { "an infinite factor", { { 3.0f, 2.0f }, { inf, 0.5f } }, inf },
        { "zero times infinity", { { 0.0f, 1.0f }, { inf, 1.0f } }, nan },
        { "a NaN factor", { { 3.0f, 2.0f }, { nan, 1.0f } }, nan },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // The second product's flag is clear: it stays 1.
        math::float4PowerProduct products[2];
        const bool flags[2] = { true, false };
        for (const auto& [base, exponent] : row.factors)
        {
            // The base sits in x and z, one lane from each of the product's two registers, while y
            // holds 1. The second entry's 2 would show up if its flag were ignored.
            const float4 bases[2] = { float4(base, 1.0f, base, 2.0f), float4(2.0f) };
            // One call per factor: the products accumulate across calls, and the empty row makes
            // no call at all.
            math::multiplyPowers(products, bases, float1(exponent), flags, 2);
        }
        EXPECT_EQ(math::powerProductValue(products[1]).x, 1.0f);
        const float4 result = math::powerProductValue(products[0]);
        for (int lane : { 0, 2 })
        {
            // NaN equals nothing, and the difference of two infinities is NaN, so neither can go
            // through the tolerance check.
            if (std::isnan(row.expected))
                EXPECT_TRUE(std::isnan(LaneOf(result, lane)));
            else if (row.expected == 0.0f || std::isinf(row.expected))
                EXPECT_EQ(LaneOf(result, lane), row.expected);
            else
                EXPECT_NEAR(LaneOf(result, lane), row.expected, row.expected * 2e-7f);
        }
        // A magnitude of 1 leaves the lane at exactly 1 for every exponent in the table, NaN
        // included.
        EXPECT_EQ(result.y, 1.0f);
    }
}

TEST(KinetraFloat4, HalfTanFollowsTheTangentOfHalfTheAngleWithinItsClamp)
{
    // The rational approximation is close to tan(a/2) away from the pole, and the quantising
    // add of π/2 limits what small angles can resolve.
    const struct
    {
        const char* name;
        double largestAngle;
        // Grows with the angle because the tangent steepens towards its pole: the half angles end
        // at 60°, 75° and 1.5 radians, where the tangent is about 1.7, 3.7 and 14.
        double relativeTolerance;
    } ranges[] = {
        { "up to two thirds of a half turn", 2.0943951, 7e-5 },
        { "up to five sixths of a half turn", 2.6179939, 2e-4 },
        { "up to 3 radians", 3.0, 3e-3 },
    };
    std::mt19937 random(9);
    for (const auto& range : ranges)
    {
        SCOPED_TRACE(range.name);
        std::uniform_real_distribution<float> angle(-(float)range.largestAngle, (float)range.largestAngle);
        for (int iteration = 0; iteration < 5000; ++iteration)
        {
            const float4 a(angle(random), angle(random), angle(random), angle(random));
            const float4 result = math::halfTan(a);
            for (int lane = 0; lane < 4; ++lane)
            {
                const double expected = std::tan((double)LaneOf(a, lane) / 2.0);
                // The absolute 2e-7 carries the angles near 0, where the relative part vanishes
                // but the quantising add still shifts the half angle by up to about 6e-8.
                EXPECT_NEAR(LaneOf(result, lane), expected, std::fabs(expected) * range.relativeTolerance + 2e-7);
            }
        }
    }

    // The sign of the angle, 0 for 0, and the clamp of the half angle to −1.5707954 … 1.5707973.
    const float4 edges = math::halfTan(float4(0.0f, -1e-9f, 100.0f, -100.0f));
    EXPECT_EQ(edges.x, 0.0f);
    // Half of −1e-9 is lost in the add of π/2, leaving 0 with the sign put back; the resulting −0
    // compares equal to 0.
    EXPECT_EQ(edges.y, 0.0f);
    EXPECT_EQ(math::halfTan(float4(100.0f, 0, 0, 0)).x, math::halfTan(float4(2.0f * 1.5707973f, 0, 0, 0)).x);
    // The two clamp bounds differ in size, so each side is compared with an angle of twice its own
    // bound.
    EXPECT_EQ(edges.w, math::halfTan(float4(-2.0f * 1.5707954f, 0, 0, 0)).x);
    // At the clamp the denominator has shrunk to about 3e-4, so the result is large but finite.
    EXPECT_GT(std::fabs(edges.z), 1000.0f);
    EXPECT_GT(std::fabs(edges.w), 1000.0f);
}

TEST(KinetraFloat4, ComparisonsOfScalarsAreOrdered)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(float1(nan) < float1(1.0f));
    // Greater-than is less-than with the operands swapped, and both are false for NaN. Hence !(a >
    // b) is not a <= b; quatArcRotate relies on the negated form to send a NaN length to the
    // identity.
    EXPECT_FALSE(float1(nan) > float1(1.0f));
    EXPECT_FALSE(float1(nan) == float1(nan));
    EXPECT_TRUE(float1(-0.0f) == float1(0.0f));
    EXPECT_TRUE(float1(0.25f) < float1(0.5f));
    EXPECT_TRUE(float1(0.5f) >= float1(0.5f));
}
