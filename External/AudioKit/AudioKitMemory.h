// The kit's own memory: every block the kit makes for itself goes through the hooks that
// FMOD_Memory_Initialize installed (the system allocator before that), with 16-byte alignment,
// and is counted so that FMOD_Memory_GetStats can tell what is held now and at most.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "External/AudioKit/AudioKitTypes.h"

namespace AudioKit
{
// Null when the hooks (or the system) have no memory; the caller answers FMOD_ERR_MEMORY.
void* Allocate(size_t size, FMOD_MEMORY_TYPE type = FMOD_MEMORY_NORMAL);
void* Reallocate(void* memory, size_t size, FMOD_MEMORY_TYPE type = FMOD_MEMORY_NORMAL);
void Free(void* memory, FMOD_MEMORY_TYPE type = FMOD_MEMORY_NORMAL);
// The bytes a block was asked for.
size_t AllocationSize(const void* memory);

template<class T, class... Arguments>
T* New(Arguments&&... arguments)
{
    void* memory = Allocate(sizeof(T));
    return memory != nullptr ? new (memory) T(std::forward<Arguments>(arguments)...) : nullptr;
}

template<class T>
void Delete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    Free(object);
}

template<class T>
struct KitAllocator
{
    typedef T value_type;
    KitAllocator() = default;
    template<class U>
    KitAllocator(const KitAllocator<U>&) {}
    T* allocate(size_t count)
    {
        // Tables of the kit's objects are small; running out there ends the process, as the
        // engine's allocator does.
        T* memory = static_cast<T*>(Allocate(count * sizeof(T)));
        if (memory == nullptr)
            std::abort();
        return memory;
    }
    void deallocate(T* memory, size_t) { Free(memory); }
    template<class U>
    bool operator==(const KitAllocator<U>&) const { return true; }
};

template<class T>
using KitArray = std::vector<T, KitAllocator<T> >;

// A fixed buffer of floats taken once, outside the mixer's block.
class FloatBuffer
{
public:
    FloatBuffer() = default;
    ~FloatBuffer() { Free(m_Data); }
    FloatBuffer(const FloatBuffer&) = delete;
    FloatBuffer& operator=(const FloatBuffer&) = delete;

    bool Resize(size_t count);
    float* Data() const { return m_Data; }
    size_t Size() const { return m_Size; }

private:
    float* m_Data = nullptr;
    size_t m_Size = 0;
};
}
