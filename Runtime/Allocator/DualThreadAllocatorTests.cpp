// The dual-thread allocator over a main heap without locking and a locking heap: which heap
// serves and frees a block on which thread, the delayed deletion of main-heap blocks freed
// elsewhere, its drain at the next main-thread allocation or frame end, and its one manager.
#include "Runtime/Allocator/DualThreadAllocator.h"

#include "Runtime/Allocator/DelayedPointerDeletionManager.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/MemoryProfiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <thread>
#include <vector>

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> Heap;
typedef DualThreadAllocator<Heap> Dual;

// The thread that runs the tests stands for the main thread, and short-lived threads stand for the
// others. The heaps and the allocator are members, so each test starts with empty heaps and no
// delayed-deletion manager, which several tests check for as a null pointer.
class DualThreadAllocatorTest : public testing::Test
{
protected:
    // Runs once, before the first fixture object and its heaps exist.
    static void SetUpTestSuite()
    {
        MemoryManager::StaticInitialize();
        // The default group's delayed-deletion manager is made (under kMemManager) by the first
        // cross-thread free of a main-heap block, which starting a thread may also be: it is
        // made here, so that the counts of the tests see only their own.
        void* block = malloc_internal(16, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
        std::thread([block] { free_alloc_internal(block, kMemDefault); }).join();
    }
    // Must run on the main thread while both heaps still live: blocks left in the queue belong to
    // m_Main, and the queue's array lies in m_Thread. It also frees the manager, so the
    // kMemManager counts of later tests start level.
    void TearDown() override { m_Dual.ThreadCleanup(); }

    // The join makes the call synchronous: whatever the function wrote to captured locals is
    // visible afterwards, so the tests use plain variables. The main thread is idle meanwhile, so
    // its unlocked heap is not in use from two sides.
    template<class Function>
    static void OnAnotherThread(Function function)
    {
        std::thread other(function);
        other.join();
    }

    // No manager counts as an empty queue, since it is made only by the first cross-thread free of
    // a main-heap block.
    uint32_t Pending() const
    {
        DelayedPointerDeletionManager* manager = m_Dual.GetDelayedDeletionManager();
        return manager != nullptr ? manager->GetPendingCount() : 0;
    }

    // The third argument is the locking flag: off for the main thread's heap, on for the one
    // shared by the other threads. Both heaps are declared before m_Dual, which holds their
    // addresses and so has to be destroyed first.
    Heap m_Main { 0x40000, 0, false, "TEST_MAIN" };
    Heap m_Thread { 0x40000, 0, true, "TEST_THREAD" };
    Dual m_Dual { "TEST_DUAL", &m_Main, &m_Thread };
};
}

TEST_F(DualThreadAllocatorTest, EachThreadAllocatesFromItsOwnHeap)
{
    void* mainBlock = m_Dual.Allocate(100, 16);
    EXPECT_TRUE(m_Main.Contains(mainBlock));
    void* otherBlock = nullptr;
    bool otherSeesMainBlock = false;
    OnAnotherThread([&] {
        otherBlock = m_Dual.Allocate(100, 16);
        otherSeesMainBlock = m_Dual.Contains(mainBlock);
    });
    EXPECT_TRUE(m_Thread.Contains(otherBlock));
    EXPECT_TRUE(otherSeesMainBlock);
    EXPECT_TRUE(m_Dual.Contains(otherBlock));
    // The sum over both heaps, 100 + 100. Only requested bytes count, not headers or padding.
    EXPECT_EQ(m_Dual.GetAllocatedMemorySize(), 200u);
    EXPECT_EQ(m_Dual.GetPtrSize(otherBlock), 100u) << "the main heap reads the other heap's header";
    m_Dual.Deallocate(mainBlock);
    m_Dual.Deallocate(otherBlock);
    // Zero without a drain: the main thread frees blocks of either heap directly, so nothing was
    // queued.
    EXPECT_EQ(m_Dual.GetAllocatedMemorySize(), 0u);
}

