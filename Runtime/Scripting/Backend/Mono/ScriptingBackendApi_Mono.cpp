// The generic scripting calls over the runtime's embedding interface.
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Backend/ScriptingArguments.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingMethodRegistry.h"

#include <cstring>

namespace
{
// Script arrays keep their elements after the object header, the bounds pointer and the length.
const size_t kArrayElementsOffset = 32;

// Null covers a null registry method, one without a runtime method, and a signature the runtime
// cannot supply, so callers need to test just this one pointer.
MonoMethodSignature* SignatureOf(ScriptingMethodPtr method)
{
    return method != nullptr && method->monoMethod != nullptr ? mono_method_signature(method->monoMethod) : nullptr;
}
}

// Appends to the list without clearing it, so a caller that passes the same list again gathers the
// methods of several classes.
void scripting_class_get_methods(ScriptingClassPtr klass, NativeMethodList& methods)
{
    if (klass == nullptr)
        return;
    // The iterator starts null and keeps the place in the class's method list between calls; a
    // null method ends the walk.
    void* iterator = nullptr;
    while (MonoMethod* method = NextMonoClassMethod(klass, &iterator))
        methods.push_back(method);
}

void scripting_class_get_methods(ScriptingClassPtr klass, ScriptingMethodRegistry& registry, ScriptingMethodList& methods)
{
    NativeMethodList declared;
    scripting_class_get_methods(klass, declared);
    for (BackendNativeMethod method : declared)
    {
        // A method for which the registry answers null is left out, so this list can be shorter
        // than the native one and positions in the two need not agree.
        if (ScriptingMethodPtr known = registry.GetMethod(method))
            methods.push_back(known);
    }
}

ScriptingClassPtr scripting_class_get_parent(ScriptingClassPtr klass)
{
    return klass != nullptr ? mono_class_get_parent(klass) : nullptr;
}

const char* scripting_class_get_name(ScriptingClassPtr klass)
{
    return klass != nullptr ? mono_class_get_name(klass) : "";
}

const char* scripting_class_get_namespace(ScriptingClassPtr klass)
{
    return klass != nullptr ? mono_class_get_namespace(klass) : "";
}

bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    if (klass == nullptr || base == nullptr)
        return false;
    // The 1 makes the runtime test interfaces as well as base classes.
    return mono_class_is_subclass_of(klass, base, 1) != 0;
}

bool scripting_class_is_enum(ScriptingClassPtr klass)
{
    return klass != nullptr && mono_class_is_enum(klass) != 0;
}

ScriptingObjectPtr scripting_class_get_object(ScriptingClassPtr klass)
{
    return mono_class_get_object(klass);
}

ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingObjectPtr typeObject)
{
    if (typeObject == nullptr)
        return nullptr;
    // The cast checks nothing, so the object must really be a reflection type instance.
    MonoType* type = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(typeObject));
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

// The runtime finds the class from the type object alone, so the registry goes unused here.
ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingObjectPtr typeObject, ScriptingMethodRegistry&)
{
    return scripting_class_from_systemtypeinstance(typeObject);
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
    // -1 stays distinct from 0, the count of a method without parameters:
    // ScriptingArguments::AdjustArgumentsToMatchMethod trims nothing on -1 but drops every
    // argument on 0.
    return signature != nullptr ? (int)mono_signature_get_param_count(signature) : -1;
}

bool scripting_method_is_instance(BackendNativeMethod method)
{
    MonoMethodSignature* signature = method != nullptr ? mono_method_signature(method) : nullptr;
    return signature != nullptr && mono_signature_is_instance(signature);
}

const char* scripting_method_get_name(ScriptingMethodPtr method)
{
    return method != nullptr ? scripting_method_get_name(method->monoMethod) : "";
}

int scripting_method_get_argument_count(ScriptingMethodPtr method)
{
    return method != nullptr ? scripting_method_get_argument_count(method->monoMethod) : -1;
}

