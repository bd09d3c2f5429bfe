// Static and dynamic batching on a recording device whose dynamic vertex buffer hands out chunks
// of plain memory (with a guard past their end).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/TransformVertex.h"
#include "Runtime/GfxDevice/BatchTransforms.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Tests/Framework/BatchingTestSupport.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Messages captured since the current test's SetUp. It is a global because the handler is a free
// function with no access to the fixture.
std::vector<std::string> gBatchLog;

bool CaptureBatchLog(LogType, const char* format, va_list args)
{
    char line[1024];
    // Messages of 1024 characters or more are cut to fit, which still leaves the opening words
    // that the tests search for.
    vsnprintf(line, sizeof(line), format, args);
    gBatchLog.push_back(line);
    return true;
}

// A vertex buffer of meshes stored together: records the one indexed draw of a static batch.
class StaticBatchVBO : public RecordingVBO
{
public:
    explicit StaticBatchVBO(std::vector<std::string>& trace) : RecordingVBO(trace, "vbo") {}
    // Copies the indices instead of keeping the pointer, so tests can inspect them after the batch
    // has ended. Each draw replaces the last recorded one, while draws keeps counting.
    void DrawCustomIndexed(const ChannelAssigns&, void* indexData, unsigned int indexCount, GfxPrimitiveType, unsigned int rangeBegin, unsigned int rangeEnd, unsigned int drawVertexCount) override
    {
        indices.assign((const uint16_t*)indexData, (const uint16_t*)indexData + indexCount);
        begin = rangeBegin;
        end = rangeEnd;
        vertexCount = drawVertexCount;
        ++draws;
    }
    std::vector<uint16_t> indices;
    unsigned int begin = 0, end = 0, vertexCount = 0;
    int draws = 0;
};

// 16 bytes per vertex in the chunk: position at 0 and four colour bytes at 12. The offsets in the
// tests below rely on this.
const unsigned int kPositionColor = (1 << kShaderChannelVertex) | (1 << kShaderChannelColor);

// Gives each test a new device and an empty log. Statistics start in SetUp and accumulate over the
// batches of one test, so a test with several batches sees their sum.
class Batching : public testing::Test
{
protected:
    void SetUp() override
    {
        gBatchLog.clear();
        SetLogEntryHandler(CaptureBatchLog);
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        device.GetFrameStats().BeginFrameStats();
    }
    // Removes the handler so that messages from tests outside this fixture do not end up in
    // gBatchLog.
    void TearDown() override { SetLogEntryHandler(nullptr); }

    const GfxDeviceStats::DrawStats& Stats() const { return device.GetFrameStats().GetDrawStats(); }

    BatchingDevice device;
    ChannelAssigns channels;
};
}

TEST_F(Batching, StripMeshesAreJoinedWithDegenerateTriangles)
{
    BatchTestMesh first(4, { 0, 1, 2, 3 });
    BatchTestMesh second(5, { 0, 1, 2, 3, 4 });
    // Room for exactly 4 + 5 vertices and the 12 indices worked out below, so one index too many
    // would run into the guard.
    device.BeginDynamicBatching(channels, kPositionColor, 9, 12, kPrimitiveTriangleStrip);
    ASSERT_TRUE(IsDynamicBatchActive());
    EXPECT_EQ(device.chunk.mode, DynamicVBO::kDrawIndexedTriangleStrip);
    device.DynamicBatchMesh(Matrix4x4f::identity, first.data, 0, 4, first.indexData, 0, 4);
    device.DynamicBatchMesh(Matrix4x4f::identity, second.data, 0, 5, second.indexData, 0, 5);
    device.EndDynamicBatching((TransformType)0);

    // 4 + 2 (the join: index 3 again, then the re-based first index) + 5 + 1 (odd count).
    const std::vector<uint16_t> expected = { 0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 8, 8 };
    EXPECT_EQ(std::vector<uint16_t>(device.chunk.indices.begin(), device.chunk.indices.begin() + 12), expected);
    EXPECT_EQ(device.chunk.releasedIndices, 12u);
    EXPECT_EQ(device.chunk.releasedVertices, 9u);
    EXPECT_EQ(device.chunk.draws, 1);
    EXPECT_TRUE(device.chunk.GuardIntact());
    EXPECT_EQ(Stats().batches, 1);
    EXPECT_EQ(Stats().batchedCalls, 2);
    // A strip of 12 indices has 12 - 2 = 10 triangles; the degenerate ones made by the join and
    // the padding are counted too.
    EXPECT_EQ(Stats().batchedTris, 10);
    EXPECT_EQ(Stats().batchedVerts, 9);
}

