// The samples around calls from the engine into script methods: each call runs inside the
// sample of its method, named after the method's class, on the profiler's main thread.
#pragma once

#include "Runtime/Mono/MonoTypes.h"

struct ProfilerSample;

// Opens the sample of the method (a coroutine step is named after classContext) with the
// engine object that the script object wraps; null when nothing is recorded.
ProfilerSample* mono_profiler_begin(MonoMethod* method, MonoClass* classContext, MonoObject* object);
// Closes what mono_profiler_begin opened, and every sample the script left open inside it.
void mono_profiler_end(ProfilerSample* sample);
