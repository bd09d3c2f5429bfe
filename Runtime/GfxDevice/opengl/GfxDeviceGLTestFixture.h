// The OpenGL device's tests share this fixture: a device on the headless main context, a 64 x 64
// viewport with an orthographic projection over -1..1, state objects for the common cases,
// immediate quads and pixel readback.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "PlatformDependent/Linux/GraphicsContextEGL.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Utilities/AddressSanitizer.h"

class GfxDeviceGLTest : public testing::Test
{
protected:
    static const int kSize = 64;
    bool m_Skipped = false;

    void SetUp() override
    {
#if KORVA_ADDRESS_SANITIZER
        // Mesa's compiled shaders keep blocks past exit that the leak checker reports; the
        // address-sanitizer build leaves the drawing tests to the plain and thread builds.
        m_Skipped = true;
        GTEST_SKIP() << "OpenGL drawing tests do not run under the address sanitizer";
#endif
        // The tests call GL themselves: the device is the GL device on this thread.
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
        ASSERT_TRUE(InitializeGfxDevice());
        UseCurrentDevice();
    }

    // The fixture's viewport, projection and states on the current device, as after a device is
    // made again.
    void UseCurrentDevice()
    {
        device = static_cast<GfxDeviceGL*>(&GetGfxDevice());
        device->SetViewport(0, 0, kSize, kSize);
        Matrix4x4f ortho;
        ortho.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -10.0f, 10.0f);
        device->SetProjectionMatrix(ortho);
        device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
        device->SetBlendState(Blend(1, 0, 1, 0), 0.0f);
        device->SetDepthState(Depth(0, 0));
        device->SetRasterState(Raster(0));
        device->SetStencilState(Stencil(false, 8, 0, 0), 0);
        device->SetFFLighting(false, false, kColorMatDisabled);
        device->DisableFog();
        device->DisableScissor();
    }

    void TearDown() override
    {
        if (m_Skipped)
            return;
        DestroyGfxDevice();
        DestroyMainContextGL();
        CleanupMasterContext();
    }

    const DeviceBlendState* Blend(int src, int dst, int srcAlpha, int dstAlpha, int alphaTest = 0, int writeMask = 15, int op = 0, int opAlpha = 0)
    {
        GfxBlendState state;
        memset(&state, 0, sizeof(state));
        state.srcBlend = (uint8_t)src;
        state.dstBlend = (uint8_t)dst;
        state.srcBlendAlpha = (uint8_t)srcAlpha;
        state.dstBlendAlpha = (uint8_t)dstAlpha;
        state.alphaTest = (uint8_t)alphaTest;
        state.renderTargetWriteMask = (uint8_t)writeMask;
        state.blendOp = (uint8_t)op;
        state.blendOpAlpha = (uint8_t)opAlpha;
        return device->CreateBlendState(state);
    }

    const DeviceDepthState* Depth(int func, int write)
    {
        GfxDepthState state;
        memset(&state, 0, sizeof(state));
        state.depthFunc = (uint8_t)func;
        state.depthWrite = (uint8_t)write;
        return device->CreateDepthState(state);
    }

    // One function and pass operation for both faces; failures keep the value.
    const DeviceStencilState* Stencil(bool enable, int func, int passOp, int writeMask)
    {
        GfxStencilState state;
        memset(&state, 0, sizeof(state));
        state.stencilEnable = enable;
        state.readMask = 255;
        state.writeMask = (uint8_t)writeMask;
        state.stencilFuncFront = state.stencilFuncBack = (uint8_t)func;
        state.stencilPassOpFront = state.stencilPassOpBack = (uint8_t)passOp;
        return device->CreateStencilState(state);
    }

    const DeviceRasterState* Raster(int cullMode)
    {
        GfxRasterState state;
        memset(&state, 0, sizeof(state));
        state.cullMode = cullMode;
        return device->CreateRasterState(state);
    }

    void ClearTo(float r, float g, float b, float a)
    {
        const float color[4] = { r, g, b, a };
        device->Clear(1 | 2 | 4, color, 1.0f, 0);
    }

    // A quad wound clockwise on screen (a front face) with a normal towards the viewer, texture
    // coordinates running along x and y; colour per vertex when given. Swapping x0 and x1 turns
    // it into a back face.
    void DrawQuad(float x0, float y0, float x1, float y1, float z, const float* color = nullptr, bool texCoords = false)
    {
        device->ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = { { x0, y0 }, { x0, y1 }, { x1, y1 }, { x1, y0 } };
        const float uv[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
        for (int i = 0; i < 4; ++i)
        {
            if (color != nullptr)
                device->ImmediateColor(color[0], color[1], color[2], color[3]);
            device->ImmediateNormal(0.0f, 0.0f, 1.0f);
            if (texCoords)
                device->ImmediateTexCoordAll(uv[i][0], uv[i][1], 0.0f);
            device->ImmediateVertex(corners[i][0], corners[i][1], z);
        }
        device->ImmediateEnd();
    }

    std::array<int, 4> Pixel(int x, int y)
    {
        uint8_t rgba[4] = {};
        EXPECT_TRUE(device->CaptureScreenshot(x, y, 1, 1, rgba));
        return { rgba[0], rgba[1], rgba[2], rgba[3] };
    }

    // The pixel against colour components in 0..1, within one step per channel.
    void ExpectPixel(int x, int y, float r, float g, float b, float a, const char* what)
    {
        const std::array<int, 4> actual = Pixel(x, y);
        const float expected[4] = { r, g, b, a };
        for (int c = 0; c < 4; ++c)
        {
            const float clamped = expected[c] < 0.0f ? 0.0f : expected[c] > 1.0f ? 1.0f : expected[c];
            EXPECT_NEAR(actual[c], clamped * 255.0f, 1.01f) << what << ", channel " << c << " at (" << x << ", " << y << ")";
        }
    }

    // A 1 x 1 texture of one colour, mapped to a new texture identifier, point-sampled.
    TextureID MakeTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        const TextureID texture = device->CreateTextureID();
        device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, kTexColorSpaceLinear);
        const uint8_t texel[4] = { r, g, b, a };
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        // Binding enabled texturing on unit 0; draws that want it enable it themselves.
        device->UnbindObjects();
        return texture;
    }

    GfxDeviceGL* device = nullptr;
};
