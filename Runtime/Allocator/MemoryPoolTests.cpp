// Fixed-size block pools: bubble capacity and growth, last-freed-first reuse, refused requests
// and set-ups, preallocation with automatic bubbles off, the registry of static pools, memset32.
#include "Runtime/Allocator/MemoryPool.h"

#include "Runtime/Allocator/AllocatorTestLog.h"
#include "Runtime/Allocator/HeapPoisoning.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace
{
// Tests the pools from outside, through block addresses, bubble counts and the memory counted
// under kMemPoolAlloc. The suite set-up starts the memory manager, which the byte counts and the
// pools' own allocations go through. Those counts are not tied to one pool, so tests take a
// reading first and compare against it later. Most pools live on the test's stack and return their
// bubbles when they go out of scope; the registry test makes its pools with KORVA_NEW, because
// StaticDestroy deletes them.
class MemoryPoolTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { MemoryManager::StaticInitialize(); }
    size_t PoolBytes() const { return GetMemoryManager().GetAllocatedMemory(kMemPoolAlloc); }
};
}

TEST_F(MemoryPoolTest, BubbleHoldsWholeBlocksAndTheNextOneTakesANewBubble)
{
    MemoryPool pool(true, "Test", 24, 4096, kMemPoolAlloc);
    EXPECT_EQ(pool.GetBlocksPerBubble(), 170);
    // Read after construction but before the first Allocate, since a pool takes no bubble until a
    // block is asked for.
    const size_t bytesBefore = PoolBytes();
    std::set<uint8_t*> blocks;
    uint8_t* previous = nullptr;
    for (int i = 0; i < 170; ++i)
    {
        uint8_t* block = (uint8_t*)pool.Allocate();
        ASSERT_NE(block, nullptr);
        // A new bubble hands its blocks out in address order.
        if (previous != nullptr)
        {
            EXPECT_EQ(block, previous + 24) << i;
        }
        previous = block;
        blocks.insert(block);
        // Overwrites the whole block, link included. That is allowed because Allocate has already
        // read the link, and it would damage the list if a live block still overlapped a free one.
        memset(block, 0xee, 24);
    }
    EXPECT_EQ(pool.GetBubbleCount(), 1);
    // The bubble and the array that lists it.
    EXPECT_GE(PoolBytes(), bytesBefore + 4096 + sizeof(void*));
    // The 64 bytes leave room for the bubble array to reserve more than the one pointer it needs.
    EXPECT_LE(PoolBytes(), bytesBefore + 4096 + 64);
    uint8_t* fromSecondBubble = (uint8_t*)pool.Allocate();
    EXPECT_EQ(pool.GetBubbleCount(), 2);
    EXPECT_EQ(blocks.count(fromSecondBubble), 0u);

    pool.DeallocateAll();
    EXPECT_EQ(pool.GetBubbleCount(), 0);
    EXPECT_EQ(PoolBytes(), bytesBefore) << "the bubbles and the bubble array are freed";
}

TEST_F(MemoryPoolTest, SmallBlocksStillHoldTheLink)
{
    // The 4 is raised to the size of a link, 8 bytes, so the 64-byte bubble holds 8 blocks and not
    // 16.
    MemoryPool pool(false, "Test", 4, 64, kMemPoolAlloc);
    EXPECT_EQ(pool.GetBlockSize(), 8);
    EXPECT_EQ(pool.GetBlocksPerBubble(), 8);
    uint8_t* first = (uint8_t*)pool.Allocate();
    uint8_t* second = (uint8_t*)pool.Allocate();
    EXPECT_EQ(second, first + 8);

    // A size off the pointer grid: blocks are 12 bytes apart and the list still works.
    MemoryPool oddPool(false, "Test", 12, 120, kMemPoolAlloc);
    // Ten 12-byte blocks fit in 120 bytes, so 25 blocks take three bubbles and leave 5 free. The
    // second round reuses the freed blocks, and the count stays at 3.
    std::vector<void*> oddBlocks;
    for (int i = 0; i < 25; ++i)
        oddBlocks.push_back(oddPool.Allocate());
    for (void* block : oddBlocks)
        oddPool.Deallocate(block);
    for (int i = 0; i < 25; ++i)
        EXPECT_NE(oddPool.Allocate(), nullptr);
    EXPECT_EQ(oddPool.GetBubbleCount(), 3);
}

