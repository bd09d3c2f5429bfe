// Tests that draw the same frames on the OpenGL device in each threading mode share this fixture:
// the modes in the order they run, a device started in one, and a teardown that leaves no
// device, context or forced mode behind.
#pragma once

#include <gtest/gtest.h>

#include "PlatformDependent/Linux/GraphicsContextGL.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/AddressSanitizer.h"

struct GfxThreadingModeCase
{
    const char* name;
    GfxThreadingMode forced;
    bool renderThread;
};

// Direct first: the tests compare the other modes' frames with its frames.
inline const GfxThreadingModeCase kGfxThreadingModeCases[] = {
    { "direct", kGfxThreadingModeDirect, false },
    { "client without thread", kGfxThreadingModeNonThreaded, false },
    { "render thread", kGfxThreadingModeThreaded, true },
};

class GfxThreadingModesGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
#if KORVA_ADDRESS_SANITIZER
        // As the other drawing tests: Mesa's compiled shaders leave blocks the leak checker reports.
        GTEST_SKIP() << "OpenGL drawing tests do not run under the address sanitizer";
#endif
    }
    void TearDown() override
    {
        StopDevice();
        g_ForcedGfxThreadingMode = kGfxThreadingModeAutoDetect;
    }
    void StartDevice(const GfxThreadingModeCase& mode)
    {
        g_ForcedGfxThreadingMode = mode.forced;
        ASSERT_TRUE(InitializeGfxDevice()) << mode.name;
    }
    void StopDevice()
    {
        DestroyGfxDevice();
        DestroyMainContextGL();
        CleanupMasterContext();
    }
};
