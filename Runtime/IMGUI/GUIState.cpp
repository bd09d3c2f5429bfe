// The GUI state singleton, the bracket around each OnGUI, control IDs with their names, keyboard
// focus by name and by Tab order, and the moves of the state between the manager's master copy,
// pushed states and the one the GUI code works on.
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/NamedKeyControlList.h"
#include "Runtime/IMGUI/UTF16String.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"

namespace
{
// Holds the one GUI state that GUI code works on and moves its contents in and out. For an event,
// GUIKeyboardState loads the manager's master copy into it and saves it back afterwards; in
// between, BeginOnGUI and EndOnGUI bracket a script's OnGUI, and control IDs, names and focus work
// on the loaded data. GetPushState and PopAndDelete set the whole state aside and bring it back.
// Window lists, name lists and tooltips are owned through raw pointers, so these moves must leave
// one owner for each.
GUIState* gGUIState = nullptr;
// Made on first use and kept by CleanupGUIState, so its control ID counter runs on when the GUI
// state is made anew.
EternalGUIState* gEternalGUIState = nullptr;
// The event the script side's master event object stands for; it outlives every GUI state.
InputEvent* gMasterEvent = nullptr;

// Takes the pointer by reference and counts on KORVA_DELETE leaving it null, so a second call does
// nothing.
template<class T>
void DeleteOwned(T*& owned)
{
    if (owned != nullptr)
        KORVA_DELETE(owned, kMemUTF16String);
}

// Frees what the target held, then hands the object over and clears the source, so one pointer
// owns it. The two must not hold the same object on entry, or it would be freed and then passed
// on.
template<class T>
void MoveOwned(T*& from, T*& to)
{
    DeleteOwned(to);
    to = from;
    from = nullptr;
}

// The old text is freed before the new one is copied, so the text passed in must not be the
// tooltip itself.
void ReplaceTooltip(UTF16String*& tooltip, const UTF16String& text)
{
    DeleteOwned(tooltip);
    tooltip = KORVA_NEW(UTF16String, kMemUTF16String)(text);
}

// Does nothing when there is no script manager or the method was not found, so the GUI state also
// works without scripting.
void MakeMasterEventCurrent()
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethodPtr method = manager != nullptr ? manager->GetCommonClasses().makeMasterEventCurrent : nullptr;
    if (method == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.Invoke();
}
}

bool EndGUIFromException(ScriptingExceptionPtr exception)
{
    void* arguments[1] = { exception };
    ScriptingObjectPtr handled = CallStaticMonoMethod("GUIUtility", "EndGUIFromException", arguments);
    // The script's answer comes back as a boxed bool; no result at all counts as false.
    return handled != nullptr && *static_cast<const MonoBoolean*>(mono_object_unbox(handled)) != 0;
}

EternalGUIState* GetEternalGUIState()
{
    if (gEternalGUIState == nullptr)
        gEternalGUIState = KORVA_NEW(EternalGUIState, kMemManager)();
    return gEternalGUIState;
}

// ---- the multi-frame and per-OnGUI parts ----

MultiFrameGUIState::~MultiFrameGUIState()
{
    Reset();
}

void MultiFrameGUIState::AddNamedControl(const std::string& name, int id, int windowID)
{
    // The list is made with the first name, so null means that nothing has been named.
    if (m_NamedKeyControlList == nullptr)
        m_NamedKeyControlList = KORVA_NEW(IMGUI::NamedKeyControlList, kMemManager)();
    m_NamedKeyControlList->AddNamedControl(name, id, windowID);
}

const IMGUI::NamedControl* MultiFrameGUIState::GetControlNamed(const std::string& name) const
{
    return m_NamedKeyControlList != nullptr ? m_NamedKeyControlList->GetControlNamed(name) : nullptr;
}

void MultiFrameGUIState::ClearNamedControls()
{
    // Empties the list but keeps it for reuse, whereas Reset deletes it.
    if (m_NamedKeyControlList != nullptr)
        m_NamedKeyControlList->Clear();
}

// Leaves m_KeyboardControl as it is; only the two owned lists go.
void MultiFrameGUIState::Reset()
{
    if (m_Windows != nullptr)
        KORVA_DELETE(m_Windows, kMemManager);
    if (m_NamedKeyControlList != nullptr)
        KORVA_DELETE(m_NamedKeyControlList, kMemManager);
}

OnGUIState::~OnGUIState()
{
    EndOnGUI();
}

