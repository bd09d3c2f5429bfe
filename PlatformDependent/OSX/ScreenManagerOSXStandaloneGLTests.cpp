// The player window on the test display with Mesa's renderer: the window at the remembered size
// with the product's title, full screen at the display's size and at another size (rendered at
// the request and stretched over the display, resolved first with anti-aliasing), display capture
// that fails falling back to a released display and a window, the quit question on close, system
// full screen through the window delegate, mouse buttons of other windows, and the places that
// key and drag events carry to the GUI.
#include "PlatformDependent/OSX/ScreenManagerOSXStandalone.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/ApplicationServices.h"
#include "PlatformDependent/Linux/DisplayServices.h"
#include "PlatformDependent/Linux/WindowServices.h"
#include "PlatformDependent/OSX/PlayerAppDelegate.h"
#include "PlatformDependent/OSX/SimulatedDisplayTestFixture.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/GfxDevice/opengl/RenderSurfaceGL.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Tests/Framework/TemporaryEnvironment.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
struct Pixel
{
    int r, g, b;
};

// Left half red, right half green, in the frame buffer the device renders into.
void DrawHalves(int width, int height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, gDefaultFBOGL);
    glViewport(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, width / 2, height);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(width / 2, 0, width - width / 2, height);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// The window's frame buffer as the present flushes it: the screen manager's stretch runs, then
// the probes are read from the window's back buffer, before the swap leaves it undefined.
struct Probe
{
    int x, y;
    Pixel seen;
};
std::vector<Probe> gProbes;

