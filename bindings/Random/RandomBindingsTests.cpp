// Scripts' random numbers against a reference generator written here from the algorithm
// (seeding, xorshift128 step, 23-bit float scaling, ranges, directions and rotations): the
// same seed gives bit-identical results through every member of KorvaEngine.Random.
#include "bindings/Random/RandomBindings.h"

#include "bindings/Debug/ServiceScriptsTestUtility.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace ServiceScripts;

namespace
{
// Checks the random calls by running script methods of RandomCases and comparing their results
// with a generator written out here. Both sides start from the same seed and must draw in the same
// order, since one extra or missing draw shifts all that follow. Floats are compared by their
// bits, so the order and grouping of the arithmetic in the reference matter as much as the
// formulas. The remaining tests cover the ends of the float range, integer bounds in either order,
// and what the seed property reads.
float FromBits(uint32_t bits)
{
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// The reference: a plain transcription of the algorithm, kept apart from the engine's code.
struct Reference
{
    uint32_t s[4];

    explicit Reference(int seed)
    {
        s[0] = (uint32_t)seed;
        // Each word is the previous one times the multiplier plus one, modulo 2^32. A zero word is
        // followed by 1, so seed 0 does not give the all-zero state, from which the step would
        // yield zeros forever.
        for (int i = 1; i < 4; ++i)
            s[i] = (uint32_t)(1812433253ULL * s[i - 1] + 1ULL);
    }
    uint32_t Step()
    {
        // The oldest word is mixed before the shift below overwrites it. The new word goes last
        // and is also the result.
        uint32_t t = s[0] ^ (s[0] << 11);
        s[0] = s[1];
        s[1] = s[2];
        s[2] = s[3];
        s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
        return s[3];
    }
    // The scale is the float just above 2^-23. The largest draw, 8388607 times it, is about 1 -
    // 2^-46, which rounds to 1.0f, so both ends can occur.
    float Draw() { return (float)(Step() % 8388608U) * FromBits(0x34000001); }
    float Range(float a, float b)
    {
        const float t = Draw();
        // The draw weighs the first bound: 0 gives b and 1 gives a. Swapping the weights would
        // keep the range but change each value.
        return (1.0f - t) * b + t * a;
    }
    int RangeInt(int min, int max)
    {
        // Returning before the step keeps the sequence in place and avoids a modulo by zero.
        if (min == max)
            return min;
        // The span is taken unsigned so that it cannot overflow. Bounds 3 and 9 give 3 + step % 6,
        // that is 3 to 8; bounds 10 and 0 take the branch below and give 10 - step % 10, that is
        // 10 down to 1.
        if (min < max)
            return (int)((uint32_t)min + Step() % ((uint32_t)max - (uint32_t)min));
        return (int)((uint32_t)min - Step() % ((uint32_t)min - (uint32_t)max));
    }
};

// Returns 20 floats in the order of the names table in the first test. The blocks must stay in the
// order in which the script draws.
std::vector<float> ReferenceEveryMember(int seed)
{
    const float twoPi = FromBits(0x40C90FDB);
    Reference r(seed);
    std::vector<float> out;
    out.push_back(r.Draw());
    out.push_back(r.Range(-3.5f, 10.0f));
    out.push_back(r.Range(1.0f, 0.0f));
    auto direction = [&](float* v) {
        // The height is drawn before the angle. A uniform height with a uniform angle spreads
        // directions evenly over the sphere.
        const float z = r.Range(-1.0f, 1.0f);
        const float phi = r.Range(0.0f, twoPi);
        const float s = sqrtf(1.0f - z * z);
        v[0] = s * cosf(phi);
        v[1] = s * sinf(phi);
        v[2] = z;
    };
    float inside[3];
    direction(inside);
    // The exponent is the float nearest 1/3. The cube root spreads points evenly through the
    // volume instead of crowding them at the centre; for the circle below, a square root does the
    // same for area.
    const float radius = powf(r.Draw(), FromBits(0x3EAAAAAB));
    for (float c : inside)
        out.push_back(c * radius);
    const float circleAngle = r.Range(0.0f, twoPi);
    const float circleRadius = sqrtf(r.Range(0.0f, 1.0f));
    out.push_back(circleRadius * cosf(circleAngle));
    out.push_back(circleRadius * sinf(circleAngle));
    float onSphere[3];
    direction(onSphere);
    out.insert(out.end(), onSphere, onSphere + 3);
    float q[4];
    for (float& c : q)
    {
        const float t = r.Draw();
        // Maps a draw from 0..1 to 1..-1. Two subtractions can round differently from 1 - 2 * t,
        // so keep the form.
        c = 1.0f - t - t;
    }
    const float length = sqrtf(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Four components near zero give no usable direction, so the identity rotation replaces a
    // division by almost nothing.
    if (length < 1e-5f)
    {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
    }
    else
    {
        for (float& c : q)
            c /= length;
    }
    // q and -q are the same rotation; the sign is chosen so that w is not negative.
    if (q[3] < 0.0f)
        for (float& c : q)
            c = -c;
    out.insert(out.end(), q, q + 4);
    const float u = r.Range(0.0f, 1.0f);
    const float a1 = r.Range(0.0f, twoPi);
    const float a2 = r.Range(0.0f, twoPi);
    // The squares of the two radii, 1 - u and u, add up to 1, so this quaternion needs no
    // normalizing.
    const float p = sqrtf(1.0f - u);
    const float qq = sqrtf(u);
    float uniform[4] = { sinf(a1) * p, cosf(a1) * p, sinf(a2) * qq, cosf(a2) * qq };
    if (uniform[3] < 0.0f)
        for (float& c : uniform)
            c = -c;
    out.insert(out.end(), uniform, uniform + 4);
    // One more draw shows that both generators stand at the same place after all the members
    // before it.
    out.push_back(r.Draw());
    return out;
}

// Comparing bits tells 0 from -0, which float equality would accept as the same.
uint32_t Bits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}
}

TEST(RandomBindings, EveryMemberMatchesTheReferenceForFixedSeeds)
{
    const char* names[] = { "value", "Range(-3.5, 10)", "Range(1, 0)", "insideUnitSphere.x", "insideUnitSphere.y",
        "insideUnitSphere.z", "insideUnitCircle.x", "insideUnitCircle.y", "onUnitSphere.x", "onUnitSphere.y",
        "onUnitSphere.z", "rotation.x", "rotation.y", "rotation.z", "rotation.w", "rotationUniform.x",
        "rotationUniform.y", "rotationUniform.z", "rotationUniform.w", "value after" };
    for (int seed : { 42, 0, -1, 123456789, (int)0x80000000 })
    {
        void* arguments[] = { &seed };
        const std::vector<float> script = ArrayOf<float>(Call("RandomCases", "DrawEveryMember", arguments, 1));
        const std::vector<float> reference = ReferenceEveryMember(seed);
        // Must stop the test on a mismatch, because the loop indexes both vectors by the script's
        // size.
        ASSERT_EQ(reference.size(), script.size());
        for (size_t i = 0; i < script.size(); ++i)
            EXPECT_EQ(Bits(reference[i]), Bits(script[i])) << "seed " << seed << ": " << names[i] << " " << script[i] << " vs " << reference[i];
    }
}

TEST(RandomBindings, FloatDrawsCoverZeroToOneInclusive)
{
    // The draw is exactly 1 when the step's low 23 bits are all set, and the scale exceeds 1/2^23.
    EXPECT_EQ(1.0f, (float)0x7FFFFF * FromBits(0x34000001));
    int seed = 7;
    int count = 20000;
    void* arguments[] = { &seed, &count };
    const std::vector<float> values = ArrayOf<float>(Call("RandomCases", "Values", arguments, 2));
    Reference reference(seed);
    ASSERT_EQ((size_t)count, values.size());
    for (float value : values)
    {
        ASSERT_EQ(Bits(reference.Draw()), Bits(value));
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
    }
}

TEST(RandomBindings, IntegerRangesByBoundOrder)
{
    const struct { const char* name; int min; int max; } cases[] = {
        { "ordered", 3, 9 },
        { "reversed: (max, min]", 10, 0 },
        { "negative", -20, -5 },
        { "the whole int range", -2147483647 - 1, 2147483647 },
        { "reversed whole range", 2147483647, -2147483647 - 1 },
    };
    for (const auto& row : cases)
    {
        int seed = 99;
        int min = row.min;
        int max = row.max;
        int count = 2000;
        void* arguments[] = { &seed, &min, &max, &count };
        const std::vector<int> values = ArrayOf<int>(Call("RandomCases", "Ints", arguments, 4));
        Reference reference(seed);
        // Each starts at the opposite bound so that the first value replaces it. They are read
        // only for the whole-range row, whose bounds are ordered.
        int lowest = max;
        int highest = min;
        for (int value : values)
        {
            ASSERT_EQ(reference.RangeInt(min, max), value) << row.name;
            if (min < max)
            {
                ASSERT_GE(value, min) << row.name;
                ASSERT_LT(value, max) << row.name;
            }
            else
            {
                ASSERT_GT(value, max) << row.name;
                ASSERT_LE(value, min) << row.name;
            }
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        if (row.min == -2147483647 - 1 && row.max == 2147483647)
        {
            EXPECT_LT(lowest, -1000000000) << "the span is unsigned: values reach far below zero";
            EXPECT_GT(highest, 1000000000);
        }
    }
}

TEST(RandomBindings, SeedReadsTheFirstStateWord)
{
    int seed = 42;
    int draws = 0;
    void* arguments[] = { &seed, &draws };
    EXPECT_EQ(42, Unbox<int>(Call("RandomCases", "SeedAfter", arguments, 2)));
    // The argument array holds the address of draws, so the next call sees the new value without
    // rebuilding the array.
    draws = 1;
    const int afterOne = Unbox<int>(Call("RandomCases", "SeedAfter", arguments, 2));
    EXPECT_NE(42, afterOne) << "the seed moves once a number is drawn";
    EXPECT_EQ((int)(1812433253U * 42U + 1U), afterOne) << "the first word takes the second's value";

    // Equal integer bounds draw nothing.
    void* valueArguments[] = { &seed };
    Reference reference(seed);
    EXPECT_EQ(Bits(reference.Draw()), Bits(Unbox<float>(Call("RandomCases", "ValueAfterEqualRange", valueArguments, 1))));
}
