// The three controls the native GUI draws for scripts (label, button, toggle) and the filtering
// of the current event that every control goes through: a disabled GUI, a mouse outside the top
// clip and a control holding the mouse decide which events a control sees.
#pragma once

#include "Runtime/Input/InputEvent.h"

class GUIState;
class GUIStyle;
class Rectf;
struct GUIContent;

namespace IMGUI
{
// The control-ID hints of the two controls; both ask for focus type 0 with their rectangle.
enum { kButtonHint = 2001146706, kToggleHint = -1784436876 };

// Draws on repaints only; takes no control ID and never uses the event.
void GUILabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
// True on the release inside of a press that began inside, and on a space key while the button
// has keyboard focus.
bool GUIButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style, int controlID);
bool GUIButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
// The value, negated where the button would return true.
bool GUIToggle(GUIState& state, const Rectf& rect, bool value, const GUIContent& content, const GUIStyle& style, int controlID);
bool GUIToggle(GUIState& state, const Rectf& rect, bool value, const GUIContent& content, const GUIStyle& style);

// The event's type as GUI code sees it: a disabled GUI sees only used, repaint and layout
// events; presses, releases and drops outside the top clip are ignored.
InputEvent::Type GetEventType(const GUIState& state, const InputEvent& event);
// The same while no control holds the mouse; while one does, mouse and key events outside the
// top clip still reach the hot control (and key events the keyboard control).
InputEvent::Type GetEventTypeForControl(const GUIState& state, const InputEvent& event, int controlID);
}
