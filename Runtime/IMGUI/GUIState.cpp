// The GUI state singleton and the opening and closing of one OnGUI call.
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
GUIState s_GUIState;
}

void GUIClipState::BeginOnGUI(InputEvent&)
{
    m_Depth = 0;
    m_InsideOnGUI = true;
}

void GUIClipState::EndOnGUI(InputEvent&)
{
    if (m_Depth != 0)
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced.");
    m_Depth = 0;
    m_InsideOnGUI = false;
}

void GUIClipState::EndThroughException()
{
    m_Depth = 0;
    m_InsideOnGUI = false;
}

void GUIState::BeginOnGUI(ObjectGUIState& objectState)
{
    m_ObjectGUIState = &objectState;
    ++objectState.m_OnGUICount;
}

void GUIState::EndOnGUI()
{
    m_ObjectGUIState = nullptr;
}

GUIState& GetGUIState()
{
    return s_GUIState;
}
