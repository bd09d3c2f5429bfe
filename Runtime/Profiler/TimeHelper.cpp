// The monotonic clock counts nanoseconds, so its timebase is 1/1; the conversions keep the
// timebase so that a clock with another unit needs only a new ReadTimebase.
#include "Runtime/Profiler/TimeHelper.h"

#include <atomic>
#include <time.h>

namespace
{
struct Timebase
{
    uint64_t numer;
    uint64_t denom;
};

constexpr Timebase ReadTimebase() { return Timebase{1, 1}; }

// Read once; constant-initialised so that samples taken by static initialisers see it.
constexpr Timebase kTimebase = ReadTimebase();

const Timebase& GetTimebase() { return kTimebase; }

ABSOLUTE_TIME ReadMonotonicClock()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (ABSOLUTE_TIME)now.tv_sec * 1000000000ull + (ABSOLUTE_TIME)now.tv_nsec;
}

std::atomic<ProfilerClockFunction> gProfilerClock{nullptr};
}

void SetProfilerClock(ProfilerClockFunction clock)
{
    gProfilerClock.store(clock, std::memory_order_release);
}

ABSOLUTE_TIME GetAbsoluteTime()
{
    ProfilerClockFunction clock = gProfilerClock.load(std::memory_order_acquire);
    return clock != nullptr ? clock() : ReadMonotonicClock();
}

uint64_t GetProfileTime(ABSOLUTE_TIME absolute)
{
    const Timebase& timebase = GetTimebase();
    return absolute * timebase.numer / timebase.denom;
}

ABSOLUTE_TIME ProfileTimeToAbsoluteTime(uint64_t nanoseconds)
{
    const Timebase& timebase = GetTimebase();
    return nanoseconds * timebase.denom / timebase.numer;
}

ABSOLUTE_TIME SubtractAbsoluteTimeClamp(ABSOLUTE_TIME a, ABSOLUTE_TIME b)
{
    return b > a ? 0 : a - b;
}

ABSOLUTE_TIME DivideAbsoluteTime(ABSOLUTE_TIME time, int divisor)
{
    const Timebase& timebase = GetTimebase();
    return ((time * timebase.numer / timebase.denom) / (uint64_t)divisor) * timebase.denom / timebase.numer;
}
