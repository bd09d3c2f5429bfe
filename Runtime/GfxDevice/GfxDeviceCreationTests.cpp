// How the device comes into being: the threading options in their order, the creation flags from
// the mode, batch mode and processor count, the renderers that can be made; and on a headless
// context the client's log line, a device rebuilt in the middle of a run and the order of the
// rebuild's stages.
#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/GraphicsContextEGL.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResetCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/GfxDevice/opengl/RenderSurfaceGL.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{

// Replaces the process's command line, with "player" in the place of the program name, so the
// options start at index 1.
void SetArguments(const std::vector<const char*>& arguments)
{
    // Static, so the pointer array handed to SetupArgv still exists after this function returns.
    static std::vector<const char*> stored;
    stored = arguments;
    stored.insert(stored.begin(), "player");
    SetupArgv((int)stored.size(), stored.data());
}
}

TEST(GfxDeviceCreation, ThreadingOptionsAndMachineGiveTheModeAndFlags)
{
    // The flag values add up: 1 comes with threading and 4 with direct mode, so direct gives 5 on
    // eight processors and 4 on one. Without an option, 1 needs several processors and an
    // interactive run, while mt sets it regardless. The upper-case row shows that case does not
    // matter.
    const struct
    {
        const char* name;
        std::vector<const char*> arguments;
        int processors;
        GfxThreadingMode mode;
        unsigned int flags;
    } cases[] = {
        { "no option, one processor, interactive", {}, 1, kGfxThreadingModeAutoDetect, 0 },
        { "no option, eight processors, interactive", {}, 8, kGfxThreadingModeAutoDetect, 1 },
        { "no option, eight processors, batch mode", { "-batchmode" }, 8, kGfxThreadingModeAutoDetect, 0 },
        { "no option, eight processors, automated", { "-automated" }, 8, kGfxThreadingModeAutoDetect, 0 },
        { "mt on one processor", { "-force-gfx-mt" }, 1, kGfxThreadingModeThreaded, 1 },
        { "mt in batch mode", { "-batchmode", "-force-gfx-mt" }, 8, kGfxThreadingModeThreaded, 1 },
        { "direct beats mt", { "-force-gfx-mt", "-force-gfx-direct" }, 8, kGfxThreadingModeDirect, 5 },
        { "direct on one processor", { "-FORCE-GFX-DIRECT" }, 1, kGfxThreadingModeDirect, 4 },
        { "st beats mt", { "-force-gfx-mt", "-force-gfx-st" }, 8, kGfxThreadingModeNonThreaded, 0 },
    };
    for (const auto& row : cases)
    {
        // The mode is global and a row without options expects auto-detect, so the previous row's
        // result must be removed before parsing.
        g_ForcedGfxThreadingMode = kGfxThreadingModeAutoDetect;
        SetArguments(row.arguments);
        ParseGfxDeviceArgs();
        EXPECT_EQ(g_ForcedGfxThreadingMode, row.mode) << row.name;
        EXPECT_EQ(ComputeGfxDeviceCreationFlags(g_ForcedGfxThreadingMode, IsHumanControllingUs(), row.processors), row.flags) << row.name;
    }
    SetArguments({});
    g_ForcedGfxThreadingMode = kGfxThreadingModeAutoDetect;
}

TEST(GfxDeviceCreation, OnlyTheOpenGLRendererIsMadeAndThreadable)
{
    // Null is the answer for a renderer that cannot be made, whether or not a threadable device is
    // asked for.
    EXPECT_EQ(CreateRealGfxDevice((GfxDeviceRenderer)1, false), nullptr);
    EXPECT_EQ(CreateRealGfxDevice((GfxDeviceRenderer)7, true), nullptr);
    const struct
    {
        int renderer;
        bool threadable;
    } cases[] = { { 0, true }, { 1, true }, { 2, true }, { 3, false }, { 5, false }, { 6, true }, { 7, false } };
    // Being threadable says nothing about whether a renderer can be made: 1 is threadable here,
    // yet creating it above gave null.
    for (const auto& row : cases)
        EXPECT_EQ(IsThreadableGfxDevice((GfxDeviceRenderer)row.renderer), row.threadable) << row.renderer;
    EXPECT_GE(systeminfo::GetProcessorCount(), 1);
}

