// Entering and leaving the script runtime's running state on the calling thread.
#include "Runtime/Mono/MonoThreadStates.h"

#include "Runtime/Mono/MonoIncludes.h"

namespace
{
// Whether the innermost running scope on this thread took it out of the blocking state: only
// then does stepping back out return it there. Internal calls that script code makes inside the
// scope leave the running state without this knowing, which the step back out checks for.
thread_local bool t_EnteredRunningState = false;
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
    const bool enteredOutside = t_EnteredRunningState;
    if (cookie != nullptr)
        t_EnteredRunningState = true;
    work(data);
    t_EnteredRunningState = enteredOutside;
    mono_threads_exit_gc_unsafe_region(cookie, &stackData);
}

__attribute__((noinline, no_sanitize_address)) void RunOutsideScriptRunningState(void (*work)(void*), void* data)
{
    if (!t_EnteredRunningState || mono_domain_get() == nullptr)
    {
        work(data);
        return;
    }
    void* stackData = nullptr;
    // Inside an internal call the thread is in the blocking state already, and entering the
    // running state hands back a cookie; entering the blocking state again would end the process.
    if (void* probe = mono_threads_enter_gc_unsafe_region(&stackData))
    {
        mono_threads_exit_gc_unsafe_region(probe, &stackData);
        work(data);
        return;
    }
    void* cookie = mono_threads_enter_gc_safe_region(&stackData);
    t_EnteredRunningState = false;
    work(data);
    t_EnteredRunningState = true;
    mono_threads_exit_gc_safe_region(cookie, &stackData);
}
