// The object registry: instance IDs, the instance-ID map under the object-creation lock,
// producing objects by class ID, finding them (with loading from their files), searching by
// class and deleting in two steps.
#include "Runtime/BaseClasses/Object.h"

#include "Runtime/BaseClasses/InstanceIDHashMap.h"
#include "Runtime/BaseClasses/ObjectDestroyCount.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Profiler/MemoryProfilerStats.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <limits>
#include <atomic>
#include <mutex>
#include <thread>

InstanceIdToObjectPtrHashMap* Object::ms_IDToPointer = nullptr;
std::atomic<uint32_t> gObjectDestroyCount(0);

namespace
{
const int kFirstRuntimeInstanceIDCounter = -10;
const int kRuntimeIDsAfterManagers = -10000;

// Run-time objects count down from here in steps of 2; the first ID handed out is -12.
int gLowestInstanceID = kFirstRuntimeInstanceIDCounter;
std::recursive_mutex gCreateObjectMutex;
void (*gDestroyedCallback)(int instanceID) = nullptr;
bool gDisableImmediateDestruction = false;

PROFILER_INFORMATION(gCreateObjectMutexLock, "Object.CreateObject mutex lock", 9);

// The main thread reads the map without the lock. A thread other than the main thread that
// changes the map (under the lock) first raises gForeignWriterActive and waits until no
// lock-free main-thread lookup is in flight; a main-thread lookup that sees the flag takes the
// lock instead. With both flags sequentially consistent, a rehash never runs under a lookup.
std::atomic<bool> gMainThreadLookupActive(false);
std::atomic<bool> gForeignWriterActive(false);

class MapWriteScope
{
public:
    MapWriteScope() : m_Foreign(!Thread::CurrentThreadIsMainThread())
    {
        if (!m_Foreign)
            return;
        gForeignWriterActive.store(true, std::memory_order_seq_cst);
        while (gMainThreadLookupActive.load(std::memory_order_seq_cst))
            std::this_thread::yield();
    }
    ~MapWriteScope()
    {
        if (m_Foreign)
            gForeignWriterActive.store(false, std::memory_order_release);
    }

private:
    bool m_Foreign;
};

Object* FindInMap(int instanceID)
{
    InstanceIdToObjectPtrHashMap* map = Object::ms_IDToPointer;
    if (map == nullptr)
        return nullptr;
    InstanceIdToObjectPtrHashMap::const_iterator found = map->find(instanceID);
    return found != map->end() ? found->second : nullptr;
}

Object* FindInMapLocked(int instanceID)
{
    std::lock_guard<std::recursive_mutex> lock(gCreateObjectMutex);
    return FindInMap(instanceID);
}

bool IsUsableInstanceID(int instanceID)
{
    return instanceID != 0 && instanceID != InstanceIdToObjectPtrHashMap::kEmptyKey && instanceID != InstanceIdToObjectPtrHashMap::kDeletedKey;
}

bool CompareInstanceID(const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); }

// Counts the live objects of the map derived from the class and, with an output, lists of each
// the part of its entry that listed takes, in the map's order.
template<class Listed, class TakeFromEntry>
int ListDerivedObjects(const InstanceIdToObjectPtrHashMap& map, int classID, dynamic_array<Listed, alignof(Listed)>* output, TakeFromEntry listed)
{
    int count = 0;
    for (InstanceIdToObjectPtrHashMap::const_iterator it = map.begin(); it != map.end(); ++it)
    {
        Object* object = it->second;
        if (object == nullptr || !IsDerivedFrom(object->GetClassID(), classID))
            continue;
        ++count;
        if (output != nullptr)
            output->push_back(listed(*it));
    }
    return count;
}
}

void LockObjectCreation()
{
    if (gCreateObjectMutex.try_lock())
        return;
    PROFILER_BEGIN(gCreateObjectMutexLock, nullptr);
    gCreateObjectMutex.lock();
    PROFILER_END;
}

