// The editor connection's clock: nanoseconds of the monotonic clock. Tests may put a clock of
// their own in its place (null restores the monotonic clock).
#pragma once

#include <cstdint>

typedef uint64_t (*NetworkClockFunction)();

uint64_t GetNetworkTimeNS();
void SetNetworkClock(NetworkClockFunction clock);
// Always the monotonic clock, whatever clock is set: for waits measured against real time.
uint64_t GetMonotonicTimeNS();
