// The animation allocators: when the chained allocator opens a block and how large, measured as
// the engine memory it holds under kMemAnimation; the in-place allocator's end test; requests
// near the top of the address range; the forwarding allocator's label.
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/memory/inplaceallocator.h"
#include "Runtime/kinetra/memory/kinetraallocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"

using kinetra::memory::ChainedAllocator;
using kinetra::memory::InPlaceAllocator;
using kinetra::memory::KinetraAllocator;

namespace
{
// Header and alignment slack of every block.
const size_t kBlockOverhead = 39;
// Small enough for the steps to fall on both sides of it: 100 is below the block size, 500 and
// 1000 are beyond it.
const size_t kTestBlockSize = 256;

// This is the total under the label, whoever allocated it, so tests compare it with a value taken
// at their start and never with a fixed number.
size_t AnimationMemory()
{
    return GetMemoryManager().GetAllocatedMemory(kMemAnimation);
}

// One call on the allocator and what must hold after it. align and expectNull are read for
// kAllocate only; a reserve returns nothing, so a failed one shows only in heldAfter.
struct ChainStep
{
    enum Operation
    {
        kReserve,
        kAllocate,
        kRelease
    } operation;
    size_t size;
    size_t align;
    // Bytes of engine memory the allocator holds after the step.
    size_t heldAfter;
    bool expectNull;
};

// The engine memory of one block, for example 256 + 39 = 295 bytes for a block of the test block
// size.
size_t Block(size_t capacity)
{
    return capacity + kBlockOverhead;
}
}

// Steps of a row build on each other. In the exact-fit row, 64 reserved bytes hold 64 + 39 = 103;
// the request for 64 leaves 0 to spare where alignment 16 wants 15, so a block of 295 joins and
// 398 are held. In the row that wastes the rest, 200 of 256 bytes leave 56, too few for 60. In the
// last row, SIZE_MAX − 20 and SIZE_MAX − 30 exceed SIZE_MAX − 39, so adding the overhead would
// wrap, and they are refused before the engine is asked.
TEST(KinetraChainedAllocator, OpensBlocksOfTheSizesItShould)
{
    const struct
    {
        const char* name;
        std::vector<ChainStep> steps;
    } cases[] = {
        { "reserving 0 adds no block", { { ChainStep::kReserve, 0, 0, 0, false } } },
        { "the first reserve gives exactly its size, even below the block size",
            { { ChainStep::kReserve, 100, 0, Block(100), false }, { ChainStep::kAllocate, 100, 1, Block(100), false } } },
        { "a later reserve gives at least the block size",
            { { ChainStep::kReserve, 100, 0, Block(100), false }, { ChainStep::kReserve, 10, 0, Block(100) + Block(kTestBlockSize), false },
                { ChainStep::kReserve, 1000, 0, Block(100) + Block(kTestBlockSize) + Block(1000), false } } },
        { "allocating from an empty chain makes a first block of the block size",
            { { ChainStep::kAllocate, 8, 8, Block(kTestBlockSize), false }, { ChainStep::kAllocate, 200, 16, Block(kTestBlockSize), false } } },
        { "a request that fits exactly but without align - 1 bytes to spare opens a block",
            { { ChainStep::kReserve, 64, 0, Block(64), false }, { ChainStep::kAllocate, 64, 16, Block(64) + Block(kTestBlockSize), false } } },
        { "a request that does not fit the rest opens a block and wastes the rest",
            { { ChainStep::kAllocate, 200, 4, Block(kTestBlockSize), false }, { ChainStep::kAllocate, 60, 4, Block(kTestBlockSize) * 2, false } } },
        { "a request beyond the block size gets a block of its own size",
            { { ChainStep::kAllocate, 4, 4, Block(kTestBlockSize), false }, { ChainStep::kAllocate, 1000, 16, Block(kTestBlockSize) + Block(1000), false } } },
        { "release frees every block and the chain serves again",
            { { ChainStep::kReserve, 100, 0, Block(100), false }, { ChainStep::kAllocate, 500, 16, Block(100) + Block(500), false },
                { ChainStep::kRelease, 0, 0, 0, false }, { ChainStep::kAllocate, 16, 16, Block(kTestBlockSize), false },
                { ChainStep::kRelease, 0, 0, 0, false } } },
        { "sizes near the top of the address range get null and change nothing",
            { { ChainStep::kAllocate, 8, 8, Block(kTestBlockSize), false }, { ChainStep::kAllocate, SIZE_MAX, 16, Block(kTestBlockSize), true },
                { ChainStep::kAllocate, SIZE_MAX - 20, 1, Block(kTestBlockSize), true }, { ChainStep::kReserve, SIZE_MAX - 30, 0, Block(kTestBlockSize), false },
                { ChainStep::kAllocate, 8, 8, Block(kTestBlockSize), false } } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        const size_t start = AnimationMemory();
        {
            // The allocator lives in an inner scope so that its destructor has run before the last
            // check of the row.
            ChainedAllocator allocator(kTestBlockSize);
            for (size_t i = 0; i < row.steps.size(); ++i)
            {
                // All rows fail at the same source lines, so the trace has to name the step.
                SCOPED_TRACE(testing::Message() << "step " << i);
                const ChainStep& step = row.steps[i];
                if (step.operation == ChainStep::kReserve)
                    allocator.Reserve(step.size);
                else if (step.operation == ChainStep::kRelease)
                    allocator.Release();
                else
                {
                    void* p = allocator.Allocate(step.size, step.align);
                    EXPECT_EQ(p == nullptr, step.expectNull);
                    if (p != nullptr)
                    {
                        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % step.align, 0u);
                    }
                }
                // An exact comparison works because a block requests its capacity plus the full
                // overhead, however few bytes aligning its data area really takes.
                EXPECT_EQ(AnimationMemory() - start, step.heldAfter);
            }
        }
        // Destroying the allocator gives everything back.
        EXPECT_EQ(AnimationMemory(), start);
    }
}

