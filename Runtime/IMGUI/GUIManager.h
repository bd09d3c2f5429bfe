// GUIManager: the immediate-mode GUI's manager: the queue of input events for the GUI, their
// dispatch once per frame and the repaint after the cameras, and the list of script components
// with OnGUI that each event reaches.
#pragma once

#include "Runtime/Utilities/LinkedList.h"

class MonoBehaviour;

class GUIManager
{
public:
    typedef List<MonoBehaviour> GUIScriptList;

    GUIManager() : m_QueuedEventCount(0), m_MouseUsed(false) {}

    void SendQueuedEvents();
    void Repaint() {}
    // A GUI control held the mouse at the end of the last GUI event.
    bool GetMouseUsed() const { return m_MouseUsed; }

    // Appends the behaviour's node; the node leaves the list by unlinking itself.
    void AddGUIScript(ListNode<MonoBehaviour>& node) { m_GUIScripts.push_back(node); }
    const GUIScriptList& GetGUIScripts() const { return m_GUIScripts; }

private:
    int m_QueuedEventCount;
    bool m_MouseUsed;
    GUIScriptList m_GUIScripts;
};

GUIManager& GetGUIManager();
GUIManager* GetGUIManagerPtr();
void InitGUIManager();
void CleanupGUIManager();
