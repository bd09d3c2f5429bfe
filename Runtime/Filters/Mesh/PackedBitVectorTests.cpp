// Tests of the bit-packed vectors: the exact bits of packed integers and rotations, float
// quantisation at its edges (equal values, no values, NaN, 32 bits, the range-adjusted sizes),
// and the refusal of stored vectors whose data does not hold what their counts say.
#include "Runtime/Filters/Mesh/PackedBitVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Math/Quaternion.h"

namespace
{
// Copies the bytes into a std::vector, which EXPECT_EQ can compare by size and content and print
// byte by byte when they differ.
std::vector<uint8_t> DataOf(const dynamic_array<uint8_t>& data)
{
    return std::vector<uint8_t>(data.begin(), data.end());
}

// Loads up to four bytes as one little-endian word, so bit 0 of the stream is bit 0 of the result.
// Bytes the array doesn't have stay 0 and are not read.
uint32_t FirstWord(const dynamic_array<uint8_t>& data)
{
    uint32_t word = 0;
    memcpy(&word, data.data(), data.size() < 4 ? data.size() : 4);
    return word;
}

// Uses EXPECT_TRUE because the ASSERT macros can't be used in a function that returns a value.
// After a refused unpack the caller gets m_NumItems zeros.
std::vector<uint32_t> Unpacked(const PackedIntVector& vector)
{
    std::vector<uint32_t> values(vector.m_NumItems);
    EXPECT_TRUE(vector.UnpackInts(values.data()));
    return values;
}
}

TEST(PackedIntVector, PacksAtTheWidthOfTheLargestValueStraddlingBytes)
{
    const struct
    {
        const char* name;
        std::vector<uint32_t> values;
        int bitSize;
        // The whole array is compared, so its length is checked too. In the 2^24 row two 25-bit
        // values make 50 bits, hence 7 bytes; bit 24 of the first value and bit 0 of the second
        // (stream bit 25) share byte 3, giving 0x03.
        std::vector<uint8_t> data;
    } cases[] = {
        // 5, 3, 7 at 3 bits: 101 011 111 from bit 0 on.
        { "three bits across a byte", { 5, 3, 7 }, 3, { 0xDD, 0x01 } },
        { "all zero: no bits, no bytes", { 0, 0, 0, 0 }, 0, {} },
        { "nothing", {}, 0, {} },
        { "2^24 takes 25 bits", { 16777216, 1 }, 25, { 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00 } },
        { "the largest 32-bit value", { 4294967295u, 0 }, 32, { 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 } },
    };
    for (const auto& row : cases)
    {
        PackedIntVector vector;
        vector.PackInts(row.values.data(), (int)row.values.size());
        EXPECT_EQ(vector.m_NumItems, row.values.size()) << row.name;
        EXPECT_EQ(vector.m_BitSize, row.bitSize) << row.name;
        EXPECT_EQ(DataOf(vector.m_Data), row.data) << row.name;
        // At 0 bits the reader touches no data and returns 0, so the four zeros are restored from
        // m_NumItems alone.
        EXPECT_EQ(Unpacked(vector), row.values) << row.name;
    }

    // The 16-bit source packs the same way.
    const uint16_t shorts[3] = { 5, 3, 7 };
    PackedIntVector fromShorts;
    fromShorts.PackInts(shorts, 3);
    EXPECT_EQ(DataOf(fromShorts.m_Data), (std::vector<uint8_t>{ 0xDD, 0x01 }));
}

TEST(PackedQuatVector, StoresTheLargestComponentAsAFlagAndTheOthersIn9And10Bits)
{
    const struct
    {
        const char* name;
        Quaternionf rotation;
        // Bits 0 and 1 hold the index of the largest component and bit 2 is set when it is
        // negative, so a largest z of -1 gives 2 | 4 = 6.
        uint32_t flag;
    } cases[] = {
        { "identity: w largest", Quaternionf(0, 0, 0, 1), 3 },
        { "equal magnitudes keep the lowest index", Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), 0 },
        { "a negative largest component", Quaternionf(0, 0, -1, 0), 2 | 4 },
        { "-0 counts as positive", Quaternionf(-0.0f, 0, 0, 0), 0 },
    };
    for (const auto& row : cases)
    {
        PackedQuatVector vector;
        vector.PackQuats(&row.rotation, 1);
        // One rotation takes 3 + 9 + 10 + 10 = 32 bits, whichever component is largest.
        ASSERT_EQ(vector.m_Data.size(), 4u) << row.name;
        EXPECT_EQ(FirstWord(vector.m_Data) & 7, row.flag) << row.name;
    }

    // (0, 0, 0, 1): x after w takes 9 bits, y and z 10; each 0 sits at the middle of its range.
    const Quaternionf identity(0, 0, 0, 1);
    PackedQuatVector vector;
    vector.PackQuats(&identity, 1);
    // 0 maps to 0.5, and the product is truncated: 0.5 * 511 = 255.5 becomes 255, and 0.5 * 1023 =
    // 511.5 becomes 511. The fields start at bits 3, 12 and 22.
    EXPECT_EQ(FirstWord(vector.m_Data), 3u | (255u << 3) | (511u << 12) | (511u << 22));
    Quaternionf unpacked;
    ASSERT_TRUE(vector.UnpackQuats(&unpacked));
    // Truncation means 0 doesn't come back exactly: x is 255 / 255.5 - 1, about -0.002. w is
    // rebuilt from the other three, so their small errors leave it just under 1.
    EXPECT_NEAR(unpacked.x, 0.0f, 1.0f / 255.0f);
    EXPECT_NEAR(unpacked.y, 0.0f, 1.0f / 511.0f);
    EXPECT_NEAR(unpacked.w, 1.0f, 1e-5f);
}

