// The internal calls of the script GUI class: the GUI state's colours, flags, depth and tooltips,
// the GUI materials, the native label, button and toggle, control names and focus, and the
// windows. All are static members on the one GUI state; each checks the thread first. Contents
// and window titles go through the shared temporary content (a window copies its title).
#include "bindings/IMGUI/IMGUIBindings.h"

#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/UTF16String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// The controls receive the native style itself; a cleaned-up style passes null.
const GUIStyle& StyleOrRaise(const GUIStyle* style)
{
    // The dereference below is reached with a null pointer unless RaiseNullException leaves the
    // function, so this helper relies on the raise not returning. Callers may use the reference it
    // gives back without a further test.
    if (style == nullptr)
        Scripting::RaiseNullException("%s", "");
    return *style;
}

// An unset tooltip reaches the script as a null string and an empty one as an empty string, so the
// two stay distinct on the script side.
ScriptingStringPtr TooltipString(const UTF16String* tooltip)
{
    return tooltip != nullptr ? tooltip->GetScriptingString() : nullptr;
}

// ---- colours and flags ----

void GUI_CUSTOM_INTERNAL_get_color(ColorRGBAf* value)
{
    // The text handed to the check is the script member's name, the part after "::" in the name
    // table below. Keep the two in step when a member is renamed.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_color");
    *value = GetGUIState().m_OnGUIState.m_Color;
}

// The colour comes in by pointer and is copied whole into the GUI state, so the script's variable
// may change afterwards without effect. The components are stored as given, with no clamping to 0
// to 1.
void GUI_CUSTOM_INTERNAL_set_color(const ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_color");
    GetGUIState().m_OnGUIState.m_Color = *value;
}

void GUI_CUSTOM_INTERNAL_get_backgroundColor(ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_backgroundColor");
    *value = GetGUIState().m_OnGUIState.m_BackgroundColor;
}

void GUI_CUSTOM_INTERNAL_set_backgroundColor(const ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_backgroundColor");
    GetGUIState().m_OnGUIState.m_BackgroundColor = *value;
}

void GUI_CUSTOM_INTERNAL_get_contentColor(ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_contentColor");
    *value = GetGUIState().m_OnGUIState.m_ContentColor;
}

void GUI_CUSTOM_INTERNAL_set_contentColor(const ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_contentColor");
    GetGUIState().m_OnGUIState.m_ContentColor = *value;
}

// The flag is turned into exactly 0 or 1 on the way out, whatever non-zero value the state holds,
// because the script side receives it as a boolean.
ScriptingBool GUI_Get_Custom_PropChanged()
{
    SCRIPTINGAPI_THREAD_CHECK("get_changed");
    return GetGUIState().m_OnGUIState.m_Changed != 0 ? 1 : 0;
}

void GUI_Set_Custom_PropChanged(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_changed");
    // Any non-zero input is stored as 1: a value of 5 becomes 1, and 0 stays 0. Native readers and
    // the getter above therefore see the same two values.
    GetGUIState().m_OnGUIState.m_Changed = value != 0 ? 1 : 0;
}

ScriptingBool GUI_Get_Custom_PropEnabled()
{
    SCRIPTINGAPI_THREAD_CHECK("get_enabled");
    return GetGUIState().m_OnGUIState.m_Enabled != 0 ? 1 : 0;
}

void GUI_Set_Custom_PropEnabled(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_enabled");
    // Stored as 0 or 1 in the same way as the changed flag. This replaces the current value
    // outright, so a script that disables controls for a while has to put the earlier value back
    // itself.
    GetGUIState().m_OnGUIState.m_Enabled = value != 0 ? 1 : 0;
}

// ---- tooltips and depth ----

// The mouse tooltip once one is set, even an empty one; else the key tooltip.
ScriptingStringPtr GUI_CUSTOM_Internal_GetTooltip()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetTooltip");
    const OnGUIState& onGUI = GetGUIState().m_OnGUIState;
    // The choice tests the pointer and not the text. With a mouse tooltip of "" and a key tooltip
    // of "Save" the result is "", and "Save" is returned when the mouse tooltip is null.
    return TooltipString(onGUI.m_MouseTooltip != nullptr ? onGUI.m_MouseTooltip : onGUI.m_KeyTooltip);
}

// Sets the mouse and the key tooltip to the same text, so whichever of the two Internal_GetTooltip
// picks afterwards, it finds this value.
void GUI_CUSTOM_Internal_SetTooltip(ICallString value)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetTooltip");
    // The UTF-8 text is converted once and the result handed to both setters. If AsUTF8 returns a
    // temporary, it lives until the end of this statement, which is long enough for the
    // constructor to read it.
    const UTF16String tooltip(value.AsUTF8().c_str());
    OnGUIState& onGUI = GetGUIState().m_OnGUIState;
    onGUI.SetMouseTooltip(tooltip);
    onGUI.SetKeyTooltip(tooltip);
}

