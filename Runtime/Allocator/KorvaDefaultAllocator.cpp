// The default allocator's blocks and its page table: four levels per 4 GB region, at most five
// regions, tables taken from the low-level heap and freed when their last registration goes.
#include "Runtime/Allocator/KorvaDefaultAllocator.h"

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
// Each block gets a header holding its size, and a page table keyed by address records which
// blocks are live. Allocate, Reallocate and Deallocate normally ask the low-level heap for block
// memory outside m_Mutex, then hold it while the table and the totals change together. Word 0 of a
// table counts the live registrations below it, so the sizes are 128, 128, 32 and 16 entries plus
// one.
constexpr size_t kLevel1Words = 129;
constexpr size_t kLevel2Words = 129;
constexpr size_t kLevel3Words = 33;
constexpr size_t kLeafWords = 17;

// The + 1 steps over the count in word 0. Address 0x106046250 has region tag 1 and gives level 1
// index 4, level 2 index 2, level 3 index 4, leaf index 2 and bit 5.
size_t Level1Index(uintptr_t address) { return ((address >> 25) & 127) + 1; }
size_t Level2Index(uintptr_t address) { return ((address >> 18) & 127) + 1; }
size_t Level3Index(uintptr_t address) { return ((address >> 13) & 31) + 1; }
size_t LeafIndex(uintptr_t address) { return ((address >> 9) & 15) + 1; }
// One bit stands for 16 bytes, so two blocks must not start within the same 16; with 32 bits used
// per word, a leaf covers 8 KB.
uintptr_t LeafBit(uintptr_t address) { return (uintptr_t)1 << ((address >> 4) & 31); }
uint32_t RegionTag(uintptr_t address) { return (uint32_t)((uint64_t)address >> 32); }
}

template<class LLAllocator>
KorvaDefaultAllocator<LLAllocator>::KorvaDefaultAllocator(const char* name)
    : BaseAllocator(name)
{
    for (Slot& slot : m_PageAllocationList)
    {
        slot.tag = 0;
        // A null level1 marks the slot as free; the tag cannot, since 0 is also the tag of
        // addresses below 4 GB.
        slot.level1 = nullptr;
    }
}

template<class LLAllocator>
KorvaDefaultAllocator<LLAllocator>::~KorvaDefaultAllocator()
{
    // Tables of blocks still alive go with the allocator; the blocks themselves stay.
    for (Slot& slot : m_PageAllocationList)
    {
        if (slot.level1 == nullptr)
            continue;
        for (size_t i = 1; i < kLevel1Words; ++i)
        {
            uintptr_t* level2 = (uintptr_t*)slot.level1[i];
            if (level2 == nullptr)
                continue;
            for (size_t j = 1; j < kLevel2Words; ++j)
            {
                uintptr_t* level3 = (uintptr_t*)level2[j];
                if (level3 == nullptr)
                    continue;
                for (size_t k = 1; k < kLevel3Words; ++k)
                    LLAllocator::Free((void*)level3[k]);
                LLAllocator::Free(level3);
            }
            LLAllocator::Free(level2);
        }
        LLAllocator::Free(slot.level1);
    }
}

template<class LLAllocator>
int KorvaDefaultAllocator<LLAllocator>::FindSlot(uint32_t tag) const
{
    // Every slot is matched by its tag, also for addresses below 4 GB: a slot without a tag
    // check would mix two regions in one table.
    for (int i = kSlotCount - 1; i >= 0; --i)
        if (m_PageAllocationList[i].level1 != nullptr && m_PageAllocationList[i].tag == tag)
            return i;
    return -1;
}

template<class LLAllocator>
uintptr_t* KorvaDefaultAllocator<LLAllocator>::AllocateTable(size_t words)
{
    uintptr_t* table = (uintptr_t*)LLAllocator::Malloc(words * sizeof(uintptr_t));
    if (table == nullptr)
        return nullptr;
    // Zero has to mean no registrations, no child table and no bit set, as the add, remove and
    // lookup paths test for it.
    memset(table, 0, words * sizeof(uintptr_t));
    m_BookKeepingMemoryUsage += words * sizeof(uintptr_t);
    return table;
}

