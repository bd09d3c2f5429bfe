// Channel assignments, the default vertex layout and the CPU copy of buffered vertex streams.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/BufferedVBO.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/ShaderChannelNames.h"

namespace
{
// The pure slots a device's buffer would fill; the copy is what is tested.
class CopyOnlyVBO : public BufferedVBO
{
public:
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, unsigned int, unsigned int, GfxPrimitiveType, unsigned int, unsigned int) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void*, unsigned int, GfxPrimitiveType, unsigned int, unsigned int, unsigned int) override {}
    bool IsVertexBufferLost() const override { return false; }
};

// The result points into the caller's vector, which must outlive it and must not be resized while
// it is in use.
VertexBufferData MakeTwoStreamData(std::vector<uint8_t>& bytes)
{
    // Stream 0: positions (stride 12); stream 1: position-free colour + uv (stride 20 with a pad).
    VertexBufferData data;
    // Zeroing leaves the channels not set below with dimension 0 and the other streams with an
    // empty mask, which is how absent ones are told.
    memset(&data, 0, sizeof(data));
    data.vertexCount = 3;
    // The four values are the stream, the byte offset inside its vertex, the format and the
    // dimension.
    data.channels[kShaderChannelVertex] = { 0, 0, kChannelFormatFloat, 3 };
    data.channels[kShaderChannelColor] = { 1, 0, kChannelFormatColor, 1 };
    data.channels[kShaderChannelTexCoord0] = { 1, 4, kChannelFormatFloat, 2 };
    data.streams[0] = { 1u << kShaderChannelVertex, 0, 12 };
    // The three values are the channel mask, the stream's offset in the block and its stride.
    // Stream 1 starts at 36, after three positions of 12 bytes.
    data.streams[1] = { (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0), 36, 20 };
    bytes.resize(36 + 60);
    // Each byte holds its own index. The 96 values are all different, so a copy taken from the
    // wrong place fails a comparison.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (uint8_t)i;
    data.buffer = bytes.data();
    data.bufferSize = (uint32_t)bytes.size();
    return data;
}
}

TEST(ChannelAssigns, ChannelNamesIgnoreCaseAndKnowOnlyTheSix)
{
    // The first uv set is spelled without a number and the second with 1. A further set, an empty
    // name and a trailing space each give -1, so names are matched whole.
    const struct
    {
        const char* name;
        int channel;
    } cases[] = {
        { "VERTEX", 0 }, { "normal", 1 }, { "Color", 2 }, { "TEXCOORD", 3 }, { "texcoord1", 4 }, { "Tangent", 5 },
        { "TEXCOORD2", -1 }, { "", -1 }, { "VERTEX ", -1 },
    };
    for (const auto& row : cases)
        EXPECT_EQ(GetShaderChannelFromName(row.name), row.channel) << row.name;
}

TEST(ChannelAssigns, DirectWiringFollowsTheDefaultComponents)
{
    ChannelAssigns channels;
    // An assignment with nothing bound counts as directly wired, since no binding departs from the
    // defaults.
    EXPECT_TRUE(channels.IsDirectlyWired());
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    EXPECT_TRUE(channels.IsDirectlyWired());
    // Feeding a texture coordinate from the colour departs from the default wiring, and one such
    // binding is enough to clear the flag.
    channels.Bind(kShaderChannelColor, kVertexCompTexCoord0);
    EXPECT_FALSE(channels.IsDirectlyWired());
    EXPECT_EQ(channels.GetTargetMap(), (1u << kVertexCompVertex) | (1u << kVertexCompNormal) | (1u << kVertexCompTexCoord0));

    // Removing the one unusual binding must bring the flag back, unlike a new Bind, which can only
    // clear it.
    channels.Unbind(kVertexCompTexCoord0);
    EXPECT_TRUE(channels.IsDirectlyWired());
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelNone);
    // Another component may still read the colour, so its source bit stays.
    EXPECT_NE(channels.GetSourceMap() & (1u << kShaderChannelColor), 0u);
}

