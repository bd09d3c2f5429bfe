// The physics kit's allocation hook: every byte the kit and the rigid-body library under it take
// is asked of the allocator given to NxCreatePhysicsSDK, from whatever thread the kit runs on.
#pragma once

#include <cstddef>

class NxUserAllocator
{
public:
    virtual ~NxUserAllocator() = default;

    // At least 16-byte aligned.
    virtual void* malloc(size_t size) = 0;
    virtual void* mallocDEBUG(size_t size, const char* fileName, int line) = 0;
    virtual void* realloc(void* memory, size_t size) = 0;
    virtual void free(void* memory) = 0;
};