// There is no SetUp: each test picks its threading mode and then makes the device itself. TearDown
// also runs after a failed ASSERT, so the next test starts with no device, no arguments and
// auto-detect.
class GfxDeviceCreationGL : public testing::Test
{
protected:
    void TearDown() override
    {
        // The device goes before the contexts, because releasing its GL objects needs one.
        DestroyGfxDevice();
        DestroyMainContextGL();
        CleanupMasterContext();
        SetArguments({});
        g_ForcedGfxThreadingMode = kGfxThreadingModeAutoDetect;
    }

    // A red quad on the left half over a grey clear, read back as 64 x 64 pixels.
    std::vector<uint8_t> DrawFrame()
    {
        GfxDevice& device = GetGfxDevice();
        device.BeginFrame();
        device.SetViewport(0, 0, 64, 64);
        Matrix4x4f ortho;
        // Maps -1..1 onto the 64 pixel viewport, so the quad from x = -1 to 0 covers columns 0 to
        // 31.
        ortho.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f);
        device.SetProjectionMatrix(ortho);
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        const float grey[4] = { 0.5f, 0.5f, 0.5f, 1.0f };
        device.Clear(7, grey, 1.0f, 0);
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateColor(1.0f, 0.0f, 0.0f, 1.0f);
        device.ImmediateVertex(-1.0f, -1.0f, 0.0f);
        device.ImmediateVertex(0.0f, -1.0f, 0.0f);
        device.ImmediateVertex(0.0f, 1.0f, 0.0f);
        device.ImmediateVertex(-1.0f, 1.0f, 0.0f);
        device.ImmediateEnd();
        device.EndFrame();
        std::vector<uint8_t> pixels(64 * 64 * 4, 0);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, 64, 64, pixels.data()));
        return pixels;
    }

    // A member, so it is already capturing when the test body creates the device.
    TestLogCapture m_Log;
};

TEST_F(GfxDeviceCreationGL, TheClientLogsItsModeAndADirectDeviceLogsNothing)
{
    SetArguments({ "-batchmode" });
    ParseGfxDeviceArgs();
    ASSERT_TRUE(InitializeGfxDevice());
    EXPECT_TRUE(m_Log.Contains("GfxDevice: creating device client; threaded=0\n"));
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeNonThreaded);
    // The second half needs a device made from new arguments, so the first one is destroyed here.
    DestroyGfxDevice();

    // Removes the first client's line, which would otherwise make the check for its absence fail.
    m_Log.Clear();
    SetArguments({ "-force-gfx-direct" });
    ParseGfxDeviceArgs();
    ASSERT_TRUE(InitializeGfxDevice());
    EXPECT_FALSE(m_Log.Contains("creating device client"));
    EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererOpenGL);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
}

TEST_F(GfxDeviceCreationGL, AFrameDrawnBeforeAndAfterRecreationReadsBackTheSame)
{
    g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
    ASSERT_TRUE(InitializeGfxDevice());
    const std::vector<uint8_t> before = DrawFrame();
    // Row 32, column 10, red channel: inside the quad, so full red. Column 50 in the next check
    // lies on the grey clear, where 0.5 is stored as 128.
    EXPECT_EQ(before[(32 * 64 + 10) * 4 + 0], 255);
    EXPECT_EQ(before[(32 * 64 + 50) * 4 + 0], 128);
    // A planted value: if it is gone afterwards, the rebuild filled in the capabilities again and
    // did not keep the old ones.
    GetGraphicsCaps().maxTexUnits = 99;

    RecreateGfxDevice();
    ASSERT_TRUE(IsGfxDevice());
    EXPECT_NE(GetGraphicsCaps().maxTexUnits, 99);
    EXPECT_TRUE(GetGraphicsCaps().isDeviceMade);
    const std::vector<uint8_t> after = DrawFrame();
    EXPECT_EQ(before, after);
}

