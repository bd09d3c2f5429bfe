// The dynamic heap on its own: pool lists and the split limit, large allocations, pool release,
// move-to-front, the reuse of freed small blocks, ownership, reallocation in place, block histograms, the integrity check, and
// the requests that must not corrupt it (foreign pointers, sizes of 2 GiB and more).
#include "Runtime/Allocator/DynamicHeapAllocator.h"

#include "Runtime/Allocator/HeapPoisoning.h"
#include "Runtime/Allocator/LowLevelAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> Heap;

constexpr size_t kMB = 1024 * 1024;

void Fill(void* ptr, size_t size, uint8_t seed)
{
    for (size_t i = 0; i < size; ++i)
        ((uint8_t*)ptr)[i] = (uint8_t)(seed + i * 13);
}

bool Holds(const void* ptr, size_t size, uint8_t seed)
{
    for (size_t i = 0; i < size; ++i)
        if (((const uint8_t*)ptr)[i] != (uint8_t)(seed + i * 13))
            return false;
    return true;
}
}

TEST(DynamicHeapAllocator, SplitLimitChoosesThePoolList)
{
    struct Case { const char* name; size_t splitLimit; size_t size; int smallPools; int largePools; };
    const Case cases[] = {
        { "small request under limit 1024", 1024, 100, 1, 0 },
        { "large request under limit 1024", 1024, 2000, 0, 1 },
        { "small request under limit 0", 0, 100, 0, 1 },
    };
    for (const Case& c : cases)
    {
        Heap heap(4 * kMB, c.splitLimit, false, "TEST_HEAP");
        void* block = heap.Allocate(c.size, 16);
        ASSERT_NE(block, nullptr) << c.name;
        EXPECT_EQ(heap.GetPoolCount(true), c.smallPools) << c.name;
        EXPECT_EQ(heap.GetPoolCount(false), c.largePools) << c.name;
        heap.Deallocate(block);
    }
}

TEST(DynamicHeapAllocator, QuarterPoolRequestsTryOnlyTheFirstPoolThenGoLarge)
{
    Heap heap(4 * kMB, 0, false, "TEST_HEAP");
    // Without a pool a 1 MB request creates none.
    void* alone = heap.Allocate(kMB, 16);
    EXPECT_EQ(heap.GetPoolCount(false), 0);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 1);
    heap.Deallocate(alone);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 0);

    void* small = heap.Allocate(1000, 16);
    std::vector<void*> blocks;
    while (heap.GetLargeAllocationCount() == 0)
        blocks.push_back(heap.Allocate(kMB, 16));
    // Three fit into the first pool; the fourth becomes a large allocation, no second pool.
    EXPECT_EQ(blocks.size(), 4u);
    EXPECT_EQ(heap.GetPoolCount(false), 1);
    for (void* block : blocks)
        heap.Deallocate(block);
    heap.Deallocate(small);
    EXPECT_EQ(heap.GetPoolCount(false), 0);
    EXPECT_TRUE(heap.CheckIntegrity());
}

TEST(DynamicHeapAllocator, FreeingTheLastBlockReleasesThePool)
{
    Heap heap(4 * kMB, 0, false, "TEST_HEAP");
    void* first = heap.Allocate(5000, 16);
    void* second = heap.Allocate(7000, 16);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 4 * kMB);
    heap.Deallocate(first);
    EXPECT_EQ(heap.GetPoolCount(false), 1);
    heap.Deallocate(second);
    EXPECT_EQ(heap.GetPoolCount(false), 0);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetBookKeepingMemoryUsage(), 0u);
}

