// The window list: declaring windows, handing events to them, drawing and laying them out,
// focus, depth and dragging. Windows hold their script objects (window function, skin, style)
// only from a declaration to the end of the event.
#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Utilities/LogAssert.h"

namespace IMGUI
{
namespace
{
// Only one window is dragged at a time, since only one control can hold the mouse.
Vector2f s_DragStartPos(0.0f, 0.0f);
// The size at mouse down, which DragWindow gives back to the window on each drag step. Both values
// mean something only while the dragging control is hot.
Vector2f s_DragStartSize(0.0f, 0.0f);

uint32_t NewHandle(ScriptingObjectPtr object)
{
    // The 1 asks for a pinned handle, which keeps the object alive and in place until it is freed.
    // 0 stands for no object, so a null argument needs no handle.
    return object != nullptr ? mono_gchandle_new(object, 1) : 0;
}

// Zeroing the caller's handle makes a second release harmless. That matters because windows are
// released both when declared anew and at the end of an event.
void FreeHandle(uint32_t& handle)
{
    if (handle != 0)
        mono_gchandle_free(handle);
    handle = 0;
}

ScriptingObjectPtr HandleTarget(uint32_t handle)
{
    return handle != 0 ? mono_gchandle_get_target(handle) : nullptr;
}

void DeleteWindow(GUIWindow* window)
{
    // Must name the same allocator label as the KORVA_NEW in DoWindow.
    KORVA_DELETE(window, kMemManager);
}

// Only DoWindow creates the state, at the first declaration. The other functions read the pointer
// themselves and take null to mean that there are no windows.
GUIWindowState& GetOrCreateWindowState(GUIState& state)
{
    GUIWindowState*& windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        windows = KORVA_NEW(GUIWindowState, kMemManager)();
    return *windows;
}

// A point through the matrix without the perspective divide.
Vector2f TransformAffine(const Matrix4x4f& matrix, const Vector2f& point)
{
    const Vector3f p = matrix.MultiplyPoint3(Vector3f(point.x, point.y, 0.0f));
    return Vector2f(p.x, p.y);
}

// Runs the window function through the engine assembly; an exception that the assembly does not
// take as the end of the GUI call is logged.
void CallWindowDelegate(GUIWindow& window)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethodPtr method = manager != nullptr ? manager->GetCommonClasses().callGUIWindowDelegate : nullptr;
    ScriptingObjectPtr function = HandleTarget(window.m_Delegate);
    // A window whose handles were released has no function to call and is passed over.
    if (method == nullptr || function == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(function);
    invocation.AddInt(window.m_ID);
    invocation.AddObject(HandleTarget(window.m_Skin));
    invocation.AddInt(window.m_ForceRect ? 1 : 0);
    invocation.AddFloat(window.m_Position.width);
    invocation.AddFloat(window.m_Position.height);
    invocation.AddObject(HandleTarget(window.m_Style));
    // Logging is left to the code below, because some exceptions are merely a way to leave the GUI
    // call and should not appear as errors.
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception != nullptr && !EndGUIFromException(exception))
        Scripting::LogException(exception, 0);
}

// Visits the windows present now, by index, front to back or back to front: a window function
// may declare new windows, which grow the list.
template<class Visit>
void ForEachPresentWindow(GUIWindowState& windows, bool backToFront, Visit visit)
{
    // The count is taken once, so windows appended by a window function wait for the next round.
    // With three windows, back to front visits 2, 1, 0.
    const size_t count = windows.m_WindowList.size();
    for (size_t step = 0; step < count; ++step)
    {
        const size_t index = backToFront ? count - 1 - step : step;
        // The list can also shrink during a visit, for instance when DoWindow takes a window out
        // to make it modal.
        if (index < windows.m_WindowList.size())
            visit(*windows.m_WindowList[index]);
    }
}
}

// ---- one window ----

