// GUIManager: the immediate-mode GUI's manager: the queue of input events for the GUI, their
// dispatch once per frame and the repaint after the cameras, and the list of script components
// with OnGUI that each event reaches. Every event gets a layout pass over all participants
// (scripts, windows, the developer console), then the input pass front to back by GUI depth
// until one uses it, or the repaint back to front.
#pragma once

#include <deque>
#include <iosfwd>
#include <list>
#include <vector>

#include "Runtime/Allocator/MemoryPoolAllocator.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/LinkedList.h"

class MonoBehaviour;

class GUIManager
{
public:
    typedef List<MonoBehaviour> GUIScriptList;
    typedef std::deque<InputEvent, stl_allocator<InputEvent, kMemManagerId> > EventQueue;

    // A participant of one event: a script component by instance ID, or (instance ID 0) the
    // developer console. It is looked up at every call, so one an earlier OnGUI destroyed is
    // skipped.
    struct GUIObjectWrapper
    {
        int instanceID = 0;
        // Whether the call used the event.
        bool (*doGUI)(void* object, int layoutType, int skin) = nullptr;
        ObjectGUIState& (*getObjectGUIState)(void* object) = nullptr;

        // Null when the participant is gone.
        void* Resolve() const;
    };
    struct SortedScript
    {
        int depth;
        GUIObjectWrapper wrapper;
    };
    typedef std::list<SortedScript, memory_pool_allocator<SortedScript> > SortedScripts;

    GUIManager() = default;
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;
    // Unlinks every script node still listed, without touching its component.
    ~GUIManager();

    // Copies the event for the next dispatch. kIgnore is dropped; a mouse move only becomes the
    // latest event; presses and releases keep the held-buttons mask.
    void QueueEvent(const InputEvent& event) { QueueEventImmediate(event); }
    void QueueEventImmediate(const InputEvent& event);
    void SendQueuedEvents();
    // Draws the GUI over the frame, from the latest event.
    void Repaint();
    void DoGUIEvent(InputEvent& event, bool isInput);

    // The GUI used the mouse this frame: a control drawn under it, a window under it, or a press
    // or release a control used.
    bool GetMouseUsed() const { return m_MouseUsed; }
    bool AnyMouseButtonsDown() const { return m_MouseButtonsDown != 0; }
    bool GetDidGUIWindowsEatLastEvent() const { return m_DidGUIWindowsEatLastEvent; }
    void SetDidGUIWindowsEatLastEvent(bool eaten) { m_DidGUIWindowsEatLastEvent = eaten; }
    // When the last press, release or key-down came, for the text cursor's blinking.
    float GetCursorFlashTime() const { return m_LastInputEventTime; }
    void ResetCursorFlash();
    GUIKeyboardState& GetMasterGUIState() { return m_MasterState; }

    const EventQueue& GetQueuedEvents() const { return m_EventQueue; }
    const InputEvent& GetLastInputEvent() const { return m_LastEvent; }
    // Bit b set while mouse button b (modulo 32) is down.
    uint32_t GetMouseButtonsDown() const { return m_MouseButtonsDown; }
    const SortedScripts& GetSortedScripts() const { return m_SortedScripts; }

    // Appends the behaviour's node; the node leaves the list by unlinking itself.
    void AddGUIScript(ListNode<MonoBehaviour>& node) { m_GUIScripts.push_back(node); }
    const GUIScriptList& GetGUIScripts() const { return m_GUIScripts; }

    // The "Events" section of the record-and-replay log: the queue and the latest event, floats
    // as whole thousandths (the events in memory take the logged values), and from version 6 the
    // input's composition string and text-field flag. A bad section ends the replay.
    void WriteLog(std::ostream& out);
    bool ReadLog(std::istream& in);

private:
    typedef std::vector<GUIObjectWrapper, stl_allocator<GUIObjectWrapper, kMemTempAllocId> > Participants;

    // Fills the participant list, calling at once the scripts that do not use GUI layout;
    // whether one of those used the event.
    bool CollectParticipants(MonoBehaviour* dialog, Participants& participants);
    void LayoutPass(GUIState& state, const Participants& participants, bool hasModal);
    // Whether the event was used.
    bool InputPass(GUIState& state, bool used, bool hasModal);
    void RepaintPass(GUIState& state, bool hasModal);
    void CycleFocus(GUIState& state, bool forward);

    GUIScriptList m_GUIScripts;
    EventQueue m_EventQueue;
    bool m_MouseUsed = false;
    bool m_DidGUIWindowsEatLastEvent = false;
    uint32_t m_MouseButtonsDown = 0;
    SortedScripts m_SortedScripts;
    float m_LastInputEventTime = 0.0f;
    InputEvent m_LastEvent;
    GUIKeyboardState m_MasterState;
};

GUIManager& GetGUIManager();
GUIManager* GetGUIManagerPtr();
void InitGUIManager();
void CleanupGUIManager();
