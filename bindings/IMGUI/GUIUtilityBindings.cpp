// The internal calls of the script GUIUtility and GUIClip classes, registered in one table:
// control IDs, the hot and keyboard controls, the skins, the copy buffer and GUI flags, and the
// clip stack with its coordinate mappings. All are static members on the one GUI state; the clip
// members work on the state's current event. Each checks the thread first.
#include "bindings/IMGUI/IMGUIBindings.h"

#include "PlatformDependent/Linux/PlatformUtilities.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
ScriptingObjectPtr SkinInstance(MonoBehaviour* skin)
{
    return skin != nullptr ? skin->GetInstance() : nullptr;
}

// ---- GUIUtility ----

int GUIUtility_CUSTOM_GetControlID(int hint, int focusType)
{
    SCRIPTINGAPI_THREAD_CHECK("GetControlID");
    return GetGUIState().GetControlID(hint, focusType);
}

int GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2(int hint, int focusType, const Rectf* rect)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_GetNextControlID2");
    return GetGUIState().GetControlID(hint, focusType, *rect);
}

int GUIUtility_CUSTOM_GetPermanentControlID()
{
    SCRIPTINGAPI_THREAD_CHECK("GetPermanentControlID");
    return GetGUIState().GetPermanentControlID();
}

int GUIUtility_CUSTOM_Internal_GetHotControl()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetHotControl");
    return GetEternalGUIState()->m_HotControl;
}

void GUIUtility_CUSTOM_Internal_SetHotControl(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetHotControl");
    GetEternalGUIState()->m_HotControl = value;
}

void GUIUtility_CUSTOM_UpdateUndoName()
{
    SCRIPTINGAPI_THREAD_CHECK("UpdateUndoName");
}

int GUIUtility_Get_Custom_PropKeyboardControl()
{
    SCRIPTINGAPI_THREAD_CHECK("get_keyboardControl");
    return GetGUIState().m_MultiFrameGUIState.m_KeyboardControl;
}

void GUIUtility_Set_Custom_PropKeyboardControl(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_keyboardControl");
    GetGUIState().m_MultiFrameGUIState.m_KeyboardControl = value;
}

void GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("SetDidGUIWindowsEatLastEvent");
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->SetDidGUIWindowsEatLastEvent(value != 0);
}

ScriptingStringPtr GUIUtility_Get_Custom_PropSystemCopyBuffer()
{
    SCRIPTINGAPI_THREAD_CHECK("get_systemCopyBuffer");
    return scripting_string_new(GetCopyBuffer());
}

void GUIUtility_Set_Custom_PropSystemCopyBuffer(ICallString value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_systemCopyBuffer");
    SetCopyBuffer(value.AsUTF8().c_str());
}

ScriptingObjectPtr GUIUtility_CUSTOM_Internal_GetDefaultSkin(int skinMode)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetDefaultSkin");
    return SkinInstance(GUIStyle::GetDefaultSkin(skinMode));
}

ScriptingObjectPtr GUIUtility_CUSTOM_Internal_GetBuiltinSkin(int skin)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetBuiltinSkin");
    return SkinInstance(GUIStyle::GetBuiltinSkin(skin));
}

void GUIUtility_CUSTOM_Internal_ExitGUI()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_ExitGUI");
}

int GUIUtility_CUSTOM_Internal_GetGUIDepth()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetGUIDepth");
    return GetGUIState().m_OnGUIDepth;
}

ScriptingBool GUIUtility_Get_Custom_PropMouseUsed()
{
    SCRIPTINGAPI_THREAD_CHECK("get_mouseUsed");
    return GetGUIState().m_MouseUsed != 0 ? 1 : 0;
}

void GUIUtility_Set_Custom_PropMouseUsed(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_mouseUsed");
    GetGUIState().m_MouseUsed = value != 0 ? 1 : 0;
}

ScriptingBool GUIUtility_Get_Custom_PropHasModalWindow()
{
    SCRIPTINGAPI_THREAD_CHECK("get_hasModalWindow");
    const IMGUI::GUIWindowState* windows = GetGUIState().m_MultiFrameGUIState.m_Windows;
    return windows != nullptr && windows->m_ModalWindow != nullptr ? 1 : 0;
}

ScriptingBool GUIUtility_Get_Custom_PropTextFieldInput()
{
    SCRIPTINGAPI_THREAD_CHECK("get_textFieldInput");
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetTextFieldInput() ? 1 : 0;
}

