// GfxTimerQuery: a GPU time stamp made by the device; devices keep their queries in lists
// through the link at its start.
#pragma once

#include <cstdint>

#include "Runtime/Utilities/LinkedList.h"

class GfxTimerQuery
{
public:
    GfxTimerQuery() : m_PendingNode(this) {}
    // The node's own destructor unlinks a query that is still in a list.
    virtual ~GfxTimerQuery() {}

    // Records the GPU time at this point of the command stream.
    virtual void Measure() = 0;
    virtual uint64_t GetElapsed(unsigned int flags) = 0;

    ListNode<GfxTimerQuery>& GetPendingNode() { return m_PendingNode; }

private:
    ListNode<GfxTimerQuery> m_PendingNode;
};
