// The dual-thread allocator: which heap serves the calling thread, where a block is freed, and
// the delayed deletion of main-heap blocks released by other threads.
#include "Runtime/Allocator/DualThreadAllocator.h"

#include "Runtime/Allocator/DelayedPointerDeletionManager.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/HeapAddressMap.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Thread.h"

#include <cstring>

template<class UnderlyingAllocator>
DualThreadAllocator<UnderlyingAllocator>::DualThreadAllocator(const char* name, BaseAllocator* mainAllocator, BaseAllocator* threadAllocator)
    : BaseAllocator(name)
    , m_MainAllocator(mainAllocator)
    , m_ThreadAllocator(threadAllocator)
{
    // The main heap answers for the headers of both.
    m_ProfilerHeaderInFront = mainAllocator != nullptr && mainAllocator->IsProfilerHeaderInFront();
}

template<class UnderlyingAllocator>
DualThreadAllocator<UnderlyingAllocator>::~DualThreadAllocator()
{
}

template<class UnderlyingAllocator>
BaseAllocator* DualThreadAllocator<UnderlyingAllocator>::GetCurrentAllocator() const
{
    return Thread::CurrentThreadIsMainThread() ? m_MainAllocator : m_ThreadAllocator;
}

template<class UnderlyingAllocator>
DelayedPointerDeletionManager* DualThreadAllocator<UnderlyingAllocator>::GetOrCreateDelayedDeletion()
{
    DelayedPointerDeletionManager* manager = m_DelayedDeletion.load(std::memory_order_acquire);
    if (manager != nullptr)
        return manager;
    Mutex::AutoLock lock(m_CreationLock);
    manager = m_DelayedDeletion.load(std::memory_order_acquire);
    if (manager == nullptr)
    {
        // Owned by the memory system, not by whichever object is the current root.
        const bool pushed = push_allocation_root(nullptr, false);
        manager = KORVA_NEW(DelayedPointerDeletionManager, kMemManager)(m_MainAllocator, m_ThreadAllocator);
        if (pushed)
            pop_allocation_root();
        m_DelayedDeletion.store(manager, std::memory_order_release);
    }
    return manager;
}

template<class UnderlyingAllocator>
void DualThreadAllocator<UnderlyingAllocator>::QueueForMainThread(void* ptr)
{
    DelayedPointerDeletionManager* manager = GetOrCreateDelayedDeletion();
    if (manager != nullptr)
        manager->AddPointerToMainThreadDealloc(ptr);
}

template<class UnderlyingAllocator>
void* DualThreadAllocator<UnderlyingAllocator>::Allocate(size_t size, int align)
{
    BaseAllocator* current = GetCurrentAllocator();
    if (current == m_MainAllocator)
    {
        DelayedPointerDeletionManager* manager = m_DelayedDeletion.load(std::memory_order_acquire);
        if (manager != nullptr && manager->HasPending())
            manager->CleanupPendingMainThreadPointers();
    }
    return current->Allocate(size, align);
}

template<class UnderlyingAllocator>
void DualThreadAllocator<UnderlyingAllocator>::Deallocate(void* ptr)
{
    BaseAllocator* current = GetCurrentAllocator();
    if (Holds(NamedHeap(ptr), current, ptr))
        current->Deallocate(ptr);
    else if (current == m_MainAllocator)
        m_ThreadAllocator->Deallocate(ptr); // the locking heap may be freed from any thread
    else
        QueueForMainThread(ptr);
}

template<class UnderlyingAllocator>
BaseAllocator* DualThreadAllocator<UnderlyingAllocator>::NamedHeap(const void* ptr) const
{
    const uintptr_t tag = HeapAddressMap::Find(ptr);
    if ((tag & ~HeapAddressMap::kThreadHeapBit) != (uintptr_t)this)
        return nullptr;
    return (tag & HeapAddressMap::kThreadHeapBit) != 0 ? m_ThreadAllocator : m_MainAllocator;
}

template<class UnderlyingAllocator>
bool DualThreadAllocator<UnderlyingAllocator>::TryDeallocate(void* ptr)
{
    BaseAllocator* current = GetCurrentAllocator();
    BaseAllocator* named = NamedHeap(ptr);
    if (Holds(named, current, ptr))
    {
        current->Deallocate(ptr);
        return true;
    }
    if (Holds(named, m_ThreadAllocator, ptr))
    {
        m_ThreadAllocator->Deallocate(ptr);
        return true;
    }
    if (Holds(named, m_MainAllocator, ptr))
    {
        // Only reachable from another thread: the main heap is the current one on the main thread.
        QueueForMainThread(ptr);
        return true;
    }
    return false;
}

