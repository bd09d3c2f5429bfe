// The behaviour update managers: per queue index (ascending; engine behaviours at -1 before
// scripts at their execution order) an active list that each pass walks and a pending list of
// behaviours added since. A pass calls every behaviour once, in the order they were added.
#pragma once

#include <map>
#include <utility>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/GameCode/Behaviour.h"

class BaseBehaviourManager
{
public:
    typedef List<Behaviour> BehaviourList;
    typedef std::pair<BehaviourList*, BehaviourList*> Lists;
    typedef std::map<int, Lists, std::less<int>, stl_allocator<std::pair<const int, Lists>, kMemManagerId> > Queues;

    virtual ~BaseBehaviourManager();
    virtual void Update() = 0;

    // Puts the node at the end of the queue's pending list, out of any list that held it.
    void AddBehaviour(BehaviourListNode& node, int queueIndex);
    // Unlinks the node wherever it is; the manager itself is not consulted.
    void RemoveBehaviour(BehaviourListNode& node);
    void IntegrateLists();

protected:
    // One pass that calls Method on each behaviour; it allocates only when a queue has grown
    // past every earlier pass, to hold the longer order for the next one.
    template<void (Behaviour::*Method)()>
    void CommonUpdate();

    Queues m_Lists;

private:
    // The order of a queue's last pass: a list is a chain of dependent loads, so the walk asks
    // for the behaviours a few places ahead from here. Only prefetched, never dereferenced, so
    // an entry of a behaviour removed or destroyed since costs nothing but a wasted fetch.
    struct WalkHint
    {
        const void* node;
        const void* behaviour;
    };
    struct WalkHints
    {
        dynamic_array<WalkHint> order { kMemManager };
        size_t count = 0;
    };
    typedef std::map<int, WalkHints, std::less<int>, stl_allocator<std::pair<const int, WalkHints>, kMemManagerId> > QueueWalkHints;

    QueueWalkHints m_WalkHints;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Walked every frame after the skinned meshes and before the cameras; no component joins it.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

BehaviourManager& GetBehaviourManager();
// Null before Behaviour's class initialisation and after its clean-up.
BehaviourManager* GetBehaviourManagerPtr();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();

BehaviourManager* CreateInstanceBehaviourManager();
FixedBehaviourManager* CreateInstanceFixedBehaviourManager();
LateBehaviourManager* CreateInstanceLateBehaviourManager();
UpdateManager* CreateInstanceUpdateManager();
void ReleaseInstanceBehaviourManager();
void ReleaseInstanceFixedBehaviourManager();
void ReleaseInstanceLateBehaviourManager();
void ReleaseInstanceUpdateManager();
