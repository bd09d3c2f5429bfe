// How the type registry reaches the runtime: classes by namespace and name, and the script
// class of a native type.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class IScriptingTypeProvider
{
public:
    virtual ~IScriptingTypeProvider() {}
    virtual BackendNativeType NativeTypeFor(const char* namespaze, const char* className) = 0;
    virtual ScriptingTypePtr Provide(BackendNativeType nativeType) = 0;
    virtual void Release(ScriptingTypePtr type) = 0;
};