TEST(DynamicHeapAllocator, FreedSmallBlocksServeTheNextRequestsButHoldNoPoolOrSpace)
{
    Heap heap(256 * 1024, 0, false, "TEST_HEAP");
    void* keeper = heap.Allocate(2000, 16);
    std::vector<void*> small;
    for (int i = 0; i < 100; ++i)
    {
        small.push_back(heap.Allocate(16 + (size_t)(i % 4) * 16, 16));
        Fill(small.back(), 16, (uint8_t)i);
    }
    for (void* block : small)
        heap.Deallocate(block);
    EXPECT_TRUE(heap.CheckIntegrity());
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 2000u);

    // The block freed last is the first one given out again for its size.
    void* again = heap.Allocate(64, 16);
    EXPECT_EQ(again, small.back());
    Fill(again, 64, 9);
    EXPECT_TRUE(heap.CheckIntegrity());
    heap.Deallocate(again);

    // To a caller of the statistics the freed blocks are free space, merged back into one block.
    int freeCounts[32];
    heap.GetFreeBlockCount(freeCounts, 32);
    int freeTotal = 0;
    for (int count : freeCounts)
        freeTotal += count;
    EXPECT_EQ(freeTotal, 1);
    // And all that space can serve one large request.
    void* large = heap.Allocate(200 * 1024, 16);
    EXPECT_EQ(heap.GetPoolCount(false), 1);
    heap.Deallocate(large);

    // Blocks of no or a few bytes, some behind alignment padding, have no room for the cache's
    // link: they go back to the pool heap, and the heap stays sound.
    for (int i = 0; i < 50; ++i)
        small[(size_t)i] = heap.Allocate((size_t)(i % 3) * 16 + (size_t)(i % 5), i % 2 == 0 ? 16 : 32);
    for (int i = 0; i < 50; ++i)
        heap.Deallocate(small[(size_t)i]);
    EXPECT_TRUE(heap.CheckIntegrity());
    for (int i = 0; i < 50; ++i)
        small[(size_t)i] = heap.Allocate((size_t)(i % 4), 16);
    for (int i = 0; i < 50; ++i)
        heap.Deallocate(small[(size_t)i]);
    EXPECT_TRUE(heap.CheckIntegrity());
    heap.Deallocate(keeper);
    EXPECT_EQ(heap.GetPoolCount(false), 0);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
}

TEST(DynamicHeapAllocator, BurstsOfNewSmallBlocksKeepTheirDataAndAllGoBackWithTheLast)
{
    // New blocks of a class are cut from the pool several at a time; those not yet handed out
    // wait in the class's cache and count as nothing.
    struct Row { const char* name; bool locking; int align; size_t minSize; size_t sizeStep; };
    const Row rows[] = {
        { "one class, main heap", false, 16, 100, 0 },
        { "one class, locking heap", true, 16, 100, 0 },
        { "mixed classes and alignments", false, 32, 40, 24 },
    };
    for (const Row& row : rows)
    {
        Heap heap(256 * 1024, 1024, row.locking, "TEST_HEAP");
        std::vector<void*> blocks;
        std::vector<size_t> sizes;
        size_t total = 0;
        for (int i = 0; i < 600; ++i)
        {
            const size_t size = row.minSize + (size_t)(i % 7) * row.sizeStep;
            void* block = heap.Allocate(size, row.align);
            ASSERT_NE(block, nullptr) << row.name;
            EXPECT_EQ((uintptr_t)block % (uintptr_t)row.align, 0u) << row.name;
            Fill(block, size, (uint8_t)i);
            blocks.push_back(block);
            sizes.push_back(size);
            total += size;
        }
        EXPECT_EQ(heap.GetAllocatedMemorySize(), total) << row.name;
        EXPECT_EQ(heap.GetNumberOfAllocations(), 600) << row.name;
        EXPECT_TRUE(heap.CheckIntegrity()) << row.name;
        for (size_t i = 0; i < blocks.size(); ++i)
            EXPECT_TRUE(Holds(blocks[i], sizes[i], (uint8_t)i)) << row.name << ", block " << i;
        for (size_t i = 0; i < blocks.size(); i += 2)
            heap.Deallocate(blocks[i]);
        for (size_t i = 1; i < blocks.size(); i += 2)
            heap.Deallocate(blocks[i]);
        EXPECT_EQ(heap.GetPoolCount(true), 0) << row.name;
        EXPECT_EQ(heap.GetReservedSizeTotal(), 0u) << row.name;
        EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u) << row.name;
    }
}

