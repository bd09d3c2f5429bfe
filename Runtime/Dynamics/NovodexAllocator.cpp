// The physics kit's allocations through the engine's labelled allocator.
#include "Runtime/Dynamics/NovodexAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Sends the kit's four memory calls to the engine's macros under one label, and the three that
// hand out memory share this alignment, so a block from either allocating call can be resized or
// freed later.
const int kKitAlignment = 16;
}

void* NovodexAllocator::malloc(size_t size)
{
    return KORVA_MALLOC_ALIGNED(kMemPhysics, size, kKitAlignment);
}

void* NovodexAllocator::mallocDEBUG(size_t size, const char*, int)
{
    return KORVA_MALLOC_ALIGNED(kMemPhysics, size, kKitAlignment);
}

void* NovodexAllocator::realloc(void* memory, size_t size)
{
    return KORVA_REALLOC_ALIGNED(kMemPhysics, memory, size, kKitAlignment);
}

void NovodexAllocator::free(void* memory)
{
    KORVA_FREE(kMemPhysics, memory);
}
