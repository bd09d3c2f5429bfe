// Large blocks aligned to the huge page size and advised as huge-page memory before their
// first touch; small ones are plain blocks of the heap.
#include "External/Tristripper/KorvaWorkingBlock.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstdint>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Korva
{
    namespace
    {
        constexpr size_t kHugePage = (size_t)2 << 20;
        // Blocks from this size on are whole huge pages: the system heap gives such blocks back
        // when they are freed, and a fault per 4 KiB page costs more than clearing the rest of a
        // huge page. Smaller ones are plain heap blocks, which the heap keeps between calls.
        constexpr size_t kHugePageBlock = (size_t)256 << 10;

        size_t HugePageBytes(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

        void AdviseHugePages(void* block, size_t bytes)
        {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
            const uintptr_t begin = ((uintptr_t)block + kHugePage - 1) & ~(uintptr_t)(kHugePage - 1);
            const uintptr_t end = ((uintptr_t)block + bytes) & ~(uintptr_t)(kHugePage - 1);
            // Only advice: where the system refuses, the block is ordinary memory.
            if (end > begin)
                madvise((void*)begin, end - begin, MADV_HUGEPAGE);
#else
            (void)block;
            (void)bytes;
#endif
        }
    }

    void* AllocateWorkingBlock(size_t bytes)
    {
        if (bytes < kHugePageBlock)
            return KORVA_MALLOC(kMemGeometry, bytes);
        void* block = KORVA_MALLOC_ALIGNED(kMemGeometry, HugePageBytes(bytes), (int)kHugePage);
        if (block)
            AdviseHugePages(block, HugePageBytes(bytes));
        return block;
    }

    void* ReallocateWorkingBlock(void* block, size_t bytes)
    {
        if (bytes < kHugePageBlock)
            return KORVA_REALLOC(kMemGeometry, block, bytes);
        void* grown = KORVA_REALLOC_ALIGNED(kMemGeometry, block, HugePageBytes(bytes), (int)kHugePage);
        if (grown)
            AdviseHugePages(grown, HugePageBytes(bytes));
        return grown;
    }

    void FreeWorkingBlock(void* block)
    {
        KORVA_FREE(kMemGeometry, block);
    }
}
