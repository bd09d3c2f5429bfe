// Entering and leaving the script runtime's running state on the calling thread.
#include "Runtime/Mono/MonoThreadStates.h"

#include "Runtime/Mono/MonoIncludes.h"

extern "C"
{
// Exported by the runtime library without a public declaration.
void* mono_threads_enter_gc_unsafe_region(void** stackData);
void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackData);
}

// The runtime copies the stack from its own frames up to the marker, so the marker lives in a
// frame of its own without sanitizer guard zones. A thread already running gets a null cookie,
// and leaving then does nothing. Before the runtime starts, and on a thread it does not know
// (neither has a current domain), there is no state to change, and the runtime refuses to try.
__attribute__((noinline, no_sanitize_address)) void RunInScriptRunningState(void (*work)(void*), void* data)
{
    if (mono_domain_get() == nullptr)
    {
        work(data);
        return;
    }
    void* stackData = nullptr;
    void* cookie = mono_threads_enter_gc_unsafe_region(&stackData);
    work(data);
    mono_threads_exit_gc_unsafe_region(cookie, &stackData);
}