void GUIWindow::ReleaseScriptingObjects()
{
    // Leaves the handles at 0, which BeginWindows checks: the window gets no events there until it
    // is declared again.
    FreeHandle(m_Delegate);
    FreeHandle(m_Skin);
    FreeHandle(m_Style);
}

// Runs the window function under the colours, enabled flag and matrix recorded by DoWindow. Those
// are not put back here; BeginWindows and EndWindows cache and restore them around their calls.
// The current event and the window state must exist.
void GUIWindow::OnGUI(GUIState& state)
{
    InputEvent& event = *state.m_CurrentEvent;
    OnGUIState& onGUI = state.m_OnGUIState;
    GUIWindowState& windows = *state.m_MultiFrameGUIState.m_Windows;
    onGUI.m_Color = m_Color;
    onGUI.m_BackgroundColor = m_BackgroundColor;
    onGUI.m_ContentColor = m_ContentColor;
    onGUI.m_Enabled = m_Enabled ? 1 : 0;
    // Has to come before the mouse test below, since setting the matrix also brings the event's
    // mouse position into the window's space.
    state.m_ClipState.SetMatrix(event, m_Matrix);
    // Lets DragWindow know which window it is called from.
    windows.m_CurrentWindow = this;

    const bool repaint = event.type == InputEvent::kRepaint;
    const bool mouseInside = GUIRectContains(m_Position, event.mousePosition);
    if (repaint && mouseInside)
        state.m_MouseUsed = 1;
    const int32_t savedShowFocus = onGUI.m_ShowKeyboardControl;
    const bool focused = windows.m_FocusedWindow == m_ID;

    ScriptingObjectPtr styleObject = HandleTarget(m_Style);
    const GUIStyle* style = styleObject != nullptr ? ScriptingObjectWithIntPtrField<GUIStyle>(styleObject).GetPtr() : nullptr;
    // The frame is drawn before the clip is pushed because m_Position is given in the space
    // outside the window.
    if (style != nullptr && repaint)
        style->Draw(state, m_Position, m_Title, mouseInside, false, focused, false);

    state.m_ClipState.Push(event, m_Position, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    // Control IDs inside the window come from its own ID state, so they do not depend on the
    // controls around it. The caller's ID state is put back once the function returns.
    ObjectGUIState* savedIDs = state.m_ObjectGUIState;
    state.BeginOnGUI(m_ObjectGUIState);
    // Keyboard focus shows only in the focused window; the caller's setting returns at the end.
    onGUI.m_ShowKeyboardControl = focused ? 1 : 0;

    CallWindowDelegate(*this);

    state.EndOnGUI();
    state.m_ObjectGUIState = savedIDs;
    state.m_ClipState.Pop(event);
    // From here on DragWindow reports an error again instead of moving a window whose function has
    // finished.
    windows.m_CurrentWindow = nullptr;
    onGUI.m_ShowKeyboardControl = savedShowFocus;
}

// ---- the window list ----

GUIWindowState::~GUIWindowState()
{
    for (GUIWindow* window : m_WindowList)
        DeleteWindow(window);
    m_WindowList.clear();
    // The modal window is kept outside the list, so nothing is deleted twice. DoWindow maintains
    // this by erasing a window from the list before making it modal.
    if (m_ModalWindow != nullptr)
        DeleteWindow(m_ModalWindow);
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

void GUIWindowState::SortWindows()
{
    // The smallest depth is the front. Renumbering from 0 afterwards means a depth of -1 beats
    // every sorted window: with depths 0, 1, 2, setting the last to -1 and sorting puts it first,
    // and the depths are 0, 1, 2 again.
    std::sort(m_WindowList.begin(), m_WindowList.end(), [](const GUIWindow* a, const GUIWindow* b) { return a->m_Depth < b->m_Depth; });
    for (size_t i = 0; i < m_WindowList.size(); ++i)
        m_WindowList[i]->m_Depth = (int32_t)i;
}

// The list is searched from the front, so the first hit is the topmost window, provided the list
// is sorted.
GUIWindow* GUIWindowState::FindWindowUnderMouse(GUIState& state)
{
    // A copy, so trying each window's matrix does not disturb the real event's mouse position. The
    // clip state itself does keep the last matrix tried, which is why callers cache the GUI state
    // first and restore it later.
    InputEvent probe = *state.m_CurrentEvent;
    if (m_ModalWindow != nullptr && GUIRectContains(m_ModalWindow->m_Position, probe.mousePosition))
        return m_ModalWindow;
    for (GUIWindow* window : m_WindowList)
    {
        state.m_ClipState.SetMatrix(probe, window->m_Matrix);
        if (GUIRectContains(window->m_Position, probe.mousePosition))
            return window;
    }
    return nullptr;
}

void GUIWindowState::ReleaseScriptingObjects()
{
    for (GUIWindow* window : m_WindowList)
        window->ReleaseScriptingObjects();
    if (m_ModalWindow != nullptr)
        m_ModalWindow->ReleaseScriptingObjects();
}

// ---- the GUI state around window calls ----

void CacheGUIStateProperties(GUIState& state, GUIStatePropertiesCache& cache)
{
    cache.matrix = state.m_ClipState.GetMatrix();
    cache.color = state.m_OnGUIState.m_Color;
    cache.contentColor = state.m_OnGUIState.m_ContentColor;
    cache.backgroundColor = state.m_OnGUIState.m_BackgroundColor;
    cache.enabled = state.m_OnGUIState.m_Enabled;
}

void RestoreGUIStateProperties(GUIState& state, const GUIStatePropertiesCache& cache)
{
    // Goes through SetMatrix with the event rather than a plain assignment, so the mouse position
    // follows the restored matrix.
    state.m_ClipState.SetMatrix(*state.m_CurrentEvent, cache.matrix);
    state.m_OnGUIState.m_Color = cache.color;
    state.m_OnGUIState.m_ContentColor = cache.contentColor;
    state.m_OnGUIState.m_BackgroundColor = cache.backgroundColor;
    state.m_OnGUIState.m_Enabled = cache.enabled;
}

// ---- declaring, dispatching, drawing ----

Rectf DoWindow(GUIState& state, int id, const Rectf& rect, ScriptingObjectPtr windowFunction, const GUIContent& title, ScriptingObjectPtr style,
    ScriptingObjectPtr skin, bool forceRect, bool modal)
{
    // Records a declaration without running the window function, which BeginWindows, EndWindows or
    // RepaintModalWindow calls later. An existing window with the same ID is updated and keeps its
    // depth and focus.
    GUIWindowState& windows = GetOrCreateWindowState(state);
    GUIWindow* window = windows.GetWindow(id);
    if (window == nullptr)
    {
        // A new second modal window is refused outright: nothing is created and the caller gets
        // its own rectangle back.
        if (modal && windows.m_ModalWindow != nullptr)
        {
            ErrorString("You cannot show two modal windows at once");
            return rect;
        }
        window = KORVA_NEW(GUIWindow, kMemManager)();
        window->m_ID = id;
        // In front of all sorted windows, whose depths start at 0.
        window->m_Depth = -1;
        if (modal)
        {
            windows.m_ModalWindow = window;
        }
        else
        {
            windows.m_WindowList.push_back(window);
            windows.m_LayersChanged = true;
        }
    }
    // An ordinary window now declared modal moves out of the list if the modal place is free. If
    // another window holds it, this one is updated as an ordinary window.
    if (modal && windows.m_ModalWindow != window)
    {
        if (windows.m_ModalWindow == nullptr)
        {
            GUIWindowState::WindowList& list = windows.m_WindowList;
            list.erase(std::remove(list.begin(), list.end(), window), list.end());
            windows.m_ModalWindow = window;
            windows.m_LayersChanged = true;
        }
        else
        {
            ErrorString("Attempting to show modal windows at once; the newer windows will not be modal");
        }
    }

    // After a drag or a MoveWindowFromLayout the window's own position wins over the script's
    // rectangle once, and the return value hands it to the script. If the window was dragged to x
    // 40 while the script passes 10, this returns 40; a script that passes 10 again next time puts
    // the window back at 10.
    if (window->m_Moved)
        window->m_Moved = false;
    else
        window->m_Position = rect;
    window->m_Title = title;
    // Frees the previous declaration's handles before new ones overwrite them; otherwise they
    // would keep their objects pinned for good.
    window->ReleaseScriptingObjects();
    window->m_Style = NewHandle(style);
    window->m_Delegate = NewHandle(windowFunction);
    window->m_Skin = NewHandle(skin);
    // Saves the window from the clean-up in EndWindows at the end of a layout.
    window->m_Used = true;
    // The GUI state is recorded now because the window function runs later, when the caller may
    // have changed it.
    window->m_Enabled = state.m_OnGUIState.m_Enabled != 0;
    window->m_Color = state.m_OnGUIState.m_Color;
    window->m_BackgroundColor = state.m_OnGUIState.m_BackgroundColor;
    window->m_ContentColor = state.m_OnGUIState.m_ContentColor;
    window->m_Matrix = state.m_ClipState.GetMatrix();
    window->m_ForceRect = forceRect;
    return window->m_Position;
}

// Hands input to a window before the GUI behind it sees the event. During a layout it only marks
// the windows unused: those not declared by DoWindow before EndWindows are deleted there.
void BeginWindows(GUIState& state, bool setupClip, bool ignoreModal)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        return;
    InputEvent& event = *state.m_CurrentEvent;
    GUIWindow* modalTarget = ignoreModal ? nullptr : windows->m_ModalWindow;
    GUIStatePropertiesCache cache;
    // Taken before any search or window call, as both leave the clip matrix changed.
    CacheGUIStateProperties(state, cache);
    if (setupClip)
        state.m_ClipState.BeginOnGUI(event);
    // FindWindowUnderMouse below relies on front to back order.
    if (windows->m_LayersChanged)
        windows->SortWindows();

    const bool mouseHeld = state.m_EternalGUIState->m_HotControl != 0;
    GUIWindow* target = nullptr;
    bool dispatch = true;
    switch (event.type)
    {
        case InputEvent::kMouseDown:
            // A click brings the window under it to the front and focuses it; a click on no
            // window unfocuses all.
            windows->m_FocusedWindow = -1;
            // A modal window takes the click wherever the mouse is.
            target = modalTarget != nullptr ? modalTarget : windows->FindWindowUnderMouse(state);
            if (target != nullptr)
            {
                // With -1 the sort puts the window first and renumbers it to 0.
                target->m_Depth = -1;
                windows->m_FocusedWindow = target->m_ID;
                windows->SortWindows();
            }
            break;
        case InputEvent::kMouseUp:
        case InputEvent::kMouseMove:
        case InputEvent::kMouseDrag:
            if (modalTarget != nullptr)
                target = modalTarget;
            else
                target = mouseHeld ? GetFocusedWindow(state) : windows->FindWindowUnderMouse(state);
            break;
        case InputEvent::kScrollWheel:
        case InputEvent::kDragUpdated:
        case InputEvent::kDragPerform:
        // Type 15, which follows the command events.
        case InputEvent::kTypeCount:
            // These follow the pointer rather than the focus, so an unfocused window can be
            // scrolled.
            target = modalTarget != nullptr ? modalTarget : windows->FindWindowUnderMouse(state);
            break;
        case InputEvent::kRepaint:
            // Controls outside the windows may show hover only when no window covers the mouse and
            // no modal window blocks them.
            state.m_EternalGUIState->m_AllowHover = modalTarget == nullptr && windows->FindWindowUnderMouse(state) == nullptr;
            // The windows are drawn by EndWindows; the caller's GUI matrix is put back all the same.
            dispatch = false;
            break;
        case InputEvent::kLayout:
            for (GUIWindow* window : windows->m_WindowList)
                window->m_Used = false;
            // Skipped together with the matching clean-up in EndWindows when modal windows are
            // ignored; clearing the flag alone would mark a living window as unused.
            if (!ignoreModal && windows->m_ModalWindow != nullptr)
                windows->m_ModalWindow->m_Used = false;
            break;
        default:
            // The rest, keyboard events among them, goes to the focused window, or to none if
            // nothing has focus.
            target = modalTarget != nullptr ? modalTarget : GetFocusedWindow(state);
            break;
    }

    if (dispatch)
    {
        // The handle is 0 when the script objects were released and the window has not been
        // declared since.
        if (target != nullptr && target->m_Delegate != 0)
            target->OnGUI(state);
        if (modalTarget != nullptr)
        {
            // Read after the window ran: an event it used has changed its type and is left as it
            // is. Moves, drags and releases pass while a control is hot, so a control outside the
            // modal window that holds the mouse still gets its release.
            const uint64_t type = event.type;
            const bool pointer = type == InputEvent::kMouseUp || type == InputEvent::kMouseMove || type == InputEvent::kMouseDrag;
            // Nothing behind a modal window reacts to what it did not use.
            if (type == InputEvent::kMouseDown || type == InputEvent::kScrollWheel || (pointer && state.m_EternalGUIState->m_HotControl == 0))
                event.type = InputEvent::kIgnore;
        }
    }
    RestoreGUIStateProperties(state, cache);
    if (setupClip)
        state.m_ClipState.EndOnGUI(event);
}

// Draws the windows on repaint, and on layout deletes the undeclared ones and lays out the rest.
// On other events it only restores the state and releases script objects.
void EndWindows(GUIState& state, bool ignoreModal)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        return;
    InputEvent& event = *state.m_CurrentEvent;
    GUIStatePropertiesCache cache;
    CacheGUIStateProperties(state, cache);
    bool& allowHover = state.m_EternalGUIState->m_AllowHover;

    if (event.type == InputEvent::kRepaint)
    {
        // Settled once before drawing, so the whole pass agrees on which window may show hover.
        GUIWindow* hovered = windows->m_ModalWindow != nullptr ? windows->m_ModalWindow : windows->FindWindowUnderMouse(state);
        // Back to front, so that nearer windows paint over farther ones. The modal window is not
        // in the list and is left to RepaintModalWindow.
        ForEachPresentWindow(*windows, true, [&](GUIWindow& window) {
            allowHover = &window == hovered && windows->m_ModalWindow == nullptr;
            window.OnGUI(state);
        });
        allowHover = ignoreModal || windows->m_ModalWindow == nullptr;
    }
    else if (event.type == InputEvent::kLayout)
    {
        GUIWindowState::WindowList& list = windows->m_WindowList;
        bool focusedKept = false;
        // Counting down keeps the remaining indices valid after an erase, and the test before the
        // decrement stops the unsigned counter at 0.
        for (size_t i = list.size(); i-- > 0;)
        {
            if (!list[i]->m_Used)
            {
                DeleteWindow(list[i]);
                list.erase(list.begin() + (ptrdiff_t)i);
                windows->m_LayersChanged = true;
            }
            else if (list[i]->m_ID == windows->m_FocusedWindow)
            {
                focusedKept = true;
            }
        }
        if (!ignoreModal && windows->m_ModalWindow != nullptr && !windows->m_ModalWindow->m_Used)
        {
            DeleteWindow(windows->m_ModalWindow);
            windows->m_ModalWindow = nullptr;
        }
        // Otherwise a window declared later under a deleted window's ID would start out focused.
        if (!focusedKept)
            windows->m_FocusedWindow = -1;
        // Closes the gaps deletions left in the depths and places new windows before they are laid
        // out.
        if (windows->m_LayersChanged)
            windows->SortWindows();
        if (!ignoreModal && windows->m_ModalWindow != nullptr)
            windows->m_ModalWindow->OnGUI(state);
        ForEachPresentWindow(*windows, false, [&](GUIWindow& window) { window.OnGUI(state); });
    }

    RestoreGUIStateProperties(state, cache);
    // A layout keeps the handles because BeginWindows calls the window functions on the next event
    // before they are declared again. With a modal window in play they are kept as well, since
    // RepaintModalWindow still needs its function and releases them afterwards.
    if (event.type != InputEvent::kLayout && (ignoreModal || windows->m_ModalWindow == nullptr))
        windows->ReleaseScriptingObjects();
}

