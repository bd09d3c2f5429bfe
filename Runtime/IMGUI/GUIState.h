// The immediate-mode GUI's per-call state: the current event, the clip stack that each OnGUI
// call opens and closes, and the per-object state (control IDs) of the script being called.
#pragma once

#include "Runtime/Input/InputEvent.h"

// The GUI state a script component keeps between its OnGUI calls.
class ObjectGUIState
{
public:
    int GetOnGUICount() const { return m_OnGUICount; }

private:
    friend class GUIState;
    int m_OnGUICount = 0;
};

// The clip rectangles of nested GUI groups; every OnGUI begins and ends with an empty stack.
class GUIClipState
{
public:
    void BeginOnGUI(InputEvent& event);
    void EndOnGUI(InputEvent& event);
    // Closes what an OnGUI that raised an exception left open.
    void EndThroughException();
    int GetDepth() const { return m_Depth; }
    bool IsInsideOnGUI() const { return m_InsideOnGUI; }

private:
    int m_Depth = 0;
    bool m_InsideOnGUI = false;
};

class GUIState
{
public:
    void BeginOnGUI(ObjectGUIState& objectState);
    void EndOnGUI();

    InputEvent& GetCurrentEvent() { return m_CurrentEvent; }
    GUIClipState& GetClipState() { return m_ClipState; }
    ObjectGUIState* GetObjectGUIState() const { return m_ObjectGUIState; }

private:
    InputEvent m_CurrentEvent;
    GUIClipState m_ClipState;
    ObjectGUIState* m_ObjectGUIState = nullptr;
};

GUIState& GetGUIState();
