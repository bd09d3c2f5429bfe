// Required components of script classes, computed by the engine assembly from the classes'
// attributes.
#include "Runtime/Mono/ScriptRequiredComponents.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"

ScriptingArrayPtr RequiredComponentsOf(ScriptingClassPtr klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    // Both the manager and the looked-up method may be null; either case ends in a null result,
    // before any invocation is built.
    const ScriptingMethodPtr method = manager != nullptr ? manager->GetCommonClasses().getRequiredComponents : nullptr;
    if (klass == nullptr || method == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    // The managed method cannot take a raw class pointer, so the class goes in as its type object,
    // created in the current domain.
    invocation.AddObject(reinterpret_cast<ScriptingObjectPtr>(mono_type_get_object(mono_domain_get(), mono_class_get_type(klass))));
    return reinterpret_cast<ScriptingArrayPtr>(invocation.Invoke());
}

ScriptingArrayPtr RequiredComponentsOf(MonoBehaviour& behaviour)
{
    return RequiredComponentsOf(behaviour.GetClass());
}
