// The window list's ownership, look-up and focus.
#include "Runtime/IMGUI/GUIWindows.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace IMGUI
{
GUIWindowState::~GUIWindowState()
{
    for (GUIWindow* window : m_WindowList)
        KORVA_DELETE(window, kMemManager);
    m_WindowList.clear();
    if (m_ModalWindow != nullptr)
        KORVA_DELETE(m_ModalWindow, kMemManager);
}

GUIWindow* GUIWindowState::GetWindow(int id) const
{
    for (GUIWindow* window : m_WindowList)
        if (window->m_ID == id)
            return window;
    if (m_ModalWindow != nullptr && m_ModalWindow->m_ID == id)
        return m_ModalWindow;
    return nullptr;
}

void GUIWindowState::ReleaseScriptingObjects()
{
    // The windows hold no script objects yet.
}

void FocusWindow(GUIState& state, int windowID)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        return;
    if (windows->m_ModalWindow == nullptr || windows->m_ModalWindow->m_ID == windowID)
        windows->m_FocusedWindow = windowID;
}

GUIWindow* GetFocusedWindow(GUIState& state)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    return windows != nullptr ? windows->GetWindow(windows->m_FocusedWindow) : nullptr;
}
}
