// The explicit stack of the hierarchy walks (activation, destruction, cloning, change messages):
// a chain of any depth is walked in a loop instead of by recursion, so the thread's stack does
// not limit how deep a hierarchy may be. The first entries live inside the walk itself; deeper
// ones go to temporary memory.
#pragma once

#include <cstddef>

#include "Runtime/Containers/dynamic_array.h"

template<class T, size_t kInlineCount = 32>
class HierarchyWalkStack
{
public:
    HierarchyWalkStack() : m_Spilled(MemLabelId(kMemTempAllocId)) {}
    HierarchyWalkStack(const HierarchyWalkStack&) = delete;
    HierarchyWalkStack& operator=(const HierarchyWalkStack&) = delete;

    bool empty() const { return m_Count == 0; }
    size_t size() const { return m_Count; }

    // The reference stays valid until the next push.
    T& top() { return m_Count <= kInlineCount ? m_Inline[m_Count - 1] : m_Spilled[m_Count - 1 - kInlineCount]; }

    void push(const T& value)
    {
        if (m_Count < kInlineCount)
            m_Inline[m_Count] = value;
        else
            m_Spilled.push_back(value);
        ++m_Count;
    }

    void pop()
    {
        --m_Count;
        if (m_Count >= kInlineCount)
            m_Spilled.pop_back();
    }

private:
    T m_Inline[kInlineCount];
    dynamic_array<T> m_Spilled;
    size_t m_Count = 0;
};
