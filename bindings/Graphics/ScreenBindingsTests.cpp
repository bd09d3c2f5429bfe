// Tests of the Screen and Display internal calls on a windowless screen and on a simulated
// display: the fixed handheld answers, independent rotation flags, full-screen requests only for
// a change, requests passed on as given, the size read from another thread, the display's sizes,
// buffers and rendering resolution, and the display's modes.
#include "bindings/BindingTestEnvironment.h"

#include <string>

#include "PlatformDependent/OSX/ScreenManagerOSX.h"
#include "PlatformDependent/OSX/SimulatedDisplayTestFixture.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/ScriptingRenderBuffer.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "bindings/Graphics/SettingsScriptsTestUtility.h"

namespace ScreenBindingsTests
{
using SettingsScripts::CallText;
using SettingsScripts::CallValue;

namespace
{
// A windowless 320 x 240 screen.
class ScreenBindings : public testing::Test
{
protected:
    // Gtest skips the test body when an assertion fails here but still runs TearDown, so TearDown
    // must work even if no screen was made.
    void SetUp() override
    {
        ASSERT_NE(nullptr, SettingsScripts::Image());
        m_Screen = KORVA_NEW(ScreenManager, kMemManager)();
        // The internal calls find the screen through this global, so it is set before a test calls
        // a script.
        SetScreenManager(m_Screen);
        // The size applies at once, unlike RequestResolution, so each test starts windowed at 320
        // x 240.
        ASSERT_TRUE(m_Screen->SetResolutionImmediate(320, 240, false, 0));
    }
    void TearDown() override { SetScreenManager(nullptr); }

    // Lets tests compare the native state with what the scripts report; gtest makes a new fixture
    // for each test, so the pointer is never carried over.
    ScreenManager* m_Screen = nullptr;
};
}

TEST_F(ScreenBindings, HandheldMembersAnswerFixedValuesAndOnlyStoreTheOrientationAsked)
{
    EXPECT_EQ("dpi=0;sleep=-1;sleepAfterSet=-1;orientation=1", CallText("ScreenCases", "FixedValues"));
    // The orientation asked for and the one in effect are separate values: the request changes to
    // landscape while the screen stays portrait.
    EXPECT_EQ(kLandscapeLeft, m_Screen->GetRequestedOrientation());
    EXPECT_EQ(kPortrait, m_Screen->GetScreenOrientation());
}

TEST_F(ScreenBindings, EachRotationFlagIsABitOfItsOwn)
{
    // Each mask is the whole state after its step, starting from no flags: 4, 4+1=5, 5+8=13,
    // 13-4=9, 9+2=11, 11-1=10. Switching bits both on and off shows that a call leaves the other
    // bits alone.
    const struct { int bit; bool enabled; int mask; } steps[] = {
        { 4, true, 4 }, { 1, true, 5 }, { 8, true, 13 }, { 4, false, 9 }, { 2, true, 11 }, { 1, false, 10 },
    };
    for (const auto& step : steps)
    {
        // Mono takes value-type arguments by address as plain void pointers, so the const step is
        // copied into locals first.
        int bit = step.bit;
        bool enabled = step.enabled;
        EXPECT_EQ(step.mask, CallValue<int>("ScreenCases", "SetAutorotation", { &bit, &enabled })) << step.bit << " " << step.enabled;
        // The script's answer is checked against the native flag as well, read with the same bit
        // value.
        EXPECT_EQ(step.enabled, m_Screen->GetIsOrientationEnabled((EnabledOrientation)step.bit)) << step.bit;
    }
}

// A request is compared with the state the player is in: one that asks for that state is no
// request at all and leaves a pending one alone.
TEST_F(ScreenBindings, FullScreenIsRequestedOnlyForAChangeFromTheCurrentState)
{
    bool windowed = false;
    CallText("ScreenCases", "SetFullScreen", { &windowed });
    // -1 means that no full-screen change is pending, while 0 and 1 are real requests.
    EXPECT_EQ(-1, m_Screen->GetRequestedFullscreen());

    // Leaves a full-screen request waiting while the screen itself is still windowed, so asking
    // for windowed again matches the current state and must not replace the 1.
    m_Screen->RequestResolution(640, 480, true, 0);
    CallText("ScreenCases", "SetFullScreen", { &windowed });
    EXPECT_EQ(1, m_Screen->GetRequestedFullscreen()) << "the pending request stays";

    // Deals with the pending request and then puts the screen back to windowed, so that asking for
    // full screen below is a change again.
    m_Screen->SetRequestedResolution();
    m_Screen->SetIsFullScreenImmediate(false);
    bool fullScreen = true;
    CallText("ScreenCases", "SetFullScreen", { &fullScreen });
    EXPECT_EQ(1, m_Screen->GetRequestedFullscreen());
}

TEST_F(ScreenBindings, ResolutionRequestsReachTheScreenAsGiven)
{
    // A negative width shows that the binding neither clamps nor rejects the values on their way
    // to the screen.
    int width = -5;
    int height = 7;
    bool fullScreen = true;
    CallText("ScreenCases", "Request", { &width, &height, &fullScreen });
    EXPECT_EQ(-5, m_Screen->GetRequestedWidth());
    EXPECT_EQ(7, m_Screen->GetRequestedHeight());
    EXPECT_EQ(1, m_Screen->GetRequestedFullscreen());
    // The refresh rate is not among the arguments above; the script case supplies the 75 itself.
    EXPECT_EQ(75, m_Screen->GetRequestedRefreshRate());
    EXPECT_EQ(320, m_Screen->GetWidth()) << "applied only at the end of the frame";
}

TEST_F(ScreenBindings, TheSizeIsReadFromAnotherThread)
{
    // Goes through the same fixture screen, so the other thread must see the size set in SetUp.
    EXPECT_EQ("320x240", CallText("ScreenCases", "SizeFromAnotherThread"));
}

TEST_F(ScreenBindings, TheDisplayIsTheScreenAndItsRenderingSizeARequestAtTheCurrentFullScreenState)
{
    EXPECT_EQ("system=320x240;rendering=320x240;displays=1", CallText("ScreenCases", "DisplaySizes"));
    int width = 200;
    int height = 100;
    CallText("ScreenCases", "SetRenderingResolution", { &width, &height });
    EXPECT_EQ(200, m_Screen->GetRequestedWidth());
    EXPECT_EQ(100, m_Screen->GetRequestedHeight());
    // 0 rather than -1: a request was made, and it carries the windowed state the screen is in.
    EXPECT_EQ(0, m_Screen->GetRequestedFullscreen());
    EXPECT_EQ(0, m_Screen->GetRequestedRefreshRate());
}

// The buffers are the screen's: their surfaces come back null, their instance IDs untouched.
TEST_F(ScreenBindings, TheDisplaysBuffersHaveNoSurface)
{
    // Looked up by name and parameter count and invoked directly, because the test needs its own
    // structs back after the call.
    MonoMethod* method = mono_class_get_method_from_name(ServiceScripts::EngineClass("Display"), "GetRenderingBuffersImpl", 3);
    ASSERT_NE(nullptr, method);
    void* handle = nullptr;
    // The made-up surface addresses are never followed; they only need to be non-null, so that a
    // null afterwards proves the call wrote the field. The differing IDs 7 and 9 would show the
    // two buffers being swapped.
    ScriptingRenderBuffer color { 7, reinterpret_cast<RenderSurfaceBase*>(0x1234) };
    ScriptingRenderBuffer depth { 9, reinterpret_cast<RenderSurfaceBase*>(0x5678) };
    // Each entry is the address of a local, so the call writes its results straight into color and
    // depth.
    void* arguments[] = { &handle, &color, &depth };
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, nullptr, arguments, &exception);
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ(7, color.renderTextureInstanceID);
    EXPECT_EQ(nullptr, color.surface);
    EXPECT_EQ(9, depth.renderTextureInstanceID);
    EXPECT_EQ(nullptr, depth.surface);
}