TEST(PackedQuatVector, RoundTripsRotationsWithinItsQuantisation)
{
    // The inputs must have unit length, because unpacking derives the largest component as the
    // square root of 1 minus the other squares. The first two have a negative largest component,
    // so the sign bit has to survive for the direct comparison below to hold.
    const Quaternionf rotations[] = {
        Normalize(Quaternionf(0.1f, -0.7f, 0.2f, 0.6f)), Normalize(Quaternionf(-0.9f, 0.1f, 0.3f, -0.2f)), Quaternionf(0, 1, 0, 0),
    };
    PackedQuatVector vector;
    vector.PackQuats(rotations, 3);
    Quaternionf unpacked[3];
    ASSERT_TRUE(vector.UnpackQuats(unpacked));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(unpacked[i].x, rotations[i].x, 0.01f) << i;
        EXPECT_NEAR(unpacked[i].y, rotations[i].y, 0.01f) << i;
        EXPECT_NEAR(unpacked[i].z, rotations[i].z, 0.01f) << i;
        EXPECT_NEAR(unpacked[i].w, rotations[i].w, 0.01f) << i;
    }
}

TEST(PackedQuatVector, ThreeComponentsSquaringPastOneLeaveTheFourthZeroNotNaN)
{
    // Flag 3 (w), then x, y and z at their largest: 1, 1, 1.
    PackedQuatVector vector;
    vector.m_NumItems = 1;
    // Built by hand to reach the extremes: 511 / 255.5 - 1 and 1023 / 511.5 - 1 are both exactly
    // 1. The squares sum to 3, leaving 1 - 3 = -2, whose square root would be NaN.
    const uint32_t word = 3u | (511u << 3) | (1023u << 12) | (1023u << 22);
    vector.m_Data.resize_initialized(4);
    memcpy(vector.m_Data.data(), &word, 4);
    Quaternionf unpacked;
    ASSERT_TRUE(vector.UnpackQuats(&unpacked));
    EXPECT_EQ(unpacked.w, 0.0f);
    EXPECT_EQ(unpacked.x, 1.0f);
}

TEST(PackedFloatVector, QuantisesBetweenTheSmallestAndLargestValue)
{
    // Equal values pack as 0 and come back as exactly m_Start.
    const float equal[3] = { 2.75f, 2.75f, 2.75f };
    PackedFloatVector same;
    same.PackFloats(equal, 1, 4, 3, 8, false);
    // With a range of 0 the reciprocal is infinite and 0 * infinity is NaN, which the packer turns
    // into 0. On unpacking the divisor is infinite, so 0 / infinity adds nothing to m_Start.
    EXPECT_EQ(same.m_Range, 0.0f);
    EXPECT_EQ(DataOf(same.m_Data), (std::vector<uint8_t>{ 0, 0, 0 }));
    float unpacked[3] = {};
    ASSERT_TRUE(same.UnpackFloats(unpacked, 1, 4));
    for (float value : unpacked)
        EXPECT_EQ(value, 2.75f);

    // No values: no items, no bytes, and the search's starting values.
    PackedFloatVector none;
    // The null pointer is never read, since there are no chunks. The range is then -infinity minus
    // +infinity, which is -infinity.
    none.PackFloats(nullptr, 1, 4, 0, 8, false);
    EXPECT_EQ(none.m_NumItems, 0u);
    EXPECT_TRUE(none.m_Data.empty());
    EXPECT_EQ(none.m_Start, std::numeric_limits<float>::infinity());
    EXPECT_EQ(none.m_Range, -std::numeric_limits<float>::infinity());

    // The smallest value packs as 0, the largest as all ones; a NaN takes no part in the range
    // and packs as 0.
    const float values[4] = { -3.0f, 5.0f, std::nanf(""), 1.0f };
    PackedFloatVector vector;
    vector.PackFloats(values, 1, 4, 4, 4, false);
    EXPECT_EQ(vector.m_Start, -3.0f);
    EXPECT_EQ(vector.m_Range, 8.0f);
    // At 4 bits the values become 0, 15, 0 and 7, as (1 + 3) / 8 * 15 = 7.5 is truncated. The
    // earlier value of each pair takes the low half of the byte: 0xF0, then 0x70.
    EXPECT_EQ(DataOf(vector.m_Data), (std::vector<uint8_t>{ 0xF0, 0x70 }));

    // At 32 bits the largest value does not round up past the bit size.
    const float wide[2] = { 0.0f, 1.0f };
    PackedFloatVector widest;
    widest.PackFloats(wide, 1, 4, 2, 32, false);
    // As a float, 2^32 - 1 rounds to 2^32, so the product for 1.0 is one too many. Without the cap
    // on the integer its low 32 bits would be written, all zero.
    EXPECT_EQ(DataOf(widest.m_Data), (std::vector<uint8_t>{ 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF }));
}

