// The table of binding families and the walk that registers them. Each family of bindings/
// adds its Export function to the table.
#include "Runtime/Mono/MonoICallRegistration.h"

#include "bindings/BaseClass/MonoBehaviourBindings.h"
#include "bindings/ScriptAssets/ScriptAssetsBindings.h"

#include <cstddef>

namespace
{
const RegisterMonoBindingsFunction kFamilies[] = { &ExportScriptAssets, &ExportMonoBehaviourBindings };
}

const RegisterMonoBindingsFunction* const sMonoBindingsRegistration = kFamilies;
const int sMonoBindingsRegistrationCount = (int)(sizeof(kFamilies) / sizeof(kFamilies[0]));

void RegisterAllInternalCalls()
{
    for (int i = 0; i < sMonoBindingsRegistrationCount; ++i)
    {
        if (sMonoBindingsRegistration[i] != nullptr)
            sMonoBindingsRegistration[i]();
    }
}