TEST_F(DualThreadAllocatorTest, MainBlockFreedElsewhereStaysUntilTheMainThreadAllocates)
{
    void* block = m_Dual.Allocate(1000, 16);
    OnAnotherThread([&] { m_Dual.Deallocate(block); });
    EXPECT_EQ(m_Main.GetNumberOfAllocations(), 1) << "still counted in the main heap";
    EXPECT_EQ(Pending(), 1u);

    // Another thread's allocation does not drain: only the main thread may touch its heap.
    void* otherBlock = nullptr;
    OnAnotherThread([&] { otherBlock = m_Dual.Allocate(10, 16); });
    EXPECT_EQ(m_Main.GetNumberOfAllocations(), 1);

    // The drain takes the count from 1 to 0 and the new block brings it back to 1, so the count
    // alone would not show it. The bytes do: 1000 before, 10 after.
    void* next = m_Dual.Allocate(10, 16);
    EXPECT_EQ(Pending(), 0u);
    EXPECT_EQ(m_Main.GetNumberOfAllocations(), 1) << "the queued block is gone, the new one counted";
    EXPECT_EQ(m_Main.GetAllocatedMemorySize(), 10u);
    m_Dual.Deallocate(next);
    m_Dual.Deallocate(otherBlock);
}

TEST_F(DualThreadAllocatorTest, FrameMaintenanceDrainsTheQueue)
{
    void* first = m_Dual.Allocate(100, 16);
    void* second = m_Dual.Allocate(100, 16);
    OnAnotherThread([&] {
        // Queueing counts as success: true means that one of the heaps holds the block, not that
        // it is already freed.
        EXPECT_TRUE(m_Dual.TryDeallocate(first));
        m_Dual.Deallocate(second);
    });
    EXPECT_EQ(Pending(), 2u);
    m_Dual.FrameMaintenance(false);
    EXPECT_EQ(m_Main.GetNumberOfAllocations(), 0);
    EXPECT_EQ(m_Dual.GetDelayedDeletionManager()->GetCapacity(), 128) << "the array stays between frames";

    // With cleanup the array goes; the next queued block makes a new one of 128 entries.
    m_Dual.FrameMaintenance(true);
    // Only the array is gone. The manager itself stays, or this call would go through a null
    // pointer.
    EXPECT_EQ(m_Dual.GetDelayedDeletionManager()->GetCapacity(), 0);
    void* third = m_Dual.Allocate(100, 16);
    OnAnotherThread([&] { m_Dual.Deallocate(third); });
    EXPECT_EQ(m_Dual.GetDelayedDeletionManager()->GetCapacity(), 128);
    m_Dual.FrameMaintenance(false);
    EXPECT_EQ(m_Main.GetNumberOfAllocations(), 0);
}

TEST_F(DualThreadAllocatorTest, FrameMaintenanceOnAnotherThreadLeavesTheQueue)
{
    void* block = m_Dual.Allocate(100, 16);
    OnAnotherThread([&] {
        m_Dual.Deallocate(block);
        // The main heap is not this thread's to touch: the blocks wait for the main thread.
        m_Dual.FrameMaintenance(false);
        m_Dual.FrameMaintenance(true);
    });
    EXPECT_EQ(Pending(), 1u);
    EXPECT_EQ(m_Main.GetNumberOfAllocations(), 1);
    // The same call on the main thread frees the block, so the two calls above were ignored
    // because of their thread.
    m_Dual.FrameMaintenance(false);
    EXPECT_EQ(m_Main.GetNumberOfAllocations(), 0);
}

TEST_F(DualThreadAllocatorTest, ReallocationOfNullAllocatesFromTheCallersHeap)
{
    void* mainBlock = m_Dual.Reallocate(nullptr, 48, 16);
    ASSERT_NE(mainBlock, nullptr);
    EXPECT_TRUE(m_Main.Contains(mainBlock));
    EXPECT_EQ(m_Dual.GetPtrSize(mainBlock), 48u);
    void* otherBlock = nullptr;
    // With null there is no old block whose heap could decide, so the calling thread alone does.
    OnAnotherThread([&] { otherBlock = m_Dual.Reallocate(nullptr, 80, 16); });
    ASSERT_NE(otherBlock, nullptr);
    EXPECT_TRUE(m_Thread.Contains(otherBlock));
    EXPECT_EQ(m_Dual.GetPtrSize(otherBlock), 80u);
    m_Dual.Deallocate(mainBlock);
    m_Dual.Deallocate(otherBlock);
    EXPECT_EQ(m_Dual.GetAllocatedMemorySize(), 0u);
}