TEST_F(Batching, QuadsBecomeTwoTrianglesEach)
{
    BatchTestMesh quads(8, { 0, 1, 2, 3, 4, 5, 6, 7 });
    // Room is asked for in quad indices and becomes six per quad.
    device.BeginDynamicBatching(channels, kPositionColor, 8, 8, kPrimitiveQuads);
    // 8 quad indices are 2 quads, and 2 * 6 = 12.
    EXPECT_EQ(device.chunk.requestedIndices, 12u);
    EXPECT_EQ(device.chunk.mode, DynamicVBO::kDrawIndexedQuads);
    device.DynamicBatchMesh(Matrix4x4f::identity, quads.data, 0, 8, quads.indexData, 0, 8);
    device.EndDynamicBatching((TransformType)0);
    // Each quad is split along the diagonal from its first corner: 0, 1, 2, 3 gives (0, 1, 2) and
    // (0, 2, 3).
    const std::vector<uint16_t> expected = { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 };
    EXPECT_EQ(std::vector<uint16_t>(device.chunk.indices.begin(), device.chunk.indices.begin() + 12), expected);
    EXPECT_EQ(device.chunk.releasedIndices, 12u);
    EXPECT_EQ(Stats().batchedTris, 4);
}

TEST_F(Batching, IndicesAreRebasedOntoTheBatchVertices)
{
    // The filler takes batch vertices 0 to 39 and index slots 0 to 2, so the next mesh starts at
    // vertex 40 and slot 3.
    BatchTestMesh filler(40, std::vector<uint16_t>(3, 0));
    // A mesh whose vertices start at 100 in its own buffer.
    BatchTestMesh late(103, { 100, 101, 102 });
    device.BeginDynamicBatching(channels, kPositionColor, 43, 6, kPrimitiveTriangles);
    device.DynamicBatchMesh(Matrix4x4f::identity, filler.data, 0, 40, filler.indexData, 0, 3);
    device.DynamicBatchMesh(Matrix4x4f::identity, late.data, 100, 3, late.indexData, 0, 3);
    device.EndDynamicBatching((TransformType)0);
    // The offset is 40 - 100 = -60, so 100 becomes 40 and 102 becomes 42.
    EXPECT_EQ(device.chunk.indices[3], 40);
    EXPECT_EQ(device.chunk.indices[5], 42);
    // The late mesh's vertex 100 landed at batch vertex 40.
    float position[3];
    // Vertex 40 starts at byte 640. In the source mesh the x position and the first colour byte of
    // vertex 100 are both 100, so finding them here shows that the right source vertex was copied.
    memcpy(position, &device.chunk.vertices[40 * 16], 12);
    EXPECT_EQ(position[0], 100.0f);
    EXPECT_EQ(device.chunk.vertices[40 * 16 + 12], 100);
}