void UnlockObjectCreation()
{
    gCreateObjectMutex.unlock();
}

void Object::StaticInitialize()
{
    if (ms_IDToPointer != nullptr)
        return;
    ms_IDToPointer = KORVA_NEW(InstanceIdToObjectPtrHashMap, MemLabelId(kMemBaseObjectId))();
    gLowestInstanceID = kFirstRuntimeInstanceIDCounter;
}

void Object::StaticDestroy()
{
    std::lock_guard<std::recursive_mutex> lock(gCreateObjectMutex);
    MapWriteScope write;
    KORVA_DELETE(ms_IDToPointer, MemLabelId(kMemBaseObjectId));
    gObjectDestroyCount.fetch_add(1, std::memory_order_relaxed);
}

// ---- producing and registering ---------------------------------------------------------------

bool Object::InsertObjectInMap(Object* object)
{
    if (ms_IDToPointer == nullptr)
        return false;
    if (!IsUsableInstanceID(object->m_InstanceID))
    {
        ErrorStringObject("An object cannot be registered under the instance ID 0, -1 or -2.", object);
        return false;
    }
    MapWriteScope write;
    std::pair<InstanceIdToObjectPtrHashMap::iterator, bool> inserted = ms_IDToPointer->insert(std::make_pair(object->m_InstanceID, object));
    if (!inserted.second && inserted.first->second != object)
    {
        // Deleting the newcomer later must not take the live object's entry with it.
        ErrorString(Format("The instance ID %d already names a live object of the class %s; the %s is not registered under it.",
            object->m_InstanceID, inserted.first->second->GetClassName(), object->GetClassName()));
        return false;
    }
    if (inserted.second)
        profiler_register_object(object);
    return true;
}

Object* Object::AllocateAndAssignInstanceIDNoLock(Object* object)
{
    // The counter goes down in steps of 2 and must never wrap into the IDs of file objects.
    if (gLowestInstanceID < std::numeric_limits<int>::min() + 2)
    {
        ErrorString("The run-time instance IDs are used up; the new object cannot be registered.");
        object->m_InstanceID = 0;
        CalculateCachedClassID(object);
        return object;
    }
    gLowestInstanceID -= 2;
    object->m_InstanceID = gLowestInstanceID;
    CalculateCachedClassID(object);
    InsertObjectInMap(object);
    return object;
}

int Object::GetRuntimeInstanceIDCounter()
{
    return gLowestInstanceID;
}

void Object::SetRuntimeInstanceIDCounter(int counter)
{
    gLowestInstanceID = counter;
}

Object* Object::AllocateAndAssignInstanceID(Object* object)
{
    LockObjectCreation();
    AllocateAndAssignInstanceIDNoLock(object);
    UnlockObjectCreation();
    return object;
}

void Object::RegisterInstanceID(Object* object)
{
    LockObjectCreation();
    InsertObjectInMap(object);
    UnlockObjectCreation();
}

void Object::RegisterInstanceIDNoLock(Object* object)
{
    CalculateCachedClassID(object);
    InsertObjectInMap(object);
}

void Object::ReserveInstanceIDsNoLock(size_t count)
{
    if (ms_IDToPointer == nullptr || count == 0)
        return;
    MapWriteScope write;
    ms_IDToPointer->resize(ms_IDToPointer->size() + count);
}

Object* Object::Produce(int classID, int instanceID, MemLabelId label, ObjectCreationMode mode)
{
    const RTTI* record = ClassIDToRTTI(classID);
    if (record == nullptr || record->factory == nullptr)
        return nullptr;
    Object* object = record->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID == 0)
    {
        if (mode == kCreateWithoutLock)
            AllocateAndAssignInstanceIDNoLock(object);
        else
            AllocateAndAssignInstanceID(object);
        if (object->m_InstanceID == 0)
        {
            // No ID was left for it: nothing could ever find or delete it through the registry.
            delete_object_internal_step2(object);
            return nullptr;
        }
        return object;
    }

    object->m_InstanceID = instanceID;
    CalculateCachedClassID(object);
    if (mode == kCreateOnMainThread)
        RegisterInstanceID(object);
    else if (mode == kCreateWithoutLock)
        InsertObjectInMap(object);
    return object;
}

