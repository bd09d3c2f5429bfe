// The OpenGL device that the drawing benchmarks share, made by whichever of them runs first, and
// the 64 x 64 view over -1..1 that each of them draws into.
#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"

namespace BenchmarkGL
{
// Draws go straight to the device on this thread; false without a context.
inline bool StartDevice()
{
    g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
    return IsGfxDevice() || InitializeGfxDevice();
}

// Forgets the state another benchmark left, then sets the view.
inline GfxDevice& UseView()
{
    GfxDevice& device = GetGfxDevice();
    device.InvalidateState();
    device.SetViewport(0, 0, 64, 64);
    Matrix4x4f projection;
    projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -10.0f, 10.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    return device;
}
}
