// The counter is advanced under the mutex so that a waiter between its check and its sleep is
// always woken; a signal with nobody waiting costs one atomic add and one load.
#include "Runtime/Threads/WakeSignal.h"

#include <chrono>

void WakeSignal::Signal()
{
    if (m_Waiters.load(std::memory_order_seq_cst) == 0)
    {
        // A waiter that registers after this add reads the new count before it sleeps.
        m_Count.fetch_add(1, std::memory_order_seq_cst);
        if (m_Waiters.load(std::memory_order_seq_cst) == 0)
            return;
        std::lock_guard<std::mutex> lock(m_Mutex);
    }
    else
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Count.fetch_add(1, std::memory_order_seq_cst);
    }
    m_Condition.notify_all();
}

bool WakeSignal::WaitForSignalSince(uint64_t seenCount, double maxSeconds)
{
    if (m_Count.load(std::memory_order_acquire) != seenCount)
        return true;
    if (!(maxSeconds > 0.0))
        return false;
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Waiters.fetch_add(1, std::memory_order_seq_cst);
    const bool signalled = m_Condition.wait_for(lock, std::chrono::duration<double>(maxSeconds),
        [&] { return m_Count.load(std::memory_order_seq_cst) != seenCount; });
    m_Waiters.fetch_sub(1, std::memory_order_seq_cst);
    return signalled;
}
