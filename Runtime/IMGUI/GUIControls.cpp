// The native label, button and toggle, and the event filters of the GUI's controls.
#include "Runtime/IMGUI/GUIControls.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"

namespace IMGUI
{
namespace
{
const uint16_t kSpaceCharacter = 32;

bool MouseInside(const GUIState& state, const Rectf& rect)
{
    return GUIRectContains(rect, state.m_CurrentEvent->mousePosition);
}

// The button's press and release, and its drawing with the on look given; whether the control
// was triggered.
bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style, int controlID, bool on)
{
    InputEvent& event = *state.m_CurrentEvent;
    int32_t& hot = state.m_EternalGUIState->m_HotControl;
    switch (GetEventTypeForControl(state, event, controlID))
    {
        case InputEvent::kMouseDown:
            if (MouseInside(state, rect))
            {
                hot = controlID;
                event.type = InputEvent::kUsed;
            }
            return false;
        case InputEvent::kMouseUp:
            if (hot != controlID)
                return false;
            hot = 0;
            event.type = InputEvent::kUsed;
            if (!MouseInside(state, rect))
                return false;
            state.m_OnGUIState.m_Changed = 1;
            return true;
        case InputEvent::kMouseDrag:
            if (hot == controlID)
                event.type = InputEvent::kUsed;
            return false;
        case InputEvent::kKeyDown:
            if (event.character != kSpaceCharacter || state.m_MultiFrameGUIState.m_KeyboardControl != controlID)
                return false;
            event.type = InputEvent::kUsed;
            state.m_OnGUIState.m_Changed = 1;
            return true;
        case InputEvent::kRepaint:
            style.Draw(state, rect, content, controlID, on);
            return false;
        default:
            return false;
    }
}

bool IsMouseType(uint64_t type)
{
    return type == InputEvent::kMouseDown || type == InputEvent::kMouseUp || type == InputEvent::kMouseMove || type == InputEvent::kMouseDrag;
}

bool IsKeyType(uint64_t type)
{
    return type == InputEvent::kKeyDown || type == InputEvent::kKeyUp || type == InputEvent::kScrollWheel;
}
}

void GUILabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    if (state.m_CurrentEvent->type != InputEvent::kRepaint)
        return;
    style.Draw(state, rect, content, false, false, false, false);
    if (content.m_Tooltip.length != 0 && MouseInside(state, rect) && MouseInside(state, state.m_ClipState.GetVisibleRect()))
        GUIStyle::SetMouseTooltip(state, content.m_Tooltip, rect);
}

bool GUIButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style, int controlID)
{
    return DoButton(state, rect, content, style, controlID, false);
}

bool GUIButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    return GUIButton(state, rect, content, style, state.GetControlID(kButtonHint, kFocusNative, rect));
}

bool GUIToggle(GUIState& state, const Rectf& rect, bool value, const GUIContent& content, const GUIStyle& style, int controlID)
{
    return DoButton(state, rect, content, style, controlID, value) ? !value : value;
}

bool GUIToggle(GUIState& state, const Rectf& rect, bool value, const GUIContent& content, const GUIStyle& style)
{
    return GUIToggle(state, rect, value, content, style, state.GetControlID(kToggleHint, kFocusNative, rect));
}

InputEvent::Type GetEventType(const GUIState& state, const InputEvent& event)
{
    const InputEvent::Type type = (InputEvent::Type)event.type;
    if (state.m_OnGUIState.m_Enabled == 0)
        return type == InputEvent::kUsed || type == InputEvent::kRepaint || type == InputEvent::kLayout ? type : InputEvent::kIgnore;
    if (!state.m_ClipState.IsMouseInsideClip()
        && (type == InputEvent::kMouseDown || type == InputEvent::kMouseUp || type == InputEvent::kDragUpdated || type == InputEvent::kDragPerform))
        return InputEvent::kIgnore;
    return type;
}

InputEvent::Type GetEventTypeForControl(const GUIState& state, const InputEvent& event, int controlID)
{
    const int hot = state.m_EternalGUIState->m_HotControl;
    if (hot == 0)
        return GetEventType(state, event);
    const InputEvent::Type type = (InputEvent::Type)event.type;
    const bool mouseType = IsMouseType(type);
    if (!mouseType && !IsKeyType(type))
        return type;
    if (state.m_OnGUIState.m_Enabled == 0)
        return InputEvent::kIgnore;
    if (state.m_ClipState.IsMouseInsideClip() || controlID == hot)
        return type;
    if (!mouseType && controlID == state.m_MultiFrameGUIState.m_KeyboardControl)
        return type;
    return InputEvent::kIgnore;
}
}
