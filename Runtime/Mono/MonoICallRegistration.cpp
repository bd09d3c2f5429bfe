// The table of binding families and the walk that registers them. Each family of bindings/
// adds its Export function to the table.
#include "Runtime/Mono/MonoICallRegistration.h"

#include "bindings/Application/ApplicationBindings.h"
#include "bindings/CrashReport/CrashReporterBindings.h"
#include "bindings/Debug/DebugBindings.h"
#include "bindings/Random/RandomBindings.h"
#include "bindings/ScriptAssets/ScriptAssetsBindings.h"
#include "bindings/Time/TimeBindings.h"

#include <cstddef>

namespace
{
const RegisterMonoBindingsFunction kFamilies[] = {
    &ExportCrashReporter,
    &ExportKorvaEngineTime,
    &ExportKorvaEngineDebug,
    &ExportKorvaEngineRandom,
    &ExportKorvaEngineApplication,
    &ExportScriptAssets,
};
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
