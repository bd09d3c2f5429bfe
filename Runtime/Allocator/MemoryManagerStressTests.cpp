// Randomised allocate/reallocate/free through the labelled entry points against a shadow model:
// every block keeps its contents, its alignment, its size and its owner, and every heap passes
// its integrity check after each phase.
#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DualThreadAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace
{
// The cast target has to name the exact type the groups are built from: with another instantiation
// dynamic_cast would yield null, and the two heaps inside a group would be taken for one.
typedef DualThreadAllocator<DynamicHeapAllocator<LowLevelAllocator> > GroupAllocator;

constexpr int kOperationCount = 1000000;
constexpr int kPhaseCount = 10;
constexpr int kSlotCount = 2048;
constexpr size_t kMaxSize = 2 * 1024 * 1024;

// What the test expects of one slot. A null ptr marks the slot as free, and the other fields mean
// something only while it is set.
struct ShadowBlock
{
    uint8_t* ptr = nullptr;
    size_t size = 0;
    size_t alignment = 0;
    int label = 0;
    uint8_t fill = 0;
};

// Temporary memory is left out: it is freed in order on its own thread, while these blocks live
// at random (StackAllocatorTests stress the temporary stack).
const MemLabelId* const kLabels[] = { &kMemDefault, &kMemTexture, &kMemSerialization, &kMemTypeTree, &kMemThread, &kMemGfxThread, &kMemStaticString, &kMemAudio };
constexpr int kLabelCount = sizeof(kLabels) / sizeof(kLabels[0]);

// Rounds up to the next multiple of 16: 20 gives (19 | 15) + 1 = 32 and 33 gives (32 | 15) + 1 =
// 48, which is no power of two. It has to agree with the manager's own rounding, or CheckBlock
// would test for the wrong alignment.
size_t NormalizedAlignment(int align)
{
    // Without the clamp 0 would become (-1 | 15) + 1 = 0, and CheckBlock would then take a
    // remainder by zero.
    if (align < 1)
        align = 1;
    return (size_t)(((align - 1) | 15) + 1);
}

class StressModel
{
public:
    explicit StressModel(uint64_t seed) : m_Random(seed) {}

    // Mostly small blocks, some medium, a few up to 2 MB: the live set stays around tens of MB.
    size_t RandomSize()
    {
        const uint32_t bucket = m_Random() % 1000;
        size_t low = 1, high = 4096;
        if (bucket >= 995) { low = 65536; high = kMaxSize; }
        else if (bucket >= 900) { low = 4096; high = 65536; }
        const uint32_t pick = m_Random() % 16;
        if (pick == 0)
            return low;
        if (pick == 1)
            return high;
        // Log-uniform between the bounds.
        std::uniform_real_distribution<double> exponent(std::log2((double)low), std::log2((double)high));
        size_t size = (size_t)std::exp2(exponent(m_Random));
        // The round trip through log2 and exp2 and the cast can land just outside the range: a
        // draw at 65536 that comes back as 65535.99 is cut to 65535.
        return size < low ? low : (size > high ? high : size);
    }

    int RandomAlignment()
    {
        const uint32_t pick = m_Random() % 4;
        if (pick == 0)
            return 16;
        if (pick == 1)
            return 1 << (m_Random() % 13); // powers of two up to 4096
        return 1 + (int)(m_Random() % 4096);
    }

    int RandomLabel() { return (int)(m_Random() % kLabelCount); }
    uint32_t Next() { return (uint32_t)m_Random(); }

private:
    std::mt19937_64 m_Random;
};

// Expected owner: the thread labels are served by a group's locking heap directly, and the
// group answers for that heap.
BaseAllocator* ExpectedOwner(MemoryManager& manager, int label)
{
    // GetAllocator returns the locking heap itself for the two thread labels, whereas
    // GetAllocatorContainingPtr answers with the group, so both are looked up through a label that
    // names the group.
    const MemLabelId& id = *kLabels[label];
    if (id.label == kMemThreadId)
        return manager.GetAllocator(kMemDefault);
    if (id.label == kMemGfxThreadId)
        return manager.GetAllocator(kMemTexture);
    return manager.GetAllocator(id);
}

bool HoldsFill(const uint8_t* data, size_t size, uint8_t fill)
{
    uint64_t pattern;
    memset(&pattern, fill, sizeof(pattern));
    size_t i = 0;
    for (; i + 8 <= size; i += 8)
    {
        uint64_t word;
        memcpy(&word, data + i, 8);
        if (word != pattern)
            return false;
    }
    // The tail that fills no whole word: for 13 bytes the loop above covers 8 and this one the
    // last 5. A size of 0 passes both loops and counts as a match.
    for (; i < size; ++i)
        if (data[i] != fill)
            return false;
    return true;
}

class MemoryManagerStress : public testing::Test
{
protected:
    static void SetUpTestSuite() { MemoryManager::StaticInitialize(); }

    // Compares one block with its shadow. The gtest ASSERT macros return from the enclosing
    // function, which therefore has to return void.
    void CheckBlock(const ShadowBlock& block, const char* step)
    {
        ASSERT_NE(block.ptr, nullptr) << step;
        ASSERT_EQ((uintptr_t)block.ptr % block.alignment, 0u) << step << " alignment " << block.alignment;
        ASSERT_EQ((uintptr_t)block.ptr % 16, 0u) << step;
        BaseAllocator* owner = m_Manager.GetAllocatorContainingPtr(block.ptr);
        BaseAllocator* expected = ExpectedOwner(m_Manager, block.label);
        ASSERT_EQ(owner, expected) << step << " label " << MemoryManager::GetMemcatName(*kLabels[block.label]);
        // For a thread label this is stricter than the owner test: the owner is the whole group,
        // while the label's allocator is the group's locking heap, so a block that landed in the
        // main heap fails here.
        ASSERT_TRUE(m_Manager.GetAllocator(*kLabels[block.label])->Contains(block.ptr)) << step;
        ASSERT_EQ(owner->GetPtrSize(block.ptr), block.size) << step;
        // No other allocator may claim it.
        for (BaseAllocator* other : m_Owners)
        {
            if (other != owner)
            {
                ASSERT_FALSE(other->Contains(block.ptr)) << step << " also claimed by " << other->GetName();
            }
        }
    }

    void CheckAllHeaps(int phase)
    {
        for (BaseAllocator* heap : m_Heaps)
            ASSERT_TRUE(heap->CheckIntegrity()) << heap->GetName() << " after phase " << phase;
    }

    MemoryManager& m_Manager = GetMemoryManager();
    // The allocators GetAllocatorContainingPtr answers with, and the heaps beneath them.
    std::vector<BaseAllocator*> m_Owners;
    std::vector<BaseAllocator*> m_Heaps;
};
}