namespace
{
// What a stage saw of the device when it ran.
struct ResetStep
{
    int stage;
    bool hasDevice;
    // Tells the old device from the new one; that a device exists would not show which one it is.
    uint32_t deviceGeneration;
};
std::vector<ResetStep> gResetSteps;

// The callbacks take no argument, so the stage number is compiled into a separate function for
// each stage.
template<int stage>
void RecordResetStage()
{
    gResetSteps.push_back({ stage, IsGfxDevice(), GetGfxDeviceGeneration() });
}

// Expands the sequence into an array whose index is the stage, as registering and unregistering
// both assume.
template<int... stages>
std::array<CallbackArray::FunctionType, kGfxResetStageCount> MakeResetRecorders(std::integer_sequence<int, stages...>)
{
    return { &RecordResetStage<stages>... };
}

// The recorders leave the stages when the test ends, passed or not.
struct ResetRecorders
{
    // Keeps the pointers that were registered, because Unregister finds a callback by its
    // function.
    std::array<CallbackArray::FunctionType, kGfxResetStageCount> functions = MakeResetRecorders(std::make_integer_sequence<int, kGfxResetStageCount>());
    ~ResetRecorders()
    {
        for (int stage = 0; stage < kGfxResetStageCount; ++stage)
            GetGfxDeviceResetCallbacks((GfxDeviceResetStage)stage).Unregister(functions[stage]);
    }
};
}

TEST_F(GfxDeviceCreationGL, AResetRunsItsStagesInOrderOnTheOldDeviceThenOnTheNewOne)
{
    g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
    ASSERT_TRUE(InitializeGfxDevice());
    const uint32_t oldGeneration = GetGfxDeviceGeneration();
    // A local, so its destructor takes the recorders out before TearDown destroys the device.
    ResetRecorders recorders;
    // Last stage first: the stage sets the order, not the registration. No class was initialised
    // here, and still every stage already holds its area's callback.
    for (int stage = kGfxResetStageCount; stage-- > 0;)
    {
        // Slot 0 must already be taken by another callback, so the recorder is expected at 1 or
        // later.
        const int slot = GetGfxDeviceResetCallbacks((GfxDeviceResetStage)stage).Register(recorders.functions[stage]);
        EXPECT_GE(slot, 1) << "stage " << stage << " has no callback of its area";
        ASSERT_LT(slot, (int)CallbackArray::kMaxCallback) << "stage " << stage;
    }
    gResetSteps.clear();

    RecreateGfxDevice();
    ASSERT_TRUE(IsGfxDevice());
    // One step per stage, neither skipped nor run twice. ASSERT because the loop below indexes the
    // steps.
    ASSERT_EQ(gResetSteps.size(), (size_t)kGfxResetStageCount);
    for (int stage = 0; stage < kGfxResetStageCount; ++stage)
    {
        const ResetStep& step = gResetSteps[stage];
        EXPECT_EQ(step.stage, stage);
        EXPECT_TRUE(step.hasDevice) << "stage " << stage;
        // Reloading shaders is the first stage after the switch: those before it must see the old
        // generation, it and the later ones the new.
        if (stage < kGfxResetReloadShaders)
            EXPECT_EQ(step.deviceGeneration, oldGeneration) << "cleanup stage " << stage << " runs before the device goes";
        else
            EXPECT_EQ(step.deviceGeneration, GetGfxDeviceGeneration()) << "stage " << stage << " runs on the new device";
    }
    // Needed for the loop to mean something: if both generations were equal, both branches would
    // pass.
    EXPECT_NE(GetGfxDeviceGeneration(), oldGeneration);
}

namespace
{
std::vector<int> gReloadSteps;

template<int stage>
void RecordReloadStage()
{
    gReloadSteps.push_back(stage);
}

struct ReloadRecorders
{
    // Listed in the order of the stage enumeration, because the loops use the stage number as the
    // index into this array.
    const std::array<CallbackArray::FunctionType, kGfxReloadStageCount> functions = { &RecordReloadStage<kGfxReloadTextures>, &RecordReloadStage<kGfxReloadShaders>, &RecordReloadStage<kGfxReleaseRenderTextures> };
    ~ReloadRecorders()
    {
        for (int stage = 0; stage < kGfxReloadStageCount; ++stage)
            GetGfxDeviceReloadCallbacks((GfxDeviceReloadStage)stage).Unregister(functions[stage]);
    }
};
}

