// The application delegate driving frames from its timers on an injected clock: the frame
// timer's interval and its rebuild when a script changes the rate, pause after losing activation
// and focus on regaining it, quitting at the end of a frame or running on when a script cancels,
// and which key events the engine keeps from the menus.
#include "PlatformDependent/OSX/PlayerAppDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Framework/RecordingGfxDevice.h"

namespace
{
// Runs real frames without real waiting: a single clock feeds the engine's time, the frame pacing
// and the run loop, and it moves when Tick or a pacing sleep pushes it. The recording device and
// the quit function write to one trace, so a test can read how many frames ended and what came
// after the last of them. Focus messages go to a list of their own. SetUp puts the managers, the
// device and a message receiver in place before it launches the application, and TearDown stops
// the application before it takes them away.
double gClock = 0.0;
std::vector<std::string> gTrace;
std::vector<intptr_t> gFocusMessages;
int gQuits = 0;
bool gScriptCancelsQuit = false;

double TestClock()
{
    return gClock;
}

// Takes the place of the pacing sleep: a request for 0.01 seconds moves the clock from 2.00 to
// 2.01 and returns at once.
void AdvanceClock(double seconds)
{
    gClock += seconds;
}

void StartNothing()
{
}

// The player's quit as far as the delegate sees it: a script may cancel it, and then the call
// returns; otherwise the process would end here.
bool RecordQuit()
{
    ++gQuits;
    gTrace.push_back("quit");
    if (gScriptCancelsQuit)
    {
        // Withdraws the request; without this the input manager would still hold it, and the next
        // frame would try to quit again.
        GetInputManager().CancelQuitApplication();
        return false;
    }
    return true;
}

void RecordFocus(void*, int, MessageData& data)
{
    // The parameter is a bool carried as an integer: 0 for focus lost, 1 for focus regained.
    gFocusMessages.push_back(data.data);
}

// Counts since the trace was last cleared, so tests clear it before the ticks they want to
// measure.
int CountFrames()
{
    return (int)std::count(gTrace.begin(), gTrace.end(), "device EndFrame");
}

class PlayerAppDelegateFixture : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        // These globals outlive a fixture, so each test has to start them from zero.
        gClock = 0.0;
        gTrace.clear();
        gFocusMessages.clear();
        gQuits = 0;
        gScriptCancelsQuit = false;
        // The clock hooks go in before launching, because the timers made at launch take their
        // fire dates from the run loop's clock.
        SetTimeSinceStartupSource(&TestClock);
        SetFramePacingSleepFunction(&AdvanceClock);
        SetRunLoopClock(&TestClock);
        // Must be set before launching, which builds the frame timer from this rate.
        SetTargetFrameRate(60);
        ManagerContextInitializeClasses();
        for (int slot : { (int)ManagerContext::kTimeManager, (int)ManagerContext::kDelayedCallManager, (int)ManagerContext::kInputManager,
                 (int)ManagerContext::kBuildSettings, (int)ManagerContext::kPlayerSettings })
            SetManagerPtrInContext(slot, CreateGameManager(GetManagerContext().m_ManagerClassIDs[slot]));
        GetPlayerSettings().SetUsePlayerLog(false);
        // With this off, losing activation pauses the player; the background test turns it on for
        // itself.
        GetPlayerSettings().runInBackground = false;
        GetBuildSettings().m_NumericVersion = GetNumericVersion("4.3.3f1");
        ResetPlayerLoopState();
        SetGfxDevice(&m_Device);
        SetScreenManager(KORVA_NEW(ScreenManager, kMemManager)());
        InitGUIManager();
        RenderBufferManager::InitRenderBufferManager();
        // The focus message needs an active object whose component class has a handler;
        // RegisterHandlers supplies that handler.
        Korva::GameObject* receiver = MakeGameObject("receiver");
        AddNew(*receiver, ProbeComponent::kTestClassID);
        receiver->Activate();

