// IntermediateUsers: the list an asset keeps of the per-frame renderers that draw it, so that it
// can tell them it is being destroyed or has new bounds while they are still queued.
#pragma once

#include "Runtime/Utilities/LinkedList.h"

class IntermediateRenderer;

enum IntermediateNotify
{
    kImNotifyAssetDeleted = 0,
    kImNotifyBoundsChanged = 1
};

// The asset owns the head; each renderer owns its node and links and unlinks it itself.
class IntermediateUsers
{
public:
    // Appends the node at the end, out of whatever list held it.
    void AddUser(ListNode<IntermediateRenderer>& node) { m_Users.push_back(node); }
    bool IsEmpty() const { return m_Users.empty(); }
    // Calls every user from the front; the list itself is left as it is. Other values do nothing.
    void Notify(IntermediateNotify notification);
    // Unlinks every node (their links become null).
    void Clear() { m_Users.clear(); }

private:
    List<IntermediateRenderer> m_Users;
};
