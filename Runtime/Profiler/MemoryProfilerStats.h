// Running counts of live objects (assets, scene objects, game objects, per class) and the lists
// of the objects of five asset classes, kept as the object registry enters and deletes objects;
// the profiler's statistics read them every frame.
#pragma once

#include <atomic>
#include <mutex>

#include "Runtime/Containers/dynamic_array.h"

class Object;

class MemoryProfilerStats
{
public:
    // The tracked classes, in the order the statistics record lists them.
    enum TrackedList
    {
        kTextures = 0,
        kMeshes,
        kMaterials,
        kAnimationClips,
        kAudioClips,
        kTrackedListCount
    };

    struct ListSummary
    {
        int count;
        int bytes;
    };

    void RegisterObject(Object* object);
    void UnregisterObject(Object* object);
    // Main thread only; an instance ID without a live object changes nothing.
    void ChangePersistancyflag(int instanceID, bool oldPersistent, bool newPersistent);
    void AddDynamicObjectCount(Object* object, int classID);
    void RemoveDynamicObjectCount(Object* object, int classID);

    // The length of a tracked list and the sum of its objects' runtime memory sizes.
    ListSummary SummarizeList(TrackedList list);
    void CopyClassCounts(dynamic_array<int>& out);
    int GetAssetCount() const { return m_AssetCount.load(std::memory_order_relaxed); }
    int GetSceneObjectCount() const { return m_SceneObjectCount.load(std::memory_order_relaxed); }
    int GetGameObjectCount() const { return m_GameObjectCount.load(std::memory_order_relaxed); }

private:
    void TestAndInsertObject(Object* object, int classID, int trackedClassID, dynamic_array<Object*>& list);
    // False when a tracked object is missing from its list.
    bool TestAndRemoveObject(Object* object, int classID, int trackedClassID, dynamic_array<Object*>& list);

    // Objects are entered and deleted on any thread (the loading thread among them).
    std::mutex m_Mutex;
    dynamic_array<Object*> m_Lists[kTrackedListCount] = {
        dynamic_array<Object*>(MemLabelId(kMemProfilerId)), dynamic_array<Object*>(MemLabelId(kMemProfilerId)),
        dynamic_array<Object*>(MemLabelId(kMemProfilerId)), dynamic_array<Object*>(MemLabelId(kMemProfilerId)),
        dynamic_array<Object*>(MemLabelId(kMemProfilerId))};
    std::atomic<int> m_AssetCount{0};
    std::atomic<int> m_SceneObjectCount{0};
    std::atomic<int> m_GameObjectCount{0};
    dynamic_array<int> m_ClassCount{MemLabelId(kMemProfilerId)};
};

void InitializeMemoryProfilerStats();
void CleanupMemoryProfilerStats();
// Null before InitializeMemoryProfilerStats.
MemoryProfilerStats* GetMemoryProfilerStatsPtr();

// The object registry's hooks; each does nothing without the instance.
void profiler_register_object(Object* object);
void profiler_unregister_object(Object* object);
void profiler_change_persistancy(int instanceID, bool oldPersistent, bool newPersistent);
