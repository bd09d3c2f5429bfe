// Game objects that their own components' code destroys: message delivery and the awake of a
// newly added component stop at once instead of going on over freed memory.
#include "Runtime/BaseClasses/GameObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Misc/GameObjectUtility.h"

using Korva::Component;
using Korva::GameObject;

namespace
{
// Class ID 22 is unused by the engine: a component whose awake and message handler run hooks.
class HookComponent : public Component
{
public:
    enum { kTestClassID = 22 };
    typedef Component Super;
    static constexpr int GetClassIDStatic() { return kTestClassID; }
    HookComponent(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        if (s_OnAwake)
        {
            // Called through a copy, because the tests' hooks set s_OnAwake to nullptr while they
            // run. Without the copy that would destroy the running lambda along with its captures.
            std::function<void(HookComponent&)> hook = s_OnAwake;
            // Has to stay the last step: the hook may have destroyed this component, so no member
            // can be touched afterwards.
            hook(*this);
        }
    }

    static void OnLayerChanged(void* receiver, int, MessageData&)
    {
        HookComponent& component = Korva::MessageReceiver<HookComponent>(receiver);
        // Recorded before the hook runs, as the component may be freed by the time it returns.
        s_Receivers.push_back(component.GetInstanceID());
        if (s_OnMessage)
        {
            // A copy for the same reason as in AwakeFromLoad: a hook that clears s_OnMessage still
            // needs its captures for the steps that follow.
            std::function<void(HookComponent&)> hook = s_OnMessage;
            hook(component);
        }
    }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<HookComponent>(label, mode); }
    static void RegisterClass()
    {
        // The base class has to be known before a class that names it as parent. Another component
        // class may have registered it already, hence the test.
        if (Object::ClassIDToRTTI(kComponentClassID) == nullptr)
            Component::RegisterClass();
        Object::RegisterClass(kTestClassID, kComponentClassID, "HookComponent", (int)sizeof(HookComponent), &PRODUCE, false);
    }

    // Static, so one hook serves every instance and a test can set it before the component it is
    // meant for exists.
    static std::function<void(HookComponent&)> s_OnAwake;
    static std::function<void(HookComponent&)> s_OnMessage;
    static std::vector<int> s_Receivers;

protected:
    int GetClassIDVirtualInternal() const override { return kTestClassID; }
};

std::function<void(HookComponent&)> HookComponent::s_OnAwake;
std::function<void(HookComponent&)> HookComponent::s_OnMessage;
std::vector<int> HookComponent::s_Receivers;

class GameObjectLifetime : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        // Cleared before the base SetUp, so a hook left over from another test can't run while the
        // classes are set up.
        HookComponent::s_OnAwake = nullptr;
        HookComponent::s_OnMessage = nullptr;
        HookComponent::s_Receivers.clear();
        GameObjectFixture::SetUp();
    }
    void TearDown() override
    {
        // The hooks capture locals of the test body by reference. They go before the base TearDown
        // destroys objects, even when a test ended early.
        HookComponent::s_OnAwake = nullptr;
        HookComponent::s_OnMessage = nullptr;
        GameObjectFixture::TearDown();
    }
    void QueueExtraClasses() override
    {
        GameObjectFixture::QueueExtraClasses();
        RegisterInitializeClassCallback(HookComponent::kTestClassID, &HookComponent::RegisterClass, nullptr, nullptr, nullptr);
    }
    void RegisterHandlers() override
    {
        // The base SetUp calls this just before it builds the dispatch table; registered later,
        // the handler would miss the table.
        GameObject::RegisterMessageHandler(HookComponent::kTestClassID, kLayerChanged, &HookComponent::OnLayerChanged, 0);
    }

    // A game object with hook components (two unless told); the fixture does not own them.
    GameObject* MakeHooked(const char* name, int components = 2)
    {
        // Produced directly instead of through the fixture's Make, which would list the object in
        // m_Created. Each test must therefore destroy whatever outlives its hooks.
        Object* object = Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
        GameObject* gameObject = static_cast<GameObject*>(object);
        gameObject->Reset();
        gameObject->SetName(name);
        for (int i = 0; i < components; ++i)
            gameObject->AddComponentInternal(static_cast<Component*>(Object::Produce(HookComponent::kTestClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread)));
        return gameObject;
    }
};
}

// The first handler destroys the receiver; in the second case a new game object is made at once
// and may take the freed memory. Either way the second component is never reached.
TEST_F(GameObjectLifetime, MessageDeliveryEndsWhenAHandlerDestroysTheReceiver)
{
    for (const bool replace : { false, true })
    {
        SCOPED_TRACE(replace ? "replaced" : "destroyed");
        HookComponent::s_Receivers.clear();
        GameObject* gameObject = MakeHooked("Receiver");
        // Both IDs are taken up front, since neither pointer can be followed once the handler has
        // run.
        const int gameObjectID = gameObject->GetInstanceID();
        const int firstID = gameObject->GetComponentPtrAtIndex(0)->GetInstanceID();
        GameObject* replacement = nullptr;
        HookComponent::s_OnMessage = [&](HookComponent& component) {
            // Clears itself first, so a second delivery would only add an ID to s_Receivers and
            // fail the comparison below, without destroying anything again.
            HookComponent::s_OnMessage = nullptr;
            // The component goes with its game object, so the lambda doesn't use it after this
            // line.
            DestroyObjectHighLevel(component.GetGameObjectPtr());
            if (replace)
                replacement = MakeHooked("Replacement");
        };
        MessageData data;
        gameObject->SendMessageAny(kLayerChanged, data);
        // The game object has two components; a walk that went on after the first would leave two
        // IDs here.
        EXPECT_EQ(HookComponent::s_Receivers, std::vector<int>{ firstID });
        // Looked up by ID and not by address, because the replacement may sit at the address the
        // receiver had.
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(gameObjectID), nullptr);
        if (replacement != nullptr)
            DestroyObjectHighLevel(replacement);
    }
}

