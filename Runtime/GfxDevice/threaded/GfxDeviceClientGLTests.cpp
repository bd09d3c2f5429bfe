// The client on the OpenGL device of a headless context: the same frame drawn on the direct
// device, through the client without a thread and on the render thread reads back identically.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PlatformDependent/Linux/GraphicsContextEGL.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/GfxThreadingModesGLTestFixture.h"

namespace
{

const int kFrameSize = 64;

struct FrameVertex
{
    float x, y, z;
    uint8_t rgba[4];
};

// Clockwise from the lower left, as front faces wind.
std::vector<FrameVertex> Rectangle(float x0, float y0, float x1, float y1, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return { { x0, y0, 0.0f, { r, g, b, a } }, { x0, y1, 0.0f, { r, g, b, a } }, { x1, y1, 0.0f, { r, g, b, a } }, { x1, y0, 0.0f, { r, g, b, a } } };
}

const DeviceBlendState* MakeBlend(GfxDevice& device, int src, int dst)
{
    GfxBlendState state;
    memset(&state, 0, sizeof(state));
    state.srcBlend = (uint8_t)src;
    state.dstBlend = (uint8_t)dst;
    state.srcBlendAlpha = (uint8_t)src;
    state.dstBlendAlpha = (uint8_t)dst;
    state.renderTargetWriteMask = 15;
    return device.CreateBlendState(state);
}

// A grey frame with a red buffer on the left, a green dynamic chunk at the top right, a blue
// half-transparent immediate quad across the middle and a white scissored corner.
std::vector<uint8_t> DrawFrame(GfxDevice& device)
{
    device.BeginFrame();
    device.SetViewport(0, 0, kFrameSize, kFrameSize);
    Matrix4x4f ortho;
    ortho.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -10.0f, 10.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    GfxDepthState depth;
    memset(&depth, 0, sizeof(depth));
    device.SetDepthState(device.CreateDepthState(depth));
    GfxRasterState raster;
    memset(&raster, 0, sizeof(raster));
    device.SetRasterState(device.CreateRasterState(raster));
    GfxStencilState stencil;
    memset(&stencil, 0, sizeof(stencil));
    device.SetStencilState(device.CreateStencilState(stencil), 0);
    device.SetBlendState(MakeBlend(device, 1, 0), 0.0f);
    device.SetFFLighting(false, false, kColorMatDisabled);
    device.DisableFog();
    device.DisableScissor();
    const float grey[4] = { 0.5f, 0.5f, 0.5f, 1.0f };
    device.Clear(7, grey, 1.0f, 0);

    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);

    std::vector<FrameVertex> red = Rectangle(-1.0f, -1.0f, 0.0f, 1.0f, 255, 0, 0);
    VertexBufferData vertexData;
    memset(&vertexData, 0, sizeof(vertexData));
    vertexData.channels[kShaderChannelVertex] = { 0, 0, kChannelFormatFloat, 3 };
    vertexData.channels[kShaderChannelColor] = { 0, 12, kChannelFormatColor, 1 };
    vertexData.streams[0] = { (1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 0, (uint8_t)sizeof(FrameVertex) };
    vertexData.buffer = reinterpret_cast<uint8_t*>(red.data());
    vertexData.bufferSize = (uint32_t)(red.size() * sizeof(FrameVertex));
    vertexData.vertexCount = (uint32_t)red.size();
    const uint16_t quad[6] = { 0, 1, 2, 0, 2, 3 };
    VBO* buffer = device.CreateVBO();
    buffer->UpdateVertexData(vertexData);
    buffer->UpdateIndexData(IndexBufferData { quad, 6 });
    buffer->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);

    DynamicVBO& dynamic = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (dynamic.GetChunk((1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 4, 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices))
    {
        const std::vector<FrameVertex> green = Rectangle(0.0f, 0.0f, 1.0f, 1.0f, 0, 255, 0);
        memcpy(vertices, green.data(), green.size() * sizeof(FrameVertex));
        memcpy(indices, quad, sizeof(quad));
        dynamic.ReleaseChunk(4, 6);
        dynamic.DrawChunk(channels);
    }

    device.SetBlendState(MakeBlend(device, 5, 10), 0.0f);
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(0.0f, 0.0f, 1.0f, 0.5f);
    device.ImmediateVertex(-0.5f, -0.25f, 0.0f);
    device.ImmediateVertex(0.5f, -0.25f, 0.0f);
    device.ImmediateVertex(0.5f, 0.25f, 0.0f);
    device.ImmediateVertex(-0.5f, 0.25f, 0.0f);
    device.ImmediateEnd();

    device.SetScissorRect(56, 0, 8, 8);
    const float white[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    device.Clear(1, white, 1.0f, 0);
    device.DisableScissor();
    device.EndFrame();

    std::vector<uint8_t> pixels(kFrameSize * kFrameSize * 4, 0);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
    device.PresentFrame();
    device.DeleteVBO(buffer);
    device.FinishRendering();
    return pixels;
}

const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int x, int y)
{
    return pixels.data() + (y * kFrameSize + x) * 4;
}
}

using GfxDeviceClientGL = GfxThreadingModesGLTest;

TEST_F(GfxDeviceClientGL, AFrameOnTheRenderThreadReadsBackAsOnTheDirectDevice)
{
    std::vector<uint8_t> expected;
    for (const GfxThreadingModeCase& mode : kGfxThreadingModeCases)
    {
        StartDevice(mode);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(GetGfxThreadingMode(), mode.forced) << mode.name;
        if (mode.forced != kGfxThreadingModeDirect)
        {
            GfxDeviceClient& client = static_cast<GfxDeviceClient&>(GetGfxDevice());
            EXPECT_EQ(client.GetGfxDeviceWorker()->HasRenderThread(), mode.renderThread) << mode.name;
            EXPECT_EQ(IsRealGfxDeviceThreadOwner(), !mode.renderThread) << mode.name;
        }
        const std::vector<uint8_t> pixels = DrawFrame(GetGfxDevice());
        // A second frame after a present: the context stays where it was handed.
        const std::vector<uint8_t> again = DrawFrame(GetGfxDevice());
        EXPECT_EQ(pixels, again) << mode.name;
        if (expected.empty())
        {
            expected = pixels;
            const uint8_t* left = Pixel(pixels, 8, 8);
            const uint8_t* topRight = Pixel(pixels, 40, 48);
            const uint8_t* middle = Pixel(pixels, 24, 32);
            const uint8_t* corner = Pixel(pixels, 60, 4);
            const uint8_t* bottomRight = Pixel(pixels, 40, 8);
            EXPECT_EQ(left[0], 255);
            EXPECT_EQ(left[1], 0);
            EXPECT_EQ(topRight[1], 255);
            EXPECT_NEAR(middle[0], 128, 1);
            EXPECT_NEAR(middle[2], 128, 1);
            EXPECT_EQ(corner[0], 255);
            EXPECT_EQ(corner[1], 255);
            EXPECT_NEAR(bottomRight[0], 128, 1);
        }
        else
        {
            EXPECT_TRUE(pixels == expected) << mode.name;
        }
        StopDevice();
    }
}
