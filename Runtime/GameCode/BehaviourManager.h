// The behaviour update managers: per queue index (ascending; engine behaviours at -1 before
// scripts at their execution order) an active list that each pass walks and a pending list of
// behaviours added since. A pass calls every behaviour once, in the order they were added.
#pragma once

#include <map>
#include <utility>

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
    // One pass that calls Method on each behaviour; it allocates nothing.
    template<void (Behaviour::*Method)()>
    void CommonUpdate();

    Queues m_Lists;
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