// A name still waiting for a control is replaced, so the last one set before the control wins.
void OnGUIState::SetNameOfNextKeyboardControl(const std::string& name)
{
    DeleteOwned(m_NameOfNextKeyboardControl);
    m_NameOfNextKeyboardControl = KORVA_NEW(std::string, kMemUTF16String)(name);
}

void OnGUIState::ClearNameOfNextKeyboardControl()
{
    DeleteOwned(m_NameOfNextKeyboardControl);
}

void OnGUIState::SetMouseTooltip(const UTF16String& tooltip)
{
    ReplaceTooltip(m_MouseTooltip, tooltip);
}

void OnGUIState::SetKeyTooltip(const UTF16String& tooltip)
{
    ReplaceTooltip(m_KeyTooltip, tooltip);
}

// Also drops a name that no control took, which would otherwise go to the first nameable control
// of the next script.
void OnGUIState::EndOnGUI()
{
    DeleteOwned(m_NameOfNextKeyboardControl);
    DeleteOwned(m_MouseTooltip);
    DeleteOwned(m_KeyTooltip);
}

// ---- the GUI state ----

GUIState::GUIState()
    : m_ObjectGUIState(nullptr)
    , m_MouseUsed(0)
    , m_EternalGUIState(GetEternalGUIState())
    , m_CurrentEvent(nullptr)
    , m_OnGUIDepth(0)
{
    // The backup event starts zeroed, not as an ignored event.
    m_BackupEvent.type = 0;
}

// The member parts free their own lists and texts. The current event, the object state and the
// eternal state are only pointed at and stay alive.
GUIState::~GUIState() = default;

// The script call comes first, so that the copy is written through m_CurrentEvent as it stands
// after that call.
void GUIState::SetEvent(const InputEvent& event)
{
    MakeMasterEventCurrent();
    *m_CurrentEvent = event;
}

// Resets colours, enabled, changed and depth, so nothing leaks from the script before.
// m_ShowKeyboardControl is left alone, since it belongs to the keyboard state loaded from the
// master copy.
void GUIState::BeginOnGUI(ObjectGUIState& objectState)
{
    m_ObjectGUIState = &objectState;
    m_OnGUIState.m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_OnGUIState.m_BackgroundColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_OnGUIState.m_ContentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_OnGUIState.m_Enabled = 1;
    m_OnGUIState.m_Changed = 0;
    m_OnGUIState.m_Depth = 1;
    objectState.m_IDList.BeginOnGUI();
    ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    m_OnGUIState.EndOnGUI();
    // Null marks that no OnGUI is open; GetControlID then turns to the eternal counter.
    m_ObjectGUIState = nullptr;
    --m_OnGUIDepth;
}

// The caller owns the result and must give it to PopAndDelete. Afterwards this state still has its
// plain values, but its window list, names and tooltips have moved out.
GUIState* GUIState::GetPushState()
{
    GUIState* pushed = KORVA_NEW(GUIState, kMemManager)();
    MoveAllDataTo(*pushed, true);
    return pushed;
}

void GUIState::PopAndDelete(GUIState* pushState)
{
    if (pushState == nullptr)
        return;
    // Restores into the singleton, whichever state the push was taken from.
    pushState->MoveAllDataTo(GetGUIState(), false);
    KORVA_DELETE(pushState, kMemManager);
}

// Plain values are copied, while owned pointers move and leave null behind. m_OnGUIDepth is not
// carried: a push made at depth 1 leaves this state at 1 and the pushed one at 0.
void GUIState::MoveAllDataTo(GUIState& target, bool saving)
{
    MultiFrameGUIState& from = m_MultiFrameGUIState;
    MultiFrameGUIState& to = target.m_MultiFrameGUIState;
    to.m_KeyboardControl = from.m_KeyboardControl;
    MoveOwned(from.m_NamedKeyControlList, to.m_NamedKeyControlList);
    MoveOwned(from.m_Windows, to.m_Windows);

    target.m_OnGUIState.m_Color = m_OnGUIState.m_Color;
    target.m_OnGUIState.m_BackgroundColor = m_OnGUIState.m_BackgroundColor;
    target.m_OnGUIState.m_ContentColor = m_OnGUIState.m_ContentColor;
    target.m_OnGUIState.m_Enabled = m_OnGUIState.m_Enabled;
    target.m_OnGUIState.m_Changed = m_OnGUIState.m_Changed;
    target.m_OnGUIState.m_Depth = m_OnGUIState.m_Depth;
    target.m_OnGUIState.m_ShowKeyboardControl = m_OnGUIState.m_ShowKeyboardControl;
    MoveOwned(m_OnGUIState.m_NameOfNextKeyboardControl, target.m_OnGUIState.m_NameOfNextKeyboardControl);
    MoveOwned(m_OnGUIState.m_MouseTooltip, target.m_OnGUIState.m_MouseTooltip);
    MoveOwned(m_OnGUIState.m_KeyTooltip, target.m_OnGUIState.m_KeyTooltip);

    target.m_ObjectGUIState = m_ObjectGUIState;
    target.m_ClipState = m_ClipState;
    target.m_MouseUsed = m_MouseUsed;
    target.m_EternalGUIState = m_EternalGUIState;
    if (saving)
    {
        // Saving keeps the event by value and shares the pointer. Restoring writes the value back
        // through the target's own pointer, so the event object stays the same one and regains its
        // old contents even if it was overwritten in between.
        target.m_BackupEvent = *m_CurrentEvent;
        target.m_CurrentEvent = m_CurrentEvent;
    }
    else
    {
        *target.m_CurrentEvent = m_BackupEvent;
    }
}

