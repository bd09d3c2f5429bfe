// Test support for the renderers that draw strips through the device's dynamic vertex buffer
// (lines and trails): the renderer fixture drawing on a recording device of the test's own, and a
// current camera at the origin.
#pragma once

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraObjectsTestFixture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Transform.h"

template<class Device>
class StripRendererTest : public WithCameraObjects<RendererFixture>
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(0);
        SetGfxDevice(nullptr);
        RendererFixture::TearDown();
    }

    // A camera at the origin on a game object of its own, current for the render manager.
    Camera* MakeCurrentCamera()
    {
        Camera* camera = MakeCameraObject("camera");
        GetRenderManager().SetCurrentCamera(camera->GetInstanceID());
        return camera;
    }

    Device device;
    ChannelAssigns channels;
};
