// The storage of the threaded activation queue: entries in the order they were created, at
// addresses that stay put while others are added or removed, and an index from instance ID to the
// newest entry of that ID. A load of thousands of objects allocates once per few hundred entries:
// entries lie in fixed chunks and the index is an open-addressing table of entry serials. The
// index takes in the entries added since the last look-up when the next look-up comes, so a
// batch that nobody looks into while it loads costs no index work at all.
// Not locked itself: the persistent manager guards it with its activation mutex.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/InstanceIDHashMap.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Serialize/ThreadedAwakeData.h"

class ActivationQueue
{
public:
    ActivationQueue();
    ~ActivationQueue();
    ActivationQueue(const ActivationQueue&) = delete;
    ActivationQueue& operator=(const ActivationQueue&) = delete;

    // Appends an entry for the ID (no type tree, no object, not completed); the index points the
    // ID at it, replacing an older entry of the same ID. The entry stays where it is until it is
    // removed, whatever else is added or removed.
    ThreadedAwakeData& Add(int32_t instanceID);
    // The newest entry of the ID, or null (also once that entry was removed, even when an older
    // one of the ID still waits).
    ThreadedAwakeData* Find(int32_t instanceID);
    // The oldest entry, or null for an empty queue.
    ThreadedAwakeData* Front();
    // Removes an entry of this queue wherever it lies. The entry must not be used afterwards.
    void Remove(ThreadedAwakeData& entry);
    bool IsEmpty() const { return m_Count == 0; }
    size_t Size() const { return m_Count; }
    // Removes every entry and gives back the room.
    void Clear();

    // Calls function with every entry, oldest first. The objects of the entries a few ahead are
    // fetched into the cache meanwhile: a batch's objects were made long before and are out of it.
    template<class Function>
    void ForEach(Function function)
    {
        const size_t kLookAhead = 8;
        for (size_t serial = m_FrontSerial; serial < m_NextSerial; ++serial)
        {
            if (serial + kLookAhead < m_NextSerial)
                __builtin_prefetch(SlotAt(serial + kLookAhead).data.object);
            Slot& slot = SlotAt(serial);
            if (!slot.removed)
                function(slot.data);
        }
    }

private:
    struct Slot
    {
        // First member: an entry's address is its slot's.
        ThreadedAwakeData data;
        // Counts the entries ever added: the slot's place in the chunks.
        size_t serial = 0;
        // An entry removed behind the front stays as a hole until the front reaches it.
        bool removed = false;
    };
    enum { kChunkSlots = 256 };
    struct Chunk
    {
        Slot slots[kChunkSlots];
    };
    // The index holds serials, not addresses: an entry it names is checked to be still there.
    typedef google::dense_hash_map<int32_t, size_t, InstanceIDHashFunctor, std::equal_to<int32_t>, stl_allocator<std::pair<const int32_t, size_t>, kMemSerializationId> > Index;

    static bool IsIndexable(int32_t instanceID)
    {
        // The table keeps these two keys for itself; they are never IDs of registered objects.
        return instanceID != InstanceIdToObjectPtrHashMap::kEmptyKey && instanceID != InstanceIdToObjectPtrHashMap::kDeletedKey;
    }
    static Slot& SlotOf(ThreadedAwakeData& entry);

    // The slot of a serial from the front up to the last one added.
    Slot& SlotAt(size_t serial)
    {
        const size_t place = serial - m_FirstChunkSerial;
        return m_Chunks[place / kChunkSlots]->slots[place % kChunkSlots];
    }
    // The live slot with that serial, or null.
    Slot* LiveSlotAt(size_t serial);
    // Indexes every entry added since the last catch-up, oldest first, so that the newest entry
    // of an ID wins as it would have had each been indexed when it was added.
    void CatchUpIndex();
    void FreeChunks();

    // In order; the first holds the serials from m_FirstChunkSerial on.
    dynamic_array<Chunk*> m_Chunks;
    Index m_Index;
    size_t m_Count = 0;
    size_t m_NextSerial = 0;
    // The oldest slot still held (m_NextSerial when there is none); always a live entry.
    size_t m_FrontSerial = 0;
    size_t m_FirstChunkSerial = 0;
    // Every entry with a lower serial has been through the index (or left before it had to).
    size_t m_IndexedSerial = 0;
};
