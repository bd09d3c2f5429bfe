// The transport clock; see TransportTime.h.
#include "External/UDPTransport/TransportTime.h"

#include <atomic>
#include <sched.h>
#include <sys/time.h>
#include <time.h>

namespace UDPTransport
{
namespace
{
std::atomic<TransportClockFunction> gTransportClock{nullptr};

uint64_t WallClockMicroseconds()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_usec);
}

// Taken the first time anything asks, so the clock starts near zero.
uint64_t ZeroPoint()
{
    static const uint64_t zero = WallClockMicroseconds();
    return zero;
}
} // namespace

uint64_t GetWallClockTime()
{
    const uint64_t zero = ZeroPoint();
    const uint64_t now = WallClockMicroseconds();
    // The wall clock may be set back; the transport clock never runs backwards past its zero.
    return now > zero ? (now - zero) / 1000u : 0;
}

uint64_t GetTime()
{
    const TransportClockFunction clock = gTransportClock.load(std::memory_order_acquire);
    return clock != nullptr ? clock() : GetWallClockTime();
}

void SetTransportClock(TransportClockFunction clock)
{
    gTransportClock.store(clock, std::memory_order_release);
}

void TransportSleep(uint32_t milliseconds)
{
    if (milliseconds == 0)
    {
        sched_yield();
        return;
    }
    timespec duration = { static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L };
    while (nanosleep(&duration, &duration) != 0)
    {
    }
}
} // namespace UDPTransport
