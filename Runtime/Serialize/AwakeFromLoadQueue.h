// AwakeFromLoadQueue: objects that were read or cloned together, waiting to be woken in the
// order their kinds depend on: managers, other assets, rigid bodies, game objects and
// components, animators, terrain data, scripts.
#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/dynamic_array.h"

class TypeTree;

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
        Object* registerObjectPtr;
        int objectPPtr;
        int classID;
        TypeTree* oldType;
        bool safeLoaded;
        int awakeModeOverride;
    };

    explicit AwakeFromLoadQueue(const MemLabelId& label);

    static int DetermineQueueIndex(int classID);

    void Reserve(size_t count);
    // awakeModeOverride -1: the object is woken with the mode of the whole pass.
    void Add(Object& object, TypeTree* oldType = nullptr, bool safeLoaded = false, int awakeModeOverride = -1);
    // Wakes every group in order; objects that are gone by their turn are skipped.
    void AwakeFromLoad(AwakeFromLoadMode mode);
    // Wakes one group as the persistent manager wakes loaded objects.
    void PersistentManagerAwakeFromLoad(int group, AwakeFromLoadMode mode);
    void ClearQueue(int group);
    size_t GetItemCount(int group) const { return m_ItemArrays[group].size(); }
    const Item& GetItem(int group, size_t index) const { return m_ItemArrays[group][index]; }

private:
    typedef dynamic_array<Item, alignof(Item)> ItemArray;

    void AwakeGroup(int group, AwakeFromLoadMode mode);

    ItemArray m_ItemArrays[kMaxQueues];
};
