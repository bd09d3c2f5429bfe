// The monotonic clock behind the connection's intervals, replaceable by tests.
#include "Runtime/Network/NetworkTime.h"

#include <atomic>
#include <time.h>

namespace
{
// Null stands for the monotonic clock.
std::atomic<NetworkClockFunction> gNetworkClock{nullptr};
}

uint64_t GetMonotonicTimeNS()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000ull + (uint64_t)now.tv_nsec;
}

uint64_t GetNetworkTimeNS()
{
    // Loaded once, so the null test and the call see the same pointer even when SetNetworkClock
    // stores null in between; two loads could end in a call through null.
    const NetworkClockFunction clock = gNetworkClock.load(std::memory_order_acquire);
    return clock != nullptr ? clock() : GetMonotonicTimeNS();
}

void SetNetworkClock(NetworkClockFunction clock)
{
    gNetworkClock.store(clock, std::memory_order_release);
}
