// The temporary stack: last-in first-out reclamation with flagged out-of-order frees, the spill
// into kMemTempOverflow and back, in-place and moving reallocation, and a randomised run that
// keeps contents and gives every overflow block back.
#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
class StackAllocatorTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { MemoryManager::StaticInitialize(); }

    void SetUp() override
    {
        m_OverflowBytes = GetMemoryManager().GetAllocatedMemory(kMemTempOverflow);
        m_OverflowCount = GetMemoryManager().GetAllocCount(kMemTempOverflow);
    }

    int OverflowBlocks() const { return GetMemoryManager().GetAllocCount(kMemTempOverflow) - m_OverflowCount; }
    size_t OverflowBytes() const { return GetMemoryManager().GetAllocatedMemory(kMemTempOverflow) - m_OverflowBytes; }

    size_t m_OverflowBytes = 0;
    int m_OverflowCount = 0;
};

void FillBytes(void* block, size_t size, uint8_t value) { memset(block, value, size); }

bool HoldsBytes(const void* block, size_t size, uint8_t value)
{
    const uint8_t* bytes = (const uint8_t*)block;
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != value)
            return false;
    return true;
}
}

TEST_F(StackAllocatorTest, OutOfOrderFreeIsReclaimedWithTheBlockAbove)
{
    StackAllocator stack(4096, "TEST_STACK");
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    void* c = stack.Allocate(300, 16);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 600u);

    stack.Deallocate(b);
    EXPECT_EQ(stack.GetTop(), c);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 600u) << "a flagged block is still in the chain";
    EXPECT_EQ(stack.GetAllocatorSizeTotalUsed(), 600u + 3 * StackAllocator::kHeaderSize);

    stack.Deallocate(c);
    EXPECT_EQ(stack.GetTop(), a);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 100u);
    // The space of b and c is handed out again.
    void* next = stack.Allocate(200, 16);
    EXPECT_EQ(next, b);
    stack.Deallocate(next);
    stack.Deallocate(a);
    EXPECT_EQ(stack.GetTop(), nullptr);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
}

TEST_F(StackAllocatorTest, BlockLayoutAndAlignment)
{
    StackAllocator stack(4096, "TEST_STACK");
    // A 1-byte request takes a 32-byte header area and 16 bytes of data.
    uint8_t* first = (uint8_t*)stack.Allocate(1, 16);
    uint8_t* second = (uint8_t*)stack.Allocate(1, 16);
    EXPECT_EQ(second - first, 48);
    EXPECT_EQ(stack.GetPtrSize(first), 1u);

    void* wide = stack.Allocate(10, 64);
    EXPECT_EQ((uintptr_t)wide % 64, 0u);
    void* odd = stack.Allocate(10, 48);
    EXPECT_EQ((uintptr_t)odd % 48, 0u);
    stack.Deallocate(odd);
    stack.Deallocate(wide);
    stack.Deallocate(second);
    stack.Deallocate(first);
    EXPECT_EQ(stack.GetTop(), nullptr);
}

TEST_F(StackAllocatorTest, FullStackSpillsIntoTheOverflowHeapAndComesBack)
{
    StackAllocator stack(4096, "TEST_STACK");
    void* inside = stack.Allocate(1000, 16);
    ASSERT_TRUE(stack.ContainsInternal(inside));

    void* large = stack.Allocate(5000, 16);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(OverflowBlocks(), 1);
    // Everything above an overflow block overflows too, even when the stack has room.
    void* small = stack.Allocate(10, 16);
    EXPECT_EQ(OverflowBlocks(), 2);
    EXPECT_TRUE(stack.Contains(large));
    EXPECT_TRUE(stack.Contains(small));
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 6010u);
    FillBytes(large, 5000, 0x11);
    FillBytes(small, 10, 0x22);

    stack.Deallocate(small);
    stack.Deallocate(large);
    EXPECT_EQ(OverflowBlocks(), 0);
    EXPECT_EQ(OverflowBytes(), 0u);
    EXPECT_FALSE(stack.Contains(large)) << "a reclaimed overflow block is not the stack's any more";

    void* again = stack.Allocate(10, 16);
    EXPECT_EQ(OverflowBlocks(), 0);
    EXPECT_EQ((uint8_t*)again, (uint8_t*)inside + 1008 + 32) << "right after the first block, rounded to 16";
    stack.Deallocate(again);
    stack.Deallocate(inside);
}