TEST(ScreenBindingsWithoutScreen, GettersAnswerZerosAndSettersDoNothing)
{
    ASSERT_NE(nullptr, SettingsScripts::Image());
    // Uses no fixture, so this confirms that no screen is left over from an earlier test.
    ASSERT_EQ(nullptr, GetScreenManagerPtr());
    EXPECT_EQ("count=0;current=0x0@0", CallText("ScreenCases", "Modes"));
    EXPECT_EQ("0x0", CallText("ScreenCases", "SizeFromAnotherThread"));
    bool fullScreen = true;
    // Has no result to compare; the test passes if the script raises no exception.
    CallText("ScreenCases", "SetFullScreen", { &fullScreen });
}

TEST(ScreenBindingsOnADisplay, ADisplayOfOneModeListsOneResolution)
{
    ASSERT_NE(nullptr, SettingsScripts::Image());
    SimulatedDisplay display;
    display.modes = { SimulatedDisplay::Mode(1024, 768, 60) };
    display.current = SimulatedDisplay::Mode(1024, 768, 60);
    PlayerSettings settings { kMemBaseObject, kCreateOnMainThread };
    settings.SetUsePlayerLog(false);
    // With every aspect ratio allowed, the settings give no reason to drop the 1024 x 768 mode
    // from the list.
    for (bool& enabled : settings.m_SupportedAspectRatios.enabled)
        enabled = true;
    // Made after the simulated display and the settings are filled in, so both are ready whenever
    // the screen manager consults them.
    SetScreenManager(KORVA_NEW(ScreenManagerOSX, kMemManager)());
    EXPECT_EQ("count=1;mode=1024x768@60;current=1024x768@60", CallText("ScreenCases", "Modes"));
    // Unset before the end of the scope, while the settings and the simulated display it was used
    // with still exist.
    SetScreenManager(nullptr);
}
}