TEST_F(MemoryPoolTest, BlockFreedLastIsHandedOutNext)
{
    MemoryPool pool(false, "Test", 32, 1024, kMemPoolAlloc);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    // After both frees the list runs c, a, then the fourth block of the bubble. The last Allocate
    // therefore gets that fourth block, while b is still in use.
    pool.Deallocate(a);
    pool.Deallocate(c);
    EXPECT_EQ(pool.Allocate(), c);
    EXPECT_EQ(pool.Allocate(), a);
    pool.Deallocate(nullptr);
    EXPECT_NE(pool.Allocate(), b);
}

TEST_F(MemoryPoolTest, RequestLargerThanTheBlockIsRefusedWithoutTouchingTheList)
{
    MemoryPool pool(false, "Test", 16, 256, kMemPoolAlloc);
    void* head = pool.Allocate();
    // Puts a known block at the head, so that the 16-byte request after the refusal shows whether
    // the list was changed.
    pool.Deallocate(head);
    AllocatorTestLog log;
    EXPECT_EQ(pool.Allocate(17), nullptr);
    EXPECT_TRUE(log.Contains("requested larger amount than block size! requested: 17, blocksize: 16"));
    EXPECT_EQ(pool.Allocate(16), head);
}

TEST_F(MemoryPoolTest, WithoutAutomaticBubblesOnlyPreallocatedMemoryServes)
{
    MemoryPool pool(false, "Test", 64, 1024, kMemPoolAlloc);
    pool.SetAllocateMemoryAutomatically(false);
    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 0);

    // 2,500 bytes over 1,024-byte bubbles: quotient 2, three bubbles.
    EXPECT_EQ(pool.PreallocateMemory(2500), 2);
    EXPECT_EQ(pool.GetBubbleCount(), 3);
    EXPECT_FALSE(pool.GetAllocateMemoryAutomatically());
    // Three bubbles of 16 blocks serve 48 requests. The 49th fails because PreallocateMemory put
    // the automatic setting back to off.
    for (int i = 0; i < 48; ++i)
        ASSERT_NE(pool.Allocate(), nullptr) << i;
    EXPECT_EQ(pool.Allocate(), nullptr);
    // -5000 / 1024 truncates to -4, so the loop in PreallocateMemory never runs and no bubble is
    // added.
    EXPECT_EQ(pool.PreallocateMemory(-5000), -4);
    EXPECT_EQ(pool.GetBubbleCount(), 3);
}

TEST_F(MemoryPoolTest, ResetForgetsTheFreeListButKeepsTheBubbles)
{
    MemoryPool pool(false, "Test", 64, 1024, kMemPoolAlloc);
    void* block = pool.Allocate();
    pool.Reset();
    EXPECT_EQ(pool.GetBubbleCount(), 1);
    // The first bubble still has 15 blocks never handed out, but with the list forgotten the pool
    // has to take a second bubble.
    EXPECT_NE(pool.Allocate(), block);
    EXPECT_EQ(pool.GetBubbleCount(), 2);
}

TEST_F(MemoryPoolTest, BubbleSmallerThanABlockIsRefused)
{
    AllocatorTestLog log;
    const size_t bytesBefore = PoolBytes();
    MemoryPool pool(false, "Test", 256, 100, kMemPoolAlloc);
    EXPECT_TRUE(log.Contains("Memory pool refused"));
    EXPECT_EQ(pool.GetBlocksPerBubble(), 0);
    EXPECT_EQ(pool.Allocate(), nullptr);
    // Returns before dividing by the bubble capacity, which is zero here.
    EXPECT_EQ(pool.PreallocateMemory(10000), 0);
    pool.AllocNewBubble();
    EXPECT_EQ(pool.GetBubbleCount(), 0);
    EXPECT_EQ(PoolBytes(), bytesBefore);
}

