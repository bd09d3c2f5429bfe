// A registry method: the runtime method with what the engine needs to call it. Made and
// released only by the method factory; owned by the method registry in between.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct ScriptingMethod
{
    BackendNativeMethod monoMethod = nullptr;
    // Null in this back end: every call goes through the runtime's reflective invoke.
    void* fastMonoMethod = nullptr;
    bool isInstance = false;
};

enum ScriptingMethodSearchOptions
{
    kScriptingMethodAny = 0,
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodNoArguments = 4,
    kScriptingMethodDontSearchBaseClasses = 8
};

inline bool MethodDescriptionMatchesSearchFilter(int searchOptions, bool isInstance, int parameterCount)
{
    if ((searchOptions & kScriptingMethodStaticOnly) != 0 && isInstance)
        return false;
    if ((searchOptions & kScriptingMethodInstanceOnly) != 0 && !isInstance)
        return false;
    if ((searchOptions & kScriptingMethodNoArguments) != 0 && parameterCount > 0)
        return false;
    return true;
}
