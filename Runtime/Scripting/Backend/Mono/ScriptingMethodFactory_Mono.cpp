// Registry methods of this back end, made under the script manager's label.
#include "Runtime/Scripting/Backend/Mono/ScriptingMethodFactory_Mono.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"

#include <cstring>

// Turns the runtime's methods into registry methods, either from a known native method or by
// searching a class's own list by name. The search compares names first, then lets the search
// options judge the instance flag and parameter count, and hands the first match to the other
// Produce. Each registry method is a new allocation that must come back through Release.
ScriptingMethodPtr ScriptingMethodFactory_Mono::Produce(ScriptingClassPtr klass, const char* name, int searchOptions)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    void* iterator = nullptr;
    while (MonoMethod* method = NextMonoClassMethod(klass, &iterator))
    {
        if (strcmp(mono_method_get_name(method), name) != 0)
            continue;
        MonoMethodSignature* signature = mono_method_signature(method);
        // Without a signature the filter has nothing to judge, so the search moves on to the next
        // method.
        if (signature == nullptr)
            continue;
        if (MethodDescriptionMatchesSearchFilter(searchOptions, mono_signature_is_instance(signature), (int)mono_signature_get_param_count(signature)))
            return Produce(method);
    }
    return nullptr;
}

ScriptingMethodPtr ScriptingMethodFactory_Mono::Produce(BackendNativeMethod nativeMethod)
{
    if (nativeMethod == nullptr)
        return nullptr;
    ScriptingMethod* method = KORVA_NEW(ScriptingMethod, kMemScriptManager)();
    method->monoMethod = nativeMethod;
    // Null makes scripting_method_invoke go through the runtime's invoke.
    method->fastMonoMethod = nullptr;
    MonoMethodSignature* signature = mono_method_signature(nativeMethod);
    method->isInstance = signature != nullptr && mono_signature_is_instance(signature);
    return method;
}

void ScriptingMethodFactory_Mono::Release(ScriptingMethodPtr method)
{
    // The label must match the one used for the allocation in Produce.
    KORVA_DELETE(method, kMemScriptManager);
}
