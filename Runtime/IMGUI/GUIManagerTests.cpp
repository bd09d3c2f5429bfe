// The GUI manager: its queue (dropped ignored events, mouse moves that only place the next
// repaint, the held buttons and the cursor's flash time), its record-and-replay section written
// and read back and refused when bad, and its dispatch to OnGUI scripts run on the script runtime:
// the input order by depth with the windows' turn, Tab and Shift+Tab, a click on no control, the
// mouse-used flag, events dropped without participants, tooltips and the GUI depth, and a
// participant destroyed by another one.
#include "Runtime/IMGUI/GUIManager.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIManagerTestSupport.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Misc/TimeManager.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Tests/Framework/ReproductionExitCapture.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
using GUIManagerTest::MakeEvent;
using GUIManagerTest::Seen;
using GUIManagerTest::Send;

// Checks the GUI manager at two levels. GUIManagerQueue works on the bare manager: it queues
// events, reads the getters and feeds the written log back through ReadLog, with a hand-set clock
// in place of real time. GUIManagerScripting adds script participants and a recording graphics
// device; its tests send events and compare the text from Seen with what the scripts should have
// received, in order. Seen also empties that text, so a call covers what happened since the
// previous one.
double gQueueClock = 0.0;
// The time source is a plain function pointer, so the time it returns has to live in a global.
// Nothing resets it between tests; a test that checks times sets it first.
double QueueClock()
{
    return gQueueClock;
}

class GUIManagerQueue : public testing::Test
{
protected:
    void SetUp() override
    {
        InitGUIManager();
        SetTimeSinceStartupSource(&QueueClock);
    }
    void TearDown() override
    {
        SetTimeSinceStartupSource(nullptr);
        CleanupGUIManager();
        // A refused log leaves the failure flag that HasReproductionFailed reports; clearing it
        // here keeps it out of the next test.
        ResetReproductionLog();
    }

    // Records the exit status a failed replay asks for, which the bad-section test reads from the
    // static Statuses list.
    ReproductionExitCapture m_Exit;
};

TEST_F(GUIManagerQueue, IgnoredEventsAreDroppedAndMouseMovesOnlyBecomeTheLatestEvent)
{
    GUIManager& manager = GetGUIManager();
    manager.QueueEvent(MakeEvent(InputEvent::kKeyDown, Vector2f(3.0f, 3.0f), 'a'));
    manager.QueueEvent(MakeEvent(InputEvent::kIgnore, Vector2f(9.0f, 9.0f)));
    ASSERT_EQ(1u, manager.GetQueuedEvents().size());
    // Still the key's 3, not the ignored event's 9: an ignored event does not become the latest
    // event either.
    EXPECT_EQ(3.0f, manager.GetLastInputEvent().mousePosition.x);
    manager.QueueEvent(MakeEvent(InputEvent::kMouseMove, Vector2f(7.0f, 8.0f)));
    EXPECT_EQ(1u, manager.GetQueuedEvents().size());
    EXPECT_EQ(InputEvent::kMouseMove, manager.GetLastInputEvent().type);
    EXPECT_EQ(8.0f, manager.GetLastInputEvent().mousePosition.y);
}

TEST_F(GUIManagerQueue, PressesAndReleasesKeepTheHeldButtonsAndTheCursorFlashTime)
{
    GUIManager& manager = GetGUIManager();
    InputEvent press = MakeEvent(InputEvent::kMouseDown, Vector2f(0.0f, 0.0f));
    press.button = 1;
    gQueueClock = 5.0;
    manager.QueueEvent(press);
    // The held buttons form a bit mask: button 1 gives 1 << 1 = 2.
    EXPECT_EQ(2u, manager.GetMouseButtonsDown());
    EXPECT_TRUE(manager.AnyMouseButtonsDown());
    EXPECT_EQ(5.0f, manager.GetCursorFlashTime());
    // Button 33 shares button 1's bit; a move is no user input for the cursor.
    press.button = 33;
    press.type = InputEvent::kMouseUp;
    gQueueClock = 6.0;
    manager.QueueEvent(press);
    // 33 modulo 32 is 1, so this release clears the bit the press set and the mask goes from 2
    // back to 0.
    EXPECT_EQ(0u, manager.GetMouseButtonsDown());
    EXPECT_EQ(6.0f, manager.GetCursorFlashTime());
    gQueueClock = 7.0;
    manager.QueueEvent(MakeEvent(InputEvent::kMouseMove, Vector2f(1.0f, 1.0f)));
    EXPECT_EQ(6.0f, manager.GetCursorFlashTime());
    // Nothing takes part, so sending drops them all.
    manager.SendQueuedEvents();
    EXPECT_TRUE(manager.GetQueuedEvents().empty());
}

