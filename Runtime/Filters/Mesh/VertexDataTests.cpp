// Tests of VertexData: the offsets and strides of the fixed layouts, resizing with data kept,
// format conversions against Imath's half, byte-order swapping, and the stored forms, including
// stored layouts that must be refused.
#include "Runtime/Filters/Mesh/VertexData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#define IMATH_HALF_NO_LOOKUP_TABLE
#include <Imath/half.h>

#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Tests that fill every channel share this mask; bit c of a mask stands for channel c, so the six
// channels take bits 0 to 5.
const unsigned int kAllChannels = kAllShaderChannelsMask;

// Bytes of a stored record, little-endian, built field by field.
struct StoredBytes
{
    // Fields follow one another without automatic alignment; only Block pads, so a record has to
    // be built in the exact order the reader takes it.
    std::vector<uint8_t> bytes;
    StoredBytes& U32(uint32_t value)
    {
        // The lowest byte goes first whatever the host's own order: 0x01020304 is stored as 04 03
        // 02 01.
        for (int i = 0; i < 4; ++i)
            bytes.push_back((uint8_t)(value >> (8 * i)));
        return *this;
    }
    StoredBytes& U8(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    StoredBytes& U16(uint16_t value)
    {
        return U8((uint8_t)value).U8((uint8_t)(value >> 8));
    }
    // Appends a byte array as its length followed by the data. The padding counts from the start
    // of the whole record, not of the block, and is not included in the stored size. The block
    // sizes used in these tests are multiples of four, so nothing is added for them.
    StoredBytes& Block(uint32_t size, uint8_t fill)
    {
        U32(size);
        bytes.insert(bytes.end(), size, fill);
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    // Returns a fresh copy in the array type the deserializer takes, so the same record can be
    // read again.
    dynamic_array<uint8_t> Get() const
    {
        dynamic_array<uint8_t> result(kMemTempAlloc);
        result.assign(bytes.begin(), bytes.end());
        return result;
    }
};

// The current stored layout: channel mask and count, six channel records, four stream masks
// (offsets and strides are recomputed by the reader, so they are stored as 0), then the block.
StoredBytes CurrentLayout(uint32_t mask, uint32_t count, const VertexChannelsLayout& channels, const uint32_t streamMasks[4])
{
    StoredBytes stored;
    // The 6 here and the 4 further down are element counts written ahead of their arrays. The 6
    // has to agree with kShaderChannelCount, which drives the loop; otherwise the reader would
    // take later fields for channel records.
    stored.U32(mask).U32(count).U32(6);
    for (int c = 0; c < kShaderChannelCount; ++c)
        stored.U8(0).U8(0).U8(channels.channels[c].format).U8(channels.channels[c].dimension);
    stored.U32(4);
    for (int s = 0; s < 4; ++s)
        stored.U32(streamMasks[s]).U32(0).U8(0).U8(0).U16(0);
    return stored;
}

// Gives neighbouring bytes different values (3, 10, 17, ...). Since 7 is odd, the sequence repeats
// only after 256 bytes, so data copied from a slightly wrong offset shows up as a mismatch.
void FillPattern(VertexData& data)
{
    for (unsigned int i = 0; i < data.GetDataSize(); ++i)
        data.GetDataPtr()[i] = (uint8_t)(i * 7 + 3);
}

// Copies one vertex's value of a channel, without the other channels interleaved in the same
// stream. Being a copy, it stays valid after a Resize or a byte swap. The channel must be present,
// because an absent one has a null data pointer, and the vertex must be below the vertex count.
std::vector<uint8_t> ChannelBytes(const VertexData& data, ShaderChannel channel, unsigned int vertex)
{
    const ChannelInfo& info = data.GetChannel(channel);
    const uint8_t* at = data.GetChannelDataPtr(channel) + vertex * data.GetChannelStride(channel);
    return std::vector<uint8_t>(at, at + info.dimension * GetChannelFormatSize(info.format));
}
}

// Each row resizes an empty VertexData and compares the computed layout with numbers worked out by
// hand. In the default layout the channels take 12, 12, 4, 8, 8 and 16 bytes, which gives the
// running offsets and the stride of 60.
TEST(VertexData, LayoutsGiveTheirOffsetsStridesAndSizes)
{
    const struct
    {
        const char* name;
        unsigned int mask;
        unsigned int count;
        const VertexStreamsLayout& streams;
        const VertexChannelsLayout& channels;
        uint8_t offsets[kShaderChannelCount];
        uint8_t channelStreams[kShaderChannelCount];
        uint8_t strides[2];
        // Stream 1 does not start directly behind stream 0. In the split row stream 0 takes 3 * 40
        // = 120 bytes, stream 1 starts at 128, and its 3 * 20 bytes end the block at 188. With no
        // second stream the offset stays 0.
        uint32_t secondStreamOffset;
        uint32_t dataSize;
        int activeStreams;
    } cases[] = {
        { "default", kAllChannels, 1, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault, { 0, 12, 24, 28, 36, 44 }, { 0, 0, 0, 0, 0, 0 }, { 60, 0 }, 0, 60, 1 },
        { "compressed", kAllChannels, 1, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsCompressed, { 0, 12, 20, 24, 28, 32 }, { 0, 0, 0, 0, 0, 0 }, { 40, 0 }, 0, 40, 1 },
        { "aggressive", kAllChannels, 1, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsCompressedAggressive, { 0, 12, 16, 20, 24, 28 }, { 0, 0, 0, 0, 0, 0 }, { 32, 0 }, 0, 32, 1 },
        { "hot/cold split", kAllChannels, 3, VertexDataInfo::kVertexStreamsSkinnedHotColdSplit, VertexDataInfo::kVertexChannelsDefault, { 0, 12, 0, 4, 12, 24 }, { 0, 0, 1, 1, 1, 0 }, { 40, 20 }, 128, 188, 2 },
        { "positions only, hot/cold", 0x01, 3, VertexDataInfo::kVertexStreamsSkinnedHotColdSplit, VertexDataInfo::kVertexChannelsDefault, { 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0 }, { 12, 0 }, 0, 36, 1 },
    };
    for (const auto& row : cases)
    {
        VertexData data;
        data.Resize(row.count, row.mask, row.streams, row.channels);
        EXPECT_EQ(data.GetChannelMask(), row.mask) << row.name;
        EXPECT_EQ(data.GetDataSize(), row.dataSize) << row.name;
        // The vertex size adds up both streams, so the split layout gives 40 + 20 = 60, the same
        // as the default layout in one stream.
        EXPECT_EQ(data.GetVertexSize(), (uint64_t)row.strides[0] + row.strides[1]) << row.name;
        EXPECT_EQ(data.GetActiveStreamCount(), row.activeStreams) << row.name;
        EXPECT_EQ(data.GetStream(0).stride, row.strides[0]) << row.name;
        EXPECT_EQ(data.GetStream(1).stride, row.strides[1]) << row.name;
        EXPECT_EQ(data.GetStream(1).offset, row.secondStreamOffset) << row.name;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            // Absent channels are checked too: their offset is 0, their stream index is -1 and
            // their data pointer is null. Offset 0 alone therefore does not tell an absent channel
            // from the first one in a stream.
            const bool present = (row.mask & (1u << c)) != 0;
            EXPECT_EQ(data.HasChannel((ShaderChannel)c), present) << row.name << " channel " << c;
            EXPECT_EQ(data.GetChannel((ShaderChannel)c).offset, row.offsets[c]) << row.name << " channel " << c;
            EXPECT_EQ(data.GetStreamIndex((ShaderChannel)c), present ? row.channelStreams[c] : -1) << row.name << " channel " << c;
            if (!present)
            {
                EXPECT_EQ(data.GetChannelDataPtr((ShaderChannel)c), nullptr) << row.name << " channel " << c;
            }
        }
        // The block itself has to start on a 32-byte boundary, whatever its size.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data.GetDataPtr()) % 32, 0u) << row.name;
    }
}

