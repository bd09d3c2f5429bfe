// Value arrays: slots and counts from a constant's types, lookups, the checks of constants from
// data, creation that gives everything back when the allocator fails, copies (masked and through
// index maps), and blends, layers, differences and loops against a double-precision reference of
// their formulas.
#include "Runtime/kinetra/generic/valuearray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinetra/math/quaternion.h"
#include "Runtime/kinetra/memory/allocatorTestUtility.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Tests/Framework/TestLogCapture.h"

using kinetra::ValueArray;
using kinetra::ValueArrayConstant;
using kinetra::ValueArrayMask;
using kinetra_test::BudgetAllocator;
using math::float4;

namespace
{
// Double-precision quaternions (x, y, z, w) for the reference formulas.
struct Quat64
{
    double x, y, z, w;
};

Quat64 ToQuat64(const float4& q) { return Quat64 { q.x, q.y, q.z, q.w }; }
// Doubles as the squared length when both arguments are the same quaternion. Between unit
// quaternions a negative result means they lie in opposite hemispheres, which is what the blend
// references test before adding.
double Dot64(const Quat64& a, const Quat64& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
Quat64 Scaled64(const Quat64& q, double s) { return Quat64 { q.x * s, q.y * s, q.z * s, q.w * s }; }
Quat64 Sum64(const Quat64& a, const Quat64& b) { return Quat64 { a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w }; }
// Needs a quaternion of non-zero length: the reciprocal of a zero length is infinite and would
// turn the components into NaN.
Quat64 Normalized64(const Quat64& q) { return Scaled64(q, 1.0 / std::sqrt(Dot64(q, q))); }
// The conjugate equals the inverse for unit quaternions only, and the difference formulas below
// pass it nothing else.
Quat64 Conj64(const Quat64& q) { return Quat64 { -q.x, -q.y, -q.z, q.w }; }
// The Hamilton product: the x axis times the y axis gives the z axis, (1, 0, 0, 0) times (0, 1, 0,
// 0) being (0, 0, 1, 0). Swapping the arguments changes the result, so the order in each expected
// formula matters.
Quat64 Mul64(const Quat64& a, const Quat64& b)
{
    return Quat64 { a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y), a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
        a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x), a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z) };
}
// Scales a rotation by scaling the tangent of its half angle, not the angle. A 90 degree turn
// about z, (0, 0, 0.707, 0.707), at weight 0.5 becomes (0, 0, 0.447, 0.894), about 53 degrees and
// not 45. Weight 1 returns the rotation, and weight 0 gives the identity with the sign of the
// original w.
Quat64 Weight64(const Quat64& q, double w) { return Normalized64(Quat64 { q.x * w, q.y * w, q.z * w, q.w }); }
// Takes the power of the magnitude and puts the sign back, because std::pow of a negative base
// with a fractional exponent is NaN. A scale of −4 at 0.5 gives −2.
double SignedPow64(double s, double e) { return std::copysign(std::pow(std::fabs(s), e), s); }

float Lane(const float4& v, int lane)
{
    const float lanes[4] = { v.x, v.y, v.z, v.w };
    return lanes[lane];
}

// Compares component by component, so a quaternion and its negative fail although they are the
// same rotation. A test that accepts either sign has to align the expected value first, as the
// loop test does.
void ExpectQuatNear(const float4& actual, const Quat64& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Types of a constant that interleaves every typed array, with values that have none.
const uint32_t kMixedTypes[] = {
    kinetra::kFloatType, kinetra::kPositionType, kinetra::kIntType, kinetra::kQuaternionType, kinetra::kScaleType,
    kinetra::kBoolType, kinetra::kFloatType, kinetra::kTriggerType, kinetra::kPositionType, kinetra::kQuaternionType,
    kinetra::kScaleType, kinetra::kIntType, kinetra::kFloatType, kinetra::kQuaternionType, kinetra::kScaleType,
    kinetra::kPositionType, 0, kinetra::kLastType, 2, 5,
};
// The twenty values make 3 floats (values 0, 6, 12), 3 positions (1, 8, 15), 2 integers (2, 11), 3
// quaternions (3, 9, 13), 3 scales (4, 10, 14) and 2 slots in the bool array (bool 5, trigger 7).
// Values 16 to 19 have no slot. Several tests name values by these positions, so reordering the
// table breaks them.
const uint32_t kMixedCount = sizeof(kMixedTypes) / sizeof(kMixedTypes[0]);

// GoogleTest builds a new fixture for each test, so every test starts from the same seed and a
// constant of its own. That lets tests overwrite names and identifiers in m_Constant in place
// without disturbing one another.
class KinetraValueArray : public ::testing::Test
{
protected:
    kinetra::memory::ChainedAllocator m_Allocator { 16384 };
    std::mt19937 m_Random { 1140 };
    ValueArrayConstant* m_Constant = nullptr;

    void SetUp() override { m_Constant = kinetra::CreateValueArrayConstant(kMixedTypes, kMixedCount, m_Allocator); }

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_Random); }
    float4 RandomRotation()
    {
        for (;;)
        {
            const float4 q(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
            // Draws again while the squared length is 0.05 or less, a length of about 0.22,
            // because normalizing a very short vector magnifies its rounding error and a zero
            // vector has no direction.
            if ((float)math::dot(q, q) > 0.05f)
                return math::quatNormalize(q);
        }
    }
    // About three in ten components are negative, which exercises the sign rules. The magnitude
    // stays between 0.3 and 3, so divisions by a scale and fractional powers of it remain finite.
    float RandomScaleComponent() { return (Uniform(0, 1) < 0.3f ? -1.0f : 1.0f) * Uniform(0.3f, 3.0f); }

    ValueArray* RandomValues()
    {
        ValueArray* values = kinetra::CreateValueArray(m_Constant, m_Allocator);
        for (uint32_t i = 0; i < values->m_BoolCount; ++i)
            values->m_BoolValues[i] = Uniform(0, 1) < 0.5f;
        for (uint32_t i = 0; i < values->m_IntCount; ++i)
            values->m_IntValues[i] = (int32_t)Uniform(-1000, 1000);
        for (uint32_t i = 0; i < values->m_FloatCount; ++i)
            values->m_FloatValues[i] = Uniform(-5, 5);
        // The fourth lane is random as well, because the position tests compare all four lanes.
        for (uint32_t i = 0; i < values->m_PositionCount; ++i)
            values->m_PositionValues[i] = float4(Uniform(-5, 5), Uniform(-5, 5), Uniform(-5, 5), Uniform(-5, 5));
        for (uint32_t i = 0; i < values->m_QuaternionCount; ++i)
            values->m_QuaternionValues[i] = RandomRotation();
        for (uint32_t i = 0; i < values->m_ScaleCount; ++i)
            values->m_ScaleValues[i] = float4(RandomScaleComponent(), RandomScaleComponent(), RandomScaleComponent(), 1.0f);
        return values;
    }

    // A mask with every flag set but the last of each typed array.
    ValueArrayMask* MostlySetMask()
    {
        ValueArrayMask* mask = kinetra::CreateValueArrayMask(m_Constant, m_Allocator);
        kinetra::SetValueMask(mask, true);
        // Subtracting 1 from the count relies on each typed array holding at least one value; a
        // count of 0 would wrap to 0xFFFFFFFF. With kMixedTypes, integer flag 0 stays set and flag
        // 1 is cleared, while the other arrays keep flags 0 and 1 and lose flag 2.
        mask->m_IntValues[mask->m_IntCount - 1] = false;
        mask->m_FloatValues[mask->m_FloatCount - 1] = false;
        mask->m_PositionValues[mask->m_PositionCount - 1] = false;
        mask->m_QuaternionValues[mask->m_QuaternionCount - 1] = false;
        mask->m_ScaleValues[mask->m_ScaleCount - 1] = false;
        return mask;
    }

    // Both arrays come from m_Constant, so the common prefix that the plain copy takes is the
    // whole array, bools included. The tests use it to keep a snapshot before an operation changes
    // its output in place.
    ValueArray* Copy(const ValueArray* values)
    {
        ValueArray* copy = kinetra::CreateValueArray(m_Constant, m_Allocator);
        kinetra::ValueArrayCopy(values, copy);
        return copy;
    }
};