TEST_F(GUIManagerQueue, TheEventsSectionHoldsTheQueueAndTheLatestEventInThousandths)
{
    GUIManager& manager = GetGUIManager();
    InputEvent press = MakeEvent(InputEvent::kMouseDown, Vector2f(1.5f, 2.25f));
    press.pressure = 0.12345f;
    press.button = 1;
    press.modifiers = InputEvent::kModShift;
    // -0.0625 is -1/16, exact in binary, so the product is exactly -62.5 and the expected -62
    // really tests how a tie rounds.
    press.delta = Vector2f(-0.0625f, 0.0f);
    manager.QueueEvent(press);
    // 0x263A is 9786 in the decimal log, and the key code below is the largest 16-bit value; both
    // must come back whole.
    InputEvent key = MakeEvent(InputEvent::kKeyDown, Vector2f(0.0f, 0.0f), 0x263A);
    key.keyCode = 65535;
    manager.QueueEvent(key);

    std::ostringstream out;
    manager.WriteLog(out);
    // Type, position, delta, button, modifiers, pressure, clicks, character, key code; the last
    // record is the latest event. -62.5 thousandths round half up to -62. A log of version 6, the
    // one this player writes, ends with the empty composition string and the text-field flag.
    EXPECT_EQ("Events\n2\n"
              "0 1500 2250 -62 0 1 1 123 1 0 0 "
              "4 0 0 0 0 0 0 0 0 9786 65535 "
              "4 0 0 0 0 0 0 0 0 9786 65535 0\n0 \n",
        out.str());
    // The events kept take the logged values.
    EXPECT_FLOAT_EQ(0.123f, manager.GetQueuedEvents().front().pressure);

    // A new manager starts with an empty queue, so what is checked below can only come from the
    // log.
    CleanupGUIManager();
    InitGUIManager();
    // The extra word stands for the section that follows. Reading it at the end shows that ReadLog
    // consumed its own section and no more.
    std::istringstream in(out.str() + "Next");
    ASSERT_TRUE(GetGUIManager().ReadLog(in));
    const GUIManager::EventQueue& read = GetGUIManager().GetQueuedEvents();
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ(InputEvent::kMouseDown, read[0].type);
    EXPECT_FLOAT_EQ(0.123f, read[0].pressure);
    EXPECT_FLOAT_EQ(2.25f, read[0].mousePosition.y);
    // The replay sees the rounded -62 / 1000, not the -0.0625 that was queued.
    EXPECT_FLOAT_EQ(-0.062f, read[0].delta.x);
    EXPECT_EQ(1, read[0].button);
    EXPECT_EQ(0x263A, read[1].character);
    EXPECT_EQ(65535, read[1].keyCode);
    // The latest event has its own record after the queued ones, here the third, and is restored
    // from it.
    EXPECT_EQ(0x263A, GetGUIManager().GetLastInputEvent().character);
    std::string rest;
    in >> rest;
    EXPECT_EQ("Next", rest);
}

// Each row spoils one part of a section: the tag, the count, or a record. A full record has 11
// numbers, so the short one stops after the type and position, the word stands where delta y
// belongs, and 65536 is one more than 16 bits can hold. The last row has a valid count of 0 but
// lacks the latest event that must follow even an empty queue.
TEST_F(GUIManagerQueue, ABadEventsSectionEndsTheReplayAndKeepsTheQueue)
{
    const struct
    {
        const char* name;
        const char* section;
    } cases[] = {
        { "another tag", "Input\n0\n11 0 0 0 0 0 0 0 0 0 0 \n" },
        { "a negative count", "Events\n-1\n11 0 0 0 0 0 0 0 0 0 0 \n" },
        { "more events than the log holds", "Events\n1000000000\n11 0 0 0 0 0 0 0 0 0 0 \n" },
        { "a record cut short", "Events\n1\n0 1500 2250\n" },
        { "a word for a number", "Events\n0\n11 0 0 0 zero 0 0 0 0 0 0 \n" },
        { "a character past 16 bits", "Events\n0\n4 0 0 0 0 0 0 0 0 65536 0 \n" },
        { "no latest event", "Events\n0\n" },
    };
    // Queued once before all rows: a refused section must leave this event in place, not swap in a
    // half-read queue.
    GetGUIManager().QueueEvent(MakeEvent(InputEvent::kKeyDown, Vector2f(0.0f, 0.0f), 'k'));
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        TestLogCapture log;
        std::istringstream in(row.section);
        EXPECT_FALSE(GetGUIManager().ReadLog(in));
        EXPECT_TRUE(log.Contains("Failed to read: Events"));
        EXPECT_TRUE(HasReproductionFailed());
        EXPECT_EQ(std::vector<int>{ 1 }, ReproductionExitCapture::Statuses());
        // The list is static and grows, so without this the second row would find { 1, 1 }.
        ReproductionExitCapture::Statuses().clear();
        ASSERT_EQ(1u, GetGUIManager().GetQueuedEvents().size());
        EXPECT_EQ('k', GetGUIManager().GetQueuedEvents().front().character);
        // Clears the failure flag, so that the next row's HasReproductionFailed check reports that
        // row's own result.
        ResetReproductionLog();
    }
}

