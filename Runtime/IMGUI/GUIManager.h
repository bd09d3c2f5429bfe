// GUIManager: the immediate-mode GUI's manager: the queue of input events for the GUI, their
// dispatch once per frame and the repaint after the cameras, and the list of script components
// with OnGUI that each event reaches.
#pragma once

#include <vector>

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/LinkedList.h"

class MonoBehaviour;

class GUIManager
{
public:
    typedef List<MonoBehaviour> GUIScriptList;
    typedef std::vector<InputEvent, stl_allocator<InputEvent, kMemManagerId> > EventQueue;

    GUIManager() : m_MouseButtonsDown(0), m_LastInputEventTime(0.0), m_MouseUsed(false) {}

    // Copies the event for the next dispatch. kIgnore is dropped; a mouse move only becomes the
    // latest event; presses and releases keep the held-buttons mask.
    void QueueEvent(const InputEvent& event);
    void SendQueuedEvents();
    void Repaint() {}
    // A GUI control held the mouse at the end of the last GUI event.
    bool GetMouseUsed() const { return m_MouseUsed; }

    const EventQueue& GetQueuedEvents() const { return m_Events; }
    const InputEvent& GetLastInputEvent() const { return m_LastEvent; }
    // Bit b set while mouse button b is down.
    int GetMouseButtonsDown() const { return m_MouseButtonsDown; }
    double GetLastInputEventTime() const { return m_LastInputEventTime; }

    // Appends the behaviour's node; the node leaves the list by unlinking itself.
    void AddGUIScript(ListNode<MonoBehaviour>& node) { m_GUIScripts.push_back(node); }
    const GUIScriptList& GetGUIScripts() const { return m_GUIScripts; }

private:
    EventQueue m_Events;
    InputEvent m_LastEvent;
    int m_MouseButtonsDown;
    double m_LastInputEventTime;
    bool m_MouseUsed;
    GUIScriptList m_GUIScripts;
};

GUIManager& GetGUIManager();
GUIManager* GetGUIManagerPtr();
void InitGUIManager();
void CleanupGUIManager();