// Handlers that destroy other objects at once, and make new ones that may take their memory, do
// not end the walk; a later handler destroying the receiver still does, right after it.
TEST_F(GameObjectLifetime, MessageDeliveryGoesOnPastOtherObjectsDestroyedAndStopsAtTheReceiver)
{
    enum Action
    {
        kNothing,
        kDestroyOther,
        kReplaceOther,
        kDestroyReceiver,
    };
    const struct
    {
        const char* name;
        std::vector<Action> actions;
        // How many components get the message, counting the one whose handler destroys the
        // receiver. With kDestroyReceiver as the second action it is 2; with no such action all 3
        // are reached.
        size_t reached;
    } rows[] = {
        { "another object destroyed", { kDestroyOther, kNothing, kNothing }, 3 },
        { "another object destroyed and a new one made", { kReplaceOther, kNothing, kNothing }, 3 },
        { "another object, then the receiver", { kDestroyOther, kDestroyReceiver, kNothing }, 2 },
        { "the receiver after a handler that destroyed nothing", { kNothing, kDestroyReceiver, kNothing }, 2 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        HookComponent::s_Receivers.clear();
        // Three components, so that one is still waiting when the second handler destroys the
        // receiver.
        GameObject* gameObject = MakeHooked("Receiver", 3);
        const int gameObjectID = gameObject->GetInstanceID();
        std::vector<int> componentIDs;
        for (int i = 0; i < 3; ++i)
            componentIDs.push_back(gameObject->GetComponentPtrAtIndex(i)->GetInstanceID());
        std::vector<GameObject*> others = { MakeHooked("Other"), MakeHooked("Other") };
        std::vector<GameObject*> made;
        size_t delivery = 0;
        HookComponent::s_OnMessage = [&](HookComponent& component) {
            // The counter moves on with each delivery, so the first component takes actions[0],
            // the second actions[1] and so on. There are as many actions as components, which
            // keeps the index in range.
            const Action action = row.actions[delivery++];
            if (action == kDestroyOther || action == kReplaceOther)
            {
                DestroyObjectHighLevel(others.back());
                // Taken off the list once destroyed, so the cleanup at the end of the row doesn't
                // destroy it a second time.
                others.pop_back();
            }
            if (action == kReplaceOther)
                made.push_back(MakeHooked("New"));
            if (action == kDestroyReceiver)
                DestroyObjectHighLevel(component.GetGameObjectPtr());
        };
        MessageData data;
        gameObject->SendMessageAny(kLayerChanged, data);
        // The hook refers to locals of this row, so it is removed before the row ends.
        HookComponent::s_OnMessage = nullptr;
        // The expected IDs are the first ones in component order. For reached 2 they are those of
        // components 0 and 1, which checks the order of delivery too.
        EXPECT_EQ(HookComponent::s_Receivers, std::vector<int>(componentIDs.begin(), componentIDs.begin() + row.reached));
        // The pointer is only compared here, not followed, so this works for a destroyed receiver
        // as well. It also decides whether the test still has to destroy it.
        const bool receiverLives = Object::IDToPointerNoThreadCheck(gameObjectID) == gameObject;
        EXPECT_EQ(receiverLives, row.reached == 3);
        if (receiverLives)
            DestroyObjectHighLevel(gameObject);
        for (GameObject* other : others)
            DestroyObjectHighLevel(other);
        for (GameObject* newObject : made)
            DestroyObjectHighLevel(newObject);
    }
}

// A component whose awake destroys its new owner, or itself: the add stops there, and nothing
// is told about a component that is gone.
TEST_F(GameObjectLifetime, AddingAComponentStopsWhenItsAwakeDestroysTheOwnerOrItself)
{
    for (const bool destroyOwner : { true, false })
    {
        SCOPED_TRACE(destroyOwner ? "owner" : "itself");
        GameObject* gameObject = MakeHooked("Owner");
        const int gameObjectID = gameObject->GetInstanceID();
        HookComponent::s_OnAwake = [destroyOwner](HookComponent& component) {
            // Cleared so that the hook runs for one awake only. The flag is still readable
            // afterwards because AwakeFromLoad calls a copy of the hook.
            HookComponent::s_OnAwake = nullptr;
            if (destroyOwner)
                DestroyObjectHighLevel(component.GetGameObjectPtr());
            else
                DestroyObjectHighLevel(&component, true);
        };
        Component* added = static_cast<Component*>(Object::Produce(HookComponent::kTestClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        // Taken before the add, which leaves the pointer dangling in both cases.
        const int addedID = added->GetInstanceID();
        gameObject->AddComponentInternal(added);
        // True for both cases: the component is destroyed directly or goes with its owner.
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(addedID), nullptr);
        // Compares two truth values: the owner must be gone exactly when the hook destroyed it,
        // and must live on when the component destroyed only itself.
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(gameObjectID) == nullptr, destroyOwner);
        if (!destroyOwner)
        {
            // Back to the two components from MakeHooked: the third was taken off the owner's list
            // when it destroyed itself.
            EXPECT_EQ(gameObject->GetComponentCount(), 2);
            DestroyObjectHighLevel(gameObject);
        }
    }
}