TEST_F(DualThreadAllocatorTest, QueueGrowsGeometrically)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i)
        blocks.push_back(m_Dual.Allocate(32, 16));
    OnAnotherThread([&] {
        for (void* block : blocks)
            m_Dual.Deallocate(block);
    });
    EXPECT_EQ(Pending(), 300u);
    // The array starts at 128 entries and doubles when full: 128, then 256, which is still short
    // of 300, then 512.
    EXPECT_EQ(m_Dual.GetDelayedDeletionManager()->GetCapacity(), 512);
    m_Dual.FrameMaintenance(false);
    EXPECT_EQ(m_Main.GetNumberOfAllocations(), 0);
}

TEST_F(DualThreadAllocatorTest, OtherThreadsBlockFreedOnTheMainThreadGoesAtOnce)
{
    void* block = nullptr;
    OnAnotherThread([&] { block = m_Dual.Allocate(500, 16); });
    ASSERT_EQ(m_Thread.GetNumberOfAllocations(), 1);
    m_Dual.Deallocate(block);
    EXPECT_EQ(m_Thread.GetNumberOfAllocations(), 0);
    // The locking heap can be entered from any thread, so this free needs no queue and no manager
    // is made.
    EXPECT_EQ(m_Dual.GetDelayedDeletionManager(), nullptr);
}

TEST_F(DualThreadAllocatorTest, ReallocationElsewhereMovesTheBlockAndQueuesTheOld)
{
    uint8_t* block = (uint8_t*)m_Dual.Allocate(100, 16);
    memset(block, 0x5c, 100);
    uint8_t* moved = nullptr;
    // The worker may not resize a main-heap block in place. It allocates 300 bytes from its own
    // heap, copies the old 100 and queues the old block.
    OnAnotherThread([&] { moved = (uint8_t*)m_Dual.Reallocate(block, 300, 16); });
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(m_Thread.Contains(moved));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(moved[i], 0x5c) << i;
    EXPECT_EQ(Pending(), 1u);

    // And back: on the main thread the block moves into the main heap and goes from the locking
    // one at once (which also holds the queue's array).
    const int lockingHeapBlocks = m_Thread.GetNumberOfAllocations();
    // Even a shrinking request moves the block, because it belongs to the other heap. Only 50 of
    // the 300 bytes are kept, so index 49 is the last one to check.
    uint8_t* back = (uint8_t*)m_Dual.Reallocate(moved, 50, 16);
    EXPECT_TRUE(m_Main.Contains(back));
    EXPECT_EQ(m_Thread.GetNumberOfAllocations(), lockingHeapBlocks - 1);
    EXPECT_EQ(back[49], 0x5c);
    m_Dual.Deallocate(back);
    m_Dual.FrameMaintenance(false);
    EXPECT_EQ(m_Main.GetNumberOfAllocations(), 0);
}

TEST_F(DualThreadAllocatorTest, TryDeallocateOfAForeignPointerChangesNothing)
{
    Heap foreign(0x40000, 0, true, "TEST_FOREIGN");
    void* block = foreign.Allocate(64, 16);
    void* own = m_Dual.Allocate(64, 16);
    EXPECT_FALSE(m_Dual.TryDeallocate(block));
    // Starts as true, so the check below passes only if the worker really stored false.
    bool fromOtherThread = true;
    OnAnotherThread([&] { fromOtherThread = m_Dual.TryDeallocate(block); });
    EXPECT_FALSE(fromOtherThread);
    EXPECT_FALSE(m_Dual.Contains(block));
    EXPECT_EQ(foreign.GetNumberOfAllocations(), 1);
    EXPECT_EQ(m_Main.GetNumberOfAllocations(), 1);
    // Ownership is settled before anything is queued, so a refused pointer does not even create
    // the manager.
    EXPECT_EQ(m_Dual.GetDelayedDeletionManager(), nullptr);
    foreign.Deallocate(block);
    EXPECT_TRUE(m_Dual.TryDeallocate(own));
    EXPECT_EQ(m_Main.GetNumberOfAllocations(), 0);
}

