// The storage of the threaded activation queue: entries in the order they were created, at
// addresses that stay put while others are added or removed, and an index from instance ID to the
// newest entry of that ID. A load of thousands of objects makes no allocation per entry: entries
// lie in blocks of a deque and the index is an open-addressing table. The index catches up with
// the entries added since the last look-up when the next look-up comes, so a batch that nobody
// looks into while it loads costs no index work at all, and one that is looked into costs what
// indexing every entry at once would. Not locked itself: the persistent manager guards it with
// its activation mutex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "Runtime/BaseClasses/InstanceIDHashMap.h"
#include "Runtime/Containers/stl_allocator.h"

class Object;
class TypeTree;

// An object read on the loading thread, waiting for the main thread to register and wake it.
struct ThreadedAwakeData
{
    int32_t instanceID = 0;
    TypeTree* oldType = nullptr;
    Object* object = nullptr;
    bool safeLoaded = false;
    bool completed = false;
};

class ActivationQueue
{
public:
    ActivationQueue();

    // Appends an entry for the ID (no type tree, no object, not completed); the index points the
    // ID at it, replacing an older entry of the same ID.
    ThreadedAwakeData& Add(int32_t instanceID);
    // The newest entry of the ID, or null.
    ThreadedAwakeData* Find(int32_t instanceID);
    // The oldest entry, or null for an empty queue.
    ThreadedAwakeData* Front();
    // Removes an entry of this queue wherever it lies; the index keeps a newer entry of its ID.
    void Remove(ThreadedAwakeData& entry);
    bool IsEmpty() const { return m_Count == 0; }
    size_t Size() const { return m_Count; }
    void Clear();

    // Calls function with every entry, oldest first.
    template<class Function>
    void ForEach(Function function)
    {
        for (Slot& slot : m_Slots)
            if (!slot.removed)
                function(slot.data);
    }

private:
    struct Slot
    {
        ThreadedAwakeData data;
        // Counts the entries ever added: tells whether the index has seen this one.
        size_t serial = 0;
        // An entry removed behind the front stays as a hole until the front reaches it.
        bool removed = false;
    };
    typedef google::dense_hash_map<int32_t, Slot*, InstanceIDHashFunctor, std::equal_to<int32_t>, stl_allocator<std::pair<const int32_t, Slot*>, kMemSerializationId> > Index;

    static bool IsIndexable(int32_t instanceID)
    {
        return instanceID != InstanceIdToObjectPtrHashMap::kEmptyKey && instanceID != InstanceIdToObjectPtrHashMap::kDeletedKey;
    }

    // Indexes the entries added since the last look-up up to (not including) the serial, oldest
    // first, so that the newest entry of an ID wins as it would have had each been indexed when
    // added.
    void CatchUpIndex(size_t endSerial);

    std::deque<Slot, stl_allocator<Slot, kMemSerializationId> > m_Slots;
    Index m_Index;
    size_t m_Count = 0;
    size_t m_NextSerial = 0;
    // Every entry with a lower serial has been through the index.
    size_t m_IndexedSerial = 0;
};
