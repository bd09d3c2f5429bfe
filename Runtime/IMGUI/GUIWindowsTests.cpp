// GUI windows: declared and laid out on the window list alone (undeclared windows go, new ones come
// in front, a second modal window is refused, dragging outside a window function, depth to the
// back, the bounds of all windows), and through the GUI manager with window functions run on the
// script runtime (a click on a window behind, a click outside a modal window, a drag).
#include "Runtime/IMGUI/GUIWindows.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/IMGUI/GUIManagerTestSupport.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
using GUIManagerTest::Seen;
using GUIManagerTest::Send;

class GUIWindowList : public testing::Test
{
protected:
    void SetUp() override
    {
        InitGUIState();
        m_State = &GetGUIState();
        m_Title.m_Text = UTF16String("title");
    }
    void TearDown() override { CleanupGUIState(); }

    Rectf Declare(int id, const Rectf& rect, bool modal = false)
    {
        return IMGUI::DoWindow(*m_State, id, rect, nullptr, m_Title, nullptr, nullptr, true, modal);
    }

    // A layout pass that declares the windows, as the manager runs one for every event.
    void LayoutPass(const std::vector<int>& ids)
    {
        InputEvent& event = m_State->GetCurrentEvent();
        event.Init();
        event.type = InputEvent::kLayout;
        IMGUI::BeginWindows(*m_State, true, true);
        for (int id : ids)
            Declare(id, Rectf(10.0f * id, 0.0f, 20.0f, 20.0f));
        m_State->m_ClipState.BeginOnGUI(event);
        IMGUI::EndWindows(*m_State, true);
        m_State->m_ClipState.EndOnGUI(event);
    }

    IMGUI::GUIWindowState& Windows() { return *m_State->m_MultiFrameGUIState.m_Windows; }

    std::vector<int> Order()
    {
        std::vector<int> ids;
        for (const IMGUI::GUIWindow* window : Windows().m_WindowList)
            ids.push_back(window->m_ID);
        return ids;
    }

    GUIState* m_State = nullptr;
    GUIContent m_Title;
};

TEST_F(GUIWindowList, AWindowNotDeclaredInALayoutPassIsGoneAndComesBackInFront)
{
    LayoutPass({ 1 });
    LayoutPass({ 1, 2 });
    EXPECT_EQ(std::vector<int>({ 2, 1 }), Order());
    LayoutPass({ 2 });
    EXPECT_EQ(nullptr, Windows().GetWindow(1));
    Declare(1, Rectf(0.0f, 0.0f, 5.0f, 5.0f));
    EXPECT_EQ(-1, Windows().GetWindow(1)->m_Depth);
    LayoutPass({ 1, 2 });
    EXPECT_EQ(std::vector<int>({ 1, 2 }), Order());
}

TEST_F(GUIWindowList, ASecondModalWindowIsRefusedAndGetsItsRectangleBack)
{
    TestLogCapture log;
    Declare(1, Rectf(0.0f, 0.0f, 10.0f, 10.0f), true);
    const Rectf asked(5.0f, 6.0f, 7.0f, 8.0f);
    const Rectf answered = Declare(2, asked, true);
    EXPECT_TRUE(log.Contains("You cannot show two modal windows at once"));
    EXPECT_EQ(asked, answered);
    EXPECT_EQ(nullptr, Windows().GetWindow(2));
    ASSERT_NE(nullptr, Windows().m_ModalWindow);
    EXPECT_EQ(1, Windows().m_ModalWindow->m_ID);

    // A window already in the list stays there when another is modal.
    Declare(3, asked);
    Declare(3, asked, true);
    EXPECT_TRUE(log.Contains("Attempting to show modal windows at once; the newer windows will not be modal"));
    EXPECT_EQ(std::vector<int>({ 3 }), Order());
}

