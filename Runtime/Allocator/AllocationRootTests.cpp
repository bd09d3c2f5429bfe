// Allocation roots: blocks charged to the owner that was current or that a label refers to,
// roots outliving or dying before their references, ownership moves and the push rules.
#include "Runtime/Allocator/MemoryMacros.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/MemoryProfiler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
// Made while static initialisers run, before the memory profiler exists.
int gStaticObject = 0;
const bool gPushedBeforeSetUp = push_allocation_root(&gStaticObject, true);
const bool gCurrentRootBeforeSetUp = get_current_allocation_root_header_internal() != nullptr;

struct Owner
{
    void* data;
    Owner() : data(KORVA_MALLOC(kMemDefault, 1000)) {}
    ~Owner() { KORVA_FREE(kMemDefault, data); }
};

// Blocks from the C library's heap with no profiler header in front of them; it can claim a
// foreign address as its own, as memory another heap gave back may become this one's.
class HeaderlessAllocator : public BaseAllocator
{
public:
    HeaderlessAllocator() : BaseAllocator("TEST_HEADERLESS") {}
    void* Allocate(size_t size, int) override
    {
        void* block = malloc(size);
        m_Last = block;
        return block;
    }
    void Deallocate(void* ptr) override { free(ptr); }
    bool Contains(const void* ptr) const override { return ptr != nullptr && (ptr == m_Last || ptr == m_Claimed); }
    void Claim(const void* ptr) { m_Claimed = ptr; }

private:
    const void* m_Last = nullptr;
    const void* m_Claimed = nullptr;
};

class AllocationRoots : public testing::Test
{
protected:
    static void SetUpTestSuite() { MemoryManager::StaticInitialize(); }

    Owner* MakeRoot()
    {
        Owner* owner = KORVA_NEW_AS_ROOT_NO_POP(Owner, kMemDefault)();
        pop_allocation_root();
        return owner;
    }
    size_t Charged(const void* root) const { return MemoryProfiler::s_MemoryProfiler->GetRelatedMemorySize(root); }
    ProfilerAllocationHeader* HeaderOf(const void* ptr) const { return get_allocation_header_internal((void*)ptr, kMemDefault); }
};
}

TEST_F(AllocationRoots, HooksDoNothingBeforeTheProfilerExists)
{
    EXPECT_FALSE(gPushedBeforeSetUp);
    EXPECT_FALSE(gCurrentRootBeforeSetUp);
    ASSERT_NE(MemoryProfiler::s_MemoryProfiler, nullptr);
    EXPECT_EQ(MemoryProfiler::GetHeaderSize(), 32u);
}

TEST_F(AllocationRoots, ConstructorAllocationsAreChargedToTheNewRoot)
{
    Owner* owner = MakeRoot();
    EXPECT_EQ(get_current_allocation_root_header_internal(), nullptr);
    EXPECT_EQ(Charged(owner), sizeof(Owner) + 1000);

    void* later = KORVA_MALLOC(kMemDefault, 500); // no current root: charged to nobody
    EXPECT_EQ(Charged(owner), sizeof(Owner) + 1000);
    KORVA_FREE(kMemDefault, later);

    KORVA_FREE(kMemDefault, owner->data);
    owner->data = nullptr;
    EXPECT_EQ(Charged(owner), sizeof(Owner));
    KORVA_DELETE(owner, kMemDefault);
}

TEST_F(AllocationRoots, CurrentRootChargesBlocksAndPushWithoutForceDoesNotRepeat)
{
    Owner* owner = MakeRoot();
    // The empty stack's current root is null already.
    EXPECT_FALSE(push_allocation_root(nullptr, false));
    ASSERT_TRUE(push_allocation_root(owner, false));
    EXPECT_EQ(get_current_allocation_root_header_internal(), HeaderOf(owner));
    EXPECT_FALSE(push_allocation_root(owner, false));
    void* block = KORVA_MALLOC(kMemTexture, 4000);
    EXPECT_EQ(Charged(owner), sizeof(Owner) + 1000 + 4000);

    // Growing keeps the block charged to its root, also when the root is no longer current.
    pop_allocation_root();
    block = KORVA_REALLOC(kMemTexture, block, 9000);
    EXPECT_EQ(Charged(owner), sizeof(Owner) + 1000 + 9000);
    KORVA_FREE(kMemTexture, block);
    EXPECT_EQ(Charged(owner), sizeof(Owner) + 1000);
    KORVA_DELETE(owner, kMemDefault);
}