// Compares the elements whose flag is clear, and the vectors bit by bit, so even a store that only
// rounds or changes the sign of a zero is noticed. Bools are compared without asking the mask,
// which has no flags for them: a masked operation must not write any.
void ExpectUnchanged(const ValueArray* before, const ValueArray* after, const ValueArrayMask* mask)
{
    for (uint32_t i = 0; i < after->m_IntCount; ++i)
        if (!mask->m_IntValues[i])
        {
            EXPECT_EQ(after->m_IntValues[i], before->m_IntValues[i]);
        }
    for (uint32_t i = 0; i < after->m_FloatCount; ++i)
        if (!mask->m_FloatValues[i])
        {
            EXPECT_EQ(after->m_FloatValues[i], before->m_FloatValues[i]);
        }
    for (uint32_t i = 0; i < after->m_PositionCount; ++i)
        if (!mask->m_PositionValues[i])
        {
            EXPECT_EQ(memcmp(&after->m_PositionValues[i], &before->m_PositionValues[i], 16), 0);
        }
    for (uint32_t i = 0; i < after->m_QuaternionCount; ++i)
        if (!mask->m_QuaternionValues[i])
        {
            EXPECT_EQ(memcmp(&after->m_QuaternionValues[i], &before->m_QuaternionValues[i], 16), 0);
        }
    for (uint32_t i = 0; i < after->m_ScaleCount; ++i)
        if (!mask->m_ScaleValues[i])
        {
            EXPECT_EQ(memcmp(&after->m_ScaleValues[i], &before->m_ScaleValues[i], 16), 0);
        }
    for (uint32_t i = 0; i < after->m_BoolCount; ++i)
        EXPECT_EQ(after->m_BoolValues[i], before->m_BoolValues[i]);
}
}

TEST_F(KinetraValueArray, SlotsAndCountsFollowTheTypes)
{
    // The first row reads as follows: trigger, bool, float, trigger take slots 0, 1, 0, 2, since
    // bools and triggers count in one sequence and floats in their own. Values without a typed
    // array keep m_Index 0 and do not advance any sequence, so the floats around them still get 0,
    // 1, 2.
    const struct
    {
        const char* name;
        std::vector<uint32_t> types;
        std::vector<uint32_t> indices;
        // bools (with triggers), ints, floats, positions, quaternions, scales
        uint32_t counts[6];
    } cases[] = {
        { "triggers share the bools' slots", { 9, 4, 1, 9 }, { 0, 1, 0, 2 }, { 3, 0, 1, 0, 0, 0 } },
        { "types without an array get no slot", { 0, 1, 2, 1, 5, 10, 1 }, { 0, 0, 0, 1, 0, 0, 2 }, { 0, 0, 3, 0, 0, 0 } },
        { "every typed array", { 8, 7, 6, 3, 7, 8, 1 }, { 0, 0, 0, 0, 1, 1, 0 }, { 0, 1, 1, 1, 2, 2 } },
        { "no values", {}, {}, { 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        ValueArrayConstant* constant = kinetra::CreateValueArrayConstant(row.types.data(), (uint32_t)row.types.size(), m_Allocator);
        ASSERT_NE(constant, nullptr);
        ASSERT_EQ(constant->m_Count, row.types.size());
        // An empty constant is still a record, but its array pointer stays null.
        EXPECT_EQ(constant->m_ValueArray.IsNull(), row.types.empty());
        for (uint32_t i = 0; i < constant->m_Count; ++i)
        {
            EXPECT_EQ(constant->m_ValueArray[i].m_Type, row.types[i]);
            EXPECT_EQ(constant->m_ValueArray[i].m_Index, row.indices[i]);
            // Creation from types alone leaves both identifiers at 0, so whoever wants to look
            // values up by name must fill in m_ID afterwards.
            EXPECT_EQ(constant->m_ValueArray[i].m_ID, 0u);
            EXPECT_EQ(constant->m_ValueArray[i].m_TypeID, 0u);
        }
        EXPECT_TRUE(kinetra::ValidateValueArrayConstant(*constant, "test"));

        const ValueArray* values = kinetra::CreateValueArray(constant, m_Allocator);
        ASSERT_NE(values, nullptr);
        const uint32_t counts[6] = { values->m_BoolCount, values->m_IntCount, values->m_FloatCount, values->m_PositionCount,
            values->m_QuaternionCount, values->m_ScaleCount };
        for (int a = 0; a < 6; ++a)
            EXPECT_EQ(counts[a], row.counts[a]) << "typed array " << a;
        // A typed array without values has a null pointer, so code must go by the count before it
        // touches the elements.
        EXPECT_EQ(values->m_BoolValues.IsNull(), values->m_BoolCount == 0);
        EXPECT_EQ(values->m_ScaleValues.IsNull(), values->m_ScaleCount == 0);
        for (uint32_t i = 0; i < values->m_BoolCount; ++i)
            EXPECT_FALSE(values->m_BoolValues[i]);
        const float4 identity = math::quatIdentity();
        for (uint32_t i = 0; i < values->m_QuaternionCount; ++i)
            EXPECT_EQ(memcmp(&values->m_QuaternionValues[i], &identity, 16), 0);
        for (uint32_t i = 0; i < values->m_ScaleCount; ++i)
            EXPECT_EQ(values->m_ScaleValues[i].w, 1.0f);

        // A mask holds the same flags but never bool ones.
        const ValueArrayMask* mask = kinetra::CreateValueArrayMask(constant, m_Allocator);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->m_BoolCount, 0u);
        EXPECT_TRUE(mask->m_BoolValues.IsNull());
        const uint32_t flags[6] = { mask->m_BoolCount, mask->m_IntCount, mask->m_FloatCount, mask->m_PositionCount, mask->m_QuaternionCount,
            mask->m_ScaleCount };
        // Starts at 1 because the bool entry differs on purpose: the first row expects 3 bool
        // values, while the mask made from the same constant holds 0 bool flags.
        for (int a = 1; a < 6; ++a)
            EXPECT_EQ(flags[a], row.counts[a]) << "typed array " << a;
        for (uint32_t i = 0; i < mask->m_FloatCount; ++i)
            EXPECT_FALSE(mask->m_FloatValues[i]);
    }

    const ValueArrayConstant* single = kinetra::CreateValueArrayConstant(kinetra::kScaleType, 3, m_Allocator);
    ASSERT_EQ(single->m_Count, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(single->m_ValueArray[i].m_Type, (uint32_t)kinetra::kScaleType);
        EXPECT_EQ(single->m_ValueArray[i].m_Index, i);
    }
    // Asking for zero values is not a failure: the record comes back, and only its array is null.
    EXPECT_TRUE(kinetra::CreateValueArrayConstant(kinetra::kFloatType, 0, m_Allocator)->m_ValueArray.IsNull());
}

TEST_F(KinetraValueArray, FindValueIndexAnswersTheFirstMatch)
{
    for (uint32_t i = 0; i < m_Constant->m_Count; ++i)
        m_Constant->m_ValueArray[i].m_ID = 1000 + i;
    // The IDs ran from 1000 to 1019. Value 9 now shares 1004 with value 4, so the lookup has two
    // matches and must answer the lower position.
    m_Constant->m_ValueArray[9].m_ID = 1004;
    EXPECT_EQ(kinetra::FindValueIndex(m_Constant, 1003), 3u);
    EXPECT_EQ(kinetra::FindValueIndex(m_Constant, 1004), 4u);
    EXPECT_EQ(kinetra::FindValueIndex(m_Constant, 999), 0xFFFFFFFFu);
    EXPECT_EQ(kinetra::FindValueIndex(nullptr, 1003), 0xFFFFFFFFu);
}

TEST_F(KinetraValueArray, CopyOfAConstantTakesNoMoreThanTheSourceHolds)
{
    // Distinct identifiers from 77 to 96 make each record different in a field that creation
    // leaves at 0, so the comparison below shows that records are copied and not rebuilt from
    // their types.
    for (uint32_t i = 0; i < m_Constant->m_Count; ++i)
        m_Constant->m_ValueArray[i].m_TypeID = 77 + i;
    const struct
    {
        const char* name;
        uint32_t requested;
        uint32_t copied;
    } cases[] = {
        { "a prefix", 5, 5 },
        { "all", kMixedCount, kMixedCount },
        { "more than the source holds", kMixedCount + 1000, kMixedCount },
        { "none", 0, 0 },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        const ValueArrayConstant* copy = kinetra::CreateValueArrayConstantCopy(m_Constant, row.requested, m_Allocator);
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->m_Count, row.copied);
        if (row.copied > 0)
        {
            // A whole-record comparison is valid because ValueConstant is four 32-bit integers
            // without padding. It covers m_Index too: slots count earlier values only, so those of
            // a prefix stay right when the tail is cut off. It is skipped for zero values, where
            // there is nothing to compare.
            EXPECT_EQ(memcmp(copy->m_ValueArray.Get(), m_Constant->m_ValueArray.Get(), row.copied * sizeof(kinetra::ValueConstant)), 0);
        }
    }
    // A null source counts as holding none, so the request for 4 is cut to 0 and the result is an
    // empty record, not null.
    EXPECT_EQ(kinetra::CreateValueArrayConstantCopy(nullptr, 4, m_Allocator)->m_Count, 0u);
}