// ---- dispatch to OnGUI scripts ----

class GUIManagerScripting : public GUIManagerTest::Fixture
{
protected:
    void SetUp() override
    {
        GUIManagerTest::Fixture::SetUp();
        // Repaints set up the device for their clips.
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The device is a member of this fixture, so the global pointer to it is dropped before
        // the fixture goes away.
        SetGfxDevice(nullptr);
        GUIManagerTest::Fixture::TearDown();
    }

    // Declared before the device, which is given its address: members are destroyed in reverse
    // order, so the trace outlives the device.
    std::vector<std::string> m_Trace;
    RecordingGfxDevice m_Device { &m_Trace, "device " };
};

TEST_F(GUIManagerScripting, InputGoesByDepthWithTheWindowsBeforeTheFirstScriptAboveDepthZero)
{
    MonoBehaviour& back = Participant("back", 1);
    MonoBehaviour& front = Participant("front", 0);
    // The window belongs to the script at depth 1, yet it gets the event before that script's own
    // OnGUI and after the script at depth 0.
    SetWindows(back, { 1 }, { Rectf(0.0f, 0.0f, 100.0f, 100.0f) });
    Send(InputEvent::kMouseDown, Vector2f(10.0f, 10.0f));
    EXPECT_EQ("front:MouseDown window1:MouseDown back:MouseDown", Seen());
    // One OnGUI or window function open at a time, none after the event.
    EXPECT_EQ(1, GetInt(front, "depthInOnGUI"));
    EXPECT_EQ(1, GetInt(back, "depthInWindow"));
    EXPECT_EQ(0, GetGUIState().m_OnGUIDepth);
}

TEST_F(GUIManagerScripting, TabAndShiftTabThatNobodyUsesMoveTheKeyboardFocus)
{
    MonoBehaviour& tabs = Participant("tabs");
    SetInt(tabs, "tabStops", 3);
    // An ordinary character fills the script's ID list with the three tab stops without moving the
    // focus, which the check for 0 confirms.
    Send(InputEvent::kKeyDown, Vector2f(0.0f, 0.0f), 't');
    const IDList& ids = tabs.GetObjectGUIState().m_IDList;
    ASSERT_EQ(3u, ids.GetIDs().size());
    ASSERT_EQ(0, KeyboardControl());
    const struct
    {
        const char* name;
        uint16_t character;
        int modifiers;
        int focused;
    } cases[] = {
        { "tab with no focus", 9, 0, 0 },
        { "tab", 9, 0, 1 },
        { "shift tab", 9, InputEvent::kModShift, 0 },
        { "shift tab from the first", 9, InputEvent::kModShift, 2 },
        { "back-tab without shift", 25, 0, 0 },
        { "back-tab with shift", 25, InputEvent::kModShift, 2 },
    };
    // The rows depend on their order, each starting from the focus the one before left: none, 0,
    // 1, 0, 2, 0, 2. Stepping back from the first stop wraps to the last. Character 25 alone still
    // goes forward, from 2 round to 0, so it is Shift that picks the direction.
    for (const auto& row : cases)
    {
        Send(InputEvent::kKeyDown, Vector2f(0.0f, 0.0f), row.character, row.modifiers);
        EXPECT_EQ(ids.GetIDs()[(size_t)row.focused].id, KeyboardControl()) << row.name;
    }
}

TEST_F(GUIManagerScripting, AClickOnNoControlDropsTheKeyboardFocusAndAClickOnAControlKeepsIt)
{
    MonoBehaviour& panel = Participant("panel");
    SetRects(panel, "buttons", { Rectf(0.0f, 0.0f, 50.0f, 50.0f) });
    SetInt(panel, "tabStops", 1);
    // With no focus yet, Tab lands on the only tab stop; the test needs a focus it can lose.
    Send(InputEvent::kKeyDown, Vector2f(0.0f, 0.0f), 9);
    const int focused = KeyboardControl();
    ASSERT_NE(0, focused);
    Send(InputEvent::kMouseDown, Vector2f(10.0f, 10.0f));
    Send(InputEvent::kMouseUp, Vector2f(10.0f, 10.0f));
    EXPECT_EQ(1, GetInt(panel, "clicks"));
    EXPECT_EQ(focused, KeyboardControl());
    // Outside the 50 by 50 button. The press alone drops the focus, without waiting for a release.
    Send(InputEvent::kMouseDown, Vector2f(200.0f, 200.0f));
    EXPECT_EQ(0, KeyboardControl());
}

