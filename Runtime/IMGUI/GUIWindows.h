// The GUI windows scripts declare in their OnGUI: one window per ID kept between frames in a
// front-to-back list, at most one modal window, the focused window and the window whose
// function is running.
#pragma once

#include <vector>

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/IMGUI/GUIState.h"

namespace IMGUI
{
struct GUIWindow
{
    int32_t m_ID = 0;
    // The control IDs of the window's contents.
    ObjectGUIState m_ObjectGUIState;
};

class GUIWindowState
{
public:
    typedef std::vector<GUIWindow*, stl_allocator<GUIWindow*, kMemManagerId> > WindowList;

    GUIWindowState() = default;
    GUIWindowState(const GUIWindowState&) = delete;
    GUIWindowState& operator=(const GUIWindowState&) = delete;
    // Destroys every window, the modal one included.
    ~GUIWindowState();

    // The list window with the ID, else the modal window when it has the ID, else null.
    GUIWindow* GetWindow(int id) const;
    // Frees the script objects the windows hold.
    void ReleaseScriptingObjects();

    // Owned; front first once sorted.
    WindowList m_WindowList;
    // -1 for none.
    int32_t m_FocusedWindow = -1;
    bool m_LayersChanged = false;
    // The window whose function runs, else null.
    GUIWindow* m_CurrentWindow = nullptr;
    // Owned, not in the list.
    GUIWindow* m_ModalWindow = nullptr;
};

// Focuses the window (-1 unfocuses all); refused while another window is modal.
void FocusWindow(GUIState& state, int windowID);
// Null without a focused window or a window state.
GUIWindow* GetFocusedWindow(GUIState& state);
}