// Covers growing the vertex count and then dropping channels, each with one and with two streams.
// Both steps move the kept values to new places, so values are compared per channel and vertex
// rather than as one block.
TEST(VertexData, ResizeKeepsTheDataOfVerticesAndChannelsThatStay)
{
    const struct
    {
        const char* name;
        const VertexStreamsLayout& streams;
    } cases[] = {
        { "one stream", VertexDataInfo::kVertexStreamsDefault },
        { "two streams", VertexDataInfo::kVertexStreamsSkinnedHotColdSplit },
    };
    for (const auto& row : cases)
    {
        VertexData data;
        data.Resize(10, kAllChannels, row.streams, VertexDataInfo::kVertexChannelsDefault);
        FillPattern(data);
        // Filled channel by channel, ten vertices each, so the value of channel c at vertex v is
        // at index c * 10 + v. The later lookups depend on this order.
        std::vector<std::vector<uint8_t>> before;
        for (int c = 0; c < kShaderChannelCount; ++c)
            for (unsigned int v = 0; v < 10; ++v)
                before.push_back(ChannelBytes(data, (ShaderChannel)c, v));
        // Has to be read before the next Resize replaces the layout. With a stride of 40, stream 0
        // grows from 400 to 800 bytes, which forces stream 1 to a later offset.
        const uint32_t oldSecondStream = data.GetStream(1).offset;

        data.Resize(20, kAllChannels, row.streams, VertexDataInfo::kVertexChannelsDefault);
        ASSERT_EQ(data.GetVertexCount(), 20u) << row.name;
        if (data.GetActiveStreamCount() == 2)
        {
            EXPECT_GT(data.GetStream(1).offset, oldSecondStream) << row.name << ": stream 1 moves behind the longer stream 0";
        }
        // Runs through the saved values in the order they were pushed. Only the first ten vertices
        // are compared; nothing is checked about the contents of the ten new ones.
        size_t at = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
            for (unsigned int v = 0; v < 10; ++v)
                EXPECT_EQ(ChannelBytes(data, (ShaderChannel)c, v), before[at++]) << row.name << " channel " << c << " vertex " << v;

        // Dropping channels keeps those that stay.
        data.Resize(20, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord1), row.streams, VertexDataInfo::kVertexChannelsDefault);
        // Index 3 is the position of vertex 3. In the single stream the stride shrinks from 60 to
        // 20 and the second texture coordinate moves from offset 36 to 12, so the kept channels
        // really have to be repacked.
        EXPECT_EQ(ChannelBytes(data, kShaderChannelVertex, 3), before[3]) << row.name;
        EXPECT_EQ(ChannelBytes(data, kShaderChannelTexCoord1, 3), before[4 * 10 + 3]) << row.name;
        EXPECT_FALSE(data.HasChannel(kShaderChannelNormal)) << row.name;
    }
}

