// Drawing in screen space: saving and restoring the device's world, view and projection matrices
// around such a pass, the full-screen unit square projection, and the pixel set-up (origin at
// the bottom-left, y up, one unit per pixel).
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

// An orthographic projection of the unit square (0..1 on both axes) between the planes, loaded
// with an identity view matrix. A device that samples at half-texel offsets gets the square
// shifted by half a viewport pixel unless noTexelOffset is set.
void LoadFullScreenOrthoMatrix(float nearPlane = -1.0f, float farPlane = 100.0f, bool noTexelOffset = false);

// Viewport over the whole screen, an orthographic projection of its pixels, identity view and
// world matrices.
void SetupPixelCorrectCoordinates();
