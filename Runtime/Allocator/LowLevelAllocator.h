// LowLevelAllocator: the stateless policy the heap allocators take their memory through; it
// forwards to the memory manager's low-level layer over the system heap.
#pragma once

#include <cstddef>

class LowLevelAllocator
{
public:
    static void* Malloc(size_t size);
    static void* Realloc(void* ptr, size_t size);
    static void Free(void* ptr);
};