TEST(ChannelAssigns, MergeBindsTheOtherAssignmentsComponentsAndEqualityIgnoresTheWiringFlag)
{
    ChannelAssigns a;
    a.Bind(kShaderChannelVertex, kVertexCompVertex);
    ChannelAssigns b;
    // A generic attribute fed by the tangent is not default wiring, so the merge has to carry over
    // both the binding and the loss of the flag.
    b.Bind(kShaderChannelTangent, (VertexComponent)(kVertexCompAttrib0 + 2));
    a.MergeWith(b);
    EXPECT_EQ(a.GetSourceForTarget((VertexComponent)(kVertexCompAttrib0 + 2)), kShaderChannelTangent);
    EXPECT_FALSE(a.IsDirectlyWired());


    // Binding only ever clears the flag: rebinding component 5 to its default channel leaves it
    // off until it is recomputed, and the two still compare equal.
    ChannelAssigns stale;
    stale.Bind(kShaderChannelColor, kVertexCompTexCoord0);
    stale.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    // The copy takes over the cleared flag along with the bindings. Recomputing it in the copy
    // alone leaves two objects that differ in just that flag.
    ChannelAssigns fresh = stale;
    fresh.RecalculateIsDirectlyWired();
    EXPECT_FALSE(stale.IsDirectlyWired());
    EXPECT_TRUE(fresh.IsDirectlyWired());
    EXPECT_TRUE(stale == fresh);
    EXPECT_FALSE(stale == a);
}

TEST(VertexLayout, SizesStridesAndQuadIndices)
{
    EXPECT_EQ(GetVertexSize(0x17), 36);
    // Both counts are at their largest here, three colours and three uv sets: 12 + 12 + 3 * 4 + 3
    // * 8 = 60.
    EXPECT_EQ(GetVertexSize(0x3F), 12 + 12 + 12 + 24);
    EXPECT_EQ(VBO::GetDefaultVertexStride((1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0)), 24);
    EXPECT_EQ(VBO::GetDefaultChannelDimension(kShaderChannelTangent), 4);
    EXPECT_EQ(VBO::GetDefaultChannelFormat(kShaderChannelColor), kChannelFormatColor);

    const uint16_t quads[12] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    uint16_t out[18] = {};
    // 24 bytes hold two quads of 12 bytes each, so the count returned is 2 although three are
    // offered and the array itself has room for them.
    EXPECT_EQ(FillIndexBufferForQuads(out, 24, quads, 3), 2);
    const uint16_t expected[12] = { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 };
    EXPECT_EQ(memcmp(out, expected, sizeof(expected)), 0);
    EXPECT_EQ(out[12], 0) << "a third quad does not fit in 24 bytes";
}

TEST(VertexLayout, StreamOffsetsAndPointersOfPresentChannels)
{
    std::vector<uint8_t> bytes;
    const VertexBufferData data = MakeTwoStreamData(bytes);
    size_t offsets[kShaderChannelCount];
    GetVertexStreamOffsets(data, offsets, 100, 0);
    EXPECT_EQ(offsets[kShaderChannelVertex], 100u);
    // The base, the start of stream 1 and the four colour bytes before the uv add up to 140.
    EXPECT_EQ(offsets[kShaderChannelTexCoord0], 100u + 36 + 4);
    // An absent channel gives plain 0, not the base.
    EXPECT_EQ(offsets[kShaderChannelNormal], 0u);
    void* pointers[kShaderChannelCount];
    GetVertexStreamPointers(data, pointers, bytes.data(), 0);
    EXPECT_EQ(pointers[kShaderChannelColor], bytes.data() + 36);
    EXPECT_EQ(pointers[kShaderChannelTangent], nullptr);
}