TEST_F(GUIWindowList, DraggingOutsideAWindowFunctionIsRefused)
{
    TestLogCapture log;
    IMGUI::DragWindow(*m_State, Rectf(0.0f, 0.0f, 10.0f, 10.0f));
    Declare(1, Rectf(0.0f, 0.0f, 10.0f, 10.0f));
    IMGUI::DragWindow(*m_State, Rectf(0.0f, 0.0f, 10.0f, 10.0f));
    EXPECT_EQ(2, log.Count("Dragwindow can only be called within a window callback"));
}

TEST_F(GUIWindowList, TheOnlyWindowSentToTheBackIsRenumberedToTheFront)
{
    Declare(1, Rectf(0.0f, 0.0f, 10.0f, 10.0f));
    Windows().SortWindows();
    ASSERT_EQ(0, Windows().GetWindow(1)->m_Depth);
    IMGUI::BringWindowToBack(*m_State, 1);
    EXPECT_EQ(1, Windows().GetWindow(1)->m_Depth);
    EXPECT_TRUE(Windows().m_LayersChanged);
    Windows().SortWindows();
    EXPECT_EQ(0, Windows().GetWindow(1)->m_Depth);
    IMGUI::BringWindowToFront(*m_State, 1);
    EXPECT_EQ(-1, Windows().GetWindow(1)->m_Depth);
}

TEST_F(GUIWindowList, TheBoundsOfAllWindowsNeverEndLeftOfOrAboveTheOrigin)
{
    EXPECT_EQ(Rectf(0.0f, 0.0f, 0.0f, 0.0f), IMGUI::GetWindowsBounds(*m_State));
    Declare(1, Rectf(-50.0f, -50.0f, 20.0f, 20.0f));
    EXPECT_EQ(Rectf(-50.0f, -50.0f, 50.0f, 50.0f), IMGUI::GetWindowsBounds(*m_State));
    Declare(2, Rectf(10.0f, 10.0f, 20.0f, 20.0f));
    EXPECT_EQ(Rectf(-50.0f, -50.0f, 80.0f, 80.0f), IMGUI::GetWindowsBounds(*m_State));
    // The modal window counts too.
    Declare(3, Rectf(100.0f, 0.0f, 10.0f, 10.0f), true);
    EXPECT_EQ(Rectf(-50.0f, -50.0f, 160.0f, 80.0f), IMGUI::GetWindowsBounds(*m_State));
}

TEST_F(GUIWindowList, ALayoutMoveIsKeptByTheNextDeclarationOnly)
{
    Declare(1, Rectf(0.0f, 0.0f, 10.0f, 10.0f));
    IMGUI::MoveWindowFromLayout(*m_State, 1, Rectf(0.0f, 0.0f, 10.0f, 10.0f));
    EXPECT_FALSE(Windows().GetWindow(1)->m_Moved);
    IMGUI::MoveWindowFromLayout(*m_State, 1, Rectf(3.0f, 4.0f, 10.0f, 10.0f));
    EXPECT_EQ(Rectf(3.0f, 4.0f, 10.0f, 10.0f), Declare(1, Rectf(0.0f, 0.0f, 10.0f, 10.0f)));
    EXPECT_EQ(Rectf(0.0f, 0.0f, 10.0f, 10.0f), Declare(1, Rectf(0.0f, 0.0f, 10.0f, 10.0f)));
    EXPECT_EQ(Rectf(0.0f, 0.0f, 0.0f, 0.0f), IMGUI::GetWindowRect(*m_State, 9));
}

// ---- through the manager ----

class GUIWindowsScripting : public GUIManagerTest::Fixture
{
};

