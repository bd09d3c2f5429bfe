// The segregated-fit pool heap: creation limits, merging of free neighbours, growth in place and
// the structure check.
#include "Runtime/Allocator/tlsf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace
{
// Totals of one pass over the pool's blocks. Record fills them through the walker's user pointer,
// and largestFree stays 0 when the pass meets no free block.
struct Walk
{
    int freeBlocks = 0;
    int usedBlocks = 0;
    size_t largestFree = 0;
};

// Has the tlsf_walker signature. The data pointer is ignored, as the tests compare counts and
// sizes, not addresses.
void Record(void*, size_t size, int used, void* user)
{
    Walk* walk = (Walk*)user;
    if (used)
        ++walk->usedBlocks;
    else
    {
        ++walk->freeBlocks;
        if (size > walk->largestFree)
            walk->largestFree = size;
    }
}

// Gives each test a fresh heap in memory the fixture owns. The heap's control structure lies
// inside m_Memory, so the vector must not be resized or reassigned once SetUp has created the
// heap. Its 64-bit elements keep the start of the pool aligned to eight bytes.
class TlsfPool : public testing::Test
{
protected:
    // 262144 bytes, held as 32768 words. Less the overhead of 6552, a fresh pool offers 255592
    // bytes as one free block.
    static constexpr size_t kPoolBytes = 256 * 1024;
    void SetUp() override
    {
        m_Memory.resize(kPoolBytes / 8);
        m_Heap = tlsf_create(m_Memory.data(), kPoolBytes);
        ASSERT_NE(m_Heap, nullptr);
    }
    Walk WalkHeap()
    {
        Walk walk;
        tlsf_walk_heap(m_Heap, Record, &walk);
        return walk;
    }

    std::vector<uint64_t> m_Memory;
    tlsf_t m_Heap = nullptr;
};
}

// The minimum of 6576 is the overhead of 6552 plus one smallest block of 24, so 6568 bytes cannot
// hold even that block.
TEST(Tlsf, PoolBelowTheMinimumIsRefused)
{
    std::vector<uint64_t> memory(kTlsfMinimumPoolSize / 8);
    EXPECT_EQ(tlsf_create(memory.data(), kTlsfMinimumPoolSize - 8), nullptr);
    tlsf_t heap = tlsf_create(memory.data(), kTlsfMinimumPoolSize);
    ASSERT_NE(heap, nullptr);
    void* block = tlsf_malloc(heap, kTlsfMinimumBlockSize);
    EXPECT_NE(block, nullptr);
    // The one block of this pool is already taken, so even the smallest request must fail and
    // leave the structure intact.
    EXPECT_EQ(tlsf_malloc(heap, 8), nullptr);
    EXPECT_EQ(tlsf_check_heap(heap), 0);
}