TEST_F(MemoryManagerStress, RandomCallsKeepEveryBlockIntact)
{
    for (int label = 0; label < kLabelCount; ++label)
    {
        BaseAllocator* owner = ExpectedOwner(m_Manager, label);
        if (std::find(m_Owners.begin(), m_Owners.end(), owner) != m_Owners.end())
            continue;
        m_Owners.push_back(owner);
        // A group is split into its main and its locking heap, which keep separate counts and are
        // checked apart; an owner that is no group is its own heap.
        if (GroupAllocator* group = dynamic_cast<GroupAllocator*>(owner))
        {
            m_Heaps.push_back(group->GetMainAllocator());
            m_Heaps.push_back(group->GetThreadAllocator());
        }
        else
            m_Heaps.push_back(owner);
    }
    std::vector<int> liveBefore;
    for (BaseAllocator* heap : m_Heaps)
        liveBefore.push_back(heap->GetNumberOfAllocations());

    // Fixed, so that a failure recurs with the same sequence of calls.
    const uint64_t seed = 20261216;
    StressModel random(seed);
    std::vector<ShadowBlock> slots(kSlotCount);
    uint8_t nextFill = 1;

    for (int phase = 0; phase < kPhaseCount; ++phase)
    {
        for (int operation = 0; operation < kOperationCount / kPhaseCount; ++operation)
        {
            ShadowBlock& block = slots[random.Next() % kSlotCount];
            // A single draw drives the choices: on an empty slot values below 10 mean calloc; on a
            // filled one values below 50 free the block and the rest reallocate it.
            const uint32_t choice = random.Next() % 100;
            if (block.ptr == nullptr)
            {
                block.size = random.RandomSize();
                const int align = random.RandomAlignment();
                block.alignment = NormalizedAlignment(align);
                block.label = random.RandomLabel();
                const MemLabelId& label = *kLabels[block.label];
                const bool zeroed = choice < 10;
                block.ptr = zeroed
                    ? (uint8_t*)calloc_internal(1, block.size, align, label, kAllocateOptionNone, __FILE__, __LINE__)
                    : (uint8_t*)malloc_internal(block.size, align, label, kAllocateOptionNone, __FILE__, __LINE__);
                CheckBlock(block, "allocate");
                if (zeroed)
                {
                    ASSERT_TRUE(HoldsFill(block.ptr, block.size, 0)) << "calloc of " << block.size;
                }
                block.fill = nextFill++;
                memset(block.ptr, block.fill, block.size);
            }
            else if (choice < 50)
            {
                ASSERT_TRUE(HoldsFill(block.ptr, block.size, block.fill)) << "contents before free, seed " << seed;
                // One free in ten (0 to 4 out of 0 to 49) gives no label, so the manager has to
                // find the owner from the address alone.
                if (choice < 5)
                    free_internal(block.ptr);
                else
                    free_alloc_internal(block.ptr, *kLabels[block.label]);
                block = ShadowBlock();
            }
            else
            {
                ASSERT_TRUE(HoldsFill(block.ptr, block.size, block.fill)) << "contents before reallocate, seed " << seed;
                const size_t newSize = random.RandomSize();
                const int align = random.RandomAlignment();
                // One reallocation in five moves the block under another label.
                const int label = choice < 70 ? random.RandomLabel() : block.label;
                uint8_t* moved = (uint8_t*)realloc_internal(block.ptr, newSize, align, *kLabels[label], kAllocateOptionNone, __FILE__, __LINE__);
                // Reallocation keeps only the bytes common to both sizes: from 5000 to 3000 and
                // from 3000 to 5000 alike, the first 3000 are compared with the old fill before
                // the block gets a new one.
                const size_t kept = block.size < newSize ? block.size : newSize;
                block.ptr = moved;
                block.size = newSize;
                block.alignment = NormalizedAlignment(align);
                block.label = label;
                CheckBlock(block, "reallocate");
                ASSERT_TRUE(HoldsFill(block.ptr, kept, block.fill)) << "contents kept by reallocate, seed " << seed;
                block.fill = nextFill++;
                memset(block.ptr, block.fill, block.size);
            }
            // The counter wraps from 255 to 0; 0 is skipped, because a block filled with it would
            // look like freshly zeroed memory.
            if (nextFill == 0)
                nextFill = 1;
        }

        // Structure first, then contents. The loop below also reaches blocks whose slots were not
        // drawn lately, and so finds a stray write that the checks before each free and
        // reallocation have not come to yet.
        CheckAllHeaps(phase);
        for (const ShadowBlock& block : slots)
        {
            if (block.ptr != nullptr)
            {
                ASSERT_TRUE(HoldsFill(block.ptr, block.size, block.fill)) << "contents after phase " << phase;
            }
        }
    }

    for (ShadowBlock& block : slots)
    {
        if (block.ptr != nullptr)
            free_alloc_internal(block.ptr, *kLabels[block.label]);
        block = ShadowBlock();
    }
    // The test's own blocks are gone by now. The number passed is one past the loop's last phase,
    // so a message naming phase 10 points to this final check.
    CheckAllHeaps(kPhaseCount);
    // Heaps that only this test uses are back to where they were; the default main heap also
    // serves the test framework, so it is left out.
    GroupAllocator* defaultGroup = dynamic_cast<GroupAllocator*>(m_Manager.GetAllocator(kMemDefault));
    ASSERT_NE(defaultGroup, nullptr);
    for (size_t i = 0; i < m_Heaps.size(); ++i)
    {
        if (m_Heaps[i] != defaultGroup->GetMainAllocator())
        {
            EXPECT_EQ(m_Heaps[i]->GetNumberOfAllocations(), liveBefore[i]) << m_Heaps[i]->GetName();
        }
    }
}

