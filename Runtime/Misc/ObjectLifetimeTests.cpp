// Objects that their own callbacks destroy or change while the engine walks over them: the
// destroy passes, component adding and cloning, and the transform's message walks end or skip
// cleanly instead of reaching freed memory (the address sanitizer build sees every such read).
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using Korva::Component;
using Korva::GameObject;

namespace
{
typedef std::function<void(Component&)> Hook;

// Class ID 22 is unused by the engine: a component that runs a hook in each of its callbacks.
// The hooks are process-wide, so a component made inside a callback runs them too; a hook that
// should fire once clears itself first.
class HookProbe : public Component
{
public:
    enum { kTestClassID = 22 };
    typedef Component Super;
    static constexpr int GetClassIDStatic() { return kTestClassID; }
    HookProbe(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        Run(s_OnAwake, *this);
    }
    void Deactivate(DeactivateOperation) override { Run(s_OnDeactivate, *this); }
    void WillDestroyComponent() override
    {
        s_WillDestroy.push_back(GetInstanceID());
        Run(s_OnWillDestroy, *this);
    }
    static void OnTransformChanged(void* receiver, int, MessageData&)
    {
        Component& component = Korva::MessageReceiver<Component>(receiver);
        s_Changed.push_back(component.GetName());
        Run(s_OnTransformChanged, component);
    }
    static void OnDidAddComponent(void* receiver, int, MessageData& data)
    {
        Run(s_OnDidAddComponent, *static_cast<Component*>(reinterpret_cast<Object*>(data.data)));
        (void)receiver;
    }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<HookProbe>(label, mode); }
    static void RegisterClass()
    {
        if (Object::ClassIDToRTTI(kComponentClassID) == nullptr)
            Component::RegisterClass();
        Object::RegisterClass(kTestClassID, kComponentClassID, "HookProbe", (int)sizeof(HookProbe), &PRODUCE, false);
    }

    static void ClearAll()
    {
        s_OnAwake = s_OnDeactivate = s_OnWillDestroy = s_OnTransformChanged = s_OnDidAddComponent = nullptr;
        s_WillDestroy.clear();
        s_Changed.clear();
    }

    static Hook s_OnAwake, s_OnDeactivate, s_OnWillDestroy, s_OnTransformChanged, s_OnDidAddComponent;
    static std::vector<int> s_WillDestroy;
    static std::vector<std::string> s_Changed;

protected:
    int GetClassIDVirtualInternal() const override { return kTestClassID; }

private:
    static void Run(const Hook& hook, Component& component)
    {
        if (hook)
        {
            Hook copy = hook;
            copy(component);
        }
    }
};

Hook HookProbe::s_OnAwake, HookProbe::s_OnDeactivate, HookProbe::s_OnWillDestroy, HookProbe::s_OnTransformChanged, HookProbe::s_OnDidAddComponent;
std::vector<int> HookProbe::s_WillDestroy;
std::vector<std::string> HookProbe::s_Changed;

std::vector<int> gLifetimeFreedIDs;
void RecordLifetimeFreed(int instanceID) { gLifetimeFreedIDs.push_back(instanceID); }

bool Alive(int instanceID) { return Object::IDToPointerNoThreadCheck(instanceID) != nullptr; }