TEST_F(GUIManagerScripting, AButtonHeldByTheMouseLeavesTheMouseUsedAndWithoutParticipantsEventsAreDropped)
{
    MonoBehaviour& panel = Participant("panel");
    SetRects(panel, "buttons", { Rectf(0.0f, 0.0f, 50.0f, 50.0f) });
    // Pressed and not released, so the button stays the hot control.
    Send(InputEvent::kMouseDown, Vector2f(10.0f, 10.0f));
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
    EXPECT_NE(0, GetEternalGUIState()->m_HotControl);

    // A marker value: a click that hits no control would set the focus to 0, so 77 surviving shows
    // that the event was dropped before that step.
    GetGUIManager().GetMasterGUIState().m_KeyboardControl = 77;
    Seen();
    DestroyObjectHighLevel(panel.GetGameObjectPtr());
    Send(InputEvent::kMouseDown, Vector2f(10.0f, 10.0f));
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
    EXPECT_EQ(77, KeyboardControl());
    EXPECT_EQ("", Seen());
}

TEST_F(GUIManagerScripting, TheRepaintStartsFromTheLatestMouseMove)
{
    MonoBehaviour& panel = Participant("panel");
    SetBool(panel, "logMouse", true);
    GetGUIManager().QueueEvent(MakeEvent(InputEvent::kMouseMove, Vector2f(7.0f, 8.0f)));
    // The move was not queued, so sending reaches no script; its position shows up only in the
    // repaint below.
    GetGUIManager().SendQueuedEvents();
    EXPECT_EQ("", Seen());
    GetGUIManager().Repaint();
    EXPECT_EQ("panel:Repaint@7,8", Seen());
}

TEST_F(GUIManagerScripting, ATooltipSetInAnOnGUIIsReadBackThereAndGoneAfterIt)
{
    MonoBehaviour& panel = Participant("panel");
    SetString(panel, "tooltip", "tip");
    Send(InputEvent::kKeyDown, Vector2f(0.0f, 0.0f), 'x');
    // The layout pass and the key-down each set and read it.
    EXPECT_EQ("tooltip=tip panel:KeyDown tooltip=tip", Seen());
    EXPECT_EQ(nullptr, GetGUIState().m_OnGUIState.m_MouseTooltip);
    EXPECT_EQ(nullptr, GetGUIState().m_OnGUIState.m_KeyTooltip);
}

TEST_F(GUIManagerScripting, AWindowDeclaredOutsideAnyEventIsDroppedByTheNextEvent)
{
    MonoBehaviour& panel = Participant("panel");
    SetWindows(panel, { 1 }, { Rectf(0.0f, 0.0f, 10.0f, 10.0f) });
    GUIContent title;
    // No event is being handled, so window 9 and the name below land on the GUI state itself and
    // not in the manager's master copy. Loading the master copy for the next event has to free
    // both.
    IMGUI::DoWindow(GetGUIState(), 9, Rectf(0.0f, 0.0f, 10.0f, 10.0f), nullptr, title, nullptr, nullptr, true, false);
    GetGUIState().m_MultiFrameGUIState.AddNamedControl("stray", 5, -1);
    Send(InputEvent::kKeyUp, Vector2f(0.0f, 0.0f));
    EXPECT_EQ(std::vector<int>({ 1 }), WindowOrder());
    EXPECT_EQ(nullptr, GetGUIState().m_MultiFrameGUIState.m_Windows);
    EXPECT_EQ(nullptr, GetGUIManager().GetMasterGUIState().m_NamedKeyControlList);
}

TEST_F(GUIManagerScripting, AParticipantDestroyedByAnEarlierOneIsSkipped)
{
    MonoBehaviour& victim = Participant("victim", 1);
    MonoBehaviour& killer = Participant("killer", 0);
    // The lower depth runs first, so the killer destroys the victim while the same event is still
    // on its way to it.
    SetObject(killer, "destroyOnMouseDown", victim.GetInstance());
    Send(InputEvent::kMouseDown, Vector2f(300.0f, 300.0f));
    EXPECT_EQ("killer:MouseDown", Seen());
    // A second event shows that the destroyed script is gone from later dispatches too.
    Send(InputEvent::kKeyDown, Vector2f(0.0f, 0.0f), 'x');
    EXPECT_EQ("killer:KeyDown", Seen());
}
}
