// The internal calls of KorvaEngine.Object: equality, cloning and instantiation, destruction,
// searches by type, name, hide flags, keeping across level loads and the text form.
#include "bindings/BaseClass/ObjectBindings.h"

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptObjectServices.h"
#include "Runtime/Scripting/ScriptingBindings.h"

#include <string>

namespace
{
// Carries script calls on KorvaEngine.Object into the engine: a call checks its thread, turns
// wrapper arguments into engine objects or instance IDs, hands the work to the scripting services
// or to the object itself, and turns a result back into a script value. Functions that use * or ->
// on a wrapper need a live object, while those that take GetPtr() or the instance ID also accept a
// null or destroyed one. Two parallel tables pair the script names with these functions, and
// ExportKorvaEngineObject registers them, which has to happen before scripts make their first call
// here.
ScriptingBool Object_CUSTOM_CompareBaseObjectsInternal(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs)
{
    SCRIPTINGAPI_THREAD_CHECK("CompareBaseObjectsInternal");
    // A wrapper whose engine object was destroyed equals null on either side, which a plain
    // comparison of the two pointers would miss.
    return Scripting::CompareBaseObjects(lhs, rhs) ? 1 : 0;
}

ScriptingObjectPtr Object_CUSTOM_Internal_CloneSingle(ReadOnlyScriptingObjectOfType<Object> data)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_CloneSingle");
    SCRIPTINGAPI_STACK_CHECK();
    return Scripting::ScriptingWrapperFor(CloneObject(*data));
}

ScriptingObjectPtr Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(ReadOnlyScriptingObjectOfType<Object> data, const Vector3f* position, const Quaternionf* rotation)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_InstantiateSingle");
    SCRIPTINGAPI_STACK_CHECK();
    // Position and rotation arrive by address and are read without a null test, so the caller must
    // pass both.
    return Scripting::ScriptingWrapperFor(InstantiateObject(*data, *position, *rotation));
}

// The instance ID goes on unresolved: a null wrapper passes 0, and nothing happens.
void Object_CUSTOM_Destroy(ScriptingObjectPtr object, float delay)
{
    SCRIPTINGAPI_THREAD_CHECK("Destroy");
    // With a delay of 2 seconds the object is still enabled at once and alive after 1.5, and gone
    // by 2.5. With no delay its behaviours are disabled at once and the object goes at the next
    // pass.
    Scripting::DestroyObjectFromScripting(PPtr<Object>(Scripting::GetInstanceIDFromScriptingWrapper(object)), delay);
}

void Object_CUSTOM_DestroyImmediate(ReadOnlyScriptingObjectOfType<Object> object, ScriptingBool allowDestroyingAssets)
{
    SCRIPTINGAPI_THREAD_CHECK("DestroyImmediate");
    SCRIPTINGAPI_STACK_CHECK();
    // GetPtr() gives null for a missing or destroyed object and the service then does nothing, so
    // destroying the same object twice raises no exception.
    Scripting::DestroyObjectFromScriptingImmediate(object.GetPtr(), allowDestroyingAssets != 0);
}

ScriptingArrayPtr Object_CUSTOM_FindObjectsOfType(ScriptingObjectPtr type)
{
    SCRIPTINGAPI_THREAD_CHECK("FindObjectsOfType");
    // Gives active scene objects in ascending instance ID. Objects made at run time get falling
    // negative IDs, so of two new cameras the later one comes first. A type outside
    // KorvaEngine.Object logs an error and gives null.
    return Scripting::FindObjectsOfType(type, Scripting::kFindSceneObjects);
}

ScriptingStringPtr Object_Get_Custom_PropName(ReadOnlyScriptingObjectOfType<Object> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_name");
    return scripting_string_new(self->GetName());
}

void Object_Set_Custom_PropName(ReadOnlyScriptingObjectOfType<Object> self, ICallString value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_name");
    // The receiver is resolved before the name is converted: a missing object raises here, and a
    // raise runs no destructors, so no string may be alive yet.
    Object& object = *self;
    const KorvaStr name = value.AsUTF8();
    object.SetName(name.c_str());
}

void Object_CUSTOM_DontDestroyOnLoad(ReadOnlyScriptingObjectOfType<Object> target)
{
    SCRIPTINGAPI_THREAD_CHECK("DontDestroyOnLoad");
    // A null or destroyed target is skipped without an exception, unlike in the property calls,
    // which dereference their object.
    if (Object* object = target.GetPtr())
        DontDestroyOnLoad(object);
}