TEST(KinetraChainedAllocator, AllocationsOfAReservedBlockFollowEachOtherAtTheirAlignment)
{
    ChainedAllocator allocator(kTestBlockSize);
    // As the first block of an empty chain this is exactly 96 bytes. The requests below end at
    // offsets 4, 5 and 32 and the structure after them takes 8 more, so they all stay in this
    // block and their addresses can be compared.
    allocator.Reserve(96);
    uint8_t* first = static_cast<uint8_t*>(allocator.Allocate(4, 4));
    uint8_t* second = static_cast<uint8_t*>(allocator.Allocate(1, 1));
    uint8_t* third = static_cast<uint8_t*>(allocator.Allocate(16, 16));
    ASSERT_NE(first, nullptr);
    // The data area starts on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    EXPECT_EQ(second, first + 4);
    // The next free byte is at offset 5, which rounds up to 16; the 11 bytes between are skipped.
    EXPECT_EQ(third, first + 16);
    // A Construct writes its defaults; Deallocate gives nothing back before the release.
    struct Defaults
    {
        // Defaults other than 0 tell a constructor that ran from memory that merely happens to be
        // zeroed.
        int32_t index = -1;
        float weight = 0.5f;
    };
    Defaults* made = allocator.Construct<Defaults>();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->index, -1);
    EXPECT_EQ(made->weight, 0.5f);
    const size_t held = AnimationMemory();
    allocator.Deallocate(made);
    EXPECT_EQ(AnimationMemory(), held);
}

TEST(KinetraInPlaceAllocator, ServesUpToTheEndOfItsBuffer)
{
    // The buffer itself must be aligned to 16: the rows expect the first request at its very
    // start, and offsets such as 48 to be aligned addresses.
    alignas(16) uint8_t buffer[64];
    // Offset 0 is a valid place in the buffer, so null is marked by a value no offset can have.
    const long kNull = -1;
    // In the first row 48 + 16 ends exactly at 64 and is served, leaving no room for one byte. In
    // the second 48 + 17 = 65 is refused, and 16 bytes still fit at 48. In the third the request
    // would start at 16, and 16 + SIZE_MAX − 4 wraps to 11, which a test on the summed end would
    // take for a fit.
    const struct
    {
        const char* name;
        size_t firstSize;
        size_t secondSize;
        long secondOffset;
        // A following smaller request: refused requests consume nothing.
        size_t thirdSize;
        long thirdOffset;
    } cases[] = {
        { "a request ending at the buffer's end", 48, 16, 48, 1, kNull },
        { "one byte more", 48, 17, kNull, 16, 48 },
        { "a request near the top of the address range", 8, SIZE_MAX - 4, kNull, 8, 16 },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // A new allocator over the same buffer starts again at its front, so rows do not affect
        // each other.
        InPlaceAllocator allocator(buffer, sizeof(buffer));
        EXPECT_EQ(allocator.Allocate(row.firstSize, 16), buffer);
        EXPECT_EQ(allocator.Allocate(row.secondSize, 16), row.secondOffset == kNull ? nullptr : buffer + row.secondOffset);
        EXPECT_EQ(allocator.Allocate(row.thirdSize, 16), row.thirdOffset == kNull ? nullptr : buffer + row.thirdOffset);
    }
}

TEST(KinetraAllocator, ForwardsToTheEngineUnderItsLabel)
{
    KinetraAllocator allocator(kMemAnimation);
    const size_t start = AnimationMemory();
    void* p = allocator.Allocate(1000, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    // The label grows by the requested size alone: unlike a chained block, a forwarded request
    // carries no header or slack.
    EXPECT_EQ(AnimationMemory() - start, 1000u);
    allocator.Deallocate(p);
    EXPECT_EQ(AnimationMemory(), start);
}

TEST(KinetraAllocator, ConstructArrayRefusesCountsWhoseSizeWraps)
{
    ChainedAllocator allocator(kTestBlockSize);
    // The element limit is SIZE_MAX / 8 and this count is about twice that, so it is refused
    // before its byte size, which would wrap, is computed.
    EXPECT_EQ(allocator.ConstructArray<uint64_t>(SIZE_MAX / 4), nullptr);
    // Null for a count of 0 is not a failure, so callers have to tell the two apart by the count.
    EXPECT_EQ(allocator.ConstructArray<uint64_t>(0), nullptr);
    const int32_t* values = allocator.ConstructArray<int32_t>(3);
    ASSERT_NE(values, nullptr);
    // Elements are made with T(), which sets a plain integer to 0 instead of leaving it unset.
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[2], 0);
}
