// Tests of the LayerMask and SystemInfo internal calls as scripts call them: layer names in and
// out of range, the machine's facts, the render-texture answers with render textures on and off,
// the fill-rate table, and the device strings of Mesa's software renderer.
#include "bindings/BindingTestEnvironment.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "PlatformDependent/Linux/CGLContexts.h"
#include "PlatformDependent/Linux/GLExtensions.h"
#include "PlatformDependent/Linux/GraphicsContextGL.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The capability record as the test leaves it is put back afterwards.
class SystemInfoBindings : public testing::Test
{
protected:
    void SetUp() override { m_SavedCaps = gGraphicsCaps; }
    void TearDown() override
    {
        gGraphicsCaps = m_SavedCaps;
        RenderTexture::SetEnabled(true);
    }

    GraphicsCaps m_SavedCaps;
};

class SystemInfoBindingsGL : public SystemInfoBindings
{
};
}

TEST(LayerMaskBindings, NamesOfLayersInRangeAndNumbersOfKnownNames)
{
    LogRecorder log;
    EXPECT_EQ("zero=Default;unnamed=;past=;negative=;default=0;unknown=-1;null=-1", CallBindingCaseText("SystemInfoCases", "Layers"));
    int outOfBounds = 0;
    for (const LogRecorder::Entry& entry : log.Entries())
        outOfBounds += entry.message.rfind("Layer index out of bounds", 0) == 0 ? 1 : 0;
    EXPECT_EQ(2, outOfBounds) << "32 and -1";
}

TEST_F(SystemInfoBindings, MachineFactsComeFromTheSystem)
{
    struct utsname names;
    ASSERT_EQ(0, uname(&names));
    const std::string machine = CallBindingCaseText("SystemInfoCases", "Machine");
    const std::string expected = "os=" + systeminfo::GetOperatingSystem() + ";processor=" + systeminfo::GetProcessorType()
        + ";processors=" + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + ";memory=" + std::to_string(systeminfo::GetPhysicalMemoryMB())
        + ";id=" + systeminfo::GetDeviceUniqueIdentifier() + ";name=" + names.nodename + ";model=" + systeminfo::GetDeviceModel()
        + ";accelerometer=false;gyroscope=false;location=false;vibration=false;type=Desktop";
    EXPECT_EQ(expected, machine);
    EXPECT_TRUE(std::regex_search(machine, std::regex(";id=[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12};"))) << machine;
    EXPECT_EQ(machine, CallBindingCaseText("SystemInfoCases", "Machine")) << "the same on every call";
}

TEST_F(SystemInfoBindings, WithRenderTexturesOffNoFormatIsSupportedAndNoTargetIsCounted)
{
    GraphicsCaps& caps = gGraphicsCaps;
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    caps.shaderLevel = 30;
    caps.npot = caps.npotRT = 2;
    caps.maxMRTs = 4;
    for (int format = 0; format < kGraphicsCapsRenderTextureFormatCount; ++format)
        caps.supportsRenderTextureFormat[format] = format != 5;
    RenderTexture::SetEnabled(true);
    // Format numbers outside the device's table are never supported.
    EXPECT_EQ("renderTextures=true;targets=4;cubemaps=true;imageEffects=true;shadows=true;formats=01111101111111111111110",
        CallBindingCaseText("SystemInfoCases", "RenderTargets"));

    RenderTexture::SetEnabled(false);
    EXPECT_EQ("renderTextures=false;targets=0;cubemaps=false;imageEffects=false;shadows=false;formats=00000000000000000000000",
        CallBindingCaseText("SystemInfoCases", "RenderTargets"));

    // Without the depth format there are no shadows.
    RenderTexture::SetEnabled(true);
    caps.supportsRenderTextureFormat[1] = false;
    EXPECT_EQ("renderTextures=true;targets=4;cubemaps=true;imageEffects=true;shadows=false;formats=01011101111111111111110",
        CallBindingCaseText("SystemInfoCases", "RenderTargets"));
}

TEST_F(SystemInfoBindings, FillRateComesFromTheTableOfKnownCards)
{
    const struct
    {
        const char* card;
        int vendorID;
        int deviceID;
        int fillrate;
    } cases[] = {
        { "listed", 0x10de, 0x29, 300 },
        { "unlisted device", 0x10de, 0x9999, -1 },
        { "unlisted vendor", 0x1234, 0x29, -1 },
        { "unknown", 0, 0, -1 },
    };
    for (const auto& row : cases)
    {
        gGraphicsCaps.vendorID = row.vendorID;
        gGraphicsCaps.rendererID = row.deviceID;
        const std::string graphics = CallBindingCaseText("SystemInfoCases", "Graphics");
        EXPECT_NE(std::string::npos, graphics.find(Format(";id=%d;vendorID=%d;", row.deviceID, row.vendorID))) << row.card << ": " << graphics;
        EXPECT_NE(std::string::npos, graphics.find(Format(";fillrate=%d;", row.fillrate))) << row.card << ": " << graphics;
    }
}

TEST_F(SystemInfoBindingsGL, DeviceStringsAreTheSoftwareRenderersAndTheVersionIsFixedUp)
{
    ASSERT_TRUE(SelectGLContextBacking(&GetEGLContextBacking()));
    GraphicsContextHandle context = MakeNewContext(64, 64);
    ASSERT_TRUE(context.IsValid());
    SetMainGraphicsContext(context);
    ASSERT_TRUE(ActivateGraphicsContext(context));
    InitGLExtensions();
    gGraphicsCaps.InitGL();

    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    EXPECT_NE(std::string::npos, renderer.find("llvmpipe")) << renderer;
    int major = 0, minor = 0;
    ParseGLVersion(version.c_str(), major, minor);
    // llvmpipe reports no PCI card: no IDs and no fill rate.
    EXPECT_EQ("memory=64;name=" + renderer + ";vendor=" + vendor + ";id=0;vendorID=0;version=" + Format("OpenGL %d.%d [%s]", major, minor, version.c_str())
            + ";shaderLevel=" + std::to_string(gGraphicsCaps.shaderLevel) + ";fillrate=-1;maxTextureSize=" + std::to_string(maxTextureSize)
            + ";npot=2;3d=true;compute=false;instancing=false;stencil=" + (gGraphicsCaps.hasStencil ? "true" : "false") + ";vertexPrograms=true",
        CallBindingCaseText("SystemInfoCases", "Graphics"));
    EXPECT_EQ(30, gGraphicsCaps.shaderLevel);

    DestroyMainContextGL();
    CleanupMasterContext();
    SelectGLContextBacking(nullptr);
}
