// Drawing in the game view's pixels: saving and restoring the device's world, view and
// projection matrices around such a pass, and the pixel set-up itself (origin at the
// bottom-left, y up, one unit per pixel).
#pragma once

#include "Runtime/Math/Matrix4x4.h"

class GfxDevice;

class DeviceMVPMatricesState
{
public:
    DeviceMVPMatricesState();
    ~DeviceMVPMatricesState();
    DeviceMVPMatricesState(const DeviceMVPMatricesState&) = delete;
    DeviceMVPMatricesState& operator=(const DeviceMVPMatricesState&) = delete;

private:
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// Viewport over the whole screen, an orthographic projection of its pixels, identity view and
// world matrices.
void SetupPixelCorrectCoordinates();
