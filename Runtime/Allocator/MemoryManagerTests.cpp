// The memory manager's entry points: alignment, the label table, the temporary-label fallback,
// moves between allocators, blocks made during static initialisation, and the failure paths.
#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/Allocator/AllocatorTestLog.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DualThreadAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Profiler/MemoryProfiler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Made while static initialisers run, long before the allocators are set up.
void* gBlockFromStaticInit = malloc_internal(200, 16, kMemTexture, kAllocateOptionNone, __FILE__, __LINE__);
void* gZeroedBlockFromStaticInit = calloc_internal(10, 30, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
// 100 characters do not fit the string's internal buffer, so this makes two blocks, the string
// object and its text; the first test counts on both.
std::string* gStringFromStaticInit = new std::string(100, 'x');
// Consumed by the reallocation test; the blocks above are freed by the first test, so the two
// tests do not depend on each other's order.
void* gBlockFromStaticInitForRealloc = malloc_internal(64, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);

typedef DualThreadAllocator<DynamicHeapAllocator<LowLevelAllocator> > GroupAllocator;

class MemoryManagerTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { MemoryManager::StaticInitialize(); }

    // The heap that holds the block: a group's main or thread heap, or the owner itself.
    BaseAllocator* HeapOf(const void* ptr)
    {
        // The group answers for both of its heaps, so the locking heap is asked whether it holds
        // the block; if not, the block lies in the main heap. A pointer without an owner gives
        // null.
        BaseAllocator* owner = manager.GetAllocatorContainingPtr(ptr);
        if (GroupAllocator* group = dynamic_cast<GroupAllocator*>(owner))
            return group->GetThreadAllocator()->Contains(ptr) ? group->GetThreadAllocator() : group->GetMainAllocator();
        return owner;
    }

    MemoryManager& manager = GetMemoryManager();
};

bool IsAligned(const void* ptr, size_t alignment) { return (uintptr_t)ptr % alignment == 0; }
}

// The mismatched frees below show that a block's heap is found from its address and not from the
// label passed: the blocks lie in the fallback heap although their labels now name other
// allocators.
TEST_F(MemoryManagerTest, BlocksMadeBeforeSetUpComeFromTheFallbackHeapAndAreFreedAfterIt)
{
    ASSERT_TRUE(manager.IsActive());
    BaseAllocator* fallback = manager.GetFallbackAllocator();
    ASSERT_NE(gBlockFromStaticInit, nullptr);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(gBlockFromStaticInit), fallback);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(gZeroedBlockFromStaticInit), fallback);
    EXPECT_EQ(*gStringFromStaticInit, std::string(100, 'x'));
#if !defined(KORVA_SYSTEM_ALLOCATOR)
    EXPECT_EQ(manager.GetAllocatorContainingPtr(gStringFromStaticInit), fallback);
    const int stringBlocks = 2; // the string and its buffer
#else
    // Here global new bypasses the manager, so deleting the string leaves the fallback heap's
    // count alone.
    const int stringBlocks = 0;
#endif

    const int before = fallback->GetNumberOfAllocations();
    // Another label than it was made with, no label, and plain delete.
    free_alloc_internal(gBlockFromStaticInit, kMemAudio);
    free_internal(gZeroedBlockFromStaticInit);
    delete gStringFromStaticInit;
    EXPECT_EQ(fallback->GetNumberOfAllocations(), before - 2 - stringBlocks);
    EXPECT_TRUE(fallback->CheckIntegrity());
}

// The label names the default group but the block lies in the fallback heap, so the reallocation
// cannot happen in place: it has to allocate in the group, copy, and give up the old block.
TEST_F(MemoryManagerTest, BlockMadeBeforeSetUpMovesIntoTheLabelsAllocatorOnReallocation)
{
    memset(gBlockFromStaticInitForRealloc, 0x5a, 64);
    void* moved = realloc_internal(gBlockFromStaticInitForRealloc, 4000, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(moved), manager.GetAllocator(kMemDefault));
    // Only the first 64 bytes have defined contents; the other 3936 of the grown block are not
    // initialised.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(((uint8_t*)moved)[i], 0x5a) << i;
    free_internal(moved);
}