template<class UnderlyingAllocator>
void* DualThreadAllocator<UnderlyingAllocator>::Reallocate(void* ptr, size_t size, int align)
{
    // No block yet: there is no header to read the old size from.
    if (ptr == nullptr)
        return Allocate(size, align);
    BaseAllocator* current = GetCurrentAllocator();
    if (Holds(NamedHeap(ptr), current, ptr))
        return current->Reallocate(ptr, size, align);

    // The block lives in the other heap: move it into this thread's own.
    const size_t oldSize = m_MainAllocator->GetPtrSize(ptr);
    void* moved = current->Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return moved;
}

template<class UnderlyingAllocator>
bool DualThreadAllocator<UnderlyingAllocator>::Contains(const void* ptr) const
{
    if (NamedHeap(ptr) != nullptr)
        return true;
    BaseAllocator* current = GetCurrentAllocator();
    if (current->Contains(ptr))
        return true;
    // Asked from another thread, the main heap takes its lock for the lookup (Contains only).
    BaseAllocator* other = current == m_MainAllocator ? m_ThreadAllocator : m_MainAllocator;
    return other->Contains(ptr);
}

template<class UnderlyingAllocator>
bool DualThreadAllocator<UnderlyingAllocator>::ValidatePointer(void* ptr)
{
    return GetCurrentAllocator()->ValidatePointer(ptr);
}

template<class UnderlyingAllocator>
bool DualThreadAllocator<UnderlyingAllocator>::CheckIntegrity()
{
    bool sound = m_ThreadAllocator->CheckIntegrity();
    // The main heap may only be walked by its own thread.
    if (Thread::CurrentThreadIsMainThread())
        sound = m_MainAllocator->CheckIntegrity() && sound;
    return sound;
}

template<class UnderlyingAllocator>
size_t DualThreadAllocator<UnderlyingAllocator>::GetPtrSize(const void* ptr) const
{
    return m_MainAllocator->GetPtrSize(ptr);
}

template<class UnderlyingAllocator>
ProfilerAllocationHeader* DualThreadAllocator<UnderlyingAllocator>::GetProfilerHeader(const void* ptr) const
{
    return m_MainAllocator->GetProfilerHeader(ptr);
}

template<class UnderlyingAllocator>
size_t DualThreadAllocator<UnderlyingAllocator>::GetAllocatedMemorySize() const
{
    return m_MainAllocator->GetAllocatedMemorySize() + (m_ThreadAllocator != nullptr ? m_ThreadAllocator->GetAllocatedMemorySize() : 0);
}

template<class UnderlyingAllocator>
size_t DualThreadAllocator<UnderlyingAllocator>::GetAllocatorSizeTotalUsed() const
{
    return m_MainAllocator->GetAllocatorSizeTotalUsed() + (m_ThreadAllocator != nullptr ? m_ThreadAllocator->GetAllocatorSizeTotalUsed() : 0);
}

template<class UnderlyingAllocator>
size_t DualThreadAllocator<UnderlyingAllocator>::GetReservedSizeTotal() const
{
    return m_MainAllocator->GetReservedSizeTotal() + (m_ThreadAllocator != nullptr ? m_ThreadAllocator->GetReservedSizeTotal() : 0);
}

template<class UnderlyingAllocator>
size_t DualThreadAllocator<UnderlyingAllocator>::GetPeakAllocatedMemorySize() const
{
    // The heaps peak at different moments: the sum bounds the group's peak from above.
    return m_MainAllocator->GetPeakAllocatedMemorySize() + (m_ThreadAllocator != nullptr ? m_ThreadAllocator->GetPeakAllocatedMemorySize() : 0);
}

template<class UnderlyingAllocator>
void DualThreadAllocator<UnderlyingAllocator>::FrameMaintenance(bool cleanup)
{
    // The queued blocks belong to the main heap, which only the main thread may touch.
    if (!Thread::CurrentThreadIsMainThread())
        return;
    DelayedPointerDeletionManager* manager = m_DelayedDeletion.load(std::memory_order_acquire);
    if (manager == nullptr)
        return;
    manager->CleanupPendingMainThreadPointers();
    if (cleanup)
        manager->DeallocateLocalMemory();
}

template<class UnderlyingAllocator>
void DualThreadAllocator<UnderlyingAllocator>::ThreadCleanup()
{
    if (!Thread::CurrentThreadIsMainThread())
        return;
    DelayedPointerDeletionManager* manager = m_DelayedDeletion.exchange(nullptr, std::memory_order_acq_rel);
    if (manager == nullptr)
        return;
    manager->CleanupPendingMainThreadPointers();
    KORVA_DELETE(manager, kMemManager);
}

template class DualThreadAllocator<DynamicHeapAllocator<LowLevelAllocator> >;
