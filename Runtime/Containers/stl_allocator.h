// Allocator of the standard containers: every block under a fixed memory label and alignment,
// charged to the allocation root that was current when the container was made.
#pragma once

#include <cstddef>

#include "Runtime/Allocator/MemoryMacros.h"

template<typename T, MemLabelIdentifier LabelIdentifier = kMemSTLId, int Align = 16>
class stl_allocator
{
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    template<typename U>
    struct rebind { typedef stl_allocator<U, LabelIdentifier, Align> other; };

    MemLabelId m_Label;

    stl_allocator() : m_Label(LabelIdentifier, get_current_allocation_root_header_internal()) {}
    explicit stl_allocator(const MemLabelId& label) : m_Label(label) {}
    template<typename U>
    stl_allocator(const stl_allocator<U, LabelIdentifier, Align>& other) : m_Label(other.m_Label) {}

    T* allocate(size_t count)
    {
        return static_cast<T*>(malloc_internal(count * sizeof(T), Align, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    }
    void deallocate(T* ptr, size_t) { free_alloc_internal(ptr, m_Label); }
    // Containers that ask (sparsehash's tables) bound their growth by it.
    size_t max_size() const { return (size_t)-1 / sizeof(T); }

    template<typename U>
    bool operator==(const stl_allocator<U, LabelIdentifier, Align>&) const { return true; }
    template<typename U>
    bool operator!=(const stl_allocator<U, LabelIdentifier, Align>&) const { return false; }
};
