// DualThreadAllocator: one allocator group's two heaps behind one allocator. The main thread
// uses a heap without locking, every other thread a locking heap; a main-heap block freed on
// another thread is queued and freed by the main thread at its next allocation or frame end.
#pragma once

#include <atomic>
#include <cstddef>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

class DelayedPointerDeletionManager;

template<class UnderlyingAllocator>
class DualThreadAllocator : public BaseAllocator
{
public:
    DualThreadAllocator(const char* name, BaseAllocator* mainAllocator, BaseAllocator* threadAllocator);
    ~DualThreadAllocator() override;

    BaseAllocator* GetCurrentAllocator() const;
    BaseAllocator* GetMainAllocator() const { return m_MainAllocator; }
    BaseAllocator* GetThreadAllocator() const { return m_ThreadAllocator; }
    // Null until the first cross-thread free of a main-heap block.
    DelayedPointerDeletionManager* GetDelayedDeletionManager() const { return m_DelayedDeletion.load(std::memory_order_acquire); }

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    // Frees or queues a block of either heap; false when neither holds it.
    bool TryDeallocate(void* ptr);
    bool Contains(const void* ptr) const override;
    bool ValidatePointer(void* ptr) override;
    bool CheckIntegrity() override;

    // Both heaps use the same block header, so the main heap answers for either.
    size_t GetPtrSize(const void* ptr) const override;
    ProfilerAllocationHeader* GetProfilerHeader(const void* ptr) const override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedSizeTotal() const override;
    size_t GetPeakAllocatedMemorySize() const override;

    // Main thread: drains the queue; with cleanup also frees the queue's array.
    void FrameMaintenance(bool cleanup) override;
    // Main thread: drains the queue and frees the delayed-deletion manager.
    void ThreadCleanup() override;

private:
    DelayedPointerDeletionManager* GetOrCreateDelayedDeletion();
    // Where the memory manager entered this group's heaps in the address map, the heap it names
    // for ptr; null where it names neither, and the heaps must be asked.
    BaseAllocator* NamedHeap(const void* ptr) const;
    static bool Holds(BaseAllocator* named, BaseAllocator* heap, const void* ptr) { return named != nullptr ? named == heap : heap->Contains(ptr); }
    void QueueForMainThread(void* ptr);

    BaseAllocator* m_MainAllocator;
    BaseAllocator* m_ThreadAllocator;
    std::atomic<DelayedPointerDeletionManager*> m_DelayedDeletion { nullptr };
    // Two threads may queue their first block at once; only one creates the manager.
    Mutex m_CreationLock;
};

class LowLevelAllocator;
template<class LLAllocator>
class DynamicHeapAllocator;
extern template class DualThreadAllocator<DynamicHeapAllocator<LowLevelAllocator> >;