TEST(Tlsf, PoolOfTwoToThe32UsableBytesIsRefused)
{
    // Address space only: a refused pool is never written, an accepted one only at its ends.
    const size_t kReserved = ((size_t)1 << 32) + 2 * kTlsfPoolOverhead;
    // The mapping has to cover the largest row, 2^32 + 8 usable bytes plus one overhead.
    // MAP_NORESERVE keeps the system from setting swap space aside for these four gigabytes.
    void* memory = mmap(nullptr, kReserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    struct Row { const char* name; size_t usable; bool accepted; };
    const Row rows[] = {
        { "the largest block below 2^32", ((size_t)1 << 32) - 8, true },
        { "exactly 2^32", (size_t)1 << 32, false },
        { "past 2^32", ((size_t)1 << 32) + 8, false },
    };
    for (const Row& row : rows)
    {
        // Captured afresh for each row, so a refusal message from one row cannot satisfy the next.
        testing::internal::CaptureStdout();
        tlsf_t heap = tlsf_create(memory, row.usable + kTlsfPoolOverhead);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(heap != nullptr, row.accepted) << row.name;
        if (heap != nullptr)
            EXPECT_EQ(tlsf_check_heap(heap), 0) << row.name;
        else
            EXPECT_NE(output.find("tlsf_create: Pool size must be at least 6576 bytes."), std::string::npos) << row.name;
    }
    munmap(memory, kReserved);
}

// Frees the outer two blocks first, so that freeing the middle one must merge in both directions
// at once.
TEST_F(TlsfPool, FreedNeighboursMergeBackIntoOneBlock)
{
    const size_t whole = WalkHeap().largestFree;
    EXPECT_EQ(whole, kPoolBytes - kTlsfPoolOverhead);
    void* a = tlsf_malloc(m_Heap, 1000);
    void* b = tlsf_malloc(m_Heap, 2000);
    void* c = tlsf_malloc(m_Heap, 3000);
    EXPECT_EQ(WalkHeap().usedBlocks, 3);
    tlsf_free(m_Heap, a);
    tlsf_free(m_Heap, c);
    // The two are a on its own, and c already merged with the rest of the pool behind it. b still
    // separates them.
    EXPECT_EQ(WalkHeap().freeBlocks, 2);
    tlsf_free(m_Heap, b);
    const Walk after = WalkHeap();
    EXPECT_EQ(after.freeBlocks, 1);
    EXPECT_EQ(after.largestFree, whole);
    EXPECT_EQ(tlsf_check_heap(m_Heap), 0);
}

TEST_F(TlsfPool, RunCutsDisjointBlocksThatEachFreeOnTheirOwn)
{
    const size_t whole = WalkHeap().largestFree;
    // A hole of three blocks' room before the rest of the pool: the run takes a block that
    // holds all of it, not the first that holds one.
    void* before = tlsf_malloc(m_Heap, 3 * 104);
    // Keeps the freed hole from merging with the rest of the pool. The hole then has 312 bytes,
    // enough for one block of 104 but far short of the 1664 that 16 such blocks need for data
    // alone.
    void* fence = tlsf_malloc(m_Heap, 64);
    tlsf_free(m_Heap, before);
    void* blocks[16] = {};
    ASSERT_EQ(tlsf_malloc_run(m_Heap, 100, blocks, 16), 16);
    std::vector<uint8_t*> sorted;
    for (void* block : blocks)
    {
        ASSERT_NE(block, nullptr);
        EXPECT_GE(tlsf_block_size(block), 100u);
        // Writes the whole size the block claims. If it claimed too much, the fill would run over
        // a neighbour's size word or data, for the structure check below to notice.
        memset(block, 0xab, tlsf_block_size(block));
        sorted.push_back((uint8_t*)block);
    }
    // The order in which the run fills the array is not relied on; sorted by address, each block
    // needs comparing just with the one before it.
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
        EXPECT_GE(sorted[i], sorted[i - 1] + tlsf_block_size(sorted[i - 1])) << "block " << i << " overlaps the one before";
    EXPECT_EQ(tlsf_check_heap(m_Heap), 0);
    // The 16 blocks of the run and the fence.
    EXPECT_EQ(WalkHeap().usedBlocks, 17);

    // Freed in an order unlike the cut, they merge back with the rest of the pool.
    const int order[16] = { 5, 0, 15, 7, 1, 14, 2, 13, 3, 12, 4, 11, 6, 10, 8, 9 };
    for (int i : order)
        tlsf_free(m_Heap, blocks[i]);
    // Freed last, as it stands between the hole and the rest of the pool; the single free block
    // expected below cannot form before this.
    tlsf_free(m_Heap, fence);
    EXPECT_EQ(tlsf_check_heap(m_Heap), 0);
    const Walk after = WalkHeap();
    EXPECT_EQ(after.freeBlocks, 1);
    EXPECT_EQ(after.largestFree, whole);
}

TEST_F(TlsfPool, RunInAFullPoolMakesWhatFitsOrNothing)
{
    std::vector<void*> filler;
    while (void* block = tlsf_malloc(m_Heap, 4096))
        filler.push_back(block);
    // What is left holds fewer blocks than asked for, or none.
    void* blocks[16] = {};
    const int made = tlsf_malloc_run(m_Heap, 512, blocks, 16);
    // Sixteen blocks of 512 need at least 8192 bytes in one free block, twice the request that has
    // just failed.
    EXPECT_LT(made, 16);
    for (int i = 0; i < made; ++i)
        EXPECT_NE(blocks[i], nullptr);
    EXPECT_EQ(tlsf_check_heap(m_Heap), 0);
    // Uses up whatever still holds a block. The loop ends because each successful round takes at
    // least one block and none is given back.
    while (tlsf_malloc_run(m_Heap, 512, blocks, 16) > 0)
    {
    }
    EXPECT_EQ(tlsf_malloc_run(m_Heap, 512, blocks, 16), 0);
    EXPECT_EQ(tlsf_malloc_run(m_Heap, 0, blocks, 16), 0);
    EXPECT_EQ(tlsf_check_heap(m_Heap), 0);
}

// The request is rounded up to a multiple of eight, then raised to 24 if smaller: 1 gives 24, 25
// gives 32 and 1001 gives 1008.
TEST_F(TlsfPool, RequestsAreRoundedToEightBytesWithAMinimum)
{
    struct Case { size_t request; size_t expected; };
    const Case cases[] = { { 1, 24 }, { 24, 24 }, { 25, 32 }, { 1001, 1008 } };
    for (const Case& c : cases)
    {
        void* block = tlsf_malloc(m_Heap, c.request);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ((uintptr_t)block % 8, 0u);
        EXPECT_GE(tlsf_block_size(block), c.expected) << c.request;
        // A block may come out slightly larger than asked, when what would be left over is too
        // small to stand as a block. Up to 31 bytes more are accepted.
        EXPECT_LT(tlsf_block_size(block), c.expected + 32) << c.request;
        tlsf_free(m_Heap, block);
    }
    EXPECT_EQ(tlsf_malloc(m_Heap, 0), nullptr);
    EXPECT_EQ(tlsf_malloc(m_Heap, (size_t)1 << 32), nullptr);
}

TEST_F(TlsfPool, ReallocGrowsIntoAFreeNextBlockAndKeepsData)
{
    uint8_t* a = (uint8_t*)tlsf_malloc(m_Heap, 512);
    void* b = tlsf_malloc(m_Heap, 512);
    // A used block behind b, so that a can grow by b's room and no further.
    void* c = tlsf_malloc(m_Heap, 64);
    for (int i = 0; i < 512; ++i)
        a[i] = (uint8_t)i;
    tlsf_free(m_Heap, b);
    // Once b is free, a and b together offer 512 + 8 + 512 = 1032 bytes, counting b's size word.
    // That covers 900 but not the 4000 asked for next.
    EXPECT_EQ(tlsf_realloc(m_Heap, a, 900), a);
    // No room behind it any more: the block moves.
    uint8_t* moved = (uint8_t*)tlsf_realloc(m_Heap, a, 4000);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(moved[i], (uint8_t)i);
    // Resizing to zero frees the block and answers null. The single free block counted below shows
    // that it was given back.
    EXPECT_EQ(tlsf_realloc(m_Heap, moved, 0), nullptr);
    tlsf_free(m_Heap, c);
    EXPECT_EQ(WalkHeap().freeBlocks, 1);
    EXPECT_EQ(tlsf_check_heap(m_Heap), 0);
}

TEST_F(TlsfPool, RandomUseKeepsTheStructureSound)
{
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::vector<void*> live;
    for (int step = 0; step < 20000; ++step)
    {
        // About two steps in three allocate, so the pool fills up and failed allocations become
        // part of the exercise; they are just not recorded as live.
        if (live.empty() || random() % 3 != 0)
        {
            void* block = tlsf_malloc(m_Heap, 1 + random() % 3000);
            if (block != nullptr)
                live.push_back(block);
        }
        else
        {
            const size_t index = random() % live.size();
            tlsf_free(m_Heap, live[index]);
            // Fills the gap with the last pointer, which avoids shifting the rest; the order of
            // live blocks does not matter here.
            live[index] = live.back();
            live.pop_back();
        }
        if (step % 1000 == 0)
        {
            ASSERT_EQ(tlsf_check_heap(m_Heap), 0) << step;
        }
    }
    for (void* block : live)
        tlsf_free(m_Heap, block);
    EXPECT_EQ(tlsf_check_heap(m_Heap), 0);
    EXPECT_EQ(WalkHeap().freeBlocks, 1);
}

// Damages one size word on purpose, to show that the check reports faults and does not merely
// return 0.
TEST_F(TlsfPool, CheckFindsABrokenSizeWord)
{
    void* a = tlsf_malloc(m_Heap, 100);
    void* b = tlsf_malloc(m_Heap, 100);
    tlsf_free(m_Heap, a);
    ASSERT_EQ(tlsf_check_heap(m_Heap), 0);
    // The size word of b sits in the eight bytes before it.
    size_t* sizeWord = (size_t*)b - 1;
    // Adding 64 changes the size but leaves the two low flag bits as they were. The saved word has
    // to go back before b is freed, since freeing relies on it.
    const size_t saved = *sizeWord;
    *sizeWord = saved + 64;
    EXPECT_NE(tlsf_check_heap(m_Heap), 0);
    *sizeWord = saved;
    EXPECT_EQ(tlsf_check_heap(m_Heap), 0);
    tlsf_free(m_Heap, b);
}