// The word count must be the one given to AllocateTable, or the bookkeeping total drifts.
template<class LLAllocator>
void KorvaDefaultAllocator<LLAllocator>::FreeTable(uintptr_t* table, size_t words)
{
    LLAllocator::Free(table);
    m_BookKeepingMemoryUsage -= words * sizeof(uintptr_t);
}

// Runs with m_Mutex held. The counts rise even when the bit is already set, so an address must not
// be added again before it is removed.
template<class LLAllocator>
bool KorvaDefaultAllocator<LLAllocator>::AddToPageTable(const void* ptr)
{
    const uintptr_t address = (uintptr_t)ptr;
    const uint32_t tag = RegionTag(address);
    int slotIndex = FindSlot(tag);
    if (slotIndex < 0)
    {
        for (int i = 0; i < kSlotCount && slotIndex < 0; ++i)
            if (m_PageAllocationList[i].level1 == nullptr)
                slotIndex = i;
        if (slotIndex < 0)
        {
            ErrorString("Using memoryadresses from more that 16GB of memory");
            return false;
        }
    }
    Slot& slot = m_PageAllocationList[slotIndex];

    // Create the missing tables first, so that a failure leaves the counts untouched.
    const bool newLevel1 = slot.level1 == nullptr;
    uintptr_t* level1 = newLevel1 ? AllocateTable(kLevel1Words) : slot.level1;
    if (level1 == nullptr)
        return false;
    uintptr_t* level2 = (uintptr_t*)level1[Level1Index(address)];
    const bool newLevel2 = level2 == nullptr;
    if (newLevel2)
        level2 = AllocateTable(kLevel2Words);
    uintptr_t* level3 = level2 != nullptr ? (uintptr_t*)level2[Level2Index(address)] : nullptr;
    const bool newLevel3 = level2 != nullptr && level3 == nullptr;
    if (newLevel3)
        level3 = AllocateTable(kLevel3Words);
    uintptr_t* leaf = level3 != nullptr ? (uintptr_t*)level3[Level3Index(address)] : nullptr;
    const bool newLeaf = level3 != nullptr && leaf == nullptr;
    if (newLeaf)
        leaf = AllocateTable(kLeafWords);
    // A failure at any level leaves leaf null. Only tables made by this call are given back, since
    // the older ones still describe other blocks.
    if (leaf == nullptr)
    {
        if (newLevel3 && level3 != nullptr)
            FreeTable(level3, kLevel3Words);
        if (newLevel2 && level2 != nullptr)
            FreeTable(level2, kLevel2Words);
        if (newLevel1)
            FreeTable(level1, kLevel1Words);
        return false;
    }

    slot.level1 = level1;
    slot.tag = tag;
    level1[Level1Index(address)] = (uintptr_t)level2;
    level2[Level2Index(address)] = (uintptr_t)level3;
    level3[Level3Index(address)] = (uintptr_t)leaf;
    // The counts are of blocks, not of child tables: two blocks in one leaf add 2 at all four
    // levels, and removing one keeps every table.
    ++level1[0];
    ++level2[0];
    ++level3[0];
    ++leaf[0];
    leaf[LeafIndex(address)] |= LeafBit(address);
    return true;
}