TEST(DynamicHeapAllocator, PoolThatServesAfterTheFirstFailedMovesToTheFront)
{
    const size_t poolSize = 64 * 1024;
    const size_t blockSize = 9000; // six per pool
    Heap heap(poolSize, 0, false, "TEST_HEAP");
    std::vector<void*> firstPool;
    firstPool.push_back(heap.Allocate(blockSize, 16));
    while (heap.GetPoolCount(false) == 1)
        firstPool.push_back(heap.Allocate(blockSize, 16));
    void* secondPoolBlock = firstPool.back(); // made the second pool, which is now first
    firstPool.pop_back();
    std::vector<void*> secondPool = { secondPoolBlock };
    while (secondPool.size() < firstPool.size())
        secondPool.push_back(heap.Allocate(blockSize, 16));
    ASSERT_EQ(heap.GetPoolCount(false), 2);

    // Room only in the older pool: it serves and moves to the front.
    void* freedInFirst = firstPool[2];
    heap.Deallocate(freedInFirst);
    void* refill = heap.Allocate(blockSize, 16);
    EXPECT_EQ(refill, freedInFirst);
    EXPECT_EQ(heap.GetPoolCount(false), 2);

    // With room in both, the front pool serves: the older one.
    heap.Deallocate(firstPool[4]);
    heap.Deallocate(secondPool[1]);
    void* next = heap.Allocate(blockSize, 16);
    EXPECT_EQ(next, firstPool[4]);

    heap.Deallocate(next);
    heap.Deallocate(refill);
    for (size_t i = 0; i < firstPool.size(); ++i)
        if (i != 2 && i != 4)
            heap.Deallocate(firstPool[i]);
    for (size_t i = 0; i < secondPool.size(); ++i)
        if (i != 1)
            heap.Deallocate(secondPool[i]);
    EXPECT_EQ(heap.GetPoolCount(false), 0);
}

TEST(DynamicHeapAllocator, ContainsAnyAddressInAPoolButALargeBlockOnlyAtItsPointer)
{
    Heap heap(4 * kMB, 0, false, "TEST_HEAP");
    uint8_t* small = (uint8_t*)heap.Allocate(100, 16);
    uint8_t* large = (uint8_t*)heap.Allocate(5 * kMB, 16); // larger than a pool
    EXPECT_TRUE(heap.Contains(small));
    EXPECT_TRUE(heap.Contains(small + 50));
    EXPECT_TRUE(heap.Contains(small + 100000)); // unallocated, but inside the pool
    EXPECT_TRUE(heap.Contains(large));
    EXPECT_FALSE(heap.Contains(large + 16));
    int local = 0;
    EXPECT_FALSE(heap.Contains(&local));
    heap.Deallocate(large);
    heap.Deallocate(small);
    EXPECT_FALSE(heap.Contains(small));
}

TEST(DynamicHeapAllocator, ReallocateGrowsInPlaceAndMovesDataWhenThePaddingChanges)
{
    Heap heap(4 * kMB, 0, false, "TEST_HEAP");
    void* block = heap.Allocate(1000, 16);
    void* neighbour = heap.Allocate(1000, 16);
    void* guard = heap.Allocate(100, 16);
    Fill(block, 1000, 3);
    heap.Deallocate(neighbour);
    void* grown = heap.Reallocate(block, 1800, 16);
    EXPECT_EQ(grown, block);
    EXPECT_EQ(heap.GetPtrSize(grown), 1800u);
    EXPECT_TRUE(Holds(grown, 1000, 3));

    // A new alignment changes the padding: the data moves with it.
    struct Case { const char* name; int align; size_t size; };
    const Case cases[] = { { "to 256", 256, 1800 }, { "to 4096, growing", 4096, 3000 }, { "back to 16, shrinking", 16, 700 }, { "to 48", 48, 700 } };
    size_t kept = 1000;
    void* current = grown;
    for (const Case& c : cases)
    {
        current = heap.Reallocate(current, c.size, c.align);
        ASSERT_NE(current, nullptr) << c.name;
        EXPECT_EQ((uintptr_t)current % (uintptr_t)c.align, 0u) << c.name;
        EXPECT_EQ(heap.GetPtrSize(current), c.size) << c.name;
        kept = kept < c.size ? kept : c.size;
        EXPECT_TRUE(Holds(current, kept, 3)) << c.name;
        EXPECT_TRUE(heap.CheckIntegrity()) << c.name;
    }
    heap.Deallocate(current);
    heap.Deallocate(guard);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
}

