// The activation queue's entries and their index by instance ID.
#include "Runtime/Serialize/ActivationQueue.h"

#include <type_traits>

ActivationQueue::ActivationQueue()
{
    m_Index.set_empty_key(InstanceIdToObjectPtrHashMap::kEmptyKey);
    m_Index.set_deleted_key(InstanceIdToObjectPtrHashMap::kDeletedKey);
}

ThreadedAwakeData& ActivationQueue::Add(int32_t instanceID)
{
    m_Slots.emplace_back();
    Slot& slot = m_Slots.back();
    slot.data.instanceID = instanceID;
    ++m_Count;
    // The two keys the table keeps for itself are never IDs of stored objects; such an entry is
    // still integrated in its turn, only never found by its ID.
    if (IsIndexable(instanceID))
        m_Index[instanceID] = &slot;
    return slot.data;
}

ThreadedAwakeData* ActivationQueue::Find(int32_t instanceID) const
{
    if (!IsIndexable(instanceID))
        return nullptr;
    Index::const_iterator found = m_Index.find(instanceID);
    return found != m_Index.end() ? &found->second->data : nullptr;
}

ThreadedAwakeData* ActivationQueue::Front()
{
    return m_Slots.empty() ? nullptr : &m_Slots.front().data;
}

void ActivationQueue::Remove(ThreadedAwakeData& entry)
{
    // An entry is the first member of its slot.
    static_assert(std::is_standard_layout<Slot>::value, "the slot is found from its entry's address");
    Slot& slot = *reinterpret_cast<Slot*>(&entry);
    if (slot.removed)
        return;
    if (IsIndexable(entry.instanceID))
    {
        Index::iterator indexed = m_Index.find(entry.instanceID);
        if (indexed != m_Index.end() && indexed->second == &slot)
            m_Index.erase(indexed);
    }
    slot.removed = true;
    --m_Count;
    // Both ends are always live entries, so an empty queue holds no slots.
    while (!m_Slots.empty() && m_Slots.front().removed)
        m_Slots.pop_front();
    while (!m_Slots.empty() && m_Slots.back().removed)
        m_Slots.pop_back();
}

void ActivationQueue::Reserve(size_t count)
{
    m_Index.resize(m_Index.size() + count);
}

void ActivationQueue::Clear()
{
    m_Slots.clear();
    m_Index.clear();
    m_Count = 0;
}
