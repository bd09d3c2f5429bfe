// Pools, large allocations and the block header of the dynamic heap; the pools' free space is
// managed by the two-level segregated-fit heap of tlsf.cpp.
#include "Runtime/Allocator/DynamicHeapAllocator.h"

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/HeapAddressMap.h"
#include "Runtime/Allocator/HeapPoisoning.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/tlsf.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
typedef std::unique_lock<std::recursive_mutex> HeapLock;

int FloorLog2(size_t value) { return 63 - __builtin_clzll((unsigned long long)value); }

// A class's cached blocks were freed in whatever order their owners went, so the next one lies
// anywhere: its pool header, size word and link (the 56 bytes before it and the first word) are
// asked for as soon as it becomes the head, so that a burst of requests does not wait for each
// block in turn.
void PrefetchCachedBlock(const void* block)
{
    if (block == nullptr)
        return;
    __builtin_prefetch((const char*)block - 56);
    __builtin_prefetch(block);
}

// Rounds a padded request up to a multiple of 2^floor(log2(r / 32)): the rounded size then
// starts a list of the pool heap exactly, so the search never skips a list for the low bits.
size_t RoundToListBoundary(size_t rawSize)
{
    if (rawSize <= 32)
        return rawSize;
    const size_t granule = (size_t)1 << FloorLog2(rawSize / 32);
    return (rawSize + granule - 1) & ~(granule - 1);
}

struct BlockCountWalk
{
    int* counts;
    int bucketCount;
    int used;
};

void CountBlock(void*, size_t size, int used, void* user)
{
    BlockCountWalk* walk = (BlockCountWalk*)user;
    if ((used != 0) != (walk->used != 0))
        return;
    const uint32_t low = (uint32_t)size;
    int bucket = low == 0 ? 0 : 31 - __builtin_clz(low);
    if (bucket > walk->bucketCount - 1)
        bucket = walk->bucketCount - 1;
    ++walk->counts[bucket];
}

struct ValidateWalk
{
    size_t usedBlocks;
    size_t faults;
};

void AllocBlockValidate(void* ptr, size_t size, int used, void* user)
{
    ValidateWalk* walk = (ValidateWalk*)user;
    if (!used)
        return;
    ++walk->usedBlocks;
    if (!AllocationHeader::ValidateRawBlock(ptr, size))
        ++walk->faults;
}
}

template<class LLAllocator>
DynamicHeapAllocator<LLAllocator>::DynamicHeapAllocator(size_t poolIncrementSize, size_t splitLimit, bool useLocking, const char* name)
    : BaseAllocator(name)
    , m_SplitLimit(splitLimit)
    , m_UseLocking(useLocking)
    , m_RequestedPoolSize(poolIncrementSize)
{
    m_ProfilerHeaderInFront = true;
}