void Object::DoneLoadingManagers()
{
    if (gLowestInstanceID >= -9999)
        gLowestInstanceID = kRuntimeIDsAfterManagers;
}

// ---- looking up ------------------------------------------------------------------------------

Object* Object::IDToPointerNoThreadCheck(int instanceID)
{
    if (!Thread::CurrentThreadIsMainThread())
        return FindInMapLocked(instanceID);

    gMainThreadLookupActive.store(true, std::memory_order_seq_cst);
    if (gForeignWriterActive.load(std::memory_order_seq_cst))
    {
        gMainThreadLookupActive.store(false, std::memory_order_relaxed);
        return FindInMapLocked(instanceID);
    }
    Object* object = FindInMap(instanceID);
    gMainThreadLookupActive.store(false, std::memory_order_release);
    return object;
}

Object* Object::IDToPointerThreadSafe(int instanceID)
{
    return FindInMapLocked(instanceID);
}

int Object::GetLiveObjectCount()
{
    // The same hand-shake with writers on other threads as a main-thread look-up.
    const bool mainThread = Thread::CurrentThreadIsMainThread();
    if (mainThread)
    {
        gMainThreadLookupActive.store(true, std::memory_order_seq_cst);
        if (!gForeignWriterActive.load(std::memory_order_seq_cst))
        {
            const int count = ms_IDToPointer != nullptr ? (int)ms_IDToPointer->size() : 0;
            gMainThreadLookupActive.store(false, std::memory_order_release);
            return count;
        }
        gMainThreadLookupActive.store(false, std::memory_order_relaxed);
    }
    std::lock_guard<std::recursive_mutex> lock(gCreateObjectMutex);
    return ms_IDToPointer != nullptr ? (int)ms_IDToPointer->size() : 0;
}

Object* Object::IDToPointer(int instanceID)
{
    Object* object = IDToPointerNoThreadCheck(instanceID);
    if (object != nullptr)
        return object;
    return ReadObjectFromPersistentManager(instanceID);
}

Object* ReadObjectFromPersistentManager(int instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->ReadObject(instanceID) : nullptr;
}

void ReportReferenceOfAnotherClass(int instanceID, const Object& object, int expectedClassID)
{
    ErrorString(Format("A stored reference to object %d names a %s where a %s is expected; the reference is dropped.",
        instanceID, object.GetClassName(), Object::ClassIDToString(expectedClassID)));
}

Object* InstanceIDToObjectThreadSafe(int instanceID)
{
    if (!Thread::CurrentThreadIsMainThread())
    {
        Object* object = Object::IDToPointerThreadSafe(instanceID);
        if (object != nullptr)
            return object;
        PersistentManager* manager = GetPersistentManagerPtr();
        return (manager != nullptr && instanceID > 0) ? manager->ReadObjectThreaded(instanceID) : nullptr;
    }
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    if (object != nullptr)
        return object;
    return ReadObjectFromPersistentManager(instanceID);
}

bool IsObjectAvailable(int instanceID)
{
    if (Object::IDToPointerNoThreadCheck(instanceID) != nullptr)
        return true;
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr && manager->IsObjectAvailable(instanceID);
}

