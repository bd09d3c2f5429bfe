// A line and a trail drawn on the OpenGL device (Mesa's software rasteriser): the strip lands
// where its points are, as wide as asked, in the colours along it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "PlatformDependent/Linux/GraphicsContextEGL.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CameraObjectsTestFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/AddressSanitizer.h"

namespace
{
const int kStripViewSize = 64;

class StripDrawingGL : public WithCameraObjects<RendererFixture>
{
protected:
    void SetUp() override
    {
#if KORVA_ADDRESS_SANITIZER
        m_Skipped = true;
        GTEST_SKIP() << "OpenGL drawing tests do not run under the address sanitizer";
#endif
        RendererFixture::SetUp();
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
        ASSERT_TRUE(InitializeGfxDevice());
        GfxDevice& device = GetGfxDevice();
        device.SetViewport(0, 0, kStripViewSize, kStripViewSize);
        Matrix4x4f ortho;
        ortho.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -10.0f, 10.0f);
        device.SetProjectionMatrix(ortho);
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        // No culling (the strip's winding alternates), no depth test, no blending.
        GfxRasterState raster;
        memset(&raster, 0, sizeof(raster));
        device.SetRasterState(device.CreateRasterState(raster));
        GfxDepthState depth;
        memset(&depth, 0, sizeof(depth));
        device.SetDepthState(device.CreateDepthState(depth));
        GfxBlendState blend;
        memset(&blend, 0, sizeof(blend));
        blend.srcBlend = blend.srcBlendAlpha = 1;
        blend.renderTargetWriteMask = 15;
        device.SetBlendState(device.CreateBlendState(blend), 0.0f);
        device.SetFFLighting(false, false, kColorMatDisabled);
        device.DisableFog();
        const float black[4] = { 0, 0, 0, 1 };
        device.Clear(1 | 2, black, 1.0f, 0);
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);

        // A camera at the origin looking down +z: its world-to-camera flip of z is undone by the
        // draw's world matrix, so strips in front of it land at their world points under the
        // fixture's projection. (Points in the eye's own plane would give a strip of no width.)
        GetRenderManager().SetCurrentCamera(MakeCameraObject("camera")->GetInstanceID());
    }
    void TearDown() override
    {
        if (m_Skipped)
            return;
        GetRenderManager().SetCurrentCamera(0);
        DestroyGfxDevice();
        DestroyMainContextGL();
        CleanupMasterContext();
        RendererFixture::TearDown();
    }

    std::array<int, 4> Pixel(int x, int y)
    {
        uint8_t rgba[4] = {};
        EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(x, y, 1, 1, rgba));
        return { rgba[0], rgba[1], rgba[2], rgba[3] };
    }

    Korva::GameObject* MakeOwner(const char* name)
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        return gameObject;
    }

    ChannelAssigns channels;
    bool m_Skipped = false;
};

void ExpectNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected, const char* what)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[(size_t)c], expected[(size_t)c], 3) << what << ", channel " << c;
}
}

TEST_F(StripDrawingGL, LineDrawsItsBandInItsColours)
{
    Korva::GameObject* owner = MakeOwner("line");
    LineRenderer* line = Make<LineRenderer>(kLineRendererClassID);
    line->Reset();
    owner->AddComponentInternal(line);
    line->SetVertexCount(3);
    line->SetPosition(0, Vector3f(-1, 0, 5));
    line->SetPosition(1, Vector3f(0, 0, 5));
    line->SetPosition(2, Vector3f(1, 0, 5));
    line->SetWidth(0.5f, 0.5f);
    line->SetColors(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255));
    ASSERT_NE(GetRenderManager().GetCurrentCameraPtr(), nullptr);
    line->Render(0, channels);

    // The band covers y in -0.25..0.25, pixels 24 to 39.
    ExpectNear(Pixel(32, 32), { 128, 0, 128, 255 }, "middle of the line");
    ExpectNear(Pixel(1, 32), { 251, 0, 4, 255 }, "near its start");
    ExpectNear(Pixel(32, 26), { 128, 0, 128, 255 }, "inside the band");
    ExpectNear(Pixel(32, 20), { 0, 0, 0, 255 }, "above the band");
    ExpectNear(Pixel(32, 44), { 0, 0, 0, 255 }, "below the band");
}

TEST_F(StripDrawingGL, TrailDrawsFromTheObjectToItsOldestPoint)
{
    SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
    GetTimeManager().SetCaptureFramerate(10);
    Korva::GameObject* owner = MakeOwner("trail");
    TrailRenderer* trail = Make<TrailRenderer>(kTrailRendererClassID);
    trail->Reset();
    owner->AddComponentInternal(trail);
    owner->Activate();
    trail->SetWidths(0.5f, 0.5f);
    Transform* transform = trail->GetTransform();
    transform->SetPosition(Vector3f(-0.5f, 0, 5));
    GetTimeManager().Update();
    Drain();
    transform->SetPosition(Vector3f(0.5f, 0, 5));
    GetTimeManager().Update();
    Drain();
    ASSERT_EQ(trail->GetPoints().size(), 2u);
    trail->Render(0, channels);

    // White at the object, fading (in alpha only) towards the oldest point; outside the two
    // points nothing is drawn.
    ExpectNear(Pixel(40, 32), { 255, 255, 255, 255 }, "along the ribbon");
    ExpectNear(Pixel(24, 32), { 255, 255, 255, 255 }, "near the oldest point");
    ExpectNear(Pixel(8, 32), { 0, 0, 0, 255 }, "beyond the oldest point");
    ExpectNear(Pixel(56, 32), { 0, 0, 0, 255 }, "beyond the object");
    DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kTimeManager));
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
}