void StretchThenLook()
{
    GetScreenManagerOSXStandalonePtr()->PreBlit();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (Probe& probe : gProbes)
    {
        unsigned char rgba[4] = {};
        glReadPixels(probe.x, probe.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        probe.seen = { rgba[0], rgba[1], rgba[2] };

    }
}

// Presents the frame and answers what the probes saw in the window.
std::vector<Probe> PresentAndLook(std::vector<Probe> probes)
{
    gProbes = probes;
    SetPresentPreBlit(&StretchThenLook);
    PresentContextGL(GetMainGraphicsContext());
    SetPresentPreBlit(nullptr);
    return gProbes;
}

bool IsRed(const Pixel& p) { return p.r > 200 && p.g < 50 && p.b < 50; }
bool IsGreen(const Pixel& p) { return p.r < 50 && p.g > 200 && p.b < 50; }

int gSheetAnswer = 0;
bool gSheetAnswered = false;
std::string gSheetTitle;
std::string gSheetButtons;

bool AnswerSheet(const AlertSheet& sheet, int* returnCode)
{
    gSheetTitle = sheet.title;
    gSheetButtons = sheet.defaultButton + "/" + sheet.alternateButton + "/" + sheet.otherButton;
    if (!gSheetAnswered)
        return false;
    *returnCode = gSheetAnswer;
    return true;
}

class PlayerWindowGL : public TemporaryEnvironmentTest
{
protected:
    PlayerWindowGL() : TemporaryEnvironmentTest("korva-window-test", { { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" } }) {}

    void SetUp() override
    {
        const char* display = getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
        {
            m_Skipped = true;
            GTEST_SKIP() << "no display: the test command runs these under Xvfb";
        }
        TemporaryEnvironmentTest::SetUp();
        PlayerPrefs::StaticDestroy();
        m_Settings.SetUsePlayerLog(false);
        m_Settings.SetProductName("Lantern Keeper");
        m_Quality.Reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, &m_Quality);
        SetManagerPtrInContext(ManagerContext::kInputManager, &m_Input);
        ASSERT_TRUE(SelectGLContextBacking(&GetSDLContextBacking()));
        // The checks read the window's context on this thread: no render thread may hold it.
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
        ASSERT_TRUE(InitializeGfxDevice());
        m_Screen = KORVA_NEW(ScreenManagerOSXStandalone, kMemManager)();
        SetScreenManager(m_Screen);
    }

    void TearDown() override
    {
        if (m_Skipped)
            return;
        SetScreenManager(nullptr);
        DestroyGfxDevice();
        DestroyMainContextGL();
        CleanupMasterContext();
        SelectGLContextBacking(nullptr);
        SetAlertSheetAnswerFunction(nullptr);
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        PlayerPrefs::StaticDestroy();
        TemporaryEnvironmentTest::TearDown();
    }

    SDL_Window* Window() const
    {
        NSWindow* window = m_Screen->GetWindow();
        return window != nullptr ? (SDL_Window*)window->GetSDLWindow() : nullptr;
    }

    bool m_Skipped = false;
    PlayerSettings m_Settings { kMemBaseObject, kCreateOnMainThread };
    QualitySettings m_Quality { kMemBaseObject, kCreateOnMainThread };
    InputManager m_Input { kMemBaseObject, kCreateOnMainThread };
    ScreenManagerOSXStandalone* m_Screen = nullptr;
};
}

TEST_F(PlayerWindowGL, TheWindowOpensAtTheRememberedSizeTitledWithTheProduct)
{
    PlayerPrefs::SetInt("Screenmanager Resolution Width", 640);
    PlayerPrefs::SetInt("Screenmanager Resolution Height", 360);
    PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", 0);
    ASSERT_TRUE(SwitchToStandaloneDefaultSettings());

    SDL_Window* window = Window();
    ASSERT_NE(window, nullptr);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Lantern Keeper");
    EXPECT_FALSE(m_Screen->IsFullScreen());
    // Centred, its top 50 points below the display's top; the X server's notices of the move are
    // taken in first, so the position read is the server's and not one SDL still holds.
    SDL_PumpEvents();
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, (1280 - 640) / 2);
    EXPECT_EQ(y, 50);
    // The main context draws into the window, which the switch cleared to white.
    EXPECT_EQ(SDL_GL_GetCurrentWindow(), window);
    unsigned char rgba[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(320, 180, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[2], 255);

    // A size change keeps the window and its top edge, and is remembered.
    ASSERT_TRUE(m_Screen->SetResolutionImmediate(800, 600, false, 0));
    EXPECT_EQ(Window(), window);
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(PlayerPrefs::GetInt("Screenmanager Resolution Width"), 800);
    EXPECT_EQ(PlayerPrefs::GetInt("Screenmanager Resolution Height"), 600);
    EXPECT_EQ(PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1), 0);
}

TEST_F(PlayerWindowGL, AGameWithoutAProductNameGetsTheDefaultTitle)
{
    m_Settings.SetProductName("");
    ASSERT_TRUE(m_Screen->SetResolutionImmediate(320, 240, false, 0));
    ASSERT_NE(Window(), nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(Window()), kDefaultWindowTitle);
}

TEST_F(PlayerWindowGL, FullScreenAtTheDisplaySizeRendersStraightIntoTheWindow)
{
    ASSERT_TRUE(m_Screen->SetResolutionImmediate(1280, 1024, true, 0));
    EXPECT_TRUE(m_Screen->IsFullScreen());
    EXPECT_EQ(m_Screen->GetOffscreenFramebuffer(), 0u);
    EXPECT_EQ(gDefaultFBOGL, 0u);
    ASSERT_NE(m_Screen->GetWindow(), nullptr);
    EXPECT_NE(m_Screen->GetWindow()->styleMask() & NSFullScreenWindowMask, 0u);
    EXPECT_EQ(PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode"), 1);
}

TEST_F(PlayerWindowGL, FullScreenAtAnotherSizeRendersAtTheRequestAndFillsTheDisplay)
{
    ASSERT_TRUE(m_Screen->SetResolutionImmediate(640, 512, true, 0));
    EXPECT_EQ(m_Screen->GetWidth(), 640);
    EXPECT_EQ(m_Screen->GetHeight(), 512);
    ASSERT_NE(m_Screen->GetOffscreenFramebuffer(), 0u);
    EXPECT_EQ(m_Screen->GetMultisampleFramebuffer(), 0u);
    EXPECT_EQ(gDefaultFBOGL, m_Screen->GetOffscreenFramebuffer());
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(Window(), &drawableWidth, &drawableHeight);
    ASSERT_EQ(drawableWidth, 1280);
    ASSERT_EQ(drawableHeight, 1024);

    DrawHalves(640, 512);
    const std::vector<Probe> seen = PresentAndLook({ { 2, 2, {} }, { 600, 1000, {} }, { 680, 20, {} }, { 1277, 1021, {} } });
    EXPECT_TRUE(IsRed(seen[0].seen));
    EXPECT_TRUE(IsRed(seen[1].seen));
    EXPECT_TRUE(IsGreen(seen[2].seen));
    EXPECT_TRUE(IsGreen(seen[3].seen));
    // The device renders into the down-scaled buffer again after the present.
    EXPECT_EQ(gDefaultFBOGL, m_Screen->GetOffscreenFramebuffer());
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ((GLuint)bound, m_Screen->GetOffscreenFramebuffer());

    // Back to a window: the buffers go and the device renders into the window.
    ASSERT_TRUE(m_Screen->SetResolutionImmediate(640, 512, false, 0));
    EXPECT_EQ(m_Screen->GetOffscreenFramebuffer(), 0u);
    EXPECT_EQ(gDefaultFBOGL, 0u);
}

TEST_F(PlayerWindowGL, AntiAliasingFourIsResolvedBeforeTheStretch)
{
    ASSERT_TRUE(m_Quality.SetAntiAliasing(4));
    ASSERT_TRUE(m_Screen->SetResolutionImmediate(640, 512, true, 0));
    ASSERT_NE(m_Screen->GetMultisampleFramebuffer(), 0u);
    EXPECT_EQ(gDefaultFBOGL, m_Screen->GetMultisampleFramebuffer());
    GLint samples = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, gDefaultFBOGL);
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(samples, 4);

    DrawHalves(640, 512);
    const std::vector<Probe> seen = PresentAndLook({ { 100, 500, {} }, { 1200, 500, {} } });
    EXPECT_TRUE(IsRed(seen[0].seen));
    EXPECT_TRUE(IsGreen(seen[1].seen));
    EXPECT_EQ(gDefaultFBOGL, m_Screen->GetMultisampleFramebuffer());
}

TEST_F(PlayerWindowGL, AFailedDisplayCaptureReleasesTheDisplayAndFallsBackToARememberedWindow)
{
    SimulatedDisplay display;
    display.modes = { SimulatedDisplay::Mode(800, 600, 60), SimulatedDisplay::Mode(1024, 768, 60) };
    display.failSwitches = true;
    m_Settings.macFullscreenMode = 0;
    TestLogCapture log;
    ASSERT_TRUE(m_Screen->SetResolutionImmediate(1024, 768, true, 0));
    EXPECT_TRUE(log.Contains("Switching to 1024 x768 failed! Trying second best guess.\n"));
    EXPECT_FALSE(m_Screen->IsFullScreen());
    EXPECT_FALSE(CGDisplayIsCaptured(0));
    EXPECT_EQ(GetSystemUIMode(), (int)kUIModeNormal);
    ASSERT_NE(Window(), nullptr);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(Window(), &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Screenmanager Resolution Width"), 1024);
}

TEST_F(PlayerWindowGL, DisplayCaptureTakesTheNearestListedModeWithoutAWindow)
{
    SimulatedDisplay display;
    display.modes = { SimulatedDisplay::Mode(800, 600, 60), SimulatedDisplay::Mode(1024, 768, 60) };
    m_Settings.macFullscreenMode = 0;
    ASSERT_TRUE(m_Screen->SetResolutionImmediate(1000, 700, true, 75));
    EXPECT_EQ(m_Screen->GetWindow(), nullptr);
    EXPECT_TRUE(m_Screen->IsFullScreen());
    EXPECT_EQ(m_Screen->GetWidth(), 1024);
    EXPECT_TRUE(CGDisplayIsCaptured(0));
    EXPECT_EQ(display.current.width, 1024);
    EXPECT_EQ(PlayerPrefs::GetInt("Screenmanager Resolution Width"), 1024);
    EXPECT_EQ(PlayerPrefs::GetInt("Screenmanager Resolution Height"), 768);
    EXPECT_EQ(PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode"), 1);
    // Leaving the mode gives the display back.
    m_Screen->ReleaseMode();
    EXPECT_FALSE(CGDisplayIsCaptured(0));
}

TEST_F(PlayerWindowGL, ClosingTheWindowAsksBeforeQuitting)
{
    NSApplication application;
    application.finishLaunching();
    ASSERT_TRUE(m_Screen->SetResolutionImmediate(640, 360, false, 0));
    SetAlertSheetAnswerFunction(&AnswerSheet);
    gSheetAnswered = false;

    auto closeWindow = [&]() {
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = m_Screen->GetWindow()->windowNumber();
        SDL_PushEvent(&event);
        application.RunOnce(false);
    };

    closeWindow();
    ASSERT_NE(m_Screen->GetWindow()->attachedSheet(), nullptr);
    EXPECT_EQ(gSheetTitle, "Do you really want to quit?");
    EXPECT_EQ(gSheetButtons, "Quit//Cancel");
    EXPECT_TRUE(m_Screen->GetWindow()->isVisible());
    // While the question is up, the game does not hold the cursor.
    m_Screen->SetCursorInsideWindow(true);
    EXPECT_FALSE(m_Screen->GetCursorInsideWindow());

    gSheetAnswered = true;
    gSheetAnswer = NSAlertOtherReturn;
    application.RunOnce(false);
    EXPECT_EQ(m_Screen->GetWindow()->attachedSheet(), nullptr);
    EXPECT_FALSE(m_Input.ShouldQuit());
    EXPECT_TRUE(m_Screen->GetWindow()->isVisible());

    gSheetAnswered = false;
    closeWindow();
    gSheetAnswered = true;
    gSheetAnswer = NSAlertDefaultReturn;
    application.RunOnce(false);
    // The application delegate quits at the end of its next frame.
    EXPECT_TRUE(m_Input.ShouldQuit());
}

TEST_F(PlayerWindowGL, AWindowThatMayNotBeResizedStaysSoThroughSystemFullScreen)
{
    m_Settings.resizableWindow = false;
    ASSERT_TRUE(m_Screen->SetResolutionImmediate(640, 360, false, 0));
    NSWindow* window = m_Screen->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->styleMask() & NSResizableWindowMask, 0u);

    // Entering: the window system tells the delegate, which switches again in full screen.
    ASSERT_TRUE(m_Screen->SetResolutionImmediate(640, 360, true, 0));
    window->DeliverPendingNotifications();
    EXPECT_EQ(m_Screen->GetWindow(), window);
    EXPECT_TRUE(m_Screen->IsFullScreen());
    EXPECT_NE(m_Screen->GetOffscreenFramebuffer(), 0u);
    EXPECT_EQ(gDefaultFBOGL, m_Screen->GetOffscreenFramebuffer());

    // Leaving: the resizable style that full screen lent the window is taken back.
    ASSERT_TRUE(m_Screen->SetResolutionImmediate(640, 360, false, 0));
    window->DeliverPendingNotifications();
    EXPECT_EQ(window->styleMask() & (NSResizableWindowMask | NSFullScreenWindowMask), 0u);
    EXPECT_FALSE(m_Screen->IsFullScreen());
    EXPECT_EQ(m_Screen->GetOffscreenFramebuffer(), 0u);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(Window(), &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
}

namespace
{
void StartWithNothing()
{
}

// A run loop whose clock stands still: the player's frame timer never comes due, so a pass only
// handles events (a frame would need the managers these tests do not make).
double StoppedClock()
{
    return 0.0;
}

struct StoppedRunLoopClock
{
    StoppedRunLoopClock() { SetRunLoopClock(&StoppedClock); }
    ~StoppedRunLoopClock() { SetRunLoopClock(nullptr); }
};
}

TEST_F(PlayerWindowGL, MouseButtonsCountOnlyInThePlayerWindow)
{
    ASSERT_TRUE(m_Screen->SetResolutionImmediate(640, 360, false, 0));
    PlayerAppDelegate delegate;
    delegate.SetStartupFunction(&StartWithNothing);
    delegate.applicationDidFinishLaunching();
    const CGRect aboutFrame = { { 10.0, 10.0 }, { 200.0, 100.0 } };
    NSWindow aboutBox(aboutFrame, NSTitledWindowMask | NSClosableWindowMask, NSBackingStoreBuffered, true);
    ASSERT_TRUE(aboutBox.IsValid());

    NSEvent click;
    click.type = NSLeftMouseDown;
    click.buttonNumber = 0;
    click.windowID = aboutBox.windowNumber();
    EXPECT_FALSE(delegate.DidSendEvent(click));
    EXPECT_FALSE(m_Input.GetKey(323));
    click.windowID = m_Screen->GetWindow()->windowNumber();
    EXPECT_FALSE(delegate.DidSendEvent(click));
    EXPECT_TRUE(m_Input.GetKey(323));
}

TEST_F(PlayerWindowGL, KeyAndDragEventsCarryTheCursorsPlaceInGUICoordinates)
{
    ASSERT_TRUE(m_Screen->SetResolutionImmediate(640, 480, false, 0));
    InitGUIManager();
    PlayerAppDelegate delegate;
    delegate.SetStartupFunction(&StartWithNothing);
    const StoppedRunLoopClock stoppedClock;
    PlayerApplication application;
    application.setDelegate(&delegate);
    application.finishLaunching();
    const uint32_t window = m_Screen->GetWindow()->windowNumber();
    auto queuedOfType = [](uint64_t type) {
        std::vector<Vector2f> positions;
        for (const InputEvent& event : GetGUIManager().GetQueuedEvents())
            if (event.type == type)
                positions.push_back(event.mousePosition);
        return positions;
    };

    // The cursor at GUI (300, 300): the input manager keeps it from the bottom of the view.
    m_Input.SetMousePosition(Vector2f(300.0f, 480.0f - 300.0f));
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    key.key.windowID = window;
    key.key.state = SDL_PRESSED;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    key.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&key);
    application.RunOnce(false);
    const std::vector<Vector2f> keys = queuedOfType(InputEvent::kKeyDown);
    ASSERT_FALSE(keys.empty());
    for (const Vector2f& position : keys)
        EXPECT_EQ(position, Vector2f(300.0f, 300.0f));

    // A drag of 50 px in five steps from (100, 200): each event where the cursor was then.
    SDL_Event press = {};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = window;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.clicks = 1;
    press.button.x = 100;
    press.button.y = 200;
    SDL_PushEvent(&press);
    for (int step = 1; step <= 5; ++step)
    {
        SDL_Event motion = {};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = window;
        motion.motion.state = SDL_BUTTON_LMASK;
        motion.motion.x = 100 + 10 * step;
        motion.motion.y = 200;
        motion.motion.xrel = 10;
        SDL_PushEvent(&motion);
    }
    application.RunOnce(false);
    EXPECT_EQ(queuedOfType(InputEvent::kMouseDown), std::vector<Vector2f>{ Vector2f(100.0f, 200.0f) });
    EXPECT_EQ(queuedOfType(InputEvent::kMouseDrag),
        (std::vector<Vector2f>{ Vector2f(110.0f, 200.0f), Vector2f(120.0f, 200.0f), Vector2f(130.0f, 200.0f), Vector2f(140.0f, 200.0f), Vector2f(150.0f, 200.0f) }));
    application.stop();
    CleanupGUIManager();
}