TEST_F(GfxDeviceCreationGL, AReloadRunsTheStageOfEachFlagItIsGivenInOrder)
{
    g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
    ASSERT_TRUE(InitializeGfxDevice());
    ReloadRecorders recorders;
    for (int stage = 0; stage < kGfxReloadStageCount; ++stage)
    {
        const int slot = GetGfxDeviceReloadCallbacks((GfxDeviceReloadStage)stage).Register(recorders.functions[stage]);
        EXPECT_GE(slot, 1) << "stage " << stage << " has no callback of its area";
        ASSERT_LT(slot, (int)CallbackArray::kMaxCallback) << "stage " << stage;
    }
    // The row with all three names its flags in the reverse of the expected order, which shows
    // that the stages and not the flags decide the sequence. No flags must run nothing.
    const struct
    {
        const char* what;
        unsigned int flags;
        std::vector<int> stages;
    } cases[] = {
        { "textures", GfxDevice::kReloadTextures, { kGfxReloadTextures } },
        { "shaders", GfxDevice::kReloadShaders, { kGfxReloadShaders } },
        { "render textures", GfxDevice::kReleaseRenderTextures, { kGfxReleaseRenderTextures } },
        { "all three", GfxDevice::kReleaseRenderTextures | GfxDevice::kReloadShaders | GfxDevice::kReloadTextures, { kGfxReloadTextures, kGfxReloadShaders, kGfxReleaseRenderTextures } },
        { "none", 0, {} },
    };
    for (const auto& row : cases)
    {
        // Drops the steps of the previous row, so each comparison sees one call only.
        gReloadSteps.clear();
        GetGfxDevice().CommonReloadResources(row.flags);
        EXPECT_EQ(gReloadSteps, row.stages) << row.what;
    }
}

TEST_F(GfxDeviceCreationGL, ReadingTheStandInBackBufferNeedsFramebufferBlits)
{
    // GL is called directly below: no render thread may hold the context.
    g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
    ASSERT_TRUE(InitializeGfxDevice());
    GfxDevice& device = GetGfxDevice();
    // A framebuffer that stands for the back buffer, cleared to blue with a green 4 x 4 corner.
    GLuint texture = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Eight bits per channel hold 0 and 1 exactly as 0 and 255, so the pixels can be compared byte
    // for byte.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    const float blue[4] = { 0.0f, 0.0f, 1.0f, 1.0f };
    device.Clear(1, blue, 1.0f, 0);
    // The scissor confines the green clear to columns and rows 8 to 11. It is switched off again
    // so that it does not affect later clears or copies.
    glEnable(GL_SCISSOR_TEST);
    glScissor(8, 8, 4, 4);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // From here the device takes this framebuffer for the back buffer.
    gDefaultFBOGL = framebuffer;

    uint8_t pixels[2 * 2 * 4];
    // A pattern that neither colour contains, so even a partial write would be noticed.
    memset(pixels, 0xAB, sizeof(pixels));
    GetGraphicsCaps().hasFrameBufferBlit = false;
    // The call still returns true when it cannot read. Only the log line and the untouched buffer
    // show that nothing was copied.
    EXPECT_TRUE(device.CaptureScreenshot(7, 7, 2, 2, pixels));
    EXPECT_TRUE(m_Log.Contains("Cannot read from image without framebuffer blit extension!"));
    for (uint8_t value : pixels)
        ASSERT_EQ(value, 0xAB);

    // With blits the region comes through a copy: (7, 7) is blue, (8, 8) green.
    GetGraphicsCaps().hasFrameBufferBlit = true;
    EXPECT_TRUE(device.CaptureScreenshot(7, 7, 2, 2, pixels));
    // The lower row comes first: (7, 7) and (8, 7) are blue, then (7, 8) is blue and (8, 8) green.
    // The region straddles the green corner, so a shift by one pixel changes the result.
    const uint8_t expected[16] = { 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255 };
    EXPECT_EQ(memcmp(pixels, expected, sizeof(expected)), 0);
    // The copy has to bind another framebuffer for a while; the one bound before must be back
    // afterwards.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ((GLuint)bound, framebuffer);

    // The device must stop using the framebuffer as its back buffer before it is deleted, as
    // TearDown still has to destroy the device.
    gDefaultFBOGL = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}
