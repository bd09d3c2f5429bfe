// The GUI manager's event queue and its dispatch: for each event a layout pass over every
// participant, sorted by the GUI depth each leaves, then the input pass front to back (the
// windows take their turn before the first script above depth 0) or the repaint back to front;
// Tab that nobody used moves the keyboard focus. Also its section of the record-and-replay log.
#include "Runtime/IMGUI/GUIManager.h"

#include <istream>
#include <ostream>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/DeveloperConsole.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
GUIManager* gGUIManager = nullptr;

ProfilerInformation gGUIRepaintProfile("GUI.Repaint", kProfilerGUI);
ProfilerInformation gGUIEventProfile("GUI.ProcessEvents", kProfilerGUI);

const char kEventsTag[] = "Events";
const uint16_t kTabCharacter = 9;
const uint16_t kBackTabCharacter = 25;
// Where a locked cursor is said to be, so that no control sees the mouse.
const float kLockedCursorPosition = -10000.0f;
// The layout type of scripts in the sorted passes; the skin number is always 0.
const int kUseGUILayout = 1;
const int kNoGUILayout = 0;
// A logged event is 11 numbers, each at least a digit and a space.
const int kLoggedEventMinimumBytes = 22;

bool MonoBehaviourDoGUI(void* object, int layoutType, int skin)
{
    return static_cast<MonoBehaviour*>(object)->DoGUI(layoutType, skin);
}

ObjectGUIState& MonoBehaviourGetObjectGUIState(void* object)
{
    return static_cast<MonoBehaviour*>(object)->GetObjectGUIState();
}

bool DeveloperConsoleDoGUI(void* object, int, int)
{
    return static_cast<DeveloperConsole*>(object)->DoGUI();
}

ObjectGUIState& DeveloperConsoleGetObjectGUIState(void* object)
{
    return static_cast<DeveloperConsole*>(object)->GetObjectGUIState();
}

GUIManager::GUIObjectWrapper ScriptParticipant(const MonoBehaviour& behaviour)
{
    GUIManager::GUIObjectWrapper wrapper;
    wrapper.instanceID = behaviour.GetInstanceID();
    wrapper.doGUI = &MonoBehaviourDoGUI;
    wrapper.getObjectGUIState = &MonoBehaviourGetObjectGUIState;
    return wrapper;
}

GUIManager::GUIObjectWrapper ConsoleParticipant()
{
    GUIManager::GUIObjectWrapper wrapper;
    wrapper.doGUI = &DeveloperConsoleDoGUI;
    wrapper.getObjectGUIState = &DeveloperConsoleGetObjectGUIState;
    return wrapper;
}

bool HasModalWindow(const GUIState& state)
{
    const IMGUI::GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    return windows != nullptr && windows->m_ModalWindow != nullptr;
}

float CurrentRealtime()
{
    TimeManager* time = GetTimeManagerPtr();
    return (float)(time != nullptr ? time->GetRealtime() : GetTimeSinceStartup());
}

// ---- the log's event record ----

void WriteEventRecord(std::ostream& out, InputEvent& event)
{
    out << (int64_t)event.type << ' ';
    for (float* value : { &event.mousePosition.x, &event.mousePosition.y, &event.delta.x, &event.delta.y })
    {
        WriteFloat(out, *value);
        out << ' ';
    }
    out << event.button << ' ' << event.modifiers << ' ';
    WriteFloat(out, event.pressure);
    out << ' ' << event.clickCount << ' ' << event.character << ' ' << event.keyCode << ' ';
}

// Into a reset event; false at the first number that cannot be read or does not fit its field.
bool ReadEventRecord(std::istream& in, InputEvent& event)
{
    event.Init();
    int64_t type = 0;
    int32_t character = 0;
    int32_t keyCode = 0;
    bool read = (bool)(in >> type);
    for (float* value : { &event.mousePosition.x, &event.mousePosition.y, &event.delta.x, &event.delta.y })
        read = read && ReadFloat(in, *value);
    read = read && (in >> event.button) && (in >> event.modifiers) && ReadFloat(in, event.pressure) && (in >> event.clickCount);
    read = read && (in >> character) && character >= 0 && character <= 0xFFFF && (in >> keyCode) && keyCode >= 0 && keyCode <= 0xFFFF;
    if (!read)
        return false;
    event.type = (uint64_t)type;
    event.character = (uint16_t)character;
    event.keyCode = (uint16_t)keyCode;
    return true;
}
}

