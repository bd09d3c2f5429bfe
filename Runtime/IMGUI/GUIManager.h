// GUIManager: the immediate-mode GUI's manager: the queue of input events for the GUI, their
// dispatch once per frame and the repaint after the cameras.
#pragma once

class GUIManager
{
public:
    GUIManager() : m_QueuedEventCount(0), m_MouseUsed(false) {}

    void SendQueuedEvents();
    void Repaint() {}
    // A GUI control held the mouse at the end of the last GUI event.
    bool GetMouseUsed() const { return m_MouseUsed; }

private:
    int m_QueuedEventCount;
    bool m_MouseUsed;
};

GUIManager& GetGUIManager();
GUIManager* GetGUIManagerPtr();
void InitGUIManager();
void CleanupGUIManager();