// A request is rounded up to a multiple of 16 with a minimum of 16: 20 becomes 32, while 48 stays
// 48 although it is no power of two.
TEST_F(MemoryManagerTest, AlignmentIsNormalisedToAtLeastSixteen)
{
    struct Case { const char* name; int align; size_t expected; };
    const Case cases[] = {
        { "zero", 0, 16 }, { "one", 1, 16 }, { "eight", 8, 16 }, { "sixteen", 16, 16 },
        { "twenty", 20, 32 }, { "forty-eight", 48, 48 }, { "sixty-four", 64, 64 }, { "page", 4096, 4096 },
    };
    for (const Case& c : cases)
    {
        // Several blocks per case so that a lucky address does not hide a missing alignment.
        void* blocks[8];
        for (void*& block : blocks)
        {
            block = malloc_internal(24, c.align, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
            ASSERT_NE(block, nullptr) << c.name;
            EXPECT_TRUE(IsAligned(block, c.expected)) << c.name;
        }
        for (void* block : blocks)
            free_alloc_internal(block, kMemDefault);
    }
}

// Puts one block per label through three views of the same placement: the table's entry, the owner
// found from the address, and the heap inside the owner. They differ for the thread labels, so a
// single comparison could miss a misdirected one.
TEST_F(MemoryManagerTest, LabelTableSendsLabelsToTheirGroups)
{
    // serving: the allocator the label table names; owner: what GetAllocatorContainingPtr finds;
    // heap: where a main-thread request lands.
    struct Case { const char* name; MemLabelId label; const char* serving; const char* owner; const char* heap; };
    // The heap column holds for the main thread only: a kMemDefault request made on another thread
    // lands in ALLOC_DEFAULT_THREAD instead.
    const Case cases[] = {
        { "default", kMemDefault, "ALLOC_DEFAULT", "ALLOC_DEFAULT", "ALLOC_DEFAULT_MAIN" },
        { "new/delete", kMemNewDelete, "ALLOC_DEFAULT", "ALLOC_DEFAULT", "ALLOC_DEFAULT_MAIN" },
        { "manager", kMemManager, "ALLOC_DEFAULT", "ALLOC_DEFAULT", "ALLOC_DEFAULT_MAIN" },
        { "temp overflow", kMemTempOverflow, "ALLOC_DEFAULT", "ALLOC_DEFAULT", "ALLOC_DEFAULT_MAIN" },
        { "pool", kMemPoolAlloc, "ALLOC_DEFAULT", "ALLOC_DEFAULT", "ALLOC_DEFAULT_MAIN" },
        { "dynamic geometry", kMemDynamicGeometry, "ALLOC_GFX", "ALLOC_GFX", "ALLOC_GFX_MAIN" },
        { "vertex data", kMemVertexData, "ALLOC_GFX", "ALLOC_GFX", "ALLOC_GFX_MAIN" },
        { "immediate geometry", kMemImmediateGeometry, "ALLOC_GFX", "ALLOC_GFX", "ALLOC_GFX_MAIN" },
        { "geometry", kMemGeometry, "ALLOC_GFX", "ALLOC_GFX", "ALLOC_GFX_MAIN" },
        { "batched geometry", kMemBatchedGeometry, "ALLOC_GFX", "ALLOC_GFX", "ALLOC_GFX_MAIN" },
        { "texture", kMemTexture, "ALLOC_GFX", "ALLOC_GFX", "ALLOC_GFX_MAIN" },
        { "particles (not graphics)", kMemParticles, "ALLOC_DEFAULT", "ALLOC_DEFAULT", "ALLOC_DEFAULT_MAIN" },
        { "texture cache", kMemTextureCache, "ALLOC_CACHEOBJECTS", "ALLOC_CACHEOBJECTS", "ALLOC_CACHEOBJECTS_MAIN" },
        { "serialization", kMemSerialization, "ALLOC_CACHEOBJECTS", "ALLOC_CACHEOBJECTS", "ALLOC_CACHEOBJECTS_MAIN" },
        { "file", kMemFile, "ALLOC_CACHEOBJECTS", "ALLOC_CACHEOBJECTS", "ALLOC_CACHEOBJECTS_MAIN" },
        { "type tree", kMemTypeTree, "ALLOC_TYPETREE", "ALLOC_TYPETREE", "ALLOC_TYPETREE_MAIN" },
        { "profiler", kMemProfiler, "ALLOC_PROFILER", "ALLOC_PROFILER", "ALLOC_PROFILER_MAIN" },
        { "memory profiler", kMemMemoryProfiler, "ALLOC_PROFILER", "ALLOC_PROFILER", "ALLOC_PROFILER_MAIN" },
        { "memory profiler string", kMemMemoryProfilerString, "ALLOC_PROFILER", "ALLOC_PROFILER", "ALLOC_PROFILER_MAIN" },
        // The thread labels bypass the group and take its locking heap even on the main thread.
        { "thread", kMemThread, "ALLOC_DEFAULT_THREAD", "ALLOC_DEFAULT", "ALLOC_DEFAULT_THREAD" },
        { "gfx thread", kMemGfxThread, "ALLOC_GFX_THREAD", "ALLOC_GFX", "ALLOC_GFX_THREAD" },
        { "static string", kMemStaticString, "ALLOC_FALLBACK", "ALLOC_FALLBACK", "ALLOC_FALLBACK" },
        { "temporary", kMemTempAlloc, "ALLOC_TEMP_THREAD", "ALLOC_TEMP_THREAD", "ALLOC_TEMP_THREAD" },
    };
    for (const Case& c : cases)
    {
        void* block = malloc_internal(100, 16, c.label, kAllocateOptionNone, __FILE__, __LINE__);
        ASSERT_NE(block, nullptr) << c.name;
        EXPECT_STREQ(manager.GetAllocator(c.label)->GetName(), c.serving) << c.name;
        BaseAllocator* owner = manager.GetAllocatorContainingPtr(block);
        ASSERT_NE(owner, nullptr) << c.name;
        EXPECT_STREQ(owner->GetName(), c.owner) << c.name;
        EXPECT_STREQ(HeapOf(block)->GetName(), c.heap) << c.name;
        free_alloc_internal(block, c.label);
    }
    // Only the five groups are counted. Their indices are 0 to 4, an index outside them is named
    // "Custom", and an allocator that is no group, such as the fallback heap, is given the index
    // 5, the count itself.
    EXPECT_EQ(manager.GetAllocatorCount(), 5);
    EXPECT_STREQ(manager.GetAllocatorName(5), "Custom");
    EXPECT_STREQ(manager.GetAllocatorName(-1), "Custom");
    EXPECT_EQ(manager.GetAllocatorIndex(manager.GetFallbackAllocator()), 5);
    EXPECT_EQ(manager.GetAllocatorIndex(manager.GetAllocator(kMemTypeTree)), 3);
    // kMemLabelCount is one past the last entry of the label table and must be turned down, not
    // read.
    EXPECT_EQ(manager.GetAllocator(MemLabelId(kMemLabelCount)), nullptr);
    EXPECT_STREQ(MemoryManager::GetMemcatName(kMemTempAlloc), "TempAlloc");
    EXPECT_STREQ(MemoryManager::GetMemcatName(MemLabelId((MemLabelIdentifier)4096)), "Custom");
}

TEST_F(MemoryManagerTest, StaticStringAfterSetUpIsNotPartOfTheTotals)
{
    const size_t totalBefore = manager.GetTotalAllocatedMemory();
    void* block = malloc_internal(100000, 16, kMemStaticString, kAllocateOptionNone, __FILE__, __LINE__);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(block), manager.GetFallbackAllocator());
    EXPECT_EQ(manager.GetTotalAllocatedMemory(), totalBefore);
    free_alloc_internal(block, kMemStaticString);
}