void* GUIManager::GUIObjectWrapper::Resolve() const
{
    if (instanceID == 0)
        return GetDeveloperConsolePtr();
    // Instance IDs are never given out again, so the ID finds this object or none.
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->GetClassID() == kMonoBehaviourClassID ? object : nullptr;
}

GUIManager::~GUIManager()
{
    m_GUIScripts.clear();
}

// ---- the queue ----

void GUIManager::QueueEventImmediate(const InputEvent& event)
{
    const uint32_t buttonBit = 1u << ((uint32_t)event.button & 31u);
    switch (event.type)
    {
        case InputEvent::kMouseDown:
            m_MouseButtonsDown |= buttonBit;
            break;
        case InputEvent::kMouseUp:
            m_MouseButtonsDown &= ~buttonBit;
            break;
        case InputEvent::kMouseMove:
            // Never queued: a burst of moves costs no GUI passes, and the next repaint starts
            // from the latest position.
            m_LastEvent = event;
            return;
        case InputEvent::kIgnore:
            return;
        default:
            break;
    }
    const bool userInput = event.type == InputEvent::kMouseDown || event.type == InputEvent::kMouseUp || event.type == InputEvent::kKeyDown;
    if (userInput && !RunningReproduction())
        m_LastInputEventTime = CurrentRealtime();
    m_LastEvent = event;
    m_EventQueue.push_back(event);
}

void GUIManager::SendQueuedEvents()
{
    while (!m_EventQueue.empty())
    {
        DoGUIEvent(m_EventQueue.front(), true);
        m_EventQueue.pop_front();
    }
}

void GUIManager::Repaint()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    InputEvent repaint = m_LastEvent;
    repaint.type = InputEvent::kRepaint;
    DoGUIEvent(repaint, false);
}

void GUIManager::ResetCursorFlash()
{
    if (!RunningReproduction())
        m_LastInputEventTime = CurrentRealtime();
}

// ---- dispatch ----

void GUIManager::DoGUIEvent(InputEvent& eventToSend, bool isInput)
{
    ProfilerInformation& sample = eventToSend.type == InputEvent::kRepaint ? gGUIRepaintProfile : gGUIEventProfile;
    PROFILER_AUTO(sample, nullptr);
    GUIState& state = GetGUIState();
    state.SetEvent(eventToSend);

    MonoBehaviour* dialog = GetUserAuthorizationManager().GetAuthorizationDialog();
    DeveloperConsole* console = GetDeveloperConsolePtr();
    // A closed console reopens when it takes a new entry, which only a draw does: without
    // scripts that draw it would stay closed for good.
    if (console != nullptr)
        console->UpdateEntries();
    if (m_GUIScripts.empty() && dialog == nullptr && (console == nullptr || !console->IsVisible()))
    {
        m_MouseUsed = false;
        return;
    }

    m_MasterState.LoadIntoGUIState(state);
    state.BeginFrame();
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen != nullptr && screen->GetLockCursor())
        state.GetCurrentEvent().mousePosition = Vector2f(kLockedCursorPosition, kLockedCursorPosition);

    const InputEvent& event = state.GetCurrentEvent();
    const uint64_t type = event.type;
    int tabDirection = 0;
    if (type == InputEvent::kKeyDown && (event.character == kTabCharacter || event.character == kBackTabCharacter))
        tabDirection = (event.modifiers & InputEvent::kModShift) != 0 ? -1 : 1;

    Participants participants;
    bool used = CollectParticipants(dialog, participants);
    const bool hasModal = HasModalWindow(state);
    LayoutPass(state, participants, hasModal);
    if (isInput)
        used = InputPass(state, used, hasModal);
    else
        RepaintPass(state, hasModal);

    if (tabDirection != 0 && !used && !m_SortedScripts.empty())
        CycleFocus(state, tabDirection > 0);

    m_MasterState.SaveFromGUIState(state);
    m_MasterState.EndFrame();
    m_MouseUsed = state.m_MouseUsed != 0;
}

