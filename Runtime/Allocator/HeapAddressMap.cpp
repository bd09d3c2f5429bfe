#include "Runtime/Allocator/HeapAddressMap.h"

#include <sys/mman.h>

#include <atomic>

namespace
{
// Two levels over the 48-bit address space: the top 16 bits pick a table of 65,536 granules of
// 64 KiB. Tables are mapped from the system on first use and kept: the heaps' own memory must not
// be used to describe itself, and untouched pages of a table cost nothing.
constexpr unsigned kGranuleShift = 16;
constexpr unsigned kTableShift = 32;
constexpr size_t kTableCount = size_t(1) << 16;
constexpr size_t kGranulesPerTable = size_t(1) << (kTableShift - kGranuleShift);
constexpr uintptr_t kGranuleSize = uintptr_t(1) << kGranuleShift;

typedef std::atomic<uintptr_t> Entry;
std::atomic<Entry*> gTables[kTableCount];

Entry* GetTable(uintptr_t granule, bool create)
{
    const size_t index = granule >> (kTableShift - kGranuleShift);
    if (index >= kTableCount)
        return nullptr;
    Entry* table = gTables[index].load(std::memory_order_acquire);
    if (table != nullptr || !create)
        return table;
    void* memory = mmap(nullptr, kGranulesPerTable * sizeof(Entry), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    // Zero-filled pages are entries of 0.
    Entry* made = static_cast<Entry*>(memory);
    if (gTables[index].compare_exchange_strong(table, made, std::memory_order_acq_rel))
        return made;
    munmap(memory, kGranulesPerTable * sizeof(Entry));
    return table;
}

// The granules [first, end) lie whole inside [start, start + size).
bool WholeGranules(const void* start, size_t size, uintptr_t& first, uintptr_t& end)
{
    const uintptr_t low = (uintptr_t)start;
    if (size == 0 || low > UINTPTR_MAX - size)
        return false;
    first = (low + kGranuleSize - 1) >> kGranuleShift;
    end = (low + size) >> kGranuleShift;
    return first < end;
}

void Store(const void* start, size_t size, uintptr_t tag, bool create)
{
    uintptr_t first, end;
    if (!WholeGranules(start, size, first, end))
        return;
    for (uintptr_t granule = first; granule < end; ++granule)
        if (Entry* table = GetTable(granule, create))
            table[granule & (kGranulesPerTable - 1)].store(tag, std::memory_order_release);
}
}

namespace HeapAddressMap
{
void Enter(const void* start, size_t size, uintptr_t tag)
{
    Store(start, size, tag, true);
}

void Remove(const void* start, size_t size)
{
    Store(start, size, 0, false);
}

uintptr_t Find(const void* ptr)
{
    const uintptr_t granule = (uintptr_t)ptr >> kGranuleShift;
    const Entry* table = GetTable(granule, false);
    return table != nullptr ? table[granule & (kGranulesPerTable - 1)].load(std::memory_order_acquire) : 0;
}
}
