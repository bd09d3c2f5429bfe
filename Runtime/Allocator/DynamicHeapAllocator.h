// DynamicHeapAllocator: the engine's general-purpose heap. Memory comes from the system in pools,
// each managed by a two-level segregated-fit heap, in two lists split by request size; requests
// too big for a pool are taken straight from the system. A pool goes back when its last block does.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "Runtime/Allocator/BaseAllocator.h"

template<class LLAllocator>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(size_t poolIncrementSize, size_t splitLimit, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    bool CheckIntegrity() override;
    bool ValidatePointer(void*) override { return true; }
    void GetFreeBlockCount(int* counts, int bucketCount) override;
    void GetUsedBlockCount(int* counts, int bucketCount) override;
    size_t GetPtrSize(const void* ptr) const override;
    ProfilerAllocationHeader* GetProfilerHeader(const void* ptr) const override;

    // The counters change under the heap's lock; the profiler reads them from its own thread.
    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedSizeTotal() const override;
    size_t GetPeakAllocatedMemorySize() const override;

    // Enters this heap's pools and large blocks in the heap address map under the tag (see
    // HeapAddressMap.h); set by the memory manager before the heap's first allocation.
    void SetAddressTag(uintptr_t tag) { m_AddressTag = tag; }

    // Pools currently held in the small (below the split limit) or the large list.
    int GetPoolCount(bool smallList) const;
    int GetLargeAllocationCount() const;

private:
    // Raw blocks of at most this size are cached, in classes 16 bytes apart. Up to 1 KB: most of
    // a program's short-lived blocks; past it the pool heap's split and merge cost little
    // against the block's use, and exact classes would hold blocks too long (4 KB measured worse).
    // A class holds enough blocks for a frame's batch of small objects freed together; the
    // bytes a pool's caches hold stay under a sixteenth of the pool whatever the counts.
    enum { kCachedBlockSizeMax = 1024, kCachedClassCount = kCachedBlockSizeMax / 16, kCachedBlocksPerClass = 2048 };
    // Blocks cut at once for a small class whose cache is empty, from the smallest class whose
    // every block has room for the cache's link after the largest header padding.
    enum { kRunLength = 16, kRunClassSizeMin = 64 };

    struct PoolList;
    struct PoolElement
    {
        PoolList* list;
        PoolElement* prev;
        PoolElement* next;
        void* tlsfPool;
        void* memoryBase;
        size_t memorySize;
        size_t allocationCount;
        // Small blocks freed lately, kept whole (still used in the pool heap) for the next request
        // of their size class: most small blocks are freed soon after they were made, and the
        // pool heap's split and merge cost more than the request. Linked through their user data.
        void* cachedBlocks[kCachedClassCount];
        uint16_t cachedCount[kCachedClassCount];
        size_t cachedBytes;

        bool Contains(const void* ptr) const
        {
            return ptr >= memoryBase && (const char*)ptr < (const char*)memoryBase + memorySize;
        }
    };

    struct PoolList
    {
        PoolElement* first = nullptr;
    };

    struct LargeAllocation
    {
        LargeAllocation* next;
        void* allocation;
        void* returnedPtr;
        size_t size;
        size_t rawSize;
    };

    PoolList& GetPoolList(size_t paddedSize) { return paddedSize < m_SplitLimit ? m_SmallTLSFPools : m_LargeTLSFPools; }
    PoolElement* GetActivePool(size_t paddedSize) { return GetPoolList(paddedSize).first; }
    PoolElement* FindPoolFromPtr(const void* ptr) const;
    LargeAllocation* FindLargeAllocation(const void* ptr, LargeAllocation** previous) const;
    PoolElement* CreatePool(PoolList& list, size_t size);
    void ReleasePool(PoolList& list, PoolElement* pool);
    void MoveToFront(PoolList& list, PoolElement* pool);
    void* AllocateLarge(size_t rawSize, size_t size, int align);
    // Everything but the cached small blocks of a heap without locking; kept out of line so that
    // the cached path stays a short call.
    __attribute__((noinline)) void* AllocateFromPools(size_t size, int align, size_t rawSize);
    __attribute__((noinline)) void DeallocateFromPools(void* ptr);
    // A block of the class for the caller, and up to a run's worth more into the class's cache.
    void* TakeRun(PoolElement* pool, size_t classSize);
    // True when the block went to its pool's cache instead of back to the pool heap.
    bool CacheBlock(PoolElement* pool, void* ptr);
    void FlushCachedBlocks(PoolElement* pool);
    void FlushAllCachedBlocks();
    // Memory of a pool or large block as it comes from and goes back to the system.
    void EnterAddressMap(const void* start, size_t size);
    void LeaveAddressMap(const void* start, size_t size);
    void ReturnToSystem(void* memory, size_t size);
    // Widens the span of addresses that any block of this heap has ever covered.
    void CoverAddresses(const void* start, size_t size);

    void RegisterAllocation(const void* ptr);
    void RegisterDeallocation(const void* ptr);
    void WalkAllPools(void (*walker)(void*, size_t, int, void*), void* user) const;

    size_t m_SplitLimit;
    PoolList m_SmallTLSFPools;
    PoolList m_LargeTLSFPools;
    mutable std::recursive_mutex m_DHAMutex;
    bool m_UseLocking;
    size_t m_RequestedPoolSize;
    LargeAllocation* m_FirstLargeAllocation = nullptr;
    // Every pool and large allocation lies in [m_LowestAddress, m_EndAddress): a pointer
    // outside is refused by Contains without the lock, as other threads' frees ask it first.
    std::atomic<uintptr_t> m_LowestAddress { UINTPTR_MAX };
    std::atomic<uintptr_t> m_EndAddress { 0 };
    // 0: the heap is not entered in the address map.
    uintptr_t m_AddressTag = 0;
};

class LowLevelAllocator;
extern template class DynamicHeapAllocator<LowLevelAllocator>;
