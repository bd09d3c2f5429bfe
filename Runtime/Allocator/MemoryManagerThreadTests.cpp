// The memory manager across threads: every engine thread gets its own temporary stack, temporary
// work on eight threads overflows and unwinds, main-thread blocks freed on those threads wait in
// the queue until frame maintenance, and afterwards every statistic is back where it started.
#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/Allocator/AllocatorTestLog.h"
#include "Runtime/Allocator/DelayedPointerDeletionManager.h"
#include "Runtime/Allocator/DualThreadAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

namespace
{
// The group under kMemDefault pairs a main heap and a thread heap of the same type, and the tests
// reach each half through it to see where a block lives.
typedef DualThreadAllocator<DynamicHeapAllocator<LowLevelAllocator> > GroupAllocator;

class MemoryManagerThreadTest : public testing::Test
{
protected:
    // Runs once, ahead of the first test of the suite. Other tests may call StaticInitialize
    // again, since a repeated call leaves the existing stack in place, which one of the tests
    // below checks.
    static void SetUpTestSuite()
    {
        MemoryManager::StaticInitialize();
        // The default group's delayed-deletion manager is made (under kMemManager) by the first
        // cross-thread free of a main-heap block, which starting a thread may also be: it is
        // made here, so that the counts of the tests see only their own.
        void* block = malloc_internal(16, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
        // The block comes from the main thread and is freed on another, which is what forces the
        // manager into being. The block itself may stay queued, so tests that compare counts drain
        // the queue before taking a baseline.
        std::thread([block] { free_alloc_internal(block, kMemDefault); }).join();
    }

    // The answer depends on the calling thread: inside a thread's lambda it is that thread's
    // stack, and null once that thread has cleaned up.
    static StackAllocator* CurrentStack() { return GetMemoryManager().GetTempAllocator()->GetCurrentAllocator(); }
    // The cast is unchecked, so GroupAllocator has to stay the very type the manager registers for
    // kMemDefault.
    static GroupAllocator* DefaultGroup() { return static_cast<GroupAllocator*>(GetMemoryManager().GetAllocator(kMemDefault)); }
};

constexpr int kEngineThreads = 8;
constexpr int kBlocksPerThread = 64;
// Twelve blocks of this size fill a 64 KB stack after eight: the last four overflow.
constexpr size_t kTempBlockSize = 8000;
// Has to stay at 16 or below, because the fill pattern of the thread function tells blocks of one
// round apart by round * 16 + depth.
constexpr int kNestingDepth = 12;
// Eight blocks take 64000 of 65536 bytes and leave 1536, too little for a ninth. A change of block
// size or of the engine threads' stack size has to be matched here, as the expected overflow is
// kNestingDepth - kInStackDepth, 4 per thread.
constexpr int kInStackDepth = 8;

// One record per thread, owned by the test and outliving the thread. The first two fields are
// input; the others carry the results back, so that the expectations can all be made on the main
// thread.
struct EngineThreadWork
{
    void** mainBlocks;
    int overflowBaseline;
    // Written by the thread, read after it was joined.
    size_t stackReserved;
    // Says just that the thread has a current stack. That stacks of different threads are distinct
    // is checked by the test that goes past the table.
    bool stackIsOwn;
    bool sawOverflow;
    bool contentsKept;
    bool unwound;
    bool blocksFound;
};

// Thread entry point. It never calls ThreadInitialize, so the stack it finds was set up by the way
// Thread starts its threads.
void* TemporaryWorkAndForeignFrees(void* data)
{
    EngineThreadWork& work = *static_cast<EngineThreadWork*>(data);
    MemoryManager& manager = GetMemoryManager();
    StackAllocator* stack = manager.GetTempAllocator()->GetCurrentAllocator();
    work.stackIsOwn = stack != nullptr;
    work.stackReserved = stack != nullptr ? stack->GetReservedSizeTotal() : 0;
    // These flags start true and are only ever cleared, so one failure in any of the 40 rounds
    // sticks to the end.
    work.sawOverflow = true;
    work.contentsKept = true;
    work.unwound = true;
    work.blocksFound = true;
    // Without a stack the main blocks stay unfreed too, so the pending count of the test falls
    // short by 64 for this thread.
    if (stack == nullptr)
        return nullptr;

    // Each round begins on an empty stack, so repeating it shows that space given back is usable
    // again and that overflow blocks do not pile up.
    for (int round = 0; round < 40; ++round)
    {
        void* blocks[kNestingDepth];
        for (int depth = 0; depth < kNestingDepth; ++depth)
        {
            // Depths 0 to 7 land in the stack and 8 to 11 overflow, yet the caller uses the same
            // label for both, and both must be reported as belonging to the temporary allocator.
            blocks[depth] = malloc_internal(kTempBlockSize, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
            if (blocks[depth] == nullptr || manager.GetAllocatorContainingPtr(blocks[depth]) != manager.GetTempAllocator())
                work.blocksFound = false;
            // memset keeps the low byte: round 16, depth 3 gives 259, stored as 3. The twelve
            // values of one round stay distinct, so an overlap between two live blocks shows up
            // when they are read back.
            memset(blocks[depth], round * 16 + depth, kTempBlockSize);
        }
        // Other threads' overflow blocks only add to the count while this thread holds its own.
        if (manager.GetAllocCount(kMemTempOverflow) < work.overflowBaseline + (kNestingDepth - kInStackDepth))
            work.sawOverflow = false;
        // Newest first, the order a stack unwinds in: the four overflow blocks go before the eight
        // in the stack.
        for (int depth = kNestingDepth - 1; depth >= 0; --depth)
        {
            const uint8_t* bytes = (const uint8_t*)blocks[depth];
            // The first and last byte are enough to catch a neighbour running into either end. The
            // cast to uint8_t repeats the truncation done by memset.
            if (bytes[0] != (uint8_t)(round * 16 + depth) || bytes[kTempBlockSize - 1] != (uint8_t)(round * 16 + depth))
                work.contentsKept = false;
            free_alloc_internal(blocks[depth], kMemTempAlloc);
        }
        // A null top together with zero bytes means that the stack is fully unwound, not merely
        // that its counter reached zero.
        if (stack->GetTop() != nullptr || stack->GetAllocatedMemorySize() != 0)
            work.unwound = false;
    }

    // These blocks belong to the main thread's heap, so each free only queues the block. Eight
    // threads with 64 blocks each leave 512 entries.
    for (int i = 0; i < kBlocksPerThread; ++i)
        free_alloc_internal(work.mainBlocks[i], kMemDefault);
    return nullptr;
}
}

// The order of steps carries this test: drain, take baselines, allocate on the main thread, free
// on the others, join, count, maintain, count again. An allocation slipped in between would change
// what is counted.
TEST_F(MemoryManagerThreadTest, EightEngineThreadsUseTheirStacksAndFreeMainThreadBlocks)
{
    MemoryManager& manager = GetMemoryManager();
    GroupAllocator* group = DefaultGroup();
    BaseAllocator* mainHeap = group->GetMainAllocator();
    BaseAllocator* threadHeap = group->GetThreadAllocator();

    void* mainBlocks[kEngineThreads][kBlocksPerThread];
    EngineThreadWork work[kEngineThreads];
    // Constructed before the baselines and destroyed after the last comparison, so memory a Thread
    // object holds from construction is on both sides.
    Thread threads[kEngineThreads];

    // What earlier tests left queued is drained and the queues' arrays freed, so that the queue
    // below is this test's alone and the totals compare.
    manager.FrameMaintenance(true);
    const int mainHeapBefore = mainHeap->GetNumberOfAllocations();
    const int threadHeapBefore = threadHeap->GetNumberOfAllocations();
    const size_t defaultBytesBefore = manager.GetAllocatedMemory(kMemDefault);
    const int defaultCountBefore = manager.GetAllocCount(kMemDefault);
    const size_t overflowBytesBefore = manager.GetAllocatedMemory(kMemTempOverflow);
    const int overflowCountBefore = manager.GetAllocCount(kMemTempOverflow);
    const int managerCountBefore = manager.GetAllocCount(kMemManager);
    const size_t tempReservedBefore = manager.GetTempAllocator()->GetReservedSizeTotal();
    const size_t totalBefore = manager.GetTotalAllocatedMemory();

    for (int t = 0; t < kEngineThreads; ++t)
    {
        for (int i = 0; i < kBlocksPerThread; ++i)
            mainBlocks[t][i] = malloc_internal(100 + (size_t)i, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
        // The results start as zero and false, so a thread that never ran its function fails the
        // expectations instead of passing unnoticed.
        work[t] = EngineThreadWork { mainBlocks[t], overflowCountBefore, 0, false, false, false, false, false };
    }
    // Confirms that all 512 blocks came from the main heap and none from the thread heap; the
    // later counts rest on that.
    ASSERT_EQ(mainHeap->GetNumberOfAllocations(), mainHeapBefore + kEngineThreads * kBlocksPerThread);

    for (int t = 0; t < kEngineThreads; ++t)
    {
        threads[t].SetName("KorvaMemoryTest");
        ASSERT_TRUE(threads[t].Run(TemporaryWorkAndForeignFrees, &work[t]));
    }
    // The join is also what makes the plain, unsynchronised result fields readable from here.
    for (Thread& thread : threads)
        thread.WaitForExit(false);

    // Read before anything else allocates here: a main-thread allocation would drain the queue.
    const int mainHeapAfterThreads = mainHeap->GetNumberOfAllocations();
    // If no manager exists the count becomes 0, and the test fails on the comparison with 512
    // instead of dereferencing null.
    const uint32_t pending = group->GetDelayedDeletionManager() != nullptr ? group->GetDelayedDeletionManager()->GetPendingCount() : 0;
    // Ordinary frame maintenance has to perform the queued frees, which brings the main heap back
    // to its baseline.
    manager.FrameMaintenance(false);
    const int mainHeapAfterMaintenance = mainHeap->GetNumberOfAllocations();

    for (int t = 0; t < kEngineThreads; ++t)
    {
        EXPECT_TRUE(work[t].stackIsOwn) << "thread " << t;
        // 0x10000 is 65536 bytes, the 64 KB that the overflow arithmetic above depends on.
        EXPECT_EQ(work[t].stackReserved, 0x10000u) << "thread " << t;
        EXPECT_TRUE(work[t].blocksFound) << "thread " << t;
        EXPECT_TRUE(work[t].sawOverflow) << "thread " << t;
        EXPECT_TRUE(work[t].contentsKept) << "thread " << t;
        EXPECT_TRUE(work[t].unwound) << "thread " << t;
    }
    EXPECT_EQ(mainHeapAfterThreads, mainHeapBefore + kEngineThreads * kBlocksPerThread) << "freed elsewhere, still in the main heap";
    EXPECT_EQ(pending, (uint32_t)(kEngineThreads * kBlocksPerThread));
    EXPECT_EQ(mainHeapAfterMaintenance, mainHeapBefore);

    // Nothing leaks: stacks, their objects, the overflow blocks and the main blocks are all gone
    // once the queue's array (kept between frames) goes at shutdown maintenance.
    manager.FrameMaintenance(true);
    EXPECT_EQ(threadHeap->GetNumberOfAllocations(), threadHeapBefore);
    EXPECT_EQ(manager.GetAllocatedMemory(kMemDefault), defaultBytesBefore);
    EXPECT_EQ(manager.GetAllocCount(kMemDefault), defaultCountBefore);
    EXPECT_EQ(manager.GetAllocatedMemory(kMemTempOverflow), overflowBytesBefore);
    EXPECT_EQ(manager.GetAllocCount(kMemTempOverflow), overflowCountBefore);
    EXPECT_EQ(manager.GetAllocCount(kMemManager), managerCountBefore);
    // Eight stacks of 65536 bytes would leave 524288 bytes extra here if finished threads stayed
    // listed.
    EXPECT_EQ(manager.GetTempAllocator()->GetReservedSizeTotal(), tempReservedBefore);
    EXPECT_EQ(manager.GetTotalAllocatedMemory(), totalBefore);
}

// 0x80000 is 524288 bytes. The later ThreadInitialize(1000) must neither resize nor replace that
// stack: the pointer and the kMemManager count both have to stay the same.
TEST_F(MemoryManagerThreadTest, MainThreadKeepsOneStackOfHalfAMegabyte)
{
    StackAllocator* stack = CurrentStack();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetReservedSizeTotal(), 0x80000u);
    // Set-up called again must not orphan the stack and its blocks.
    const int managerCount = GetMemoryManager().GetAllocCount(kMemManager);
    MemoryManager::StaticInitialize();
    GetMemoryManager().ThreadInitialize(1000);
    EXPECT_EQ(CurrentStack(), stack);
    EXPECT_EQ(GetMemoryManager().GetAllocCount(kMemManager), managerCount);

    void* block = malloc_internal(1000, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    EXPECT_TRUE(stack->ContainsInternal(block));
    EXPECT_EQ(GetMemoryManager().GetAllocatorContainingPtr(block), GetMemoryManager().GetTempAllocator());
    free_alloc_internal(block, kMemTempAlloc);
}

TEST_F(MemoryManagerThreadTest, ThreadInitializeTakesAGivenSizeAndCleanupGivesItBack)
{
    MemoryManager& manager = GetMemoryManager();
    const int managerCount = manager.GetAllocCount(kMemManager);
    const int overflowCount = manager.GetAllocCount(kMemTempOverflow);
    size_t reserved = 0;
    bool gone = false;
    std::thread plainThread([&] {
        // The size is taken as given, without rounding: the test expects exactly 200000 reserved
        // bytes.
        manager.ThreadInitialize(200000);
        StackAllocator* stack = CurrentStack();
        reserved = stack != nullptr ? stack->GetReservedSizeTotal() : 0;
        // A block left alive at thread end is reclaimed with the stack.
        malloc_internal(300000, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
        // The live block of 300000 bytes cannot fit in the 200000-byte stack, so it is an overflow
        // block. Clean-up therefore has to release overflow as well as the stack, or the
        // kMemTempOverflow count ends one too high.
        manager.ThreadCleanup();
        gone = CurrentStack() == nullptr;
    });
    plainThread.join();
    EXPECT_EQ(reserved, 200000u);
    EXPECT_TRUE(gone);
    EXPECT_EQ(manager.GetAllocCount(kMemManager), managerCount);
    EXPECT_EQ(manager.GetAllocCount(kMemTempOverflow), overflowCount);
}

// Ownership of a temporary block is decided by the calling thread's stack. A foreign thread must
// get false from both Contains and TryDeallocate, while the owner can still free the block.
TEST_F(MemoryManagerThreadTest, TemporaryBlockOfAnotherThreadIsNotTakenByThisStack)
{
    MemoryManager& manager = GetMemoryManager();
    void* mainBlock = malloc_internal(64, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    bool declined = false;
    bool otherStackSeesIt = true;
    std::thread plainThread([&] {
        manager.ThreadInitialize(0);
        otherStackSeesIt = manager.GetTempAllocator()->Contains(mainBlock);
        declined = !manager.GetTempAllocator()->TryDeallocate(mainBlock);
        manager.ThreadCleanup();
    });
    // The main thread is blocked here while the other one asks, so mainBlock is live for the whole
    // check.
    plainThread.join();
    EXPECT_FALSE(otherStackSeesIt);
    EXPECT_TRUE(declined);
    // Proves that the refused attempt left the block intact, and also frees it, so the main stack
    // is empty for the next test.
    EXPECT_TRUE(manager.GetTempAllocator()->TryDeallocate(mainBlock));
}

TEST_F(MemoryManagerThreadTest, ThreadsPastTheTableStillGetTheirOwnStacks)
{
    // 128 stacks are listed for the statistics; the rest still serve their threads.
    constexpr int kThreads = TLSAllocator<StackAllocator>::kMaxThreads + 2;
    constexpr size_t kStackSize = 4096;
    MemoryManager& manager = GetMemoryManager();
    const size_t reservedBefore = manager.GetTempAllocator()->GetReservedSizeTotal();
    // The expected total below counts on the main thread's stack being the only one listed at this
    // point.
    ASSERT_EQ(reservedBefore, 0x80000u) << "no other thread may hold a stack during this test";

    std::latch ready(kThreads);
    // Holds every thread before its clean-up, so that all stacks exist at once. Otherwise a new
    // stack could reuse the address of a released one and the pairwise comparison would fail for
    // no reason.
    std::latch finish(1);
    std::vector<StackAllocator*> stacks(kThreads, nullptr);
    // int and not bool: vector<bool> packs its elements, and threads writing neighbouring ones
    // would race. Both vectors have their full size before the threads start, so each thread
    // writes only its own element and nothing is reallocated.
    std::vector<int> served(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the joins.
        threads.emplace_back([&, t] {
            manager.ThreadInitialize(kStackSize);
            stacks[(size_t)t] = CurrentStack();
            void* block = malloc_internal(100, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
            served[(size_t)t] = stacks[(size_t)t] != nullptr && stacks[(size_t)t]->ContainsInternal(block);
            free_alloc_internal(block, kMemTempAlloc);
            ready.count_down();
            finish.wait();
            manager.ThreadCleanup();
        });
    }
    ready.wait();
    // Read between the two latches, when every stack has been set up and none has been released.
    const size_t reservedWithAll = manager.GetTempAllocator()->GetReservedSizeTotal();
    finish.count_down();
    for (std::thread& thread : threads)
        thread.join();

    // The main thread's stack holds one entry, so with a table of 128 there is room for 127 of the
    // 130 new ones: 127 * 4096 = 520192 bytes on top of the baseline. The three left over are
    // served but not counted.
    EXPECT_EQ(reservedWithAll, reservedBefore + (TLSAllocator<StackAllocator>::kMaxThreads - 1) * kStackSize);
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_TRUE(served[(size_t)t]) << "thread " << t;
        for (int other = 0; other < t; ++other)
            ASSERT_NE(stacks[(size_t)t], stacks[(size_t)other]) << t << " and " << other;
    }
    // Threads that never got an entry must not disturb the total when they clean up.
    EXPECT_EQ(manager.GetTempAllocator()->GetReservedSizeTotal(), reservedBefore);
}

TEST_F(MemoryManagerThreadTest, ASecondTemporaryAllocatorIsReported)
{
    const int instances = TLSAllocator<StackAllocator>::s_NumberOfInstances;
    // Has to exist before the second allocator is constructed, so that the message is captured.
    AllocatorTestLog log;
    {
        TLSAllocator<StackAllocator> second("ALLOC_TEMP_THREAD");
        EXPECT_EQ(TLSAllocator<StackAllocator>::s_NumberOfInstances, instances + 1);
        // It shares the one thread-local slot: it sees this thread's stack.
        EXPECT_EQ(second.GetCurrentAllocator(), CurrentStack());
    }
    EXPECT_TRUE(log.Contains("Only one instance of the TLS allocator is allowed because of TLS implementation"));
    // The destructor has to lower the count again, or tests that follow would find an instance too
    // many.
    EXPECT_EQ(TLSAllocator<StackAllocator>::s_NumberOfInstances, instances);
}

// A plain TEST without the fixture, so the child process sets up the manager itself before tearing
// it down.
TEST(MemoryManagerShutdown, MainThreadCleanupHandsEverythingBackToTheFallbackHeap)
{
    // The clean-up tears down every group, so it runs in a child process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child folds its checks into one flag and reports it twice, as exit code and as text on
    // stderr, and both must match. fallbackBlocks is read while both late blocks are live, so
    // freeing them has to lower the count by exactly 2. _exit ends the child without running
    // static destructors or exit handlers on a manager that is already torn down; stderr is
    // flushed by hand for that reason.
    EXPECT_EXIT(
        {
            MemoryManager& manager = GetMemoryManager();
            MemoryManager::StaticInitialize();
            void* beforeCleanup = malloc_internal(100, 16, kMemTexture, kAllocateOptionNone, __FILE__, __LINE__);
            free_alloc_internal(beforeCleanup, kMemTexture);
            manager.FrameMaintenance(true);
            manager.ThreadCleanup();
            bool sound = !manager.IsActive() && manager.GetAllocatorCount() == 0 && manager.GetTempAllocator() == nullptr
                && manager.GetAllocator(kMemTexture) == manager.GetFallbackAllocator();
            // Every label, temporary ones too, is served by the fallback heap from now on.
            void* texture = malloc_internal(100, 16, kMemTexture, kAllocateOptionNone, __FILE__, __LINE__);
            void* scratch = malloc_internal(100, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
            sound = sound && manager.GetAllocatorContainingPtr(texture) == manager.GetFallbackAllocator()
                && manager.GetAllocatorContainingPtr(scratch) == manager.GetFallbackAllocator();
            const int fallbackBlocks = manager.GetFallbackAllocator()->GetNumberOfAllocations();
            free_alloc_internal(scratch, kMemTempAlloc);
            free_alloc_internal(texture, kMemTexture);
            sound = sound && manager.GetFallbackAllocator()->GetNumberOfAllocations() == fallbackBlocks - 2;
            fprintf(stderr, "%s", sound ? "fallback serves" : "cleanup left allocators");
            fflush(stderr);
            _exit(sound ? 0 : 1);
        },
        testing::ExitedWithCode(0), "fallback serves");
}
