// The wake-up queue: which queue an object's class goes to, the two wake orders (activation and
// loading) and the registration of a loaded batch in the object registry.
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include <algorithm>

#include "Runtime/BaseClasses/AwakeBatch.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/InstanceIDHashMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
PROFILER_INFORMATION(gAwakeFromLoadProfile, "Loading.AwakeFromLoad", 8);

// The object of an item: registered, else loaded again from its file; null skips the item.
Object* ResolveItem(const AwakeFromLoadQueue::Item& item)
{
    if (item.objectPPtr == 0)
        return nullptr;
    return Object::IDToPointer(item.objectPPtr);
}

// Zeroed before any static instance runs, so the script area may install at any point of it.
constinit ScriptExecutionOrderFunction gScriptExecutionOrder = nullptr;

int GetScriptExecutionOrder(int instanceID)
{
    return gScriptExecutionOrder != nullptr ? gScriptExecutionOrder(instanceID) : 0;
}
}

void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function)
{
    gScriptExecutionOrder = function;
}

bool SortItemByInstanceID(const AwakeFromLoadQueue::Item& lhs, const AwakeFromLoadQueue::Item& rhs)
{
    return lhs.objectPPtr < rhs.objectPPtr;
}

bool SortBehaviourByExecutionOrderAndReverseInstanceID(int lhs, int rhs)
{
    const int lhsOrder = GetScriptExecutionOrder(lhs);
    const int rhsOrder = GetScriptExecutionOrder(rhs);
    if (lhsOrder != rhsOrder)
        return lhsOrder < rhsOrder;
    return lhs > rhs;
}

bool SortBehaviourItemByExecutionOrderAndReverseInstanceID(const AwakeFromLoadQueue::Item& lhs, const AwakeFromLoadQueue::Item& rhs)
{
    return SortBehaviourByExecutionOrderAndReverseInstanceID(lhs.objectPPtr, rhs.objectPPtr);
}

bool AwakeFromLoadQueue::SortBehaviourByExecutionOrderAndInstanceID(int lhs, int rhs)
{
    const int lhsOrder = GetScriptExecutionOrder(lhs);
    const int rhsOrder = GetScriptExecutionOrder(rhs);
    if (lhsOrder != rhsOrder)
        return lhsOrder < rhsOrder;
    return lhs < rhs;
}

AwakeFromLoadQueue::AwakeFromLoadQueue(const MemLabelId& label)
    : m_ItemArrays{ ItemArray(label), ItemArray(label), ItemArray(label), ItemArray(label), ItemArray(label), ItemArray(label), ItemArray(label) }
{
}

int AwakeFromLoadQueue::DetermineQueueIndex(int classID)
{
    // Exact classes first: rigid bodies and game objects are placed apart from their kinds.
    switch (classID)
    {
    case kGameObjectClassID: return kGameObjectAndComponentQueue;
    case kRigidbodyClassID:
    case kRigidbody2DClassID: return kDynamicsQueue;
    case kAnimatorClassID: return kAnimatorQueue;
    case kMonoBehaviourClassID: return kMonoBehaviourQueue;
    case kTerrainDataClassID: return kTerrainsQueue;
    default: break;
    }
    if (IsDerivedFrom(classID, kComponentClassID))
        return kGameObjectAndComponentQueue;
    if (IsDerivedFrom(classID, kGameManagerClassID))
        return kManagersQueue;
    return kAssetQueue;
}

void AwakeFromLoadQueue::Reserve(size_t count)
{
    for (int i = kAssetQueue; i < kMaxQueues; ++i)
        m_ItemArrays[i].reserve(count);
}

void AwakeFromLoadQueue::Add(Object& object, TypeTree* oldType, bool safeLoaded, int awakeMode)
{
    (void)oldType;
    (void)safeLoaded;
    (void)awakeMode;
    Item item;
    item.registerObjectPtr = &object;
    item.objectPPtr = object.GetInstanceID();
    item.classID = object.GetClassID();
    if (item.classID != m_LastClassID)
    {
        m_LastGroup = DetermineQueueIndex(item.classID);
        m_LastClassID = item.classID;
    }
    m_ItemArrays[m_LastGroup].push_back(item);
}

bool AwakeFromLoadQueue::IsInQueue(Object& object) const
{
    const ItemArray& items = m_ItemArrays[DetermineQueueIndex(object.GetClassID())];
    const int instanceID = object.GetInstanceID();
    return std::find_if(items.begin(), items.end(), [instanceID](const Item& item) { return item.objectPPtr == instanceID; }) != items.end();
}

void AwakeFromLoadQueue::RegisterObjectInstanceIDs()
{
    LockObjectCreation();
    size_t count = 0;
    for (const ItemArray& items : m_ItemArrays)
        count += items.size();
    Object::ReserveInstanceIDsNoLock(count);
    for (int group = 0; group < kMaxQueues; ++group)
    {
        const ItemArray& items = m_ItemArrays[group];
        // The objects and map buckets a few ahead are fetched meanwhile: a batch's objects are
        // out of the cache, and so is the large map.
        const size_t kLookAhead = 8;
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (i + kLookAhead < items.size())
            {
                __builtin_prefetch(items[i + kLookAhead].registerObjectPtr);
                if (Object::ms_IDToPointer != nullptr)
                    Object::ms_IDToPointer->PrefetchBucketOf(items[i + kLookAhead].objectPPtr);
            }
            Object::RegisterInstanceIDNoLock(items[i].registerObjectPtr);
        }
    }
    UnlockObjectCreation();
}

