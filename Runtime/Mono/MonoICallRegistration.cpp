// The table of binding families and the walk that registers them. Each family of bindings/
// adds its Export function to the table.
#include "Runtime/Mono/MonoICallRegistration.h"

#include <cstddef>

namespace
{
// No family is bound yet; the engine assembly declares no internal call.
const RegisterMonoBindingsFunction kFamilies[] = { nullptr };
}

const RegisterMonoBindingsFunction* const sMonoBindingsRegistration = kFamilies;
const int sMonoBindingsRegistrationCount = 0;

void RegisterAllInternalCalls()
{
    for (int i = 0; i < sMonoBindingsRegistrationCount; ++i)
    {
        if (sMonoBindingsRegistration[i] != nullptr)
            sMonoBindingsRegistration[i]();
    }
}