TEST(PackedFloatVector, RangeAdjustedBitSizesFollowTheRange)
{
    const struct
    {
        const char* name;
        float largest;
        int requested;
        // The requested bits plus ceil(log2(range)), then clamped to 1..32: 20 + 16 = 36 becomes
        // 32, and 8 - 20 = -12 becomes 1. A request of 0 skips both steps.
        int bitSize;
    } cases[] = {
        { "range 1 keeps the bits", 1.0f, 16, 16 },
        { "range 4 takes two more", 4.0f, 16, 18 },
        { "range 0.25 takes two fewer", 0.25f, 10, 8 },
        { "never past 32", 65536.0f, 20, 32 },
        { "never below 1", 1.0f / 1048576.0f, 8, 1 },
        { "no bits asked for stay none", 4.0f, 0, 0 },
    };
    for (const auto& row : cases)
    {
        const float values[2] = { 0.0f, row.largest };
        PackedFloatVector vector;
        vector.PackFloats(values, 2, 8, 1, row.requested, true);
        EXPECT_EQ(vector.m_BitSize, row.bitSize) << row.name;
        // Starts at -1 so that the expected 0 can only come from the unpacking.
        float unpacked[2] = { -1.0f, -1.0f };
        ASSERT_TRUE(vector.UnpackFloats(unpacked, 2, 8)) << row.name;
        EXPECT_EQ(unpacked[0], 0.0f) << row.name;
        // At 0 bits both items come back as m_Start, so the largest value is lost and can't be
        // compared.
        if (row.bitSize > 0)
        {
            EXPECT_FLOAT_EQ(unpacked[1], row.largest) << row.name;
        }
    }
}

TEST(PackedFloatVector, UnpacksIntoInterleavedChunksFromAnyItem)
{
    // Two (u, v) pairs of the first set, then two of the second, as a mesh packs both UV sets.
    const float uvs[8] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.0f, 0.25f, 1.0f };
    PackedFloatVector vector;
    vector.PackFloats(uvs, 2, 8, 4, 16, true);
    struct Vertex
    {
        float position[3];
        float uv[2];
    } vertices[2] = {};
    // firstItem counts floats, not pairs: item 4 is the first u of the second set, at bit 4 * 16 =
    // 64. The stride is a whole Vertex, so the second pair lands in vertices[1].uv.
    ASSERT_TRUE(vector.UnpackFloats(vertices[0].uv, 2, sizeof(Vertex), 4, 2));
    EXPECT_FLOAT_EQ(vertices[0].uv[0], 1.0f);
    // 0.25 * 65535 = 16383.75 is truncated to 16383, about 0.00001 too low once unpacked, so this
    // value needs a tolerance.
    EXPECT_NEAR(vertices[1].uv[0], 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(vertices[1].uv[1], 1.0f);
    EXPECT_EQ(vertices[1].position[0], 0.0f) << "the other bytes of a chunk are left alone";
}

TEST(PackedVectors, RefuseToUnpackWhatTheirDataDoesNotHold)
{
    PackedFloatVector floats;
    const float values[4] = { 0, 1, 2, 3 };
    floats.PackFloats(values, 1, 4, 4, 8, false);
    float out[8] = {};
    // Items 2, 3 and 4 are asked for, but the vector holds only items 0 to 3.
    EXPECT_FALSE(floats.UnpackFloats(out, 1, 4, 2, 3)) << "items past the count";
    EXPECT_FALSE(floats.UnpackFloats(out, 1, 4, -1, 1)) << "a negative first item";
    floats.m_BitSize = 33;
    EXPECT_FALSE(floats.UnpackFloats(out, 1, 4)) << "a bit size past 32";
    // The valid bit size is put back so that the next refusal comes from the count alone: 5 items
    // at 8 bits need 5 bytes and there are 4.
    floats.m_BitSize = 8;
    floats.m_NumItems = 5;
    EXPECT_FALSE(floats.UnpackFloats(out, 1, 4)) << "fewer bytes than the count needs";

    PackedIntVector ints;
    const uint32_t numbers[3] = { 9, 9, 9 };
    ints.PackInts(numbers, 3);
    // 9 takes 4 bits, so three values fill 2 bytes, while 1000 would need 500.
    ints.m_NumItems = 1000;
    uint32_t unpacked[1000] = {};
    EXPECT_FALSE(ints.UnpackInts(unpacked));
    EXPECT_EQ(unpacked[0], 0u) << "nothing is written";

    PackedQuatVector quats;
    quats.PackQuats(&Quaternionf::identity, 1);
    // Two rotations need 8 bytes and one was packed, leaving 4.
    quats.m_NumItems = 2;
    Quaternionf rotations[2];
    EXPECT_FALSE(quats.UnpackQuats(rotations));
}
