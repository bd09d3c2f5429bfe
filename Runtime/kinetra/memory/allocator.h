// kinetra::memory::Allocator: the allocation interface that every Create and Destroy function of
// the animation runtime takes last. Records are plain structures, so construction is placement
// of default values; nothing is ever destroyed but by giving its memory back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace kinetra
{
namespace memory
{
class Allocator
{
public:
    // size bytes aligned to align (a power of two), or null when the allocator cannot.
    virtual void* Allocate(size_t size, size_t align) = 0;
    // Gives back a block of this allocator's Allocate; an implementation may ignore it.
    virtual void Deallocate(void* p) = 0;

    // One default-constructed T, or null (constructing nothing) when the allocation fails.
    template<class T>
    T* Construct(size_t align = alignof(T))
    {
        void* p = Allocate(sizeof(T), align);
        return p != nullptr ? new (p) T() : nullptr;
    }

    // count default-constructed T in one block; null for a count of 0, and null when the block
    // cannot be had (a count whose byte size does not fit in size_t included).
    template<class T>
    T* ConstructArray(size_t count, size_t align = alignof(T))
    {
        if (count == 0 || count > SIZE_MAX / sizeof(T))
            return nullptr;
        void* p = Allocate(count * sizeof(T), align);
        if (p == nullptr)
            return nullptr;
        T* elements = static_cast<T*>(p);
        for (size_t i = 0; i < count; ++i)
            new (elements + i) T();
        return elements;
    }

protected:
    // Allocators are owned as their own classes, never deleted through this interface.
    ~Allocator() = default;
};
}
}
