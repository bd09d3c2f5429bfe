// The event manager: hands out the entries of every object's event list and walks the lists.
#include "Runtime/BaseClasses/EventManager.h"

#include "Runtime/Allocator/MemoryMacros.h"

EventManager* EventManager::s_Instance = nullptr;

namespace
{
struct EventManagerLifetime
{
    EventManagerLifetime() { EventManager::StaticInitialize(); }
    ~EventManagerLifetime() { EventManager::StaticDestroy(); }
};
// Objects may carry listeners from static initialisation to process end.
EventManagerLifetime s_EventManagerLifetime;
}

void EventManager::StaticInitialize()
{
    if (s_Instance == nullptr)
        s_Instance = KORVA_NEW(EventManager, MemLabelId(kMemManagerId))();
}

void EventManager::StaticDestroy()
{
    KORVA_DELETE(s_Instance, MemLabelId(kMemManagerId));
}

EventEntry* EventManager::AddEvent(EventCallback* callback, void* userData, EventEntry* head)
{
    EventEntry* entry = static_cast<EventEntry*>(m_EventPool.Allocate());
    // The pool has reported the failure; the list stays as it was.
    if (entry == nullptr)
        return head;
    entry->userData = userData;
    entry->next = head;
    entry->callback = callback;
    ++m_LiveEntryCount;
    return entry;
}

void EventManager::ReleaseEntry(EventEntry* entry)
{
    if (m_InvokeDepth > 0)
    {
        entry->callback = nullptr;
        m_RemovedDuringInvoke.push_back(entry);
        return;
    }
    m_EventPool.Deallocate(entry);
    --m_LiveEntryCount;
}

EventEntry* EventManager::RemoveEvent(EventEntry* head, EventCallback* callback, void* userData)
{
    EventEntry** link = &head;
    for (EventEntry* entry = head; entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            ReleaseEntry(entry);
            break;
        }
        link = &entry->next;
    }
    return head;
}

void EventManager::RemoveEvent(EventEntry* head)
{
    while (head != nullptr)
    {
        EventEntry* next = head->next;
        ReleaseEntry(head);
        head = next;
    }
}

bool EventManager::HasEvent(const EventEntry* head, EventCallback* callback, const void* userData) const
{
    for (const EventEntry* entry = head; entry != nullptr; entry = entry->next)
        if (entry->callback == callback && entry->userData == userData)
            return true;
    return false;
}

void EventManager::InvokeEvent(EventEntry* head, void* sender, int eventCode)
{
    // A callback may remove its own entry or any other, even the whole list (its object being
    // deleted): removed entries stay allocated until the walk ends and are skipped.
    ++m_InvokeDepth;
    for (EventEntry* entry = head; entry != nullptr; entry = entry->next)
    {
        if (entry->callback != nullptr)
            entry->callback(entry->userData, sender, eventCode);
    }
    if (--m_InvokeDepth > 0)
        return;
    for (EventEntry* entry : m_RemovedDuringInvoke)
    {
        m_EventPool.Deallocate(entry);
        --m_LiveEntryCount;
    }
    m_RemovedDuringInvoke.clear();
}