TEST(BufferedVBO, KeepsAccessibleStreamsOnSixteenByteBoundaries)
{
    std::vector<uint8_t> bytes;
    const VertexBufferData data = MakeTwoStreamData(bytes);
    CopyOnlyVBO vbo;
    // The modes come before the copy because they decide which streams it keeps.
    vbo.SetVertexStreamMode(0, VBO::kStreamModeWritePersist);
    vbo.SetVertexStreamMode(1, VBO::kStreamModeDynamic);
    vbo.BufferAccessibleVertexData(data);
    // 36 bytes of positions take 48; 20 x 3 = 60 take 64.
    EXPECT_EQ(vbo.GetBufferedStream(1).offset, 48u);
    EXPECT_EQ(vbo.GetBufferedDataSize(), 48u + 64u);
    // The memory size counts 16 spare bytes on top of the padded streams: 112 + 16 = 128.
    EXPECT_EQ(vbo.GetRuntimeMemorySize(), 48 + 64 + 16);
    EXPECT_EQ((uintptr_t)vbo.GetBufferedData() % 32, 0u);
    // Stream 1 moved from 36 in the source to 48 in the copy, but its bytes are unchanged. Just
    // the 60 real bytes are compared, not the four of padding.
    EXPECT_EQ(memcmp(vbo.GetStreamBuffer(1), bytes.data() + 36, 60), 0);

    uint32_t stride = 0;
    // A channel's address is its stream's start in the copy plus its offset in the vertex, here 4.
    EXPECT_EQ(vbo.GetChannelDataAndStride(kShaderChannelTexCoord0, stride), vbo.GetStreamBuffer(1) + 4);
    EXPECT_EQ(stride, 20u);
    // For an absent channel the stride is reset too; it still held 20 from the call before.
    EXPECT_EQ(vbo.GetChannelDataAndStride(kShaderChannelNormal, stride), nullptr);
    EXPECT_EQ(stride, 0u);

    const uint8_t* before = vbo.GetBufferedData();
    vbo.BufferAccessibleVertexData(data);
    EXPECT_EQ(vbo.GetBufferedData(), before) << "a copy of the same size is reused";
}

TEST(BufferedVBO, MapsOnlyAccessibleStreamsOfACopy)
{
    std::vector<uint8_t> bytes;
    const VertexBufferData data = MakeTwoStreamData(bytes);
    CopyOnlyVBO vbo;
    // Stream 0 is left at the default mode, no access, so that one stream is kept and one is not.
    vbo.SetVertexStreamMode(1, VBO::kStreamModeWritePersist);
    vbo.BufferAccessibleVertexData(data);
    EXPECT_EQ(vbo.GetBufferedStream(0).channelMask, 0u) << "stream 0 has mode 0 and is not kept";
    // Stream 0 takes no room at all: the 60 bytes of stream 1, rounded up to 64, are the whole
    // copy.
    EXPECT_EQ(vbo.GetBufferedDataSize(), 64u);

    VertexStreamData mapped;
    // A refused map must not leave the stream marked as mapped, or it would seem to wait for an
    // unmap.
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 0));
    EXPECT_FALSE(vbo.IsVertexStreamMapped(0));
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 1));
    EXPECT_TRUE(vbo.IsVertexStreamMapped(1));
    EXPECT_EQ(mapped.stride, 20u);
    EXPECT_EQ(mapped.vertexCount, 3u);
    vbo.UnmapVertexStream(1);
    EXPECT_FALSE(vbo.IsAnyStreamMapped());

    vbo.UnloadSourceVertices();
    // Unloading gives back the spare bytes as well, so the size is 0 and not 16.
    EXPECT_EQ(vbo.GetRuntimeMemorySize(), 0);
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 1)) << "no copy, nothing to map";
}

TEST(BufferedVBO, StreamsOfModeZeroOnlyGiveTheSpareBytes)
{
    std::vector<uint8_t> bytes;
    const VertexBufferData data = MakeTwoStreamData(bytes);
    CopyOnlyVBO vbo;
    vbo.BufferAccessibleVertexData(data);
    EXPECT_EQ(vbo.GetBufferedDataSize(), 0u);
    // The spare bytes are counted even when no stream is kept.
    EXPECT_EQ(vbo.GetRuntimeMemorySize(), 16);
    // This call keeps every stream whatever its mode, with the same rounding: 36 to 48 and 60 to
    // 64.
    vbo.BufferAllVertexData(data);
    EXPECT_EQ(vbo.GetBufferedDataSize(), 48u + 64u);
}