// The conversion happens in the constructor that takes a source VertexData and a new layout. First
// every half value is compared bit by bit with Imath, then two channels with different component
// counts are converted together.
TEST(VertexData, HalfChannelsConvertAsImathDoesForEveryPattern)
{
    // 32768 vertices of two half components hold every 16-bit pattern once.
    VertexData compact;
    const unsigned int uvOnly = 1u << kShaderChannelTexCoord0;
    compact.Resize(32768, uvOnly, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsCompressed);
    // The loop below writes at pattern * 2 and ignores vertices, which is right only if the values
    // lie tightly packed. Pattern 5 then becomes the second component of vertex 2.
    ASSERT_EQ(compact.GetChannelStride(kShaderChannelTexCoord0), 4u);
    for (uint32_t pattern = 0; pattern < 65536; ++pattern)
    {
        const uint16_t half = (uint16_t)pattern;
        memcpy(compact.GetChannelDataPtr(kShaderChannelTexCoord0) + pattern * 2, &half, 2);
    }
    VertexData floats(compact, uvOnly, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    const float* converted = reinterpret_cast<const float*>(floats.GetChannelDataPtr(kShaderChannelTexCoord0));
    // Eight bytes per vertex means the two floats are packed as well, so converted[pattern] is the
    // result for that pattern.
    ASSERT_EQ(floats.GetChannelStride(kShaderChannelTexCoord0), 8u);
    int mismatches = 0;
    for (uint32_t pattern = 0; pattern < 65536; ++pattern)
    {
        Imath::half reference;
        reference.setBits((uint16_t)pattern);
        const float expected = (float)reference;
        uint32_t expectedBits;
        uint32_t actualBits;
        // Bits are compared instead of floats because a NaN is unequal to itself, which would fail
        // correct results, while -0 equals +0, which would hide a lost sign.
        memcpy(&expectedBits, &expected, 4);
        memcpy(&actualBits, &converted[pattern], 4);
        // The counter rises only on a mismatch. The first five are printed in detail and the rest
        // are just counted for the check after the loop.
        if (expectedBits != actualBits && mismatches++ < 5)
            ADD_FAILURE() << "pattern 0x" << std::hex << pattern << ": 0x" << actualBits << " where Imath gives 0x" << expectedBits;
    }
    EXPECT_EQ(mismatches, 0);

    // A texture coordinate of (1.0, 0.5) arrives exactly, and a four-component half normal
    // keeps its first three components in the three float ones.
    VertexData shaded;
    const unsigned int mask = (1u << kShaderChannelNormal) | uvOnly;
    shaded.Resize(1, mask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsCompressed);
    const uint16_t uv[2] = { Imath::half(1.0f).bits(), Imath::half(0.5f).bits() };
    // The fourth component, 9.0, has no place in the three-float normal. If it were written, it
    // would land at byte 12, where the texture coordinate starts in the expanded layout. All
    // values used are exact in half precision, so the checks can ask for equality.
    const uint16_t normal[4] = { Imath::half(0.25f).bits(), Imath::half(-0.5f).bits(), Imath::half(0.75f).bits(), Imath::half(9.0f).bits() };
    memcpy(shaded.GetChannelDataPtr(kShaderChannelTexCoord0), uv, sizeof(uv));
    memcpy(shaded.GetChannelDataPtr(kShaderChannelNormal), normal, sizeof(normal));
    VertexData expanded(shaded, mask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    const float* uvFloats = reinterpret_cast<const float*>(expanded.GetChannelDataPtr(kShaderChannelTexCoord0));
    const float* normalFloats = reinterpret_cast<const float*>(expanded.GetChannelDataPtr(kShaderChannelNormal));
    EXPECT_EQ(uvFloats[0], 1.0f);
    EXPECT_EQ(uvFloats[1], 0.5f);
    EXPECT_EQ(normalFloats[0], 0.25f);
    EXPECT_EQ(normalFloats[1], -0.5f);
    EXPECT_EQ(normalFloats[2], 0.75f);
    EXPECT_EQ(expanded.GetChannel(kShaderChannelNormal).dimension, 3);
}

// The expected values fit (2 * stored + 1) / 255: 127 gives 255 / 255, -128 gives -255 / 255 and 0
// gives 1 / 255. Both ends of the range are reached exactly, at the price that a stored 0 does not
// read back as 0.0.
TEST(VertexData, ByteChannelsConvertToTheClosedUnitRange)
{
    const struct
    {
        int8_t stored;
        float expected;
    } cases[] = { { 127, 1.0f }, { -128, -1.0f }, { 0, 1.0f / 255.0f } };
    const unsigned int normalOnly = 1u << kShaderChannelNormal;
    for (const auto& row : cases)
    {
        VertexData compact;
        compact.Resize(1, normalOnly, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsCompressedAggressive);
        // The byte normal has four components but converts to three floats, so the last byte is
        // filler and only three results are checked.
        const int8_t normal[4] = { row.stored, row.stored, row.stored, 0 };
        memcpy(compact.GetChannelDataPtr(kShaderChannelNormal), normal, sizeof(normal));
        VertexData floats(compact, normalOnly, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
        const float* converted = reinterpret_cast<const float*>(floats.GetChannelDataPtr(kShaderChannelNormal));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(converted[k], row.expected) << (int)row.stored;
    }
    // The encoding the compressor uses lands on the same bytes.
    EXPECT_EQ(f32_to_s8(1.0f), 127);
    EXPECT_EQ(f32_to_s8(-1.0f), -128);
}

// Conversion goes from compact to float only. A channel that would need the other direction is
// reported and does not stop the remaining channels from being copied.
TEST(VertexData, FloatsDoNotConvertToCompactFormats)
{
    VertexData floats;
    const unsigned int mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
    floats.Resize(2, mask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    FillPattern(floats);
    // Has to exist before the converting constructor runs, so that its messages are counted.
    TestLogCapture log;
    VertexData compact(floats, mask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsCompressed);
    // There are two vertices, so a message per vertex would give four; two shows that each channel
    // reports once.
    EXPECT_EQ(log.Count("Unsupported conversion of vertex formats"), 2) << "once for the normals, once for the texture coordinates";
    // Positions are floats in both layouts and still arrive.
    EXPECT_EQ(ChannelBytes(compact, kShaderChannelVertex, 1), ChannelBytes(floats, kShaderChannelVertex, 1));
}

// The aggressive layout is used because it mixes four-byte floats, two-byte halves and single
// bytes. Comparing after one swap shows that each kind is handled by its own width; a second swap
// alone would also pass if nothing were swapped at all.
TEST(VertexData, SwappingTheByteOrderTwiceRestoresTheBlock)
{
    VertexData data;
    data.Resize(2, kAllChannels, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsCompressedAggressive);
    FillPattern(data);
    const std::vector<uint8_t> original(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
    const std::vector<uint8_t> position = ChannelBytes(data, kShaderChannelVertex, 1);
    const std::vector<uint8_t> uv = ChannelBytes(data, kShaderChannelTexCoord0, 1);

    data.SwapEndianess();
    const std::vector<uint8_t> swappedPosition = ChannelBytes(data, kShaderChannelVertex, 1);
    const std::vector<uint8_t> swappedUv = ChannelBytes(data, kShaderChannelTexCoord0, 1);
    // The index mirrors each group of four: byte 0 is expected from byte 3, and byte 5 from 4 + 3
    // - 1 = 6. The halves below do the same in pairs, so byte 2 comes from byte 3.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(swappedPosition[i], position[(i / 4) * 4 + 3 - i % 4]) << "floats reverse as four bytes, byte " << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(swappedUv[i], uv[(i / 2) * 2 + 1 - i % 2]) << "halves reverse as two bytes, byte " << i;
    // Vertex 1 starts at byte 32: its signed-byte normal at 12, its colour at 16.
    EXPECT_EQ(ChannelBytes(data, kShaderChannelNormal, 1), std::vector<uint8_t>(original.begin() + 32 + 12, original.begin() + 32 + 16)) << "signed bytes stay";
    EXPECT_EQ(ChannelBytes(data, kShaderChannelColor, 1), std::vector<uint8_t>(original.begin() + 32 + 16, original.begin() + 32 + 20)) << "colours are four separate bytes";

    data.SwapEndianess();
    EXPECT_EQ(std::vector<uint8_t>(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize()), original);
}

// Reads three stored forms: the current one as written by the serializer, one with empty channel
// and stream arrays, and the older one, which is selected by a flag passed to the read.
TEST(VertexData, StoredFormsReadBackTheirLayoutAndBlock)
{
    // The current form written and read back, in two streams.
    VertexData written;
    written.Resize(3, kAllChannels, VertexDataInfo::kVertexStreamsSkinnedHotColdSplit, VertexDataInfo::kVertexChannelsDefault);
    FillPattern(written);
    dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(written);
    VertexData read;
    ASSERT_TRUE(SerializeTest::ReadFromBytes<false>(read, bytes));
    EXPECT_EQ(read.GetActiveStreamCount(), 2);
    // The padding between the streams belongs to the stored block: 120 bytes, 8 of padding and 60
    // more. Vertex 2, compared below, is the last one, so its values reach to the end of both
    // streams.
    EXPECT_EQ(read.GetDataSize(), 188u);
    for (int c = 0; c < kShaderChannelCount; ++c)
        EXPECT_EQ(ChannelBytes(read, (ShaderChannel)c, 2), ChannelBytes(written, (ShaderChannel)c, 2)) << "channel " << c;

    // The same block under other readings of the stored layout: an empty stream array and the
    // older form both mean the default layout of the stored channel mask.
    const unsigned int mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    StoredBytes noStreams;
    // Mask, two vertices, then zero channel records and zero stream records. The position takes 12
    // bytes and the colour 4, so two vertices fill the 32-byte block exactly.
    noStreams.U32(mask).U32(2).U32(0).U32(0).Block(32, 0xAB);
    StoredBytes older;
    // The leading mask is 0 on purpose: the channels can only come from the first stream's record,
    // whose 16 is the 12 + 4 bytes per vertex. The older form always has four stream records, with
    // no counts ahead of them.
    older.U32(0).U32(2);
    older.U32(mask).U32(0).U32(16).U32(0);
    for (int s = 1; s < 4; ++s)
        older.U32(0).U32(0).U32(0).U32(0);
    older.Block(32, 0xAB);
    const struct
    {
        const char* name;
        StoredBytes stored;
        int32_t flags;
    } cases[] = {
        { "no stream records", noStreams, 0 },
        { "older form, mask from its streams", older, kSerializedFileMeshesOnFastPath },
    };
    for (const auto& row : cases)
    {
        VertexData data;
        dynamic_array<uint8_t> stored = row.stored.Get();
        ASSERT_TRUE(SerializeTest::ReadFromBytes<false>(data, stored, row.flags)) << row.name;
        EXPECT_EQ(data.GetChannelMask(), mask) << row.name;
        EXPECT_EQ(data.GetVertexCount(), 2u) << row.name;
        EXPECT_EQ(data.GetStream(0).stride, 16) << row.name;
        EXPECT_EQ(data.GetChannel(kShaderChannelColor).offset, 12) << row.name;
        // Index 16 is one stride further on, the colour of vertex 1 at byte 28 of the block, so
        // this also shows that the second vertex was loaded.
        EXPECT_EQ(data.GetChannelDataPtr(kShaderChannelColor)[16], 0xAB) << row.name;
    }
}

// Each row breaks one rule, and the expected text in the log shows that this rule caused the
// refusal and not another one.
TEST(VertexData, RefusesStoredLayoutsThatDoNotFitTheirBlock)
{
    const uint32_t oneStream[4] = { 0x03, 0, 0, 0 };
    // The changes are made to copies, so the shared layout constants stay as they are for the
    // other tests.
    VertexChannelsLayout unknownFormat = VertexDataInfo::kVertexChannelsDefault;
    unknownFormat.channels[kShaderChannelNormal].format = 7;
    VertexChannelsLayout wide = VertexDataInfo::kVertexChannelsDefault;
    // 200 floats take 800 bytes per vertex, more than a one-byte stride can hold.
    wide.channels[kShaderChannelNormal].dimension = 200;
    VertexChannelsLayout empty = VertexDataInfo::kVertexChannelsDefault;
    // With an empty normal only the 12 position bytes remain, so two vertices need just 24 bytes.
    // That row's block has exactly this size, so a size check alone would accept it.
    empty.channels[kShaderChannelNormal].dimension = 0;
    // Bit 0x02, the normal, is claimed by stream 0 and again by stream 1.
    const uint32_t shared[4] = { 0x03, 0x02, 0, 0 };
    // 0x43 adds bit 6, one past the last of the six channels.
    const uint32_t unknownChannel[4] = { 0x43, 0, 0, 0 };
    const struct
    {
        const char* name;
        StoredBytes stored;
        const char* reason;
    } cases[] = {
        { "format past the table", CurrentLayout(0x03, 2, unknownFormat, oneStream).Block(24, 1), "format 7" },
        { "stride past its byte", CurrentLayout(0x03, 2, wide, oneStream).Block(24, 1), "bytes per vertex" },
        { "channel with no components", CurrentLayout(0x03, 2, empty, oneStream).Block(24, 1), "no components" },
        { "channel in two streams", CurrentLayout(0x03, 2, VertexDataInfo::kVertexChannelsDefault, shared).Block(48, 1), "earlier stream" },
        { "channel that does not exist", CurrentLayout(0x43, 2, VertexDataInfo::kVertexChannelsDefault, unknownChannel).Block(48, 1), "do not exist" },
        { "block shorter than its layout", CurrentLayout(0x03, 2, VertexDataInfo::kVertexChannelsDefault, oneStream).Block(40, 1), "holds 40 bytes" },
        { "block longer than its layout", CurrentLayout(0x03, 2, VertexDataInfo::kVertexChannelsDefault, oneStream).Block(60, 1), "holds 60 bytes" },
    };
    for (const auto& row : cases)
    {
        VertexData data;
        // The target starts with four vertices, so the checks at the end show that a refused read
        // clears the earlier contents and does not leave them in place.
        data.Resize(4, kAllChannels, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
        dynamic_array<uint8_t> stored = row.stored.Get();
        TestLogCapture log;
        // A refusal does not make the read fail: it still returns true, and the only signs are the
        // log message and the emptied object.
        EXPECT_TRUE(SerializeTest::ReadFromBytes<false>(data, stored)) << row.name << ": the block is skipped, not misread";
        EXPECT_EQ(log.Count("The stored vertex data is refused"), 1) << row.name;
        EXPECT_TRUE(log.Contains(row.reason)) << row.name << ": " << log.Text();
        EXPECT_EQ(data.GetVertexCount(), 0u) << row.name;
        EXPECT_EQ(data.GetChannelMask(), 0u) << row.name;
        EXPECT_EQ(data.GetDataPtr(), nullptr) << row.name;
    }
}