void GUIUtility_Set_Custom_PropTextFieldInput(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_textFieldInput");
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(value != 0);
}

// ---- GUIClip ----

GUIClipState& ClipState()
{
    return GetGUIState().m_ClipState;
}

InputEvent& CurrentEvent()
{
    return GetGUIState().GetCurrentEvent();
}

void GUIClip_CUSTOM_INTERNAL_CALL_Push(const Rectf* screenRect, const Vector2f* scrollOffset, const Vector2f* renderOffset, ScriptingBool resetOffset)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Push");
    ClipState().Push(CurrentEvent(), *screenRect, *scrollOffset, *renderOffset, resetOffset != 0);
}

void GUIClip_CUSTOM_Pop()
{
    SCRIPTINGAPI_THREAD_CHECK("Pop");
    ClipState().Pop(CurrentEvent());
}

Rectf GUIClip_CUSTOM_GetTopRect()
{
    SCRIPTINGAPI_THREAD_CHECK("GetTopRect");
    return ClipState().GetTopRect();
}

ScriptingBool GUIClip_Get_Custom_PropEnabled()
{
    SCRIPTINGAPI_THREAD_CHECK("get_enabled");
    return ClipState().IsMouseInsideClip() ? 1 : 0;
}

void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2(Vector2f* point)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Unclip_Vector2");
    *point = ClipState().Unclip(*point);
}

Rectf GUIClip_Get_Custom_PropTopmostRect()
{
    SCRIPTINGAPI_THREAD_CHECK("get_topmostRect");
    return ClipState().GetTopMostPhysicalRect();
}

void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect(Rectf* rect)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Unclip_Rect");
    *rect = ClipState().Unclip(*rect);
}

void GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2(Vector2f* point)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Clip_Vector2");
    *point = ClipState().Clip(*point);
}

void GUIClip_CUSTOM_INTERNAL_CALL_Internal_Clip_Rect(Rectf* rect)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_Clip_Rect");
    *rect = ClipState().Clip(*rect);
}

void GUIClip_CUSTOM_Reapply()
{
    SCRIPTINGAPI_THREAD_CHECK("Reapply");
    ClipState().Reapply(CurrentEvent());
}

Matrix4x4f GUIClip_CUSTOM_GetMatrix()
{
    SCRIPTINGAPI_THREAD_CHECK("GetMatrix");
    return ClipState().GetMatrix();
}

void GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix(const Matrix4x4f* matrix)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetMatrix");
    ClipState().SetMatrix(CurrentEvent(), *matrix);
}

Rectf GUIClip_Get_Custom_PropVisibleRect()
{
    SCRIPTINGAPI_THREAD_CHECK("get_visibleRect");
    return ClipState().GetVisibleRect();
}

void GUIClip_CUSTOM_Internal_GetAbsoluteMousePosition(Vector2f* position)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetAbsoluteMousePosition");
    *position = ClipState().GetAbsoluteMousePosition();
}

const char* const s_GUIUtility_IcallNames[] = {
    "KorvaEngine.GUIUtility::GetControlID",
    "KorvaEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2",
    "KorvaEngine.GUIUtility::GetPermanentControlID",
    "KorvaEngine.GUIUtility::Internal_GetHotControl",
    "KorvaEngine.GUIUtility::Internal_SetHotControl",
    "KorvaEngine.GUIUtility::UpdateUndoName",
    "KorvaEngine.GUIUtility::get_keyboardControl",
    "KorvaEngine.GUIUtility::set_keyboardControl",
    "KorvaEngine.GUIUtility::SetDidGUIWindowsEatLastEvent",
    "KorvaEngine.GUIUtility::get_systemCopyBuffer",
    "KorvaEngine.GUIUtility::set_systemCopyBuffer",
    "KorvaEngine.GUIUtility::Internal_GetDefaultSkin",
    "KorvaEngine.GUIUtility::Internal_GetBuiltinSkin",
    "KorvaEngine.GUIUtility::Internal_ExitGUI",
    "KorvaEngine.GUIUtility::Internal_GetGUIDepth",
    "KorvaEngine.GUIUtility::get_mouseUsed",
    "KorvaEngine.GUIUtility::set_mouseUsed",
    "KorvaEngine.GUIUtility::get_hasModalWindow",
    "KorvaEngine.GUIUtility::get_textFieldInput",
    "KorvaEngine.GUIUtility::set_textFieldInput",
    "KorvaEngine.GUIClip::INTERNAL_CALL_Push",
    "KorvaEngine.GUIClip::Pop",
    "KorvaEngine.GUIClip::GetTopRect",
    "KorvaEngine.GUIClip::get_enabled",
    "KorvaEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2",
    "KorvaEngine.GUIClip::get_topmostRect",
    "KorvaEngine.GUIClip::INTERNAL_CALL_Unclip_Rect",
    "KorvaEngine.GUIClip::INTERNAL_CALL_Clip_Vector2",
    "KorvaEngine.GUIClip::INTERNAL_CALL_Internal_Clip_Rect",
    "KorvaEngine.GUIClip::Reapply",
    "KorvaEngine.GUIClip::GetMatrix",
    "KorvaEngine.GUIClip::INTERNAL_CALL_SetMatrix",
    "KorvaEngine.GUIClip::get_visibleRect",
    "KorvaEngine.GUIClip::Internal_GetAbsoluteMousePosition",
};

