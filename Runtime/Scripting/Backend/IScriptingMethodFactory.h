// How the method registry reaches the runtime: finding a class's own method by name and
// options, and making and releasing registry methods.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class IScriptingMethodFactory
{
public:
    virtual ~IScriptingMethodFactory() {}
    // A method the class itself declares, or null; base classes are the registry's concern.
    virtual ScriptingMethodPtr Produce(ScriptingClassPtr klass, const char* name, int searchOptions) = 0;
    virtual ScriptingMethodPtr Produce(BackendNativeMethod nativeMethod) = 0;
    virtual void Release(ScriptingMethodPtr method) = 0;
};
