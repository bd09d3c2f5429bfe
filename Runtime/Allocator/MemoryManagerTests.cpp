// The memory manager's entry points: alignment, the label table, the temporary-label fallback,
// moves between allocators, blocks made during static initialisation, and the failure paths.
#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DualThreadAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

namespace
{
// Made while static initialisers run, long before the allocators are set up.
void* gBlockFromStaticInit = malloc_internal(200, 16, kMemTexture, kAllocateOptionNone, __FILE__, __LINE__);
void* gZeroedBlockFromStaticInit = calloc_internal(10, 30, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
std::string* gStringFromStaticInit = new std::string(100, 'x');
void* gBlockFromStaticInitForRealloc = malloc_internal(64, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);

typedef DualThreadAllocator<DynamicHeapAllocator<LowLevelAllocator> > GroupAllocator;

class MemoryManagerTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { MemoryManager::StaticInitialize(); }

    // The heap that holds the block: a group's main or thread heap, or the owner itself.
    BaseAllocator* HeapOf(const void* ptr)
    {
        BaseAllocator* owner = manager.GetAllocatorContainingPtr(ptr);
        if (GroupAllocator* group = dynamic_cast<GroupAllocator*>(owner))
            return group->GetThreadAllocator()->Contains(ptr) ? group->GetThreadAllocator() : group->GetMainAllocator();
        return owner;
    }

    MemoryManager& manager = GetMemoryManager();
};

bool IsAligned(const void* ptr, size_t alignment) { return (uintptr_t)ptr % alignment == 0; }
}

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

TEST_F(MemoryManagerTest, BlockMadeBeforeSetUpMovesIntoTheLabelsAllocatorOnReallocation)
{
    memset(gBlockFromStaticInitForRealloc, 0x5a, 64);
    void* moved = realloc_internal(gBlockFromStaticInitForRealloc, 4000, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(moved), manager.GetAllocator(kMemDefault));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(((uint8_t*)moved)[i], 0x5a) << i;
    free_internal(moved);
}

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

TEST_F(MemoryManagerTest, LabelTableSendsLabelsToTheirGroups)
{
    // serving: the allocator the label table names; owner: what GetAllocatorContainingPtr finds;
    // heap: where a main-thread request lands.
    struct Case { const char* name; MemLabelId label; const char* serving; const char* owner; const char* heap; };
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
    EXPECT_EQ(manager.GetAllocatorCount(), 5);
    EXPECT_STREQ(manager.GetAllocatorName(5), "Custom");
    EXPECT_STREQ(manager.GetAllocatorName(-1), "Custom");
    EXPECT_EQ(manager.GetAllocatorIndex(manager.GetFallbackAllocator()), 5);
    EXPECT_EQ(manager.GetAllocatorIndex(manager.GetAllocator(kMemTypeTree)), 3);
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
        EXPECT_STREQ(heap->GetName(), "ALLOC_DEFAULT_THREAD");
        EXPECT_EQ(heap->GetPtrSize(grown), 5000u);

        const int liveBefore = heap->GetNumberOfAllocations();
        free_alloc_internal(grown, kMemTempAlloc);
        EXPECT_EQ(heap->GetNumberOfAllocations(), liveBefore - 1);
    });
    plainThread.join();
}

TEST_F(MemoryManagerTest, ReallocationAcrossAllocatorsMovesTheBlockAndKeepsContents)
{
    struct Case { const char* name; MemLabelId from; MemLabelId to; size_t oldSize; size_t newSize; };
    const Case cases[] = {
        { "default to texture, growing", kMemDefault, kMemTexture, 1000, 70000 },
        { "texture to serialization, shrinking", kMemTexture, kMemSerialization, 50000, 3000 },
        { "thread heap to default", kMemThread, kMemDefault, 4000, 4000 },
        { "fallback to type tree", kMemStaticString, kMemTypeTree, 2000, 10 },
    };
    for (const Case& c : cases)
    {
        uint8_t* block = (uint8_t*)malloc_internal(c.oldSize, 16, c.from, kAllocateOptionNone, __FILE__, __LINE__);
        for (size_t i = 0; i < c.oldSize; ++i)
            block[i] = (uint8_t)(i * 7);
        BaseAllocator* oldHeap = HeapOf(block);
        const int oldHeapLive = oldHeap->GetNumberOfAllocations();

        uint8_t* moved = (uint8_t*)realloc_internal(block, c.newSize, 16, c.to, kAllocateOptionNone, __FILE__, __LINE__);
        ASSERT_NE(moved, nullptr) << c.name;
        BaseAllocator* newOwner = manager.GetAllocatorContainingPtr(moved);
        EXPECT_EQ(newOwner, manager.GetAllocator(c.to)) << c.name;
        EXPECT_EQ(newOwner->GetPtrSize(moved), c.newSize) << c.name;
        EXPECT_NE(HeapOf(moved), oldHeap) << c.name;
        EXPECT_EQ(oldHeap->GetNumberOfAllocations(), oldHeapLive - 1) << c.name;
        const size_t kept = c.oldSize < c.newSize ? c.oldSize : c.newSize;
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(moved[i], (uint8_t)(i * 7)) << c.name << " byte " << i;
        free_alloc_internal(moved, c.to);
    }
}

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