TEST_F(KinetraValueArray, ConstantWithASlotOutsideItsTypedArrayIsInvalid)
{
    // Each row overwrites the slot of one value in a fresh copy. Value 12 is the third float, so 2
    // is the last slot allowed and 3 is already outside. Value 7 is a trigger and is held against
    // the 2 slots it shares with the bool. Value 16 has type 0, which no typed array serves, so
    // its index is not checked.
    const struct
    {
        const char* name;
        uint32_t value;
        uint32_t index;
        bool valid;
    } cases[] = {
        { "the last float slot", 12, 2, true },
        { "a float slot past the three floats", 12, 3, false },
        { "a trigger slot past the two bools", 7, 2, false },
        { "a value without a typed array may hold any index", 16, 500, true },
        { "a scale slot far outside", 10, 0xFFFFFFFFu, false },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        ValueArrayConstant* constant = kinetra::CreateValueArrayConstantCopy(m_Constant, kMixedCount, m_Allocator);
        constant->m_ValueArray[row.value].m_Index = row.index;
        TestLogCapture log;
        EXPECT_EQ(kinetra::ValidateValueArrayConstant(*constant, "Walker.controller"), row.valid);
        // The log capture is new for each row, so a bad constant has to name its owner exactly
        // once and a good one not at all.
        EXPECT_EQ(log.Count("Walker.controller"), row.valid ? 0 : 1);
    }
    // A count of 3 with a null array must be refused before any value is read.
    ValueArrayConstant missingArray;
    missingArray.m_Count = 3;
    TestLogCapture log;
    EXPECT_FALSE(kinetra::ValidateValueArrayConstant(missingArray, "Walker.controller"));
    EXPECT_TRUE(log.Contains("Walker.controller"));
}

