// BaseAllocator: the interface every allocator of the engine implements. The memory manager
// allocates, frees, asks for ownership and reads statistics through it; the counters below
// are kept by each allocator under its own locking rules.
#pragma once

#include <cstddef>

#include "Runtime/Allocator/AllocationHeader.h"

struct ProfilerAllocationHeader;

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() {}

    virtual void* Allocate(size_t size, int align) = 0;
    virtual void* Reallocate(void* ptr, size_t size, int align);
    virtual void Deallocate(void* ptr) = 0;
    virtual bool Contains(const void* ptr) const = 0;
    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }
    virtual bool ValidatePointer(void* ptr);

    virtual size_t GetAllocatedMemorySize() const { return m_TotalRequestedBytes; }
    virtual size_t GetAllocatorSizeTotalUsed() const { return m_TotalRequestedBytes + m_BookKeepingMemoryUsage; }
    virtual size_t GetReservedSizeTotal() const { return m_TotalReservedMemory; }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakRequestedBytes; }

    // Histograms of free or used blocks by floor(log2(size)), clamped to the last bucket.
    virtual void GetFreeBlockCount(int* counts, int bucketCount);
    virtual void GetUsedBlockCount(int* counts, int bucketCount);

    virtual size_t GetPtrSize(const void* ptr) const;
    virtual ProfilerAllocationHeader* GetProfilerHeader(const void* ptr) const;
    // GetProfilerHeader without the virtual call for an allocator whose every block carries the
    // heaps' block header: the allocation paths ask it for every block.
    ProfilerAllocationHeader* GetProfilerHeaderOf(const void* ptr) const
    {
        return m_ProfilerHeaderInFront ? AllocationHeader::GetProfilerHeader(ptr) : GetProfilerHeader(ptr);
    }
    bool IsProfilerHeaderInFront() const { return m_ProfilerHeaderInFront; }

    virtual const char* GetName() const { return m_Name; }

    virtual void ThreadInitialize(BaseAllocator* allocator);
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool cleanup);

    int GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }
    int GetNumberOfAllocations() const { return m_NumAllocations; }
    size_t GetBookKeepingMemoryUsage() const { return m_BookKeepingMemoryUsage; }

protected:
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    const char* m_Name;
    int m_AllocatorIdentifier;
    size_t m_TotalRequestedBytes = 0;
    size_t m_TotalReservedMemory = 0;
    size_t m_BookKeepingMemoryUsage = 0;
    size_t m_PeakRequestedBytes = 0;
    int m_NumAllocations = 0;
    // Set by an allocator whose GetProfilerHeader is always the 32 bytes in front of the block,
    // and which tells the memory profiler when it gives memory back
    // (MemoryProfiler::ForgetKnownHeaders).
    bool m_ProfilerHeaderInFront = false;
};