TEST_F(MemoryManagerTest, GlobalNewGoesThroughTheManagerInEveryForm)
{
#if defined(KORVA_SYSTEM_ALLOCATOR)
    GTEST_SKIP() << "global new is the C++ runtime's in this build";
#else
    BaseAllocator* newDelete = manager.GetAllocator(kMemNewDelete);
    BaseAllocator* mainHeap = static_cast<GroupAllocator*>(newDelete)->GetMainAllocator();
    const int liveBefore = mainHeap->GetNumberOfAllocations();
    const size_t countBefore = (size_t)manager.GetAllocCount(kMemNewDelete);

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
    EXPECT_EQ(manager.GetAllocatedMemory(kMemAnimation), bytesBefore + 3001000);
    EXPECT_EQ(manager.GetAllocCount(kMemAnimation), countBefore + 2);
    EXPECT_GE(manager.GetLargestAlloc(kMemAnimation), 3000000u);

    small = realloc_internal(small, 2000, 16, kMemAnimation, kAllocateOptionNone, __FILE__, __LINE__);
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
    worker.join();
    ASSERT_NE(fromThread, nullptr);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(fromThread), manager.GetAllocator(kMemDefault));
    EXPECT_TRUE(manager.GetAllocator(kMemThread)->Contains(fromThread));
    // A locking-heap block freed on the main thread goes at once, without the queue.
    BaseAllocator* threadHeap = manager.GetAllocator(kMemThread);
    const int liveBefore = threadHeap->GetNumberOfAllocations();
    free_internal(fromThread);
    EXPECT_EQ(threadHeap->GetNumberOfAllocations(), liveBefore - 1);
}

TEST_F(MemoryManagerTest, FailedRequestsReturnNullAndLeaveTheOldBlock)
{
    const size_t huge = SIZE_MAX / 2;
    EXPECT_EQ(malloc_internal(huge, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__), nullptr);
    // An alignment no allocator can give fails instead of being cut down.
    EXPECT_EQ(malloc_internal(16, (1 << 30) + 1, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__), nullptr);
    // count × size overflows: must fail, not hand out a small block.
    EXPECT_EQ(calloc_internal((size_t)1 << 33, (size_t)1 << 33, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(calloc_internal(SIZE_MAX / 8 + 1, 16, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__), nullptr);

    uint8_t* block = (uint8_t*)malloc_internal(128, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    memset(block, 0x33, 128);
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
    uint8_t* block = (uint8_t*)malloc_internal(4096, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    memset(block, 0xff, 4096);
    free_alloc_internal(block, kMemDefault);
    uint8_t* zeroed = (uint8_t*)calloc_internal(64, 64, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(zeroed[i], 0) << i;
    free_alloc_internal(zeroed, kMemDefault);

    free_alloc_internal(nullptr, kMemDefault);
    free_alloc_internal(nullptr, kMemTempAlloc);
    free_internal(nullptr);
}

TEST_F(MemoryManagerTest, IntegrityOfEveryGroupHolds)
{
    const MemLabelId labels[] = { kMemDefault, kMemTexture, kMemSerialization, kMemTypeTree, kMemProfiler, kMemThread, kMemGfxThread, kMemStaticString };
    for (const MemLabelId& label : labels)
        EXPECT_TRUE(ValidateAllocatorIntegrity(label)) << MemoryManager::GetMemcatName(label);
}

TEST_F(MemoryManagerTest, ShortOverviewListsTheFiveGroups)
{
    TempString text;
    PrintShortMemoryStats(text, kMemDefault);
    const std::string overview(text.c_str());
    EXPECT_EQ(overview.rfind("Memory overview\n\n", 0), 0u);
    size_t position = 0;
    for (const char* name : { "ALLOC_DEFAULT", "ALLOC_GFX", "ALLOC_CACHEOBJECTS", "ALLOC_TYPETREE", "ALLOC_PROFILER" })
    {
        const size_t found = overview.find(std::string("[ ") + name, position);
        ASSERT_NE(found, std::string::npos) << name;
        position = found;
    }
}
