// The memory profiler's named-root table, the per-thread root stacks and its accounting while
// several threads allocate at once.
#include "Runtime/Profiler/MemoryProfiler.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Tests/Framework/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

namespace
{
// Works on the process's own profiler, which has to exist before Profiler() dereferences it. Its
// table outlives a single test, so the tests recognise their roots by an area name and free each
// block they allocate.
class MemoryProfilerTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { MemoryManager::StaticInitialize(); }
    MemoryProfiler& Profiler() { return *MemoryProfiler::s_MemoryProfiler; }
    ProfilerAllocationHeader* HeaderOf(void* ptr) { return get_allocation_header_internal(ptr, kMemDefault); }

    // Every named root of the table whose area is the test's own.
    std::vector<MemoryProfiler::RootAllocationInfo> RootsOfArea(const char* area)
    {
        // The table may also hold roots of other areas. Names are compared by their text, so the
        // pointer stored in the table need not be the one passed in.
        dynamic_array<MemoryProfiler::RootAllocationInfo> infos{MemLabelId(kMemProfilerId)};
        Profiler().GetRootAllocationInfos(infos);
        std::vector<MemoryProfiler::RootAllocationInfo> own;
        for (const MemoryProfiler::RootAllocationInfo& info : infos)
            if (strcmp(info.areaName, area) == 0)
                own.push_back(info);
        return own;
    }
};
}

TEST_F(MemoryProfilerTest, RootInfosComeInAddressOrderWithTheirTotals)
{
    const char* area = "RootInfosTest";
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back(KORVA_MALLOC(kMemDefault, 64));
    // The roots are entered in the order 2, 0, 3, 1, so a table kept in order of insertion does
    // not pass the address check below unless the addresses happen to follow the same order.
    assign_allocation_root(blocks[2], kMemDefault, area, "Third");
    assign_allocation_root(blocks[0], kMemDefault, area, "First");
    assign_allocation_root(blocks[3], kMemDefault, area, "Fourth");
    assign_allocation_root(blocks[1], kMemDefault, area, "Second");

    // While blocks[1] is on top of this thread's root stack, a new allocation is charged to it.
    // The pop comes before the next allocation, which therefore gets no owner.
    ASSERT_TRUE(push_allocation_root(blocks[1], false));
    void* owned = KORVA_MALLOC(kMemDefault, 100);
    pop_allocation_root();
    EXPECT_EQ(Profiler().GetAllocationRootHeader(owned, kMemDefault), HeaderOf(blocks[1]));
    EXPECT_EQ(Profiler().GetAllocationRootHeader(blocks[1], kMemDefault), nullptr); // a root has no owner

    Profiler().SetRootAllocationObjectName(blocks[3], "Renamed");
    void* unnamed = KORVA_MALLOC(kMemDefault, 32);
    Profiler().SetRootAllocationObjectName(unnamed, "Ignored"); // not in the table: left alone
    EXPECT_EQ(Profiler().GetAllocationRootHeader(unnamed, kMemDefault), nullptr);

    std::vector<MemoryProfiler::RootAllocationInfo> roots = RootsOfArea(area);
    ASSERT_EQ(roots.size(), 4u);
    // The allocator may hand out addresses in any order. The expected order comes from sorting,
    // and the position in the unsorted list then tells which name belongs to an address.
    std::vector<void*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < roots.size(); ++i)
    {
        const size_t index = (size_t)(std::find(blocks.begin(), blocks.end(), sorted[i]) - blocks.begin());
        const char* names[] = {"First", "Second", "Third", "Renamed"};
        EXPECT_STREQ(roots[i].objectName, names[index]) << "root " << i;
        // Each root counts its own 64 bytes. Block 1 also carries the 100 bytes allocated under
        // it, 164 in all.
        EXPECT_EQ(roots[i].memorySize, 64u + (index == 1 ? 100u : 0u)) << "root " << i;
    }

    KORVA_FREE(kMemDefault, owned);
    KORVA_FREE(kMemDefault, unnamed);
    {
        TestLogCapture log;
        // Freeing a named block also takes its root out of the table, as the empty list below
        // confirms. A removal that found no entry would have logged the message.
        for (void* block : blocks)
            KORVA_FREE(kMemDefault, block);
        EXPECT_FALSE(log.Contains("Allocation root has already been deleted"));
    }
    EXPECT_TRUE(RootsOfArea(area).empty());
}

TEST_F(MemoryProfilerTest, RemovingARootThatIsNotListedLogsAndKeepsTheTable)
{
    const char* area = "DeletedRootTest";
    void* named = KORVA_MALLOC(kMemDefault, 48);
    assign_allocation_root(named, kMemDefault, area, "Kept");
    void* plain = KORVA_MALLOC(kMemDefault, 48);
    {
        TestLogCapture log;
        // This block was never made a root, so there is no entry to remove. The call only logs,
        // and the root named above stays listed.
        Profiler().UnregisterRootAllocation(plain);
        EXPECT_EQ(log.Count("Allocation root has already been deleted"), 1);
    }
    EXPECT_EQ(RootsOfArea(area).size(), 1u);

    // Only the table entry goes; the memory stays allocated until the free at the end. The second
    // removal then finds nothing and logs.
    Profiler().UnregisterRootAllocation(named);
    EXPECT_TRUE(RootsOfArea(area).empty());
    {
        TestLogCapture log;
        Profiler().UnregisterRootAllocation(named);
        EXPECT_EQ(log.Count("Allocation root has already been deleted"), 1);
    }
    KORVA_FREE(kMemDefault, plain);
    KORVA_FREE(kMemDefault, named);
}

