// The internal calls of KorvaEngine.ScriptableObject: binding an engine object to a script
// object made with `new`, and creating script assets by class name or type.
#include "bindings/BaseClass/BaseClassBindings.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptObjectServices.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
// Called by the script constructor, also for objects the engine makes and binds first; the
// creation routine does the thread check, and only when it has an engine object to make.
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    Scripting::CreateEngineScriptableObject(self);
}

// Assets are marked for saving only inside the editor.
void ScriptableObject_CUSTOM_INTERNAL_CALL_SetDirty(ReadOnlyScriptingObjectOfType<MonoBehaviour> self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetDirty");
    self.GetReference();
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ICallString className)
{
    SCRIPTINGAPI_THREAD_CHECK("CreateInstance");
    return Scripting::CreateScriptableObject(className.AsUTF8().c_str());
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingObjectPtr type)
{
    SCRIPTINGAPI_THREAD_CHECK("CreateInstanceFromType");
    return Scripting::CreateScriptableObjectWithType(type);
}
}

void RegisterScriptableObjectICalls()
{
    mono_add_internal_call("KorvaEngine.ScriptableObject::Internal_CreateScriptableObject", reinterpret_cast<const void*>(&ScriptableObject_CUSTOM_Internal_CreateScriptableObject));
    mono_add_internal_call("KorvaEngine.ScriptableObject::INTERNAL_CALL_SetDirty", reinterpret_cast<const void*>(&ScriptableObject_CUSTOM_INTERNAL_CALL_SetDirty));
    mono_add_internal_call("KorvaEngine.ScriptableObject::CreateInstance", reinterpret_cast<const void*>(&ScriptableObject_CUSTOM_CreateInstance));
    mono_add_internal_call("KorvaEngine.ScriptableObject::CreateInstanceFromType", reinterpret_cast<const void*>(&ScriptableObject_CUSTOM_CreateInstanceFromType));
}