// A void method yields the runtime's void class, not null; null means that the method, its
// signature or the type could not be had.
ScriptingClassPtr scripting_method_get_returntype(ScriptingMethodPtr method)
{
    MonoMethodSignature* signature = SignatureOf(method);
    MonoType* type = signature != nullptr ? mono_signature_get_return_type(signature) : nullptr;
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

bool scripting_method_is_instance(ScriptingMethodPtr method)
{
    // Reads the flag stored when the factory made the method, so no signature lookup is needed.
    return method != nullptr && method->isInstance;
}

ScriptingClassPtr scripting_method_get_nth_argumenttype(ScriptingMethodPtr method, int, ScriptingMethodRegistry&)
{
    MonoMethodSignature* signature = SignatureOf(method);
    // With the count known to be above 0, a single step of a fresh iterator yields parameter 0.
    if (signature == nullptr || mono_signature_get_param_count(signature) == 0)
        return nullptr;
    void* iterator = nullptr;
    MonoType* type = mono_signature_get_params(signature, &iterator);
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

bool scripting_method_has_attribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return method != nullptr && MonoMethodHasAttribute(method->monoMethod, attributeClass);
}

// Null is an ordinary result as well as a sign of failure: void methods, refused calls and thrown
// exceptions all give it. A caller that must tell a throw apart has to pass an exception slot and
// look there.
ScriptingObjectPtr scripting_method_invoke(ScriptingMethodPtr method, ScriptingObjectPtr object, ScriptingArguments& arguments, ScriptingExceptionPtr* exception)
{
    // Cleared before anything can return, so an exception left from an earlier call is not taken
    // for one of this call.
    if (exception != nullptr)
        *exception = nullptr;
    if (method == nullptr || RefuseScriptCallOnLowStack(exception))
        return nullptr;
    // A direct entry point bypasses the runtime's invoke. The function gets just the object and
    // the exception slot, and its return value is passed on as it is, without boxing;
    // ScriptingInvocation::Invoke<bool> tells the two paths apart by the same field.
    if (method->fastMonoMethod != nullptr)
    {
        typedef ScriptingObjectPtr (*DirectInvoker)(ScriptingObjectPtr, ScriptingExceptionPtr*);
        return reinterpret_cast<DirectInvoker>(method->fastMonoMethod)(object, exception);
    }
    MonoObject* thrown = nullptr;
    // Giving the runtime a slot makes it hand a script exception back here instead of letting it
    // propagate out of the call. A result of value type comes back boxed.
    MonoObject* result = mono_runtime_invoke(method->monoMethod, object, arguments.InMonoFormat(), &thrown);
    if (exception != nullptr)
        *exception = reinterpret_cast<MonoException*>(thrown);
    return thrown != nullptr ? nullptr : result;
}

ScriptingObjectPtr scripting_object_new(ScriptingClassPtr klass)
{
    // Only allocates: no constructor has run on the new object until
    // scripting_object_invoke_default_constructor or another call runs one.
    return klass != nullptr ? InScriptRunningState([&] { return mono_object_new(mono_domain_get(), klass); }) : nullptr;
}

void scripting_object_invoke_default_constructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
{
    mono_runtime_object_init_exception(object, exception);
}

ScriptingClassPtr scripting_object_get_class(ScriptingObjectPtr object, ScriptingMethodRegistry&)
{
    return object != nullptr ? mono_object_get_class(object) : nullptr;
}

ScriptingMethodPtr scripting_object_get_virtual_method(ScriptingObjectPtr object, ScriptingMethodPtr method, ScriptingMethodRegistry& registry)
{
    if (object == nullptr || method == nullptr)
        return nullptr;
    // Resolves against the object's own class: if that class overrides the given base method, the
    // override comes back, and a method that is not virtual resolves to itself. The registry then
    // turns the runtime's method into a registry method.
    return registry.GetMethod(mono_object_get_virtual_method(object, method->monoMethod));
}

ScriptingStringPtr scripting_string_new(const char* text, size_t byteLength)
{
    // The length counts bytes, not characters, and must fit an int.
    return MonoStringNewLength(text, (int)byteLength);
}

ScriptingStringPtr scripting_string_new(const uint16_t* text)
{
    return MonoStringNewUTF16(text);
}

ScriptingStringPtr scripting_string_new(const char* text)
{
    return MonoStringNew(text);
}

ScriptingStringPtr scripting_string_new(const KorvaStr& text)
{
    return MonoStringNewLength(text.data(), (int)text.size());
}

ScriptingStringPtr scripting_string_new(const std::string& text)
{
    return MonoStringNew(text);
}

std::string scripting_cpp_string_for(ScriptingStringPtr string)
{
    return MonoStringToCpp(string);
}

ScriptingGCHandle scripting_gchandle_new(ScriptingObjectPtr object)
{
    // The 1 pins the object: the collector neither frees nor moves it until the handle is given to
    // scripting_gchandle_free.
    return mono_gchandle_new(object, 1);
}

ScriptingGCHandle scripting_gchandle_weak_new(ScriptingObjectPtr object)
{
    // A weak handle does not keep its object alive. The 1 tracks resurrection, so the target stays
    // available through finalization until the object is really reclaimed.
    return mono_gchandle_new_weakref(object, 1);
}

ScriptingObjectPtr scripting_gchandle_get_target(ScriptingGCHandle handle)
{
    // Handle 0 stands for no handle. For a weak handle, null can also mean that the object has
    // been collected.
    return handle != 0 ? mono_gchandle_get_target(handle) : nullptr;
}

void scripting_gchandle_free(ScriptingGCHandle handle)
{
    if (handle != 0)
        mono_gchandle_free(handle);
}

void scripting_gc_collect(int generation)
{
    InScriptRunningState([&] { mono_gc_collect(generation); });
}

int scripting_gc_maxgeneration()
{
    return mono_gc_max_generation();
}

int64_t scripting_gc_get_used_size()
{
    // A collection holds the collector's lock throughout; the wait for it is the runtime's own.
    return InScriptRunningState([] { return (int64_t)mono_gc_get_used_size(); });
}

void* scripting_array_element_ptr(ScriptingArrayPtr array, int index, size_t elementSize)
{
    // Element 3 of an array of 4-byte elements lies at 32 + 3 × 4 = 44 bytes from the array
    // object. The caller must supply an index within the array's length and the true element size,
    // as neither is compared with the array.
    return reinterpret_cast<char*>(array) + kArrayElementsOffset + (size_t)index * elementSize;
}

ScriptingArrayPtr scripting_cast_object_to_array(ScriptingObjectPtr object)
{
    // Changes just the pointer's type, so the caller must already know that the object is an
    // array.
    return reinterpret_cast<ScriptingArrayPtr>(object);
}
