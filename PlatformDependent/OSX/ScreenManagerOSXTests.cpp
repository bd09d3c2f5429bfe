// The display layer of the screen manager on a simulated display: which modes are listed (bit
// depth, hardware safety, aspect ratio, up to the desktop, merged refresh rates, the current mode
// as the last resort), a display without modes, the full-screen mode search and the robust
// switch through the list, and the system cursor's visibility and lock.
#include "PlatformDependent/OSX/ScreenManagerOSX.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "PlatformDependent/OSX/SimulatedDisplayTestFixture.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// The display layer with the states a test needs set directly.
class TestableScreen : public ScreenManagerOSX
{
public:
    void MarkFirstModeSet() { m_HasSetFirstMode = true; }
    void SetFullScreenState(bool fullscreen) { m_IsFullScreen = fullscreen; }
};

std::string Describe(const ScreenManager::Resolutions& list)
{
    std::string text;
    for (const ScreenManager::Resolution& entry : list)
        text += Format("%s%dx%d@%d", text.empty() ? "" : " ", entry.width, entry.height, entry.refreshRate);
    return text;
}

// A context record that no backing made: the simulated display takes it full screen.
struct StandInContext
{
    StandInContext()
    {
        record.backing = nullptr;
        record.native = nullptr;
        record.drawable = nullptr;
        record.view = nullptr;
        gl.context = &record;
        handle = GraphicsContextHandle(&gl);
    }
    CGLContextRecord record;
    GraphicsContextGL gl;
    GraphicsContextHandle handle;
};

bool PrintToStandardError(LogType, const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    return false;
}

class DisplayModes : public testing::Test
{
protected:
    void UseAspectRatios(bool others, bool r4by3, bool r5by4, bool r16by10, bool r16by9)
    {
        m_Settings.SetUsePlayerLog(false);
        bool* enabled = m_Settings.m_SupportedAspectRatios.enabled;
        enabled[AspectRatios::kOthers] = others;
        enabled[AspectRatios::k4by3] = r4by3;
        enabled[AspectRatios::k5by4] = r5by4;
        enabled[AspectRatios::k16by10] = r16by10;
        enabled[AspectRatios::k16by9] = r16by9;
    }

    SimulatedDisplay m_Display;
    PlayerSettings m_Settings { kMemBaseObject, kCreateOnMainThread };
};
}

TEST_F(DisplayModes, ListedModesAre32BitSafeAndSupportedEachSizeOnceSorted)
{
    UseAspectRatios(true, true, true, true, true);
    CGDisplayMode missingSafety = SimulatedDisplay::Mode(1152, 864, 60);
    missingSafety.missingKeys = CGDisplayMode::kIsSafeForHardware;
    m_Display.modes = {
        SimulatedDisplay::Mode(1024, 768, 60), SimulatedDisplay::Mode(800, 600, 60), SimulatedDisplay::Mode(1024, 768, 75),
        SimulatedDisplay::Mode(640, 480, 60, 16), SimulatedDisplay::Mode(1600, 1200, 60, 32, false), missingSafety,
        SimulatedDisplay::Mode(1024, 640, 60),
    };
    TestableScreen screen;
    EXPECT_EQ(Describe(screen.GetResolutions(0, false)), "800x600@60 1024x640@60 1024x768@75 1280x1024@60");
    // With 60 Hz preferred the 1024 x 768 entry stays at the rate seen first.
    EXPECT_EQ(Describe(screen.GetResolutions(60, false)), "800x600@60 1024x640@60 1024x768@60 1280x1024@60");
}

TEST_F(DisplayModes, AspectRatiosAndTheDesktopLimitChooseWhatIsOffered)
{
    struct Case
    {
        const char* name;
        bool only4by3;
        bool onlyUpToDesktop;
        const char* expected;
    };
    const Case cases[] = {
        { "all ratios, any size", false, false, "800x600@75 1024x768@60 1280x1024@60 1600x1200@60" },
        // 800 x 600 at 75 Hz is smaller than the desktop but faster than its 60 Hz.
        { "up to the desktop", false, true, "1024x768@60 1280x1024@60" },
        // The current mode (5:4) is left out while other modes qualify.
        { "4:3 only", true, false, "800x600@75 1024x768@60 1600x1200@60" },
    };
    m_Display.modes = { SimulatedDisplay::Mode(800, 600, 75), SimulatedDisplay::Mode(1024, 768, 60), SimulatedDisplay::Mode(1600, 1200, 60) };
    for (const Case& c : cases)
    {
        UseAspectRatios(!c.only4by3, true, !c.only4by3, !c.only4by3, !c.only4by3);
        TestableScreen screen;
        EXPECT_EQ(Describe(screen.GetResolutions(0, c.onlyUpToDesktop)), c.expected) << c.name;
    }
}

TEST_F(DisplayModes, TheCurrentModeIsOfferedWhenNoModeHasASupportedAspectRatio)
{
    UseAspectRatios(false, false, false, false, true);
    m_Display.modes = { SimulatedDisplay::Mode(800, 600, 60), SimulatedDisplay::Mode(1280, 1024, 60) };
    TestableScreen screen;
    EXPECT_EQ(Describe(screen.GetResolutions(0, false)), "1280x1024@60");
}