// Unlike Internal_GetTooltip this does not fall back to the key tooltip: with no mouse tooltip set
// the script gets null, even when a key tooltip exists.
ScriptingStringPtr GUI_CUSTOM_Internal_GetMouseTooltip()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetMouseTooltip");
    return TooltipString(GetGUIState().m_OnGUIState.m_MouseTooltip);
}

int GUI_Get_Custom_PropDepth()
{
    SCRIPTINGAPI_THREAD_CHECK("get_depth");
    return GetGUIState().m_OnGUIState.m_Depth;
}

// The depth is kept as a plain signed number with no range check, and storing it is all that
// happens here.
void GUI_Set_Custom_PropDepth(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_depth");
    GetGUIState().m_OnGUIState.m_Depth = value;
}

// ---- controls and materials ----

void GUI_CUSTOM_INTERNAL_CALL_DoLabel(const Rectf* position, ScriptingObjectPtr content, const GUIStyle* style)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_DoLabel");
    // Resolving the style in its own statement fixes the order: a null style raises before the
    // shared temporary content is overwritten and before anything is drawn.
    const GUIStyle& target = StyleOrRaise(style);
    // The converted content lives in shared storage that the next conversion reuses, so it is good
    // for this call and must not be kept as a reference beyond it.
    IMGUI::GUILabel(GetGUIState(), *position, MonoGUIContentToTempNative(content), target);
}

void GUI_CUSTOM_InitializeGUIClipTexture()
{
    SCRIPTINGAPI_THREAD_CHECK("InitializeGUIClipTexture");
    InitializeGUIClipTexture();
}

// The material is native, so the script is given its wrapper object and not the raw pointer. The
// blit material below travels the same way.
ScriptingObjectPtr GUI_Get_Custom_PropBlendMaterial()
{
    SCRIPTINGAPI_THREAD_CHECK("get_blendMaterial");
    return Scripting::ScriptingWrapperFor(GetGUIBlendMaterial());
}

ScriptingObjectPtr GUI_Get_Custom_PropBlitMaterial()
{
    SCRIPTINGAPI_THREAD_CHECK("get_blitMaterial");
    return Scripting::ScriptingWrapperFor(GetGUIBlitMaterial());
}

// Follows the same path as the label: style first, then content, then the control. The difference
// is the answer, which is narrowed to 1 or 0 for the script.
ScriptingBool GUI_CUSTOM_INTERNAL_CALL_DoButton(const Rectf* position, ScriptingObjectPtr content, const GUIStyle* style)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_DoButton");
    const GUIStyle& target = StyleOrRaise(style);
    return IMGUI::GUIButton(GetGUIState(), *position, MonoGUIContentToTempNative(content), target) ? 1 : 0;
}

// The name goes into the per-OnGUI state, whereas the focus calls below go through the GUI state
// itself. A script has to call this before the control it wants to name.
void GUI_CUSTOM_SetNextControlName(ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("SetNextControlName");
    GetGUIState().m_OnGUIState.SetNameOfNextKeyboardControl(name.AsUTF8().c_str());
}

ScriptingStringPtr GUI_CUSTOM_GetNameOfFocusedControl()
{
    SCRIPTINGAPI_THREAD_CHECK("GetNameOfFocusedControl");
    return scripting_string_new(GetGUIState().GetNameOfFocusedControl());
}

// Focus is requested by the name given through SetNextControlName, not by a control ID, so the
// text here has to match the one used there.
void GUI_CUSTOM_FocusControl(ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("FocusControl");
    GetGUIState().FocusKeyboardControl(name.AsUTF8().c_str());
}

// The script supplies the control ID here, while the label and button calls take none. The current
// value comes in and the resulting value goes out; the toggle's state is kept by the script, which
// must store the result.
ScriptingBool GUI_CUSTOM_INTERNAL_CALL_DoToggle(const Rectf* position, int controlID, ScriptingBool value, ScriptingObjectPtr content,
    const GUIStyle* style)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_DoToggle");
    const GUIStyle& target = StyleOrRaise(style);
    return IMGUI::GUIToggle(GetGUIState(), *position, value != 0, MonoGUIContentToTempNative(content), target, controlID) ? 1 : 0;
}

// The desktop has no paging preference for scroll bars to read; unset means page-wise.
ScriptingBool GUI_Get_Custom_PropUsePageScrollbars()
{
    SCRIPTINGAPI_THREAD_CHECK("get_usePageScrollbars");
    return 1;
}

void GUI_CUSTOM_InternalRepaintEditorWindow()
{
    SCRIPTINGAPI_THREAD_CHECK("InternalRepaintEditorWindow");
}

// ---- windows ----

