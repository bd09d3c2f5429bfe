// The OpenGL contexts on Mesa's software renderer, once headless over EGL and once over SDL2 and
// GLX on the test display: the master becomes main, a window context shares its objects, swap
// interval, present, destruction order and the failures; the pixel attribute lists; the GL
// error report.
#include "PlatformDependent/Linux/GraphicsContextGL.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/GLErrors.h"
#include "PlatformDependent/Linux/GLExtensions.h"
#include "PlatformDependent/Linux/GraphicsRendererInfo.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VideoMemoryLimits.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// The lines logged while a context test runs.
TestLogCapture* gContextLog = nullptr;

// Valid only between the fixture's SetUp and TearDown, which set and clear gContextLog; there is
// no null check. It matches the start of a line, so text after the part looked for does not
// matter.
bool ContextLogHas(const std::string& start)
{
    return gContextLog->HasLineStartingWith(start);
}

// A real backing that records which contexts it destroys and fails the calls a test names.
class ObservedBacking : public GLContextBackingInterface
{
public:
    // Keeps a reference only, so the real backing has to outlive this wrapper.
    explicit ObservedBacking(GLContextBackingInterface& real) : m_Real(real) {}

    const char* GetName() const override { return m_Real.GetName(); }
    bool Open() override { return m_Real.Open(); }
    void Close() override { m_Real.Close(); }
    CGLError ChoosePixelFormat(CGLPixelFormatRecord& format) override
    {
        // Refuses before the real backing is asked, so nothing is left in it to release.
        if (failChoose)
            return kCGLBadPixelFormat;
        return m_Real.ChoosePixelFormat(format);
    }
    void DestroyPixelFormat(CGLPixelFormatRecord& format) override { m_Real.DestroyPixelFormat(format); }
    CGLError CreateContext(const CGLPixelFormatRecord& format, const CGLContextRecord* share, CGLContextRecord& context) override
    {
        // The pixel format has already been chosen by now, so this flag exercises the later of the
        // two creation failures.
        if (failCreate)
            return kCGLBadContext;
        return m_Real.CreateContext(format, share, context);
    }
    CGLError DestroyContext(CGLContextRecord& context) override
    {
        // The native pointer is noted before the real call, while the record still describes a
        // live context. The order of the entries is the order of destruction that the tests
        // compare.
        destroyed.push_back(context.native);
        return m_Real.DestroyContext(context);
    }
    CGLError MakeCurrent(const CGLContextRecord* context) override
    {
        // A null context still goes through, so clearing the current context keeps working while
        // switches to a real one fail.
        if (failMakeCurrent && context != nullptr)
            return kCGLBadContext;
        return m_Real.MakeCurrent(context);
    }
    CGLError SetSwapInterval(CGLContextRecord& context, int interval) override { return m_Real.SetSwapInterval(context, interval); }
    CGLError FlushDrawable(CGLContextRecord& context) override { return m_Real.FlushDrawable(context); }
    void* GetProcAddress(const char* name) override { return m_Real.GetProcAddress(name); }

    bool failChoose = false;
    bool failCreate = false;
    bool failMakeCurrent = false;
    std::vector<void*> destroyed;

private:
    GLContextBackingInterface& m_Real;
};

// The test bodies are free functions that take this fixture by reference, which is why the helper
// and the members they use are public.
class ContextFixture : public testing::Test
{
public:
    explicit ContextFixture(GLContextBackingInterface& backing) : m_Backing(backing) {}

    void SetUp() override
    {
        gContextLog = &m_Log;
        // The wrapper has to be selected before any context is made, because a change of backing
        // is refused while contexts exist.
        ASSERT_TRUE(SelectGLContextBacking(&m_Backing));
    }
protected:
    // GoogleTest also runs this after a SetUp that failed or skipped, so each step has to cope
    // with no context having been made.
    void TearDown() override
    {
        // The main context goes before the master. If the test left the master as main, this call
        // leaves it alive and the next one removes it.
        DestroyMainContextGL();
        CleanupMasterContext();
        CleanupGLExtensions();
        // The capability record is global; resetting it keeps one backing's values from reaching
        // the next test.
        gGraphicsCaps = GraphicsCaps();
        // Comes after both context cleanups, since a backing with live contexts cannot be
        // replaced.
        SelectGLContextBacking(nullptr);
        gContextLog = nullptr;
        // Catches a context that a test made and neither destroyed nor set as main.
        EXPECT_EQ(GetLiveGLContextCount(), 0);
    }

public:
    // The device's creation: the master becomes main, is activated and fills the capabilities.
    void MakeMasterMain()
    {
        // No separate creation call is needed: asking for the master makes it on first use.
        GraphicsContextHandle master = GetMasterGraphicsContext();
        ASSERT_TRUE(master.IsValid());
        SetMainGraphicsContext(master);
        // The device is not notified, as its capabilities are not filled yet. The two calls below
        // query the driver and need this context current.
        ASSERT_TRUE(ActivateGraphicsContext(master, true, 0));
        InitGLExtensions();
        // Runs after the entry points are resolved, so that the capability queries can use them.
        gGraphicsCaps.InitGL();
    }

