// Block header of the heap allocators: alignment padding, a size word and the memory profiler's
// per-block header in front of the user data. The size word is 64 bits wide so that blocks of
// 2 GiB and more keep their size; P is also written at the raw start so a heap walk can decode it.
#pragma once

#include <cstddef>
#include <cstdint>

struct ProfilerAllocationHeader;

struct AllocationHeader
{
    // Size of the memory profiler's header (MemoryProfiler::GetHeaderSize).
    static constexpr size_t kProfilerHeaderSize = 32;
    static constexpr size_t kSizeWordSize = 8;
    static constexpr size_t kHeaderSize = kSizeWordSize + kProfilerHeaderSize;
    // Estimated bookkeeping per block, as the statistics report it.
    static constexpr size_t kOverheadSize = kProfilerHeaderSize + 19;

    // Raw blocks are 8-byte aligned; an alignment that is not a multiple of 8 is taken as the
    // next one, so that a non-zero padding always has room for its two 32-bit copies.
    static size_t GetEffectiveAlignment(int align)
    {
        return align <= 8 ? 8 : (((size_t)align + 7) & ~(size_t)7);
    }

    // Raw bytes needed for a block of `size` bytes at `align`, or 0 when the sum would not fit
    // in the size word (the request must then fail).
    static size_t GetRawSize(size_t size, int align)
    {
        const size_t extra = GetEffectiveAlignment(align) - 8 + kHeaderSize;
        if (size > (SIZE_MAX >> 1) - extra)
            return 0;
        return size + extra;
    }

    // Padding that makes raw + P + kHeaderSize a multiple of the alignment: at most align - 8.
    static size_t GetPaddingFor(const void* raw, int align)
    {
        const uintptr_t alignment = GetEffectiveAlignment(align);
        if (alignment == 8)
            return 0;
        const uintptr_t start = (uintptr_t)raw + kHeaderSize;
        if ((alignment & (alignment - 1)) == 0)
            return (size_t)((alignment - 1) & (0 - start));
        return (size_t)((alignment - start % alignment) % alignment);
    }

    // Writes padding and size word into the raw block and returns the user pointer.
    static void* AddHeaderAndFooter(void* raw, size_t size, int align)
    {
        return WriteHeader(raw, GetPaddingFor(raw, align), size);
    }

    static void* WriteHeader(void* raw, size_t padding, size_t size)
    {
        uint8_t* base = (uint8_t*)raw;
        if (padding != 0)
        {
            *(uint32_t*)base = ((uint32_t)padding << 1) | 1;
            *(uint32_t*)(base + padding - 4) = (uint32_t)padding;
        }
        *(uint64_t*)(base + padding) = ((uint64_t)size << 1) | (padding != 0 ? 1 : 0);
        return base + padding + kHeaderSize;
    }

    static uint64_t GetSizeWord(const void* user) { return *(const uint64_t*)((const uint8_t*)user - kHeaderSize); }
    static size_t GetSize(const void* user) { return (size_t)(GetSizeWord(user) >> 1); }
    static size_t GetPadding(const void* user)
    {
        if ((GetSizeWord(user) & 1) == 0)
            return 0;
        return *(const uint32_t*)((const uint8_t*)user - kHeaderSize - 4);
    }
    static void* GetRawPtr(const void* user) { return (uint8_t*)user - kHeaderSize - GetPadding(user); }
    static ProfilerAllocationHeader* GetProfilerHeader(const void* user)
    {
        return (ProfilerAllocationHeader*)((uint8_t*)user - kProfilerHeaderSize);
    }

    // Decodes a raw block from its start (heap walks); false when the header is inconsistent
    // with a raw block of rawSize bytes.
    static bool ValidateRawBlock(const void* raw, size_t rawSize)
    {
        const uint8_t* base = (const uint8_t*)raw;
        if (rawSize < kHeaderSize)
            return false;
        const uint32_t first = *(const uint32_t*)base;
        size_t padding = 0;
        if (first & 1)
        {
            padding = (size_t)(first >> 1);
            if (padding < 8 || padding > rawSize - kHeaderSize)
                return false;
            if (*(const uint32_t*)(base + padding - 4) != (uint32_t)padding)
                return false;
        }
        const uint64_t sizeWord = *(const uint64_t*)(base + padding);
        if ((sizeWord & 1) != (padding != 0 ? 1u : 0u))
            return false;
        return (sizeWord >> 1) <= rawSize - kHeaderSize - padding;
    }
};