Rectf GUI_CUSTOM_INTERNAL_CALL_DoModalWindow(int id, const Rectf* clientRect, ScriptingObjectPtr function, ScriptingObjectPtr content,
    ScriptingObjectPtr style, ScriptingObjectPtr skin)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_DoModalWindow");
    // Style and skin are passed on as script objects, not as a native style, so StyleOrRaise plays
    // no part. Compared with DoWindow below, the last two arguments are the forced rectangle and
    // the modal flag: a modal window has both set, and the script cannot choose otherwise.
    return IMGUI::DoWindow(GetGUIState(), id, *clientRect, function, MonoGUIContentToTempNative(content), style, skin, true, true);
}

// Runs through the same native function as the modal window, with the modal flag off and the
// forced rectangle left to the script. The returned rectangle is the one the script should keep,
// since it may differ from the one passed in.
Rectf GUI_CUSTOM_INTERNAL_CALL_DoWindow(int id, const Rectf* clientRect, ScriptingObjectPtr function, ScriptingObjectPtr title, ScriptingObjectPtr style,
    ScriptingObjectPtr skin, ScriptingBool forceRect)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_DoWindow");
    return IMGUI::DoWindow(GetGUIState(), id, *clientRect, function, MonoGUIContentToTempNative(title), style, skin, forceRect != 0, false);
}

void GUI_CUSTOM_INTERNAL_CALL_DragWindow(const Rectf* position)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_DragWindow");
    IMGUI::DragWindow(GetGUIState(), *position);
}

void GUI_CUSTOM_BringWindowToFront(int windowID)
{
    SCRIPTINGAPI_THREAD_CHECK("BringWindowToFront");
    IMGUI::BringWindowToFront(GetGUIState(), windowID);
}

void GUI_CUSTOM_BringWindowToBack(int windowID)
{
    SCRIPTINGAPI_THREAD_CHECK("BringWindowToBack");
    IMGUI::BringWindowToBack(GetGUIState(), windowID);
}

void GUI_CUSTOM_FocusWindow(int windowID)
{
    SCRIPTINGAPI_THREAD_CHECK("FocusWindow");
    IMGUI::FocusWindow(GetGUIState(), windowID);
}

void GUI_CUSTOM_UnfocusWindow()
{
    SCRIPTINGAPI_THREAD_CHECK("UnfocusWindow");
    // Unfocusing is a focus request for window -1, which stands for no window. A script should
    // therefore not use -1 as the ID of a real window.
    IMGUI::FocusWindow(GetGUIState(), -1);
}

// Opens the window pass that Internal_EndWindows closes. They are two separate calls with nothing
// here to pair them, so the script has to issue both, in this order.
void GUI_CUSTOM_Internal_BeginWindows()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_BeginWindows");
    IMGUI::BeginWindows(GetGUIState(), false, true);
}

void GUI_CUSTOM_Internal_EndWindows()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_EndWindows");
    IMGUI::EndWindows(GetGUIState(), true);
}

// Runs parallel to s_GUI_IcallFunctions: the name at an index belongs to the function at the same
// index. Index 6, for example, is get_changed here and GUI_Get_Custom_PropChanged there. A new
// member needs an entry at the same place in both arrays.
const char* const s_GUI_IcallNames[] = {
    "KorvaEngine.GUI::INTERNAL_get_color",
    "KorvaEngine.GUI::INTERNAL_set_color",
    "KorvaEngine.GUI::INTERNAL_get_backgroundColor",
    "KorvaEngine.GUI::INTERNAL_set_backgroundColor",
    "KorvaEngine.GUI::INTERNAL_get_contentColor",
    "KorvaEngine.GUI::INTERNAL_set_contentColor",
    "KorvaEngine.GUI::get_changed",
    "KorvaEngine.GUI::set_changed",
    "KorvaEngine.GUI::get_enabled",
    "KorvaEngine.GUI::set_enabled",
    "KorvaEngine.GUI::Internal_GetTooltip",
    "KorvaEngine.GUI::Internal_SetTooltip",
    "KorvaEngine.GUI::Internal_GetMouseTooltip",
    "KorvaEngine.GUI::get_depth",
    "KorvaEngine.GUI::set_depth",
    "KorvaEngine.GUI::INTERNAL_CALL_DoLabel",
    "KorvaEngine.GUI::InitializeGUIClipTexture",
    "KorvaEngine.GUI::get_blendMaterial",
    "KorvaEngine.GUI::get_blitMaterial",
    "KorvaEngine.GUI::INTERNAL_CALL_DoButton",
    "KorvaEngine.GUI::SetNextControlName",
    "KorvaEngine.GUI::GetNameOfFocusedControl",
    "KorvaEngine.GUI::FocusControl",
    "KorvaEngine.GUI::INTERNAL_CALL_DoToggle",
    "KorvaEngine.GUI::get_usePageScrollbars",
    "KorvaEngine.GUI::InternalRepaintEditorWindow",
    "KorvaEngine.GUI::INTERNAL_CALL_DoModalWindow",
    "KorvaEngine.GUI::INTERNAL_CALL_DoWindow",
    "KorvaEngine.GUI::INTERNAL_CALL_DragWindow",
    "KorvaEngine.GUI::BringWindowToFront",
    "KorvaEngine.GUI::BringWindowToBack",
    "KorvaEngine.GUI::FocusWindow",
    "KorvaEngine.GUI::UnfocusWindow",
    "KorvaEngine.GUI::Internal_BeginWindows",
    "KorvaEngine.GUI::Internal_EndWindows",
};