template<class LLAllocator>
DynamicHeapAllocator<LLAllocator>::~DynamicHeapAllocator()
{
    HeapLock lock(m_DHAMutex);
    PoolList* lists[2] = { &m_SmallTLSFPools, &m_LargeTLSFPools };
    for (PoolList* list : lists)
    {
        PoolElement* pool = list->first;
        while (pool != nullptr)
        {
            PoolElement* next = pool->next;
            tlsf_destroy(pool->tlsfPool);
            ReturnToSystem(pool->memoryBase, pool->memorySize);
            LLAllocator::Free(pool);
            pool = next;
        }
        list->first = nullptr;
    }
    // Large blocks still held outlive the heap, but no lookup may name it any more.
    for (LargeAllocation* record = m_FirstLargeAllocation; record != nullptr; record = record->next)
        LeaveAddressMap(record->allocation, record->rawSize);
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::EnterAddressMap(const void* start, size_t size)
{
    if (m_AddressTag != 0)
        HeapAddressMap::Enter(start, size, m_AddressTag);
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::LeaveAddressMap(const void* start, size_t size)
{
    if (m_AddressTag != 0)
        HeapAddressMap::Remove(start, size);
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::ReturnToSystem(void* memory, size_t size)
{
    // Before the memory goes back: another allocator may be handed it at once, and neither a
    // lookup nor a remembered profiler header may still name this heap's block there.
    LeaveAddressMap(memory, size);
    MemoryProfiler::ForgetKnownHeaders();
    LLAllocator::Free(memory);
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::MoveToFront(PoolList& list, PoolElement* pool)
{
    if (list.first == pool)
        return;
    HeapLock lock(m_DHAMutex);
    pool->prev->next = pool->next;
    if (pool->next != nullptr)
        pool->next->prev = pool->prev;
    pool->prev = nullptr;
    pool->next = list.first;
    if (list.first != nullptr)
        list.first->prev = pool;
    list.first = pool;
}

template<class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::PoolElement* DynamicHeapAllocator<LLAllocator>::CreatePool(PoolList& list, size_t size)
{
    // Halve the pool on system shortage, but never below what the pool heap can manage.
    size_t poolSize = m_RequestedPoolSize;
    void* memory = nullptr;
    while (poolSize > 2 * size && poolSize >= kTlsfMinimumPoolSize)
    {
        memory = LLAllocator::Malloc(poolSize);
        if (memory != nullptr)
            break;
        poolSize /= 2;
    }
    if (memory == nullptr)
        return nullptr;

    PoolElement* pool = (PoolElement*)LLAllocator::Malloc(sizeof(PoolElement));
    void* tlsfPool = pool != nullptr ? tlsf_create(memory, poolSize) : nullptr;
    if (tlsfPool == nullptr)
    {
        LLAllocator::Free(pool);
        LLAllocator::Free(memory);
        return nullptr;
    }
    pool->prev = nullptr;
    pool->list = &list;
    pool->tlsfPool = tlsfPool;
    pool->memoryBase = memory;
    pool->memorySize = poolSize;
    pool->allocationCount = 0;
    for (int i = 0; i < kCachedClassCount; ++i)
    {
        pool->cachedBlocks[i] = nullptr;
        pool->cachedCount[i] = 0;
    }
    pool->cachedBytes = 0;
    m_TotalReservedMemory += poolSize;

    HeapLock lock(m_DHAMutex);
    CoverAddresses(memory, poolSize);
    EnterAddressMap(memory, poolSize);
    pool->next = list.first;
    if (list.first != nullptr)
        list.first->prev = pool;
    list.first = pool;
    return pool;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::ReleasePool(PoolList& list, PoolElement* pool)
{
    {
        HeapLock lock(m_DHAMutex);
        if (pool->prev != nullptr)
            pool->prev->next = pool->next;
        else
            list.first = pool->next;
        if (pool->next != nullptr)
            pool->next->prev = pool->prev;
    }
    tlsf_destroy(pool->tlsfPool);
    ReturnToSystem(pool->memoryBase, pool->memorySize);
    m_TotalReservedMemory -= pool->memorySize;
    LLAllocator::Free(pool);
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateLarge(size_t rawSize, size_t size, int align)
{
    LargeAllocation* record = (LargeAllocation*)LLAllocator::Malloc(sizeof(LargeAllocation));
    void* raw = record != nullptr ? LLAllocator::Malloc(rawSize) : nullptr;
    if (raw == nullptr)
    {
        LLAllocator::Free(record);
        printf_console("DynamicHeapAllocator out of memory - Could not get memory for large allocation");
        return nullptr;
    }
    record->allocation = raw;
    record->rawSize = rawSize;
    record->size = size;
    record->returnedPtr = AllocationHeader::AddHeaderAndFooter(raw, size, align);
    m_TotalReservedMemory += size;

    HeapLock lock(m_DHAMutex);
    CoverAddresses(raw, rawSize);
    EnterAddressMap(raw, rawSize);
    record->next = m_FirstLargeAllocation;
    m_FirstLargeAllocation = record;
    return record->returnedPtr;
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::Allocate(size_t size, int align)
{
    const size_t rawSize = AllocationHeader::GetRawSize(size, align);
    if (rawSize == 0)
        return nullptr;
    // A heap without locking serves a cached small block here, without the lock object or the
    // pool search, so that the commonest request is a short call.
    if (!m_UseLocking && rawSize <= kCachedBlockSizeMax)
    {
        const size_t classSize = (rawSize + 15) & ~(size_t)15;
        PoolElement* pool = GetPoolList(classSize).first;
        if (pool != nullptr)
        {
            void*& head = pool->cachedBlocks[classSize / 16 - 1];
            if (void* cached = head)
            {
                UnpoisonHeapBlock(cached, sizeof(void*));
                head = *(void**)cached;
                PrefetchCachedBlock(head);
                --pool->cachedCount[classSize / 16 - 1];
                void* raw = AllocationHeader::GetRawPtr(cached);
                const size_t blockSize = tlsf_block_size(raw);
                pool->cachedBytes -= blockSize;
                ++pool->allocationCount;
                UnpoisonHeapBlock(raw, blockSize);
                void* user = AllocationHeader::AddHeaderAndFooter(raw, size, align);
                RegisterAllocation(user);
                return user;
            }
        }
    }
    return AllocateFromPools(size, align, rawSize);
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateFromPools(size_t size, int align, size_t rawSize)
{
    // Small requests take whole classes, so that any cached block of the class fits.
    rawSize = rawSize <= kCachedBlockSizeMax ? (rawSize + 15) & ~(size_t)15 : RoundToListBoundary(rawSize);

    HeapLock lock(m_DHAMutex, std::defer_lock);
    if (m_UseLocking)
        lock.lock();

    PoolList& list = GetPoolList(rawSize);
    void* raw = nullptr;
    PoolElement* servingPool = nullptr;
    if (rawSize <= kCachedBlockSizeMax && list.first != nullptr)
    {
        PoolElement* pool = list.first;
        const int sizeClass = (int)(rawSize / 16) - 1;
        if (void* cached = pool->cachedBlocks[sizeClass])
        {
            UnpoisonHeapBlock(cached, sizeof(void*));
            pool->cachedBlocks[sizeClass] = *(void**)cached;
            PrefetchCachedBlock(pool->cachedBlocks[sizeClass]);
            --pool->cachedCount[sizeClass];
            pool->cachedBytes -= tlsf_block_size(AllocationHeader::GetRawPtr(cached));
            raw = AllocationHeader::GetRawPtr(cached);
            servingPool = pool;
        }
    }
    if (raw == nullptr && list.first != nullptr)
    {
        raw = rawSize <= kCachedBlockSizeMax ? TakeRun(list.first, rawSize) : tlsf_malloc(list.first->tlsfPool, rawSize);
        servingPool = list.first;
    }

    void* user = nullptr;
    if (raw == nullptr && size < m_RequestedPoolSize / 4)
    {
        for (PoolElement* pool = list.first; pool != nullptr; pool = pool->next)
        {
            raw = tlsf_malloc(pool->tlsfPool, rawSize);
            if (raw != nullptr)
            {
                MoveToFront(list, pool);
                servingPool = pool;
                break;
            }
        }
        if (raw == nullptr)
        {
            servingPool = CreatePool(list, size);
            if (servingPool != nullptr)
                raw = tlsf_malloc(servingPool->tlsfPool, rawSize);
        }
    }

    if (raw != nullptr)
    {
        ++servingPool->allocationCount;
        UnpoisonHeapBlock(raw, tlsf_block_size(raw));
        user = AllocationHeader::AddHeaderAndFooter(raw, size, align);
    }
    else
    {
        // A pool made for this request but unable to hold it must not stay empty.
        if (servingPool != nullptr && servingPool->allocationCount == 0)
            ReleasePool(list, servingPool);
        user = AllocateLarge(rawSize, size, align);
        if (user == nullptr)
            return nullptr;
    }

    RegisterAllocation(user);
    return user;
}

template<class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::PoolElement* DynamicHeapAllocator<LLAllocator>::FindPoolFromPtr(const void* ptr) const
{
    for (PoolElement* pool = m_SmallTLSFPools.first; pool != nullptr; pool = pool->next)
        if (pool->Contains(ptr))
            return pool;
    for (PoolElement* pool = m_LargeTLSFPools.first; pool != nullptr; pool = pool->next)
        if (pool->Contains(ptr))
            return pool;
    return nullptr;
}

template<class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::LargeAllocation* DynamicHeapAllocator<LLAllocator>::FindLargeAllocation(const void* ptr, LargeAllocation** previous) const
{
    // Matched by the user pointer, so that a foreign pointer's header is never read.
    LargeAllocation* before = nullptr;
    for (LargeAllocation* record = m_FirstLargeAllocation; record != nullptr; record = record->next)
    {
        if (record->returnedPtr == ptr)
        {
            if (previous != nullptr)
                *previous = before;
            return record;
        }
        before = record;
    }
    return nullptr;
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::TakeRun(PoolElement* pool, size_t classSize)
{
    // A class whose cache is empty gets a run of blocks cut from the pool in one go, within the
    // cache's bounds: a load or a burst of new objects then asks the pool heap once per run.
    // A block of the smallest classes may have no room for the cache's link behind its header.
    if (classSize < kRunClassSizeMin)
        return tlsf_malloc(pool->tlsfPool, classSize);
    const int sizeClass = (int)(classSize / 16) - 1;
    const size_t roomInBytes = pool->memorySize / 16 > pool->cachedBytes ? pool->memorySize / 16 - pool->cachedBytes : 0;
    int count = kRunLength;
    if (count > kCachedBlocksPerClass - pool->cachedCount[sizeClass])
        count = kCachedBlocksPerClass - pool->cachedCount[sizeClass];
    if ((size_t)count > roomInBytes / classSize + 1)
        count = (int)(roomInBytes / classSize) + 1;
    void* blocks[kRunLength];
    const int made = tlsf_malloc_run(pool->tlsfPool, classSize, blocks, count);
    if (made == 0)
        return nullptr;
    for (int i = made - 1; i > 0; --i)
    {
        const size_t blockSize = tlsf_block_size(blocks[i]);
        // Cut from free space, parts of which freed blocks left poisoned: cached, only the part
        // behind the header is.
        UnpoisonHeapBlock(blocks[i], blockSize);
        void* user = AllocationHeader::AddHeaderAndFooter(blocks[i], 0, 16);
        *(void**)user = pool->cachedBlocks[sizeClass];
        pool->cachedBlocks[sizeClass] = user;
        ++pool->cachedCount[sizeClass];
        pool->cachedBytes += blockSize;
        PoisonFreedHeapBlock(user, (const uint8_t*)blocks[i] + blockSize - (const uint8_t*)user);
    }
    return blocks[0];
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::CacheBlock(PoolElement* pool, void* ptr)
{
    const uint8_t* raw = (const uint8_t*)AllocationHeader::GetRawPtr(ptr);
    const size_t blockSize = tlsf_block_size(raw);
    if (blockSize > kCachedBlockSizeMax || blockSize < 16)
        return false;
    // The link goes in the user data, which a block of a few bytes behind its padding lacks room
    // for: past the block's end lies the next block's header.
    if ((const uint8_t*)ptr + sizeof(void*) > raw + blockSize)
        return false;
    // Bounded, so that cached blocks never keep a pool from serving a larger request.
    const int sizeClass = (int)(blockSize / 16) - 1;
    if (pool->cachedCount[sizeClass] >= kCachedBlocksPerClass || pool->cachedBytes + blockSize > pool->memorySize / 16)
        return false;
    *(void**)ptr = pool->cachedBlocks[sizeClass];
    pool->cachedBlocks[sizeClass] = ptr;
    ++pool->cachedCount[sizeClass];
    pool->cachedBytes += blockSize;
    PoisonFreedHeapBlock(ptr, raw + blockSize - (const uint8_t*)ptr);
    return true;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::FlushCachedBlocks(PoolElement* pool)
{
    for (int i = 0; i < kCachedClassCount; ++i)
    {
        void* block = pool->cachedBlocks[i];
        while (block != nullptr)
        {
            UnpoisonHeapBlock(block, sizeof(void*));
            void* next = *(void**)block;
            tlsf_free(pool->tlsfPool, AllocationHeader::GetRawPtr(block));
            block = next;
        }
        pool->cachedBlocks[i] = nullptr;
        pool->cachedCount[i] = 0;
    }
    pool->cachedBytes = 0;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::FlushAllCachedBlocks()
{
    for (PoolElement* pool = m_SmallTLSFPools.first; pool != nullptr; pool = pool->next)
        FlushCachedBlocks(pool);
    for (PoolElement* pool = m_LargeTLSFPools.first; pool != nullptr; pool = pool->next)
        FlushCachedBlocks(pool);
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    // A heap without locking caches a small block of its front small pool here, as
    // DeallocateFromPools would: the pools do not overlap, so that pool is the owner.
    if (!m_UseLocking)
    {
        PoolElement* pool = m_SmallTLSFPools.first;
        if (pool != nullptr && pool->Contains(ptr) && pool->allocationCount > 1 && CacheBlock(pool, ptr))
        {
            --pool->allocationCount;
            RegisterDeallocation(ptr);
            return;
        }
    }
    DeallocateFromPools(ptr);
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::DeallocateFromPools(void* ptr)
{
    HeapLock lock(m_DHAMutex, std::defer_lock);
    if (m_UseLocking)
        lock.lock();

    // The owner is found before any counter changes: a pointer that is not ours leaves the
    // heap exactly as it was.
    PoolElement* pool = FindPoolFromPtr(ptr);
    LargeAllocation* previous = nullptr;
    LargeAllocation* record = pool == nullptr ? FindLargeAllocation(ptr, &previous) : nullptr;
    if (pool == nullptr && record == nullptr)
    {
        ErrorString("Could not find reallocpointer in LargeAllocationlist");
        return;
    }

    RegisterDeallocation(ptr);
    if (pool != nullptr)
    {
        // A block that goes back to the pool heap is poisoned here; a cached one by CacheBlock.
        const size_t userSize = AllocationHeader::GetSize(ptr);
        if (--pool->allocationCount == 0)
        {
            FlushCachedBlocks(pool);
            tlsf_free(pool->tlsfPool, AllocationHeader::GetRawPtr(ptr));
            ReleasePool(*pool->list, pool);
        }
        else if (!CacheBlock(pool, ptr))
        {
            PoisonFreedHeapBlock(ptr, userSize);
            tlsf_free(pool->tlsfPool, AllocationHeader::GetRawPtr(ptr));
        }
        return;
    }

    ReturnToSystem(record->allocation, record->rawSize);
    m_TotalReservedMemory -= record->size;
    {
        HeapLock listLock(m_DHAMutex);
        if (previous != nullptr)
            previous->next = record->next;
        else
            m_FirstLargeAllocation = record->next;
    }
    LLAllocator::Free(record);
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    const size_t newRawSize = AllocationHeader::GetRawSize(size, align);
    if (newRawSize == 0)
        return nullptr;

    HeapLock lock(m_DHAMutex, std::defer_lock);
    if (m_UseLocking)
        lock.lock();

    const size_t oldSize = AllocationHeader::GetSize(ptr);
    const size_t oldPadding = AllocationHeader::GetPadding(ptr);
    const size_t keptSize = oldSize < size ? oldSize : size;
    PoolElement* pool = FindPoolFromPtr(ptr);
    if (pool != nullptr)
    {
        // The block must still cover the kept data behind the old padding, which can exceed the
        // padding a smaller new alignment needs; data and profiler header move after the resize.
        size_t request = oldPadding + AllocationHeader::kHeaderSize + keptSize;
        if (request < newRawSize)
            request = newRawSize;
        RegisterDeallocation(ptr);
        uint8_t* raw = (uint8_t*)tlsf_realloc(pool->tlsfPool, AllocationHeader::GetRawPtr(ptr), request);
        if (raw != nullptr)
        {
            // A block grown in place may take in freed, poisoned neighbours.
            UnpoisonHeapBlock(raw, tlsf_block_size(raw));
            const size_t newPadding = AllocationHeader::GetPaddingFor(raw, align);
            if (newPadding != oldPadding)
                memmove(raw + newPadding + AllocationHeader::kSizeWordSize, raw + oldPadding + AllocationHeader::kSizeWordSize, AllocationHeader::kProfilerHeaderSize + keptSize);
            void* user = AllocationHeader::WriteHeader(raw, newPadding, size);
            RegisterAllocation(user);
            return user;
        }
        RegisterAllocation(ptr);
    }
    if (lock.owns_lock())
        lock.unlock();

    void* moved = Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, ptr, keptSize);
    Deallocate(ptr);
    return moved;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::CoverAddresses(const void* start, size_t size)
{
    // Under the heap's lock; the span only grows, so a reader without the lock can only find
    // it wider than the blocks, never narrower than a block it was handed.
    const uintptr_t low = (uintptr_t)start;
    const uintptr_t end = low + size;
    if (low < m_LowestAddress.load(std::memory_order_relaxed))
        m_LowestAddress.store(low, std::memory_order_release);
    if (end > m_EndAddress.load(std::memory_order_relaxed))
        m_EndAddress.store(end, std::memory_order_release);
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::Contains(const void* ptr) const
{
    const uintptr_t address = (uintptr_t)ptr;
    if (address < m_LowestAddress.load(std::memory_order_acquire) || address >= m_EndAddress.load(std::memory_order_acquire))
        return false;
    HeapLock lock(m_DHAMutex, std::defer_lock);
    if (m_UseLocking || !Thread::CurrentThreadIsMainThread())
        lock.lock();
    return FindPoolFromPtr(ptr) != nullptr || FindLargeAllocation(ptr, nullptr) != nullptr;
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::CheckIntegrity()
{
    HeapLock lock(m_DHAMutex);
    bool sound = true;
    const PoolList* lists[2] = { &m_SmallTLSFPools, &m_LargeTLSFPools };
    for (const PoolList* list : lists)
    {
        for (PoolElement* pool = list->first; pool != nullptr; pool = pool->next)
        {
            if (pool->list != list || tlsf_check_heap(pool->tlsfPool) != 0)
            {
                sound = false;
                continue; // a broken chain is not walked
            }
            ValidateWalk walk = { 0, 0 };
            tlsf_walk_heap(pool->tlsfPool, AllocBlockValidate, &walk);
            // Cached blocks are still used blocks of the pool heap.
            size_t cachedBlocks = 0;
            for (int i = 0; i < kCachedClassCount; ++i)
                cachedBlocks += pool->cachedCount[i];
            if (walk.faults != 0 || walk.usedBlocks != pool->allocationCount + cachedBlocks)
                sound = false;
        }
    }
    for (LargeAllocation* record = m_FirstLargeAllocation; record != nullptr; record = record->next)
    {
        if (AllocationHeader::GetRawPtr(record->returnedPtr) != record->allocation || AllocationHeader::GetSize(record->returnedPtr) != record->size)
            sound = false;
    }
    if (!sound)
    {
        char message[256];
        snprintf(message, sizeof(message), "Heap integrity check failed in %s", m_Name);
        ErrorString(message);
    }
    return sound;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::WalkAllPools(void (*walker)(void*, size_t, int, void*), void* user) const
{
    for (PoolElement* pool = m_SmallTLSFPools.first; pool != nullptr; pool = pool->next)
        tlsf_walk_heap(pool->tlsfPool, walker, user);
    for (PoolElement* pool = m_LargeTLSFPools.first; pool != nullptr; pool = pool->next)
        tlsf_walk_heap(pool->tlsfPool, walker, user);
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::GetFreeBlockCount(int* counts, int bucketCount)
{
    if (counts == nullptr || bucketCount <= 0)
        return;
    HeapLock lock(m_DHAMutex);
    // Cached blocks are free to the heap's users: they are counted as the pool heap's free space.
    FlushAllCachedBlocks();
    memset(counts, 0, sizeof(int) * (size_t)bucketCount);
    BlockCountWalk walk = { counts, bucketCount, 0 };
    WalkAllPools(CountBlock, &walk);
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::GetUsedBlockCount(int* counts, int bucketCount)
{
    if (counts == nullptr || bucketCount <= 0)
        return;
    HeapLock lock(m_DHAMutex);
    FlushAllCachedBlocks();
    BlockCountWalk walk = { counts, bucketCount, 1 };
    WalkAllPools(CountBlock, &walk);
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetPtrSize(const void* ptr) const
{
    return AllocationHeader::GetSize(ptr);
}

template<class LLAllocator>
ProfilerAllocationHeader* DynamicHeapAllocator<LLAllocator>::GetProfilerHeader(const void* ptr) const
{
    return AllocationHeader::GetProfilerHeader(ptr);
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetAllocatedMemorySize() const
{
    HeapLock lock(m_DHAMutex);
    return m_TotalRequestedBytes;
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetAllocatorSizeTotalUsed() const
{
    HeapLock lock(m_DHAMutex);
    return m_TotalRequestedBytes + m_BookKeepingMemoryUsage;
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetReservedSizeTotal() const
{
    HeapLock lock(m_DHAMutex);
    return m_TotalReservedMemory;
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetPeakAllocatedMemorySize() const
{
    HeapLock lock(m_DHAMutex);
    return m_PeakRequestedBytes;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::RegisterAllocation(const void* ptr)
{
    m_TotalRequestedBytes += AllocationHeader::GetSize(ptr);
    m_BookKeepingMemoryUsage += AllocationHeader::kOverheadSize;
    if (m_TotalRequestedBytes > m_PeakRequestedBytes)
        m_PeakRequestedBytes = m_TotalRequestedBytes;
    ++m_NumAllocations;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::RegisterDeallocation(const void* ptr)
{
    m_TotalRequestedBytes -= AllocationHeader::GetSize(ptr);
    m_BookKeepingMemoryUsage -= AllocationHeader::kOverheadSize;
    --m_NumAllocations;
}

template<class LLAllocator>
int DynamicHeapAllocator<LLAllocator>::GetPoolCount(bool smallList) const
{
    HeapLock lock(m_DHAMutex);
    int count = 0;
    for (PoolElement* pool = smallList ? m_SmallTLSFPools.first : m_LargeTLSFPools.first; pool != nullptr; pool = pool->next)
        ++count;
    return count;
}

template<class LLAllocator>
int DynamicHeapAllocator<LLAllocator>::GetLargeAllocationCount() const
{
    HeapLock lock(m_DHAMutex);
    int count = 0;
    for (LargeAllocation* record = m_FirstLargeAllocation; record != nullptr; record = record->next)
        ++count;
    return count;
}

template class DynamicHeapAllocator<LowLevelAllocator>;
