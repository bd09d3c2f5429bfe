// The kit's own allocations: everything the kit makes for itself (its objects and lists) is taken
// from the allocator the SDK was created with, as the rigid-body library's memory is.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

void* NxKitAllocate(size_t size);
void NxKitFree(void* memory);

template<class T, class... Arguments>
T* NxKitNew(Arguments&&... arguments)
{
    void* memory = NxKitAllocate(sizeof(T));
    return memory != nullptr ? new (memory) T(std::forward<Arguments>(arguments)...) : nullptr;
}

template<class T>
void NxKitDelete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    NxKitFree(object);
}

template<class T>
struct NxKitStlAllocator
{
    typedef T value_type;
    NxKitStlAllocator() = default;
    template<class U>
    NxKitStlAllocator(const NxKitStlAllocator<U>&) {}
    // The engine's allocator ends the process when memory runs out, so this never answers null.
    T* allocate(size_t count) { return static_cast<T*>(NxKitAllocate(count * sizeof(T))); }
    void deallocate(T* memory, size_t) { NxKitFree(memory); }
    template<class U>
    bool operator==(const NxKitStlAllocator<U>&) const { return true; }
};

template<class T>
using NxKitArray = std::vector<T, NxKitStlAllocator<T> >;