// The casts to const void* drop the signatures, so the compiler cannot tell when a name and a
// function are mismatched. Swapping two entries in one array would make a script call run a
// function with other parameters or another return type.
const void* const s_GUI_IcallFunctions[] = {
    reinterpret_cast<const void*>(&GUI_CUSTOM_INTERNAL_get_color),
    reinterpret_cast<const void*>(&GUI_CUSTOM_INTERNAL_set_color),
    reinterpret_cast<const void*>(&GUI_CUSTOM_INTERNAL_get_backgroundColor),
    reinterpret_cast<const void*>(&GUI_CUSTOM_INTERNAL_set_backgroundColor),
    reinterpret_cast<const void*>(&GUI_CUSTOM_INTERNAL_get_contentColor),
    reinterpret_cast<const void*>(&GUI_CUSTOM_INTERNAL_set_contentColor),
    reinterpret_cast<const void*>(&GUI_Get_Custom_PropChanged),
    reinterpret_cast<const void*>(&GUI_Set_Custom_PropChanged),
    reinterpret_cast<const void*>(&GUI_Get_Custom_PropEnabled),
    reinterpret_cast<const void*>(&GUI_Set_Custom_PropEnabled),
    reinterpret_cast<const void*>(&GUI_CUSTOM_Internal_GetTooltip),
    reinterpret_cast<const void*>(&GUI_CUSTOM_Internal_SetTooltip),
    reinterpret_cast<const void*>(&GUI_CUSTOM_Internal_GetMouseTooltip),
    reinterpret_cast<const void*>(&GUI_Get_Custom_PropDepth),
    reinterpret_cast<const void*>(&GUI_Set_Custom_PropDepth),
    reinterpret_cast<const void*>(&GUI_CUSTOM_INTERNAL_CALL_DoLabel),
    reinterpret_cast<const void*>(&GUI_CUSTOM_InitializeGUIClipTexture),
    reinterpret_cast<const void*>(&GUI_Get_Custom_PropBlendMaterial),
    reinterpret_cast<const void*>(&GUI_Get_Custom_PropBlitMaterial),
    reinterpret_cast<const void*>(&GUI_CUSTOM_INTERNAL_CALL_DoButton),
    reinterpret_cast<const void*>(&GUI_CUSTOM_SetNextControlName),
    reinterpret_cast<const void*>(&GUI_CUSTOM_GetNameOfFocusedControl),
    reinterpret_cast<const void*>(&GUI_CUSTOM_FocusControl),
    reinterpret_cast<const void*>(&GUI_CUSTOM_INTERNAL_CALL_DoToggle),
    reinterpret_cast<const void*>(&GUI_Get_Custom_PropUsePageScrollbars),
    reinterpret_cast<const void*>(&GUI_CUSTOM_InternalRepaintEditorWindow),
    reinterpret_cast<const void*>(&GUI_CUSTOM_INTERNAL_CALL_DoModalWindow),
    reinterpret_cast<const void*>(&GUI_CUSTOM_INTERNAL_CALL_DoWindow),
    reinterpret_cast<const void*>(&GUI_CUSTOM_INTERNAL_CALL_DragWindow),
    reinterpret_cast<const void*>(&GUI_CUSTOM_BringWindowToFront),
    reinterpret_cast<const void*>(&GUI_CUSTOM_BringWindowToBack),
    reinterpret_cast<const void*>(&GUI_CUSTOM_FocusWindow),
    reinterpret_cast<const void*>(&GUI_CUSTOM_UnfocusWindow),
    reinterpret_cast<const void*>(&GUI_CUSTOM_Internal_BeginWindows),
    reinterpret_cast<const void*>(&GUI_CUSTOM_Internal_EndWindows),
};
}

// The one symbol of these bindings with external linkage; the functions and both tables sit in the
// unnamed namespace and are reached through the registered pointers. Script calls to these members
// depend on this having run first.
void ExportGUI()
{
    AddInternalCalls(s_GUI_IcallNames, s_GUI_IcallFunctions);
}