    TestLogCapture m_Log;
    ObservedBacking m_Backing;
};

class HeadlessContextGL : public ContextFixture
{
protected:
    HeadlessContextGL() : ContextFixture(GetEGLContextBacking()) {}
};

class XvfbContextGL : public ContextFixture
{
protected:
    XvfbContextGL() : ContextFixture(GetSDLContextBacking()) {}
    // The display check comes before the base SetUp, so a skipped test never selects the SDL2
    // backing. GTEST_SKIP returns from this function, and an empty DISPLAY counts as none.
    void SetUp() override
    {
        const char* display = getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "no display: the test command runs these under Xvfb";
        ContextFixture::SetUp();
    }
};

// Each context test runs on both backings.
#define CONTEXT_TEST(name) \
    void name##OnBacking(ContextFixture& fixture); \
    TEST_F(HeadlessContextGL, name) { name##OnBacking(*this); } \
    TEST_F(XvfbContextGL, name) { name##OnBacking(*this); } \
    void name##OnBacking(ContextFixture& fixture)

// Drawing in the current context with the master's texture over the whole buffer, read back.
std::vector<uint8_t> DrawTextureAndReadBack(GLuint texture, int width, int height)
{
    glViewport(0, 0, width, height);
    // Depth is neither cleared nor needed here; with the test off, the quad cannot be rejected by
    // old depth values.
    glDisable(GL_DEPTH_TEST);
    // Blue appears in neither texel, so a pixel the quad missed cannot pass for red or green.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Replace mode takes the texel as it is, so the current vertex colour has no effect on the
    // values read back.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    // No matrix is set: with the identity matrices of a new context, corners at -1 and 1 cover the
    // whole viewport, and the texture runs from left to right across it.
    glTexCoord2f(0, 0); glVertex2f(-1, -1);
    glTexCoord2f(1, 0); glVertex2f(1, -1);
    glTexCoord2f(1, 1); glVertex2f(1, 1);
    glTexCoord2f(0, 1); glVertex2f(-1, 1);
    glEnd();
    glFinish();
    std::vector<uint8_t> pixels((size_t)width * height * 4);
    // Nothing has been presented yet, so the drawn pixels are still in the back buffer.
    glReadBuffer(GL_BACK);
    // Rows are packed without padding, which matches the vector's size: 16 by 8 pixels take 16 * 8
    // * 4 = 512 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
}

// Follows the whole life of a window context beside the master: creation, drawing with a shared
// texture, swap interval, present and the order of destruction at quit.
CONTEXT_TEST(MasterBecomesMainAndAWindowContextDrawsItsTexture)
{
    fixture.MakeMasterMain();
    const GraphicsContextHandle master = GetMasterGraphicsContext();
    EXPECT_EQ(GetMainGraphicsContext(), master);
    EXPECT_EQ(GetCurrentGraphicsContext().context, master.object->context);
    EXPECT_EQ(gGraphicsCaps.glVersion, 45);
    // llvmpipe is not accelerated and has no PCI device: the record takes 64 MB and ids of 0,
    // whether GLX's renderer query answers (window contexts) or nothing does (headless).
    const GraphicsPlatformFacts facts = QueryGraphicsPlatformFacts();
    EXPECT_EQ(facts.rendererQuerySucceeded, std::string(GetGLContextBacking().GetName()) == "SDL2");
    for (const GraphicsPlatformFacts::Renderer& renderer : facts.renderers)
        EXPECT_FALSE(renderer.accelerated);
    EXPECT_EQ(gGraphicsCaps.videoMemoryMB, 64.0f);
    EXPECT_EQ(gGraphicsCaps.vendorID, 0);
    EXPECT_EQ(gGraphicsCaps.rendererID, 0);

    // A 2x1 texture made on the master: red on the left, green on the right.
    const uint8_t texels[] = { 255, 0, 0, 255, 0, 255, 0, 255 };
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Nearest filtering keeps the two texels from blending, and the minifying filter must not ask
    // for mipmaps, since only level 0 is uploaded.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // The upload has to be complete before another context samples the texture; sharing objects
    // does not order commands between contexts.
    glFinish();

    // Zero asks for no anti-aliasing; a negative value would take the quality level's count
    // instead.
    int samples = 0;
    GraphicsContextHandle window = MakeNewContext(16, 8, 0, true, false, kDepthFormat24, &samples);
    ASSERT_TRUE(window.IsValid());
    EXPECT_EQ(samples, 0);
    // Making the context leaves the master current.
    EXPECT_EQ(GetCurrentGraphicsContext().context, master.object->context);
    SetMainGraphicsContext(window);
    ASSERT_TRUE(ActivateGraphicsContext(window));
    const std::vector<uint8_t> pixels = DrawTextureAndReadBack(texture, 16, 8);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    // Row 4, column 2: byte (4 * 16 + 2) * 4 = 264. The texels meet at column 8 of 16, so column 2
    // lies in the red half and column 13, at byte 308, in the green half.
    const uint8_t* left = &pixels[(4 * 16 + 2) * 4];
    const uint8_t* right = &pixels[(4 * 16 + 13) * 4];
    EXPECT_EQ(std::vector<uint8_t>(left, left + 4), std::vector<uint8_t>({ 255, 0, 0, 255 }));
    EXPECT_EQ(std::vector<uint8_t>(right, right + 4), std::vector<uint8_t>({ 0, 255, 0, 255 }));

    // Swap intervals beyond the record's maximum of 4 are cut down; 0 turns the wait off.
    int32_t interval = -1;
    SetSyncToVBL(window, 6);
    // Reads the interval back from the context itself, so the check covers the value applied and
    // not just the one requested.
    ASSERT_EQ(CGLGetParameter(window.object->context, kCGLCPSwapInterval, &interval), kCGLNoError);
    EXPECT_EQ(interval, 4);
    SetSyncToVBL(window, 0);
    CGLGetParameter(window.object->context, kCGLCPSwapInterval, &interval);
    EXPECT_EQ(interval, 0);

    // Present keeps the bound framebuffer; a null handle presents nothing.
    GLuint framebuffer = 0;
    KORVAGL_glGenFramebuffersEXT(1, &framebuffer);
    // The framebuffer has no attachments and is never drawn to; a binding other than 0 is all this
    // check needs.
    KORVAGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    PresentContextGL(window);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ((GLuint)bound, framebuffer);
    PresentContextGL(GraphicsContextHandle());
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ((GLuint)bound, framebuffer);
    KORVAGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    KORVAGL_glDeleteFramebuffersEXT(1, &framebuffer);

    // Quit: the main context goes first, the master becomes main, then the master goes.
    void* const windowNative = window.object->context->native;
    void* const masterNative = master.object->context->native;
    DestroyMainContextGL();
    EXPECT_EQ(GetMainGraphicsContext(), master);
    EXPECT_EQ(GetCurrentGraphicsContext().context, master.object->context);
    // The texture outlives the window context it was drawn in, because the master shares it; it is
    // deleted with the master current.
    glDeleteTextures(1, &texture);
    CleanupMasterContext();
    EXPECT_FALSE(IsMasterGraphicsContextValid());
    EXPECT_FALSE(GetMainGraphicsContext().IsValid());
    // The exact comparison proves that each context was destroyed once, the window before the
    // master.
    EXPECT_EQ(fixture.m_Backing.destroyed, std::vector<void*>({ windowNative, masterNative }));
    EXPECT_EQ(GetLiveGLContextCount(), 0);
}

// The master holds the objects that the other contexts share, so neither way of destroying a
// context may remove it.
CONTEXT_TEST(TheMasterIsNeverDestroyedAsAMainOrOtherContext)
{
    fixture.MakeMasterMain();
    GraphicsContextHandle master = GetMasterGraphicsContext();
    DestroyMainContextGL();
    EXPECT_EQ(GetMainGraphicsContext(), master);
    // The refusal is logged as an assertion and the handle is left valid, unlike a normal
    // destruction, which clears the caller's handle.
    DestroyContextGL(master);
    EXPECT_TRUE(ContextLogHas("GetMasterGraphicsContext () == contextHandle"));
    EXPECT_TRUE(master.IsValid());
    EXPECT_TRUE(fixture.m_Backing.destroyed.empty());
    EXPECT_EQ(GetLiveGLContextCount(), 1);
    // One backing per process: the other cannot take over while a context lives.
    GLContextBackingInterface& other = std::string(GetGLContextBacking().GetName()) == "EGL" ? GetSDLContextBacking() : GetEGLContextBacking();
    EXPECT_FALSE(SelectGLContextBacking(&other));
    EXPECT_TRUE(ContextLogHas("GLContext: the context backing cannot change while its contexts exist"));
    EXPECT_TRUE(ActivateMasterContextGL());
    EXPECT_EQ(GetCurrentGraphicsContext().context, master.object->context);
}

// The sample count goes both ways: the request goes in and the granted count comes back in the
// same variable.
CONTEXT_TEST(SampleRequestsTakeTheQualityLevelAndLearnTheLevelGranted)
{
    fixture.MakeMasterMain();
    ASSERT_TRUE(gGraphicsCaps.hasMultiSample);
    QualitySettings quality(kMemBaseObject, kCreateOnMainThread);
    quality.Reset();
    quality.SetCurrentIndex(5, false);
    // The first row expects this value, so a change to the quality defaults stops the test here
    // instead of showing up as a wrong grant.
    ASSERT_EQ(quality.GetCurrent().antiAliasing, 2);
    // The manager is a local object, so the pointer is taken out again at the end, before the
    // object is gone.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, &quality);

    const struct
    {
        const char* name;
        int width, height, requested, granted;
    } rows[] = {
        { "-1 takes the quality level's 2 samples", 32, 32, -1, 2 },
        { "4 samples fit a small buffer", 32, 32, 4, 4 },
        { "a large buffer gets fewer samples", 1024, 1024, 8, ChooseSuitableFSAALevel(1024, 1024, 4, 4, 4, 8) },
    };
    for (const auto& row : rows)
    {
        int samples = row.requested;
        GraphicsContextHandle context = MakeNewContext(row.width, row.height, 0, true, false, kDepthFormat24, &samples);
        EXPECT_TRUE(context.IsValid()) << row.name;
        EXPECT_EQ(samples, row.granted) << row.name;
        DestroyContextGL(context);
        EXPECT_FALSE(context.IsValid()) << row.name;
    }
    // The third row computes its expected count with the same function as the code; this makes
    // sure that the count was really cut below the 8 requested.
    EXPECT_LT(rows[2].granted, 8);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
}

// No master is made beforehand, so each creation failure already strikes while the master is being
// made.
CONTEXT_TEST(FailuresAreLoggedAndGiveNoContext)
{
    fixture.m_Backing.failChoose = true;
    EXPECT_FALSE(MakeNewContext(32, 32).IsValid());
    EXPECT_TRUE(ContextLogHas("Unable to create OpenGL context format."));
    EXPECT_FALSE(GetMasterGraphicsContext().IsValid());
    // The result is true although no context is current afterwards, so it does not prove that a
    // master exists.
    EXPECT_TRUE(ActivateMasterContextGL());
    EXPECT_TRUE(ContextLogHas("!ctx.IsValid()"));
    EXPECT_EQ(GetCurrentGraphicsContext().context, nullptr);

    gContextLog->Clear();
    // One failure at a time: with the format accepted again, the next attempt gets as far as
    // creating the context.
    fixture.m_Backing.failChoose = false;
    fixture.m_Backing.failCreate = true;
    EXPECT_FALSE(MakeNewContext(32, 32).IsValid());
    EXPECT_TRUE(ContextLogHas("Unable to create OpenGL context."));
    EXPECT_FALSE(IsMasterGraphicsContextValid());
    EXPECT_EQ(GetLiveGLContextCount(), 0);

    // A switch that fails is reported as a failure, not as success.
    fixture.m_Backing.failCreate = false;
    // Earlier failures do not stick: this call makes the missing master and then the window.
    GraphicsContextHandle window = MakeNewContext(32, 32);
    ASSERT_TRUE(window.IsValid());
    // Clears the log so that the message found below can only come from the failed switch.
    gContextLog->Clear();
    fixture.m_Backing.failMakeCurrent = true;
    EXPECT_FALSE(ActivateGraphicsContext(window));
    EXPECT_TRUE(ContextLogHas("GLContext: CGLSetCurrentContext() failed: invalid context"));
    fixture.m_Backing.failMakeCurrent = false;
    EXPECT_TRUE(ActivateGraphicsContext(window));
    // This window was never set as main, so TearDown would not destroy it. The master is made
    // current first, so that the window's context is not destroyed while in use.
    ActivateMasterContextGL();
    DestroyContextGL(window);
}

CONTEXT_TEST(ForceGLRefAsksForTheSoftwareRenderer)
{
    // Removed first, so that a value found later must have been set while the context was made.
    unsetenv("LIBGL_ALWAYS_SOFTWARE");
    // Has to be set before the master is made, because the flag is read when a pixel format is
    // requested.
    g_ForceGLRefDevice = true;
    fixture.MakeMasterMain();
    g_ForceGLRefDevice = false;
    const char* software = getenv("LIBGL_ALWAYS_SOFTWARE");
    ASSERT_NE(software, nullptr);
    EXPECT_STREQ(software, "1");
    EXPECT_NE(gGraphicsCaps.rendererString.find("llvmpipe"), std::string::npos);
    unsetenv("LIBGL_ALWAYS_SOFTWARE");
}

CONTEXT_TEST(TheEntryPointTableResolvesWhatMesaOffers)
{
    fixture.MakeMasterMain();
    // Asserted first, as index 94 below is the last of 95 names.
    ASSERT_EQ(GetGLEntryPointCount(), 95);
    EXPECT_STREQ(GetGLEntryPointNames()[0], "glActiveTextureARB");
    EXPECT_STREQ(GetGLEntryPointNames()[94], "glStencilOpSeparate");
    const void* const offered[] = {
        (void*)KORVAGL_glActiveTextureARB, (void*)KORVAGL_glGenProgramsARB, (void*)KORVAGL_glGetProgramivARB,
        (void*)KORVAGL_glCreateProgramObjectARB, (void*)KORVAGL_glUniformMatrix4fvARB, (void*)KORVAGL_glGenBuffersARB,
        (void*)KORVAGL_glMapBufferRange, (void*)KORVAGL_glGenQueriesARB, (void*)KORVAGL_glGetQueryObjectui64vEXT,
        (void*)KORVAGL_glFenceSync, (void*)KORVAGL_glGenFramebuffersEXT, (void*)KORVAGL_glBlitFramebufferEXT,
        (void*)KORVAGL_glRenderbufferStorageMultisampleEXT, (void*)KORVAGL_glStencilOpSeparate,
    };
    for (size_t i = 0; i < sizeof(offered) / sizeof(offered[0]); ++i)
        EXPECT_NE(offered[i], nullptr) << i;
    // The resolved functions work: a program object from the table.
    const GLhandleARB program = KORVAGL_glCreateProgramObjectARB();
    EXPECT_NE(program, 0u);
    KORVAGL_glDeleteObjectARB(program);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Only fills an array, so it needs no fixture, backing or context.
TEST(GraphicsContext, PixelAttributesFollowTheRequest)
{
    const int kNoRecovery = kCGLPFANoRecovery;
    const struct
    {
        const char* name;
        int color, depth, stencil;
        bool doubleBuffered, fullScreen;
        int samples;
        bool pixelBuffer, forceReference;
        uint32_t display;
        // The full list with its closing 0. A size of 0 drops its entries: stencil 8 gives 13, 8
        // and stencil 0 gives neither. The forced renderer's pair takes the place of the
        // no-recovery entry.
        std::vector<int> expected;
    } rows[] = {
        { "master: windowed, no stencil", 8, 24, 0, true, false, 0, false, false, 0, { 8, 8, 12, 24, 5, kNoRecovery, 0 } },
        { "window with stencil", 32, 24, 8, true, false, 0, false, false, 0, { 8, 32, 12, 24, 13, 8, 5, kNoRecovery, 0 } },
        { "no depth, single-buffered", 32, 0, 0, false, false, 0, false, false, 0, { 8, 32, kNoRecovery, 0 } },
        { "full screen on the main display", 32, 24, 8, true, true, 0, false, false, 0, { 84, 1, 54, 8, 32, 12, 24, 13, 8, 5, kNoRecovery, 0 } },
        { "full screen on display 2", 32, 16, 0, true, true, 0, false, false, 2, { 84, 4, 54, 8, 32, 12, 16, 5, kNoRecovery, 0 } },
        { "force-gl-ref names the software renderer", 32, 24, 8, true, false, 0, false, true, 0, { 8, 32, 12, 24, 13, 8, 5, 70, 0x00020400, 0 } },
        { "sampled pixel buffer", 32, 24, 8, true, false, 4, true, false, 0, { 8, 32, 12, 24, 13, 8, 5, kNoRecovery, 90, 55, 1, 56, 4, 0 } },
        { "everything", 32, 24, 8, true, true, 8, true, true, 0, { 84, 1, 54, 8, 32, 12, 24, 13, 8, 5, 70, 0x00020400, 90, 55, 1, 56, 8, 0 } },
    };
    for (const auto& row : rows)
    {
        g_ForceGLRefDevice = row.forceReference;
        // The display comes out as one bit in the second entry of the full-screen rows: display 0
        // gives 1, display 2 gives 4.
        SetDisplayID(row.display);
        CGLPixelFormatAttribute attributes[kMaxPixelAttributes];
        // Filled with -1 so that an entry the function did not write cannot pass for a 0 or for
        // the terminator.
        for (CGLPixelFormatAttribute& attribute : attributes)
            attribute = -1;
        GeneratePixelAttributes(row.color, row.depth, row.stencil, attributes, row.doubleBuffered, row.fullScreen, row.samples, row.pixelBuffer);
        // Compares up to and including the terminator. The longest row has 18 entries, within the
        // 24 of the array.
        EXPECT_EQ(std::vector<int>(attributes, attributes + row.expected.size()), row.expected) << row.name;
    }
    // Both settings are global and would otherwise carry over into later tests.
    g_ForceGLRefDevice = false;
    SetDisplayID(0);
}

namespace
{
std::vector<unsigned int> gPendingErrors;

// An assertion's entry is its text, its stack and then the file and line.
std::string FirstLine(const std::string& entry)
{
    // Without a newline, find gives npos and substr returns the whole entry.
    return entry.substr(0, entry.find('\n'));
}

// Takes the place of glGetError: hands out the queued codes from the front, then reports no error,
// which ends the caller's loop.
unsigned int NextPendingError()
{
    if (gPendingErrors.empty())
        return GL_NO_ERROR;
    const unsigned int error = gPendingErrors.front();
    gPendingErrors.erase(gPendingErrors.begin());
    return error;
}
}

TEST(GraphicsContext, PendingGLErrorsAreReportedUpToEleven)
{
    TestLogCapture log;
    // Twelve errors are one more than gets reported: eleven messages and the closing notice make
    // the 12 lines expected below.
    gPendingErrors.assign(12, GL_INVALID_ENUM);
    gPendingErrors[1] = 0x1234;
    CheckOpenGLError("Drawing", "Renderer.cpp", 77, &NextPendingError);
    std::vector<std::string> lines = log.GetLines();

    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(FirstLine(lines[0]), "Drawing: invalid enumerant");
    EXPECT_EQ(FirstLine(lines[1]), "Drawing: unknown error 0x1234");
    EXPECT_EQ(FirstLine(lines[10]), "Drawing: invalid enumerant");
    for (int i = 0; i < 11; ++i)
        EXPECT_NE(lines[i].find("(Filename: Renderer.cpp Line: 77)"), std::string::npos) << i;
    // Compared whole, without FirstLine: the notice is a plain log line with no stack, file or
    // line.
    EXPECT_EQ(lines[11], "GL: error count exceeds 10, stop reporting errors\n");
    // The twelfth error was not even fetched: 12 queued less 11 read leaves 1.
    EXPECT_EQ(gPendingErrors.size(), 1u);

    log.Clear();
    gPendingErrors.assign(1, GL_OUT_OF_MEMORY);
    // With a null prefix, the message starts at the error's text, without a leading colon.
    CheckOpenGLError(nullptr, "Renderer.cpp", 78, &NextPendingError);
    lines = log.GetLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(FirstLine(lines[0]), "out of memory");
}