// ---- control IDs ----

int GUIState::GetControlID(int hint, int focusType)
{
    // Outside an OnGUI there is no ID list: the ID comes from the running counter, and a pending
    // name stays pending.
    if (m_ObjectGUIState == nullptr)
        return m_EternalGUIState->m_NextControlID++;
    return TakeNameForControl(m_ObjectGUIState->m_IDList.GetNext(*this, hint, focusType), focusType);
}

int GUIState::GetControlID(int hint, int focusType, const Rectf& rect)
{
    if (m_ObjectGUIState == nullptr)
        return m_EternalGUIState->m_NextControlID++;
    return TakeNameForControl(m_ObjectGUIState->m_IDList.GetNext(*this, hint, focusType, rect), focusType);
}

// The pending name goes to the next request that may be named, whatever its ID (-1 during a
// used event).
int GUIState::TakeNameForControl(int id, int focusType)
{
    // A passive control neither takes nor uses up the name. With a name set, a passive request
    // followed by a focusable one gives it to the second.
    if (focusType == kFocusPassive || m_OnGUIState.m_NameOfNextKeyboardControl == nullptr)
        return id;
    const IMGUI::GUIWindowState* windows = m_MultiFrameGUIState.m_Windows;
    // -1 stands for a control outside any window.
    const int windowID = windows != nullptr && windows->m_CurrentWindow != nullptr ? windows->m_CurrentWindow->m_ID : -1;
    // The name is passed from the pending string, so it is cleared only after the call.
    m_MultiFrameGUIState.AddNamedControl(*m_OnGUIState.m_NameOfNextKeyboardControl, id, windowID);
    m_OnGUIState.ClearNameOfNextKeyboardControl();
    return id;
}

// ---- keyboard focus ----

std::string GUIState::GetNameOfFocusedControl() const
{
    const IMGUI::NamedKeyControlList* names = m_MultiFrameGUIState.m_NamedKeyControlList;
    return names != nullptr ? names->GetNameOfControl(m_MultiFrameGUIState.m_KeyboardControl) : std::string();
}

void GUIState::FocusKeyboardControl(const std::string& name)
{
    const IMGUI::NamedControl* control = m_MultiFrameGUIState.GetControlNamed(name);
    // An unknown name clears the focus with 0 and passes -1 as the window.
    m_MultiFrameGUIState.m_KeyboardControl = control != nullptr ? control->ID : 0;
    IMGUI::FocusWindow(*this, control != nullptr ? control->windowID : -1);
}

int GUIState::GetIDOfNamedControl(const std::string& name) const
{
    const IMGUI::NamedControl* control = m_MultiFrameGUIState.GetControlNamed(name);
    return control != nullptr ? control->ID : 0;
}

void GUIState::CycleKeyboardFocus(const std::vector<IDList*>& lists, bool forward)
{
    m_MultiFrameGUIState.m_KeyboardControl = GetNextKeyboardControlID(lists, forward);
}

