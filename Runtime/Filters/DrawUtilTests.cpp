// The mesh, sprite and procedural draws of DrawUtil on a recording device: the submesh a draw
// takes, the sprite's colour bytes, and what procedural draws need of the device.
#include "Runtime/Filters/DrawUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Records the submesh each draw asks for.
class SubMeshVBO : public RecordingVBO
{
public:
    // The trace goes to the base class; the DrawVBO override writes to draws instead, so tests
    // compare numbers rather than text.
    explicit SubMeshVBO(std::vector<std::string>& trace) : RecordingVBO(trace, "vbo") {}
    // Keeps the three values that tell submeshes apart; topology and vertex count are dropped.
    void DrawVBO(const ChannelAssigns&, unsigned int firstIndexByte, unsigned int indexCount, GfxPrimitiveType, unsigned int firstVertex, unsigned int) override
    {
        draws.push_back({ firstIndexByte, indexCount, firstVertex });
    }
    struct Draw
    {
        unsigned int firstByte, indexCount, firstVertex;
    };
    // Grows with each draw, so a test that expects one entry clears it first.
    std::vector<Draw> draws;
};

// Hands out one chunk of memory and remembers what was drawn from it.
class DrawnSpriteChunkVBO : public DynamicVBO
{
public:
    // The pointers handed out lead into this object's vectors and hold until the next GetChunk or
    // until the chunk is replaced. A vertex takes 24 bytes: 12 for the position, 4 for the colour
    // and 8 for the texture coordinates.
    bool GetChunk(unsigned int channelMask, unsigned int maxVertices, unsigned int maxIndices, RenderMode, void** outVertices, void** outIndices) override
    {
        mask = channelMask;
        vertices.assign((size_t)maxVertices * 24, 0);
        indices.assign(maxIndices, 0);
        *outVertices = vertices.data();
        *outIndices = indices.data();
        return true;
    }
    void ReleaseChunk(unsigned int actualVertices, unsigned int actualIndices) override
    {
        releasedVertices = actualVertices;
        releasedIndices = actualIndices;
    }
    void DrawChunk(const ChannelAssigns&) override { ++draws; }

    // The counts given to ReleaseChunk, kept apart from the sizes requested in GetChunk.
    unsigned int mask = 0, releasedVertices = 0, releasedIndices = 0;
    int draws = 0;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
};

// A recording device whose dynamic buffer is the chunk above, and whose procedural draws become
// trace lines with their arguments in call order.
class HelperDevice : public RecordingGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return chunk; }
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override { Record(Format("DrawNullGeometry %d %d %d", (int)topology, vertexCount, instanceCount)); }
    // The line begins with the same letters as that of the direct draw, so a search for the
    // shorter name covers both.
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, unsigned int offset) override { Record(Format("DrawNullGeometryIndirect %d %u %u", (int)topology, buffer, offset)); }
    DrawnSpriteChunkVBO chunk;
};

// Installs its own device for each test and puts the graphics caps back afterwards. The caps are
// shared by the whole process, so a test may change them freely as long as this restore stays.
class DrawHelpers : public testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&device);
        // A full copy, taken before the test body changes any flag.
        savedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        GetGraphicsCaps() = savedCaps;
        // The device is a member of the fixture, so it must be uninstalled before the fixture is
        // destroyed.
        SetGfxDevice(nullptr);
    }

    std::vector<std::string> Lines(const std::string& prefix) const { return device.TraceLinesStartingWith(prefix); }

    TestLogCapture m_Log;
    HelperDevice device;
    GraphicsCaps savedCaps;
};
}

