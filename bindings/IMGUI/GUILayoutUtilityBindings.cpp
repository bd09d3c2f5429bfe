// The internal calls of the script GUILayoutUtility class: the window rectangles the layout pass
// reads and moves, and the bounds of all windows. Each checks the thread first.
#include "bindings/IMGUI/IMGUIBindings.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
Rectf GUILayoutUtility_CUSTOM_Internal_GetWindowRect(int windowID)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetWindowRect");
    return IMGUI::GetWindowRect(GetGUIState(), windowID);
}

// The rectangle arrives by pointer and is dereferenced without a test, so the caller must pass a
// valid one. Reading it back goes through Internal_GetWindowRect with the same window ID.
void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow(int windowID, const Rectf* rect)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_MoveWindow");
    IMGUI::MoveWindowFromLayout(GetGUIState(), windowID, *rect);
}

Rectf GUILayoutUtility_CUSTOM_GetWindowsBounds()
{
    SCRIPTINGAPI_THREAD_CHECK("GetWindowsBounds");
    return IMGUI::GetWindowsBounds(GetGUIState());
}

// Order matters: entry i here is bound to entry i of the function table. Index 1,
// Internal_MoveWindow, has to meet the function that takes an ID and a rectangle pointer, and the
// untyped pointers hide a mismatch.
const char* const s_GUILayoutUtility_IcallNames[] = {
    "KorvaEngine.GUILayoutUtility::Internal_GetWindowRect",
    "KorvaEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow",
    "KorvaEngine.GUILayoutUtility::GetWindowsBounds",
};

const void* const s_GUILayoutUtility_IcallFunctions[] = {
    reinterpret_cast<const void*>(&GUILayoutUtility_CUSTOM_Internal_GetWindowRect),
    reinterpret_cast<const void*>(&GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow),
    reinterpret_cast<const void*>(&GUILayoutUtility_CUSTOM_GetWindowsBounds),
};
}

// Registers the three pairs; scripts cannot reach the functions above by any other route.
void ExportGUILayoutUtility()
{
    AddInternalCalls(s_GUILayoutUtility_IcallNames, s_GUILayoutUtility_IcallFunctions);
}