TEST_F(Batching, VerticesAreWrittenInWorldSpaceWithOnlyTheMaskedChannels)
{
    BatchTestMesh mesh(2, { 0, 1, 1 });
    Matrix4x4f matrix = Matrix4x4f::identity;
    // The matrix maps x to 2x + 10 and y to y - 1, so the x positions 0 and 1 become 10 and 12.
    matrix.Get(0, 0) = 2.0f;
    matrix.Get(0, 3) = 10.0f;
    matrix.Get(1, 3) = -1.0f;
    // Position only: stride 12, the colour is not written.
    device.BeginDynamicBatching(channels, 1 << kShaderChannelVertex, 2, 3, kPrimitiveTriangles);
    device.DynamicBatchMesh(matrix, mesh.data, 0, 2, mesh.indexData, 0, 3);
    device.EndDynamicBatching((TransformType)0);
    float written[6];
    memcpy(written, device.chunk.vertices.data(), sizeof(written));
    EXPECT_EQ(written[0], 10.0f);
    EXPECT_EQ(written[1], -1.0f);
    EXPECT_EQ(written[3], 12.0f);
    EXPECT_EQ(written[4], 1.0f);
    EXPECT_EQ(written[5], 0.5f);
    // Two vertices of 12 bytes end at byte 24. The fill value still there shows that no colour or
    // further vertex was written.
    EXPECT_EQ(device.chunk.vertices[24], 0xCD);
    // The vertices already carry their transform, so the batch has to set the device's world
    // matrix itself instead of relying on the one for a single mesh.
    EXPECT_NE(std::find(device.trace.begin(), device.trace.end(), "SetWorldMatrix"), device.trace.end());
}

TEST_F(Batching, NormalsKeepTheirLengthUnderUniformScale)
{
    const float normal[3] = { 0.0f, 1.0f, 0.0f };
    StridedChannel none = { nullptr, 0 };
    StridedChannel normals = { (const uint8_t*)normal, 12 };
    Matrix4x4f matrix = Matrix4x4f::identity;
    // A plain multiplication by this matrix would give a normal of length 3; the expected 1 shows
    // the scale is taken out again.
    matrix.Get(0, 0) = matrix.Get(1, 1) = matrix.Get(2, 2) = 3.0f;
    float out[3] = {};
    // Calls the transform directly with normals as the only source. The absent channels take no
    // room in the output, so the normal starts at out[0].
    TransformVerticesStridedREF(none, normals, none, none, none, none, (uint8_t*)out, matrix, 1);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
}

TEST_F(Batching, MeshesThatWouldOverflowTheChunkAreLeftOut)
{
    BatchTestMesh mesh(3, { 0, 1, 2, 2, 1, 0 });
    // Both meshes fit the 6 vertices, but their indices need 6 + 6 = 12 of the 9 slots. The second
    // mesh is refused whole, so 6 indices are released rather than 9.
    device.BeginDynamicBatching(channels, kPositionColor, 6, 9, kPrimitiveTriangles);
    device.DynamicBatchMesh(Matrix4x4f::identity, mesh.data, 0, 3, mesh.indexData, 0, 6);
    device.DynamicBatchMesh(Matrix4x4f::identity, mesh.data, 0, 3, mesh.indexData, 0, 6);
    device.EndDynamicBatching((TransformType)0);
    EXPECT_TRUE(device.chunk.GuardIntact());
    EXPECT_EQ(device.chunk.releasedIndices, 6u);
    // Counted before the strip batch begins, so the single message belongs to the triangle batch.
    ASSERT_EQ(gBatchLog.size(), 1u);
    EXPECT_NE(gBatchLog[0].find("Dynamic batch is full"), std::string::npos);

    // Strip joins count against the room too: 4 + 2 + 4 needs 10.
    BatchTestMesh strip(4, { 0, 1, 2, 3 });
    // The 8 plain indices would fit into 9 slots; it is the join that makes the second strip too
    // long.
    device.BeginDynamicBatching(channels, kPositionColor, 8, 9, kPrimitiveTriangleStrip);
    device.DynamicBatchMesh(Matrix4x4f::identity, strip.data, 0, 4, strip.indexData, 0, 4);
    device.DynamicBatchMesh(Matrix4x4f::identity, strip.data, 0, 4, strip.indexData, 0, 4);
    device.EndDynamicBatching((TransformType)0);
    EXPECT_TRUE(device.chunk.GuardIntact());
    EXPECT_EQ(device.chunk.releasedIndices, 4u);
}