// Requests 7 and -1 both end at submesh 2, the last of three, while 1 and 0 are taken as they are.
TEST_F(DrawHelpers, SubmeshesPastTheLastDrawTheLast)
{
    Mesh mesh(kMemBaseObject, kCreateOnMainThread);
    ChannelAssigns channels;
    SubMeshVBO vbo(device.trace);
    mesh.SetSubMeshCount(0);
    DrawUtil::DrawVBOMeshRaw(vbo, mesh, channels, 0, 0);
    EXPECT_TRUE(vbo.draws.empty()) << "a mesh without submeshes draws nothing";

    Mesh::SubMeshContainer subMeshes(3);
    // Distinct offsets identify the submesh from the draw alone: first bytes 0, 6 and 12, first
    // vertices 0, 10 and 20.
    for (unsigned int i = 0; i < 3; ++i)
    {
        subMeshes[i].firstByte = i * 6;
        subMeshes[i].indexCount = 3;
        subMeshes[i].firstVertex = i * 10;
    }
    mesh.SetSubMeshes(subMeshes);
    const struct
    {
        int requested;
        unsigned int drawn;
    } cases[] = { { 7, 2 }, { -1, 2 }, { 1, 1 }, { 0, 0 } };
    for (const auto& row : cases)
    {
        vbo.draws.clear();
        DrawUtil::DrawVBOMeshRaw(vbo, mesh, channels, row.requested, 0);
        // Stops the test here if nothing was drawn, as the next lines read the first entry.
        ASSERT_EQ(vbo.draws.size(), 1u) << row.requested;
        EXPECT_EQ(vbo.draws[0].firstByte, row.drawn * 6) << row.requested;
        EXPECT_EQ(vbo.draws[0].firstVertex, row.drawn * 10) << row.requested;
    }
    // Without a shared vertex buffer nothing is drawn and nothing is logged.
    DrawUtil::DrawMesh(channels, mesh, Matrix4x4f::identity, -1);
    EXPECT_TRUE(m_Log.GetLines().empty());
}

TEST_F(DrawHelpers, SpriteColoursAreClampedAndRounded)
{
    // In the first row 1.2 is clamped to 255, -1 to 0, and 0.5 becomes 127.5 + 0.5 = 128. In the
    // second the bytes are 255, 64, 0, 128 before the exchange, and green and alpha keep their
    // places.
    const struct
    {
        const char* name;
        ColorRGBAf color;
        bool swizzle;
        uint8_t bytes[4];
    } cases[] = {
        { "clamped and rounded", ColorRGBAf(1.2f, 0.5f, -1.0f, 1.0f), false, { 255, 128, 0, 255 } },
        { "red and blue exchanged", ColorRGBAf(1.0f, 0.25f, 0.0f, 0.5f), true, { 0, 64, 255, 128 } },
    };
    const SpriteVertex vertices[3] = { { Vector3f(0, 0, 0), Vector2f(0, 0) }, { Vector3f(1, 0, 0), Vector2f(1, 0) }, { Vector3f(0, 1, 0), Vector2f(0, 1) } };
    const uint16_t indices[3] = { 0, 1, 2 };
    SpriteRenderData data;
    data.vertices.assign(vertices, vertices + 3);
    data.indices.assign(indices, indices + 3);
    Sprite sprite(kMemBaseObject, kCreateOnMainThread);
    sprite.SetRenderData(data);
    ChannelAssigns channels;
    for (const auto& row : cases)
    {
        GetGraphicsCaps().needsToSwizzleVertexColors = row.swizzle;
        // A fresh chunk sets the draw count back to zero for this row.
        device.chunk = DrawnSpriteChunkVBO();
        DrawUtil::DrawSpriteRaw(channels, sprite, row.color);
        ASSERT_EQ(device.chunk.draws, 1) << row.name;
        // 13 is 1 + 4 + 8, one bit each for position, colour and the first texture coordinates.
        EXPECT_EQ(device.chunk.mask, 13u) << row.name;
        EXPECT_EQ(device.chunk.releasedIndices, 3u) << row.name;
        // Reads the second vertex, which starts at byte 24, with its colour after the 12 position
        // bytes: bytes 36 to 39. A wrong vertex stride would show here, but not on the first
        // vertex.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(device.chunk.vertices[24 + 12 + c], row.bytes[c]) << row.name << " byte " << c;
    }
    // A sprite without indices asks for no chunk.
    sprite.SetRenderData(SpriteRenderData());
    device.chunk = DrawnSpriteChunkVBO();
    DrawUtil::DrawSpriteRaw(channels, sprite, ColorRGBAf(1, 1, 1, 1));
    // GetChunk would have sized the vertex memory, so its being empty shows that the draw returned
    // before requesting a chunk.
    EXPECT_EQ(device.chunk.draws, 0);
    EXPECT_TRUE(device.chunk.vertices.empty());
}

