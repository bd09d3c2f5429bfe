// Registration of a binding family's internal calls from its two tables.
#pragma once

#include <cstddef>

#include "Runtime/Mono/MonoIncludes.h"

// Each name is bound to the function at the same place in the other table; the compiler checks
// that the tables are as long as each other.
template<size_t N>
inline void AddInternalCalls(const char* const (&names)[N], const void* const (&functions)[N])
{
    for (size_t i = 0; i < N; ++i)
        mono_add_internal_call(names[i], functions[i]);
}
