// SequencedValue: a small value that one thread at a time writes and any thread reads whole. A
// write is bracketed by two steps of a sequence number, and a reader that sees the number odd, or
// changed across its read, reads again: no reader ever gets half of an old value and half of a
// new one. For settings written rarely and read often by job workers (the physics gravity).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <sched.h>
#include <type_traits>

template<class T>
class SequencedValue
{
    static_assert(std::is_trivially_copyable_v<T>, "the value is copied word by word");
    static_assert(sizeof(T) % sizeof(uint32_t) == 0, "the value is a whole number of words");

public:
    explicit SequencedValue(const T& value = T()) { Store(value); }
    SequencedValue(const SequencedValue&) = delete;
    SequencedValue& operator=(const SequencedValue&) = delete;

    // Writers must not overlap one another.
    void Store(const T& value)
    {
        uint32_t words[kWordCount];
        std::memcpy(words, &value, sizeof(T));
        // Sequentially consistent throughout: a reader whose two reads of the number agree read
        // every word between two whole writes.
        const uint32_t sequence = m_Sequence.load(std::memory_order_relaxed);
        m_Sequence.store(sequence + 1);
        for (size_t i = 0; i < kWordCount; ++i)
            m_Words[i].store(words[i]);
        m_Sequence.store(sequence + 2);
    }

    T Load() const
    {
        uint32_t words[kWordCount];
        for (int attempt = 0;; ++attempt)
        {
            const uint32_t before = m_Sequence.load();
            if ((before & 1u) == 0)
            {
                for (size_t i = 0; i < kWordCount; ++i)
                    words[i] = m_Words[i].load();
                if (m_Sequence.load() == before)
                    break;
            }
            // A writer preempted halfway gets the processor back.
            if (attempt >= 64)
                sched_yield();
        }
        T value;
        std::memcpy(&value, words, sizeof(T));
        return value;
    }

private:
    static constexpr size_t kWordCount = sizeof(T) / sizeof(uint32_t);

    std::atomic<uint32_t> m_Sequence { 0 };
    std::atomic<uint32_t> m_Words[kWordCount] {};
};
