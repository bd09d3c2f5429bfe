// The runtime calls that generic scripting code uses, in the runtime's own terms: class
// hierarchy, declared methods, signatures, and the class of a runtime type object.
#pragma once

#include <vector>

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

typedef std::vector<BackendNativeMethod, stl_allocator<BackendNativeMethod, kMemScriptManagerId> > NativeMethodList;

// The methods the class itself declares, in the runtime's order.
void scripting_class_get_methods(ScriptingClassPtr klass, NativeMethodList& methods);
ScriptingClassPtr scripting_class_get_parent(ScriptingClassPtr klass);
const char* scripting_class_get_name(ScriptingClassPtr klass);
const char* scripting_method_get_name(BackendNativeMethod method);
ScriptingClassPtr scripting_method_get_class(BackendNativeMethod method);
// -1 when the signature cannot be read.
int scripting_method_get_argument_count(BackendNativeMethod method);
bool scripting_method_is_instance(BackendNativeMethod method);
ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingObjectPtr typeObject);
