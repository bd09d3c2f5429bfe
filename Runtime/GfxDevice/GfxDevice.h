// The graphics device interface every renderer draws through, the one current device, and its
// creation from the player's start-up. The OpenGL device (opengl/) is the only real device.
#pragma once

enum GfxDeviceRenderer
{
    kGfxRendererOpenGL = 0
};

// Frame statistics of the device: the frames begun and ended since the last reset.
struct GfxDeviceStats
{
    int framesBegun = 0;
    int statsFrames = 0;
    bool inStatsFrame = false;
};

class GfxDevice
{
public:
    enum PresentMode
    {
        kPresentBeforeUpdate = 0,
        kPresentAfterDraw = 1
    };

    virtual ~GfxDevice() {}

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }

    virtual PresentMode GetPresentMode() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual bool IsValidState() = 0;
    // True when the device could be restored.
    virtual bool HandleInvalidState() = 0;
    virtual void InvalidateState() {}
    // Waits for all submitted rendering.
    virtual void FinishRendering() = 0;

    virtual void ResetFrameStats() { m_Stats.framesBegun = 0; }
    virtual void BeginFrameStats() { m_Stats.inStatsFrame = true; }
    virtual void EndFrameStats() { m_Stats.inStatsFrame = false; }
    virtual void SynchronizeStats() { ++m_Stats.statsFrames; }

    bool IsInsideFrame() const { return m_InsideFrame; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }

protected:
    explicit GfxDevice(GfxDeviceRenderer renderer) : m_Renderer(renderer) {}

    GfxDeviceRenderer m_Renderer;
    bool m_InsideFrame = false;
    GfxDeviceStats m_Stats;
};

// The current device; null until InitializeGfxDevice made one.
GfxDevice& GetGfxDevice();
GfxDevice& GetRealGfxDevice();
bool IsGfxDevice();
// Makes the device current (null clears it); the caller keeps ownership only of a device it did
// not get from InitializeGfxDevice.
void SetGfxDevice(GfxDevice* device);

// Reads "force-gfx-direct", "force-gfx-st" and "force-gfx-mt"; the first match wins.
void ParseGfxDeviceArgs();
// 0 direct, 1 threaded client, 2 single-threaded client, 3 not forced.
int GetGfxThreadingMode();
void SetGraphicsBatchMode(bool batchmode);

// Creates the OpenGL device and makes it current; false when none could be made.
bool InitializeGfxDevice();
void DestroyGfxDevice();

// Set by the option "force-gl-ref": the reference (software) renderer is asked for.
extern bool g_ForceGLRefDevice;
