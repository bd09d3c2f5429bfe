// The OpenGL device: draws into the main OpenGL context and presents at the start of the next
// frame. Only what start-up and an empty frame need is here so far.
#pragma once

#include "PlatformDependent/Linux/GraphicsContextEGL.h"
#include "Runtime/GfxDevice/GfxDevice.h"

class GfxDeviceGL : public GfxDevice
{
public:
    explicit GfxDeviceGL(GraphicsContextHandle context);
    ~GfxDeviceGL() override;

    PresentMode GetPresentMode() override { return kPresentBeforeUpdate; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override { return m_Valid; }
    bool HandleInvalidState() override;
    void InvalidateState() override { m_Valid = false; }
    void FinishRendering() override;

private:
    GraphicsContextHandle m_Context;
    bool m_Valid;
};

// Makes the main context (and the master context), reads the capabilities from it and returns
// the device; null, logged, when no context can be made.
GfxDevice* CreateGLGfxDevice();