TEST_F(DisplayModes, ADisplayWithoutModesEndsTheStartButLaterOffersNone)
{
    m_Display.modes.clear();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetLogEntryHandler(PrintToStandardError);
            TestableScreen screen;
            screen.GetResolutions(0, false);
        },
        testing::ExitedWithCode(1), "Display is invalid");

    TestLogCapture log;
    TestableScreen screen;
    screen.MarkFirstModeSet();
    EXPECT_TRUE(screen.GetResolutions(0, false).empty());
    EXPECT_TRUE(log.HasLineStartingWith("Display is invalid"));
}

TEST_F(DisplayModes, AFullScreenModeNeedsTheExactRefreshRate)
{
    m_Display.modes = { SimulatedDisplay::Mode(1024, 768, 60), SimulatedDisplay::Mode(1024, 768, 75, 16) };
    TestableScreen screen;
    StandInContext context;
    TestLogCapture log;
    EXPECT_FALSE(screen.SetFullscreenMode(context.handle, 1024, 768, 75));
    EXPECT_TRUE(log.HasLineStartingWith("Could not find requested mode.\n"));
    // The displays stay captured: the caller decides what follows.
    EXPECT_TRUE(CGDisplayIsCaptured(0));
    EXPECT_EQ(GetSystemUIMode(), (int)kUIModeAllHidden);

    EXPECT_TRUE(screen.SetFullscreenMode(context.handle, 1024, 768, 60));
    EXPECT_EQ(m_Display.current.width, 1024);
    EXPECT_EQ(m_Display.log.back(), "EnterFullScreen");
    screen.ReleaseMode();
    EXPECT_FALSE(CGDisplayIsCaptured(0));
    EXPECT_EQ(GetSystemUIMode(), (int)kUIModeNormal);
}

TEST_F(DisplayModes, TheRobustSwitchTriesEachListedModeOnceNearestFirst)
{
    m_Display.modes = { SimulatedDisplay::Mode(800, 600, 60), SimulatedDisplay::Mode(1024, 768, 60), SimulatedDisplay::Mode(1152, 864, 60) };
    m_Display.refusedWidths = { 1024, 1152 };
    TestableScreen screen;
    StandInContext context;
    TestLogCapture log;
    int width = 1000;
    int height = 740;
    EXPECT_TRUE(screen.SetFullscreenResolutionRobustly(width, height, 0, false, context.handle));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(log.Count("Switching to 1000 x740 failed! Trying second best guess.\n"), 2);
    const std::vector<std::string> tried = { "SetMode 1024x768@60", "SetMode 1152x864@60", "SetMode 800x600@60", "EnterFullScreen" };
    EXPECT_EQ(m_Display.log, tried);

    m_Display.failSwitches = true;
    m_Display.log.clear();
    width = 1000;
    height = 740;
    EXPECT_FALSE(screen.SetFullscreenResolutionRobustly(width, height, 0, false, context.handle));
    EXPECT_EQ(width, 1000);
    // Every listed size tried once, then the switch gives up.
    EXPECT_EQ(m_Display.log.size(), 3u);
}

TEST_F(DisplayModes, AHiddenCursorShowsOutsideTheWindowAndTheLockDetachesIt)
{
    TestableScreen screen;
    screen.SetShowCursor(false);
    screen.SetCursorInsideWindow(true);
    screen.SetCursorInsideWindow(false);
    screen.SetCursorInsideWindow(true);
    EXPECT_EQ(m_Display.log, std::vector<std::string>({ "HideCursor", "ShowCursor", "HideCursor" }));

    // Full screen has no outside; a game that may not hide the cursor keeps it.
    m_Display.log.clear();
    screen.SetFullScreenState(true);
    screen.SetCursorInsideWindow(false);
    EXPECT_TRUE(m_Display.log.empty());
    screen.SetAllowCursorHide(false);
    EXPECT_EQ(m_Display.log, std::vector<std::string>({ "ShowCursor" }));

    m_Display.log.clear();
    screen.SetAllowCursorLock(true);
    screen.SetLockCursor(true);
    EXPECT_TRUE(screen.GetLockCursor());
    EXPECT_EQ(m_Display.log, std::vector<std::string>({ "Warp 0,0", "HideCursor", "Detach" }));
    m_Display.log.clear();
    screen.SetAllowCursorLock(false);
    EXPECT_FALSE(screen.GetLockCursor());
    EXPECT_EQ(m_Display.log, std::vector<std::string>({ "ShowCursor", "Associate" }));
    m_Display.log.clear();
    screen.SetAllowCursorLock(true);
    EXPECT_FALSE(screen.GetLockCursor());
    EXPECT_TRUE(m_Display.log.empty());
    // A lock asked for while locking is forbidden does nothing.
    screen.SetAllowCursorLock(false);
    screen.SetLockCursor(true);
    EXPECT_FALSE(screen.GetLockCursor());
    EXPECT_TRUE(m_Display.log.empty());
}
