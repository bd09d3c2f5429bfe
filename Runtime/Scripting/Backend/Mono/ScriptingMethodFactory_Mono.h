// The method factory of this runtime back end: a class's own methods found through the
// runtime's method lists, registry methods made with their instance flag.
#pragma once

#include "Runtime/Scripting/Backend/IScriptingMethodFactory.h"

class ScriptingMethodFactory_Mono : public IScriptingMethodFactory
{
public:
    ScriptingMethodPtr Produce(ScriptingClassPtr klass, const char* name, int searchOptions) override;
    ScriptingMethodPtr Produce(BackendNativeMethod nativeMethod) override;
    void Release(ScriptingMethodPtr method) override;
};
