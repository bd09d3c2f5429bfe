// The current device and its creation: the OpenGL device is created directly (this player runs
// no render thread yet), whatever threading mode the options ask for.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Utilities/Argv.h"

bool g_ForceGLRefDevice = false;

namespace
{
GfxDevice* gGfxDevice = nullptr;
// The device InitializeGfxDevice made and DestroyGfxDevice frees; a device a caller installed
// with SetGfxDevice stays the caller's.
GfxDevice* gOwnedGfxDevice = nullptr;
int gGfxThreadingMode = 3;
}

GfxDevice& GetGfxDevice()
{
    return *gGfxDevice;
}

GfxDevice& GetRealGfxDevice()
{
    return *gGfxDevice;
}

bool IsGfxDevice()
{
    return gGfxDevice != nullptr;
}

void SetGfxDevice(GfxDevice* device)
{
    gGfxDevice = device;
}

void ParseGfxDeviceArgs()
{
    if (HasARGV("force-gfx-direct"))
        gGfxThreadingMode = 0;
    else if (HasARGV("force-gfx-st"))
        gGfxThreadingMode = 2;
    else if (HasARGV("force-gfx-mt"))
        gGfxThreadingMode = 1;
}

int GetGfxThreadingMode()
{
    return gGfxThreadingMode;
}

void SetGraphicsBatchMode(bool)
{
}

bool InitializeGfxDevice()
{
    GfxDevice* device = CreateGLGfxDevice();
    gOwnedGfxDevice = device;
    SetGfxDevice(device);
    GetGraphicsCaps().SharedCapsPostInitialize();
    return device != nullptr;
}

void DestroyGfxDevice()
{
    if (gGfxDevice == gOwnedGfxDevice)
        gGfxDevice = nullptr;
    if (gOwnedGfxDevice != nullptr)
    {
        GfxDevice* device = gOwnedGfxDevice;
        gOwnedGfxDevice = nullptr;
        KORVA_DELETE(device, kMemGfxDevice);
    }
}