// Returns the ID to focus, or 0 when no list has a control that can take it. The lists answer -1
// for "none here", and the search then moves on to the next list.
int GUIState::GetNextKeyboardControlID(const std::vector<IDList*>& lists, bool forward)
{
    const int count = (int)lists.size();
    if (count == 0)
        return 0;
    int current = -1;
    for (int i = 0; i < count && current < 0; ++i)
        if (lists[(size_t)i]->HasKeyboardControl())
            current = i;

    if (forward)
    {
        // Stays inside the focused list while it has a further control.
        if (current >= 0 && lists[(size_t)current]->NextKeyControl() != -1)
            return lists[(size_t)current]->NextKeyControl();
        // The lists after the focused one, wrapping, the focused one last.
        const int start = current >= 0 ? (current + 1) % count : 0;
        // With three lists and the focus in list 1, start is 2 and the order is 2, 0, 1. Ending on
        // the focused list lets the focus wrap to its own first control when the others have none.
        for (int step = 0; step < count; ++step)
        {
            const int first = lists[(size_t)((start + step) % count)]->FirstKeyControl();
            if (first != -1)
                return first;
        }
        return 0;
    }
    if (current >= 0 && lists[(size_t)current]->PreviousKeyControl() != -1)
        return lists[(size_t)current]->PreviousKeyControl();
    // The lists before the focused one, wrapping, the focused one last; without one from the last.
    const int start = current >= 0 ? (current - 1 + count) % count : count - 1;
    for (int step = 0; step < count; ++step)
    {
        // With three lists and the focus in list 0, start is (0 - 1 + 3) % 3 = 2 and the order is
        // 2, 1, 0. Adding count keeps the left side of % from going negative, which would give a
        // negative index.
        const int last = lists[(size_t)((start - step + count) % count)]->LastKeyControl();
        if (last != -1)
            return last;
    }
    return 0;
}

// ---- the manager's master state ----

void GUIKeyboardState::LoadIntoGUIState(GUIState& state)
{
    MultiFrameGUIState& target = state.m_MultiFrameGUIState;
    // Lists made on the GUI state outside any event (a window declared from Update) have no
    // place among the master's: they are freed rather than lost.
    if (target.m_Windows != nullptr && target.m_Windows != m_Windows)
        KORVA_DELETE(target.m_Windows, kMemManager);
    // The comparison spares a list that is still shared with the master, which is about to be used
    // again.
    if (target.m_NamedKeyControlList != nullptr && target.m_NamedKeyControlList != m_NamedKeyControlList)
        KORVA_DELETE(target.m_NamedKeyControlList, kMemManager);
    target.m_KeyboardControl = m_KeyboardControl;
    target.m_NamedKeyControlList = m_NamedKeyControlList;
    target.m_Windows = m_Windows;
    state.m_OnGUIState.m_ShowKeyboardControl = m_ShowKeyboardControl;
    // The window list moves; the named controls stay shared until they are saved back.
    m_Windows = nullptr;
}

// Expects LoadIntoGUIState to have come before: the master's pointers are overwritten without
// freeing. A list first made during the event is picked up here too.
void GUIKeyboardState::SaveFromGUIState(GUIState& state)
{
    MultiFrameGUIState& source = state.m_MultiFrameGUIState;
    m_KeyboardControl = source.m_KeyboardControl;
    m_NamedKeyControlList = source.m_NamedKeyControlList;
    m_Windows = source.m_Windows;
    m_ShowKeyboardControl = state.m_OnGUIState.m_ShowKeyboardControl;
    // Cleared so that the master is the only owner again and the GUI state's destructor cannot
    // free its lists.
    source.m_NamedKeyControlList = nullptr;
    source.m_Windows = nullptr;
}

void GUIKeyboardState::EndFrame()
{
    // The windows stay for the next frame; only the script objects they hold are released.
    if (m_Windows != nullptr)
        m_Windows->ReleaseScriptingObjects();
}

// Frees the lists held by the master copy; m_ShowKeyboardControl keeps its value.
void GUIKeyboardState::Reset()
{
    m_KeyboardControl = 0;
    if (m_Windows != nullptr)
        KORVA_DELETE(m_Windows, kMemManager);
    if (m_NamedKeyControlList != nullptr)
        KORVA_DELETE(m_NamedKeyControlList, kMemManager);
}

// ---- the singleton ----

void InitGUIState()
{
    if (gGUIState != nullptr)
        return;
    // The event is made once and reused: a later Init resets it in place, so its address stays
    // valid for whoever holds it.
    if (gMasterEvent == nullptr)
        gMasterEvent = KORVA_NEW(InputEvent, kMemManager)();
    gMasterEvent->Init();
    gGUIState = KORVA_NEW(GUIState, kMemManager)();
    // The constructor leaves this null, and SetEvent and MoveAllDataTo write or read through it,
    // so it is set before the state is handed out.
    gGUIState->m_CurrentEvent = gMasterEvent;
}

// Deletes the state but keeps the master event and the eternal state. References from GetGUIState
// end here; the next call makes a new state.
void CleanupGUIState()
{
    if (gGUIState != nullptr)
        KORVA_DELETE(gGUIState, kMemManager);
}

GUIState& GetGUIState()
{
    if (gGUIState == nullptr)
        InitGUIState();
    return *gGUIState;
}
