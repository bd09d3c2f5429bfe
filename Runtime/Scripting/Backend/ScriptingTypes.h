// The engine's names for the script runtime's handles; this back end maps them to the
// runtime's own types.
#pragma once

#include "Runtime/Mono/MonoTypes.h"

struct ScriptingMethod;

typedef MonoClass* ScriptingClassPtr;
typedef MonoClass* ScriptingTypePtr;
// A runtime class is its own native type in this back end.
typedef MonoClass* BackendNativeType;
typedef MonoMethod* BackendNativeMethod;
typedef ScriptingMethod* ScriptingMethodPtr;
typedef MonoObject* ScriptingObjectPtr;
typedef MonoString* ScriptingStringPtr;
typedef MonoArray* ScriptingArrayPtr;
typedef MonoException* ScriptingExceptionPtr;
