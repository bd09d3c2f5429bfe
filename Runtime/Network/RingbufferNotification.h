// RingbufferTemplates::AbstractNotificationSupport: a ring with two wake-ups, data available for
// a waiting reader and space free for a waiting writer. Each side waits on a condition variable
// and the other side notifies only while its waiting flag is set, so the fast path takes no lock.
// Release wakes both sides for good (the stream is shutting down).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace RingbufferTemplates
{
// The ring is a private base: every pointer update goes through the notifying forms here.
template<class Ring>
class AbstractNotificationSupport : private Ring
{
public:
    template<class... Arguments>
    explicit AbstractNotificationSupport(Arguments&&... arguments) : Ring(static_cast<Arguments&&>(arguments)...) {}

    using Ring::WritePtr;
    using Ring::ReadPtr;
    using Ring::GetAvailableSize;
    using Ring::GetFreeSize;
    using Ring::GetMaximumSize;
    using Ring::IsEmpty;
    using Ring::IsFull;
    using Ring::GetAllocatedSize;

    void WritePtrUpdate(uint32_t amount)
    {
        Ring::WritePtrUpdate(amount);
        if (m_ReaderWaiting.load(std::memory_order_seq_cst))
            Wake(m_DataAvailable);
    }

    void ReadPtrUpdate(uint32_t amount)
    {
        Ring::ReadPtrUpdate(amount);
        if (m_WriterWaiting.load(std::memory_order_seq_cst))
            Wake(m_SpaceFree);
    }

    // Returns once the ring holds bytes or it was released.
    void BlockUntilAvailable()
    {
        if (!Ring::IsEmpty())
            return;
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_ReaderWaiting.store(true, std::memory_order_seq_cst);
        m_DataAvailable.wait(lock, [this] { return m_Released || !Ring::IsEmpty(); });
        m_ReaderWaiting.store(false, std::memory_order_seq_cst);
    }

    // Returns once the ring is below its maximum or it was released; false when the time ran out
    // first. A negative time waits without limit.
    bool BlockUntilFree(int milliseconds = -1)
    {
        if (!Ring::IsFull())
            return true;
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_WriterWaiting.store(true, std::memory_order_seq_cst);
        const auto ready = [this] { return m_Released || !Ring::IsFull(); };
        bool answer = true;
        if (milliseconds < 0)
            m_SpaceFree.wait(lock, ready);
        else
            answer = m_SpaceFree.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
        m_WriterWaiting.store(false, std::memory_order_seq_cst);
        return answer;
    }

    // Returns once the ring holds bytes, was released or the time ran out; true for bytes.
    bool BlockUntilAvailableFor(int milliseconds)
    {
        if (!Ring::IsEmpty())
            return true;
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_ReaderWaiting.store(true, std::memory_order_seq_cst);
        m_DataAvailable.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_Released || !Ring::IsEmpty(); });
        m_ReaderWaiting.store(false, std::memory_order_seq_cst);
        return !Ring::IsEmpty();
    }

    // Wakes every waiter now and makes later waits return at once.
    void ReleaseBlockedThreads()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Released = true;
        }
        m_DataAvailable.notify_all();
        m_SpaceFree.notify_all();
    }

private:
    // Taking the lock orders the notification after a waiter's check of its condition.
    void Wake(std::condition_variable& condition)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
        }
        condition.notify_all();
    }

    std::mutex m_Mutex;
    std::condition_variable m_DataAvailable;
    std::condition_variable m_SpaceFree;
    std::atomic<bool> m_ReaderWaiting{false};
    std::atomic<bool> m_WriterWaiting{false};
    bool m_Released = false;
};
}