TEST_F(GUIWindowsScripting, AClickOnAWindowBehindBringsItToTheFrontFocusesItAndGoesToItAlone)
{
    MonoBehaviour& panel = Participant("panel");
    const Rectf first(0.0f, 0.0f, 100.0f, 100.0f);
    const Rectf second(50.0f, 50.0f, 100.0f, 100.0f);
    SetWindows(panel, { 1 }, { first });
    Send(InputEvent::kKeyUp, Vector2f(0.0f, 0.0f));
    SetWindows(panel, { 1, 2 }, { first, second });
    Send(InputEvent::kKeyUp, Vector2f(0.0f, 0.0f));
    ASSERT_EQ(std::vector<int>({ 2, 1 }), WindowOrder());
    Seen();

    // Inside both: the front window takes it.
    Send(InputEvent::kMouseDown, Vector2f(60.0f, 60.0f));
    EXPECT_EQ("window2:MouseDown panel:MouseDown", Seen());
    // Inside the one behind only.
    Send(InputEvent::kMouseDown, Vector2f(10.0f, 10.0f));
    EXPECT_EQ("window1:MouseDown panel:MouseDown", Seen());
    EXPECT_EQ(std::vector<int>({ 1, 2 }), WindowOrder());
    EXPECT_EQ(0, Windows()->GetWindow(1)->m_Depth);
    EXPECT_EQ(1, Windows()->m_FocusedWindow);
    // A click on no window unfocuses them all.
    Send(InputEvent::kMouseDown, Vector2f(300.0f, 300.0f));
    EXPECT_EQ(-1, Windows()->m_FocusedWindow);
}

TEST_F(GUIWindowsScripting, AClickOutsideAModalWindowIsIgnoredOnceTheModalWindowHasSeenIt)
{
    MonoBehaviour& panel = Participant("panel");
    SetWindows(panel, { 1, 3 }, { Rectf(0.0f, 0.0f, 50.0f, 50.0f), Rectf(100.0f, 100.0f, 50.0f, 50.0f) }, { 0, 1 });
    Send(InputEvent::kKeyUp, Vector2f(0.0f, 0.0f));
    ASSERT_NE(nullptr, Windows()->m_ModalWindow);
    Seen();
    Send(InputEvent::kMouseDown, Vector2f(10.0f, 10.0f));
    EXPECT_EQ("window3:MouseDown panel:Ignore", Seen());
    // Keys go to the modal window and on to the script.
    Send(InputEvent::kKeyDown, Vector2f(10.0f, 10.0f), 'k');
    EXPECT_EQ("window3:KeyDown panel:KeyDown", Seen());
}

TEST_F(GUIWindowsScripting, AWindowDeclaredInsideAWindowFunctionJoinsTheListAfterTheWalk)
{
    MonoBehaviour& panel = Participant("panel");
    SetWindows(panel, { 1 }, { Rectf(0.0f, 0.0f, 50.0f, 50.0f) });
    SetInt(panel, "nestedWindow", 2);
    Send(InputEvent::kKeyUp, Vector2f(0.0f, 0.0f));
    // The layout walk visited window 1 alone; its function added window 2, in front.
    EXPECT_EQ(std::vector<int>({ 2, 1 }), WindowOrder());
    Seen();
    Send(InputEvent::kMouseDown, Vector2f(205.0f, 205.0f));
    EXPECT_EQ("window2:MouseDown panel:MouseDown", Seen());
}

TEST_F(GUIWindowsScripting, ADraggedWindowMovesAndItsNextDeclarationReturnsTheMovedRectangle)
{
    MonoBehaviour& panel = Participant("panel");
    const Rectf declared(0.0f, 0.0f, 100.0f, 100.0f);
    SetWindows(panel, { 1 }, { declared });
    SetBool(panel, "dragWindows", true);
    Send(InputEvent::kMouseDown, Vector2f(20.0f, 20.0f));
    EXPECT_NE(0, GetEternalGUIState()->m_HotControl);
    // The windows take the drag before the script, whose declaration then gets the new place.
    Send(InputEvent::kMouseDrag, Vector2f(30.0f, 25.0f));
    EXPECT_EQ(Rectf(10.0f, 5.0f, 100.0f, 100.0f), Windows()->GetWindow(1)->m_Position);
    ASSERT_EQ(1u, Declared(panel).size());
    EXPECT_EQ(Rectf(10.0f, 5.0f, 100.0f, 100.0f), Declared(panel)[0]);
    Send(InputEvent::kMouseUp, Vector2f(30.0f, 25.0f));
    EXPECT_EQ(0, GetEternalGUIState()->m_HotControl);
    // A script that keeps passing the old rectangle puts the window back.
    EXPECT_EQ(declared, Declared(panel)[0]);
}
}