TEST(DynamicHeapAllocator, ReallocateOfALargeAllocationMovesIt)
{
    Heap heap(4 * kMB, 0, false, "TEST_HEAP");
    void* large = heap.Allocate(2 * kMB, 16);
    Fill(large, 4096, 9);
    void* smaller = heap.Reallocate(large, 4096, 16);
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 0);
    EXPECT_TRUE(Holds(smaller, 4096, 9));
    heap.Deallocate(smaller);
}

TEST(DynamicHeapAllocator, UsedCountsAccumulateWhileFreeCountsStartFromZero)
{
    Heap heap(4 * kMB, 0, false, "TEST_HEAP");
    void* blocks[3] = { heap.Allocate(100, 16), heap.Allocate(1000, 16), heap.Allocate(10000, 16) };
    int used[32] = {};
    heap.GetUsedBlockCount(used, 32);
    int usedTotal = 0;
    for (int count : used)
        usedTotal += count;
    EXPECT_EQ(usedTotal, 3);
    heap.GetUsedBlockCount(used, 32);
    usedTotal = 0;
    for (int count : used)
        usedTotal += count;
    EXPECT_EQ(usedTotal, 6);

    int freeCounts[32];
    memset(freeCounts, 0x7f, sizeof(freeCounts));
    heap.GetFreeBlockCount(freeCounts, 32);
    int freeTotal = 0;
    for (int count : freeCounts)
        freeTotal += count;
    EXPECT_EQ(freeTotal, 1); // the rest of the pool
    EXPECT_EQ(freeCounts[21], 1); // about 4 MB: floor(log2) is 21
    for (void* block : blocks)
        heap.Deallocate(block);
}

TEST(DynamicHeapAllocator, DeallocateOfAForeignPointerLeavesTheHeapAsItWas)
{
    Heap heap(4 * kMB, 0, false, "TEST_HEAP");
    Heap other(4 * kMB, 0, false, "OTHER_HEAP");
    void* own = heap.Allocate(500, 16);
    void* foreign = other.Allocate(700, 16); // a valid header, but not this heap's block
    const size_t allocated = heap.GetAllocatedMemorySize();
    const size_t bookkeeping = heap.GetBookKeepingMemoryUsage();
    const int count = heap.GetNumberOfAllocations();

    heap.Deallocate(foreign);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), allocated);
    EXPECT_EQ(heap.GetBookKeepingMemoryUsage(), bookkeeping);
    EXPECT_EQ(heap.GetNumberOfAllocations(), count);
    EXPECT_TRUE(heap.CheckIntegrity());
    EXPECT_TRUE(other.Contains(foreign));
    EXPECT_EQ(other.GetPtrSize(foreign), 700u);

    other.Deallocate(foreign);
    heap.Deallocate(own);
}

TEST(DynamicHeapAllocator, RequestsOfTwoGiBAndMoreKeepTheirSize)
{
    Heap heap(4 * kMB, 0, false, "TEST_HEAP");
    const size_t sizes[] = { ((size_t)1 << 31) + 24, ((size_t)1 << 32) + 16 };
    for (size_t size : sizes)
    {
        uint8_t* block = (uint8_t*)heap.Allocate(size, 64);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(heap.GetPtrSize(block), size);
        EXPECT_EQ(heap.GetAllocatedMemorySize(), size);
        block[0] = 1;
        block[size - 1] = 2;
        EXPECT_TRUE(heap.Contains(block));
        EXPECT_TRUE(heap.CheckIntegrity());
        heap.Deallocate(block);
        EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    }
    // Sizes whose header arithmetic would wrap are refused.
    EXPECT_EQ(heap.Allocate(SIZE_MAX - 8, 16), nullptr);
    EXPECT_EQ(heap.Allocate(SIZE_MAX / 2, 16), nullptr);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
}