TEST_F(KinetraValueArray, CreateGivesEverythingBackWhenTheAllocatorFails)
{
    const struct
    {
        const char* name;
        // The lambdas capture nothing, which is what lets them convert to this plain function
        // pointer. Each reduces its result to whether creation succeeded.
        bool (*create)(const ValueArrayConstant* constant, kinetra::memory::Allocator& allocator);
    } cases[] = {
        { "value array", [](const ValueArrayConstant* c, kinetra::memory::Allocator& a) { return kinetra::CreateValueArray(c, a) != nullptr; } },
        { "mask", [](const ValueArrayConstant* c, kinetra::memory::Allocator& a) { return kinetra::CreateValueArrayMask(c, a) != nullptr; } },
        { "constant of types", [](const ValueArrayConstant*, kinetra::memory::Allocator& a) { return kinetra::CreateValueArrayConstant(kMixedTypes, kMixedCount, a) != nullptr; } },
        { "constant of one type", [](const ValueArrayConstant*, kinetra::memory::Allocator& a) { return kinetra::CreateValueArrayConstant(kinetra::kIntType, 4, a) != nullptr; } },
        { "copy of a constant", [](const ValueArrayConstant* c, kinetra::memory::Allocator& a) { return kinetra::CreateValueArrayConstantCopy(c, 8, a) != nullptr; } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        int needed = 0;
        // Allows one more allocation each round until creation succeeds, so each allocation in
        // turn becomes the one that fails. After a failure nothing may remain live, whatever had
        // been taken up to then. A value array of m_Constant takes 7 allocations, so budgets 0 to
        // 6 fail and 7 succeeds.
        for (int budget = 0; needed == 0; ++budget)
        {
            SCOPED_TRACE(testing::Message() << "allocations allowed: " << budget);
            BudgetAllocator allocator(budget);
            if (row.create(m_Constant, allocator))
                needed = budget;
            else
                EXPECT_EQ(allocator.LiveCount(), 0u);
            // Ends the search if creation never succeeds; no case here needs anywhere near 20
            // allocations.
            ASSERT_LT(budget, 20);
        }
        // Each case takes at least a record and one array, so a need of 1 or less would mean that
        // the failure between the two was never reached.
        EXPECT_GT(needed, 1);
    }
}

TEST_F(KinetraValueArray, DestroyGivesBackWhatCreateTook)
{
    BudgetAllocator allocator(100);
    ValueArrayConstant* constant = kinetra::CreateValueArrayConstant(kMixedTypes, kMixedCount, allocator);
    ValueArray* values = kinetra::CreateValueArray(constant, allocator);
    ValueArrayMask* mask = kinetra::CreateValueArrayMask(constant, allocator);
    ValueArrayConstant* empty = kinetra::CreateValueArrayConstant(kinetra::kFloatType, 0, allocator);
    // One record and one array of values; six typed arrays; five flag arrays; one record.
    EXPECT_EQ(allocator.LiveCount(), 2u + 7u + 6u + 1u);
    kinetra::DestroyValueArray(values, allocator);
    kinetra::DestroyValueArrayMask(mask, allocator);
    kinetra::DestroyValueArrayConstant(constant, allocator);
    // Only the record was allocated for this one, so Destroy meets a null value array and must
    // still give the record back.
    kinetra::DestroyValueArrayConstant(empty, allocator);
    // Null is accepted by all three functions and leaves the live count as it is.
    kinetra::DestroyValueArray(nullptr, allocator);
    kinetra::DestroyValueArrayMask(nullptr, allocator);
    kinetra::DestroyValueArrayConstant(nullptr, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

TEST_F(KinetraValueArray, MaskOperationsLeaveBoolsAlone)
{
    ValueArrayMask* a = kinetra::CreateValueArrayMask(m_Constant, m_Allocator);
    ValueArrayMask* b = kinetra::CreateValueArrayMask(m_Constant, m_Allocator);
    // Flags 0 1 0 1 ... in a, 0 0 1 1 ... in b, over the floats' three flags and so on.
    for (uint32_t i = 0; i < a->m_FloatCount; ++i)
    {
        a->m_FloatValues[i] = (i % 2) != 0;
        b->m_FloatValues[i] = (i % 4) >= 2;
    }
    // The float flags start as 0 1 0 in a and 0 0 1 in b. The copy makes a 0 0 1, and the
    // inversion 1 1 0. The And with 1 0 1 leaves 1 0 0, and the Or with 0 0 1 gives 1 0 1.
    kinetra::CopyValueMask(a, b);
    EXPECT_FALSE(a->m_FloatValues[0]);
    EXPECT_TRUE(a->m_FloatValues[2]);
    kinetra::InvertValueMask(a);
    EXPECT_TRUE(a->m_FloatValues[0]);
    EXPECT_FALSE(a->m_FloatValues[2]);
    // Position flags were false in both masks, so a true one here shows that the inversion reaches
    // typed arrays other than the floats.
    EXPECT_TRUE(a->m_PositionValues[0]);
    kinetra::SetValueMask(b, true);
    b->m_FloatValues[1] = false;
    kinetra::AndValueMask(a, b);
    EXPECT_TRUE(a->m_FloatValues[0]);
    EXPECT_FALSE(a->m_FloatValues[1]);
    kinetra::SetValueMask(b, false);
    b->m_FloatValues[2] = true;
    kinetra::OrValueMask(a, b);
    EXPECT_TRUE(a->m_FloatValues[2]);
    EXPECT_FALSE(a->m_FloatValues[1]);
    // After all five operations the mask still has no bool flags, and the operations had to cope
    // with the null bool array on the way.
    EXPECT_EQ(a->m_BoolCount, 0u);
    EXPECT_TRUE(a->m_BoolValues.IsNull());
}

TEST_F(KinetraValueArray, MaskedCopyCopiesFlaggedValuesAndNoBools)
{
    const ValueArray* source = RandomValues();
    ValueArray* destination = RandomValues();
    const ValueArray* before = Copy(destination);
    const ValueArrayMask* mask = MostlySetMask();
    kinetra::ValueArrayCopy(source, destination, mask);
    ExpectUnchanged(before, destination, mask);
    EXPECT_EQ(destination->m_FloatValues[0], source->m_FloatValues[0]);
    EXPECT_EQ(destination->m_IntValues[0], source->m_IntValues[0]);
    // Scale 1 is the last flagged scale of three. Scale 2 has its flag cleared and is among the
    // elements that ExpectUnchanged compares.
    EXPECT_EQ(memcmp(&destination->m_ScaleValues[1], &source->m_ScaleValues[1], 16), 0);
}

TEST_F(KinetraValueArray, PlainCopyTakesTheCommonPrefix)
{
    const uint32_t fewer[] = { kinetra::kFloatType, kinetra::kIntType, kinetra::kPositionType };
    ValueArrayConstant* small = kinetra::CreateValueArrayConstant(fewer, 3, m_Allocator);
    ValueArray* shortArray = kinetra::CreateValueArray(small, m_Allocator);
    const ValueArray* longArray = RandomValues();
    // Here the destination is the shorter side, with one float, one integer and one position and
    // nothing else, so its counts must limit the copy or it would write past its arrays.
    kinetra::ValueArrayCopy(longArray, shortArray);
    EXPECT_EQ(shortArray->m_FloatValues[0], longArray->m_FloatValues[0]);
    EXPECT_EQ(shortArray->m_IntValues[0], longArray->m_IntValues[0]);
    EXPECT_EQ(memcmp(&shortArray->m_PositionValues[0], &longArray->m_PositionValues[0], 16), 0);

    ValueArray* target = RandomValues();
    const ValueArray* before = Copy(target);
    // Random floats lie between −5 and 5, so 1234 cannot be mistaken for one of them. In this
    // direction the source is the shorter side: float 0 is replaced, float 1 stays, and the bools
    // and quaternions, of which the source has none, stay too.
    shortArray->m_FloatValues[0] = 1234.0f;
    kinetra::ValueArrayCopy(shortArray, target);
    EXPECT_EQ(target->m_FloatValues[0], 1234.0f);
    EXPECT_EQ(target->m_FloatValues[1], before->m_FloatValues[1]);
    EXPECT_EQ(target->m_BoolValues[0], before->m_BoolValues[0]);
    EXPECT_EQ(memcmp(&target->m_QuaternionValues[0], &before->m_QuaternionValues[0], 16), 0);
}

TEST_F(KinetraValueArray, IndexMapCopiesOnlyValuesOfTheSameType)
{
    // Destination: trigger, float, bool, quaternion, int. The source's bool (value 5) mapped onto
    // the trigger copies nothing; −1 copies nothing.
    const uint32_t types[] = { kinetra::kTriggerType, kinetra::kFloatType, kinetra::kBoolType, kinetra::kQuaternionType, kinetra::kIntType };
    ValueArrayConstant* destinationConstant = kinetra::CreateValueArrayConstant(types, 5, m_Allocator);
    ValueArray* destination = kinetra::CreateValueArray(destinationConstant, m_Allocator);
    ValueArray* source = RandomValues();
    // The destination's bools start false, so with both source bools true a copy across the bool
    // and trigger types would show. The two types share one array, so comparing arrays instead of
    // types would let the value through.
    source->m_BoolValues[0] = true;
    source->m_BoolValues[1] = true;
    // Read by destination value: the float takes source value 12, which is float slot 2, and the
    // quaternion takes value 13, quaternion slot 2. The entries are positions in the constant and
    // not slots in a typed array.
    const int32_t destinationToSource[] = { 5, 12, 7, 13, -1 };
    kinetra::ValueArrayCopy(m_Constant, source, destinationConstant, destination, destinationToSource);
    EXPECT_FALSE(destination->m_BoolValues[0]);
    EXPECT_EQ(destination->m_FloatValues[0], source->m_FloatValues[2]);
    // The source's trigger (value 7) mapped onto a bool: types differ, nothing copied.
    EXPECT_FALSE(destination->m_BoolValues[1]);
    EXPECT_EQ(memcmp(&destination->m_QuaternionValues[0], &source->m_QuaternionValues[2], 16), 0);
    EXPECT_EQ(destination->m_IntValues[0], 0);

    // Driven from the source side: source value i goes to destination value map[i].
    std::vector<int32_t> sourceToDestination(kMixedCount, -1);
    // This map has one entry per source value, 20 in all, where the forward map has one per
    // destination value, 5 here. Source value 6 is float slot 1 and lands in the destination's
    // only float. Source value 5 is a bool sent to a trigger and is refused, as in the forward
    // copy.
    sourceToDestination[6] = 1;
    sourceToDestination[2] = 4;
    sourceToDestination[5] = 0;
    sourceToDestination[3] = 3;
    ValueArray* reverse = kinetra::CreateValueArray(destinationConstant, m_Allocator);
    kinetra::ValueArrayReverseCopy(m_Constant, source, destinationConstant, reverse, sourceToDestination.data());
    EXPECT_EQ(reverse->m_FloatValues[0], source->m_FloatValues[1]);
    EXPECT_EQ(reverse->m_IntValues[0], source->m_IntValues[0]);
    EXPECT_FALSE(reverse->m_BoolValues[0]);
    EXPECT_EQ(memcmp(&reverse->m_QuaternionValues[0], &source->m_QuaternionValues[0], 16), 0);
}

// Recomputes each typed array from untouched inputs in double precision and compares. The rows
// cover weight sums below 1, at 1 and above 1, with and without defaults, no inputs at all, and
// blending in place.
TEST_F(KinetraValueArray, BlendAgreesWithItsFormulaInDoublePrecision)
{
    const struct
    {
        const char* name;
        std::vector<float> weights;
        bool withDefaults;
        // The input the integers come from, −1 for none.
        int integerSource;
        bool outputIsFirstInput = false;
    } cases[] = {
        { "0.3 and 0.2 add the defaults at 0.5", { 0.3f, 0.2f }, true, 0 },
        { "0.7 and 0.4 ignore the defaults", { 0.7f, 0.4f }, true, 0 },
        { "integers at 0.4, 0.4, 0.2 come from the first", { 0.4f, 0.4f, 0.2f }, true, 0 },
        { "integers at 0.2, 0.5 come from the second", { 0.2f, 0.5f }, true, 1 },
        { "four inputs summing to 1", { 0.1f, 0.2f, 0.3f, 0.4f }, true, 3 },
        { "neutral values fill in without defaults", { 0.3f, 0.2f }, false, 0 },
        { "no inputs give the defaults", {}, true, -1 },
        { "no inputs and no defaults give the neutral values", {}, false, -1 },
        { "into the first input", { 0.6f, 0.3f }, true, 0, true },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        const uint32_t count = (uint32_t)row.weights.size();
        std::vector<const ValueArray*> inputs;
        for (uint32_t j = 0; j < count; ++j)
            inputs.push_back(RandomValues());
        const ValueArray* defaults = row.withDefaults ? RandomValues() : nullptr;
        // For the in-place row the output starts as a copy of the first input and takes its place
        // in blended. The array in inputs stays unmodified, so the expected values can still be
        // computed after the blend has overwritten the output.
        ValueArray* output = row.outputIsFirstInput ? Copy(inputs[0]) : RandomValues();
        const ValueArray* before = Copy(output);
        const ValueArrayMask* mask = MostlySetMask();
        std::vector<const ValueArray*> blended = inputs;
        if (row.outputIsFirstInput)
            blended[0] = output;
        kinetra::ValueArrayBlend(defaults, output, blended.data(), row.weights.data(), count, mask);
        ExpectUnchanged(before, output, mask);

        double weightSum = 0;
        for (float w : row.weights)
            weightSum += w;
        // The sum is taken in double. For 0.1, 0.2, 0.3 and 0.4 held as floats it comes to about
        // 1.00000003, so the reference adds no defaults to that row.
        const bool addDefaults = count == 0 || weightSum < 1.0;
        const double defaultWeight = 1.0 - weightSum;
        // Leaves out the last element, whose flag MostlySetMask cleared and which ExpectUnchanged
        // has already compared. Writing i + 1 < count, and not i < count − 1, keeps the loop empty
        // should a count ever be 0.
        for (uint32_t i = 0; i + 1 < output->m_PositionCount; ++i)
        {
            for (int lane = 0; lane < 4; ++lane)
            {
                double expected = 0;
                for (uint32_t j = 0; j < count; ++j)
                    expected += row.weights[j] * (double)Lane(inputs[j]->m_PositionValues[i], lane);
                // Without defaults the neutral position is zero and adds nothing, so no term is
                // needed. The quaternion and scale references below do need one, since their
                // neutral values are the identity and 1.
                if (addDefaults && defaults != nullptr)
                    expected += defaultWeight * Lane(defaults->m_PositionValues[i], lane);
                EXPECT_NEAR(Lane(output->m_PositionValues[i], lane), expected, 1e-5);
            }
        }
        for (uint32_t i = 0; i + 1 < output->m_FloatCount; ++i)
        {
            double expected = 0;
            for (uint32_t j = 0; j < count; ++j)
                expected += row.weights[j] * (double)inputs[j]->m_FloatValues[i];
            if (addDefaults && defaults != nullptr)
                expected += defaultWeight * defaults->m_FloatValues[i];
            EXPECT_NEAR(output->m_FloatValues[i], expected, 1e-5);
        }
        for (uint32_t i = 0; i + 1 < output->m_QuaternionCount; ++i)
        {
            Quat64 sum { 0, 0, 0, 0 };
            // The sign is chosen against the running sum and not against the first input, so the
            // order of the inputs can matter. The first one meets a zero sum and is added as it
            // is, and the defaults go through the same rule last.
            auto add = [&sum](const Quat64& q, double w) { sum = Sum64(sum, Scaled64(q, Dot64(sum, q) < 0 ? -w : w)); };
            for (uint32_t j = 0; j < count; ++j)
                add(ToQuat64(inputs[j]->m_QuaternionValues[i]), row.weights[j]);
            if (addDefaults)
                add(defaults != nullptr ? ToQuat64(defaults->m_QuaternionValues[i]) : Quat64 { 0, 0, 0, 1 }, defaultWeight);
            ExpectQuatNear(output->m_QuaternionValues[i], Normalized64(sum), 1e-5);
        }
        for (uint32_t i = 0; i + 1 < output->m_ScaleCount; ++i)
        {
            for (int lane = 0; lane < 4; ++lane)
            {
                // The weighted geometric mean with the sign of the last factor.
                double expected = 1;
                // Factors 2.25 and −1 at weight 0.5 each give 1.5 and then −1.5: the magnitude is
                // the weighted geometric mean, and the sign follows the factor applied last. When
                // defaults are added, they are that last factor.
                auto multiply = [&expected](double s, double w) { expected = std::copysign(std::fabs(expected) * std::pow(std::fabs(s), w), s); };
                for (uint32_t j = 0; j < count; ++j)
                    multiply(Lane(inputs[j]->m_ScaleValues[i], lane), row.weights[j]);
                if (addDefaults)
                    multiply(defaults != nullptr ? Lane(defaults->m_ScaleValues[i], lane) : 1.0, defaultWeight);
                // The tolerance grows with the expected value, because errors from powers and
                // products are relative. A fixed one would be too loose for small scales or too
                // tight for large ones.
                EXPECT_NEAR(Lane(output->m_ScaleValues[i], lane), expected, std::fabs(expected) * 2e-6);
            }
        }
        // The defaults never supply an integer. In the first row they weigh 0.5 against 0.3, yet
        // the integer comes from input 0. With no inputs at all the output keeps the integer it
        // had.
        for (uint32_t i = 0; i + 1 < output->m_IntCount; ++i)
            EXPECT_EQ(output->m_IntValues[i], row.integerSource < 0 ? before->m_IntValues[i] : inputs[row.integerSource]->m_IntValues[i]);
    }
}

// Both inputs are the same rotation with opposite signs. A plain sum at 0.5 and 0.5 would cancel
// to zero, while turning the second to the side of the first gives back the first, sign included.
TEST_F(KinetraValueArray, BlendOfOppositeQuaternionsIsTheirRotation)
{
    ValueArray* first = RandomValues();
    ValueArray* second = Copy(first);
    for (uint32_t i = 0; i < second->m_QuaternionCount; ++i)
        second->m_QuaternionValues[i] = -second->m_QuaternionValues[i];
    ValueArray* output = RandomValues();
    const ValueArray* inputs[] = { first, second };
    const float weights[] = { 0.5f, 0.5f };
    ValueArrayMask* mask = kinetra::CreateValueArrayMask(m_Constant, m_Allocator);
    kinetra::SetValueMask(mask, true);
    kinetra::ValueArrayBlend(nullptr, output, inputs, weights, 2, mask);
    for (uint32_t i = 0; i < output->m_QuaternionCount; ++i)
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_NEAR(Lane(output->m_QuaternionValues[i], lane), Lane(first->m_QuaternionValues[i], lane), 1e-6);
}

TEST_F(KinetraValueArray, AddAgreesWithItsFormulaInDoublePrecision)
{
    // The rows at 0.5 and 0.51 stand on either side of the switch from base to layer, which
    // decides integers and the signs of overridden scales: it happens above 0.5, not at it. Weight
    // 1 has its own row because an override then takes the layer's value without blending.
    const struct
    {
        const char* name;
        float weight;
        bool additive;
    } cases[] = {
        { "override at 0.3", 0.3f, false },
        { "override at exactly 0.5", 0.5f, false },
        { "override at 0.51", 0.51f, false },
        { "override at 1 copies", 1.0f, false },
        { "additive at 0.4", 0.4f, true },
        { "additive at 1", 1.0f, true },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        const ValueArray* defaults = RandomValues();
        const ValueArray* layer = RandomValues();
        ValueArray* output = RandomValues();
        // Some scales of opposite signs in layer and base, to show whose sign wins.
        output->m_ScaleValues[0] = float4(-1.5f, 2.0f, 0.5f, 1.0f);
        layer->m_ScaleValues[0] = float4(2.5f, -0.7f, 1.5f, 1.0f);
        const ValueArray* before = Copy(output);
        const ValueArrayMask* readMask = MostlySetMask();
        ValueArrayMask* defaultMask = kinetra::CreateValueArrayMask(m_Constant, m_Allocator);
        kinetra::SetValueMask(defaultMask, true);
        // The first element of each array is written before: its base is output, not the defaults.
        defaultMask->m_IntValues[0] = defaultMask->m_FloatValues[0] = defaultMask->m_PositionValues[0] = false;
        // Element 0 of each typed array therefore blends from the output and element 1 from the
        // defaults, so both choices of base are tested in one call.
        defaultMask->m_QuaternionValues[0] = defaultMask->m_ScaleValues[0] = false;
        const ValueArrayMask* untouchedBefore = nullptr;
        {
            // ValueArrayAdd clears flags in defaultMask as it writes, so the choice of base for
            // each element can only be recovered from a copy taken before the call.
            ValueArrayMask* copy = kinetra::CreateValueArrayMask(m_Constant, m_Allocator);
            kinetra::CopyValueMask(copy, defaultMask);
            untouchedBefore = copy;
        }

        kinetra::ValueArrayAdd(defaults, layer, readMask, row.weight, row.additive, output, defaultMask);
        ExpectUnchanged(before, output, readMask);

        const double w = row.weight;
        const bool blendFromBase = !row.additive && row.weight < 1.0f;
        for (uint32_t i = 0; i + 1 < output->m_PositionCount; ++i)
        {
            const float4& base = untouchedBefore->m_PositionValues[i] ? defaults->m_PositionValues[i] : before->m_PositionValues[i];
            for (int lane = 0; lane < 4; ++lane)
            {
                const double b = Lane(base, lane), v = Lane(layer->m_PositionValues[i], lane);
                // With a layer value of 2 and a base of 1, additive at 0.4 gives 2 * 0.4 + 1 =
                // 1.8, and override at 0.3 gives (2 − 1) * 0.3 + 1 = 1.3. Override at full weight
                // expects 2 itself.
                const double expected = row.additive ? v * w + b : (blendFromBase ? (v - b) * w + b : v);
                EXPECT_NEAR(Lane(output->m_PositionValues[i], lane), expected, 1e-5);
            }
        }
        for (uint32_t i = 0; i + 1 < output->m_FloatCount; ++i)
        {
            const double b = untouchedBefore->m_FloatValues[i] ? defaults->m_FloatValues[i] : before->m_FloatValues[i];
            const double v = layer->m_FloatValues[i];
            const double expected = row.additive ? v * w + b : (blendFromBase ? v * w + b * (1 - w) : v);
            EXPECT_NEAR(output->m_FloatValues[i], expected, 1e-5);
        }
        for (uint32_t i = 0; i + 1 < output->m_QuaternionCount; ++i)
        {
            const Quat64 b = ToQuat64(untouchedBefore->m_QuaternionValues[i] ? defaults->m_QuaternionValues[i] : before->m_QuaternionValues[i]);
            const Quat64 v = ToQuat64(layer->m_QuaternionValues[i]);
            // An override at full weight expects the layer's quaternion with its own sign. The
            // turn to the base's side belongs to the partial override below.
            Quat64 expected = v;
            // The additive case multiplies the weighted layer on the right of the base, so the
            // layer acts as a rotation within the base's own frame; the other order would give a
            // different pose. A partial override turns the layer to the base's side, interpolates
            // linearly and normalizes.
            if (row.additive)
                expected = Mul64(b, Weight64(v, w));
            else if (blendFromBase)
                expected = Normalized64(Sum64(Scaled64(Sum64(Scaled64(v, Dot64(b, v) < 0 ? -1 : 1), Scaled64(b, -1)), w), b));
            ExpectQuatNear(output->m_QuaternionValues[i], expected, 1e-5);
        }
        for (uint32_t i = 0; i + 1 < output->m_ScaleCount; ++i)
        {
            const float4& base = untouchedBefore->m_ScaleValues[i] ? defaults->m_ScaleValues[i] : before->m_ScaleValues[i];
            for (int lane = 0; lane < 4; ++lane)
            {
                const double b = Lane(base, lane), v = Lane(layer->m_ScaleValues[i], lane);
                double expected = v;
                // An additive scale multiplies, so a layer of 1 leaves the base alone and base 2
                // with layer 3 at weight 1 gives 6. An override takes the magnitude |v|^w * |b|^(1
                // − w) and a single sign, from the layer above 0.5 and otherwise from the base.
                if (row.additive)
                    expected = b * SignedPow64(v, w);
                else if (blendFromBase)
                    expected = std::copysign(std::fabs(SignedPow64(v, w) * SignedPow64(b, 1 - w)), w > 0.5 ? v : b);
                EXPECT_NEAR(Lane(output->m_ScaleValues[i], lane), expected, std::fabs(expected) * 2e-6);
            }
        }
        // Scale 0 has base −1.5 and layer 2.5 in x, so the magnitude is the square root of 3.75,
        // about 1.94, and the result is −1.94. In y, base 2 and layer −0.7 give about +1.18.
        if (!row.additive && row.weight == 0.5f)
        {
            // At exactly 0.5 the scale takes the base's signs.
            EXPECT_LT(output->m_ScaleValues[0].x, 0.0f);
            EXPECT_GT(output->m_ScaleValues[0].y, 0.0f);
        }
        for (uint32_t i = 0; i + 1 < output->m_IntCount; ++i)
        {
            const int32_t b = untouchedBefore->m_IntValues[i] ? defaults->m_IntValues[i] : before->m_IntValues[i];
            // Integers are neither added nor interpolated. Additive or not, the layer's integer
            // replaces the base above weight 0.5, and otherwise the output receives the base.
            EXPECT_EQ(output->m_IntValues[i], row.weight > 0.5f ? layer->m_IntValues[i] : b);
        }
        // Written elements are no longer at their defaults; the unread last ones still are.
        EXPECT_FALSE(defaultMask->m_FloatValues[1]);
        EXPECT_FALSE(defaultMask->m_QuaternionValues[1]);
        // Flags of unread elements must survive, because a later layer that does read them still
        // has to start from the defaults.
        EXPECT_TRUE(defaultMask->m_FloatValues[defaultMask->m_FloatCount - 1]);
        EXPECT_TRUE(defaultMask->m_ScaleValues[defaultMask->m_ScaleCount - 1]);
    }
}

TEST_F(KinetraValueArray, SecondAddBlendsFromTheFirstOnesResult)
{
    const ValueArray* defaults = RandomValues();
    const ValueArray* first = RandomValues();
    const ValueArray* second = RandomValues();
    ValueArray* output = RandomValues();
    ValueArrayMask* all = kinetra::CreateValueArrayMask(m_Constant, m_Allocator);
    kinetra::SetValueMask(all, true);
    ValueArrayMask* defaultMask = kinetra::CreateValueArrayMask(m_Constant, m_Allocator);
    kinetra::SetValueMask(defaultMask, true);
    // All default flags are set for this first layer, so the random numbers already in output play
    // no part: float 0 becomes a quarter of the layer and three quarters of the default.
    kinetra::ValueArrayAdd(defaults, first, all, 0.25f, false, output, defaultMask);
    const float afterFirst = output->m_FloatValues[0];
    EXPECT_FLOAT_EQ(afterFirst, first->m_FloatValues[0] * 0.25f + defaults->m_FloatValues[0] * 0.75f);
    // The first call cleared the flags, so this one blends from its result although defaults are
    // passed again. The float ends as 0.5 of the second layer, 0.125 of the first and 0.375 of the
    // default.
    kinetra::ValueArrayAdd(defaults, second, all, 0.5f, false, output, defaultMask);
    EXPECT_FLOAT_EQ(output->m_FloatValues[0], second->m_FloatValues[0] * 0.5f + afterFirst * 0.5f);
}

TEST_F(KinetraValueArray, SubAndLoopAgreeWithTheirFormulas)
{
    const ValueArray* reference = RandomValues();
    ValueArray* values = RandomValues();
    const ValueArray* before = Copy(values);
    const ValueArrayMask* mask = MostlySetMask();
    kinetra::ValueArraySub(reference, values, mask);
    ExpectUnchanged(before, values, mask);
    EXPECT_FLOAT_EQ(values->m_FloatValues[0], before->m_FloatValues[0] - reference->m_FloatValues[0]);
    EXPECT_FLOAT_EQ(values->m_PositionValues[0].y, before->m_PositionValues[0].y - reference->m_PositionValues[0].y);
    // Scale differences are ratios, the counterpart of the additive layer's product: 3 against a
    // reference of 2 gives 1.5, and multiplying 2 by 1.5 gives 3 again.
    EXPECT_FLOAT_EQ(values->m_ScaleValues[0].z, before->m_ScaleValues[0].z / reference->m_ScaleValues[0].z);
    // The difference is the inverse of the reference times the value, so the reference multiplied
    // by it on the right gives the value back. That matches the side on which an additive layer is
    // applied.
    ExpectQuatNear(values->m_QuaternionValues[0],
        Normalized64(Mul64(Conj64(ToQuat64(reference->m_QuaternionValues[0])), ToQuat64(before->m_QuaternionValues[0]))), 1e-6);
    // Integers take no differences.
    EXPECT_EQ(values->m_IntValues[0], before->m_IntValues[0]);

    const ValueArray* starts = RandomValues();
    ValueArray* stops = RandomValues();
    // Scale ratios of one sign: a sign change between start and stop is a mirror, not a loop.
    for (uint32_t i = 0; i < stops->m_ScaleCount; ++i)
        stops->m_ScaleValues[i] = math::copySign(stops->m_ScaleValues[i], starts->m_ScaleValues[i]);
    ValueArray* output = RandomValues();
    const ValueArray* unlooped = Copy(output);
    // At time 0 the correction must vanish: floats and positions get zero times a difference and
    // scales a ratio to the power 0, which is 1, so their bits stay the same. A quaternion is
    // still multiplied and normalized, and the identity it meets may carry a negative sign, so
    // only the absolute dot product is compared.
    kinetra::ValueArrayLoop(starts, stops, output, 0.0f, mask);
    for (uint32_t i = 0; i < output->m_FloatCount; ++i)
        EXPECT_EQ(output->m_FloatValues[i], unlooped->m_FloatValues[i]);
    for (uint32_t i = 0; i < output->m_PositionCount; ++i)
        EXPECT_EQ(memcmp(&output->m_PositionValues[i], &unlooped->m_PositionValues[i], 16), 0);
    for (uint32_t i = 0; i < output->m_ScaleCount; ++i)
        EXPECT_EQ(memcmp(&output->m_ScaleValues[i], &unlooped->m_ScaleValues[i], 16), 0);
    for (uint32_t i = 0; i < output->m_QuaternionCount; ++i)
        EXPECT_NEAR(std::fabs((float)math::dot(output->m_QuaternionValues[i], unlooped->m_QuaternionValues[i])), 1.0f, 1e-6f);

    // Runs on the array that already went through time 0. Its floats, positions and scales are
    // unchanged by then, so unlooped still serves as the reference for this call.
    kinetra::ValueArrayLoop(starts, stops, output, 0.75f, mask);
    ExpectUnchanged(unlooped, output, mask);
    // The correction adds the start-to-stop difference in proportion to time. For a value running
    // evenly from 1 to 3, the output at 0.75 is 2.5 and (1 − 3) * 0.75 brings it to 1. At time 1
    // the stop value would land on the start value.
    EXPECT_NEAR(output->m_FloatValues[0], (starts->m_FloatValues[0] - stops->m_FloatValues[0]) * 0.75 + unlooped->m_FloatValues[0], 1e-5);
    EXPECT_NEAR(output->m_ScaleValues[0].x, SignedPow64(starts->m_ScaleValues[0].x / stops->m_ScaleValues[0].x, 0.75) * unlooped->m_ScaleValues[0].x,
        std::fabs(output->m_ScaleValues[0].x) * 2e-6);
    // The rotation that leads from stop to start when multiplied on the right: stop times delta is
    // start. Scaled by the time through Weight64, it is applied to the output on that same side.
    const Quat64 delta = Mul64(Conj64(ToQuat64(stops->m_QuaternionValues[0])), ToQuat64(starts->m_QuaternionValues[0]));
    Quat64 expected = Normalized64(Mul64(ToQuat64(unlooped->m_QuaternionValues[0]), Weight64(delta, 0.75)));
    // ValueArrayLoop(0) may have flipped the quaternion's sign: compare rotations.
    if (Dot64(expected, ToQuat64(output->m_QuaternionValues[0])) < 0)
        expected = Scaled64(expected, -1);
    ExpectQuatNear(output->m_QuaternionValues[0], expected, 1e-5);
}

TEST_F(KinetraValueArray, BlobOfAValueArrayIsLaidOutDepthFirstAtEachAlignment)
{
    // 3 bools, no ints, one float, one position, no quaternions, one scale.
    const uint32_t types[] = { kinetra::kBoolType, kinetra::kScaleType, kinetra::kTriggerType, kinetra::kPositionType, kinetra::kFloatType,
        kinetra::kBoolType };
    // The trigger is the second of the three values sharing the bool array and gets slot 1, so the
    // bool set below is the trigger's.
    ValueArrayConstant* constant = kinetra::CreateValueArrayConstant(types, 6, m_Allocator);
    ValueArray* values = kinetra::CreateValueArray(constant, m_Allocator);
    values->m_BoolValues[1] = true;
    values->m_FloatValues[0] = 2.5f;
    values->m_PositionValues[0] = float4(1, 2, 3, 4);
    values->m_ScaleValues[0] = float4(5, 6, 7, 8);

    BlobWrite::container_type blob(kMemTempAlloc);
    BlobWrite writer(blob, 0, kBuildNoTargetPlatform);
    writer.Transfer(*values, "Base");
    // The record (six counts at 0, 24 … 120, offset pointers at 8, 32 … 128), then the bools at
    // 144, the float at 148, the position at 160 and the scale at 176.
    ASSERT_EQ(blob.size(), 192u);
    // Reads through memcpy because the blob is a run of bytes, which may not be accessed as
    // integers through a cast pointer.
    auto read32 = [&blob](size_t at) { uint32_t v; memcpy(&v, blob.data() + at, 4); return v; };
    auto read64 = [&blob](size_t at) { int64_t v; memcpy(&v, blob.data() + at, 8); return v; };
    // An offset counts from its own field and not from the start of the blob: the bool pointer
    // sits at 8 and holds 136, which leads to 144. An empty array stores 0 for both count and
    // offset.
    const struct
    {
        size_t countAt;
        uint32_t count;
        int64_t offset;
    } fields[] = { { 0, 3, 144 - 8 }, { 24, 0, 0 }, { 48, 1, 148 - 56 }, { 72, 1, 160 - 80 }, { 96, 0, 0 }, { 120, 1, 176 - 128 } };
    for (const auto& field : fields)
    {
        SCOPED_TRACE(testing::Message() << "count at " << field.countAt);
        EXPECT_EQ(read32(field.countAt), field.count);
        EXPECT_EQ(read64(field.countAt + 8), field.offset);
        // The debug slot is left zero.
        EXPECT_EQ(read64(field.countAt + 16), 0);
    }
    EXPECT_EQ(blob[144], 0);
    EXPECT_EQ(blob[145], 1);
    float stored[4];
    memcpy(stored, blob.data() + 148, 4);
    EXPECT_EQ(stored[0], 2.5f);
    memcpy(stored, blob.data() + 176, 16);
    EXPECT_EQ(stored[0], 5.0f);
    EXPECT_EQ(stored[3], 8.0f);
    // The positions in this test are written out as numbers that depend on these sizes, so a
    // member added to one of the records stops the build here.
    static_assert(sizeof(ValueArray) == 144 && sizeof(kinetra::ValueConstant) == 16 && sizeof(ValueArrayConstant) == 24, "value array layouts");
}
