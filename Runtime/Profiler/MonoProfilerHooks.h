// The script runtime's way into the profiler: samples around calls from the engine into script
// methods (each named after its method's class, on the profiler's main thread), and the hooks
// through which the runtime reports collections and script object allocations.
#pragma once

#include "Runtime/Mono/MonoTypes.h"

#include <cstdint>

struct ProfilerSample;

// Opens the sample of the method (a coroutine step is named after classContext) with the
// engine object that the script object wraps; null when nothing is recorded.
ProfilerSample* mono_profiler_begin(MonoMethod* method, MonoClass* classContext, MonoObject* object);
// Closes what mono_profiler_begin opened, and every sample the script left open inside it.
void mono_profiler_end(ProfilerSample* sample);

// Installs the profiler with the script runtime; called before the runtime starts.
void mono_profiler_startup();
// Sets the runtime's event mask: exceptions, allocations and collections, and method enter and
// leave when deep is set.
void mono_profiler_set_events(bool deep);
// The runtime's event mask last set (the runtime library's flag values).
int mono_profiler_get_events();

// The collector callback with the runtime's event numbers mapped onto the recorder's: a
// collection beginning is 1, its end 4.
void sample_gc_event(int runtimeEvent);
// A script object of `bytes` allocated on the calling thread.
void sample_allocation_bytes(uint32_t bytes);
