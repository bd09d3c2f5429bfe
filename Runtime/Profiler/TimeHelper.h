// The profiler's clock: absolute times read from the monotonic clock, and their conversion to
// nanoseconds through the clock's timebase. Samples and frames store microseconds.
#pragma once

#include <cstdint>

typedef uint64_t ABSOLUTE_TIME;

// Replaces the clock the profiler reads (tests drive time with it); null restores the
// monotonic clock.
typedef ABSOLUTE_TIME (*ProfilerClockFunction)();
void SetProfilerClock(ProfilerClockFunction clock);

ABSOLUTE_TIME GetAbsoluteTime();

// Absolute time or duration to nanoseconds: absolute × numer ÷ denom, multiplication first.
uint64_t GetProfileTime(ABSOLUTE_TIME absolute);
ABSOLUTE_TIME ProfileTimeToAbsoluteTime(uint64_t nanoseconds);
// a − b, or 0 when b is later than a.
ABSOLUTE_TIME SubtractAbsoluteTimeClamp(ABSOLUTE_TIME a, ABSOLUTE_TIME b);
ABSOLUTE_TIME DivideAbsoluteTime(ABSOLUTE_TIME time, int divisor);
