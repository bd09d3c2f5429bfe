// A dynamically batched frame on the OpenGL device reads back the same pixels as its meshes drawn
// one by one with their own world matrices. The device's chunk buffer here is the test's: it
// replays a chunk through the device's immediate mode.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BatchTransforms.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"

namespace
{
const unsigned int kPositionColorMask = (1 << kShaderChannelVertex) | (1 << kShaderChannelColor);

// Position (12 bytes) and colour (4 bytes) vertices, drawn as indexed triangles.
void DrawTrianglesImmediate(GfxDevice& device, const uint8_t* vertices, const uint16_t* indices, size_t indexCount)
{
    // Resolves the indices on the CPU: each index becomes one immediate vertex, so a quad's 6
    // indices send 6 vertices although it has only 4. Both frames of the test pass through here,
    // which leaves the batching itself as the difference between them.
    device.ImmediateBegin(kPrimitiveTriangles);
    for (size_t i = 0; i < indexCount; ++i)
    {
        const uint8_t* vertex = vertices + (size_t)indices[i] * 16;
        float position[3];
        // Copied out because a byte pointer gives no promise of float alignment.
        memcpy(position, vertex, sizeof(position));
        // The colour has to come before the vertex, which takes on the colour current at that
        // moment.
        device.ImmediateColor(vertex[12] / 255.0f, vertex[13] / 255.0f, vertex[14] / 255.0f, vertex[15] / 255.0f);
        device.ImmediateVertex(position[0], position[1], position[2]);
    }
    device.ImmediateEnd();
}

// Keeps the chunk in ordinary memory, so that what batching wrote can be replayed vertex by
// vertex. ReleaseChunk must come before DrawChunk, since it supplies the number of indices to
// replay.
class ImmediateDynamicVBO : public DynamicVBO
{
public:
    bool GetChunk(unsigned int channelMask, unsigned int maxVertices, unsigned int maxIndices, RenderMode, void** outVertices, void** outIndices) override
    {
        // Replay reads a fixed 16-byte layout, so other channel sets are turned down.
        if (channelMask != kPositionColorMask)
            return false;
        // Zeroed on every call, so nothing from an earlier chunk can show up in the pixels.
        vertices.assign((size_t)maxVertices * 16, 0);
        indices.assign(maxIndices, 0);
        *outVertices = vertices.data();
        *outIndices = indices.data();
        return true;
    }
    void ReleaseChunk(unsigned int, unsigned int actualIndices) override { indexCount = actualIndices; }
    void DrawChunk(const ChannelAssigns&) override { DrawTrianglesImmediate(*device, vertices.data(), indices.data(), indexCount); }

    // Not owned; the device that contains this buffer sets it to itself, so it is valid as long as
    // the buffer is.
    GfxDevice* device = nullptr;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    size_t indexCount = 0;
};

class BatchingDeviceGL : public GfxDeviceGL
{
public:
    // The chunk draws through the device that holds it. A copied device would carry a pointer to
    // the first one.
    BatchingDeviceGL() { chunk.device = this; }
    DynamicVBO& GetDynamicVBO() override { return chunk; }
    ImmediateDynamicVBO chunk;
};

// A small quad of two triangles in its own colour.
struct QuadMesh
{
    uint8_t bytes[4 * 16];
    uint16_t indices[6] = { 0, 1, 2, 0, 2, 3 };
    VertexBufferData data;
    IndexBufferData indexData;

    explicit QuadMesh(int seed)
    {
        const float corners[4][3] = { { -1, -1, 0 }, { 1, -1, 0 }, { 1, 1, 0 }, { -1, 1, 0 } };
        for (int i = 0; i < 4; ++i)
        {
            memcpy(bytes + i * 16, corners[i], 12);
            // The first channel wraps at 256: seed 11 and corner 3 give 440 + 30 = 470, stored as
            // 214. The second falls from 255 to 35 over seeds 0 to 11 and so is never zero, which
            // the lit-pixel count in the test relies on.
            const uint8_t color[4] = { (uint8_t)(seed * 40 + i * 10), (uint8_t)(255 - seed * 20), (uint8_t)(i * 60), 255 };
            memcpy(bytes + i * 16 + 12, color, 4);
        }
        memset(&data, 0, sizeof(data));
        data.channels[kShaderChannelVertex] = { 0, 0, kChannelFormatFloat, 3 };
        data.channels[kShaderChannelColor] = { 0, 12, kChannelFormatColor, 4 };
        data.streams[0].channelMask = kPositionColorMask;
        data.streams[0].stride = 16;
        // Points into this object, as indexData does below.
        data.buffer = bytes;
        data.bufferSize = sizeof(bytes);
        data.vertexCount = 4;
        indexData.indices = indices;
        indexData.count = 6;
    }
};

// Runs the base fixture's tests on a device with the replaying chunk buffer, and fixes the view
// and render states so that both frames start alike.
class BatchingGL : public GfxDeviceGLTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        batchDevice = KORVA_NEW(BatchingDeviceGL, kMemGfxDevice)();
        // The base class helpers work through this pointer, so they now use the batching device
        // too.
        device = batchDevice;
        device->SetViewport(0, 0, kSize, kSize);
        Matrix4x4f ortho;
        ortho.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -10.0f, 10.0f);
        device->SetProjectionMatrix(ortho);
        device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
        device->SetBlendState(Blend(1, 0, 1, 0), 0.0f);
        device->SetDepthState(Depth(0, 0));
        device->SetRasterState(Raster(0));
        // With lighting and fog off, the vertex colours aren't altered on their way to the pixels.
        device->SetFFLighting(false, false, kColorMatDisabled);
        device->DisableFog();
    }
    void TearDown() override
    {
        KORVA_DELETE(batchDevice, kMemGfxDevice);
        // Cleared before the base teardown runs, so that it doesn't find a pointer to the device
        // just deleted.
        device = nullptr;
        GfxDeviceGLTest::TearDown();
    }

    // Reads back the whole kSize x kSize target at four bytes per pixel.
    std::vector<uint8_t> Frame()
    {
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        EXPECT_TRUE(device->CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
        return pixels;
    }

    BatchingDeviceGL* batchDevice = nullptr;
};
}