        // Both replacements must be in before finishLaunching, since launching runs the start-up
        // function.
        m_Delegate.SetStartupFunction(&StartNothing);
        m_Delegate.SetQuitFunction(&RecordQuit);
        m_Application.setDelegate(&m_Delegate);
        m_Application.finishLaunching();
    }

    void TearDown() override
    {
        // The application stops first, so no tick can reach the managers while they are being
        // destroyed.
        m_Application.stop();
        RenderBufferManager::CleanupRenderBufferManager();
        CleanupGUIManager();
        ReleaseScreenManager();
        // The device is a member of the fixture; the global pointer has to let go of it before the
        // fixture ends.
        SetGfxDevice(nullptr);
        ResetPlayerLoopState();
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        {
            if (Object* manager = GetManagerPtrFromContext(slot))
                DestroySingleObject(manager);
        }
        SetTargetFrameRate(-1);
        SetRunLoopClock(nullptr);
        SetTimeSinceStartupSource(nullptr);
        SetFramePacingSleepFunction(nullptr);
        GameObjectFixture::TearDown();
    }

    void RegisterHandlers() override
    {
        Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kPlayerFocus, &RecordFocus, kMessageParamBool);
    }

    // Lets the clock reach the frame timer's next tick and runs the pass of the run loop.
    void Tick()
    {
        const double next = NSTimer::NextFireDate();
        // The clock never runs backwards: a timer that is already due fires at the present time.
        if (next > gClock)
            gClock = next;
        m_Application.RunOnce(false);
    }

    // Members are destroyed in reverse order, so the device outlives the delegate and the
    // application that draw with it.
    RecordingGfxDevice m_Device { &gTrace, "device " };
    PlayerAppDelegate m_Delegate;
    PlayerApplication m_Application;
};
}

TEST_F(PlayerAppDelegateFixture, SixtyFramesASecondTickEverySixtiethAndAScriptsRateIsTakenAtTheNextTick)
{
    ASSERT_TRUE(m_Delegate.DidStart());
    EXPECT_TRUE(m_Delegate.IsFullscreenMenuItemEnabled());
    ASSERT_NE(m_Delegate.GetUpdateTimer(), nullptr);
    // The interval is rounded to float and widened again, so an exact comparison needs the same
    // two casts.
    EXPECT_EQ(m_Delegate.GetUpdateTimer()->timeInterval(), (double)(float)(1.0 / 60.0));
    ASSERT_NE(m_Delegate.GetProfilerTickTimer(), nullptr);
    EXPECT_EQ(m_Delegate.GetProfilerTickTimer()->timeInterval(), (double)0.1f);
    EXPECT_EQ(NSTimer::GetScheduledTimerCount(), 2);

    Tick();
    EXPECT_EQ(CountFrames(), 1);

    // A script sets the rate during a frame; the next tick rebuilds both timers.
    SetTargetFrameRate(30);
    gTrace.clear();
    // Read before the tick, because afterwards NextFireDate belongs to the rebuilt timers.
    const double tick = NSTimer::NextFireDate();
    Tick();
    // The tick that notices the new rate still runs its own frame, so the change costs none.
    EXPECT_EQ(CountFrames(), 1);
    EXPECT_EQ(m_Delegate.GetTargetFrameRate(), 30);
    EXPECT_EQ(m_Delegate.GetUpdateTimer()->timeInterval(), (double)(float)(1.0 / 30.0));
    // Still two: the old timers were taken off the schedule, not left running beside the new ones.
    EXPECT_EQ(NSTimer::GetScheduledTimerCount(), 2);
    // The new timer counts from the tick that made it.
    EXPECT_EQ(m_Delegate.GetUpdateTimer()->fireDate(), tick + (double)(float)(1.0 / 30.0));
}