TEST_F(Batching, ARefusedChunkDrawsNothing)
{
    const struct
    {
        const char* name;
        bool refuse;
        GfxPrimitiveType topology;
        int chunks;
    } cases[] = {
        { "chunk refused", true, kPrimitiveTriangles, 1 },
        { "line strips are never batched", false, kPrimitiveLineStrip, 0 },
    };
    BatchTestMesh mesh(3, { 0, 1, 2 });
    for (const auto& row : cases)
    {
        // A new chunk sets the counters back, so the expected values hold for each row by itself.
        device.chunk = MemoryDynamicVBO();
        device.chunk.refuse = row.refuse;
        device.BeginDynamicBatching(channels, kPositionColor, 3, 3, row.topology);
        EXPECT_FALSE(IsDynamicBatchActive()) << row.name;
        // Adding a mesh and ending the batch must both be harmless when no batch became active, so
        // callers need not check first.
        device.DynamicBatchMesh(Matrix4x4f::identity, mesh.data, 0, 3, mesh.indexData, 0, 3);
        device.EndDynamicBatching((TransformType)0);
        // A refused request still counts as one. Line strips are turned away before a chunk is
        // asked for, hence 0.
        EXPECT_EQ(device.chunk.chunks, row.chunks) << row.name;
        // The chunk is released once in both rows, with nothing used, even where none was
        // requested.
        EXPECT_EQ(device.chunk.releases, 1) << row.name;
        EXPECT_EQ(device.chunk.releasedIndices, 0u) << row.name;
        EXPECT_EQ(device.chunk.draws, 0) << row.name;
    }
    EXPECT_EQ(Stats().batches, 0);
}

TEST_F(Batching, SpritesAreWrittenWithColourAndRebasedIndices)
{
    const SpriteVertex spriteVertices[3] = { { Vector3f(1, 2, 3), Vector2f(0.25f, 0.5f) }, { Vector3f(4, 5, 6), Vector2f(1, 1) }, { Vector3f(7, 8, 9), Vector2f(0, 0) } };
    const uint16_t spriteIndices[3] = { 0, 2, 1 };
    SpriteRenderData sprite;
    sprite.vertices.assign(spriteVertices, spriteVertices + 3);
    sprite.indices.assign(spriteIndices, spriteIndices + 3);
    const unsigned int spriteMask = (1 << kShaderChannelVertex) | (1 << kShaderChannelColor) | (1 << kShaderChannelTexCoord0);
    // TransformSprite writes a fixed layout of 12 + 4 + 8 bytes, which must agree with the stride
    // the buffer derives from the mask.
    ASSERT_EQ(VBO::GetDefaultVertexStride(spriteMask), 24);
    Matrix4x4f offset = Matrix4x4f::identity;
    offset.Get(2, 3) = 100.0f;
    device.BeginDynamicBatching(channels, spriteMask, 6, 6, kPrimitiveTriangles);
    // The null matrix leaves the positions as they are; the second sprite is moved by 100 in z, so
    // its first vertex goes from z = 3 to 103.
    device.DynamicBatchSprite(nullptr, &sprite, ColorRGBA32(10, 20, 30, 40));
    device.DynamicBatchSprite(&offset, &sprite, ColorRGBA32(1, 2, 3, 4));
    device.EndDynamicBatching((TransformType)0);
    // The second sprite starts at vertex 3, so 0, 2, 1 becomes 3, 5, 4 with the order kept.
    const std::vector<uint16_t> expected = { 0, 2, 1, 3, 5, 4 };
    EXPECT_EQ(std::vector<uint16_t>(device.chunk.indices.begin(), device.chunk.indices.begin() + 6), expected);
    float xyz[3], uv[2];
    memcpy(xyz, &device.chunk.vertices[0], 12);
    memcpy(uv, &device.chunk.vertices[16], 8);
    EXPECT_EQ(xyz[2], 3.0f);
    EXPECT_EQ(uv[0], 0.25f);
    EXPECT_EQ(device.chunk.vertices[12], 10);
    EXPECT_EQ(device.chunk.vertices[15], 40);
    // The first sprite fills 3 * 24 = 72 bytes, and the second begins right after it.
    memcpy(xyz, &device.chunk.vertices[3 * 24], 12);
    EXPECT_EQ(xyz[2], 103.0f);
    EXPECT_EQ(Stats().batchedCalls, 2);
}