TEST_F(BatchingGL, ABatchedFrameMatchesTheMeshesDrawnOneByOne)
{
    // Twelve quads of side 0.25 on a 4 x 3 grid, some mirrored; scales and offsets are exact in binary.
    // The meshes point at their own bytes: they must not move once made.
    std::vector<QuadMesh> meshes;
    meshes.reserve(12);
    std::vector<Matrix4x4f> matrices;
    for (int i = 0; i < 12; ++i)
    {
        meshes.emplace_back(i);
        Matrix4x4f matrix = Matrix4x4f::identity;
        // Quads 0, 3, 6 and 9 get a negative x scale, which reverses the winding of their
        // triangles, so mirrored transforms are covered too.
        matrix.Get(0, 0) = (i % 3 == 0) ? -0.125f : 0.125f;
        matrix.Get(1, 1) = 0.125f;
        // Centres lie at x = -0.75, -0.25, 0.25, 0.75 and y = -0.5, 0, 0.5. A quad reaches 0.125
        // from its centre, so none overlap and the order of drawing can't affect the result.
        matrix.Get(0, 3) = -0.75f + 0.5f * (i % 4);
        matrix.Get(1, 3) = -0.5f + 0.5f * (i / 4);
        matrices.push_back(matrix);
    }
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);

    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    for (size_t i = 0; i < meshes.size(); ++i)
    {
        device->SetWorldMatrix(matrices[i].GetPtr());
        DrawTrianglesImmediate(*device, meshes[i].bytes, meshes[i].indices, 6);
    }
    // Otherwise the batched frame would begin with the last quad's matrix still set.
    device->SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    const std::vector<uint8_t> oneByOne = Frame();

    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    // Starts the counting after the first frame's draws, just before the batch is built.
    device->GetFrameStats().BeginFrameStats();
    // Room for 48 vertices and 72 indices, exactly what the twelve quads need.
    device->BeginDynamicBatching(channels, kPositionColorMask, meshes.size() * 4, meshes.size() * 6, kPrimitiveTriangles);
    for (size_t i = 0; i < meshes.size(); ++i)
        device->DynamicBatchMesh(matrices[i], meshes[i].data, 0, 4, meshes[i].indexData, 0, 6);
    device->EndDynamicBatching((TransformType)0);
    const std::vector<uint8_t> batched = Frame();

    // Twelve meshes of two triangles each, hence 12 and 24.
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().batchedCalls, 12);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().batchedTris, 24);
    // Something was drawn, and exactly the same.
    size_t lit = 0;
    // Tests the second byte of each pixel, which is zero in the cleared background and at least 35
    // in every quad.
    for (size_t p = 0; p < oneByOne.size(); p += 4)
        lit += oneByOne[p + 1] != 0 ? 1 : 0;
    // Guards against two equally empty frames passing: it asks for more than 720 lit pixels, an
    // average above 60 per quad.
    EXPECT_GT(lit, 12u * 60u);
    size_t different = 0;
    for (size_t p = 0; p < oneByOne.size(); p += 4)
        if (memcmp(&oneByOne[p], &batched[p], 4) != 0 && different++ < 5)
            ADD_FAILURE() << "pixel " << p / 4 % kSize << ", " << p / 4 / kSize << ": " << (int)oneByOne[p] << " " << (int)oneByOne[p + 1] << " " << (int)oneByOne[p + 2] << " against " << (int)batched[p] << " " << (int)batched[p + 1] << " " << (int)batched[p + 2];
    EXPECT_EQ(different, 0u);
}
