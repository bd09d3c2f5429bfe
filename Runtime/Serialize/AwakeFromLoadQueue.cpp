// The wake-up queue: its groups and the order in which they are woken.
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include <algorithm>

#include "Runtime/BaseClasses/Object.h"

AwakeFromLoadQueue::AwakeFromLoadQueue(const MemLabelId& label)
    : m_ItemArrays{ ItemArray(label), ItemArray(label), ItemArray(label), ItemArray(label), ItemArray(label), ItemArray(label), ItemArray(label) }
{
}

int AwakeFromLoadQueue::DetermineQueueIndex(int classID)
{
    if (IsDerivedFrom(classID, kGameManagerClassID))
        return kManagersQueue;
    if (classID == kRigidbodyClassID || classID == kRigidbody2DClassID)
        return kDynamicsQueue;
    if (classID == kAnimatorClassID)
        return kAnimatorQueue;
    if (classID == kTerrainDataClassID)
        return kTerrainsQueue;
    if (classID == kMonoBehaviourClassID)
        return kMonoBehaviourQueue;
    if (classID == kGameObjectClassID || IsDerivedFrom(classID, kComponentClassID))
        return kGameObjectAndComponentQueue;
    return kAssetQueue;
}

void AwakeFromLoadQueue::Reserve(size_t count)
{
    for (int i = 0; i < kMaxQueues; ++i)
        m_ItemArrays[i].reserve(count);
}

void AwakeFromLoadQueue::Add(Object& object, TypeTree* oldType, bool safeLoaded, int awakeModeOverride)
{
    Item item;
    item.registerObjectPtr = &object;
    item.objectPPtr = object.GetInstanceID();
    item.classID = object.GetClassID();
    item.oldType = oldType;
    item.safeLoaded = safeLoaded;
    item.awakeModeOverride = awakeModeOverride;
    m_ItemArrays[DetermineQueueIndex(item.classID)].push_back(item);
}

void AwakeFromLoadQueue::AwakeGroup(int group, AwakeFromLoadMode mode)
{
    ItemArray& items = m_ItemArrays[group];
    // Waking may destroy or load other objects, so each object is found again by its ID.
    for (size_t i = 0; i < items.size(); ++i)
    {
        Object* object = Object::IDToPointer(items[i].objectPPtr);
        if (object == nullptr)
            continue;
        const AwakeFromLoadMode itemMode = items[i].awakeModeOverride != -1 ? (AwakeFromLoadMode)items[i].awakeModeOverride : mode;
        object->AwakeFromLoad(itemMode);
    }
}

void AwakeFromLoadQueue::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Scripts wake by execution order (0 until scripts carry one), equal orders by descending ID.
    ItemArray& scripts = m_ItemArrays[kMonoBehaviourQueue];
    std::stable_sort(scripts.begin(), scripts.end(), [](const Item& a, const Item& b) { return a.objectPPtr > b.objectPPtr; });
    for (int group = 0; group < kMaxQueues; ++group)
        AwakeGroup(group, mode);
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(int group, AwakeFromLoadMode mode)
{
    if (group < 0 || group >= kMaxQueues)
        return;
    AwakeGroup(group, mode);
}

void AwakeFromLoadQueue::ClearQueue(int group)
{
    if (group < 0 || group >= kMaxQueues)
        return;
    m_ItemArrays[group].clear();
}