// Meant to run after EndWindows in a repaint, so that the modal window lies over everything drawn
// before it. It needs the handles EndWindows held back.
void RepaintModalWindow(GUIState& state)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    InputEvent& event = *state.m_CurrentEvent;
    if (windows == nullptr || event.type != InputEvent::kRepaint)
        return;
    state.m_EternalGUIState->m_AllowHover = true;
    if (windows->m_ModalWindow != nullptr)
        windows->m_ModalWindow->OnGUI(state);
    if (event.type != InputEvent::kLayout)
        windows->ReleaseScriptingObjects();
}

void DragWindow(GUIState& state, const Rectf& dragRect)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    GUIWindow* window = windows != nullptr ? windows->m_CurrentWindow : nullptr;
    if (window == nullptr)
    {
        ErrorString("Dragwindow can only be called within a window callback");
        return;
    }
    // Requested on every event, before the type is looked at, so that the control IDs handed out
    // after it stay the same from event to event.
    const int id = state.GetControlID(0, kFocusPassive);
    InputEvent& event = *state.m_CurrentEvent;
    int32_t& hot = state.m_EternalGUIState->m_HotControl;
    // The event's own mouse position is relative to the window and would shift as the window
    // moves; dragging needs a position that does not.
    const Vector2f& absoluteMouse = state.m_ClipState.GetAbsoluteMousePosition();
    switch (GetEventTypeForControl(state, event, id))
    {
        case InputEvent::kMouseDown:
        {
            // dragRect is in the window's coordinates, as the mouse position is inside the window
            // function.
            if (!GUIRectContains(dragRect, event.mousePosition))
                break;
            hot = id;
            event.type = InputEvent::kUsed;
            const Vector2f origin = TransformAffine(window->m_Matrix, Vector2f(window->m_Position.x, window->m_Position.y));
            // The grab offset from the window's corner in absolute space. Under an identity
            // matrix, a window at x 100 grabbed at 130 stores 30; a mouse at 150 then places it at
            // 120.
            s_DragStartPos = Vector2f(absoluteMouse.x - origin.x, absoluteMouse.y - origin.y);
            s_DragStartSize = Vector2f(window->m_Position.width, window->m_Position.height);
            break;
        }
        case InputEvent::kMouseDrag:
        {
            if (hot != id)
                break;
            Matrix4x4f inverse;
            // A matrix without an inverse, such as one with zero scale, falls back to identity, so
            // the position is still computed from defined values.
            if (!InvertMatrix4x4_Full(window->m_Matrix.GetPtr(), inverse.GetPtr()))
                inverse = Matrix4x4f::identity;
            const Vector2f position = TransformAffine(inverse, Vector2f(absoluteMouse.x - s_DragStartPos.x, absoluteMouse.y - s_DragStartPos.y));
            window->m_Position = Rectf(position.x, position.y, s_DragStartSize.x, s_DragStartSize.y);
            // Makes the next DoWindow keep this position instead of the script's rectangle.
            window->m_Moved = true;
            event.type = InputEvent::kUsed;
            break;
        }
        case InputEvent::kMouseUp:
            // Only the control that took the mouse may let it go; another window's release is none
            // of its business.
            if (hot != id)
                break;
            hot = 0;
            event.type = InputEvent::kUsed;
            break;
        default:
            break;
    }
}

