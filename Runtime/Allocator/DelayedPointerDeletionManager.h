// DelayedPointerDeletionManager: the queue of main-thread heap blocks that other threads freed.
// Any thread queues under the lock; the main thread drains the queue into the main heap, which
// only it may touch.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/SpinLock.h"

class BaseAllocator;

class DelayedPointerDeletionManager
{
public:
    enum { kMinimumCapacity = 128 };

    DelayedPointerDeletionManager(BaseAllocator* mainAllocator, BaseAllocator* threadAllocator);
    ~DelayedPointerDeletionManager();

    // Any thread. False when the queue could not grow; the block then stays allocated.
    bool AddPointerToMainThreadDealloc(void* ptr);
    // Main thread: frees every queued block in queue order; the array keeps its capacity.
    void CleanupPendingMainThreadPointers();
    // Main thread: frees what is still queued and the pending array; the next queued pointer
    // makes a new array.
    void DeallocateLocalMemory();

    // A hint read without the lock: a pointer queued just after a false answer waits for the next drain.
    bool HasPending() const { return m_HasPending.load(std::memory_order_acquire); }
    uint32_t GetPendingCount();
    int GetCapacity();

private:
    bool GrowPendingBuffer();

    void** m_Pending = nullptr;
    uint32_t m_Count = 0;
    int m_Capacity = 0;
    std::atomic<bool> m_HasPending { false };
    BaseAllocator* m_MainAllocator;
    // Owns the pending array, which is grown from any thread.
    BaseAllocator* m_ThreadAllocator;
    // Held for an append or one drain; other threads' frees take it once per block.
    SpinLock m_Lock;
};
