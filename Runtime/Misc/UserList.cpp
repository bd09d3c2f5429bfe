// Linking and unlinking of user lists, with every link recorded on both sides, and the message
// walk over a list whose links its receivers may drop.
#include "Runtime/Misc/UserList.h"

#include <algorithm>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

void UserListNode::Clear()
{
    if (m_List == nullptr)
        return;
    m_List->RemoveEntry(m_Index);
    m_List = nullptr;
    m_Index = -1;
}

void UserList::AddUser(UserList& other)
{
    if (&other == this)
    {
        ErrorString("A user list cannot use itself");
        return;
    }
    const int32_t thisIndex = (int32_t)m_Entries.size();
    const int32_t otherIndex = (int32_t)other.m_Entries.size();
    m_Entries.push_back(Entry { &other, otherIndex });
    other.m_Entries.push_back(Entry { this, thisIndex });
}

void UserList::AddUser(UserListNode& node)
{
    node.Clear();
    node.m_List = this;
    node.m_Index = (int32_t)m_Entries.size();
    m_Entries.push_back(Entry { &node, -1 });
}

int UserList::RemoveIndex(int index)
{
    if (index < 0 || index >= (int)m_Entries.size())
    {
        ErrorString(Format("User list index %d is outside its %d entries", index, (int)m_Entries.size()));
        return (int)m_Entries.size();
    }
    RemoveEntry(index);
    return (int)m_Entries.size();
}

UserListBase::Entry UserList::GetEntryInOther(int index) const
{
    const Entry& entry = m_Entries[(size_t)index];
    if (entry.other == nullptr)
        return Entry { nullptr, -1 };
    if (entry.indexInOther == -1)
    {
        const UserListNode& node = *static_cast<const UserListNode*>(entry.other);
        return Entry { node.m_List, node.m_Index };
    }
    return static_cast<const UserList*>(entry.other)->m_Entries[(size_t)entry.indexInOther];
}

void UserList::Clear()
{
    // Removals that come back to this list while it unlinks leave holes instead of moving entries.
    ++m_SendDepth;
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry entry = m_Entries[i];
        if (entry.other == nullptr)
            continue;
        if (entry.indexInOther == -1)
        {
            UserListNode& node = *static_cast<UserListNode*>(entry.other);
            node.m_List = nullptr;
            node.m_Index = -1;
        }
        else
            static_cast<UserList*>(entry.other)->RemoveEntry(entry.indexInOther);
    }
    --m_SendDepth;
    m_Entries.clear_dealloc();
    m_HasHoles = false;
}

void UserList::Reserve(size_t count)
{
    m_Entries.reserve(count);
}

void UserList::SendMessage(const MessageIdentifier& message)
{
    ++m_SendDepth;
    // Entries stay where they are during the walk: a receiver's unlinking leaves a hole, and what
    // it adds lands past the current index. A receiver that clears the list ends the walk.
    for (int i = (int)m_Entries.size() - 1; i >= 0; i = std::min(i, (int)m_Entries.size()) - 1)
    {
        const UserListBase* other = m_Entries[(size_t)i].other;
        if (other == nullptr || other->GetTarget() == nullptr)
            continue;
        MessageData data;
        Korva::SendMessageDirect(*other->GetTarget(), message, data);
    }
    if (--m_SendDepth == 0 && m_HasHoles)
        CompactHoles();
}

void UserList::RemoveEntry(int index)
{
    if (m_SendDepth > 0)
    {
        m_Entries[(size_t)index] = Entry { nullptr, -1 };
        m_HasHoles = true;
        return;
    }
    SwapRemove(index);
}

void UserList::SwapRemove(int index)
{
    const int last = (int)m_Entries.size() - 1;
    if (index != last)
    {
        const Entry moved = m_Entries[(size_t)last];
        m_Entries[(size_t)index] = moved;
        // The moved link's other side learns its new place.
        if (moved.other != nullptr)
        {
            if (moved.indexInOther == -1)
                static_cast<UserListNode*>(moved.other)->m_Index = index;
            else
                static_cast<UserList*>(moved.other)->m_Entries[(size_t)moved.indexInOther].indexInOther = index;
        }
    }
    m_Entries.pop_back();
}

void UserList::CompactHoles()
{
    // From the back: whatever moves into a hole has been checked already and is no hole.
    for (int i = (int)m_Entries.size() - 1; i >= 0; --i)
        if (m_Entries[(size_t)i].other == nullptr)
            SwapRemove(i);
    m_HasHoles = false;
}