void AwakeFromLoadQueue::AwakeFromLoad(AwakeFromLoadMode mode)
{
    AwakeBatchScope batch;
    for (int group = 0; group < kMaxQueues; ++group)
    {
        ItemArray& items = m_ItemArrays[group];
        if (group == kMonoBehaviourQueue)
            std::sort(items.begin(), items.end(), SortBehaviourItemByExecutionOrderAndReverseInstanceID);
        // Waking may destroy or load other objects, so each object is found again by its ID.
        for (size_t i = 0; i < items.size(); ++i)
        {
            Object* object = ResolveItem(items[i]);
            if (object != nullptr)
                object->AwakeFromLoad(mode);
        }
    }
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(AwakeFromLoadMode mode)
{
    // Before anything wakes: a stored link between a game object and a component, or between a
    // transform and its father, that the other side does not return would leave one of them to
    // be freed under the other. The game objects' lists go first, so that a component another
    // game object lists is dropped from that list before it is destroyed. Managers, assets and
    // terrain data are neither game objects nor components.
    dynamic_array<Object*> linked(kMemTempAlloc);
    for (int group = 0; group < kMaxQueues; ++group)
        if (group != kManagersQueue && group != kAssetQueue && group != kTerrainsQueue)
            for (const Item& item : m_ItemArrays[group])
                if (Object* object = ResolveItem(item))
                    linked.push_back(object);
    for (Object* object : linked)
        Korva::GameObject::DropComponentsThatDoNotNameIt(*object);
    for (Object*& object : linked)
        if (Korva::Component::DropIfItsGameObjectDoesNotListIt(*object, Korva::Component::kDestroyUnlistedComponent))
            object = nullptr;
    Transform::DropFathersThatDoNotListThem(linked.data(), linked.size());
    for (int group = 0; group < kMaxQueues; ++group)
        PersistentManagerAwakeFromLoad(group, mode);
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(int group, AwakeFromLoadMode mode)
{
    if (group < 0 || group >= kMaxQueues)
        return;
    ItemArray& items = m_ItemArrays[group];
    // A file's objects mostly come in ID order already.
    if (!std::is_sorted(items.begin(), items.end(), SortItemByInstanceID))
        std::sort(items.begin(), items.end(), SortItemByInstanceID);
    AwakeBatchScope batch;
    const size_t kLookAhead = 8;
    for (size_t i = 0; i < items.size(); ++i)
    {
        // Only a hint to the cache: a wake-up before may have destroyed that object.
        if (i + kLookAhead < items.size())
            __builtin_prefetch(items[i + kLookAhead].registerObjectPtr);
        PROFILER_AUTO(gAwakeFromLoadProfile, nullptr);
        Object* object = ResolveItem(items[i]);
        if (object != nullptr)
            object->AwakeFromLoad(mode);
    }
}

void AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(Object& object, TypeTree* oldType, AwakeFromLoadMode mode, bool safeLoaded, void* callback)
{
    (void)oldType;
    (void)safeLoaded;
    (void)callback;
    PROFILER_AUTO(gAwakeFromLoadProfile, &object);
    // The links are checked as for a batch; the caller holds the object, so an unlisted component
    // is detached rather than destroyed.
    Korva::GameObject::DropComponentsThatDoNotNameIt(object);
    Korva::Component::DropIfItsGameObjectDoesNotListIt(object, Korva::Component::kDetachUnlistedComponent);
    Transform::DropFatherIfItDoesNotListIt(object);
    object.AwakeFromLoad(mode);
}

void AwakeFromLoadQueue::CheckConsistency()
{
    for (int group = 0; group < kMaxQueues; ++group)
    {
        for (size_t i = 0; i < m_ItemArrays[group].size(); ++i)
        {
            Object* object = ResolveItem(m_ItemArrays[group][i]);
            if (object != nullptr)
                object->CheckConsistency();
        }
    }
}

void AwakeFromLoadQueue::ExtractAllObjects(dynamic_array<PPtr<Object>, alignof(int)>& objects) const
{
    size_t total = objects.size();
    for (int group = 0; group < kMaxQueues; ++group)
        total += m_ItemArrays[group].size();
    objects.reserve(total);
    for (int group = 0; group < kMaxQueues; ++group)
    {
        for (const Item& item : m_ItemArrays[group])
            objects.push_back(PPtr<Object>(item.objectPPtr));
    }
}

void AwakeFromLoadQueue::ClearQueue(int group)
{
    if (group < 0 || group >= kMaxQueues)
        return;
    ItemArray empty(m_ItemArrays[group].get_memory_label());
    m_ItemArrays[group].swap(empty);
}

void AwakeFromLoadQueue::Clear()
{
    for (int group = 0; group < kMaxQueues; ++group)
        ClearQueue(group);
}
