// The immediate shapes, the matrix stack and the mesh, sprite and procedural draw helpers on a
// recording device.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DrawUtil.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
std::vector<std::string> gHelperLog;

bool CaptureHelperLog(LogType, const char* format, va_list args)
{
    char line[1024];
    vsnprintf(line, sizeof(line), format, args);
    gHelperLog.push_back(line);
    return true;
}

int HelperLogCount(const std::string& text)
{
    int count = 0;
    for (const std::string& line : gHelperLog)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// Records the submesh each draw asks for.
class SubMeshVBO : public RecordingVBO
{
public:
    explicit SubMeshVBO(std::vector<std::string>& trace) : RecordingVBO(trace, "vbo") {}
    void DrawVBO(const ChannelAssigns&, unsigned int firstIndexByte, unsigned int indexCount, GfxPrimitiveType, unsigned int firstVertex, unsigned int) override
    {
        draws.push_back({ firstIndexByte, indexCount, firstVertex });
    }
    struct Draw
    {
        unsigned int firstByte, indexCount, firstVertex;
    };
    std::vector<Draw> draws;
};

// Hands out one chunk of memory and remembers what was drawn from it.
class SpriteChunkVBO : public DynamicVBO
{
public:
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

    unsigned int mask = 0, releasedVertices = 0, releasedIndices = 0;
    int draws = 0;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
};

class HelperDevice : public RecordingGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return chunk; }
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override { Record(Format("DrawNullGeometry %d %d %d", (int)topology, vertexCount, instanceCount)); }
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, unsigned int offset) override { Record(Format("DrawNullGeometryIndirect %d %u %u", (int)topology, buffer, offset)); }
    SpriteChunkVBO chunk;
};

class DrawHelpers : public testing::Test
{
protected:
    void SetUp() override
    {
        gHelperLog.clear();
        SetLogEntryHandler(CaptureHelperLog);
        SetGfxDevice(&device);
        savedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        GetGraphicsCaps() = savedCaps;
        SetGfxDevice(nullptr);
        SetLogEntryHandler(nullptr);
    }

    std::vector<std::string> Lines(const std::string& prefix) const { return device.TraceLinesStartingWith(prefix); }

    HelperDevice device;
    GraphicsCaps savedCaps;
};
}

TEST_F(DrawHelpers, CubeCornersLieAtPlusMinusSize)
{
    device.ImmediateShape(0, 0, 0, 1, GfxDevice::kShapeCube);
    const std::vector<std::string> vertices = Lines("ImmediateVertex");
    ASSERT_EQ(vertices.size(), 24u);
    EXPECT_EQ(vertices[0], "ImmediateVertex 1 -1 -1");
    EXPECT_EQ(vertices[4], "ImmediateVertex -1 -1 1");
    EXPECT_EQ(vertices[23], "ImmediateVertex 1 1 1");
    EXPECT_EQ(Lines("ImmediateBegin"), std::vector<std::string>{ "ImmediateBegin 2" });
    EXPECT_EQ(Lines("ImmediateNormal"), std::vector<std::string>{ "ImmediateNormal 0 0 0" });

    // Every face is a square of side 2 · size around the centre.
    device.trace.clear();
    device.ImmediateShape(5, 0, 0, 0.5f, GfxDevice::kShapeCube);
    EXPECT_EQ(Lines("ImmediateVertex")[0], "ImmediateVertex 5.5 -0.5 -0.5");
}

TEST_F(DrawHelpers, SphereIsADodecahedronOf108Vertices)
{
    device.ImmediateShape(0, 0, 0, 1, GfxDevice::kShapeSphere);
    const std::vector<std::string> vertices = Lines("ImmediateVertex");
    ASSERT_EQ(vertices.size(), 108u);
    EXPECT_EQ(Lines("ImmediateBegin"), std::vector<std::string>{ "ImmediateBegin 0" });
    EXPECT_EQ(vertices[0], Format("ImmediateVertex %g 0 %g", 0.607f * 1.258408f, 0.795f * 1.258408f));
    // The first fan of the second pentagon (0, 5, 6).
    EXPECT_EQ(vertices[9], vertices[0]);
    EXPECT_EQ(vertices[10], Format("ImmediateVertex %g 0 %g", 0.982f * 1.258408f, 0.188f * 1.258408f));
}

TEST_F(DrawHelpers, UnknownShapesDrawNothing)
{
    device.ImmediateShape(0, 0, 0, 1, (GfxDevice::ImmediateShapeType)2);
    EXPECT_TRUE(Lines("Immediate").empty());
    EXPECT_EQ(HelperLogCount("Unknown ImmediateShape"), 1);
}

TEST_F(DrawHelpers, MatrixStackStopsAtItsEnds)
{
    MatrixStack stack;
    stack.Pop();
    EXPECT_EQ(HelperLogCount("Matrix stack empty"), 1);
    EXPECT_EQ(stack.GetCurrentDepth(), 1);
    for (int i = 0; i < 15; ++i)
        stack.Push();
    EXPECT_EQ(HelperLogCount("Matrix stack full depth reached"), 0);
    EXPECT_EQ(stack.GetCurrentDepth(), 16);
    stack.Push();
    EXPECT_EQ(HelperLogCount("Matrix stack full depth reached"), 1);
    EXPECT_EQ(stack.GetCurrentDepth(), 16);
    stack.Push(Matrix4x4f::identity.GetPtr());
    EXPECT_EQ(HelperLogCount("Matrix stack full depth reached"), 2);
}

