// The default allocator: its page table answers ownership exactly (per 16-byte granule, per
// 4 GB region, at most five regions), and its blocks keep size and data through reallocation.
#include "Runtime/Allocator/KorvaDefaultAllocator.h"

#include "Runtime/Allocator/LowLevelAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
// Each test builds its own allocator and checks it from outside, through return values and
// counters. The page-table tests pass made-up addresses from Address, whose region is the upper 32
// bits, and the block tests use real memory from Allocate.
typedef KorvaDefaultAllocator<LowLevelAllocator> DefaultAllocator;

// Addresses for the page table only; they are never dereferenced.
const void* Address(uint64_t region, uint64_t offset) { return (const void*)(uintptr_t)((region << 32) + offset); }
}

TEST(KorvaDefaultAllocator, NeighbouringGranulesAreRecordedIndependently)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    // The two addresses are 16 bytes apart, so they fall in adjacent granules and differ by one
    // bit of the table.
    const void* first = Address(0x7f12, 0x12345670);
    const void* second = Address(0x7f12, 0x12345680);
    ASSERT_TRUE(allocator.AddToPageTable(first));
    EXPECT_TRUE(allocator.IsInPageTable(first));
    EXPECT_FALSE(allocator.IsInPageTable(second));
    ASSERT_TRUE(allocator.AddToPageTable(second));
    allocator.RemoveFromPageTable(first);
    EXPECT_FALSE(allocator.IsInPageTable(first));
    EXPECT_TRUE(allocator.IsInPageTable(second));
    EXPECT_FALSE(allocator.IsInPageTable(Address(0x7f13, 0x12345680))); // same offset, other region
    allocator.RemoveFromPageTable(second);
}

TEST(KorvaDefaultAllocator, LastRemovalFreesTheTablesOfItsPath)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    // The baseline is taken before any registration, so the test needs no knowledge of table
    // sizes, only that usage rises and returns to this value.
    const size_t before = allocator.GetBookKeepingMemoryUsage();
    // One region, with offsets near its start, at 32 MiB and near its end: the three share a slot
    // but lie far apart below it.
    const void* addresses[] = { Address(0x5555, 0x10), Address(0x5555, 0xfff00000), Address(0x5555, 0x02000000) };
    for (const void* address : addresses)
        ASSERT_TRUE(allocator.AddToPageTable(address));
    EXPECT_GT(allocator.GetBookKeepingMemoryUsage(), before);
    for (const void* address : addresses)
        allocator.RemoveFromPageTable(address);
    EXPECT_EQ(allocator.GetBookKeepingMemoryUsage(), before);
    // Removing what is not there changes nothing.
    allocator.RemoveFromPageTable(addresses[0]);
    EXPECT_EQ(allocator.GetBookKeepingMemoryUsage(), before);
}

TEST(KorvaDefaultAllocator, ASixthAddressRegionIsRefused)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    // Regions 1 to 5 occupy all five slots, which leaves none for region 6.
    for (uint64_t region = 1; region <= 5; ++region)
        ASSERT_TRUE(allocator.AddToPageTable(Address(region, 0x100))) << region;
    EXPECT_FALSE(allocator.AddToPageTable(Address(6, 0x100)));
    EXPECT_FALSE(allocator.IsInPageTable(Address(6, 0x100)));
    // A region that empties frees its slot for another.
    allocator.RemoveFromPageTable(Address(3, 0x100));
    EXPECT_TRUE(allocator.AddToPageTable(Address(6, 0x100)));
    EXPECT_TRUE(allocator.IsInPageTable(Address(6, 0x100)));
    EXPECT_FALSE(allocator.IsInPageTable(Address(3, 0x100)));
    for (uint64_t region : { 1, 2, 4, 5, 6 })
        allocator.RemoveFromPageTable(Address(region, 0x100));
}

TEST(KorvaDefaultAllocator, ContainsOnlyTheUserPointerOfItsBlocks)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    uint8_t* block = (uint8_t*)allocator.Allocate(100, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(allocator.Contains(block));
    // block + 16 lies inside the 100 bytes but is not the start of a block, so it is not
    // recognised.
    EXPECT_FALSE(allocator.Contains(block + 16));
    EXPECT_EQ(allocator.GetPtrSize(block), 100u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1);
    allocator.Deallocate(block);
    EXPECT_FALSE(allocator.Contains(block));
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

TEST(KorvaDefaultAllocator, ReallocateKeepsTheFirstBytesAcrossPaddingChanges)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    struct Case { const char* name; size_t size; int align; };
    const Case cases[] = { { "grow, align 4096", 10000, 4096 }, { "shrink, align 16", 300, 16 }, { "grow, align 64", 200000, 64 }, { "shrink, align 2048", 50, 2048 } };
    uint8_t* block = (uint8_t*)allocator.Allocate(1000, 16);
    // The factor 31 is odd, so the byte pattern repeats only every 256 bytes; data displaced by a
    // 16-byte padding change would differ (16 * 31 = 496, or 240 as a byte).
    for (int i = 0; i < 1000; ++i)
        block[i] = (uint8_t)(i * 31);
    size_t kept = 1000;
    for (const Case& c : cases)
    {
        block = (uint8_t*)allocator.Reallocate(block, c.size, c.align);
        ASSERT_NE(block, nullptr) << c.name;
        EXPECT_EQ((uintptr_t)block % (uintptr_t)c.align, 0u) << c.name;
        EXPECT_EQ(allocator.GetPtrSize(block), c.size) << c.name;
        EXPECT_TRUE(allocator.Contains(block)) << c.name;
        // Only bytes that survived every step so far are comparable: kept goes 1000, 300, 300, 50.
        // Growing to 200000 does not bring back what the shrink to 300 dropped.
        kept = kept < c.size ? kept : c.size;
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(block[i], (uint8_t)(i * 31)) << c.name << " byte " << i;
    }
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1);
    allocator.Deallocate(block);
}

TEST(KorvaDefaultAllocator, SizesOfTwoGiBAndMoreKeepTheirSize)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    // 2147483688 bytes, just above what a signed 32-bit size can hold.
    const size_t size = ((size_t)1 << 31) + 40;
    uint8_t* block = (uint8_t*)allocator.Allocate(size, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(allocator.GetPtrSize(block), size);
    block[size - 1] = 1;
    allocator.Deallocate(block);
    // Only 16 more bytes fit before this size wraps around, so the request must fail instead of
    // becoming a small block, and the count must stay at zero.
    EXPECT_EQ(allocator.Allocate(SIZE_MAX - 16, 16), nullptr);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
}
