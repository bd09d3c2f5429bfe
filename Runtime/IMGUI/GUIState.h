// The immediate-mode GUI's shared state: the event being processed, keyboard focus and the hot
// control, the colours and enabled flag scripts set, tooltips, control names, the clip stack and
// the window list; the control-ID scheme that gives a control the same ID in every pass of its
// script; and what is reset around each OnGUI.
#pragma once

#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/IDList.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct UTF16String;
namespace IMGUI
{
class GUIWindowState;
class NamedKeyControlList;
struct NamedControl;
}

// The GUI state one participant keeps between its OnGUI calls: its control IDs.
class ObjectGUIState
{
public:
    IDList m_IDList;
};

// Process-wide: never freed, shared by every GUIState.
struct EternalGUIState
{
    // Only grows: an ID is never handed out twice.
    int32_t m_NextControlID = 1;
    // The control holding the mouse; 0 for none.
    int32_t m_HotControl = 0;
    // Whether controls may draw their hover look; the window code clears it while it draws the
    // windows the mouse is not over.
    bool m_AllowHover = true;
};

EternalGUIState* GetEternalGUIState();

// What outlives one event: focus, names and windows.
struct MultiFrameGUIState
{
    MultiFrameGUIState() = default;
    MultiFrameGUIState(const MultiFrameGUIState&) = delete;
    MultiFrameGUIState& operator=(const MultiFrameGUIState&) = delete;
    ~MultiFrameGUIState();

    // Made on first use; the window is the one whose function runs, or null.
    void AddNamedControl(const std::string& name, int id, int windowID);
    const IMGUI::NamedControl* GetControlNamed(const std::string& name) const;
    void ClearNamedControls();
    // Deletes the window list and the named controls.
    void Reset();

    // 0 for none.
    int32_t m_KeyboardControl = 0;
    IMGUI::NamedKeyControlList* m_NamedKeyControlList = nullptr;
    IMGUI::GUIWindowState* m_Windows = nullptr;
};

// What each OnGUI starts afresh.
struct OnGUIState
{
    OnGUIState() = default;
    OnGUIState(const OnGUIState&) = delete;
    OnGUIState& operator=(const OnGUIState&) = delete;
    ~OnGUIState();

    void SetNameOfNextKeyboardControl(const std::string& name);
    void ClearNameOfNextKeyboardControl();
    void SetMouseTooltip(const UTF16String& tooltip);
    void SetKeyTooltip(const UTF16String& tooltip);
    // Frees the pending control name and both tooltips.
    void EndOnGUI();

    ColorRGBAf m_Color { 1.0f, 1.0f, 1.0f, 1.0f };
    ColorRGBAf m_BackgroundColor { 1.0f, 1.0f, 1.0f, 1.0f };
    ColorRGBAf m_ContentColor { 1.0f, 1.0f, 1.0f, 1.0f };
    int32_t m_Enabled = 1;
    int32_t m_Changed = 0;
    int32_t m_Depth = 0;
    // Whether the control with keyboard focus may draw as focused; windows narrow it.
    int32_t m_ShowKeyboardControl = 1;
    // Owned; null for none.
    std::string* m_NameOfNextKeyboardControl = nullptr;
    UTF16String* m_MouseTooltip = nullptr;
    UTF16String* m_KeyTooltip = nullptr;
};

class GUIState
{
public:
    GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;
    ~GUIState();

    // Makes the script side's current event the master event, then copies the event into the
    // one this state works on.
    void SetEvent(const InputEvent& event);
    // The script side hands over the native event of the event object it made current.
    void Internal_SetManagedEvent(InputEvent* event) { m_CurrentEvent = event; }
    InputEvent& GetCurrentEvent() { return *m_CurrentEvent; }

    void BeginFrame() {}
    void EndFrame() {}
    void BeginOnGUI(ObjectGUIState& objectState);
    void EndOnGUI();

    // A new state holding everything of this one, and the way back.
    GUIState* GetPushState();
    static void PopAndDelete(GUIState* pushState);
    void MoveAllDataTo(GUIState& target, bool saving);

    // Outside any OnGUI a fresh ID that is never handed out again; inside, the participant's ID
    // for the hint, which takes a pending control name unless the focus type is 2.
    int GetControlID(int hint, int focusType);
    int GetControlID(int hint, int focusType, const Rectf& rect);
    int GetPermanentControlID() { return m_EternalGUIState->m_NextControlID++; }

    // "" when the focused control has no name.
    std::string GetNameOfFocusedControl() const;
    // An unknown name clears keyboard focus and unfocuses every window.
    void FocusKeyboardControl(const std::string& name);
    // 0 for an unknown name.
    int GetIDOfNamedControl(const std::string& name) const;
    // Tab order over the participants' ID lists, front first.
    void CycleKeyboardFocus(const std::vector<IDList*>& lists, bool forward);
    static int GetNextKeyboardControlID(const std::vector<IDList*>& lists, bool forward);

    MultiFrameGUIState m_MultiFrameGUIState;
    OnGUIState m_OnGUIState;
    // The participant whose OnGUI runs; null outside any OnGUI.
    ObjectGUIState* m_ObjectGUIState;
    GUIClipState m_ClipState;
    int32_t m_MouseUsed;
    EternalGUIState* m_EternalGUIState;
    InputEvent* m_CurrentEvent;
    // The event saved by GetPushState.
    InputEvent m_BackupEvent;
    // OnGUI calls currently open.
    int32_t m_OnGUIDepth;

private:
    int TakeNameForControl(int id, int focusType);
};

// The manager's master copy of what moves into the GUI state for each event.
struct GUIKeyboardState
{
    GUIKeyboardState() = default;
    GUIKeyboardState(const GUIKeyboardState&) = delete;
    GUIKeyboardState& operator=(const GUIKeyboardState&) = delete;
    ~GUIKeyboardState() { Reset(); }

    void LoadIntoGUIState(GUIState& state);
    void SaveFromGUIState(GUIState& state);
    // Releases the windows' script references.
    void EndFrame();
    void Reset();

    int32_t m_KeyboardControl = 0;
    int32_t m_ShowKeyboardControl = 1;
    IMGUI::GUIWindowState* m_Windows = nullptr;
    IMGUI::NamedKeyControlList* m_NamedKeyControlList = nullptr;
};

// Asks the engine assembly whether a script exception raised inside a GUI call only ended the
// call early (an exit from the GUI); false when the assembly cannot tell.
bool EndGUIFromException(ScriptingExceptionPtr exception);

// Made by the GUI manager when the engine starts; GetGUIState makes it on first use otherwise.
void InitGUIState();
void CleanupGUIState();
GUIState& GetGUIState();
