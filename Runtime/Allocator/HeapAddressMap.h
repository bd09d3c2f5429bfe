// HeapAddressMap: which of the memory manager's heaps owns an address, found without asking each
// heap in turn. A heap enters every 64 KiB granule that one of its pools or large blocks covers
// whole, under its tag (its allocator group, with the low bit set for a group's thread heap);
// a granule covered only in part keeps no entry, and the caller asks the heaps as before.
// Lookups take no lock: a block being freed keeps its granules entered until its own pool goes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace HeapAddressMap
{
// Tags are allocator addresses, so the low bit is free to mark a group's thread heap.
constexpr uintptr_t kThreadHeapBit = 1;

// Where the map cannot get memory for a range's table, that part is not entered: lookups there
// fall back to asking the heaps.
void Enter(const void* start, size_t size, uintptr_t tag);
void Remove(const void* start, size_t size);
// The tag of the granule holding ptr, or 0 when no heap entered it whole.
uintptr_t Find(const void* ptr);
}
