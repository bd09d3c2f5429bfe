// The thread-local front of the temporary stacks: forwarding to the calling thread's stack and
// the table of live stacks that the statistics sum over.
#include "Runtime/Allocator/TLSAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

// Hands each temporary allocation to the stack that a thread_local pointer names, so the
// allocation path takes no lock. ThreadInitialize sets that pointer and lists the stack in a
// shared table; ThreadCleanup undoes both and destroys the stack. The statistics calls go through
// SumOverThreads, which holds m_TableLock while it queries the listed stacks. A thread without a
// stack gets null, false or 0 from the forwarding calls.
template<class UnderlyingAllocator>
thread_local UnderlyingAllocator* TLSAllocator<UnderlyingAllocator>::m_UniqueThreadAllocator = nullptr;

template<class UnderlyingAllocator>
int TLSAllocator<UnderlyingAllocator>::s_NumberOfInstances = 0;

template<class UnderlyingAllocator>
TLSAllocator<UnderlyingAllocator>::TLSAllocator(const char* name)
    : BaseAllocator(name)
{
    if (s_NumberOfInstances != 0)
        ErrorString("Only one instance of the TLS allocator is allowed because of TLS implementation");
    // Counted even after the error above, so that the decrement in the destructor balances.
    ++s_NumberOfInstances;
}

template<class UnderlyingAllocator>
TLSAllocator<UnderlyingAllocator>::~TLSAllocator()
{
    --s_NumberOfInstances;
}

template<class UnderlyingAllocator>
UnderlyingAllocator* TLSAllocator<UnderlyingAllocator>::GetCurrentAllocator() const
{
    return m_UniqueThreadAllocator;
}

// False for a null stack or pointer, so callers need no checks of their own. The comparison with
// GetTop comes first and spares the ContainsInternal call when it matches.
template<class UnderlyingAllocator>
bool TLSAllocator<UnderlyingAllocator>::IsInCurrentStack(const UnderlyingAllocator* stack, const void* ptr) const
{
    return stack != nullptr && ptr != nullptr && (ptr == stack->GetTop() || stack->ContainsInternal(ptr));
}

template<class UnderlyingAllocator>
void* TLSAllocator<UnderlyingAllocator>::Allocate(size_t size, int align)
{
    UnderlyingAllocator* stack = GetCurrentAllocator();
    return stack != nullptr ? stack->Allocate(size, align) : nullptr;
}

// Returns null for a pointer outside the calling thread's stack and leaves that block untouched. A
// null pointer is refused the same way, with no fallback to Allocate.
template<class UnderlyingAllocator>
void* TLSAllocator<UnderlyingAllocator>::Reallocate(void* ptr, size_t size, int align)
{
    UnderlyingAllocator* stack = GetCurrentAllocator();
    if (!IsInCurrentStack(stack, ptr))
        return nullptr;
    return stack->Reallocate(ptr, size, align);
}

// The pointer reaches the stack without an ownership check; TryDeallocate is the call for a
// pointer of unknown owner.
template<class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::Deallocate(void* ptr)
{
    UnderlyingAllocator* stack = GetCurrentAllocator();
    if (stack != nullptr)
        stack->Deallocate(ptr);
}

template<class UnderlyingAllocator>
bool TLSAllocator<UnderlyingAllocator>::TryDeallocate(void* ptr)
{
    UnderlyingAllocator* stack = GetCurrentAllocator();
    if (!IsInCurrentStack(stack, ptr))
        return false;
    stack->Deallocate(ptr);
    return true;
}

template<class UnderlyingAllocator>
bool TLSAllocator<UnderlyingAllocator>::Contains(const void* ptr) const
{
    return IsInCurrentStack(GetCurrentAllocator(), ptr);
}

template<class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::GetPtrSize(const void* ptr) const
{
    UnderlyingAllocator* stack = GetCurrentAllocator();
    return stack != nullptr ? stack->GetPtrSize(ptr) : 0;
}

template<class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::SumOverThreads(size_t (BaseAllocator::*query)() const) const
{
    Mutex::AutoLock lock(m_TableLock);
    size_t total = 0;
    // ThreadCleanup can empty a slot in the middle, so gaps are skipped rather than taken as the
    // end. The lock keeps a listed stack alive during its query, since cleanup must take it to
    // unlist the stack before deleting.
    for (const UnderlyingAllocator* stack : m_ThreadTempAllocators)
        if (stack != nullptr)
            total += (stack->*query)();
    return total;
}

template<class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::GetAllocatedMemorySize() const
{
    return SumOverThreads(&BaseAllocator::GetAllocatedMemorySize);
}

template<class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::GetAllocatorSizeTotalUsed() const
{
    return SumOverThreads(&BaseAllocator::GetAllocatorSizeTotalUsed);
}

template<class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::GetReservedSizeTotal() const
{
    return SumOverThreads(&BaseAllocator::GetReservedSizeTotal);
}

template<class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::ThreadInitialize(BaseAllocator* allocator)
{
    // The cast is unchecked: a non-null argument must really be an UnderlyingAllocator.
    UnderlyingAllocator* stack = static_cast<UnderlyingAllocator*>(allocator);
    m_UniqueThreadAllocator = stack;
    if (stack == nullptr)
        return;
    // Past 128 live threads a stack still serves its thread; it is only left out of the sums.
    Mutex::AutoLock lock(m_TableLock);
    for (UnderlyingAllocator*& slot : m_ThreadTempAllocators)
    {
        if (slot == nullptr)
        {
            slot = stack;
            break;
        }
    }
}

template<class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::ThreadCleanup()
{
    UnderlyingAllocator* stack = m_UniqueThreadAllocator;
    if (stack == nullptr)
        return;
    m_UniqueThreadAllocator = nullptr;
    {
        // Out of the table before it is destroyed: a statistics sum may be reading it.
        Mutex::AutoLock lock(m_TableLock);
        for (UnderlyingAllocator*& slot : m_ThreadTempAllocators)
        {
            if (slot == stack)
            {
                slot = nullptr;
                break;
            }
        }
    }
    // Deleted even if the loop found no slot, as happens for a stack that arrived when the table
    // was full.
    KORVA_DELETE(stack, kMemManager);
}

// The member definitions are visible only here, so a further underlying allocator needs its own
// instantiation line.
template class TLSAllocator<StackAllocator>;
