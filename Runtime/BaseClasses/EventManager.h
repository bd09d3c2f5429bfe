// Per-object callback lists: listeners attach a function and their data to an object to hear
// when it becomes visible or invisible, drops its bound state or is destroyed. The entries of
// every list come from one process-wide manager; each object keeps only its list head.
#pragma once

#include <cstddef>

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Containers/dynamic_array.h"

// The event codes the callbacks receive.
enum ObjectEvent
{
    kBecameVisibleEvent = 0,
    kBecameInvisibleEvent = 1,
    // The object is being destroyed; its instance ID is still set.
    kWillDestroyEvent = 2,
    kAnimatorClearEvent = 3
};

typedef void EventCallback(void* userData, void* sender, int eventCode);

struct EventEntry
{
    void* userData;
    EventEntry* next;
    EventCallback* callback;
};

class EventManager
{
public:
    // Each returns the list's new head.
    EventEntry* AddEvent(EventCallback* callback, void* userData, EventEntry* head);
    EventEntry* RemoveEvent(EventEntry* head, EventCallback* callback, void* userData);
    // Returns every entry of the list.
    void RemoveEvent(EventEntry* head);
    bool HasEvent(const EventEntry* head, EventCallback* callback, const void* userData) const;
    void InvokeEvent(EventEntry* head, void* sender, int eventCode);

    // Entries currently handed out, over every list (entries removed during a walk count until
    // the walk ends).
    size_t GetLiveEntryCount() const { return m_LiveEntryCount; }

    static void StaticInitialize();
    static void StaticDestroy();
    static EventManager* s_Instance;

private:
    void ReleaseEntry(EventEntry* entry);

    // Entries are made and dropped in great numbers; the lists are main-thread only, as the pool
    // requires.
    MemoryPool m_EventPool { false, "EventManager", sizeof(EventEntry), 4096, kMemPoolAlloc };
    size_t m_LiveEntryCount = 0;
    // While callbacks run, a removed entry is unlinked and marked (its callback cleared) but kept,
    // with its next link, so that a walk standing on it goes on; the outermost walk frees them.
    int m_InvokeDepth = 0;
    dynamic_array<EventEntry*> m_RemovedDuringInvoke { MemLabelId(kMemManagerId) };
};

inline EventManager& GetEventManager() { return *EventManager::s_Instance; }
