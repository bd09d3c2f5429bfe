// The script runtime's thread states around engine code. Internal calls, and the engine's own
// threads once the runtime hands them back, run in the blocking (collector-safe) state; code
// that makes script objects, or reads the script heap, runs in the running state, in which a
// collection that starts on this thread may wait for the runtime's locks. Entering the running
// state from the running state changes nothing, so the scopes nest.
#pragma once

#include <type_traits>

// Runs work(data) in the running state; before the runtime starts and on a thread not attached
// to it, as it is.
void RunInScriptRunningState(void (*work)(void*), void* data);

// The same for a callable; its result is passed back.
template<class Work>
auto InScriptRunningState(Work&& work) -> decltype(work())
{
    typedef decltype(work()) Result;
    if constexpr (std::is_void_v<Result>)
    {
        RunInScriptRunningState([](void* callable) { (*static_cast<std::remove_reference_t<Work>*>(callable))(); }, &work);
    }
    else
    {
        Result result {};
        auto call = [&]() { result = work(); };
        RunInScriptRunningState([](void* callable) { (*static_cast<decltype(call)*>(callable))(); }, &call);
        return result;
    }
}