// The fallback has to hold for the whole life of the block: allocation, reallocation and free all
// get the temporary label while the block lies in the default group, so none of them may treat it
// as stack memory.
TEST_F(MemoryManagerTest, TemporaryRequestWithoutThreadStackIsServedAndFreedUnderDefault)
{
    // A thread not started through the engine's thread wrapper has no temporary stack.
    std::thread plainThread([&] {
        ASSERT_EQ(manager.GetTempAllocator()->GetCurrentAllocator(), nullptr);
        void* block = malloc_internal(300, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(manager.GetAllocatorContainingPtr(block), manager.GetAllocator(kMemDefault));
        memset(block, 0x42, 300);

        // Reallocating under the temporary label keeps the contents up to the smaller size.
        void* grown = realloc_internal(block, 5000, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
        ASSERT_NE(grown, nullptr);
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(((uint8_t*)grown)[i], 0x42) << i;
        EXPECT_EQ(manager.GetAllocatorContainingPtr(grown), manager.GetAllocator(kMemDefault));
        BaseAllocator* heap = HeapOf(grown);
        // Off the main thread the default group serves from its locking heap; the main heap is for
        // the main thread's requests.
        EXPECT_STREQ(heap->GetName(), "ALLOC_DEFAULT_THREAD");
        EXPECT_EQ(heap->GetPtrSize(grown), 5000u);

        const int liveBefore = heap->GetNumberOfAllocations();
        // The label says temporary although the block lies in the default group; the count shows
        // that the free reached that heap.
        free_alloc_internal(grown, kMemTempAlloc);
        EXPECT_EQ(heap->GetNumberOfAllocations(), liveBefore - 1);
    });
    // The lambda uses the fixture's manager, so the thread has to end before the test does;
    // destroying a std::thread that is still joinable would terminate the program.
    plainThread.join();
}

// When the block's heap and the new label's heap differ, reallocation amounts to allocate, copy
// and free. The checks cover each part: new owner and size, copied bytes, and one block fewer in
// the old heap.
TEST_F(MemoryManagerTest, ReallocationAcrossAllocatorsMovesTheBlockAndKeepsContents)
{
    struct Case { const char* name; MemLabelId from; MemLabelId to; size_t oldSize; size_t newSize; };
    // The third case changes heaps inside one group: kMemThread and kMemDefault have the same
    // owner, and the block must still leave the locking heap.
    const Case cases[] = {
        { "default to texture, growing", kMemDefault, kMemTexture, 1000, 70000 },
        { "texture to serialization, shrinking", kMemTexture, kMemSerialization, 50000, 3000 },
        { "thread heap to default", kMemThread, kMemDefault, 4000, 4000 },
        { "fallback to type tree", kMemStaticString, kMemTypeTree, 2000, 10 },
    };
    for (const Case& c : cases)
    {
        uint8_t* block = (uint8_t*)malloc_internal(c.oldSize, 16, c.from, kAllocateOptionNone, __FILE__, __LINE__);
        // 7 is odd, so the pattern runs through all 256 byte values before it repeats; a copy
        // shifted by a few bytes shows up.
        for (size_t i = 0; i < c.oldSize; ++i)
            block[i] = (uint8_t)(i * 7);
        BaseAllocator* oldHeap = HeapOf(block);
        // Read after the allocation, so the old block is included and its release brings the count
        // down by one.
        const int oldHeapLive = oldHeap->GetNumberOfAllocations();

        uint8_t* moved = (uint8_t*)realloc_internal(block, c.newSize, 16, c.to, kAllocateOptionNone, __FILE__, __LINE__);
        ASSERT_NE(moved, nullptr) << c.name;
        BaseAllocator* newOwner = manager.GetAllocatorContainingPtr(moved);
        EXPECT_EQ(newOwner, manager.GetAllocator(c.to)) << c.name;
        EXPECT_EQ(newOwner->GetPtrSize(moved), c.newSize) << c.name;
        EXPECT_NE(HeapOf(moved), oldHeap) << c.name;
        EXPECT_EQ(oldHeap->GetNumberOfAllocations(), oldHeapLive - 1) << c.name;
        // The smaller of the two sizes: 1000 when growing from 1000 to 70000, 3000 when shrinking
        // from 50000 to 3000, 10 in the type tree case.
        const size_t kept = c.oldSize < c.newSize ? c.oldSize : c.newSize;
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(moved[i], (uint8_t)(i * 7)) << c.name << " byte " << i;
        free_alloc_internal(moved, c.to);
    }
}

// C++ requires operator new(0) to return a non-null pointer that differs from that of any other
// live block, although a caller may not read or write through it.
TEST_F(MemoryManagerTest, NewOfZeroBytesGivesDistinctBlocks)
{
#if defined(KORVA_SYSTEM_ALLOCATOR)
    GTEST_SKIP() << "global new is the C++ runtime's in this build";
#else
    void* first = ::operator new(0);
    void* second = ::operator new(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    BaseAllocator* owner = manager.GetAllocatorContainingPtr(first);
    ASSERT_EQ(owner, manager.GetAllocator(kMemNewDelete));
    ASSERT_STREQ(HeapOf(first)->GetName(), "ALLOC_DEFAULT_MAIN");
    // The plain form turns a request for 0 bytes into one for 4, and the heap reports that size.
    EXPECT_EQ(owner->GetPtrSize(first), 4u);
    // The nothrow form asks for the size unchanged.
    void* nothrowBlock = ::operator new(0, std::nothrow);
    ASSERT_NE(nothrowBlock, nullptr);
    EXPECT_EQ(owner->GetPtrSize(nothrowBlock), 0u);
    ::operator delete(first);
    ::operator delete(second, std::nothrow);
    ::operator delete(nothrowBlock, (size_t)0);
#endif
}

// Counts blocks in the heap and under the label side by side, to show that over-aligned, array and
// plain new all arrive under kMemNewDelete and that their deletes find the way back.
TEST_F(MemoryManagerTest, GlobalNewGoesThroughTheManagerInEveryForm)
{
#if defined(KORVA_SYSTEM_ALLOCATOR)
    GTEST_SKIP() << "global new is the C++ runtime's in this build";
#else
    BaseAllocator* newDelete = manager.GetAllocator(kMemNewDelete);
    BaseAllocator* mainHeap = static_cast<GroupAllocator*>(newDelete)->GetMainAllocator();
    const int liveBefore = mainHeap->GetNumberOfAllocations();
    const size_t countBefore = (size_t)manager.GetAllocCount(kMemNewDelete);

    // An alignment above the default makes new use the align_val_t form. The 300 bytes are padded
    // to 512, since sizeof is a multiple of the alignment.
    struct alignas(256) Aligned { char bytes[300]; };
    Aligned* aligned = new Aligned;
    EXPECT_TRUE(IsAligned(aligned, 256));
    // Used below, so that the compiler cannot leave the allocation out.
    int* array = new int[1000];
    array[999] = 7;
    std::string* text = new std::string(500, 'q');
    EXPECT_EQ(mainHeap->GetNumberOfAllocations(), liveBefore + 4); // the string owns a buffer
    EXPECT_EQ((size_t)manager.GetAllocCount(kMemNewDelete), countBefore + 4);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(array), newDelete);
    EXPECT_EQ(array[999], 7);
    delete text;
    delete[] array;
    delete aligned;
    EXPECT_EQ(mainHeap->GetNumberOfAllocations(), liveBefore);
#endif
}

TEST_F(MemoryManagerTest, PerLabelStatisticsFollowAllocations)
{
    const size_t bytesBefore = manager.GetAllocatedMemory(kMemAnimation);
    const int countBefore = manager.GetAllocCount(kMemAnimation);
    void* small = malloc_internal(1000, 16, kMemAnimation, kAllocateOptionNone, __FILE__, __LINE__);
    void* large = malloc_internal(3000000, 16, kMemAnimation, kAllocateOptionNone, __FILE__, __LINE__);
    // 1000 + 3000000: the requested sizes are counted, without the heap's headers or rounding.
    EXPECT_EQ(manager.GetAllocatedMemory(kMemAnimation), bytesBefore + 3001000);
    EXPECT_EQ(manager.GetAllocCount(kMemAnimation), countBefore + 2);
    // A lower bound, because the figure may already hold a larger block from earlier.
    EXPECT_GE(manager.GetLargestAlloc(kMemAnimation), 3000000u);

    small = realloc_internal(small, 2000, 16, kMemAnimation, kAllocateOptionNone, __FILE__, __LINE__);
    // Reallocating takes the old size off and adds the new one: 3001000 - 1000 + 2000 = 3002000.
    EXPECT_EQ(manager.GetAllocatedMemory(kMemAnimation), bytesBefore + 3002000);
    free_alloc_internal(small, kMemAnimation);
    free_alloc_internal(large, kMemAnimation);
    EXPECT_EQ(manager.GetAllocatedMemory(kMemAnimation), bytesBefore);
    EXPECT_EQ(manager.GetAllocCount(kMemAnimation), countBefore);
}

TEST_F(MemoryManagerTest, ThreadLabelFromAnotherThreadAndFreeOnTheMainThread)
{
    void* fromThread = nullptr;
    std::thread worker([&] {
        fromThread = malloc_internal(5000, 16, kMemThread, kAllocateOptionNone, __FILE__, __LINE__);
        void* scratch = malloc_internal(700, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
        free_alloc_internal(scratch, kMemTempAlloc);
    });
    // fromThread is written by the worker, so it may be read only after the join.
    worker.join();
    ASSERT_NE(fromThread, nullptr);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(fromThread), manager.GetAllocator(kMemDefault));
    // The group owns the block, and the thread label's own allocator, the locking heap, is the
    // part that holds it.
    EXPECT_TRUE(manager.GetAllocator(kMemThread)->Contains(fromThread));
    // A locking-heap block freed on the main thread goes at once, without the queue.
    BaseAllocator* threadHeap = manager.GetAllocator(kMemThread);
    const int liveBefore = threadHeap->GetNumberOfAllocations();
    free_internal(fromThread);
    EXPECT_EQ(threadHeap->GetNumberOfAllocations(), liveBefore - 1);
}

TEST_F(MemoryManagerTest, FailedRequestsReturnNullAndLeaveTheOldBlock)
{
    // More than a 64-bit address space can satisfy, yet small enough that adding a header or
    // rounding up does not wrap round to a small number.
    const size_t huge = SIZE_MAX / 2;
    EXPECT_EQ(malloc_internal(huge, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__), nullptr);
    // An alignment no allocator can give fails instead of being cut down.
    EXPECT_EQ(malloc_internal(16, (1 << 30) + 1, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__), nullptr);
    // count × size overflows: must fail, not hand out a small block.
    EXPECT_EQ(calloc_internal((size_t)1 << 33, (size_t)1 << 33, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__), nullptr);
    // With a 64-bit size_t, SIZE_MAX / 8 + 1 is 2^61; times 16 that is 2^65, which wraps to 0. The
    // pair before it, 2^33 times 2^33, is 2^66 and wraps to 0 as well.
    EXPECT_EQ(calloc_internal(SIZE_MAX / 8 + 1, 16, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__), nullptr);

    uint8_t* block = (uint8_t*)malloc_internal(128, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    memset(block, 0x33, 128);
    // Two cases: under kMemDefault the block already lies in the label's allocator, under
    // kMemTexture it would have to move to another one. In the second the old block may be given
    // up only once the new one exists.
    EXPECT_EQ(realloc_internal(block, huge, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(realloc_internal(block, huge, 16, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__), nullptr);
    BaseAllocator* owner = manager.GetAllocatorContainingPtr(block);
    ASSERT_EQ(owner, manager.GetAllocator(kMemDefault));
    EXPECT_EQ(owner->GetPtrSize(block), 128u);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(block[i], 0x33);
    free_alloc_internal(block, kMemDefault);

    // Without the quiet option the report is made and the caller still gets null.
    EXPECT_EQ(malloc_internal(huge, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__), nullptr);
}

TEST_F(MemoryManagerTest, CallocZeroesAndNullFreesAreHarmless)
{
    // Leaves 0xff behind in the heap. The calloc that follows asks for the same 64 * 64 = 4096
    // bytes, so it is likely to get this memory back, and the zeros then come from clearing and
    // not from fresh pages.
    uint8_t* block = (uint8_t*)malloc_internal(4096, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    memset(block, 0xff, 4096);
    free_alloc_internal(block, kMemDefault);
    uint8_t* zeroed = (uint8_t*)calloc_internal(64, 64, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(zeroed[i], 0) << i;
    free_alloc_internal(zeroed, kMemDefault);

    // Freeing null must do nothing on all three routes: with a heap's label, with the temporary
    // label and with no label.
    free_alloc_internal(nullptr, kMemDefault);
    free_alloc_internal(nullptr, kMemTempAlloc);
    free_internal(nullptr);
}

TEST_F(MemoryManagerTest, IntegrityOfEveryGroupHolds)
{
    // One label per group, then the two thread labels for the locking heaps on their own and
    // kMemStaticString for the fallback heap.
    const MemLabelId labels[] = { kMemDefault, kMemTexture, kMemSerialization, kMemTypeTree, kMemProfiler, kMemThread, kMemGfxThread, kMemStaticString };
    for (const MemLabelId& label : labels)
        EXPECT_TRUE(ValidateAllocatorIntegrity(label)) << MemoryManager::GetMemcatName(label);
}

TEST_F(MemoryManagerTest, ShortOverviewListsTheFiveGroups)
{
    TempString text;
    PrintShortMemoryStats(text, kMemDefault);
    const std::string overview(text.c_str());
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(overview.rfind("Memory overview\n\n", 0), 0u);
    size_t position = 0;
    for (const char* name : { "ALLOC_DEFAULT", "ALLOC_GFX", "ALLOC_CACHEOBJECTS", "ALLOC_TYPETREE", "ALLOC_PROFILER" })
    {
        const size_t found = overview.find(std::string("[ ") + name, position);
        ASSERT_NE(found, std::string::npos) << name;
        // The next search starts at this match, so the names must appear in group order; a name
        // printed only before its predecessor is not found.
        position = found;
    }
}

TEST_F(MemoryManagerTest, ShortOverviewLinesCarryEachGroupsFigures)
{
    // The figures are read before anything here allocates: building the expected text does.
    size_t used[MemoryManager::kMaxAllocators], peak[MemoryManager::kMaxAllocators], reserved[MemoryManager::kMaxAllocators];
    const int count = manager.GetAllocatorCount();
    for (int i = 0; i < count; ++i)
    {
        used[i] = manager.GetAllocatorAtIndex(i)->GetAllocatedMemorySize();
        peak[i] = manager.GetAllocatorAtIndex(i)->GetPeakAllocatedMemorySize();
        reserved[i] = manager.GetAllocatorAtIndex(i)->GetReservedSizeTotal();
    }
    // The text already holds a line, which shows that the function appends. TempString draws on
    // the temporary stack, so building the overview does not move the groups' figures read above.
    TempString text("before\n");
    PrintShortMemoryStats(text, kMemDefault);

    std::string expected = "before\nMemory overview\n\n";
    for (int i = 0; i < count; ++i)
    {
        expected += "\n[ " + std::string(manager.GetAllocatorName(i)) + " ] used: " + std::to_string(used[i])
            + "B | peak: " + std::to_string(peak[i]) + "B | reserved: " + std::to_string(reserved[i]) + "B \n";
        // A group's peak covers what it holds.
        EXPECT_GE(peak[i], used[i]) << manager.GetAllocatorName(i);
    }
    EXPECT_EQ(std::string(text.c_str()), expected);
}

// The same bytes are kept in two sets of figures, per label and per group. The test lets both grow
// by known amounts and compares the growth, then frees everything and expects the starting figures
// again.
TEST_F(MemoryManagerTest, PerLabelStatisticsAddUpToTheirGroups)
{
    // Bytes per label must add up to what the label's group holds, and to the total.
    struct Case { const char* name; MemLabelId label; size_t sizes[3]; };
    // Several labels feed one group: texture, vertex data and gfx thread all count towards
    // ALLOC_GFX, whose growth must be 69633 + 124233 + 192 = 194058 bytes. The 0 checks that an
    // empty block adds nothing.
    const Case cases[] = {
        { "animation", kMemAnimation, { 100, 3000, 70000 } },
        { "audio", kMemAudio, { 10, 20, 30 } },
        { "thread", kMemThread, { 500, 5000, 50000 } },
        { "texture", kMemTexture, { 4096, 65536, 1 } },
        { "vertex data", kMemVertexData, { 777, 0, 123456 } },
        { "gfx thread", kMemGfxThread, { 64, 64, 64 } },
        { "serialization", kMemSerialization, { 900000, 9, 99 } },
        { "type tree", kMemTypeTree, { 256, 512, 1024 } },
        { "profiler", kMemProfiler, { 1000, 2000, 3000 } },
    };
    // Fixed arrays: a container growing here would itself change the figures.
    constexpr size_t kCases = std::size(cases);
    std::pair<void*, MemLabelId> blocks[3 * kCases];
    size_t groupBefore[MemoryManager::kMaxAllocators];
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        groupBefore[i] = manager.GetAllocatorAtIndex(i)->GetAllocatedMemorySize();
    size_t labelBefore[kCases];
    for (size_t k = 0; k < kCases; ++k)
        labelBefore[k] = manager.GetAllocatedMemory(cases[k].label);
    const size_t totalBefore = manager.GetTotalAllocatedMemory();

    for (size_t k = 0; k < kCases; ++k)
        for (size_t j = 0; j < 3; ++j)
            blocks[3 * k + j] = std::make_pair(malloc_internal(cases[k].sizes[j], 16, cases[k].label, kAllocateOptionNone, __FILE__, __LINE__), cases[k].label);

    size_t groupGrowth[MemoryManager::kMaxAllocators] = {};
    size_t labelGrowthTotal = 0;
    for (size_t k = 0; k < kCases; ++k)
    {
        const Case& c = cases[k];
        const size_t growth = manager.GetAllocatedMemory(c.label) - labelBefore[k];
        EXPECT_EQ(growth, c.sizes[0] + c.sizes[1] + c.sizes[2]) << c.name;
        // The group that answers for the label's blocks (the thread labels' heaps belong to their group).
        const int group = manager.GetAllocatorIndex(manager.GetAllocatorContainingPtr(blocks[3 * k].first));
        ASSERT_LT(group, manager.GetAllocatorCount()) << c.name;
        groupGrowth[(size_t)group] += growth;
        labelGrowthTotal += growth;
    }
    size_t groupAfter[MemoryManager::kMaxAllocators];
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        groupAfter[i] = manager.GetAllocatorAtIndex(i)->GetAllocatedMemorySize();
    const size_t totalAfter = manager.GetTotalAllocatedMemory();
    // Groups without a case keep a growth of 0 and are checked too, so a block charged to the
    // wrong group leaves one group short and another over.
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        EXPECT_EQ(groupAfter[i] - groupBefore[i], groupGrowth[i]) << manager.GetAllocatorName(i);
    EXPECT_EQ(totalAfter - totalBefore, labelGrowthTotal);

    for (const std::pair<void*, MemLabelId>& block : blocks)
        free_alloc_internal(block.first, block.second);
    for (size_t k = 0; k < kCases; ++k)
        EXPECT_EQ(manager.GetAllocatedMemory(cases[k].label), labelBefore[k]) << cases[k].name;
    EXPECT_EQ(manager.GetTotalAllocatedMemory(), totalBefore);
}

namespace
{
// A custom allocator without a profiler header: 64 guard bytes in front of every block show
// whether anything wrote in front of the user data.
class GuardedAllocator : public BaseAllocator
{
public:
    static constexpr size_t kGuard = 64;
    // Room reserved up front: the double must not allocate while a test measures a root.
    GuardedAllocator() : BaseAllocator("TEST_GUARDED") { m_Blocks.reserve(16); }
    // Takes size + 64 bytes from malloc and hands out the address behind the guard, so 100 bytes
    // take 164. The alignment argument is ignored, so callers may ask for no more than malloc
    // gives.
    void* Allocate(size_t size, int) override
    {
        uint8_t* raw = (uint8_t*)malloc(size + kGuard);
        memset(raw, 0xcd, kGuard);
        m_Blocks.push_back({ raw + kGuard, size });
        ++m_NumAllocations;
        return raw + kGuard;
    }
    // Looks the pointer up first and leaves an unknown one alone. The memory is released from its
    // raw start, 64 bytes before the user pointer.
    void Deallocate(void* ptr) override
    {
        for (size_t i = 0; i < m_Blocks.size(); ++i)
        {
            if (m_Blocks[i].first == ptr)
            {
                m_Blocks.erase(m_Blocks.begin() + (ptrdiff_t)i);
                --m_NumAllocations;
                free((uint8_t*)ptr - kGuard);
                return;
            }
        }
    }
    // Matches only the start address of a live block; a pointer into the middle is not found.
    bool Contains(const void* ptr) const override
    {
        for (const auto& block : m_Blocks)
            if (block.first == ptr)
                return true;
        return false;
    }
    size_t GetPtrSize(const void* ptr) const override
    {
        for (const auto& block : m_Blocks)
            if (block.first == ptr)
                return block.second;
        return 0;
    }
    static bool GuardIntact(const void* ptr)
    {
        const uint8_t* guard = (const uint8_t*)ptr - kGuard;
        for (size_t i = 0; i < kGuard; ++i)
            if (guard[i] != 0xcd)
                return false;
        return true;
    }

private:
    std::vector<std::pair<void*, size_t>> m_Blocks;
};
}

TEST_F(MemoryManagerTest, CustomAllocatorsServeTheirLabelsNumberedFrom4096)
{
    GuardedAllocator first;
    GuardedAllocator second;
    const MemLabelId firstLabel = manager.AddCustomAllocator(&first);
    const MemLabelId secondLabel = manager.AddCustomAllocator(&second);
    // At least, not exactly: an allocator registered earlier in the process may have taken 4096.
    EXPECT_GE(firstLabel.label, 4096);
    EXPECT_EQ(secondLabel.label, firstLabel.label + 1);
    EXPECT_EQ(manager.GetAllocator(firstLabel), &first);
    EXPECT_STREQ(MemoryManager::GetMemcatName(firstLabel), "Custom");

    // A block is served by the label's allocator, found by containment and freed there; with an
    // allocation root current, nothing is written in front of a block that has no profiler header.
    void* root = malloc_internal(64, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    assign_allocation_root(root, kMemDefault, "Test", "CustomRoot");
    ASSERT_TRUE(push_allocation_root(root, true));
    // Taken with the root current and before the allocation, so a charge for the custom block
    // would show as a difference.
    const size_t chargedBefore = MemoryProfiler::s_MemoryProfiler->GetRelatedMemorySize(root);
    void* block = malloc_internal(100, 16, secondLabel, kAllocateOptionNone, __FILE__, __LINE__);
    pop_allocation_root();
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(second.Contains(block));
    EXPECT_TRUE(GuardedAllocator::GuardIntact(block));
    // The block has no profiler header to link it to the root, so its 100 bytes are not charged
    // there.
    EXPECT_EQ(MemoryProfiler::s_MemoryProfiler->GetRelatedMemorySize(root), chargedBefore);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(block), &second);
    EXPECT_EQ(manager.GetAllocatedMemory(secondLabel), 0u) << "custom labels keep no statistics";
    // Without a label the owner is found by asking which allocator contains the block; further
    // down the same free is made with the label.
    free_internal(block);
    EXPECT_EQ(second.GetNumberOfAllocations(), 0);
    block = malloc_internal(100, 16, secondLabel, kAllocateOptionNone, __FILE__, __LINE__);
    free_alloc_internal(block, secondLabel);
    EXPECT_EQ(second.GetNumberOfAllocations(), 0);
    free_alloc_internal(root, kMemDefault);

    // Numbers are never reused, also after every allocator is gone.
    manager.RemoveCustomAllocator(&first);
    EXPECT_EQ(manager.GetAllocator(firstLabel), nullptr);
    EXPECT_EQ(manager.GetAllocator(secondLabel), &second);
    manager.RemoveCustomAllocator(&second);
    // The second removal finds nothing to remove and must change nothing.
    manager.RemoveCustomAllocator(&second);
    GuardedAllocator third;
    const MemLabelId thirdLabel = manager.AddCustomAllocator(&third);
    // The first two took n and n + 1; the third gets n + 2 although both have been removed, so an
    // old label cannot come to name a new allocator.
    EXPECT_EQ(thirdLabel.label, firstLabel.label + 2);
    EXPECT_EQ(manager.GetAllocator(thirdLabel), &third);
    // The manager holds a pointer to the caller's object, so a local allocator has to be taken out
    // before it goes out of scope.
    manager.RemoveCustomAllocator(&third);
}

TEST_F(MemoryManagerTest, ExternalGraphicsMemoryIsCountedOncePerHandle)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    // Handles are opaque keys and are not dereferenced, so made-up addresses will do.
    void* const texture = (void*)(uintptr_t)0x1234;
    void* const other = (void*)(uintptr_t)0x5678;
    const size_t before = MemoryManager::m_RegisteredGfxDriverMemory;

    register_external_gfx_allocation(texture, 1000, 0, "Texture.cpp", 10);
    EXPECT_EQ(MemoryManager::m_RegisteredGfxDriverMemory, before + 1000);
    EXPECT_EQ(profiler->GetRelatedIDMemorySize(0x1234), 1000u) << "a related ID of 0 is the handle";

    {
        AllocatorTestLog log;
        register_external_gfx_allocation(texture, 2000, 0, "Other.cpp", 20);
        EXPECT_TRUE(log.Contains("allocation 0x0x1234 already registered @ Texture.cpp:l10 size 1000; now calling from Other.cpp:l20 size 2000?"));
    }
    // Still 1000 more: the first registration stands and the 2000 bytes are not added.
    EXPECT_EQ(MemoryManager::m_RegisteredGfxDriverMemory, before + 1000);
    EXPECT_EQ(profiler->GetRelatedIDMemorySize(0x1234), 1000u);

    // Two handles charged to one ID.
    register_external_gfx_allocation(other, 300, 77, "Mesh.cpp", 5);
    void* const third = (void*)(uintptr_t)0x9abc;
    register_external_gfx_allocation(third, 200, 77, "Mesh.cpp", 6);
    EXPECT_EQ(profiler->GetRelatedIDMemorySize(77), 500u);

    // Null and an unknown handle must leave the counter alone, as must releasing texture a second
    // time further down; the final comparison with before would show a change.
    register_external_gfx_deallocation(nullptr, "Texture.cpp", 30);
    register_external_gfx_deallocation((void*)(uintptr_t)0x4444, "Texture.cpp", 31);
    register_external_gfx_deallocation(texture, "Texture.cpp", 32);
    EXPECT_EQ(profiler->GetRelatedIDMemorySize(0x1234), 0u);
    register_external_gfx_deallocation(texture, "Texture.cpp", 33);
    register_external_gfx_deallocation(other, "Mesh.cpp", 7);
    // 500 - 300 = 200: releasing one handle takes only its own share off the ID.
    EXPECT_EQ(profiler->GetRelatedIDMemorySize(77), 200u);
    register_external_gfx_deallocation(third, "Mesh.cpp", 8);
    EXPECT_EQ(profiler->GetRelatedIDMemorySize(77), 0u);
    EXPECT_EQ(MemoryManager::m_RegisteredGfxDriverMemory, before);

    AllocatorTestLog log;
    // The ID's entry went with its last byte, so taking 10 more off is reported instead of
    // wrapping below zero.
    profiler->UnregisterMemoryToID(77, 10);
    EXPECT_TRUE(log.Contains("Id not found in map"));
}

TEST_F(MemoryManagerTest, OutOfMemoryReportNamesTheRequestAndTheGroups)
{
    AllocatorTestLog log;
    // An alignment of 20 shows that the report prints the normalised value, 32; the file and line
    // are made up so that they can be recognised in the text.
    EXPECT_EQ(malloc_internal(SIZE_MAX / 2, 20, kMemAudio, kAllocateOptionNone, "Clip.cpp", 42), nullptr);
    std::string report;
    for (const std::string& line : log.GetLines())
        if (line.find("Could not allocate memory: System out of memory!") != std::string::npos)
            report = line;
    ASSERT_FALSE(report.empty());
    EXPECT_NE(report.find("Trying to allocate: " + std::to_string(SIZE_MAX / 2) + "B with 32 alignment. MemoryLabel: Audio\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Allocation happend at: Line:42 in Clip.cpp\n"), std::string::npos) << report;
    // The overview is part of the same report. From here each name is sought from the last match
    // on, which also fixes the order of the groups.
    size_t position = report.find("Memory overview\n\n");
    ASSERT_NE(position, std::string::npos) << report;
    for (const char* name : { "[ ALLOC_DEFAULT ]", "[ ALLOC_GFX ]", "[ ALLOC_CACHEOBJECTS ]", "[ ALLOC_TYPETREE ]", "[ ALLOC_PROFILER ]" })
    {
        position = report.find(name, position);
        ASSERT_NE(position, std::string::npos) << name;
    }
}
