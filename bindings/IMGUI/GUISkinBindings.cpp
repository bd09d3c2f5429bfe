// The one internal call of the script GUISettings class: the caret's blink rate when a skin
// leaves it to the system.
#include "bindings/IMGUI/IMGUIBindings.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
// Blinks per second; the desktop has no blink-rate setting to read.
const float kCursorFlashSpeed = 2.0f;

float GUISettings_CUSTOM_Internal_GetCursorFlashSpeed()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetCursorFlashSpeed");
    return kCursorFlashSpeed;
}
}

void ExportGUISkinBindings()
{
    mono_add_internal_call("KorvaEngine.GUISettings::Internal_GetCursorFlashSpeed", reinterpret_cast<const void*>(&GUISettings_CUSTOM_Internal_GetCursorFlashSpeed));
}
