// The object counts and asset lists of the memory statistics. The three scene counts change by
// atomic add; the lists and the per-class counts change under the instance's lock.
#include "Runtime/Profiler/MemoryProfilerStats.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
MemoryProfilerStats* gMemoryProfilerStats = nullptr;

// Entry i is the class ID whose objects go into m_Lists[i], so the order must match the
// TrackedList values that SummarizeList indexes with.
const int kTrackedClassIDs[MemoryProfilerStats::kTrackedListCount] = {
    kTexture2DClassID, kMeshClassID, kMaterialClassID, kAnimationClipClassID, kAudioClipClassID};
}

// Compares for the exact class ID, so an object of a derived class with its own ID is not listed.
void MemoryProfilerStats::TestAndInsertObject(Object* object, int classID, int trackedClassID, dynamic_array<Object*>& list)
{
    if (classID == trackedClassID)
        list.push_back(object);
}

// False means only that the class is tracked and the object was missing from its list; an object
// of another class answers true, as there was nothing to remove.
bool MemoryProfilerStats::TestAndRemoveObject(Object* object, int classID, int trackedClassID, dynamic_array<Object*>& list)
{
    if (classID != trackedClassID)
        return true;
    // Recently made objects are the likeliest to go first.
    for (size_t i = list.size(); i-- > 0;)
    {
        if (list[i] == object)
        {
            list.erase(list.begin() + i);
            return true;
        }
    }
    return false;
}

void MemoryProfilerStats::RegisterObject(Object* object)
{
    const int classID = object->GetClassID();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (int list = 0; list < kTrackedListCount; ++list)
            TestAndInsertObject(object, classID, kTrackedClassIDs[list], m_Lists[list]);
        // The array is indexed by class ID and grows on demand: with 10 entries, a first object of
        // class 43 makes it 44 long, the new entries zero.
        if ((size_t)classID >= m_ClassCount.size())
            m_ClassCount.resize_initialized((size_t)classID + 1, 0);
        ++m_ClassCount[(size_t)classID];
    }
    // UnregisterObject picks the count to lower by the same flag, so a change of the flag in
    // between has to come through ChangePersistancyflag, or the two counts drift apart.
    if (object->IsPersistent())
        m_AssetCount.fetch_add(1, std::memory_order_relaxed);
    else
        AddDynamicObjectCount(object, classID);
}

void MemoryProfilerStats::UnregisterObject(Object* object)
{
    const int classID = object->GetClassID();
    bool listed = true;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The call stands left of && so that every list is still tried after one has reported a
        // missing object.
        for (int list = 0; list < kTrackedListCount; ++list)
            listed = TestAndRemoveObject(object, classID, kTrackedClassIDs[list], m_Lists[list]) && listed;
        if ((size_t)classID < m_ClassCount.size())
            --m_ClassCount[(size_t)classID];
    }
    // Logged outside the lock: the log may reach code that makes objects.
    if (!listed)
        ErrorString(Format("An object that was removed, was not found in the object list for that type (%s)", Object::ClassIDToString(classID)));
    if (object->IsPersistent())
        m_AssetCount.fetch_sub(1, std::memory_order_relaxed);
    else
        RemoveDynamicObjectCount(object, classID);
}

void MemoryProfilerStats::AddDynamicObjectCount(Object*, int classID)
{
    // Game objects are counted here as well as in their own count, so that one is a subset of the
    // scene objects.
    m_SceneObjectCount.fetch_add(1, std::memory_order_relaxed);
    if (classID == kGameObjectClassID)
        m_GameObjectCount.fetch_add(1, std::memory_order_relaxed);
}

void MemoryProfilerStats::RemoveDynamicObjectCount(Object*, int classID)
{
    m_SceneObjectCount.fetch_sub(1, std::memory_order_relaxed);
    if (classID == kGameObjectClassID)
        m_GameObjectCount.fetch_sub(1, std::memory_order_relaxed);
}

// Moves a registered object between the asset and the scene counts. The direction comes from the
// arguments, not from the object's current flag. With 5 assets and 10 scene objects, an asset that
// stops being persistent leaves 4 and 11.
void MemoryProfilerStats::ChangePersistancyflag(int instanceID, bool oldPersistent, bool newPersistent)
{
    if (oldPersistent == newPersistent || !Thread::CurrentThreadIsMainThread())
        return;
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    if (object == nullptr)
        return;
    const int classID = object->GetClassID();
    if (oldPersistent)
    {
        m_AssetCount.fetch_sub(1, std::memory_order_relaxed);
        AddDynamicObjectCount(object, classID);
    }
    else
    {
        m_AssetCount.fetch_add(1, std::memory_order_relaxed);
        RemoveDynamicObjectCount(object, classID);
    }
}

MemoryProfilerStats::ListSummary MemoryProfilerStats::SummarizeList(TrackedList list)
{
    // Held across the whole loop, so no listed object can be unregistered while its size is read.
    // The mutex is not recursive: GetRuntimeMemorySize must not register or unregister objects.
    std::lock_guard<std::mutex> lock(m_Mutex);
    ListSummary summary = {(int)m_Lists[list].size(), 0};
    // An object leaves its list before it is destroyed, so every listed object is whole here.
    for (const Object* object : m_Lists[list])
        summary.bytes += (int)object->GetRuntimeMemorySize();
    return summary;
}

// The index in the result is the class ID; it ends at the highest ID registered so far, so callers
// must check its size.
void MemoryProfilerStats::CopyClassCounts(dynamic_array<int>& out)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    out.assign(m_ClassCount.begin(), m_ClassCount.end());
}

// A repeated call keeps the existing instance and its counts. The pointer is set without a lock,
// so this belongs before other threads start registering objects.
void InitializeMemoryProfilerStats()
{
    if (gMemoryProfilerStats == nullptr)
        gMemoryProfilerStats = KORVA_NEW(MemoryProfilerStats, kMemProfiler)();
}

void CleanupMemoryProfilerStats()
{
    KORVA_DELETE(gMemoryProfilerStats, kMemProfiler);
}

MemoryProfilerStats* GetMemoryProfilerStatsPtr()
{
    return gMemoryProfilerStats;
}

// Does nothing while there is no instance, so object code can call it without checking whether
// statistics are kept.
void profiler_register_object(Object* object)
{
    if (gMemoryProfilerStats != nullptr && object != nullptr)
        gMemoryProfilerStats->RegisterObject(object);
}

void profiler_unregister_object(Object* object)
{
    if (gMemoryProfilerStats != nullptr && object != nullptr)
        gMemoryProfilerStats->UnregisterObject(object);
}

void profiler_change_persistancy(int instanceID, bool oldPersistent, bool newPersistent)
{
    if (gMemoryProfilerStats != nullptr)
        gMemoryProfilerStats->ChangePersistancyflag(instanceID, oldPersistent, newPersistent);
}
