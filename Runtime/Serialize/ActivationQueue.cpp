// The activation queue's chunks of entries and their index by instance ID.
#include "Runtime/Serialize/ActivationQueue.h"

#include <cstddef>
#include <type_traits>

#include "Runtime/Allocator/MemoryMacros.h"

ActivationQueue::ActivationQueue()
    : m_Chunks(kMemSerialization)
{
    m_Index.set_empty_key(InstanceIdToObjectPtrHashMap::kEmptyKey);
    m_Index.set_deleted_key(InstanceIdToObjectPtrHashMap::kDeletedKey);
}

ActivationQueue::~ActivationQueue()
{
    FreeChunks();
}

ActivationQueue::Slot& ActivationQueue::SlotOf(ThreadedAwakeData& entry)
{
    static_assert(std::is_standard_layout<Slot>::value && offsetof(Slot, data) == 0, "an entry's address is its slot's");
    return *reinterpret_cast<Slot*>(&entry);
}

ThreadedAwakeData& ActivationQueue::Add(int32_t instanceID)
{
    // A new chunk when the last is full; chunks never move, so neither do entries.
    if (m_NextSerial - m_FirstChunkSerial == m_Chunks.size() * kChunkSlots)
        m_Chunks.push_back(KORVA_NEW(Chunk, kMemSerialization)());
    Slot& slot = SlotAt(m_NextSerial);
    slot = Slot();
    slot.data.instanceID = instanceID;
    slot.serial = m_NextSerial++;
    ++m_Count;
    return slot.data;
}

ActivationQueue::Slot* ActivationQueue::LiveSlotAt(size_t serial)
{
    if (serial < m_FrontSerial || serial >= m_NextSerial)
        return nullptr;
    Slot& slot = SlotAt(serial);
    return slot.removed ? nullptr : &slot;
}

void ActivationQueue::CatchUpIndex()
{
    if (m_IndexedSerial < m_FrontSerial)
        m_IndexedSerial = m_FrontSerial;
    if (m_IndexedSerial >= m_NextSerial)
        return;
    // One rebuild at most for the whole batch.
    m_Index.resize(m_Index.size() + (m_NextSerial - m_IndexedSerial));
    for (size_t serial = m_IndexedSerial; serial < m_NextSerial; ++serial)
    {
        const Slot& slot = SlotAt(serial);
        if (!slot.removed && IsIndexable(slot.data.instanceID))
            m_Index[slot.data.instanceID] = serial;
    }
    m_IndexedSerial = m_NextSerial;
}

ThreadedAwakeData* ActivationQueue::Find(int32_t instanceID)
{
    if (m_Count == 0 || !IsIndexable(instanceID))
        return nullptr;
    CatchUpIndex();
    Index::const_iterator found = m_Index.find(instanceID);
    if (found == m_Index.end())
        return nullptr;
    Slot* slot = LiveSlotAt(found->second);
    return slot != nullptr ? &slot->data : nullptr;
}

ThreadedAwakeData* ActivationQueue::Front()
{
    return m_Count == 0 ? nullptr : &SlotAt(m_FrontSerial).data;
}

void ActivationQueue::Remove(ThreadedAwakeData& entry)
{
    Slot& slot = SlotOf(entry);
    if (slot.removed)
        return;
    const size_t serial = slot.serial;
    const int32_t instanceID = entry.instanceID;
    if (IsIndexable(instanceID))
    {
        // An entry behind the front that the index has not seen yet may be the newest of its ID
        // with older ones before it: once they are indexed its removal must still leave the ID
        // unnamed. The front has no older entries, so an unseen front needs no index work (a
        // newer entry of its ID takes the place when it is indexed).
        if (serial != m_FrontSerial)
            CatchUpIndex();
        if (serial < m_IndexedSerial)
        {
            Index::iterator indexed = m_Index.find(instanceID);
            if (indexed != m_Index.end() && indexed->second == serial)
                m_Index.erase(indexed);
        }
    }
    slot.removed = true;
    --m_Count;
    // The front is always a live entry; holes behind it go when it reaches them, and a chunk
    // goes when the front has passed all of it.
    while (m_FrontSerial < m_NextSerial && SlotAt(m_FrontSerial).removed)
    {
        ++m_FrontSerial;
        if (m_FrontSerial - m_FirstChunkSerial == kChunkSlots)
        {
            KORVA_DELETE(m_Chunks[0], kMemSerialization);
            m_Chunks.erase(m_Chunks.begin());
            m_FirstChunkSerial += kChunkSlots;
        }
    }
    if (m_Count == 0 && !m_Chunks.empty())
    {
        // An empty queue starts again at the beginning of its first chunk, which it keeps: one
        // object queued and taken at a time allocates nothing.
        while (m_Chunks.size() > 1)
        {
            KORVA_DELETE(m_Chunks.back(), kMemSerialization);
            m_Chunks.pop_back();
        }
        m_FirstChunkSerial = m_FrontSerial;
    }
}

void ActivationQueue::FreeChunks()
{
    for (Chunk*& chunk : m_Chunks)
        KORVA_DELETE(chunk, kMemSerialization);
    m_Chunks.clear_dealloc();
}

void ActivationQueue::Clear()
{
    FreeChunks();
    // Gives the table's room back: a level's worth of IDs would otherwise stay allocated.
    m_Index.clear();
    m_Count = 0;
    m_FirstChunkSerial = m_FrontSerial = m_IndexedSerial = m_NextSerial;
}