template<class LLAllocator>
void KorvaDefaultAllocator<LLAllocator>::RemoveFromPageTable(const void* ptr)
{
    const uintptr_t address = (uintptr_t)ptr;
    const int slotIndex = FindSlot(RegionTag(address));
    if (slotIndex < 0)
        return;
    Slot& slot = m_PageAllocationList[slotIndex];
    uintptr_t* level1 = slot.level1;
    uintptr_t* level2 = (uintptr_t*)level1[Level1Index(address)];
    uintptr_t* level3 = level2 != nullptr ? (uintptr_t*)level2[Level2Index(address)] : nullptr;
    uintptr_t* leaf = level3 != nullptr ? (uintptr_t*)level3[Level3Index(address)] : nullptr;
    if (leaf == nullptr || (leaf[LeafIndex(address)] & LeafBit(address)) == 0)
        return;

    leaf[LeafIndex(address)] &= ~LeafBit(address);
    // Works from the leaf up: a parent's count includes everything below it, so it cannot reach 0
    // before its child's. The parent's entry is zeroed along with the free, or the next add or
    // lookup would follow a stale pointer.
    if (--leaf[0] == 0)
    {
        FreeTable(leaf, kLeafWords);
        level3[Level3Index(address)] = 0;
    }
    if (--level3[0] == 0)
    {
        FreeTable(level3, kLevel3Words);
        level2[Level2Index(address)] = 0;
    }
    if (--level2[0] == 0)
    {
        FreeTable(level2, kLevel2Words);
        level1[Level1Index(address)] = 0;
    }
    if (--level1[0] == 0)
    {
        FreeTable(level1, kLevel1Words);
        slot.level1 = nullptr;
        slot.tag = 0;
    }
}

template<class LLAllocator>
bool KorvaDefaultAllocator<LLAllocator>::IsInPageTable(const void* ptr) const
{
    const uintptr_t address = (uintptr_t)ptr;
    const int slotIndex = FindSlot(RegionTag(address));
    if (slotIndex < 0)
        return false;
    const uintptr_t* level2 = (const uintptr_t*)m_PageAllocationList[slotIndex].level1[Level1Index(address)];
    const uintptr_t* level3 = level2 != nullptr ? (const uintptr_t*)level2[Level2Index(address)] : nullptr;
    const uintptr_t* leaf = level3 != nullptr ? (const uintptr_t*)level3[Level3Index(address)] : nullptr;
    return leaf != nullptr && (leaf[LeafIndex(address)] & LeafBit(address)) != 0;
}

// Needs m_Mutex held and the header already written, as the size is read back from it. The table
// entry comes first because it can fail, and the totals then stay as they were.
template<class LLAllocator>
bool KorvaDefaultAllocator<LLAllocator>::RegisterAllocation(const void* ptr)
{
    if (!AddToPageTable(ptr))
        return false;
    const size_t size = AllocationHeader::GetSize(ptr);
    m_TotalRequestedBytes += size;
    m_BookKeepingMemoryUsage += AllocationHeader::kOverheadSize;
    if (m_TotalRequestedBytes > m_PeakRequestedBytes)
        m_PeakRequestedBytes = m_TotalRequestedBytes;
    ++m_NumAllocations;
    m_TotalReservedMemory += size + AllocationHeader::kOverheadSize;
    return true;
}

// Must run while the header still holds the size that was registered, so that the same amounts
// come off again. The peak stays.
template<class LLAllocator>
void KorvaDefaultAllocator<LLAllocator>::RegisterDeallocation(const void* ptr)
{
    RemoveFromPageTable(ptr);
    const size_t size = AllocationHeader::GetSize(ptr);
    m_TotalRequestedBytes -= size;
    m_BookKeepingMemoryUsage -= AllocationHeader::kOverheadSize;
    --m_NumAllocations;
    m_TotalReservedMemory -= size + AllocationHeader::kOverheadSize;
}

template<class LLAllocator>
void* KorvaDefaultAllocator<LLAllocator>::Allocate(size_t size, int align)
{
    const size_t rawSize = AllocationHeader::GetRawSize(size, align);
    if (rawSize == 0)
        return nullptr;
    void* raw = LLAllocator::Malloc(rawSize);
    if (raw == nullptr)
        return nullptr;
    void* user = AllocationHeader::AddHeaderAndFooter(raw, size, align);

    std::lock_guard<std::mutex> lock(m_Mutex);
    // A block the page table cannot record could never be recognised as ours: refuse it.
    if (!RegisterAllocation(user))
    {
        LLAllocator::Free(raw);
        return nullptr;
    }
    return user;
}

