// A wake-up that a waiter cannot miss: every signal advances a counter, and a wait returns as soon
// as the counter differs from the value read before the waiter looked at its condition, or when
// its bound has passed. Any thread may signal or wait.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class WakeSignal
{
public:
    WakeSignal() = default;
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Read before testing the condition that the wait is for.
    uint64_t GetCount() const { return m_Count.load(std::memory_order_acquire); }
    void Signal();
    // True when signalled since `seenCount`, false when `maxSeconds` passed first.
    bool WaitForSignalSince(uint64_t seenCount, double maxSeconds);

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    std::atomic<uint64_t> m_Count { 0 };
    std::atomic<int> m_Waiters { 0 };
};