TEST_F(DualThreadAllocatorTest, ThreadsQueueingTheirFirstBlockAtOnceShareOneManager)
{
    constexpr int kThreads = 16;
    std::vector<void*> blocks;
    for (int i = 0; i < kThreads; ++i)
        blocks.push_back(m_Dual.Allocate(64, 16));
    // A baseline, since other managers may be allocated under the same label. Only the difference
    // counts.
    const int managersBefore = GetMemoryManager().GetAllocCount(kMemManager);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        // The index is captured by value because the loop goes on changing it. The blocks vector
        // is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            // Holds each thread until all 16 have arrived, so that their first frees meet while
            // there is no manager yet.
            start.arrive_and_wait();
            m_Dual.Deallocate(blocks[(size_t)i]);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // A second manager would have lost its queued blocks and stayed allocated.
    EXPECT_EQ(Pending(), (uint32_t)kThreads);
    EXPECT_EQ(GetMemoryManager().GetAllocCount(kMemManager), managersBefore + 1);
    m_Dual.FrameMaintenance(false);
    EXPECT_EQ(m_Main.GetNumberOfAllocations(), 0);
}

TEST_F(DualThreadAllocatorTest, MainThreadCleanupDrainsAndFreesTheManager)
{
    const int managersBefore = GetMemoryManager().GetAllocCount(kMemManager);
    void* block = m_Dual.Allocate(64, 16);
    OnAnotherThread([&] {
        m_Dual.Deallocate(block);
        m_Dual.ThreadCleanup(); // nothing on another thread
    });
    // The worker's cleanup left the manager alone: freeing it means draining first, and that
    // touches the main heap.
    EXPECT_NE(m_Dual.GetDelayedDeletionManager(), nullptr);
    m_Dual.ThreadCleanup();
    EXPECT_EQ(m_Dual.GetDelayedDeletionManager(), nullptr);
    EXPECT_EQ(m_Main.GetNumberOfAllocations(), 0);
    EXPECT_EQ(GetMemoryManager().GetAllocCount(kMemManager), managersBefore);
}

TEST_F(DualThreadAllocatorTest, IntegrityCanBeCheckedFromAnyThread)
{
    void* block = m_Dual.Allocate(64, 16);
    EXPECT_TRUE(m_Dual.CheckIntegrity());
    bool sound = false;
    // The main heap takes no lock for its own thread's allocations, so this walk relies on the
    // main thread waiting in the join.
    OnAnotherThread([&] { sound = m_Dual.CheckIntegrity(); });
    EXPECT_TRUE(sound);
    m_Dual.Deallocate(block);
}

TEST_F(DualThreadAllocatorTest, DelayedDeletionManagerIsChargedToNoObject)
{
    void* block = m_Dual.Allocate(64, 16);
    size_t chargedBefore = 0;
    size_t chargedAfter = 0;
    // The manager outlives the worker's root object. Charged to whatever root is current when it
    // is made, it would distort that object's size, so the size is read on both sides of the free
    // that creates it.
    OnAnotherThread([&] {
        void* root = malloc_internal(64, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
        assign_allocation_root(root, kMemDefault, "Test", "WorkerRoot");
        push_allocation_root(root, true);
        chargedBefore = MemoryProfiler::s_MemoryProfiler->GetRelatedMemorySize(root);
        EXPECT_TRUE(m_Dual.TryDeallocate(block)); // makes the manager
        chargedAfter = MemoryProfiler::s_MemoryProfiler->GetRelatedMemorySize(root);
        pop_allocation_root();
        free_alloc_internal(root, kMemDefault);
        MemoryProfiler::s_MemoryProfiler->ThreadCleanup();
    });
    // Without a manager the two sizes would be equal for no reason, and the next check would prove
    // nothing.
    ASSERT_NE(m_Dual.GetDelayedDeletionManager(), nullptr);
    EXPECT_EQ(chargedAfter, chargedBefore);
}
