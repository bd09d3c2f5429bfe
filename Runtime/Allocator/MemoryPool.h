// MemoryPool: blocks of one fixed size carved from larger bubbles, for small objects made and
// destroyed in great numbers. Freed blocks go onto an intrusive free list and are reused first;
// bubbles go back only when the pool is cleared. A pool has no lock: one thread at a time uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"

class MemoryPool
{
public:
    // The check flag and the name are for diagnostics only. A block holds at least the free-list
    // link (8 bytes); a bubble that cannot hold one block is refused and the pool stays empty.
    MemoryPool(bool threadCheck, const char* name, int blockSize, int bubbleSize, const MemLabelId& label);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // Null when size exceeds the block size or no bubble can be taken.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate(m_BlockSize); }
    // The block must come from this pool; null does nothing.
    void Deallocate(void* ptr);

    void AllocNewBubble();
    // Takes bytes / bubble capacity + 1 bubbles, even with automatic bubbles off; returns that quotient.
    int PreallocateMemory(int bytes);
    // Frees every bubble; every block handed out becomes invalid.
    void DeallocateAll();
    // Forgets the free list; the bubbles stay allocated until DeallocateAll.
    void Reset();

    void SetAllocateMemoryAutomatically(bool allocate) { m_AllocateMemoryAutomatically = allocate; }
    bool GetAllocateMemoryAutomatically() const { return m_AllocateMemoryAutomatically; }
    int GetBlockSize() const { return (int)m_BlockSize; }
    int GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    int GetBubbleCount() const { return (int)m_Bubbles.size(); }

    // Pools registered here are destroyed by StaticDestroy; they must have been made with new
    // under kMemPoolAlloc.
    static void RegisterStaticMemoryPool(MemoryPool* pool);
    // The process-wide pool of blocks of the size ("mempoolalloc", 32 KB bubbles), made on first
    // use and registered as a static pool; containers take their nodes from it.
    static MemoryPool* GetSharedPool(int blockSize);
    static void StaticInitialize();
    static void StaticDestroy();

    typedef std::vector<MemoryPool*, stl_allocator<MemoryPool*, kMemPoolAllocId, 16> > MemoryPoolList;
    static MemoryPoolList* s_MemoryPools;

private:
    bool m_IsShared = false;
    uint32_t m_BlockSize;
    uint32_t m_BubbleSize;
    int m_BlocksPerBubble;
    dynamic_array<void*> m_Bubbles;
    MemLabelId m_BubbleLabel;
    bool m_AllocateMemoryAutomatically = true;
    void* m_HeadOfFreeList = nullptr;
};

// Fills byteCount bytes with the repeated 32-bit value; a tail of 1 to 3 bytes continues the pattern.
void memset32(void* destination, uint32_t value, size_t byteCount);
