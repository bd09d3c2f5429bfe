// Behaviour's enabled state: when it joins and leaves its managers as its switch and its game
// object's activity change.
#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/GameCode/BehaviourTestFixture.h"
#include "Runtime/Graphics/Transform.h"

#include <initializer_list>

namespace
{
// The fixture puts one recording behaviour, A, on one game object that starts inactive. The tests
// flip the behaviour's switch or the object's activity, then read IsAddedToManager, the add and
// remove counters and the log of an Update pass. The counters show repeated registrations that the
// added flag alone would hide. The managers are created before the behaviour and released after
// it, because AddToManager and RemoveFromManager reach them through references that need a live
// instance.
class BehaviourState : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        Behaviour::InitializeClass();
        m_GameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, kMemBaseObject, kCreateOnMainThread));
        m_Behaviour = KORVA_NEW(RecordingBehaviour, kMemBaseObject)("A", 0, &m_Log);
        // Activation wakes components by instance ID.
        Object::AllocateAndAssignInstanceID(m_Behaviour);
        Korva::GameObject::AddComponentInternal(*m_GameObject, *m_Behaviour);
    }
    void TearDown() override
    {
        DestroySingleObject(m_Behaviour);
        DestroySingleObject(m_GameObject);
        Behaviour::CleanupClass();
        ObjectRegistryFixture::TearDown();
    }

    void ActivateGameObject() { m_GameObject->Activate(); }
    void DeactivateGameObject() { m_GameObject->Deactivate(kNormalDeactivate); }
    // True only if the pass logged exactly one call. With two behaviours registered it is false as
    // well, so a test with several also has to look at their counters or the log.
    bool IsCalledByUpdate()
    {
        m_Log.clear();
        GetBehaviourManager().Update();
        return m_Log.size() == 1;
    }

    Korva::GameObject* m_GameObject = nullptr;
    RecordingBehaviour* m_Behaviour = nullptr;
    std::vector<std::string> m_Log;
};
}

// Switching off and on again while the object is inactive leaves addCount at 0. The single add
// comes from the activation, which finds the switch on.
TEST_F(BehaviourState, EnablingOnAnInactiveGameObjectAddsNothingUntilItIsActivated)
{
    m_Behaviour->SetEnabled(false);
    m_Behaviour->SetEnabled(true);
    EXPECT_TRUE(m_Behaviour->GetEnabled());
    EXPECT_FALSE(m_Behaviour->IsAddedToManager());
    EXPECT_EQ(m_Behaviour->addCount, 0);

    ActivateGameObject();
    EXPECT_TRUE(m_Behaviour->IsAddedToManager());
    EXPECT_EQ(m_Behaviour->addCount, 1);
    EXPECT_TRUE(IsCalledByUpdate());
}

TEST_F(BehaviourState, SettingTheSameValueAgainCallsNeitherAddNorRemove)
{
    ActivateGameObject();
    m_Behaviour->SetEnabled(true);
    EXPECT_EQ(m_Behaviour->addCount, 1);
    // The first call removes the behaviour, the second finds the switch already off, so
    // removeCount stops at 1.
    m_Behaviour->SetEnabled(false);
    m_Behaviour->SetEnabled(false);
    EXPECT_EQ(m_Behaviour->removeCount, 1);
    EXPECT_FALSE(IsCalledByUpdate());
}

TEST_F(BehaviourState, DeactivatingTheGameObjectRemovesButKeepsTheSwitchSoActivationAddsAgain)
{
    ActivateGameObject();
    DeactivateGameObject();
    EXPECT_TRUE(m_Behaviour->GetEnabled());
    EXPECT_FALSE(m_Behaviour->IsAddedToManager());
    EXPECT_FALSE(IsCalledByUpdate());
    // A second deactivation finds nothing to remove.
    m_Behaviour->Deactivate(kDeactivateForComponentDestroy);
    EXPECT_EQ(m_Behaviour->removeCount, 1);

    // The switch stayed on through the deactivation, so activating is enough to register again:
    // addCount goes from 1 to 2 without a call to SetEnabled.
    ActivateGameObject();
    EXPECT_EQ(m_Behaviour->addCount, 2);
    EXPECT_TRUE(IsCalledByUpdate());
}

