// The GUI windows scripts declare in their OnGUI: one window per ID kept between frames in a
// front-to-back list, at most one modal window, the focused window and the window whose
// function is running. The GUI manager gives the windows their own turn in each event: an input
// event goes to the one window that should get it, a repaint draws them all, and a layout pass
// drops the windows nobody declared.
#pragma once

#include <vector>

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

namespace IMGUI
{
struct GUIWindow
{
    GUIWindow() = default;
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;
    ~GUIWindow() { ReleaseScriptingObjects(); }

    // Frees and clears the three handles.
    void ReleaseScriptingObjects();
    // Draws the frame on repaints and runs the window function inside the window's clip, with
    // the colours, enabled flag and matrix of the declaration; the caller restores them.
    void OnGUI(GUIState& state);

    int32_t m_ID = 0;
    // The control IDs of the window's contents.
    ObjectGUIState m_ObjectGUIState;
    // In the GUI space of m_Matrix.
    Rectf m_Position;
    // Sort key: 0 is the front window after renumbering; -1 for a new or just clicked window.
    int32_t m_Depth = -1;
    // Owned copies of the title's strings.
    GUIContent m_Title;
    // Declared since the last layout pass began.
    bool m_Used = false;
    // Dragged or moved by layout since the last declaration, which then keeps the position.
    bool m_Moved = false;
    bool m_ForceRect = false;
    // Garbage-collector handles of the window function, the skin and the style; 0 when unset.
    uint32_t m_Delegate = 0;
    uint32_t m_Skin = 0;
    uint32_t m_Style = 0;
    // The GUI state when the window was declared.
    ColorRGBAf m_Color { 1.0f, 1.0f, 1.0f, 1.0f };
    ColorRGBAf m_BackgroundColor { 1.0f, 1.0f, 1.0f, 1.0f };
    ColorRGBAf m_ContentColor { 1.0f, 1.0f, 1.0f, 1.0f };
    Matrix4x4f m_Matrix = Matrix4x4f::identity;
    bool m_Enabled = true;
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
    // Orders the list by depth (equal depths in no defined order) and renumbers the depths from 0.
    void SortWindows();
    // The modal window when the mouse is in it, else the front-most list window under the mouse
    // in its own GUI space. Leaves the clip state's matrix set to the last window tried.
    GUIWindow* FindWindowUnderMouse(GUIState& state);
    // Frees the script objects the windows hold.
    void ReleaseScriptingObjects();

    // Owned; front first once sorted.
    WindowList m_WindowList;
    // -1 for none.
    int32_t m_FocusedWindow = -1;
    // Once set it stays set: every later sort point sorts.
    bool m_LayersChanged = false;
    // The window whose function runs, else null.
    GUIWindow* m_CurrentWindow = nullptr;
    // Owned, not in the list.
    GUIWindow* m_ModalWindow = nullptr;
};

// What the window calls change of the GUI state and put back.
struct GUIStatePropertiesCache
{
    Matrix4x4f matrix;
    ColorRGBAf color;
    ColorRGBAf contentColor;
    ColorRGBAf backgroundColor;
    int32_t enabled;
};
void CacheGUIStateProperties(GUIState& state, GUIStatePropertiesCache& cache);
void RestoreGUIStateProperties(GUIState& state, const GUIStatePropertiesCache& cache);

// Declares the window for this pass and answers its position, which a drag or a layout move
// made since the last declaration overrides once.
Rectf DoWindow(GUIState& state, int id, const Rectf& rect, ScriptingObjectPtr windowFunction, const GUIContent& title, ScriptingObjectPtr style,
    ScriptingObjectPtr skin, bool forceRect, bool modal);
// Hands the current input event to the window that should get it; behind a modal window
// presses, scrolls and (while no control holds the mouse) other mouse events become kIgnore.
void BeginWindows(GUIState& state, bool setupClip, bool ignoreModal);
// Repaints draw every window back to front; layout passes drop the undeclared windows and lay
// out the rest.
void EndWindows(GUIState& state, bool ignoreModal);
void RepaintModalWindow(GUIState& state);
// Inside a window function: a press in the rectangle starts dragging the window.
void DragWindow(GUIState& state, const Rectf& dragRect);
void BringWindowToFront(GUIState& state, int windowID);
void BringWindowToBack(GUIState& state, int windowID);
// Focuses the window (-1 unfocuses all); refused while another window is modal.
void FocusWindow(GUIState& state, int windowID);
// Null without a focused window or a window state.
GUIWindow* GetFocusedWindow(GUIState& state);
// (0, 0, 0, 0) for an unknown window.
Rectf GetWindowRect(GUIState& state, int windowID);
void MoveWindowFromLayout(GUIState& state, int windowID, const Rectf& rect);
// The rectangle around every window, never ending left of x 0 or above y 0.
Rectf GetWindowsBounds(GUIState& state);
}