TEST_F(DrawHelpers, PushedMatricesComeBackOnPop)
{
    MatrixStack stack;
    Matrix4x4f saved = Matrix4x4f::identity;
    saved.Get(0, 3) = 7.0f;
    stack.Push(saved.GetPtr());
    stack.SetCurrentIdentity();
    Matrix4x4f scale = Matrix4x4f::identity;
    scale.Get(1, 1) = 2.0f;
    stack.MultMatrix(scale.GetPtr());
    EXPECT_EQ(stack.GetMatrix().Get(1, 1), 2.0f);
    stack.Pop();
    EXPECT_EQ(memcmp(stack.GetMatrix().GetPtr(), saved.GetPtr(), sizeof(float) * 16), 0);

    // top = top · m: a translation then a scale scales before translating.
    stack.Reset();
    stack.SetMatrix(saved.GetPtr());
    stack.MultMatrix(scale.GetPtr());
    EXPECT_EQ(stack.GetMatrix().Get(0, 3), 7.0f);
    EXPECT_EQ(stack.GetMatrix().Get(1, 1), 2.0f);
}

TEST_F(DrawHelpers, SubmeshesPastTheLastDrawTheLast)
{
    Mesh mesh(kMemBaseObject, kCreateOnMainThread);
    ChannelAssigns channels;
    SubMeshVBO vbo(device.trace);
    mesh.SetSubMeshCount(0);
    DrawUtil::DrawVBOMeshRaw(vbo, mesh, channels, 0, 0);
    EXPECT_TRUE(vbo.draws.empty()) << "a mesh without submeshes draws nothing";

    Mesh::SubMeshContainer subMeshes(3);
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
        ASSERT_EQ(vbo.draws.size(), 1u) << row.requested;
        EXPECT_EQ(vbo.draws[0].firstByte, row.drawn * 6) << row.requested;
        EXPECT_EQ(vbo.draws[0].firstVertex, row.drawn * 10) << row.requested;
    }
    // Without a shared vertex buffer nothing is drawn and nothing is logged.
    DrawUtil::DrawMesh(channels, mesh, Matrix4x4f::identity, -1);
    EXPECT_TRUE(gHelperLog.empty());
}

TEST_F(DrawHelpers, SpriteColoursAreClampedAndRounded)
{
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
        device.chunk = SpriteChunkVBO();
        DrawUtil::DrawSpriteRaw(channels, sprite, row.color);
        ASSERT_EQ(device.chunk.draws, 1) << row.name;
        EXPECT_EQ(device.chunk.mask, 13u) << row.name;
        EXPECT_EQ(device.chunk.releasedIndices, 3u) << row.name;
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(device.chunk.vertices[24 + 12 + c], row.bytes[c]) << row.name << " byte " << c;
    }
    // A sprite without indices asks for no chunk.
    sprite.SetRenderData(SpriteRenderData());
    device.chunk = SpriteChunkVBO();
    DrawUtil::DrawSpriteRaw(channels, sprite, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(device.chunk.draws, 0);
    EXPECT_TRUE(device.chunk.vertices.empty());
}

TEST_F(DrawHelpers, InstancedProceduralDrawsNeedInstancing)
{
    GetGraphicsCaps().hasInstancing = false;
    device.GetFrameStats().BeginFrameStats();
    DrawUtil::DrawProcedural(kPrimitiveTriangles, 6, 2);
    EXPECT_EQ(HelperLogCount("Can't do instanced Graphics.DrawProcedural"), 1);
    EXPECT_TRUE(Lines("DrawNullGeometry").empty());
    DrawUtil::DrawProcedural(kPrimitiveTriangles, 6, 1);
    EXPECT_EQ(Lines("DrawNullGeometry"), std::vector<std::string>{ "DrawNullGeometry 0 6 1" });
    GetGraphicsCaps().hasInstancing = true;
    DrawUtil::DrawProcedural(kPrimitivePoints, 4, 3);
    EXPECT_EQ(Lines("DrawNullGeometry").size(), 2u);
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().calls, 2);
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().verts, 6 + 12);
}

TEST_F(DrawHelpers, IndirectProceduralDrawsNeedComputeAndABufferOnTheDevice)
{
    ComputeBuffer arguments(4, 4, 0);
    ASSERT_NE(0u, arguments.GetBufferHandle());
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
        gHelperLog.clear();
        device.trace.clear();
        GetGraphicsCaps().hasComputeShader = row.compute;
        DrawUtil::DrawProceduralIndirect(kPrimitivePoints, row.buffer, 8);
        if (row.error != nullptr)
        {
            EXPECT_EQ(1, HelperLogCount(row.error)) << row.name;
            EXPECT_TRUE(Lines("DrawNullGeometryIndirect").empty()) << row.name;
        }
        else
        {
            EXPECT_TRUE(gHelperLog.empty()) << row.name;
            EXPECT_EQ(Lines("DrawNullGeometryIndirect"), std::vector<std::string>{ Format("DrawNullGeometryIndirect 5 %u 8", arguments.GetBufferHandle()) }) << row.name;
        }
    }
    // A buffer whose device resource is gone (a device reset) is refused like none.
    arguments.UnloadFromGfxDevice();
    gHelperLog.clear();
    device.trace.clear();
    DrawUtil::DrawProceduralIndirect(kPrimitivePoints, &arguments, 0);
    EXPECT_EQ(1, HelperLogCount("Graphics.DrawProcedural with invalid buffer"));
    EXPECT_TRUE(Lines("DrawNullGeometryIndirect").empty());
}