TEST_F(PlayerAppDelegateFixture, LosingActivationPausesAfterOneMoreFrameAndRegainingItResumesWithFocus)
{
    Tick();
    m_Application.SetActive(false);
    // The message goes out during SetActive itself, before another tick.
    EXPECT_EQ(gFocusMessages, std::vector<intptr_t>({ 0 }));
    EXPECT_FALSE(GetScreenManager().GetAllowCursorLock());

    gTrace.clear();
    Tick();
    EXPECT_EQ(CountFrames(), 1);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    Tick();
    Tick();
    // Three ticks since the trace was cleared, yet one frame: the first tick ran it and then
    // paused, the other two drew nothing.
    EXPECT_EQ(CountFrames(), 1);

    m_Application.SetActive(true);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_EQ(gFocusMessages, std::vector<intptr_t>({ 0, 1 }));
    EXPECT_TRUE(GetScreenManager().GetAllowCursorLock());
    Tick();
    // One frame from before the pause and one from after it.
    EXPECT_EQ(CountFrames(), 2);
}

TEST_F(PlayerAppDelegateFixture, RunningInTheBackgroundKeepsFramesComingWhileInactive)
{
    GetPlayerSettings().runInBackground = true;
    m_Application.SetActive(false);
    Tick();
    Tick();
    EXPECT_EQ(CountFrames(), 2);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
}

TEST_F(PlayerAppDelegateFixture, AQuitAskedForDuringAFrameQuitsAtItsEndUnlessAScriptCancels)
{
    // The request is just noted here; the quit function runs later, from within the tick.
    GetInputManager().QuitApplication();
    Tick();
    // The frame ran whole, then the player quit.
    ASSERT_EQ(gQuits, 1);
    ASSERT_GE(gTrace.size(), 2u);
    EXPECT_EQ(gTrace.back(), "quit");
    EXPECT_EQ(CountFrames(), 1);

    gScriptCancelsQuit = true;
    GetInputManager().QuitApplication();
    gTrace.clear();
    Tick();
    EXPECT_EQ(gQuits, 2);
    gTrace.clear();
    Tick();
    // The cancelled request is gone: this tick runs a normal frame and the quit count stays at 2.
    EXPECT_EQ(CountFrames(), 1);
    EXPECT_EQ(gQuits, 2);

    // The quit command from the menu: a cancelled quit keeps the application running.
    m_Application.terminate();
    // Quitting from the menu calls the quit function directly, with no tick in between.
    EXPECT_EQ(gQuits, 3);
    EXPECT_TRUE(m_Application.isRunning());
}

TEST_F(PlayerAppDelegateFixture, CommandShortcutsReachTheMenusUnlessATextFieldEditsWithThem)
{
    struct Case
    {
        const char* name;
        uint16_t character;
        uint64_t flags;
        bool textField;
        bool consumed;
    };
    const Case cases[] = {
        { "typing", 'x', 0, false, true },
        { "command-q", 'q', 0x100000, false, false },
        { "command-c without a text field", 'c', 0x100000, false, false },
        { "command-c in a text field", 'c', 0x100000, true, true },
        { "command-q in a text field", 'q', 0x100000, true, false },
    };
    for (const Case& c : cases)
    {
        GetInputManager().SetTextFieldInput(c.textField);
        GetInputManager().GetInputString().clear();
        NSEvent event;
        event.type = NSKeyDown;
        // The same key code serves every row, so the results can differ by character, flags and
        // text field alone.
        event.keyCode = 8;
        event.modifierFlags = c.flags;
        event.characters[0] = c.character;
        event.characterCount = 1;
        EXPECT_EQ(m_Delegate.DidSendEvent(event), c.consumed) << c.name;
        // A consumed key adds its one character to the input string; a key left to the menus must
        // add nothing. The string is cleared for each row so that rows do not add up.
        EXPECT_EQ(GetInputManager().GetInputString().size(), c.consumed ? 1u : 0u) << c.name;
    }
}