TEST_F(MemoryProfilerTest, EleventhPushOnAnotherThreadDoublesItsStack)
{
    void* root = KORVA_MALLOC(kMemDefault, 16);
    assign_allocation_root(root, kMemDefault, nullptr, nullptr);
    int capacityBefore = -1;
    int capacityAtTen = -1;
    int capacityAfter = -1;
    bool allPushed = true;
    // The root stack belongs to the calling thread. A fresh thread starts with capacity 0, whereas
    // the test's own thread may already have grown its stack in an earlier test.
    std::thread worker([&] {
        capacityBefore = MemoryProfiler::GetRootStackCapacity();
        for (int push = 1; push <= 11; ++push)
        {
            // The push stands left of the && so that it runs even after an earlier one has failed;
            // the other way round, the first failure would skip all later pushes.
            allPushed = push_allocation_root(root, true) && allPushed;
            if (push == 10)
                capacityAtTen = MemoryProfiler::GetRootStackCapacity();
        }
        capacityAfter = MemoryProfiler::GetRootStackCapacity();
        for (int push = 0; push < 11; ++push)
            pop_allocation_root();
        // Called on the worker itself, once its pops have matched its pushes, because the stack to
        // be released is that of the calling thread.
        Profiler().ThreadCleanup();
    });
    worker.join();
    EXPECT_EQ(capacityBefore, 0);
    EXPECT_TRUE(allPushed);
    // Ten pushes fit the first allocation of ten entries; the eleventh doubles it to twenty.
    EXPECT_EQ(capacityAtTen, 10);
    EXPECT_EQ(capacityAfter, 20);
    KORVA_FREE(kMemDefault, root);
}

TEST_F(MemoryProfilerTest, ThreadsAllocatingAtOnceKeepEveryTotal)
{
    const int kThreads = 4;
    const int kBlocks = 2000;
    void* shared = KORVA_MALLOC(kMemDefault, 64);
    assign_allocation_root(shared, kMemDefault, "ThreadsTest", "Shared");
    std::vector<void*> ownRoots(kThreads);
    for (void*& root : ownRoots)
    {
        root = KORVA_MALLOC(kMemDefault, 64);
        assign_allocation_root(root, kMemDefault, "ThreadsTest", "Own");
    }

    // The two latches hold the threads between their two phases. The first tells the test that all
    // allocations are done, the second keeps the workers from freeing anything until the totals
    // have been read.
    std::latch allocated(kThreads);
    std::latch checked(1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            std::vector<void*> kept;
            // Alternate the two owners so that every thread links into the shared list too.
            for (int i = 0; i < kBlocks; ++i)
            {
                void* owner = (i % 2 == 0) ? shared : ownRoots[(size_t)t];
                const bool pushed = push_allocation_root(owner, true);
                void* block = KORVA_MALLOC(kMemDefault, 32);
                // Popping only after a successful push keeps the stack balanced, so no entry of an
                // outer owner is taken off.
                if (pushed)
                    pop_allocation_root();
                // In each group of four, i = 0 (shared) and i = 1 (own) are kept, while 2 (shared)
                // and 3 (own) are freed at once. Of 2000 blocks a thread thus keeps 500 for each
                // owner.
                if (i % 4 < 2)
                    kept.push_back(block); // one of each owner's pair stays
                else
                    KORVA_FREE(kMemDefault, block);
            }
            allocated.count_down();
            checked.wait();
            for (void* block : kept)
                KORVA_FREE(kMemDefault, block);
            Profiler().ThreadCleanup();
        });
    }
    allocated.wait();
    // With four threads this is 64 + 4 * 500 * 32 = 64064 bytes; a thread's own root has 64 + 500
    // * 32 = 16064.
    EXPECT_EQ(Profiler().GetRelatedMemorySize(shared), 64u + kThreads * (kBlocks / 4) * 32u);
    for (void* root : ownRoots)
        EXPECT_EQ(Profiler().GetRelatedMemorySize(root), 64u + (kBlocks / 4) * 32u);
    checked.count_down();
    for (std::thread& thread : threads)
        thread.join();

    // With the kept blocks freed, each root is back to its own 64 bytes. A lost update on any
    // thread would leave a difference here.
    EXPECT_EQ(Profiler().GetRelatedMemorySize(shared), 64u);
    for (void* root : ownRoots)
        EXPECT_EQ(Profiler().GetRelatedMemorySize(root), 64u);
    KORVA_FREE(kMemDefault, shared);
    for (void* root : ownRoots)
        KORVA_FREE(kMemDefault, root);
}
