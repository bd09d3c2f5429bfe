// The C library's heap behind the engine's allocator interface: the baseline that benchmarks
// measure the player's heaps against. Each block is malloc's, with a 16-byte prefix (a marker and
// the size) so that the memory manager can ask whether a pointer is one of its own; it has no
// profiler header, so nothing is charged to allocation roots.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/BaseAllocator.h"

class CLibraryHeapAllocator : public BaseAllocator
{
public:
    CLibraryHeapAllocator() : BaseAllocator("ALLOC_C_LIBRARY_HEAP") {}

    void* Allocate(size_t size, int align) override
    {
        if (align <= 16)
            return Mark(malloc(size + kPrefixSize), kPrefixSize, size);
        // Larger alignments: the prefix sits in the padding in front of the aligned block.
        void* raw = nullptr;
        if (posix_memalign(&raw, (size_t)align, size + (size_t)align) != 0)
            return nullptr;
        return Mark(raw, (size_t)align, size);
    }

    void* Reallocate(void* ptr, size_t size, int align) override
    {
        if (ptr == nullptr)
            return Allocate(size, align);
        Prefix* prefix = PrefixOf(ptr);
        if (prefix->offset == kPrefixSize && align <= 16)
        {
            prefix->marker = 0;
            void* moved = realloc((char*)ptr - kPrefixSize, size + kPrefixSize);
            if (moved == nullptr)
            {
                prefix->marker = kMarker;
                return nullptr;
            }
            return Mark(moved, kPrefixSize, size);
        }
        void* moved = Allocate(size, align);
        if (moved == nullptr)
            return nullptr;
        memcpy(moved, ptr, prefix->size < size ? prefix->size : size);
        Deallocate(ptr);
        return moved;
    }

    void Deallocate(void* ptr) override
    {
        if (ptr == nullptr)
            return;
        Prefix* prefix = PrefixOf(ptr);
        prefix->marker = 0;
        free((char*)ptr - prefix->offset);
    }

    // Every block the manager asks about is either one of these or a block of the fallback heap
    // made before set-up, whose prefix bytes are readable and never hold the marker.
    bool Contains(const void* ptr) const override { return ptr != nullptr && PrefixOf(ptr)->marker == kMarker; }
    size_t GetPtrSize(const void* ptr) const override { return PrefixOf(ptr)->size; }

private:
    struct Prefix
    {
        uint64_t marker;
        uint32_t offset;
        uint32_t size; // benchmarks make no block of 4 GB
    };
    static constexpr size_t kPrefixSize = sizeof(Prefix);
    static constexpr uint64_t kMarker = 0x7061656879726f6bull;

    static Prefix* PrefixOf(const void* ptr) { return (Prefix*)((char*)ptr - kPrefixSize); }

    static void* Mark(void* raw, size_t offset, size_t size)
    {
        if (raw == nullptr)
            return nullptr;
        void* ptr = (char*)raw + offset;
        Prefix* prefix = PrefixOf(ptr);
        prefix->marker = kMarker;
        prefix->offset = (uint32_t)offset;
        prefix->size = (uint32_t)size;
        return ptr;
    }
};