bool GUIManager::CollectParticipants(MonoBehaviour* dialog, Participants& participants)
{
    bool used = false;
    if (dialog != nullptr)
    {
        participants.push_back(ScriptParticipant(*dialog));
    }
    else
    {
        // A script may add or remove itself while it runs: the walk takes the whole list and
        // gives each node back just before visiting it, so the order stays and scripts added
        // meanwhile come next time.
        GUIScriptList pending;
        pending.append(m_GUIScripts);
        while (!pending.empty())
        {
            MonoBehaviour* behaviour = pending.front()->GetData();
            pending.move_front_to_back(m_GUIScripts);
            if (behaviour == nullptr)
                continue;
            if (behaviour->GetUseGUILayout())
                participants.push_back(ScriptParticipant(*behaviour));
            else if (!used)
                used = behaviour->DoGUI(kNoGUILayout, 0);
        }
    }
    if (GetDeveloperConsolePtr() != nullptr)
        participants.push_back(ConsoleParticipant());
    return used;
}

void GUIManager::LayoutPass(GUIState& state, const Participants& participants, bool hasModal)
{
    m_SortedScripts.clear();
    const uint64_t type = state.GetCurrentEvent().type;
    state.GetCurrentEvent().type = InputEvent::kLayout;
    IMGUI::BeginWindows(state, true, !hasModal);
    for (const GUIObjectWrapper& participant : participants)
    {
        void* object = participant.Resolve();
        if (object == nullptr)
            continue;
        participant.doGUI(object, kUseGUILayout, 0);
        // Each OnGUI starts at depth 1 and may change it; a participant that begins no OnGUI
        // keeps what the one before it left.
        m_SortedScripts.push_back(SortedScript { state.m_OnGUIState.m_Depth, participant });
    }
    state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
    IMGUI::EndWindows(state, !hasModal);
    state.m_ClipState.EndOnGUI(state.GetCurrentEvent());
    // A stable sort: equal depths stay in participant order.
    m_SortedScripts.sort([](const SortedScript& a, const SortedScript& b) { return a.depth < b.depth; });
    state.GetCurrentEvent().type = type;
}

bool GUIManager::InputPass(GUIState& state, bool used, bool hasModal)
{
    const uint64_t type = state.GetCurrentEvent().type;
    state.m_MouseUsed = m_MouseUsed ? 1 : 0;
    bool windowsHadTurn = false;
    const size_t count = m_SortedScripts.size();
    size_t number = 0;
    for (SortedScripts::const_iterator script = m_SortedScripts.begin(); script != m_SortedScripts.end() && !used; ++script)
    {
        ++number;
        // The windows sit before the first script above depth 0 (or the last script).
        const bool windowsNow = !windowsHadTurn && (hasModal || number == count || script->depth > 0);
        if (windowsNow)
        {
            IMGUI::BeginWindows(state, true, !hasModal);
            windowsHadTurn = true;
        }
        void* object = script->wrapper.Resolve();
        // A window that used the event leaves it used for a script gone meanwhile too.
        used = object != nullptr ? script->wrapper.doGUI(object, kUseGUILayout, 0) : state.GetCurrentEvent().type == InputEvent::kUsed;
        if (windowsNow)
            IMGUI::EndWindows(state, !hasModal);
    }
    // Clicking on no control drops the keyboard focus.
    if (type == InputEvent::kMouseDown && !used)
        state.m_MultiFrameGUIState.m_KeyboardControl = 0;
    if ((type == InputEvent::kMouseDown || type == InputEvent::kMouseUp) && used)
        state.m_MouseUsed = 1;
    return used;
}

