// AwakeFromLoadQueue: objects that were read or cloned together, waiting to be woken in the
// order their kinds depend on: managers, other assets, rigid bodies, game objects and
// components, animators, terrain data, scripts.
#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/dynamic_array.h"

class Object;
class TypeTree;
template<class T> class PPtr;

class AwakeFromLoadQueue
{
public:
    enum Group
    {
        kManagersQueue = 0,
        kAssetQueue = 1,
        kDynamicsQueue = 2,
        kGameObjectAndComponentQueue = 3,
        kAnimatorQueue = 4,
        kTerrainsQueue = 5,
        kMonoBehaviourQueue = 6,
        kMaxQueues = 7
    };

    struct Item
    {
        // Used only to register the object; waking finds it again by its ID.
        Object* registerObjectPtr;
        int objectPPtr;
        int classID;
    };

    typedef dynamic_array<Item, 8> ItemArray;

    explicit AwakeFromLoadQueue(const MemLabelId& label);

    static int DetermineQueueIndex(int classID);

    // Queues 1 to 6 get room for count items each.
    void Reserve(size_t count);
    // The type tree, the tolerant-read flag and the mode are the loader's and are not kept.
    void Add(Object& object, TypeTree* oldType = nullptr, bool safeLoaded = false, int awakeMode = -1);
    bool IsInQueue(Object& object) const;
    // Under the object-creation lock, every item's object enters the object registry.
    void RegisterObjectInstanceIDs();
    // Activation and instantiation: queue by queue in the order added, scripts by execution order.
    void AwakeFromLoad(AwakeFromLoadMode mode);
    // After loading from files: every queue (or the one given) sorted by instance ID first.
    void PersistentManagerAwakeFromLoad(AwakeFromLoadMode mode);
    void PersistentManagerAwakeFromLoad(int group, AwakeFromLoadMode mode);
    static void PersistentManagerAwakeSingleObject(Object& object, TypeTree* oldType, AwakeFromLoadMode mode, bool safeLoaded, void* callback);
    void CheckConsistency();
    void ExtractAllObjects(dynamic_array<PPtr<Object>, alignof(int)>& objects) const;
    void ClearQueue(int group);
    void Clear();

    size_t GetItemCount(int group) const { return m_ItemArrays[group].size(); }
    const Item& GetItem(int group, size_t index) const { return m_ItemArrays[group][index]; }

    // Script components: ascending execution order of their scripts, then by instance ID.
    static bool SortBehaviourByExecutionOrderAndInstanceID(int lhs, int rhs);

private:
    ItemArray m_ItemArrays[kMaxQueues];
    // The queue of the class added last: a batch holds long runs of objects of one class.
    int m_LastClassID = -1;
    int m_LastGroup = kAssetQueue;
};

// The execution order of the script that the behaviour with this instance ID runs, loading
// either object when it is not in memory; 0 for any other object and for a behaviour without a
// script. The script area, which owns both classes, installs it at static initialisation; until
// then every object counts as order 0.
typedef int (*ScriptExecutionOrderFunction)(int instanceID);
void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function);

bool SortItemByInstanceID(const AwakeFromLoadQueue::Item& lhs, const AwakeFromLoadQueue::Item& rhs);
bool SortBehaviourItemByExecutionOrderAndReverseInstanceID(const AwakeFromLoadQueue::Item& lhs, const AwakeFromLoadQueue::Item& rhs);
bool SortBehaviourByExecutionOrderAndReverseInstanceID(int lhs, int rhs);
