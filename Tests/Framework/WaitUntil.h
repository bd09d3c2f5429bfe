// Waiting in tests for something another thread does: the condition is polled, yielding the
// processor between polls, until it holds or the bound has passed.
#pragma once

#include <sched.h>

#include <chrono>
#include <functional>

// True once the condition holds; false when it still does not after the given seconds.
inline bool WaitUntil(const std::function<bool()>& condition, double seconds = 20.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        sched_yield();
    }
    return true;
}