TEST_F(MemoryManagerStress, ThreadsAllocatingAndFreeingEachOthersBlocksKeepTheHeapsSound)
{
    // Each worker allocates under shared labels, frees half itself and leaves the rest to the
    // main thread, so that blocks are also freed on another thread than the one that made them.
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    // These plain threads have no temporary stack, so a kMemTempAlloc request is served under
    // kMemDefault; that is what lets such a block outlive its round and be freed by the main
    // thread.
    const MemLabelId* const labels[] = { &kMemDefault, &kMemThread, &kMemTexture, &kMemTempAlloc };
    // Sized before the workers start and not resized after, with worker t touching only element t,
    // so no lock is needed; the same holds for faults.
    std::vector<std::vector<uint8_t*>> handOver(kThreads);
    std::vector<std::thread> workers;
    std::vector<int> faults(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
    {
        workers.emplace_back([&, t] {
            std::mt19937 random(100 + t);
            std::vector<uint8_t*> own;
            for (int round = 0; round < kRounds; ++round)
            {
                const size_t size = 1 + random() % 3000;
                uint8_t* block = (uint8_t*)malloc_internal(size, 16, *labels[random() % 4], kAllocateOptionNone, __FILE__, __LINE__);
                if (block == nullptr || GetMemoryManager().GetAllocatorContainingPtr(block) == nullptr)
                {
                    ++faults[t];
                    continue;
                }
                memset(block, (uint8_t)t, size);
                own.push_back(block);
                // Triggers at 65 blocks: the even indices 0 to 64 make 33 frees here, and the 32
                // odd ones go to the main thread.
                if (own.size() > 64)
                {
                    for (size_t i = 0; i < own.size(); i += 2)
                        free_internal(own[i]);
                    for (size_t i = 1; i < own.size(); i += 2)
                        handOver[t].push_back(own[i]);
                    own.clear();
                }
            }
            for (uint8_t* block : own)
                free_internal(block);
        });
    }
    // handOver and faults may be read only once the workers have ended; join also makes their
    // writes visible here.
    for (std::thread& worker : workers)
        worker.join();
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(faults[t], 0) << "worker " << t;
        for (uint8_t* block : handOver[t])
        {
            EXPECT_EQ(block[0], (uint8_t)t);
            free_internal(block);
        }
    }
    for (const MemLabelId* label : labels)
        EXPECT_TRUE(ValidateAllocatorIntegrity(*label)) << MemoryManager::GetMemcatName(*label);
}