// ---- depth, focus and queries ----

namespace
{
// Gives the list window a depth one step past the extreme the rule picks of 0 and the list's
// depths, unless it is the modal window; a new depth means a sort at the next sort point.
template<class Rule>
void RerankWindow(GUIState& state, int windowID, Rule rule, int32_t step)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr || (windows->m_ModalWindow != nullptr && windows->m_ModalWindow->m_ID == windowID))
        return;
    int32_t extreme = 0;
    GUIWindow* window = nullptr;
    for (GUIWindow* listed : windows->m_WindowList)
    {
        extreme = rule(extreme, listed->m_Depth);
        if (listed->m_ID == windowID)
            window = listed;
    }
    if (window == nullptr)
        return;
    // With depths 0, 1, 2 the front step gives -1 and the back step gives 3. A second call before
    // the sort counts from the new extreme, so two windows brought to the front get -1 and -2 and
    // the later one ends up first.
    window->m_Depth = extreme + step;
    windows->m_LayersChanged = true;
}
}

void BringWindowToFront(GUIState& state, int windowID)
{
    RerankWindow(state, windowID, [](int32_t a, int32_t b) { return std::min(a, b); }, -1);
}

void BringWindowToBack(GUIState& state, int windowID)
{
    RerankWindow(state, windowID, [](int32_t a, int32_t b) { return std::max(a, b); }, 1);
}

