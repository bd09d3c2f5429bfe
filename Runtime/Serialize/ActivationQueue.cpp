// The activation queue's entries and their index by instance ID.
#include "Runtime/Serialize/ActivationQueue.h"

#include <algorithm>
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
    slot.serial = m_NextSerial++;
    ++m_Count;
    return slot.data;
}

void ActivationQueue::CatchUpIndex(size_t endSerial)
{
    if (m_IndexedSerial >= endSerial)
        return;
    // Entries that left the queue before the index saw them are no longer in it.
    const size_t frontSerial = m_Slots.empty() ? m_NextSerial : m_Slots.front().serial;
    size_t position = m_IndexedSerial > frontSerial ? m_IndexedSerial - frontSerial : 0;
    const size_t end = std::min(endSerial - std::min(endSerial, frontSerial), m_Slots.size());
    if (end > position)
        m_Index.resize(m_Index.size() + (end - position));
    for (; position < end; ++position)
    {
        Slot& slot = m_Slots[position];
        // The two keys the table keeps for itself are never IDs of stored objects; such an entry
        // is still integrated in its turn, only never found by its ID.
        if (!slot.removed && IsIndexable(slot.data.instanceID))
            m_Index[slot.data.instanceID] = &slot;
    }
    m_IndexedSerial = endSerial;
}

ThreadedAwakeData* ActivationQueue::Find(int32_t instanceID)
{
    if (!IsIndexable(instanceID))
        return nullptr;
    CatchUpIndex(m_NextSerial);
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
        // An entry the index has not seen yet comes after every older one: once they are
        // indexed, it would have been the ID's newest entry and its removal leaves none (a newer
        // entry of the ID, still to be indexed, takes the place again). The oldest entry, the
        // one integration removes, has no older ones to index.
        const bool seen = slot.serial < m_IndexedSerial;
        CatchUpIndex(slot.serial);
        Index::iterator indexed = m_Index.find(entry.instanceID);
        if (indexed != m_Index.end() && (!seen || indexed->second == &slot))
            m_Index.erase(indexed);
    }
    slot.removed = true;
    --m_Count;
    // The front is always a live entry; holes behind it go when it reaches them. Slots leave
    // only at the front, so a slot's place is its serial less the front's.
    while (!m_Slots.empty() && m_Slots.front().removed)
        m_Slots.pop_front();
}

void ActivationQueue::Clear()
{
    m_Slots.clear();
    m_Index.clear();
    m_Count = 0;
    m_IndexedSerial = m_NextSerial;
}
