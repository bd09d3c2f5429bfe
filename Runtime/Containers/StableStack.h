// StableStack: a stack of plain records whose elements never move while they are on it, so a
// reference to one stays valid across later pushes. The first kInline elements live in the stack
// itself, so a shallow stack allocates nothing; deeper ones take blocks of kInline elements from
// the heap, kept until the stack is destroyed.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/MemoryMacros.h"

template<class T, size_t kInline, MemLabelIdentifier kLabelIdentifier>
class StableStack
{
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value, "StableStack holds plain records");
    static_assert(kInline > 0, "StableStack needs room in place");

public:
    StableStack() = default;
    ~StableStack()
    {
        for (size_t i = 0; i < m_BlockCount; ++i)
            KORVA_FREE(MemLabelId(kLabelIdentifier), m_Blocks[i]);
        if (m_Blocks != nullptr)
            KORVA_FREE(MemLabelId(kLabelIdentifier), m_Blocks);
    }
    StableStack(const StableStack&) = delete;
    StableStack& operator=(const StableStack&) = delete;

    T& push_back(const T& value)
    {
        T& slot = Slot(m_Size);
        slot = value;
        ++m_Size;
        return slot;
    }
    void pop_back() { --m_Size; }
    T& back() { return Slot(m_Size - 1); }
    bool empty() const { return m_Size == 0; }
    size_t size() const { return m_Size; }
    void clear() { m_Size = 0; }

private:
    T& Slot(size_t index)
    {
        if (index < kInline)
            return m_Inline[index];
        const size_t block = (index - kInline) / kInline;
        if (block >= m_BlockCount)
            AddBlock();
        return m_Blocks[block][(index - kInline) % kInline];
    }

    void AddBlock()
    {
        if (m_BlockCount == m_BlockCapacity)
        {
            const size_t capacity = m_BlockCapacity == 0 ? 4 : m_BlockCapacity * 2;
            T** blocks = static_cast<T**>(KORVA_MALLOC(MemLabelId(kLabelIdentifier), sizeof(T*) * capacity));
            if (m_Blocks != nullptr)
            {
                memcpy(blocks, m_Blocks, sizeof(T*) * m_BlockCount);
                KORVA_FREE(MemLabelId(kLabelIdentifier), m_Blocks);
            }
            m_Blocks = blocks;
            m_BlockCapacity = capacity;
        }
        m_Blocks[m_BlockCount++] = static_cast<T*>(KORVA_MALLOC(MemLabelId(kLabelIdentifier), sizeof(T) * kInline));
    }

    T m_Inline[kInline];
    T** m_Blocks = nullptr;
    size_t m_BlockCount = 0;
    size_t m_BlockCapacity = 0;
    size_t m_Size = 0;
};