// Two instances are refused without the capability, one instance is drawn without it, and three
// are drawn once it is there.
TEST_F(DrawHelpers, InstancedProceduralDrawsNeedInstancing)
{
    GetGraphicsCaps().hasInstancing = false;
    device.GetFrameStats().BeginFrameStats();
    DrawUtil::DrawProcedural(kPrimitiveTriangles, 6, 2);
    EXPECT_EQ(m_Log.Count("Can't do instanced Graphics.DrawProcedural"), 1);
    EXPECT_TRUE(Lines("DrawNullGeometry").empty());
    DrawUtil::DrawProcedural(kPrimitiveTriangles, 6, 1);
    // One line also proves that the refused draw before it left no trace.
    EXPECT_EQ(Lines("DrawNullGeometry"), std::vector<std::string>{ "DrawNullGeometry 0 6 1" });
    GetGraphicsCaps().hasInstancing = true;
    DrawUtil::DrawProcedural(kPrimitivePoints, 4, 3);
    // The trace is not cleared in between, so this counts both accepted draws.
    EXPECT_EQ(Lines("DrawNullGeometry").size(), 2u);
    // The refused draw adds neither a call nor vertices: 6 × 1 from the second draw and 4 × 3 from
    // the third make 18.
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().calls, 2);
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().verts, 6 + 12);
}

// Covers each reason for refusal by itself, then the draw that goes through.
TEST_F(DrawHelpers, IndirectProceduralDrawsNeedComputeAndABufferOnTheDevice)
{
    ComputeBuffer arguments(4, 4, 0);
    // A precondition: with a zero handle the row that should draw would be refused.
    ASSERT_NE(0u, arguments.GetBufferHandle());
    // The row without compute support has a valid buffer, so the capability alone can refuse it;
    // the row without a buffer has compute support for the same reason.
    const struct
    {
        const char* name;
        bool compute;
        ComputeBuffer* buffer;
        const char* error;
    } cases[] = {
        { "no compute", false, &arguments, "Can't do indirect Graphics.DrawProcedural" },
        { "no buffer", true, nullptr, "Graphics.DrawProcedural with invalid buffer" },
        { "drawn", true, &arguments, nullptr },
    };
    for (const auto& row : cases)
    {
        // Log and trace start empty, so the checks below see this row alone.
        m_Log.Clear();
        device.trace.clear();
        GetGraphicsCaps().hasComputeShader = row.compute;
        DrawUtil::DrawProceduralIndirect(kPrimitivePoints, row.buffer, 8);
        if (row.error != nullptr)
        {
            EXPECT_EQ(1, m_Log.Count(row.error)) << row.name;
            EXPECT_TRUE(Lines("DrawNullGeometryIndirect").empty()) << row.name;
        }
        else
        {
            EXPECT_TRUE(m_Log.GetLines().empty()) << row.name;
            // The offset 8 arrives unchanged after the buffer's handle; 5 is the number of
            // kPrimitivePoints.
            EXPECT_EQ(Lines("DrawNullGeometryIndirect"), std::vector<std::string>{ Format("DrawNullGeometryIndirect 5 %u 8", arguments.GetBufferHandle()) }) << row.name;
        }
    }
    // A buffer whose device resource is gone (a device reset) is refused like none.
    arguments.UnloadFromGfxDevice();
    m_Log.Clear();
    device.trace.clear();
    DrawUtil::DrawProceduralIndirect(kPrimitivePoints, &arguments, 0);
    // Compute support is still on from the last row, so this error comes from the buffer's zero
    // handle.
    EXPECT_EQ(1, m_Log.Count("Graphics.DrawProcedural with invalid buffer"));
    EXPECT_TRUE(Lines("DrawNullGeometryIndirect").empty());
}
