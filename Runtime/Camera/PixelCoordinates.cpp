// The pixel set-up reads the screen's size from the screen manager.
#include "Runtime/Camera/PixelCoordinates.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"

// Copies the device's three matrices for the destructor to put back, so an instance must outlive
// the drawing that changes them. The viewport is not saved.
DeviceMVPMatricesState::DeviceMVPMatricesState()
{
    const GfxDevice& device = GetGfxDevice();
    m_World = Matrix4x4f(device.GetWorldMatrix());
    m_View = Matrix4x4f(device.GetViewMatrix());
    m_Projection = Matrix4x4f(device.GetProjectionMatrix());
}

DeviceMVPMatricesState::~DeviceMVPMatricesState()
{
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(m_View.GetPtr());
    device.SetWorldMatrix(m_World.GetPtr());
    device.SetProjectionMatrix(m_Projection);
}

// Maps the unit square to the whole viewport. The world matrix is left alone, so whatever the
// caller has set still applies.
void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool noTexelOffset)
{
    GfxDevice& device = GetGfxDevice();
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    if (device.UsesHalfTexelOffset() && !noTexelOffset)
    {
        int viewport[4];
        device.GetViewport(viewport);
        // Render textures are addressed the other way up.
        const float sign = device.GetActiveRenderTexture() != nullptr ? 1.0f : -1.0f;
        // Half a pixel in unit-square terms: a viewport 200 wide gives 0.0025, so x runs from
        // 0.0025 to 1.0025. A zero extent gets no offset, which avoids dividing by zero.
        offsetX = viewport[2] != 0 ? 0.5f / (float)viewport[2] : 0.0f;
        offsetY = viewport[3] != 0 ? sign * 0.5f / (float)viewport[3] : 0.0f;
    }
    Matrix4x4f projection;
    projection.SetOrtho(offsetX, offsetX + 1.0f, offsetY, offsetY + 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

void SetupPixelCorrectCoordinates()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    const int width = screen != nullptr ? screen->GetWidth() : 0;
    const int height = screen != nullptr ? screen->GetHeight() : 0;
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(0, 0, width, height);
    Matrix4x4f projection;
    // One unit is one pixel with y growing upwards: on an 800 by 600 screen, (800, 600) is the top
    // right corner.
    projection.SetOrtho(0.0f, (float)width, 0.0f, (float)height, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    // With view and world both identity, vertex positions are read directly as pixels.
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
}
