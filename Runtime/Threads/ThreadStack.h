// How much of the calling thread's stack is left: script code that recurses through the engine
// (messages, instantiation, new components) is stopped with an exception before the stack runs
// out, rather than ending the process in the runtime's overflow handler.
#pragma once

#include <cstddef>

// Bytes between the caller's frame and the lowest address of its thread's stack; the bounds are
// asked of the thread library once per thread. 0 when they cannot be known.
size_t GetThreadStackLeft();

// Internal calls that run script code again refuse below this much stack left: enough for the
// engine's work below the call and for the runtime's own exception handling.
const size_t kScriptStackReserve = 256 * 1024;
// The engine refuses to call into script code below this much: internal calls refuse first, so
// a recursing script normally sees their exception.
const size_t kScriptInvokeStackReserve = kScriptStackReserve / 2;

// True when less than reserve bytes are left below the caller's frame.
bool IsThreadStackNearlyExhausted(size_t reserve = kScriptStackReserve);
