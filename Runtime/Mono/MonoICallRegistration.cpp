// The walk that registers the binding families, whose table (sMonoBindingsRegistration) lives
// with the families, in bindings/. Each family registers its internal calls under
// "KorvaEngine." + class + "::" + member, in the order of its own table.
#include "Runtime/Mono/MonoICallRegistration.h"

#include "Runtime/Modules/ModuleRegistration.h"

void RegisterAllInternalCalls()
{
    for (int i = 0; i < sMonoBindingsRegistrationCount; ++i)
    {
        if (sMonoBindingsRegistration[i] != nullptr)
            sMonoBindingsRegistration[i]();
    }
    RegisterAllAvailableModuleICalls();
}