TEST_F(Batching, StaticBatchesDrawTheirVertexRangeOnce)
{
    std::vector<std::string> trace;
    StaticBatchVBO vbo(trace);
    const std::vector<uint16_t> shared = { 10, 11, 12, 0, 1, 2, 50, 51, 50 };
    IndexBufferData indices = { shared.data(), (uint32_t)shared.size() };
    device.BeginStaticBatching(channels, kPrimitiveTriangles);
    // The arguments are first vertex, vertex count, index buffer, byte offset and index count.
    // Byte offsets 0, 6 and 12 are entries 0, 3 and 6 of the 16-bit indices.
    device.StaticBatchMesh(10, 5, indices, 0, 3);
    device.StaticBatchMesh(0, 8, indices, 6, 3);
    device.StaticBatchMesh(50, 2, indices, 12, 3);
    device.EndStaticBatching(vbo, Matrix4x4f::identity, (TransformType)0, 0);
    ASSERT_EQ(vbo.draws, 1);
    // The range runs from the lowest first vertex, 0, to the highest end, 50 + 2 = 52, whatever
    // the order of the meshes. The vertex count is the sum 5 + 8 + 2 = 15 and leaves out the gaps.
    EXPECT_EQ(vbo.begin, 0u);
    EXPECT_EQ(vbo.end, 52u);
    EXPECT_EQ(vbo.vertexCount, 15u);
    // Static indices are not re-based: the meshes share the buffer.
    EXPECT_EQ(vbo.indices, shared);
    EXPECT_EQ(Stats().batchedTris, 3);
    EXPECT_EQ(Stats().batchedCalls, 3);

    // Strips join as in dynamic batches.
    const std::vector<uint16_t> strips = { 0, 1, 2, 3, 4, 5, 6 };
    IndexBufferData stripIndices = { strips.data(), (uint32_t)strips.size() };
    device.BeginStaticBatching(channels, kPrimitiveTriangleStrip);
    device.StaticBatchMesh(0, 4, stripIndices, 0, 4);
    device.StaticBatchMesh(4, 3, stripIndices, 8, 3);
    device.EndStaticBatching(vbo, Matrix4x4f::identity, (TransformType)0, 0);
    // The join repeats 3 and adds 4, and the odd count of the second mesh repeats 6: 4 + 2 + 3 + 1
    // = 10 indices.
    const std::vector<uint16_t> joined = { 0, 1, 2, 3, 3, 4, 4, 5, 6, 6 };
    EXPECT_EQ(vbo.indices, joined);
}

TEST_F(Batching, StaticBatchesStopAtTheirIndexBuffer)
{
    std::vector<std::string> trace;
    StaticBatchVBO vbo(trace);
    // Only the number of indices matters here. The repeated 7 stays inside the 8 vertices given
    // for each mesh.
    const std::vector<uint16_t> big(30000, 7);
    IndexBufferData indices = { big.data(), (uint32_t)big.size() };
    device.BeginStaticBatching(channels, kPrimitiveTriangleStrip);
    device.StaticBatchMesh(0, 8, indices, 0, 30000);
    // 30000 + 2 + 1999 + 1 is past 32000; the second mesh is left out.
    device.StaticBatchMesh(0, 8, indices, 0, 1999);
    // The batch is still drawn with what had been accepted. Without the join and the padding,
    // 30000 + 1999 = 31999 would have fitted, so this also checks that both are counted.
    device.EndStaticBatching(vbo, Matrix4x4f::identity, (TransformType)0, 0);
    EXPECT_EQ(vbo.indices.size(), 30000u);
    ASSERT_EQ(gBatchLog.size(), 1u);
    EXPECT_NE(gBatchLog[0].find("Static batch is full"), std::string::npos);
    ClearStaticBatchIndices();
}
