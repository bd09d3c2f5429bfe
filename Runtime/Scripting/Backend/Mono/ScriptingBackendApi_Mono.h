// The runtime calls that generic scripting code uses, in the runtime's own terms: class
// hierarchy, declared methods, signatures, objects, strings, garbage-collector handles, array
// elements and method invocation. Each is a thin call of the runtime's embedding interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class ScriptingMethodRegistry;
class ScriptingArguments;
struct StackTraceInfo;

typedef std::vector<BackendNativeMethod, stl_allocator<BackendNativeMethod, kMemScriptManagerId> > NativeMethodList;
typedef std::vector<ScriptingMethodPtr, stl_allocator<ScriptingMethodPtr, kMemScriptManagerId> > ScriptingMethodList;
typedef uint32_t ScriptingGCHandle;

// The methods the class itself declares, in the runtime's order.
void scripting_class_get_methods(ScriptingClassPtr klass, NativeMethodList& methods);
// The same as registry methods.
void scripting_class_get_methods(ScriptingClassPtr klass, ScriptingMethodRegistry& registry, ScriptingMethodList& methods);
ScriptingClassPtr scripting_class_get_parent(ScriptingClassPtr klass);
const char* scripting_class_get_name(ScriptingClassPtr klass);
const char* scripting_class_get_namespace(ScriptingClassPtr klass);
// True also for the class itself and for interfaces the class implements.
bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr base);
bool scripting_class_is_enum(ScriptingClassPtr klass);
ScriptingObjectPtr scripting_class_get_object(ScriptingClassPtr klass);
ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingObjectPtr typeObject);
ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingObjectPtr typeObject, ScriptingMethodRegistry& registry);

const char* scripting_method_get_name(BackendNativeMethod method);
ScriptingClassPtr scripting_method_get_class(BackendNativeMethod method);
// -1 when the signature cannot be read.
int scripting_method_get_argument_count(BackendNativeMethod method);
bool scripting_method_is_instance(BackendNativeMethod method);

// Registry methods.
const char* scripting_method_get_name(ScriptingMethodPtr method);
int scripting_method_get_argument_count(ScriptingMethodPtr method);
ScriptingClassPtr scripting_method_get_returntype(ScriptingMethodPtr method);
bool scripting_method_is_instance(ScriptingMethodPtr method);
// The class of the first parameter whatever n is (every caller asks for parameter 0); null
// without parameters.
ScriptingClassPtr scripting_method_get_nth_argumenttype(ScriptingMethodPtr method, int n, ScriptingMethodRegistry& registry);
bool scripting_method_has_attribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
ScriptingObjectPtr scripting_method_invoke(ScriptingMethodPtr method, ScriptingObjectPtr object, ScriptingArguments& arguments, ScriptingExceptionPtr* exception);

ScriptingObjectPtr scripting_object_new(ScriptingClassPtr klass);
void scripting_object_invoke_default_constructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);
ScriptingClassPtr scripting_object_get_class(ScriptingObjectPtr object, ScriptingMethodRegistry& registry);
ScriptingMethodPtr scripting_object_get_virtual_method(ScriptingObjectPtr object, ScriptingMethodPtr method, ScriptingMethodRegistry& registry);

ScriptingStringPtr scripting_string_new(const char* text, size_t byteLength);
ScriptingStringPtr scripting_string_new(const uint16_t* text);
ScriptingStringPtr scripting_string_new(const char* text);
ScriptingStringPtr scripting_string_new(const KorvaStr& text);
ScriptingStringPtr scripting_string_new(const std::string& text);
std::string scripting_cpp_string_for(ScriptingStringPtr string);

ScriptingGCHandle scripting_gchandle_new(ScriptingObjectPtr object);
ScriptingGCHandle scripting_gchandle_weak_new(ScriptingObjectPtr object);
ScriptingObjectPtr scripting_gchandle_get_target(ScriptingGCHandle handle);
void scripting_gchandle_free(ScriptingGCHandle handle);
void scripting_gc_collect(int generation);
int scripting_gc_maxgeneration();
// The bytes the script heap's objects take; taken under the collector's lock.
int64_t scripting_gc_get_used_size();

void* scripting_array_element_ptr(ScriptingArrayPtr array, int index, size_t elementSize);
ScriptingArrayPtr scripting_cast_object_to_array(ScriptingObjectPtr object);

void scripting_stack_trace_info_for(ScriptingExceptionPtr exception, StackTraceInfo& info);
