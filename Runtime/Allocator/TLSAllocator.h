// TLSAllocator: the one allocator the memory manager sees for kMemTempAlloc. Every call goes to
// the calling thread's own stack allocator through a thread-local slot, so no call takes a lock;
// a thread without a stack answers null and its temporary requests are served elsewhere.
#pragma once

#include <cstddef>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

template<class UnderlyingAllocator>
class TLSAllocator final : public BaseAllocator
{
public:
    enum { kMaxThreads = 128 };

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    UnderlyingAllocator* GetCurrentAllocator() const;
    bool IsAssigned() const override { return GetCurrentAllocator() != nullptr; }

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    // Frees the block when it belongs to this thread's stack; false (and nothing done) otherwise.
    bool TryDeallocate(void* ptr);
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    ProfilerAllocationHeader* GetProfilerHeader(const void*) const override { return nullptr; }
    bool CheckIntegrity() override { return true; }
    void FrameMaintenance(bool) override {}

    // Sums over the stacks of the listed threads; approximate while those threads run.
    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedSizeTotal() const override;

    // Makes the allocator the calling thread's stack; it is owned from then on.
    void ThreadInitialize(BaseAllocator* allocator) override;
    // Destroys the calling thread's stack (made with new under kMemManager).
    void ThreadCleanup() override;

    static int s_NumberOfInstances;

private:
    bool IsInCurrentStack(const UnderlyingAllocator* stack, const void* ptr) const;
    size_t SumOverThreads(size_t (BaseAllocator::*query)() const) const;

    // One slot per thread, shared by every instance: hence only one instance may exist.
    static thread_local UnderlyingAllocator* m_UniqueThreadAllocator;

    // Guards only the table: thread start and end, and the statistics sums.
    mutable Mutex m_TableLock;
    UnderlyingAllocator* m_ThreadTempAllocators[kMaxThreads] = {};
};

class StackAllocator;
extern template class TLSAllocator<StackAllocator>;
