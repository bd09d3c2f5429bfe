// A clock that tests move by hand, so that sample times are exact.
#pragma once

#include <atomic>

#include "Runtime/Profiler/TimeHelper.h"

struct ProfilerTestClock
{
    static inline std::atomic<ABSOLUTE_TIME> s_Now{0};

    static ABSOLUTE_TIME Read() { return s_Now.load(); }
    static void Install(ABSOLUTE_TIME start)
    {
        s_Now = start;
        SetProfilerClock(&Read);
    }
    static void Uninstall() { SetProfilerClock(nullptr); }
    static void AdvanceMicroseconds(uint64_t microseconds) { s_Now += microseconds * 1000; }
};
