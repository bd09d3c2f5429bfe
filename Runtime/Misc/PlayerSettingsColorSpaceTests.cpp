// The player settings decide the active colour space: linear only where they ask for it and
// the device reads and writes sRGB; -1 while no settings exist.
#include "Runtime/Misc/PlayerSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ColorSpaceConversion.h"

namespace
{
// A device with the given extensions, for as long as the test runs: an earlier test's real
// device may have left its own.
class DeviceExtensions
{
public:
    explicit DeviceExtensions(const char* extensions) : m_Saved(GetGraphicsCaps().extensions) { GetGraphicsCaps().extensions = extensions; }
    ~DeviceExtensions() { GetGraphicsCaps().extensions = m_Saved; }

private:
    std::string m_Saved;
};
}

TEST(ColorSpaceConversion, ActiveSpaceFollowsThePlayerSettingsAndTheDevice)
{
    ASSERT_EQ(GetPlayerSettingsPtr(), nullptr);
    const ColorRGBAf color(0.5f, 0.25f, 1.5f, 0.5f);
    EXPECT_EQ(GetActiveColorSpace(), -1);
    EXPECT_EQ(GammaToActiveColorSpace(color), color);

    PlayerSettings settings(kMemBaseObject, kCreateOnMainThread);
    settings.SetUsePlayerLog(false);
    settings.m_ActiveColorSpace = kLinearColorSpace;
    // Linear needs a device with sRGB reads and writes.
    {
        DeviceExtensions device(" GL_ARB_framebuffer_sRGB ");
        EXPECT_EQ(GetActiveColorSpace(), kGammaColorSpace);
        EXPECT_EQ(ActiveToGammaColorSpace(color), color);
    }
    {
        DeviceExtensions device(" GL_EXT_texture_sRGB GL_ARB_framebuffer_sRGB ");
        EXPECT_EQ(GetActiveColorSpace(), kLinearColorSpace);
        const ColorRGBAf linear = GammaToActiveColorSpace(color);
        EXPECT_EQ(linear, ColorRGBAf(GammaToLinearSpace(0.5f), GammaToLinearSpace(0.25f), GammaToLinearSpace(1.5f), 0.5f));
        const ColorRGBAf gamma = ActiveToGammaColorSpace(color);
        EXPECT_EQ(gamma, ColorRGBAf(LinearToGammaSpace(0.5f), LinearToGammaSpace(0.25f), LinearToGammaSpace(1.5f), 0.5f));

        settings.m_ActiveColorSpace = kGammaColorSpace;
        EXPECT_EQ(GetActiveColorSpace(), kGammaColorSpace);
        EXPECT_EQ(GammaToActiveColorSpace(color), color);
    }
}