template<class LLAllocator>
void* KorvaDefaultAllocator<LLAllocator>::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    const size_t newRawSize = AllocationHeader::GetRawSize(size, align);
    if (newRawSize == 0)
        return nullptr;

    const size_t oldSize = AllocationHeader::GetSize(ptr);
    const size_t oldPadding = AllocationHeader::GetPadding(ptr);
    const size_t keptSize = oldSize < size ? oldSize : size;
    // The resized block must still hold the kept data behind the old padding; the data moves
    // with its profiler header.
    size_t request = oldPadding + AllocationHeader::kHeaderSize + keptSize;
    // Shrinking 1000 bytes to 100 keeps 100, but with an old padding of 48 the raw block must
    // still reach 48 + kHeaderSize + 100, even if newRawSize is smaller.
    if (request < newRawSize)
        request = newRawSize;

    std::unique_lock<std::mutex> lock(m_Mutex);
    // The entry goes before Realloc, which may release the old address: another thread could be
    // given it and register it while this entry still stood. Until the block is registered again,
    // Contains does not find it.
    RegisterDeallocation(ptr);
    lock.unlock();

    uint8_t* raw = (uint8_t*)LLAllocator::Realloc(AllocationHeader::GetRawPtr(ptr), request);
    lock.lock();
    if (raw == nullptr)
    {
        // Relies on a failed Realloc leaving the old block intact.
        RegisterAllocation(ptr);
        return nullptr;
    }
    const size_t newPadding = AllocationHeader::GetPaddingFor(raw, align);
    // The new raw address may need other padding: going from 0 to 16 moves the profiler header and
    // the data up by 16 bytes. The ranges can overlap, hence memmove, and the move comes before
    // WriteHeader because the new header could land on data not yet moved.
    if (newPadding != oldPadding)
        memmove(raw + newPadding + AllocationHeader::kSizeWordSize, raw + oldPadding + AllocationHeader::kSizeWordSize, AllocationHeader::kProfilerHeaderSize + keptSize);
    void* user = AllocationHeader::WriteHeader(raw, newPadding, size);
    if (!RegisterAllocation(user))
    {
        LLAllocator::Free(raw);
        return nullptr;
    }
    return user;
}

template<class LLAllocator>
void KorvaDefaultAllocator<LLAllocator>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The entry goes before the memory does: after Free another thread may get and register
        // the same address, and a late removal would wipe out its entry.
        RegisterDeallocation(ptr);
    }
    LLAllocator::Free(AllocationHeader::GetRawPtr(ptr));
}

template<class LLAllocator>
bool KorvaDefaultAllocator<LLAllocator>::Contains(const void* ptr) const
{
    // The lock keeps another thread from freeing a table during the walk. Only the 16 bytes a
    // block starts in match: for a lone block at 0x1000, 0x1008 is found and 0x1010 is not.
    std::lock_guard<std::mutex> lock(m_Mutex);
    return IsInPageTable(ptr);
}

template<class LLAllocator>
size_t KorvaDefaultAllocator<LLAllocator>::GetPtrSize(const void* ptr) const
{
    // Reads the header with no lock and no table lookup, so ptr must be a live block of this
    // allocator.
    return AllocationHeader::GetSize(ptr);
}

template<class LLAllocator>
ProfilerAllocationHeader* KorvaDefaultAllocator<LLAllocator>::GetProfilerHeader(const void* ptr) const
{
    return AllocationHeader::GetProfilerHeader(ptr);
}

// The member bodies are in this .cpp, so use over another low-level heap needs its own
// instantiation here.
template class KorvaDefaultAllocator<LowLevelAllocator>;
