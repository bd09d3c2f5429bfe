// The generic scripting calls over the runtime's embedding interface.
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

#include "Runtime/Mono/MonoIncludes.h"

void scripting_class_get_methods(ScriptingClassPtr klass, NativeMethodList& methods)
{
    if (klass == nullptr)
        return;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        methods.push_back(method);
}

ScriptingClassPtr scripting_class_get_parent(ScriptingClassPtr klass)
{
    return klass != nullptr ? mono_class_get_parent(klass) : nullptr;
}

const char* scripting_class_get_name(ScriptingClassPtr klass)
{
    return klass != nullptr ? mono_class_get_name(klass) : "";
}

const char* scripting_method_get_name(BackendNativeMethod method)
{
    return method != nullptr ? mono_method_get_name(method) : "";
}

ScriptingClassPtr scripting_method_get_class(BackendNativeMethod method)
{
    return method != nullptr ? mono_method_get_class(method) : nullptr;
}

int scripting_method_get_argument_count(BackendNativeMethod method)
{
    MonoMethodSignature* signature = method != nullptr ? mono_method_signature(method) : nullptr;
    return signature != nullptr ? (int)mono_signature_get_param_count(signature) : -1;
}

bool scripting_method_is_instance(BackendNativeMethod method)
{
    MonoMethodSignature* signature = method != nullptr ? mono_method_signature(method) : nullptr;
    return signature != nullptr && mono_signature_is_instance(signature);
}

ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingObjectPtr typeObject)
{
    if (typeObject == nullptr)
        return nullptr;
    MonoType* type = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(typeObject));
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}
