// Matching engine objects against script types through their wrappers.
#include "bindings/BaseClass/ScriptTypeMatch.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptObjectServices.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

bool IsOfScriptClass(Object& object, ScriptingClassPtr klass)
{
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(&object);
    return wrapper != nullptr && mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, true);
}

Object* FirstComponentOfScriptClass(Korva::GameObject& gameObject, ScriptingClassPtr klass)
{
    ScriptingObjectPtr component = Scripting::ScriptingGetComponentOfType(gameObject, klass);
    return component != nullptr ? static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(component)) : nullptr;
}