TEST_F(MemoryPoolTest, StaticPoolsAreDestroyedWithTheRegistry)
{
    // Needs a process in which no registry is alive: a GetSharedPool call without a later
    // StaticDestroy would fail the test here.
    ASSERT_EQ(MemoryPool::s_MemoryPools, nullptr);
    const size_t bytesBefore = PoolBytes();
    const int countBefore = GetMemoryManager().GetAllocCount(kMemPoolAlloc);
    MemoryPool::StaticInitialize();
    ASSERT_NE(MemoryPool::s_MemoryPools, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        MemoryPool* pool = KORVA_NEW(MemoryPool, kMemPoolAlloc)(false, "Static", 32 + 16 * i, 4096, kMemPoolAlloc);
        // Makes each pool, of 32, 48 and 64 bytes, own a bubble, so the byte check below also
        // covers what the pool destructors give back.
        pool->Allocate();
        MemoryPool::RegisterStaticMemoryPool(pool);
    }
    EXPECT_EQ(MemoryPool::s_MemoryPools->size(), 3u);
    MemoryPool::StaticDestroy();
    EXPECT_EQ(MemoryPool::s_MemoryPools, nullptr);
    EXPECT_EQ(PoolBytes(), bytesBefore);
    EXPECT_EQ(GetMemoryManager().GetAllocCount(kMemPoolAlloc), countBefore);

    // Before the registry exists a registration is reported and ignored.
    AllocatorTestLog log;
    // This pool is on the stack, so it must not end up in a list whose pools StaticDestroy
    // deletes.
    MemoryPool unregistered(false, "Static", 32, 4096, kMemPoolAlloc);
    MemoryPool::RegisterStaticMemoryPool(&unregistered);
    EXPECT_TRUE(log.Contains("registered before the pool registry exists"));
}

TEST(MemorySet32, RepeatsTheWordAndContinuesThePatternInTheTail)
{
    struct Case { const char* name; size_t byteCount; };
    const Case cases[] = { { "empty", 0 }, { "tail only", 3 }, { "one word", 4 }, { "word and two bytes", 6 }, { "many words", 64 }, { "many and three", 67 } };
    // Four different bytes, so a shifted or swapped byte shows. The expected pattern is read from
    // memory and holds for either byte order.
    const uint32_t value = 0x11223344;
    const uint8_t* pattern = (const uint8_t*)&value;
    for (const Case& c : cases)
    {
        // The longest case writes bytes 1 to 67, which leaves byte 68 as the guard checked after
        // the fill.
        uint8_t bytes[80];
        memset(bytes, 0xab, sizeof(bytes));
        memset32(bytes + 1, value, c.byteCount); // off the word grid on purpose
        EXPECT_EQ(bytes[0], 0xab) << c.name;
        for (size_t i = 0; i < c.byteCount; ++i)
            ASSERT_EQ(bytes[1 + i], pattern[i % 4]) << c.name << " byte " << i;
        EXPECT_EQ(bytes[1 + c.byteCount], 0xab) << c.name;
    }
}

// Under the address sanitizer (clang) a block given back is poisoned, its link included, and
// clear again once handed out; elsewhere nothing is marked.
TEST_F(MemoryPoolTest, FreedBlocksArePoisonedUnderTheSanitizerUntilHandedOutAgain)
{
    MemoryPool pool(false, "Test", 24, 4096, kMemPoolAlloc);
    void* block = pool.Allocate();
    // Stays in use as the control: freeing its neighbour must not mark it.
    void* other = pool.Allocate();
    pool.Deallocate(block);
    EXPECT_EQ(IsHeapAddressPoisoned(block), KORVA_HEAP_POISONING != 0);
    // Byte 23 is the block's last, so the mark must cover the whole block and not just the link.
    EXPECT_EQ(IsHeapAddressPoisoned((const uint8_t*)block + 23), KORVA_HEAP_POISONING != 0);
    EXPECT_FALSE(IsHeapAddressPoisoned(other));
    EXPECT_EQ(pool.Allocate(), block);
    EXPECT_FALSE(IsHeapAddressPoisoned(block));
    // Writes all 24 bytes, which the sanitizer would report if part of the mark were left.
    memset(block, 0xAB, 24);
    pool.Deallocate(block);
    pool.Deallocate(other);
}
