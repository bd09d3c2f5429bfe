// The script runtime's thread states around engine code. Internal calls, and the engine's own
// threads once the runtime hands them back, run in the blocking (collector-safe) state; code
// that makes script objects, reads the script heap or asks the runtime about classes, fields,
// methods and attributes runs in the running state. The runtime's locks wait in the blocking
// state, and a thread that is in it already when it finds one of them held ends the process.
// Entering the running state from the running state changes nothing, so the scopes nest.
#pragma once

#include <type_traits>

// Runs work(data) in the running state; before the runtime starts and on a thread not attached
// to it, as it is.
void RunInScriptRunningState(void (*work)(void*), void* data);

// Runs work(data) back in the blocking state when the innermost running scope of this thread
// took it out of the blocking state, so that engine code which may wait (object loading, the
// engine's locks) does not keep a collection waiting; otherwise as it is. Threads that the
// runtime keeps running (attached threads) stay running.
void RunOutsideScriptRunningState(void (*work)(void*), void* data);

// Calls run(work, data) with a callable; its result is passed back.
template<class Work>
auto CallWithScriptState(void (*run)(void (*)(void*), void*), Work&& work) -> decltype(work())
{
    typedef decltype(work()) Result;
    if constexpr (std::is_void_v<Result>)
    {
        run([](void* callable) { (*static_cast<std::remove_reference_t<Work>*>(callable))(); }, &work);
    }
    else
    {
        Result result {};
        auto call = [&]() { result = work(); };
        run([](void* callable) { (*static_cast<decltype(call)*>(callable))(); }, &call);
        return result;
    }
}

// RunInScriptRunningState and RunOutsideScriptRunningState for a callable.
template<class Work>
auto InScriptRunningState(Work&& work) -> decltype(work())
{
    return CallWithScriptState(&RunInScriptRunningState, static_cast<Work&&>(work));
}

template<class Work>
auto OutsideScriptRunningState(Work&& work) -> decltype(work())
{
    return CallWithScriptState(&RunOutsideScriptRunningState, static_cast<Work&&>(work));
}