class ObjectLifetimeTest : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        HookProbe::ClearAll();
        gLifetimeFreedIDs.clear();
        GameObjectFixture::SetUp();
        ComponentRequirements::StaticDestroy();
        ComponentRequirements::StaticInitialize();
    }
    void TearDown() override
    {
        HookProbe::ClearAll();
        Object::RegisterDestroyedCallback(nullptr);
        // Roots go with their hierarchies; whatever else is left goes alone.
        dynamic_array<Object*> gameObjects { MemLabelId(kMemTempAllocId) };
        Object::FindObjectsOfType(kGameObjectClassID, &gameObjects, false);
        std::vector<int> ids;
        for (size_t i = 0; i < gameObjects.size(); ++i)
            ids.push_back(gameObjects[i]->GetInstanceID());
        for (int id : ids)
        {
            GameObject* live = static_cast<GameObject*>(Object::IDToPointerNoThreadCheck(id));
            Transform* transform = live != nullptr ? live->GetComponentT<Transform>() : nullptr;
            if (live != nullptr && (transform == nullptr || transform->GetParent() == nullptr))
                DestroyObjectHighLevel(live, true);
        }
        dynamic_array<Object*> probes { MemLabelId(kMemTempAllocId) };
        Object::FindObjectsOfType(HookProbe::kTestClassID, &probes, false);
        for (size_t i = 0; i < probes.size(); ++i)
            DestroySingleObject(probes[i]);
        ComponentRequirements::StaticDestroy();
        GameObjectFixture::TearDown();
    }
    void QueueExtraClasses() override
    {
        GameObjectFixture::QueueExtraClasses();
        RegisterInitializeClassCallback(HookProbe::kTestClassID, &HookProbe::RegisterClass, nullptr, nullptr, nullptr);
    }
    void RegisterHandlers() override
    {
        GameObject::RegisterMessageHandler(HookProbe::kTestClassID, kTransformChanged, &HookProbe::OnTransformChanged, kMessageParamInt);
        GameObject::RegisterMessageHandler(HookProbe::kTestClassID, kDidAddComponent, &HookProbe::OnDidAddComponent, kComponentClassID);
    }

    // An active game object with a Transform and a hook probe, under parent.
    GameObject& Node(const char* name, GameObject* parent = nullptr)
    {
        GameObject& gameObject = CreateGameObject(name, "Transform", "HookProbe", nullptr);
        if (parent != nullptr)
        {
            EXPECT_TRUE(TransformOf(gameObject).SetParent(&TransformOf(*parent)));
        }
        return gameObject;
    }
    static Transform& TransformOf(GameObject& gameObject) { return *gameObject.GetComponentT<Transform>(); }
};
}

// A child's OnDisable that destroys the root: the root's second pass refuses the child, which is
// being deactivated, and leaves it alive; it must not keep the freed root as its father.
TEST_F(ObjectLifetimeTest, AChildRefusedByTheDestroyOfItsRootIsLeftAsARoot)
{
    GameObject& root = Node("Root");
    GameObject& child = Node("Child", &root);
    const int rootID = root.GetInstanceID();
    HookProbe::s_OnDeactivate = [&root](Component& component) {
        if (component.GetGameObjectPtr()->GetName() == std::string("Child"))
        {
            HookProbe::s_OnDeactivate = nullptr;
            DestroyObjectHighLevel(&root);
        }
    };
    SerializeTest::LogCapture log;
    child.Deactivate(kNormalDeactivate);
    // Reported by both passes.
    EXPECT_EQ(log.Count("Cannot destroy GameObject while it is being activated or deactivated."), 2);
    EXPECT_FALSE(Alive(rootID));
    EXPECT_EQ(TransformOf(child).GetParent(), nullptr);
    child.Activate();
    EXPECT_TRUE(child.IsActive());
}

// A child's OnDestroy adds a component to the root that is being destroyed: refused, so the
// batch sized by the first pass takes the whole hierarchy and nothing stays registered.
TEST_F(ObjectLifetimeTest, AddingAComponentToAGameObjectBeingDestroyedIsRefused)
{
    GameObject& root = Node("Root");
    GameObject& child = Node("Child", &root);
    const int rootID = root.GetInstanceID();
    std::string error = "not called";
    Component* added = nullptr;
    HookProbe::s_OnWillDestroy = [&](Component& component) {
        if (component.GetGameObjectPtr() == &child)
            added = AddComponent(root, HookProbe::kTestClassID, nullptr, &error);
    };
    const int before = Object::FindObjectsOfType(HookProbe::kTestClassID, nullptr, false);
    DestroyObjectHighLevel(&root);
    EXPECT_EQ(added, nullptr);
    EXPECT_EQ(error, "Can't add component 'HookProbe' to Root because the game object is being destroyed.");
    EXPECT_FALSE(Alive(rootID));
    EXPECT_EQ(Object::FindObjectsOfType(HookProbe::kTestClassID, nullptr, false), before - 2);
}