TEST_F(BehaviourState, ABehaviourStoredDisabledIsNotAddedWhenAwoken)
{
    // Stored with m_Enabled 0: the transfer reads the byte after the component's fields.
    m_Behaviour->SetEnabled(false);
    // Two ways of waking are tried, activation and a load from disk. An addCount of 0 at the end
    // covers both.
    m_GameObject->Activate();
    m_Behaviour->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_FALSE(m_Behaviour->IsAddedToManager());
    EXPECT_EQ(m_Behaviour->addCount, 0);
}

TEST_F(BehaviourState, ABehaviourWithoutGameObjectOrOnAPersistentOneIsNeverAdded)
{
    RecordingBehaviour detached("detached", 0, &m_Log);
    detached.AwakeFromLoad(kAwakeActivated);
    EXPECT_FALSE(detached.IsAddedToManager());

    // Marking the object active leaves its persistence as the condition that keeps the behaviour
    // out. The flag is taken back before TearDown destroys the object.
    m_GameObject->MarkActiveRecursively(true);
    m_GameObject->SetIsPersistent(true);
    m_Behaviour->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_FALSE(m_Behaviour->IsAddedToManager());
    m_GameObject->SetIsPersistent(false);
}

TEST_F(BehaviourState, AHierarchyJoinsInWakeOrderAndLeavesWhenDeactivated)
{
    // m_GameObject (behaviour A) is the parent of a game object with behaviour B.
    Transform* parentTransform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, kMemBaseObject, kCreateOnMainThread));
    parentTransform->Reset();
    Korva::GameObject::AddComponentInternal(*m_GameObject, *parentTransform);
    Korva::GameObject* child = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, kMemBaseObject, kCreateOnMainThread));
    Transform* childTransform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, kMemBaseObject, kCreateOnMainThread));
    childTransform->Reset();
    Korva::GameObject::AddComponentInternal(*child, *childTransform);
    RecordingBehaviour* b = KORVA_NEW(RecordingBehaviour, kMemBaseObject)("B", 0, &m_Log);
    Object::AllocateAndAssignInstanceID(b);
    Korva::GameObject::AddComponentInternal(*child, *b);
    ASSERT_TRUE(childTransform->SetParent(parentTransform, Transform::kNoChangeMessages));

    // The state was never computed, so every game object of the hierarchy counts as changed.
    m_GameObject->SetActiveRecursivelyDeprecated(true);
    m_Log.clear();
    GetBehaviourManager().Update();
    // Children are woken before their parents.
    EXPECT_EQ(m_Log, (std::vector<std::string>{ "B", "A" }));

    m_GameObject->Deactivate(kNormalDeactivate);
    EXPECT_FALSE(IsCalledByUpdate());
    EXPECT_EQ(b->removeCount, 1);
    EXPECT_EQ(m_Behaviour->removeCount, 1);

    // Swapping re-registers enabled behaviours, so the update order follows the list.
    RecordingBehaviour* c = KORVA_NEW(RecordingBehaviour, kMemBaseObject)("C", 0, &m_Log);
    Object::AllocateAndAssignInstanceID(c);
    // C joins while the hierarchy is inactive, so it is first registered by the activation below,
    // after B, which precedes it on the same object, and before A on the parent.
    Korva::GameObject::AddComponentInternal(*child, *c);
    m_GameObject->Activate();
    m_Log.clear();
    GetBehaviourManager().Update();
    EXPECT_EQ(m_Log, (std::vector<std::string>{ "B", "C", "A" }));
    // The child holds its transform at index 0, B at 1 and C at 2. The swap takes B and C out of
    // the active list and adds them again as C, B, while A keeps its place. The next pass appends
    // the pending two behind A, giving A, C, B.
    child->SwapComponents(1, 2);
    m_Log.clear();
    GetBehaviourManager().Update();
    EXPECT_EQ(m_Log, (std::vector<std::string>{ "A", "C", "B" }));

    m_GameObject->Deactivate(kNormalDeactivate);
    // Components go before the game object they sit on, and the child before the parent's
    // transform. A and m_GameObject are left for TearDown.
    for (Object* object : std::initializer_list<Object*>{ c, b, childTransform, child, parentTransform })
        DestroySingleObject(object);
}
