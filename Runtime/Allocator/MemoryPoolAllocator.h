// memory_pool_allocator: the allocator of node-based standard containers whose nodes come from
// the shared fixed-size pool of their size; a request for more than one element (which node
// containers never make) goes to the general allocator under the pool label.
#pragma once

#include <cstddef>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"

template<typename T>
class memory_pool_allocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    template<typename U>
    struct rebind { typedef memory_pool_allocator<U> other; };

    memory_pool_allocator() = default;
    template<typename U>
    memory_pool_allocator(const memory_pool_allocator<U>&) {}

    T* allocate(size_t count)
    {
        if (count == 1)
            return static_cast<T*>(MemoryPool::GetSharedPool((int)sizeof(T))->Allocate(sizeof(T)));
        return static_cast<T*>(malloc_internal(count * sizeof(T), alignof(T), MemLabelId(kMemPoolAllocId), kAllocateOptionNone, __FILE__, __LINE__));
    }
    void deallocate(T* ptr, size_t count)
    {
        if (count == 1)
            MemoryPool::GetSharedPool((int)sizeof(T))->Deallocate(ptr);
        else
            free_alloc_internal(ptr, MemLabelId(kMemPoolAllocId));
    }

    template<typename U>
    bool operator==(const memory_pool_allocator<U>&) const { return true; }
    template<typename U>
    bool operator!=(const memory_pool_allocator<U>&) const { return false; }
};