TEST_F(AllocationRoots, LabelReferenceChargesItsRootAndSurvivesIt)
{
    MemoryManager& manager = GetMemoryManager();
    Owner* owner = MakeRoot();
    void* kept = nullptr;
    {
        // The root's reference record is made when a label first names the root.
        MemLabelId label(kMemDefaultId, HeaderOf(owner));
        const int profilerRecords = manager.GetAllocCount(kMemProfiler);
        EXPECT_EQ(label.GetRootHeader(), HeaderOf(owner));
        MemLabelId copy(label);
        kept = malloc_internal(300, 16, copy, kAllocateOptionNone, __FILE__, __LINE__);
        EXPECT_EQ(Charged(owner), sizeof(Owner) + 1000 + 300);

        KORVA_DELETE(owner, kMemDefault);
        // The reference outlives the root but no longer points at it.
        EXPECT_EQ(label.GetRootHeader(), nullptr);
        EXPECT_EQ(manager.GetAllocCount(kMemProfiler), profilerRecords);
        void* orphan = malloc_internal(200, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
        EXPECT_EQ(Charged(orphan), 200u);
        free_alloc_internal(orphan, label);
        label.ReleaseReference();
        EXPECT_EQ(manager.GetAllocCount(kMemProfiler), profilerRecords); // the copy still holds it
        copy.ReleaseReference();
        // The last label released the reference record.
        EXPECT_EQ(manager.GetAllocCount(kMemProfiler), profilerRecords - 1);
    }
    // A block of a freed root is freed without touching the root.
    free_alloc_internal(kept, kMemDefault);
}

TEST_F(AllocationRoots, TransferMovesTheChargeButNeverForTemporaryBlocks)
{
    Owner* first = MakeRoot();
    Owner* second = MakeRoot();
    void* block = KORVA_MALLOC(kMemDefault, 2000);
    transfer_ownership(block, kMemDefault, first);
    EXPECT_EQ(Charged(first), sizeof(Owner) + 1000 + 2000);
    transfer_ownership(block, kMemDefault, second);
    EXPECT_EQ(Charged(first), sizeof(Owner) + 1000);
    EXPECT_EQ(Charged(second), sizeof(Owner) + 1000 + 2000);

    void* scratch = KORVA_MALLOC(kMemTempAlloc, 700);
    transfer_ownership(scratch, kMemTempAlloc, first);
    EXPECT_EQ(Charged(first), sizeof(Owner) + 1000);
    KORVA_FREE(kMemTempAlloc, scratch);

    KORVA_FREE(kMemDefault, block);
    EXPECT_EQ(Charged(second), sizeof(Owner) + 1000);
    KORVA_DELETE(first, kMemDefault);
    KORVA_DELETE(second, kMemDefault);
}

TEST_F(AllocationRoots, UnlabelledFreeOfAFallbackBlockLeavesItsRoot)
{
    // Static strings come from the fallback heap after set-up but are charged like any block.
    Owner* owner = MakeRoot();
    ASSERT_TRUE(push_allocation_root(owner, false));
    void* text = KORVA_MALLOC(kMemStaticString, 640);
    pop_allocation_root();
    EXPECT_EQ(Charged(owner), sizeof(Owner) + 1000 + 640);
    free_internal(text);
    EXPECT_EQ(Charged(owner), sizeof(Owner) + 1000);
    KORVA_DELETE(owner, kMemDefault);
}

TEST_F(AllocationRoots, NamedRootIsRegisteredOnce)
{
    void* block = KORVA_MALLOC(kMemDefault, 128);
    assign_allocation_root(block, kMemDefault, "Textures", "Ground");
    assign_allocation_root(block, kMemDefault, "Textures", "Ground"); // logs, changes nothing
    EXPECT_TRUE(MemoryProfiler::IsRoot(HeaderOf(block)));
    AllocationRootReference* reference = get_root_reference_from_header(HeaderOf(block));
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(get_root_header_from_reference(reference), HeaderOf(block));
    release_root_reference(reference);
    KORVA_FREE(kMemDefault, block);
}

TEST_F(AllocationRoots, LabelCopiesAndAssignmentsCountTheirReference)
{
    MemoryManager& manager = GetMemoryManager();
    Owner* owner = MakeRoot();
    MemLabelId first(kMemDefaultId, HeaderOf(owner));
    const int records = manager.GetAllocCount(kMemProfiler); // with the record the label made
    MemLabelId second;
    second = first;
    MemLabelId& same = second;
    second = same; // assigned to itself, keeps its count
    first.ReleaseReference();
    EXPECT_EQ(first.GetRootHeader(), nullptr);
    EXPECT_EQ(second.GetRootHeader(), HeaderOf(owner));
    KORVA_DELETE(owner, kMemDefault);
    EXPECT_EQ(manager.GetAllocCount(kMemProfiler), records); // still held by second
    second = kMemDefault;
    EXPECT_EQ(manager.GetAllocCount(kMemProfiler), records - 1);
}

TEST_F(AllocationRoots, BlockMadeAsRootWithoutAHeaderIsPushedAsNoRoot)
{
    // The caller pops what the allocation as root pushed, header or not.
    MemoryManager& manager = GetMemoryManager();
    HeaderlessAllocator headerless;
    const MemLabelId label = manager.AddCustomAllocator(&headerless);
    Owner* outer = MakeRoot();
    ASSERT_TRUE(push_allocation_root(outer, true));
    int* inner = KORVA_NEW_AS_ROOT_NO_POP(int, label)(7);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(get_current_allocation_root_header_internal(), nullptr);
    pop_allocation_root();
    EXPECT_EQ(get_current_allocation_root_header_internal(), HeaderOf(outer));
    pop_allocation_root();
    KORVA_DELETE(inner, label);
    manager.RemoveCustomAllocator(&headerless);
    KORVA_DELETE(outer, kMemDefault);
}

TEST_F(AllocationRoots, PushedBlockIsLookedUpAgainOnceItsHeapGaveItsMemoryBack)
{
    // A pushed block's header is remembered by address; once the heap has given the memory back,
    // the address may belong to an allocator whose blocks have no header.
    typedef DynamicHeapAllocator<LowLevelAllocator> Heap;
    struct Row { const char* name; bool destroyHeap; };
    const Row rows[] = {
        { "last block of its pool freed", false },
        { "heap destroyed while it holds the block", true },
    };
    MemoryManager& manager = GetMemoryManager();
    for (const Row& row : rows)
    {
        std::unique_ptr<Heap> heap(new Heap(64 * 1024, 1024, false, "TEST_HEAP"));
        const MemLabelId heapLabel = manager.AddCustomAllocator(heap.get());
        void* block = malloc_internal(64, 16, heapLabel, kAllocateOptionNone, __FILE__, __LINE__);
        ASSERT_NE(block, nullptr) << row.name;
        ASSERT_TRUE(push_allocation_root(block, true)) << row.name;
        EXPECT_EQ(get_current_allocation_root_header_internal(), (ProfilerAllocationHeader*)((char*)block - 32)) << row.name;
        pop_allocation_root();
        manager.RemoveCustomAllocator(heap.get());
        if (row.destroyHeap)
            heap.reset();
        else
        {
            heap->Deallocate(block);
            EXPECT_EQ(heap->GetPoolCount(true), 0) << row.name;
        }

        HeaderlessAllocator headerless;
        headerless.Claim(block);
        manager.AddCustomAllocator(&headerless);
        ASSERT_EQ(manager.GetAllocatorContainingPtr(block), &headerless) << row.name;
        ASSERT_TRUE(push_allocation_root(block, true)) << row.name;
        EXPECT_EQ(get_current_allocation_root_header_internal(), nullptr) << row.name;
        pop_allocation_root();
        manager.RemoveCustomAllocator(&headerless);
    }
}
