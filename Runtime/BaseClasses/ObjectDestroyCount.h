// A count of the objects the registry has let go (each one as it leaves the instance-ID map, or
// would leave it had it been registered; the whole map counts as one when it goes). Code holding
// an object across calls that may destroy things asks the map about it again only when the count
// moved: while it stays, nothing was freed. Any thread may read it.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint32_t> gObjectDestroyCount;

inline uint32_t GetObjectDestroyCount()
{
    return gObjectDestroyCount.load(std::memory_order_relaxed);
}
