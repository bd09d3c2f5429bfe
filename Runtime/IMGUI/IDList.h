// IDList: the control IDs one GUI participant (a script, a window, the console) has handed out,
// in first-use order, so that its controls get the same ID in every pass as long as they are
// asked for in the same order; and the Tab stops met in the current pass around the control
// with keyboard focus.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Rect.h"

class GUIState;

// What a control asks for with its ID.
enum FocusType
{
    // Not a Tab stop; may take a pending control name.
    kFocusNative = 0,
    // A Tab stop; any value other than 0 and 2 behaves like this.
    kFocusKeyboard = 1,
    // Neither a Tab stop nor named.
    kFocusPassive = 2
};

class IDList
{
public:
    struct ID
    {
        int32_t hint;
        int32_t id;
        bool isKeyboard;
        // (-1, -1, -1, -1) until recorded.
        Rectf rect;
    };
    // The focused control is not met yet in this pass, was just met, or the stop after it is known.
    enum TabSearchState
    {
        kLookingForFocus = 1,
        kFocusFound = 2,
        kNextFound = 3
    };

    IDList();

    // At the start of each OnGUI: the search starts over; the IDs stay.
    void BeginOnGUI();
    // The ID of the next control with this hint, -1 during a used event.
    int GetNext(GUIState& state, int hint, int focusType);
    // The same, recording the control's rectangle outside layout passes for Tab stops.
    int GetNext(GUIState& state, int hint, int focusType, const Rectf& rect);
    // The search for the hint from the current position, or a new entry at the end.
    int CalculateNextFromHintList(GUIState& state, int hint, bool isKeyboard);

    static bool ShouldBeKeyboardControl(int focusType) { return focusType != kFocusNative && focusType != kFocusPassive; }
    bool CanHaveKeyboardFocus(int id) const;
    bool GetRectOfControl(int id, Rectf& rect) const;
    int GetSearchIndex() const { return m_Idx; }
    // Ignored outside the entries.
    void SetSearchIndex(int index);

    int FirstKeyControl() const { return m_FirstKeyControl; }
    int LastKeyControl() const { return m_LastKeyControl; }
    int PreviousKeyControl() const { return m_PreviousKeyControl; }
    int NextKeyControl() const { return m_NextKeyControl; }
    bool HasKeyboardControl() const { return m_HasKeyboardControl; }
    int GetTabSearchState() const { return m_TabSearchState; }
    const dynamic_array<ID>& GetIDs() const { return m_IDs; }

private:
    int GetNextInternal(GUIState& state, int hint, int focusType, const Rectf* rect);
    void RecordTabStop(GUIState& state, int id);

    int32_t m_TabSearchState;
    int32_t m_FirstKeyControl;
    int32_t m_LastKeyControl;
    int32_t m_PreviousKeyControl;
    int32_t m_NextKeyControl;
    bool m_HasKeyboardControl;
    dynamic_array<ID> m_IDs;
    int32_t m_Idx;
};
