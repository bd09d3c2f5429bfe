// NovodexAllocator: the physics kit's allocator, every block 16-byte aligned under the physics
// memory label. The kit calls it from the main thread and from the cloth job workers.
#pragma once

#include "External/PhysicsKit/NxUserAllocator.h"

class NovodexAllocator : public NxUserAllocator
{
public:
    void* malloc(size_t size) override;
    // The kit's debug file and line are not kept: the label says where physics memory went.
    void* mallocDEBUG(size_t size, const char* fileName, int line) override;
    void* realloc(void* memory, size_t size) override;
    void free(void* memory) override;
};