TEST_F(StackAllocatorTest, ReallocationInPlaceOrMoving)
{
    StackAllocator stack(4096, "TEST_STACK");
    uint8_t* below = (uint8_t*)stack.Allocate(64, 16);
    uint8_t* top = (uint8_t*)stack.Allocate(64, 16);
    FillBytes(below, 64, 0xaa);
    FillBytes(top, 64, 0xbb);

    // The top grows in place while the stack has room.
    EXPECT_EQ(stack.Reallocate(top, 2000, 16), top);
    EXPECT_EQ(stack.GetPtrSize(top), 2000u);
    EXPECT_TRUE(HoldsBytes(top, 64, 0xbb));
    // Any block shrinks in place.
    EXPECT_EQ(stack.Reallocate(below, 16, 16), below);
    EXPECT_EQ(stack.GetPtrSize(below), 16u);

    // A block below the top that grows moves to the top; the old place is flagged.
    uint8_t* moved = (uint8_t*)stack.Reallocate(below, 100, 16);
    EXPECT_NE(moved, below);
    EXPECT_EQ(stack.GetTop(), moved);
    EXPECT_TRUE(HoldsBytes(moved, 16, 0xaa));
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 16u + 2000u + 100u);

    // The top past the stack's end moves into the overflow heap with its contents.
    uint8_t* spilled = (uint8_t*)stack.Reallocate(moved, 3000, 16);
    EXPECT_EQ(OverflowBlocks(), 1);
    EXPECT_TRUE(HoldsBytes(spilled, 16, 0xaa));

    stack.Deallocate(spilled);
    stack.Deallocate(top);
    EXPECT_EQ(stack.GetTop(), nullptr) << "the flagged block went with the one above it";
    EXPECT_EQ(OverflowBlocks(), 0);
}

TEST_F(StackAllocatorTest, OverflowBlockBelowTheTopKeepsItsPlaceWhenResized)
{
    StackAllocator stack(1024, "TEST_STACK");
    uint8_t* lower = (uint8_t*)stack.Allocate(2000, 16);
    uint8_t* upper = (uint8_t*)stack.Allocate(3000, 16);
    ASSERT_EQ(OverflowBlocks(), 2);
    FillBytes(lower, 2000, 0x31);
    FillBytes(upper, 3000, 0x32);

    // Grown by the heap, possibly moving: the block above must be relinked to it.
    uint8_t* grown = (uint8_t*)stack.Reallocate(lower, 200000, 16);
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(HoldsBytes(grown, 2000, 0x31));
    EXPECT_EQ(stack.GetTop(), upper);
    EXPECT_TRUE(stack.Contains(grown));
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 203000u);

    // A new alignment changes the header area: the block moves to the top instead.
    uint8_t* realigned = (uint8_t*)stack.Reallocate(upper, 3000, 256);
    EXPECT_EQ((uintptr_t)realigned % 256, 0u);
    EXPECT_TRUE(HoldsBytes(realigned, 3000, 0x32));

    stack.Deallocate(grown);
    EXPECT_EQ(OverflowBlocks(), 3) << "below the top: only flagged";
    stack.Deallocate(realigned);
    EXPECT_EQ(stack.GetTop(), nullptr);
    EXPECT_EQ(OverflowBlocks(), 0);
    EXPECT_EQ(OverflowBytes(), 0u);
}

