// The navigation allocation hooks over the engine's memory manager.
#include "External/Recast/Detour/Source/DetourAlloc.h"

#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
const int kNavigationAlignment = 16;

// Counts down to the allocation the test hook fails; 0 when off.
std::atomic<int> gNavigationAllocationsBeforeFailure{0};

// With a count of 3 the calls take it to 2, 1 and 0, and the third one fails, as it is the one
// that found 1. At 0 nothing more is counted.
bool NavigationAllocationFails()
{
    int remaining = gNavigationAllocationsBeforeFailure.load(std::memory_order_relaxed);
    while (remaining > 0)
    {
        // A lost exchange reloads the remaining count, so allocations racing on several threads
        // each take their own step and only one of them sees the 1.
        if (gNavigationAllocationsBeforeFailure.compare_exchange_weak(remaining, remaining - 1, std::memory_order_relaxed))
            return remaining == 1;
    }
    return false;
}
}

void* dtAlloc(size_t size, const char* file, int line)
{
    if (NavigationAllocationFails())
        return nullptr;
    return malloc_internal(size, kNavigationAlignment, kMemNavigation, kAllocateOptionReturnNullIfOutOfMemory, file, line);
}

void* dtRealloc(void* block, size_t size, const char* file, int line)
{
    // Returns before the block is touched, so a simulated failure also leaves the old block valid.
    if (NavigationAllocationFails())
        return nullptr;
    return realloc_internal(block, size, kNavigationAlignment, kMemNavigation, kAllocateOptionReturnNullIfOutOfMemory, file, line);
}

void dtFree(void* block)
{
    free_alloc_internal(block, kMemNavigation);
}

void* dtAllocTemp(size_t size, const char* file, int line)
{
    if (NavigationAllocationFails())
        return nullptr;
    return malloc_internal(size, kNavigationAlignment, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, file, line);
}

void dtFreeTemp(void* block)
{
    // The label matches the one dtAllocTemp used, so blocks of the two allocators must not be
    // swapped.
    free_alloc_internal(block, kMemTempAlloc);
}

void dtFailAllocationAfter(int count)
{
    gNavigationAllocationsBeforeFailure.store(count > 0 ? count : 0, std::memory_order_relaxed);
}