void Object::CheckInstanceIDsLoaded(int* instanceIDs, int count)
{
    // Each look-up is a cache miss in a large table: the buckets a few IDs ahead are fetched meanwhile.
    const int kLookAhead = 8;
    for (int i = 0; i < count; ++i)
    {
        if (ms_IDToPointer != nullptr && i + kLookAhead < count)
            ms_IDToPointer->PrefetchBucketOf(instanceIDs[i + kLookAhead]);
        if (FindInMap(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
    }
}

// ---- searching by class ----------------------------------------------------------------------

int Object::FindObjectsOfType(int classID, dynamic_array<Object*, alignof(Object*)>* output, bool sorted)
{
    // The walk is long, so it holds the lock against changes from other threads.
    std::lock_guard<std::recursive_mutex> lock(gCreateObjectMutex);
    if (ms_IDToPointer == nullptr)
        return 0;
    const int count = ListDerivedObjects(*ms_IDToPointer, classID, output, [](const InstanceIdToObjectPtrHashMap::value_type& entry) { return entry.second; });
    if (output != nullptr && sorted && count > 0)
        std::sort(output->begin(), output->end(), CompareInstanceID);
    return count;
}

int Object::FindAllDerivedObjects(int classID, dynamic_array<int, alignof(int)>* output, bool sorted)
{
    std::lock_guard<std::recursive_mutex> lock(gCreateObjectMutex);
    if (ms_IDToPointer == nullptr)
        return 0;
    const int count = ListDerivedObjects(*ms_IDToPointer, classID, output, [](const InstanceIdToObjectPtrHashMap::value_type& entry) { return entry.first; });
    if (output != nullptr && sorted && count > 0)
        std::sort(output->begin(), output->end());
    return count;
}

// ---- deleting --------------------------------------------------------------------------------

void Object::RegisterDestroyedCallback(void (*callback)(int instanceID))
{
    gDestroyedCallback = callback;
}

void delete_object_internal_step1(Object* object)
{
    if (object->m_EventList != nullptr)
    {
        object->InvokeEvent(kWillDestroyEvent);
        GetEventManager().RemoveEvent(object->m_EventList);
        object->m_EventList = nullptr;
    }
    const int instanceID = object->m_InstanceID;
    // Also for an object that was refused its ID: someone may hold it all the same.
    gObjectDestroyCount.fetch_add(1, std::memory_order_relaxed);
    if (Object::ms_IDToPointer != nullptr && IsUsableInstanceID(instanceID))
    {
        // Only this object's own entry: an object that was refused a taken ID must not remove
        // the live object registered under it.
        MapWriteScope write;
        InstanceIdToObjectPtrHashMap::iterator found = Object::ms_IDToPointer->find(instanceID);
        if (found != Object::ms_IDToPointer->end() && found->second == object)
        {
            Object::ms_IDToPointer->erase(found);
            profiler_unregister_object(object);
        }
    }
    if (gDestroyedCallback != nullptr)
        gDestroyedCallback(instanceID);
    object->m_InstanceID = 0;
}

void delete_object_internal_step2(Object* object)
{
    const MemLabelId label = object->GetMemoryLabel();
    object->~Object();
    free_alloc_internal(object, label);
}

void delete_object_internal(Object* object)
{
    if (object == nullptr)
        return;
    delete_object_internal_step1(object);
    delete_object_internal_step2(object);
}

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
    {
        // Destroyed for good: its file must never load it again.
        PersistentManager* manager = GetPersistentManagerPtr();
        if (manager != nullptr)
            manager->MakeObjectUnpersistent(object->GetInstanceID(), kDestroyFromFile);
    }
    LockObjectCreation();
    delete_object_internal(object);
    UnlockObjectCreation();
}

void UnloadObject(Object* object)
{
    if (object == nullptr)
        return;
    LockObjectCreation();
    delete_object_internal(object);
    UnlockObjectCreation();
}

void DestroyWithoutLoadingButDontDestroyFromFile(int instanceID)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager != nullptr)
        manager->MakeObjectUnpersistent(instanceID, kDontDestroyFromFile);
    UnloadObject(Object::IDToPointerNoThreadCheck(instanceID));
}

void SetDisableImmediateDestruction(bool disable) { gDisableImmediateDestruction = disable; }
bool GetDisableImmediateDestruction() { return gDisableImmediateDestruction; }