void FocusWindow(GUIState& state, int windowID)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        return;
    // While a modal window is shown, only it can be given focus. The ID is not checked against the
    // list: for an unknown one GetFocusedWindow simply returns null.
    if (windows->m_ModalWindow == nullptr || windows->m_ModalWindow->m_ID == windowID)
        windows->m_FocusedWindow = windowID;
}

GUIWindow* GetFocusedWindow(GUIState& state)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    return windows != nullptr ? windows->GetWindow(windows->m_FocusedWindow) : nullptr;
}

Rectf GetWindowRect(GUIState& state, int windowID)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    GUIWindow* window = windows != nullptr ? windows->GetWindow(windowID) : nullptr;
    // An unknown ID yields an empty rectangle rather than an error.
    return window != nullptr ? window->m_Position : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void MoveWindowFromLayout(GUIState& state, int windowID, const Rectf& rect)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    GUIWindow* window = windows != nullptr ? windows->GetWindow(windowID) : nullptr;
    if (window == nullptr)
        return;
    const Rectf& position = window->m_Position;
    // Written so that a NaN on either side counts as a change.
    const bool same = rect.x == position.x && rect.y == position.y && rect.width == position.width && rect.height == position.height;
    // An unchanged rectangle must not set m_Moved, or the next DoWindow would ignore the rectangle
    // the script passes.
    if (same)
        return;
    window->m_Position = rect;
    window->m_Moved = true;
}

Rectf GetWindowsBounds(GUIState& state)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    // The start's right and bottom edges are 0, so the bounds always reach the origin's edges.
    const float largest = std::numeric_limits<float>::max();
    Rectf bounds(largest, largest, -largest, -largest);
    auto include = [&bounds](const GUIWindow& window) {
        const Rectf& p = window.m_Position;
        const float x = std::min(bounds.x, p.x);
        const float y = std::min(bounds.y, p.y);
        // The far edges are compared while bounds still holds the old rectangle, then the new
        // corner is subtracted. A first window at (10, 20) sized 100 x 50 gives a width of
        // max(110, 0) - 10 = 100 and a height of max(70, 0) - 20 = 50.
        const float width = std::max(p.x + p.width, bounds.x + bounds.width) - x;
        const float height = std::max(p.y + p.height, bounds.y + bounds.height) - y;
        bounds = Rectf(x, y, width, height);
    };
    for (const GUIWindow* window : windows->m_WindowList)
        include(*window);
    // Kept outside the list, so it has to be added separately.
    if (windows->m_ModalWindow != nullptr)
        include(*windows->m_ModalWindow);
    return bounds;
}
}
