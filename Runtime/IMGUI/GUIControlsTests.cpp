// The native button and toggle driven by event sequences (press, drag and release inside and
// outside, the space key with and without keyboard focus), and the event filters: a disabled GUI
// and a mouse outside the top clip, with and without a control holding the mouse.
#include "Runtime/IMGUI/GUIControls.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"

namespace
{
const Rectf kControlRect(10.0f, 10.0f, 100.0f, 20.0f);
const Vector2f kInside(20.0f, 15.0f);
const Vector2f kOutside(200.0f, 100.0f);

struct Step
{
    InputEvent::Type type;
    Vector2f mouse;
    uint16_t character;
    bool result;
    bool used;
};

class GUIControls : public testing::Test
{
protected:
    void SetUp() override
    {
        InitGUIState();
        m_State = &GetGUIState();
        m_State->m_EternalGUIState->m_HotControl = 0;
        m_State->m_MultiFrameGUIState.m_KeyboardControl = 0;
        m_Content.m_Text = UTF16String("OK");
    }

    void TearDown() override
    {
        m_State->m_EternalGUIState->m_HotControl = 0;
        CleanupGUIState();
    }

    // One OnGUI pass of the event; the control runs between the brackets a script's OnGUI has.
    template<class Control>
    bool Pass(InputEvent::Type type, const Vector2f& mouse, uint16_t character, bool enabled, Control control)
    {
        InputEvent& event = m_State->GetCurrentEvent();
        event.Init();
        event.type = type;
        event.mousePosition = mouse;
        event.character = character;
        m_State->m_ClipState.BeginOnGUI(event);
        m_State->BeginOnGUI(m_Object);
        m_State->m_OnGUIState.m_Enabled = enabled ? 1 : 0;
        const bool result = control();
        m_Changed = m_State->m_OnGUIState.m_Changed;
        m_TypeAfter = event.type;
        m_State->EndOnGUI();
        m_State->m_ClipState.EndOnGUI(event);
        return result;
    }

    bool Button(InputEvent::Type type, const Vector2f& mouse, uint16_t character = 0, bool enabled = true)
    {
        return Pass(type, mouse, character, enabled, [this] { return IMGUI::GUIButton(*m_State, kControlRect, m_Content, m_Style); });
    }

    bool Toggle(bool value, InputEvent::Type type, const Vector2f& mouse)
    {
        return Pass(type, mouse, 0, true, [&] { return IMGUI::GUIToggle(*m_State, kControlRect, value, m_Content, m_Style); });
    }

    // The control ID the button's passes get.
    int ButtonID() const { return m_Object.m_IDList.GetIDs().empty() ? 0 : m_Object.m_IDList.GetIDs()[0].id; }

    GUIState* m_State = nullptr;
    ObjectGUIState m_Object;
    GUIContent m_Content;
    GUIStyle m_Style;
    int m_Changed = 0;
    uint64_t m_TypeAfter = 0;
};

TEST_F(GUIControls, AButtonAnswersPressesAndReleasesByWhereTheyHappen)
{
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        bool changed;
    } cases[] = {
        { "press inside, drag and release outside",
            { { InputEvent::kMouseDown, kInside, 0, false, true }, { InputEvent::kMouseDrag, kOutside, 0, false, true },
                { InputEvent::kMouseUp, kOutside, 0, false, true } },
            false },
        { "press and release inside",
            { { InputEvent::kMouseDown, kInside, 0, false, true }, { InputEvent::kMouseUp, kInside, 0, true, true } }, true },
        { "a release without a press", { { InputEvent::kMouseUp, kInside, 0, false, false } }, false },
        { "a press outside, then a release inside",
            { { InputEvent::kMouseDown, kOutside, 0, false, false }, { InputEvent::kMouseUp, kInside, 0, false, false } }, false },
        { "a drag over the button that began elsewhere", { { InputEvent::kMouseDrag, kInside, 0, false, false } }, false },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        bool changed = false;
        for (const Step& step : row.steps)
        {
            EXPECT_EQ(step.result, Button(step.type, step.mouse));
            EXPECT_EQ(step.used, m_TypeAfter == InputEvent::kUsed) << "event " << step.type;
            changed = changed || m_Changed != 0;
        }
        EXPECT_EQ(0, m_State->m_EternalGUIState->m_HotControl);
        EXPECT_EQ(row.changed, changed);
    }
}

TEST_F(GUIControls, OnlySpaceTriggersTheButtonWithKeyboardFocus)
{
    Button(InputEvent::kLayout, kOutside);
    const int id = ButtonID();
    ASSERT_NE(0, id);
    const struct
    {
        const char* name;
        int keyboardControl;
        uint16_t character;
        bool result;
    } cases[] = {
        { "space with focus", id, ' ', true },
        { "another character with focus", id, 'a', false },
        { "space without focus", 0, ' ', false },
        { "space while another control has focus", id + 1, ' ', false },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        m_State->m_MultiFrameGUIState.m_KeyboardControl = row.keyboardControl;
        EXPECT_EQ(row.result, Button(InputEvent::kKeyDown, kOutside, row.character));
        EXPECT_EQ(row.result, m_TypeAfter == InputEvent::kUsed);
        EXPECT_EQ(row.result ? 1 : 0, m_Changed);
    }
}

