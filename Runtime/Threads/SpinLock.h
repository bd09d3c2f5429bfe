// SpinLock: a lock for a few instructions of work that many threads may take often (a queue
// append). It busy-waits briefly and then yields, where a system mutex would cost more than the
// work it guards. Not recursive.
#pragma once

#include <atomic>
#include <sched.h>

class SpinLock
{
public:
    class AutoLock
    {
    public:
        explicit AutoLock(SpinLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        SpinLock& m_Lock;
    };

    void Lock()
    {
        for (int spin = 0; m_Locked.exchange(true, std::memory_order_acquire); ++spin)
        {
            // Wait on a plain read, so that the waiters do not take the line from the holder.
            while (m_Locked.load(std::memory_order_relaxed))
            {
                if (spin < kSpinsBeforeYield)
                {
#if defined(__x86_64__) || defined(__i386__)
                    __builtin_ia32_pause();
#endif
                    ++spin;
                }
                else
                    sched_yield();
            }
        }
    }
    void Unlock() { m_Locked.store(false, std::memory_order_release); }

private:
    enum { kSpinsBeforeYield = 100 };
    std::atomic<bool> m_Locked { false };
};
