// A count of the entries taken out of the instance-ID map (the whole map counts as one when it
// goes). The map never lets a new object take a live object's ID, so an object found under its
// ID still is there while the count stays: code holding an object across calls that may destroy
// things asks the map again only when the count moved. Any thread may read it.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint32_t> gInstanceIDRemovals;

inline uint32_t GetInstanceIDRemovalCount()
{
    return gInstanceIDRemovals.load(std::memory_order_relaxed);
}