void GUIManager::RepaintPass(GUIState& state, bool hasModal)
{
    state.m_MouseUsed = 0;
    m_MouseUsed = false;
    IMGUI::BeginWindows(state, true, !hasModal);
    bool windowsDrawn = false;
    for (SortedScripts::const_reverse_iterator script = m_SortedScripts.rbegin(); script != m_SortedScripts.rend(); ++script)
    {
        if (void* object = script->wrapper.Resolve())
            script->wrapper.doGUI(object, kUseGUILayout, 0);
        const SortedScripts::const_reverse_iterator next = std::next(script);
        // The windows are drawn above every script of depth 0 or less.
        if (!windowsDrawn && (next == m_SortedScripts.rend() || next->depth <= 0))
        {
            state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
            IMGUI::EndWindows(state, !hasModal);
            state.m_ClipState.EndOnGUI(state.GetCurrentEvent());
            windowsDrawn = true;
        }
    }
    if (hasModal)
    {
        state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
        IMGUI::RepaintModalWindow(state);
        state.m_ClipState.EndOnGUI(state.GetCurrentEvent());
    }
}

void GUIManager::CycleFocus(GUIState& state, bool forward)
{
    std::vector<IDList*> lists;
    if (IMGUI::GUIWindow* focused = IMGUI::GetFocusedWindow(state))
    {
        lists.push_back(&focused->m_ObjectGUIState.m_IDList);
    }
    else
    {
        for (const SortedScript& script : m_SortedScripts)
            if (void* object = script.wrapper.Resolve())
                lists.push_back(&script.wrapper.getObjectGUIState(object).m_IDList);
    }
    state.CycleKeyboardFocus(lists, forward);
}

// ---- the record-and-replay section ----

void GUIManager::WriteLog(std::ostream& out)
{
    out << kEventsTag << '\n';
    out << (uint64_t)m_EventQueue.size() << '\n';
    for (InputEvent& event : m_EventQueue)
        WriteEventRecord(out, event);
    WriteEventRecord(out, m_LastEvent);
    if (GetReproduceVersion() >= 6)
    {
        InputManager* input = GetInputManagerPtr();
        WriteReproductionString(out, input != nullptr ? input->GetCompositionString() : KorvaStr());
        out << (input != nullptr && input->GetTextFieldInput() ? 1 : 0) << ' ';
    }
    out << '\n';
}

bool GUIManager::ReadLog(std::istream& in)
{
    if (!CheckReproduceTagAndExit(kEventsTag, in))
        return false;
    long long count = 0;
    bool read = ReadReproductionCount(in, kLoggedEventMinimumBytes, count);
    EventQueue events;
    InputEvent event;
    for (long long i = 0; read && i < count; ++i)
    {
        read = ReadEventRecord(in, event);
        if (read)
            events.push_back(event);
    }
    read = read && ReadEventRecord(in, event);
    KorvaStr composition;
    int textFieldInput = 0;
    if (read && GetReproduceVersion() >= 6)
        read = ReadReproductionString(in, composition) && (bool)(in >> textFieldInput);
    if (!read)
    {
        ReproductionReadFailed(kEventsTag);
        return false;
    }
    m_EventQueue.swap(events);
    m_LastEvent = event;
    if (GetReproduceVersion() >= 6)
    {
        if (InputManager* input = GetInputManagerPtr())
        {
            input->SetCompositionString(composition);
            input->SetTextFieldInput(textFieldInput != 0);
        }
    }
    return true;
}

// ---- the manager's life ----

GUIManager& GetGUIManager()
{
    return *gGUIManager;
}

GUIManager* GetGUIManagerPtr()
{
    return gGUIManager;
}

void InitGUIManager()
{
    if (gGUIManager == nullptr)
        gGUIManager = KORVA_NEW(GUIManager, kMemManager)();
    InitGUIState();
    InitializeDeveloperConsole();
}

void CleanupGUIManager()
{
    if (GetDeveloperConsolePtr() != nullptr)
        CleanupDeveloperConsole();
    CleanupGUIState();
    if (gGUIManager != nullptr)
        KORVA_DELETE(gGUIManager, kMemManager);
}