TEST_F(GUIControls, AToggleClickedFlipsItsValueOnceOnTheRelease)
{
    for (bool value : { false, true })
    {
        SCOPED_TRACE(value ? "on" : "off");
        EXPECT_EQ(value, Toggle(value, InputEvent::kMouseDown, kInside));
        EXPECT_EQ(InputEvent::kUsed, m_TypeAfter);
        EXPECT_EQ(!value, Toggle(value, InputEvent::kMouseUp, kInside));
        EXPECT_EQ(1, m_Changed);
        EXPECT_EQ(value, Toggle(value, InputEvent::kMouseUp, kInside));
        EXPECT_EQ(0, m_Changed);
    }
}

TEST_F(GUIControls, ADisabledGUISeesOnlyLayoutRepaintAndUsedEvents)
{
    EXPECT_FALSE(Button(InputEvent::kMouseDown, kInside, 0, false));
    EXPECT_EQ(InputEvent::kMouseDown, m_TypeAfter);
    EXPECT_EQ(0, m_State->m_EternalGUIState->m_HotControl);

    InputEvent event;
    m_State->m_OnGUIState.m_Enabled = 0;
    for (InputEvent::Type type : { InputEvent::kMouseDown, InputEvent::kMouseUp, InputEvent::kKeyDown, InputEvent::kScrollWheel, InputEvent::kRepaint,
             InputEvent::kLayout, InputEvent::kUsed })
    {
        event.type = type;
        const bool passes = type == InputEvent::kRepaint || type == InputEvent::kLayout || type == InputEvent::kUsed;
        EXPECT_EQ(passes ? type : InputEvent::kIgnore, IMGUI::GetEventType(*m_State, event)) << "type " << type;
    }
    // While a control holds the mouse, a disabled GUI sees no mouse or key event at all.
    m_State->m_EternalGUIState->m_HotControl = 7;
    event.type = InputEvent::kMouseUp;
    EXPECT_EQ(InputEvent::kIgnore, IMGUI::GetEventTypeForControl(*m_State, event, 7));
    m_State->m_OnGUIState.m_Enabled = 1;
}

TEST_F(GUIControls, OutsideTheTopClipOnlyTheHotControlAndTheKeyboardControlHearTheirEvents)
{
    InputEvent& event = m_State->GetCurrentEvent();
    event.Init();
    event.mousePosition = kOutside;
    m_State->m_ClipState.BeginOnGUI(event);
    m_State->m_ClipState.Push(event, kControlRect, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    ASSERT_FALSE(m_State->m_ClipState.IsMouseInsideClip());
    m_State->m_OnGUIState.m_Enabled = 1;
    m_State->m_MultiFrameGUIState.m_KeyboardControl = 9;

    const struct
    {
        const char* name;
        int hot;
        int control;
        InputEvent::Type type;
        InputEvent::Type seen;
    } cases[] = {
        { "a press, nothing hot", 0, 5, InputEvent::kMouseDown, InputEvent::kIgnore },
        { "a release, nothing hot", 0, 5, InputEvent::kMouseUp, InputEvent::kIgnore },
        { "a drop, nothing hot", 0, 5, InputEvent::kDragPerform, InputEvent::kIgnore },
        { "a drag, nothing hot", 0, 5, InputEvent::kMouseDrag, InputEvent::kMouseDrag },
        { "a key, nothing hot", 0, 5, InputEvent::kKeyDown, InputEvent::kKeyDown },
        { "a press for the hot control", 5, 5, InputEvent::kMouseDown, InputEvent::kMouseDown },
        { "a press for another control", 5, 6, InputEvent::kMouseDown, InputEvent::kIgnore },
        { "a move for another control", 5, 6, InputEvent::kMouseMove, InputEvent::kIgnore },
        { "a key for the keyboard control", 5, 9, InputEvent::kKeyDown, InputEvent::kKeyDown },
        { "a key for another control", 5, 6, InputEvent::kKeyDown, InputEvent::kIgnore },
        { "a press for the keyboard control", 5, 9, InputEvent::kMouseDown, InputEvent::kIgnore },
        { "a repaint for another control", 5, 6, InputEvent::kRepaint, InputEvent::kRepaint },
    };
    for (const auto& row : cases)
    {
        m_State->m_EternalGUIState->m_HotControl = row.hot;
        event.type = row.type;
        EXPECT_EQ(row.seen, IMGUI::GetEventTypeForControl(*m_State, event, row.control)) << row.name;
    }
    m_State->m_ClipState.Pop(event);
    event.type = InputEvent::kLayout;
    m_State->m_ClipState.EndOnGUI(event);
}
}
