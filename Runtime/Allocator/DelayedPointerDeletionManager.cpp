// Queue of cross-thread frees of main-thread heap blocks, drained on the main thread.
#include "Runtime/Allocator/DelayedPointerDeletionManager.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

// Pointers are appended to an array that at least doubles when full; a drain hands them to the
// main heap and resets only the count. The lock covers array, count and capacity, while the
// pending flag is written under it but read without it. Both allocators are borrowed and must
// outlive this object, whose destructor may still free through them.
DelayedPointerDeletionManager::DelayedPointerDeletionManager(BaseAllocator* mainAllocator, BaseAllocator* threadAllocator)
    : m_MainAllocator(mainAllocator)
    , m_ThreadAllocator(threadAllocator)
{
}

DelayedPointerDeletionManager::~DelayedPointerDeletionManager()
{
    DeallocateLocalMemory();
}

bool DelayedPointerDeletionManager::GrowPendingBuffer()
{
    // Runs with the lock held by the caller. Capacity goes from 0 to 128, then 256, then 512.
    const int capacity = m_Capacity * 2 > kMinimumCapacity ? m_Capacity * 2 : kMinimumCapacity;
    // The result stays in a local until checked, so a failed growth keeps the old array and its
    // queued pointers.
    void** pending = (void**)m_ThreadAllocator->Reallocate(m_Pending, (size_t)capacity * sizeof(void*), 16);
    if (pending == nullptr)
        return false;
    m_Pending = pending;
    m_Capacity = capacity;
    return true;
}

bool DelayedPointerDeletionManager::AddPointerToMainThreadDealloc(void* ptr)
{
    SpinLock::AutoLock lock(m_Lock);
    if ((int)m_Count + 1 > m_Capacity && !GrowPendingBuffer())
    {
        // Losing the block is better than writing past the array.
        ErrorString("Could not queue a block for deletion on the main thread: out of memory");
        return false;
    }
    m_Pending[m_Count++] = ptr;
    m_HasPending.store(true, std::memory_order_release);
    return true;
}

void DelayedPointerDeletionManager::CleanupPendingMainThreadPointers()
{
    SpinLock::AutoLock lock(m_Lock);
    m_HasPending.store(false, std::memory_order_relaxed);
    for (uint32_t i = 0; i < m_Count; ++i)
        m_MainAllocator->Deallocate(m_Pending[i]);
    m_Count = 0;
}

void DelayedPointerDeletionManager::DeallocateLocalMemory()
{
    SpinLock::AutoLock lock(m_Lock);
    // A block queued since the last drain would be lost with the array; it is freed first.
    for (uint32_t i = 0; i < m_Count; ++i)
        m_MainAllocator->Deallocate(m_Pending[i]);
    m_HasPending.store(false, std::memory_order_relaxed);
    if (m_Pending != nullptr)
        m_ThreadAllocator->Deallocate(m_Pending);
    m_Pending = nullptr;
    // Zero capacity sends the next append through GrowPendingBuffer before it can write to the
    // null array.
    m_Capacity = 0;
    m_Count = 0;
}

uint32_t DelayedPointerDeletionManager::GetPendingCount()
{
    SpinLock::AutoLock lock(m_Lock);
    return m_Count;
}

int DelayedPointerDeletionManager::GetCapacity()
{
    SpinLock::AutoLock lock(m_Lock);
    return m_Capacity;
}