int Object_Get_Custom_PropHideFlags(ReadOnlyScriptingObjectOfType<Object> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_hideFlags");
    return self->GetHideFlags();
}

void Object_Set_Custom_PropHideFlags(ReadOnlyScriptingObjectOfType<Object> self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_hideFlags");
    self->SetHideFlags(value);
}

void Object_CUSTOM_DestroyObject(ScriptingObjectPtr object, float delay)
{
    SCRIPTINGAPI_THREAD_CHECK("DestroyObject");
    // Same path as Destroy, under a second script name; a change to one belongs in both.
    Scripting::DestroyObjectFromScripting(PPtr<Object>(Scripting::GetInstanceIDFromScriptingWrapper(object)), delay);
}

ScriptingArrayPtr Object_CUSTOM_FindSceneObjectsOfType(ScriptingObjectPtr type)
{
    SCRIPTINGAPI_THREAD_CHECK("FindSceneObjectsOfType");
    return Scripting::FindObjectsOfType(type, Scripting::kFindSceneObjects);
}

ScriptingArrayPtr Object_CUSTOM_FindObjectsOfTypeIncludingAssets(ScriptingObjectPtr type)
{
    SCRIPTINGAPI_THREAD_CHECK("FindObjectsOfTypeIncludingAssets");
    // Also returns objects that the scene search leaves out, such as inactive ones.
    return Scripting::FindObjectsOfType(type, Scripting::kFindIncludingAssets);
}

// A missing object reads "null"; no exception.
ScriptingStringPtr Object_CUSTOM_ToString(ReadOnlyScriptingObjectOfType<Object> self)
{
    SCRIPTINGAPI_THREAD_CHECK("ToString");
    // A live object gives its name and script class: the transform of a game object named Renamed
    // reads "Renamed (KorvaEngine.Transform)".
    const std::string text = KorvaObjectToString(self.GetPtr());
    return scripting_string_new(text);
}

// Entry i here is registered with entry i of the function table below, so a new call goes in at
// the same position in both.
const char* const s_KorvaEngineObject_IcallNames[] = {
    "KorvaEngine.Object::CompareBaseObjectsInternal",
    "KorvaEngine.Object::Internal_CloneSingle",
    "KorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
    "KorvaEngine.Object::Destroy",
    "KorvaEngine.Object::DestroyImmediate",
    "KorvaEngine.Object::FindObjectsOfType",
    "KorvaEngine.Object::get_name",
    "KorvaEngine.Object::set_name",
    "KorvaEngine.Object::DontDestroyOnLoad",
    "KorvaEngine.Object::get_hideFlags",
    "KorvaEngine.Object::set_hideFlags",
    "KorvaEngine.Object::DestroyObject",
    "KorvaEngine.Object::FindSceneObjectsOfType",
    "KorvaEngine.Object::FindObjectsOfTypeIncludingAssets",
    "KorvaEngine.Object::ToString",
};

// The casts erase the signatures, so the compiler can't notice a swapped pair; the script would
// then call a function with the wrong arguments.
const void* const s_KorvaEngineObject_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Object_CUSTOM_CompareBaseObjectsInternal),
    reinterpret_cast<const void*>(&Object_CUSTOM_Internal_CloneSingle),
    reinterpret_cast<const void*>(&Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle),
    reinterpret_cast<const void*>(&Object_CUSTOM_Destroy),
    reinterpret_cast<const void*>(&Object_CUSTOM_DestroyImmediate),
    reinterpret_cast<const void*>(&Object_CUSTOM_FindObjectsOfType),
    reinterpret_cast<const void*>(&Object_Get_Custom_PropName),
    reinterpret_cast<const void*>(&Object_Set_Custom_PropName),
    reinterpret_cast<const void*>(&Object_CUSTOM_DontDestroyOnLoad),
    reinterpret_cast<const void*>(&Object_Get_Custom_PropHideFlags),
    reinterpret_cast<const void*>(&Object_Set_Custom_PropHideFlags),
    reinterpret_cast<const void*>(&Object_CUSTOM_DestroyObject),
    reinterpret_cast<const void*>(&Object_CUSTOM_FindSceneObjectsOfType),
    reinterpret_cast<const void*>(&Object_CUSTOM_FindObjectsOfTypeIncludingAssets),
    reinterpret_cast<const void*>(&Object_CUSTOM_ToString),
};
}

void ExportKorvaEngineObject()
{
    AddInternalCalls(s_KorvaEngineObject_IcallNames, s_KorvaEngineObject_IcallFuncs);
}