TEST_F(StackAllocatorTest, RequestsTooLargeForTheSizeWordAreDeclined)
{
    StackAllocator stack(4096, "TEST_STACK");
    EXPECT_EQ(stack.Allocate(StackAllocator::kMaxBlockSize + 1, 16), nullptr);
    void* block = stack.Allocate(16, 16);
    EXPECT_EQ(stack.Reallocate(block, (size_t)1 << 31, 16), nullptr);
    EXPECT_EQ(stack.GetTop(), block) << "a declined reallocation leaves the block";
    stack.Deallocate(block);
}

TEST_F(StackAllocatorTest, DestructionReclaimsBlocksStillAlive)
{
    {
        StackAllocator stack(512, "TEST_STACK");
        stack.Allocate(100, 16);
        stack.Allocate(4000, 16);
        stack.Allocate(6000, 16);
        EXPECT_EQ(OverflowBlocks(), 2);
    }
    EXPECT_EQ(OverflowBlocks(), 0);
    EXPECT_EQ(OverflowBytes(), 0u);
}

TEST_F(StackAllocatorTest, RandomNestedUseKeepsContentsAndReturnsEveryOverflowBlock)
{
    // Scratch memory as engine code uses it: mostly freed in order, some out of order, some
    // reallocated, with a depth that overflows the stack now and then.
    StackAllocator stack(16384, "TEST_STACK");
    struct Live { uint8_t* ptr; size_t size; uint8_t fill; };
    std::vector<Live> live;
    std::mt19937 random(4242);
    uint8_t nextFill = 1;
    for (int step = 0; step < 20000; ++step)
    {
        const uint32_t choice = random() % 100;
        if (live.size() < 40 && (live.empty() || choice < 45))
        {
            const size_t size = random() % 8 == 0 ? 1 + random() % 6000 : 1 + random() % 300;
            Live block = { (uint8_t*)stack.Allocate(size, 16 << (random() % 3)), size, nextFill++ };
            ASSERT_NE(block.ptr, nullptr);
            FillBytes(block.ptr, size, block.fill);
            live.push_back(block);
        }
        else if (choice < 80)
        {
            // Usually the newest, sometimes one further down.
            const size_t index = random() % 4 == 0 ? random() % live.size() : live.size() - 1;
            ASSERT_TRUE(HoldsBytes(live[index].ptr, live[index].size, live[index].fill)) << "step " << step;
            stack.Deallocate(live[index].ptr);
            live.erase(live.begin() + (ptrdiff_t)index);
        }
        else
        {
            const size_t index = random() % live.size();
            Live& block = live[index];
            const size_t size = 1 + random() % 2000;
            uint8_t* moved = (uint8_t*)stack.Reallocate(block.ptr, size, 16);
            ASSERT_NE(moved, nullptr);
            ASSERT_TRUE(HoldsBytes(moved, size < block.size ? size : block.size, block.fill)) << "step " << step;
            block.ptr = moved;
            block.size = size;
            block.fill = nextFill++;
            FillBytes(moved, size, block.fill);
            // A moved block went to the top; keep the model's order the stack's order.
            if (stack.GetTop() == moved && index != live.size() - 1)
            {
                Live copy = block;
                live.erase(live.begin() + (ptrdiff_t)index);
                live.push_back(copy);
            }
        }
        if (nextFill == 0)
            nextFill = 1;
        for (const Live& block : live)
            ASSERT_TRUE(stack.Contains(block.ptr)) << "step " << step;
    }
    while (!live.empty())
    {
        ASSERT_TRUE(HoldsBytes(live.back().ptr, live.back().size, live.back().fill));
        stack.Deallocate(live.back().ptr);
        live.pop_back();
    }
    EXPECT_EQ(stack.GetTop(), nullptr);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(OverflowBlocks(), 0);
    EXPECT_EQ(OverflowBytes(), 0u);
}