const void* const s_GUIUtility_IcallFunctions[] = {
    reinterpret_cast<const void*>(&GUIUtility_CUSTOM_GetControlID),
    reinterpret_cast<const void*>(&GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2),
    reinterpret_cast<const void*>(&GUIUtility_CUSTOM_GetPermanentControlID),
    reinterpret_cast<const void*>(&GUIUtility_CUSTOM_Internal_GetHotControl),
    reinterpret_cast<const void*>(&GUIUtility_CUSTOM_Internal_SetHotControl),
    reinterpret_cast<const void*>(&GUIUtility_CUSTOM_UpdateUndoName),
    reinterpret_cast<const void*>(&GUIUtility_Get_Custom_PropKeyboardControl),
    reinterpret_cast<const void*>(&GUIUtility_Set_Custom_PropKeyboardControl),
    reinterpret_cast<const void*>(&GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent),
    reinterpret_cast<const void*>(&GUIUtility_Get_Custom_PropSystemCopyBuffer),
    reinterpret_cast<const void*>(&GUIUtility_Set_Custom_PropSystemCopyBuffer),
    reinterpret_cast<const void*>(&GUIUtility_CUSTOM_Internal_GetDefaultSkin),
    reinterpret_cast<const void*>(&GUIUtility_CUSTOM_Internal_GetBuiltinSkin),
    reinterpret_cast<const void*>(&GUIUtility_CUSTOM_Internal_ExitGUI),
    reinterpret_cast<const void*>(&GUIUtility_CUSTOM_Internal_GetGUIDepth),
    reinterpret_cast<const void*>(&GUIUtility_Get_Custom_PropMouseUsed),
    reinterpret_cast<const void*>(&GUIUtility_Set_Custom_PropMouseUsed),
    reinterpret_cast<const void*>(&GUIUtility_Get_Custom_PropHasModalWindow),
    reinterpret_cast<const void*>(&GUIUtility_Get_Custom_PropTextFieldInput),
    reinterpret_cast<const void*>(&GUIUtility_Set_Custom_PropTextFieldInput),
    reinterpret_cast<const void*>(&GUIClip_CUSTOM_INTERNAL_CALL_Push),
    reinterpret_cast<const void*>(&GUIClip_CUSTOM_Pop),
    reinterpret_cast<const void*>(&GUIClip_CUSTOM_GetTopRect),
    reinterpret_cast<const void*>(&GUIClip_Get_Custom_PropEnabled),
    reinterpret_cast<const void*>(&GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2),
    reinterpret_cast<const void*>(&GUIClip_Get_Custom_PropTopmostRect),
    reinterpret_cast<const void*>(&GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect),
    reinterpret_cast<const void*>(&GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2),
    reinterpret_cast<const void*>(&GUIClip_CUSTOM_INTERNAL_CALL_Internal_Clip_Rect),
    reinterpret_cast<const void*>(&GUIClip_CUSTOM_Reapply),
    reinterpret_cast<const void*>(&GUIClip_CUSTOM_GetMatrix),
    reinterpret_cast<const void*>(&GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix),
    reinterpret_cast<const void*>(&GUIClip_Get_Custom_PropVisibleRect),
    reinterpret_cast<const void*>(&GUIClip_CUSTOM_Internal_GetAbsoluteMousePosition),
};
}

void ExportGUIUtility()
{
    AddInternalCalls(s_GUIUtility_IcallNames, s_GUIUtility_IcallFunctions);
}
