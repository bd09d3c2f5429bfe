// KorvaDefaultAllocator: a general allocator over the system heap that records the start of every
// block it hands out in a sparse page table (one bit per 16-byte granule), so that it can tell
// exactly whether a pointer is one of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "Runtime/Allocator/BaseAllocator.h"

template<class LLAllocator>
class KorvaDefaultAllocator : public BaseAllocator
{
public:
    explicit KorvaDefaultAllocator(const char* name);
    ~KorvaDefaultAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    ProfilerAllocationHeader* GetProfilerHeader(const void* ptr) const override;

    // The page table alone, by address; callers hold no lock. AddToPageTable answers false when
    // the address lies in a sixth 4 GB region that no slot can take.
    bool AddToPageTable(const void* ptr);
    void RemoveFromPageTable(const void* ptr);
    bool IsInPageTable(const void* ptr) const;

private:
    enum { kSlotCount = 5 };

    // Each table is an array of words: word 0 counts the registrations below it.
    struct Slot
    {
        uint32_t tag;
        uintptr_t* level1;
    };

    bool RegisterAllocation(const void* ptr);
    void RegisterDeallocation(const void* ptr);
    int FindSlot(uint32_t tag) const;
    uintptr_t* AllocateTable(size_t words);
    void FreeTable(uintptr_t* table, size_t words);

    Slot m_PageAllocationList[kSlotCount];
    mutable std::mutex m_Mutex;
};

class LowLevelAllocator;
extern template class KorvaDefaultAllocator<LowLevelAllocator>;
