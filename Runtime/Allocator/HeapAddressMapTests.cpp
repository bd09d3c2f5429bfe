// The heap address map: which granules a range enters, and that the memory manager's heaps leave
// theirs when the memory goes back, so that a lookup never names a heap for memory it gave away.
#include "Runtime/Allocator/HeapAddressMap.h"

#include "Runtime/Allocator/AllocatorTestLog.h"
#include "Runtime/Allocator/DualThreadAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace
{
constexpr size_t kGranule = 0x10000;
typedef DualThreadAllocator<DynamicHeapAllocator<LowLevelAllocator> > GroupAllocator;

// Address space of our own, aligned to a granule, that no heap can have entered.
struct ReservedSpace
{
    ReservedSpace()
    {
        raw = mmap(nullptr, kSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        base = raw == MAP_FAILED ? 0 : ((uintptr_t)raw + kGranule - 1) & ~(uintptr_t)(kGranule - 1);
    }
    ~ReservedSpace()
    {
        if (raw != MAP_FAILED)
            munmap(raw, kSize);
    }
    const void* At(size_t offset) const { return (const void*)(base + offset); }

    static constexpr size_t kSize = 16 * kGranule;
    void* raw;
    uintptr_t base;
};
}

TEST(HeapAddressMap, ARangeEntersOnlyTheGranulesItCoversWholeAndLeavesThemAgain)
{
    const ReservedSpace space;
    ASSERT_NE(space.base, 0u);
    const uintptr_t tag = 0x1230;
    struct Case
    {
        const char* name;
        size_t start, size;
        // Granules 0 to 7 of the space, 1 where the range's tag is found.
        int found[8];
    };
    const Case cases[] = {
        { "three whole granules", kGranule, 3 * kGranule, { 0, 1, 1, 1, 0, 0, 0, 0 } },
        { "a byte past a granule's start", kGranule + 1, 3 * kGranule, { 0, 0, 1, 1, 0, 0, 0, 0 } },
        { "a byte short of the last granule's end", kGranule, 3 * kGranule - 1, { 0, 1, 1, 0, 0, 0, 0, 0 } },
        { "less than a granule", 2 * kGranule + 8, kGranule - 16, { 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "nothing", 3 * kGranule, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const Case& row : cases)
    {
        HeapAddressMap::Enter(space.At(row.start), row.size, tag);
        for (int granule = 0; granule < 8; ++granule)
            for (size_t offset : { (size_t)0, kGranule / 2, kGranule - 1 })
                EXPECT_EQ(HeapAddressMap::Find(space.At(granule * kGranule + offset)), row.found[granule] ? tag : 0u) << row.name << ", granule " << granule << " + " << offset;
        HeapAddressMap::Remove(space.At(row.start), row.size);
        for (int granule = 0; granule < 8; ++granule)
            EXPECT_EQ(HeapAddressMap::Find(space.At(granule * kGranule)), 0u) << row.name << ", granule " << granule << " after removal";
    }
    // Past the 48 bits a table reaches: neither entered nor found, and no crash.
    HeapAddressMap::Enter((const void*)(uintptr_t(1) << 60), 4 * kGranule, tag);
    EXPECT_EQ(HeapAddressMap::Find((const void*)((uintptr_t(1) << 60) + kGranule)), 0u);
    EXPECT_EQ(HeapAddressMap::Find((const void*)UINTPTR_MAX), 0u);
}

// The map names a group's main or thread heap for the memory it holds, a block is freed into
// the heap that made it from either thread, and a block larger than a pool, memory of its own,
// is named no more once it has gone back.
TEST(HeapAddressMap, TheManagersBlocksAreNamedByTheirHeapUntilTheirMemoryGoesBack)
{
    MemoryManager::StaticInitialize();
    MemoryManager& manager = GetMemoryManager();
    GroupAllocator* group = dynamic_cast<GroupAllocator*>(manager.GetAllocator(kMemDefault));
    ASSERT_NE(group, nullptr);
    const size_t largeSize = 32 << 20;
    AllocatorTestLog log;

    // A pool's first and last granules are shared with other memory: most blocks lie between.
    std::vector<uint8_t*> small(64, nullptr), threadSmall(64, nullptr);
    uint8_t* large = (uint8_t*)KORVA_MALLOC(kMemDefault, largeSize);
    uint8_t* threadLarge = nullptr;
    for (uint8_t*& block : small)
        block = (uint8_t*)KORVA_MALLOC(kMemDefault, 2000);
    std::thread([&] {
        threadLarge = (uint8_t*)KORVA_MALLOC(kMemDefault, largeSize);
        for (uint8_t*& block : threadSmall)
            block = (uint8_t*)KORVA_MALLOC(kMemDefault, 2000);
    }).join();
    ASSERT_NE(large, nullptr);
    ASSERT_NE(threadLarge, nullptr);
    EXPECT_EQ(HeapAddressMap::Find(large + largeSize / 2), (uintptr_t)group);
    EXPECT_EQ(HeapAddressMap::Find(threadLarge + largeSize / 2), (uintptr_t)group | HeapAddressMap::kThreadHeapBit);
    int named = 0;
    for (const std::vector<uint8_t*>* blocks : { &small, &threadSmall })
        for (uint8_t* block : *blocks)
        {
            ASSERT_NE(block, nullptr);
            const uintptr_t tag = HeapAddressMap::Find(block);
            if (tag == 0)
                continue;
            ++named;
            EXPECT_EQ(tag, (uintptr_t)group | (blocks == &threadSmall ? HeapAddressMap::kThreadHeapBit : 0));
            EXPECT_EQ(manager.GetAllocatorContainingPtr(block), group);
        }
    EXPECT_GT(named, 64);

    // Every block freed on the main thread: the thread heap's go to the thread heap.
    for (const std::vector<uint8_t*>* blocks : { &small, &threadSmall })
        for (uint8_t* block : *blocks)
            KORVA_FREE(kMemDefault, block);
    KORVA_FREE(kMemDefault, threadLarge);
    KORVA_FREE(kMemDefault, large);
    EXPECT_EQ(HeapAddressMap::Find(large + largeSize / 2), 0u);
    EXPECT_EQ(HeapAddressMap::Find(threadLarge + largeSize / 2), 0u);
    EXPECT_TRUE(log.GetLines().empty()) << log.GetLines().front();
}
