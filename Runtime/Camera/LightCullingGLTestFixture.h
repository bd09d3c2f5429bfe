// Test support for the lighting tests that draw on the OpenGL device: the light culling fixture
// with the real device in place of the recording one (direct, a square viewport of the test's
// size, no fog or scissor, the shader library started, the global keywords put back after), and
// the unit cube drawn in immediate mode.
#pragma once

#include <gtest/gtest.h>

#include "PlatformDependent/Linux/GraphicsContextEGL.h"
#include "Runtime/Camera/LightCullingTestFixture.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Utilities/AddressSanitizer.h"

// The cube -0.5..0.5 as six quads with their outward normals, through whatever pass is set.
inline void DrawImmediateUnitCube(GfxDevice& device)
{
    device.ImmediateBegin(kPrimitiveQuads);
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float side : { -0.5f, 0.5f })
        {
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            const float corners[4][2] = { { -0.5f, -0.5f }, { 0.5f, -0.5f }, { 0.5f, 0.5f }, { -0.5f, 0.5f } };
            for (const auto& corner : corners)
            {
                float normal[3] = { 0.0f, 0.0f, 0.0f };
                normal[axis] = side * 2.0f;
                float position[3];
                position[axis] = side;
                position[u] = corner[0];
                position[v] = corner[1];
                device.ImmediateNormal(normal[0], normal[1], normal[2]);
                device.ImmediateVertex(position[0], position[1], position[2]);
            }
        }
    }
    device.ImmediateEnd();
}

class LightCullingGLFixture : public LightCullingFixture
{
protected:
    explicit LightCullingGLFixture(int frameSize) : m_FrameSize(frameSize) {}

    // A derived SetUp goes on only when the device started (IsStarted).
    void SetUp() override
    {
        LightCullingFixture::SetUp();
#if KORVA_ADDRESS_SANITIZER
        // Mesa's compiled shaders keep blocks past exit that the leak checker reports.
        GTEST_SKIP() << "OpenGL drawing tests do not run under the address sanitizer";
#endif
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
        ASSERT_TRUE(InitializeGfxDevice());
        m_Started = true;
        gl = static_cast<GfxDeviceGL*>(&GetGfxDevice());
        gl->SetViewport(0, 0, m_FrameSize, m_FrameSize);
        gl->DisableFog();
        gl->DisableScissor();
        Tintcraft::InitTintcraft();
        m_SavedKeywords = g_ShaderKeywords;
    }

    // A derived TearDown releases what it made on the device first, then calls this.
    void TearDown() override
    {
        if (m_Started)
        {
            DestroyGfxDevice();
            DestroyMainContextGL();
            CleanupMasterContext();
        }
        LightCullingFixture::TearDown();
    }

    bool IsStarted() const { return m_Started; }
    void RestoreKeywords() { g_ShaderKeywords = m_SavedKeywords; }

    GfxDeviceGL* gl = nullptr;

private:
    const int m_FrameSize;
    bool m_Started = false;
    ShaderKeywordSet m_SavedKeywords;
};
