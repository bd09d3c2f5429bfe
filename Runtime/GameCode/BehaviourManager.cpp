// The update walk shared by the four behaviour managers, and their singletons.
#include "Runtime/GameCode/BehaviourManager.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
BehaviourManager* s_instanceBehaviourManager = nullptr;
// Far enough ahead to cover a fetch from memory while other programs share the caches (two
// lines per behaviour in flight), near enough to stay accurate.
const size_t kWalkPrefetchDistance = 16;
FixedBehaviourManager* s_instanceFixedBehaviourManager = nullptr;
LateBehaviourManager* s_instanceLateBehaviourManager = nullptr;
UpdateManager* s_instanceUpdateManager = nullptr;
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    // Nodes still linked get null links, so their behaviours no longer count as linked.
    for (Queues::iterator queue = m_Lists.begin(); queue != m_Lists.end(); ++queue)
    {
        if (queue->second.first != nullptr)
        {
            queue->second.first->clear();
            KORVA_DELETE(queue->second.first, kMemManager);
        }
        if (queue->second.second != nullptr)
        {
            queue->second.second->clear();
            KORVA_DELETE(queue->second.second, kMemManager);
        }
    }
    m_Lists.clear();
    m_WalkHints.clear();
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int queueIndex)
{
    Lists& lists = m_Lists[queueIndex];
    if (lists.first == nullptr)
    {
        lists.first = KORVA_NEW(BehaviourList, kMemManager)();
        lists.second = KORVA_NEW(BehaviourList, kMemManager)();
        m_WalkHints[queueIndex];
    }
    lists.second->push_back(node);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node)
{
    node.RemoveFromList();
}

void BaseBehaviourManager::IntegrateLists()
{
    for (Queues::iterator queue = m_Lists.begin(); queue != m_Lists.end(); ++queue)
    {
        BehaviourList* active = queue->second.first;
        BehaviourList* pending = queue->second.second;
        if (pending != nullptr && !pending->empty())
            active->append(*pending);
    }
}

template<void (Behaviour::*Method)()>
void BaseBehaviourManager::CommonUpdate()
{
    IntegrateLists();
    // Queues added during the walk sort after the current one when their index is greater; map
    // iterators stay valid across inserts, so the walk goes on from where it is.
    for (Queues::iterator queue = m_Lists.begin(); queue != m_Lists.end(); ++queue)
    {
        BehaviourList* active = queue->second.first;
        if (active == nullptr)
            continue;
        // The walk list holds only the behaviours not yet called: removing one during the walk
        // unlinks it from here, and adding one goes to the pending list.
        BehaviourList walk;
        walk.swap(*active);
        WalkHints& hints = m_WalkHints[queue->first];
        WalkHint* order = hints.order.data();
        const size_t capacity = hints.order.capacity();
        const size_t previousCount = hints.count;
        size_t called = 0;
        while (!walk.empty())
        {
            BehaviourListNode& node = *walk.front();
            if (called + kWalkPrefetchDistance < previousCount)
            {
                __builtin_prefetch(order[called + kWalkPrefetchDistance].node);
                __builtin_prefetch(order[called + kWalkPrefetchDistance].behaviour);
            }
            // Written only when the order changed: a pass like the last one stores nothing here.
            if (called < capacity && order[called].node != &node)
                order[called] = WalkHint { &node, node.GetData() };
            ++called;
            walk.move_front_to_back(*active);
            (node.GetData()->*Method)();
        }
        hints.count = called < capacity ? called : capacity;
        if (called > capacity)
        {
            hints.order.reserve(called * 2);
            hints.order.resize_uninitialized(hints.order.capacity());
        }
    }
}

void BehaviourManager::Update() { CommonUpdate<&Behaviour::Update>(); }
void FixedBehaviourManager::Update() { CommonUpdate<&Behaviour::FixedUpdate>(); }
void LateBehaviourManager::Update() { CommonUpdate<&Behaviour::LateUpdate>(); }
void UpdateManager::Update() { CommonUpdate<&Behaviour::Update>(); }

BehaviourManager& GetBehaviourManager() { return *s_instanceBehaviourManager; }
BehaviourManager* GetBehaviourManagerPtr() { return s_instanceBehaviourManager; }
FixedBehaviourManager& GetFixedBehaviourManager() { return *s_instanceFixedBehaviourManager; }
LateBehaviourManager& GetLateBehaviourManager() { return *s_instanceLateBehaviourManager; }
UpdateManager& GetUpdateManager() { return *s_instanceUpdateManager; }

namespace
{
template<class Manager>
Manager* CreateInstance(Manager*& instance)
{
    if (instance == nullptr)
        instance = KORVA_NEW(Manager, kMemManager)();
    return instance;
}

template<class Manager>
void ReleaseInstance(Manager*& instance)
{
    KORVA_DELETE(instance, kMemManager);
}
}

BehaviourManager* CreateInstanceBehaviourManager() { return CreateInstance(s_instanceBehaviourManager); }
FixedBehaviourManager* CreateInstanceFixedBehaviourManager() { return CreateInstance(s_instanceFixedBehaviourManager); }
LateBehaviourManager* CreateInstanceLateBehaviourManager() { return CreateInstance(s_instanceLateBehaviourManager); }
UpdateManager* CreateInstanceUpdateManager() { return CreateInstance(s_instanceUpdateManager); }
void ReleaseInstanceBehaviourManager() { ReleaseInstance(s_instanceBehaviourManager); }
void ReleaseInstanceFixedBehaviourManager() { ReleaseInstance(s_instanceFixedBehaviourManager); }
void ReleaseInstanceLateBehaviourManager() { ReleaseInstance(s_instanceLateBehaviourManager); }
void ReleaseInstanceUpdateManager() { ReleaseInstance(s_instanceUpdateManager); }
