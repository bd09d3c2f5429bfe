// Test support for GUI drawing on the OpenGL device: the shader library, the render texture pool,
// FreeType, a 64 x 64 screen and the GUI's built-in resources (with the built-in font and skin when
// the test asks for them), point-sampled textures that go when the test ends, and the frame read back
// in GUI coordinates.
#pragma once

#include <array>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIResourcesTestSupport.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

class GUIDrawingGLTest : public GfxDeviceGLTest
{
protected:
    typedef std::array<int, 4> Texel;

    explicit GUIDrawingGLTest(bool withFont, bool withSkin = false) : m_WithFont(withFont), m_WithSkin(withSkin) {}

    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        Tintcraft::InitTintcraft();
        RenderBufferManager::InitRenderBufferManager();
        // FreeType, for the built-in dynamic font.
        Font::InitializeClass();
        ScreenManager* screen = KORVA_NEW(ScreenManager, kMemManager)();
        screen->SetupScreenManagerEditor((float)kSize, (float)kSize);
        SetScreenManager(screen);
        m_Resources.Load(m_WithFont, m_WithSkin);
    }

    void TearDown() override
    {
        if (m_Skipped)
            return;
        m_Resources.Unload();
        for (int instanceID : m_Created)
            if (Object* object = Object::IDToPointer(instanceID))
                DestroySingleObject(object);
        DestroyAllShadersForTest();
        Font::CleanupClass();
        SetScreenManager(nullptr);
        RenderTexture::SetActive(nullptr);
        device->UnbindObjects();
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        GfxDeviceGLTest::TearDown();
    }

    // Destroyed when the test ends.
    template<class T>
    T* Make(int classID)
    {
        T* object = GUIResourcesTest::Produce<T>(classID);
        m_Created.push_back(object->GetInstanceID());
        return object;
    }

    // Point-sampled; colour(x, y) with y counted from the bottom row.
    template<class Colour>
    Texture2D* MakeTexture(int width, int height, Colour colour)
    {
        Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
        EXPECT_TRUE(GUIResourcesTest::FillPointSampledTexture(*texture, width, height, colour));
        return texture;
    }

    Texture2D* Solid(const ColorRGBAf& colour)
    {
        return MakeTexture(2, 2, [colour](int, int) { return colour; });
    }

    // The frame in GUI coordinates: x to the right, y down from the top row.
    std::vector<Texel> Frame()
    {
        std::vector<uint8_t> rgba((size_t)kSize * kSize * 4);
        EXPECT_TRUE(device->CaptureScreenshot(0, 0, kSize, kSize, rgba.data()));
        std::vector<Texel> frame((size_t)kSize * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const uint8_t* texel = &rgba[((size_t)(kSize - 1 - y) * kSize + x) * 4];
                frame[(size_t)y * kSize + x] = { texel[0], texel[1], texel[2], texel[3] };
            }
        return frame;
    }

    static Texel At(const std::vector<Texel>& frame, int x, int y) { return frame[(size_t)y * kSize + x]; }

    GUIResourcesFile m_Resources;
    std::vector<int> m_Created;

private:
    bool m_WithFont;
    bool m_WithSkin;
};