TEST(DynamicHeapAllocator, IntegrityCheckFindsAnOverwrittenNeighbour)
{
    Heap heap(4 * kMB, 0, false, "TEST_HEAP");
    uint8_t* first = (uint8_t*)heap.Allocate(200, 16);
    uint8_t* second = (uint8_t*)heap.Allocate(200, 16);
    ASSERT_TRUE(heap.CheckIntegrity());
    // Overrun the first block up to the start of the second's user data.
    const size_t span = (size_t)(second - first);
    std::vector<uint8_t> saved(first + 200, first + span);
    memset(first + 200, 0xee, span - 200);
    EXPECT_FALSE(heap.CheckIntegrity());
    memcpy(first + 200, saved.data(), saved.size());
    EXPECT_TRUE(heap.CheckIntegrity());
    heap.Deallocate(second);
    heap.Deallocate(first);
}

TEST(DynamicHeapAllocator, AlignmentsOffTheEightByteGridKeepTheHeaderIntact)
{
    // The manager always passes multiples of 16; a direct caller may not.
    Heap heap(4 * kMB, 0, false, "TEST_HEAP");
    const int alignments[] = { 0, 1, 2, 3, 7, 12, 20, 24, 40, 100 };
    std::vector<void*> blocks;
    for (int align : alignments)
    {
        for (size_t size : { 1, 17, 333 })
        {
            void* block = heap.Allocate(size, align);
            ASSERT_NE(block, nullptr) << align;
            EXPECT_EQ(heap.GetPtrSize(block), size) << align;
            EXPECT_EQ((uintptr_t)block % 8, 0u) << align;
            blocks.push_back(block);
        }
    }
    EXPECT_TRUE(heap.CheckIntegrity());
    for (void* block : blocks)
        heap.Deallocate(block);
    EXPECT_EQ(heap.GetPoolCount(false), 0);
}

// Under the address sanitizer (clang) a freed block is poisoned, whether it went back to the pool
// heap or into the small-block cache, and is clear again once handed out; elsewhere nothing is
// marked. Reads through a stale pointer are then reported by the sanitizer itself.
TEST(DynamicHeapAllocator, FreedBlocksArePoisonedUnderTheSanitizerUntilHandedOutAgain)
{
    struct Case { const char* name; size_t size; };
    const Case cases[] = {
        { "cached small block", 48 },
        { "block back to the pool heap", 3000 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Heap heap(4 * kMB, 0, false, "TEST_HEAP");
        void* keep = heap.Allocate(c.size, 16);
        void* freed = heap.Allocate(c.size, 16);
        Fill(freed, c.size, 7);
        EXPECT_FALSE(IsHeapAddressPoisoned(freed));
        heap.Deallocate(freed);
        EXPECT_EQ(IsHeapAddressPoisoned(freed), KORVA_HEAP_POISONING != 0);
        EXPECT_EQ(IsHeapAddressPoisoned((const uint8_t*)freed + c.size - 1), KORVA_HEAP_POISONING != 0);
        void* again = heap.Allocate(c.size, 16);
        EXPECT_EQ(again, freed);
        EXPECT_FALSE(IsHeapAddressPoisoned(again));
        EXPECT_FALSE(IsHeapAddressPoisoned((const uint8_t*)again + c.size - 1));
        Fill(again, c.size, 9);
        EXPECT_TRUE(Holds(again, c.size, 9));
        heap.Deallocate(again);
        heap.Deallocate(keep);
    }
}