// A component without a game object whose will-destroy code destroys it again: the inner call
// frees it and the outer one notices, instead of freeing it a second time.
TEST_F(ObjectLifetimeTest, AComponentWithoutAGameObjectThatDestroysItselfIsFreedOnce)
{
    Object* probe = Object::Produce(HookProbe::kTestClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    const int probeID = probe->GetInstanceID();
    HookProbe::s_OnWillDestroy = [](Component& component) {
        HookProbe::s_OnWillDestroy = nullptr;
        DestroyObjectHighLevel(&component);
    };
    Object::RegisterDestroyedCallback(&RecordLifetimeFreed);
    DestroyObjectHighLevel(probe);
    EXPECT_FALSE(Alive(probeID));
    EXPECT_EQ(gLifetimeFreedIDs, std::vector<int>{ probeID });
}

// The component being added, or the clone being made, destroyed by the code its own arrival runs
// (another component's handler, the clone's awake): the caller gets null, not a freed pointer.
TEST_F(ObjectLifetimeTest, AddingAndCloningAnswerNullWhenTheNewObjectIsDestroyedOnTheWay)
{
    enum Operation { kAdd, kInstantiate, kClone };
    for (const Operation operation : { kAdd, kInstantiate, kClone })
    {
        SCOPED_TRACE((int)operation);
        if (operation == kAdd)
        {
            // The new probe is told about itself and its handler destroys it.
            GameObject& source = CreateGameObject("Source", "Transform", nullptr);
            HookProbe::s_OnDidAddComponent = [](Component& added) {
                HookProbe::s_OnDidAddComponent = nullptr;
                DestroyObjectHighLevel(&added, true);
            };
            std::string error;
            EXPECT_EQ(AddComponent(source, HookProbe::kTestClassID, nullptr, &error), nullptr);
            EXPECT_EQ(error, "");
            EXPECT_EQ(source.GetComponentCount(), 1);
            continue;
        }
        GameObject& source = Node("Source");
        HookProbe::s_OnAwake = [](Component& component) {
            HookProbe::s_OnAwake = nullptr;
            DestroyObjectHighLevel(component.GetGameObjectPtr());
        };
        Object* clone = operation == kInstantiate ? InstantiateObject(source, Vector3f::zero, Quaternionf::identity) : CloneObject(source);
        EXPECT_EQ(clone, nullptr);
        HookProbe::s_OnAwake = nullptr;
    }
}

// The children of the transform are freed and leave its list; the transform itself leaves its
// parent as a root.
TEST_F(ObjectLifetimeTest, DestroyingTheChildHierarchyOfATransformUnlinksEveryFreedChild)
{
    GameObject& parent = Node("Parent");
    GameObject& holder = Node("Holder", &parent);
    GameObject& first = Node("First", &holder);
    Node("Grandchild", &first);
    const int firstID = first.GetInstanceID();
    const int secondID = Node("Second", &holder).GetInstanceID();
    DestroyTransformComponentAndChildHierarchy(TransformOf(holder));
    EXPECT_FALSE(Alive(firstID));
    EXPECT_FALSE(Alive(secondID));
    EXPECT_EQ(TransformOf(holder).GetChildrenCount(), 0);
    EXPECT_EQ(TransformOf(holder).GetParent(), nullptr);
    EXPECT_EQ(TransformOf(parent).GetChildrenCount(), 0);
}

// A stored entry whose class ID lies is dropped when it is resolved; the entry behind it moves
// to its index and must still be cloned, or freed. For the destruction the entry appears during
// the first pass (a child's OnDestroy), after the root's own components were resolved.
TEST_F(ObjectLifetimeTest, TheComponentBehindALyingEntryIsStillClonedAndFreed)
{
    for (const bool clone : { true, false })
    {
        SCOPED_TRACE(clone ? "clone" : "destroy");
        GameObject& gameObject = Node("Liar");
        GameObject& child = Node("Child", &gameObject);
        Component* stray = Make<Component>(kMeshFilterClassID);
        const int probeID = gameObject.QueryComponentExactTypeImplementation(HookProbe::kTestClassID)->GetInstanceID();
        // The list names the mesh filter as a Transform, unresolved, before the probe.
        auto insertLyingEntry = [&gameObject, stray]() {
            GameObject::Container& components = gameObject.GetComponentContainerInternal();
            GameObject::ComponentPair lying(kTransformClassID, ImmediatePtr<Component>());
            lying.second.AssignInstanceID(stray->GetInstanceID());
            components.insert(components.begin() + 1, lying);
        };
        SerializeTest::LogCapture log;
        if (clone)
        {
            insertLyingEntry();
            Object* copy = CloneObject(gameObject);
            ASSERT_NE(copy, nullptr);
            EXPECT_NE(static_cast<GameObject*>(copy)->QueryComponentExactTypeImplementation(HookProbe::kTestClassID), nullptr);
            DestroyObjectHighLevel(copy);
            DestroyObjectHighLevel(&gameObject);
        }
        else
        {
            HookProbe::s_OnWillDestroy = [&child, &insertLyingEntry](Component& component) {
                if (component.GetGameObjectPtr() == &child)
                    insertLyingEntry();
            };
            DestroyObjectHighLevel(&gameObject);
            HookProbe::s_OnWillDestroy = nullptr;
        }
        EXPECT_FALSE(Alive(probeID));
        EXPECT_EQ(log.Count("the entry is removed."), 1);
    }
}

// Handlers of a change message that destroy a game object of the hierarchy being notified:
// what is destroyed is not reached, and a destroyed root ends the walk. A child that destroys
// itself moves its next sibling into its place, which the walk still reaches.
TEST_F(ObjectLifetimeTest, ChangeMessagesAndBroadcastsSkipWhatTheirHandlersDestroy)
{
    struct Case
    {
        const char* name;
        bool broadcast;
        const char* destroyed;
        std::vector<std::string> reached;
    };
    const Case cases[] = {
        { "a changed child destroys its own child", false, "A1", { "Root", "A", "B" } },
        { "a changed child destroys itself", false, "A", { "Root", "A", "B" } },
        { "a changed child destroys the root", false, "Root", { "Root", "A" } },
        { "a broadcast child destroys its own child", true, "A1", { "Root", "A", "B" } },
        { "a broadcast child destroys itself", true, "A", { "Root", "A", "B" } },
        { "a broadcast child destroys the root", true, "Root", { "Root", "A" } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& root = Node("Root");
        GameObject& a = Node("A", &root);
        GameObject& a1 = Node("A1", &a);
        Node("B", &root);
        std::vector<std::string> reached;
        const std::string destroyed = c.destroyed;
        Hook hook = [&reached, &root, &a, &a1, destroyed](Component& component) {
            reached.push_back(component.GetName());
            if (reached.back() == "A")
                DestroyObjectHighLevel(destroyed == "Root" ? &root : destroyed == "A" ? &a : &a1);
        };
        HookProbe::s_OnTransformChanged = hook;
        if (c.broadcast)
        {
            MessageData data = MessageData::Int(kChangedPosition);
            TransformOf(root).BroadcastMessageAny(kTransformChanged, data);
        }
        else
            TransformOf(root).SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        HookProbe::s_OnTransformChanged = nullptr;
        EXPECT_EQ(reached, c.reached);
        if (destroyed != "Root")
            DestroyObjectHighLevel(&root);
    }
}
