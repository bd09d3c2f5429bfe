// High-level game object operations on the engine's own classes: the rules and messages of
// adding components and the order of their resets and wakes, creating game objects from names,
// hierarchy and tag queries, destroying components and hierarchies (notified top-down, freed
// bottom-up) and unloading.
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using Korva::Component;
using Korva::GameObject;

namespace
{
// One log shared by broadcast receipts, which append a game object ID, and will-destroy
// notifications, which append a component ID. Because both go into the same vector, a test can
// check how the two kinds of event interleave.
std::vector<int> gEvents;
// Filled only while RecordUtilityFreed is the registered destroyed callback, so a test decides
// which destructions count by when it registers it.
std::vector<int> gUtilityFreedIDs;
void RecordUtilityFreed(int instanceID) { gUtilityFreedIDs.push_back(instanceID); }
// A receiver of the broadcast that destroys the game object named by the probe's victim.
int gVictimID = 0;
// Logs its own receipt before it destroys the victim, so the receiver's entry precedes the one
// that the victim's probe appends from WillDestroyComponent.
void RecordAndDestroyVictim(void* receiver, int, MessageData&)
{
    Component& component = Korva::MessageReceiver<Component>(receiver);
    gEvents.push_back(component.GetGameObjectInstanceID());
    if (Object* victim = Object::IDToPointerNoThreadCheck(gVictimID))
    {
        // Cleared before the destroy so that the victim is destroyed once. Receivers reached later
        // in the same broadcast only log themselves.
        gVictimID = 0;
        DestroyObjectHighLevel(victim);
    }
}

// Class ID 14 is unused by the engine: a component that records its will-destroy notification
// and deactivation by instance ID.
class DestroyProbe : public Component
{
public:
    enum { kTestClassID = 14 };
    typedef Component Super;
    static constexpr int GetClassIDStatic() { return kTestClassID; }
    DestroyProbe(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

    // Uses the global log rather than a member, because the probe is freed soon afterwards and the
    // order across several probes matters.
    void WillDestroyComponent() override { gEvents.push_back(GetInstanceID()); }
    // Kept in the probe itself, so it must be read before the probe is destroyed.
    void Deactivate(DeactivateOperation operation) override { deactivations.push_back((int)operation); }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<DestroyProbe>(label, mode); }
    // The base class is registered first because this registration names it as the parent. The
    // check keeps Component from being registered a second time when the other probe or the engine
    // has already done so.
    static void RegisterClass()
    {
        if (Object::ClassIDToRTTI(kComponentClassID) == nullptr)
            Component::RegisterClass();
        Object::RegisterClass(kTestClassID, kComponentClassID, "DestroyProbe", (int)sizeof(DestroyProbe), &PRODUCE, false);
    }

    std::vector<int> deactivations;

protected:
    // Must give the same ID as GetClassIDStatic and the registration, or a live probe would report
    // a different class from the one it was produced as.
    int GetClassIDVirtualInternal() const override { return kTestClassID; }
};

// Class ID 35 is unused by the engine: a component that builds its kit object when woken on an
// active game object and tears it down in Reset, as a 2D joint does; it records its calls.
class BuiltOnWakeProbe : public Component
{
public:
    enum { kTestClassID = 35 };
    typedef Component Super;
    static constexpr int GetClassIDStatic() { return kTestClassID; }
    BuiltOnWakeProbe(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

    // Clears built whenever it is called, so a Reset that comes after the activating wake leaves
    // the probe unbuilt. That makes a wrong order visible in the final state as well as in calls.
    void Reset() override
    {
        Super::Reset();
        built = false;
        calls.push_back("Reset");
    }
    void SmartReset() override
    {
        Super::SmartReset();
        // The text tells whether the component was already attached at this point. A SmartReset
        // made before attachment would record "SmartReset alone" and fail the comparison.
        calls.push_back(GetGameObjectPtr() != nullptr ? "SmartReset on its game object" : "SmartReset alone");
    }
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        // All three conditions are needed: attached, active, and woken by activation. A wake in
        // another mode neither builds nor tears down, so built keeps its value through the later
        // creation wake.
        if (GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActive() && mode == kAwakeActivated)
            built = true;
        calls.push_back("wake " + std::to_string((int)mode));
    }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<BuiltOnWakeProbe>(label, mode); }
    static void RegisterClass()
    {
        if (Object::ClassIDToRTTI(kComponentClassID) == nullptr)
            Component::RegisterClass();
        Object::RegisterClass(kTestClassID, kComponentClassID, "BuiltOnWakeProbe", (int)sizeof(BuiltOnWakeProbe), &PRODUCE, false);
    }

    bool built = false;
    // Calls in the order they arrived, with wakes written as "wake " plus the numeric mode, so one
    // vector comparison checks resets and wakes together.
    std::vector<std::string> calls;

protected:
    int GetClassIDVirtualInternal() const override { return kTestClassID; }
};

// Gives each test fresh requirement tables and empty logs, registers both probe classes, and
// cleans up by instance ID. Objects made through NewObject are owned automatically, but their
// components are not: a test that leaves them alive calls OwnComponents or records their IDs
// itself.
class GameObjectUtilityTest : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        // The tables are torn down before they are built, so no state from an earlier user carries
        // over. The base SetUp runs before this.
        ComponentRequirements::StaticDestroy();
        ComponentRequirements::StaticInitialize();
        gEvents.clear();
        gUtilityFreedIDs.clear();
    }
    void TearDown() override
    {
        // Unregistered before the clean-up loop, so the destructions made there are not recorded.
        // The base TearDown comes last because the loop still needs the object system.
        Object::RegisterDestroyedCallback(nullptr);
        ComponentRequirements::StaticDestroy();
        // Whatever a test left alive goes, looked up by ID since destroyed objects are gone.
        for (int id : m_OwnedIDs)
            if (Object* live = Object::IDToPointerNoThreadCheck(id))
                DestroySingleObject(live);
        GameObjectFixture::TearDown();
    }
    void RegisterHandlers() override
    {
        // Attached to the DestroyProbe class, so a game object needs that component to show up in
        // the broadcast log.
        GameObject::RegisterMessageHandler(DestroyProbe::kTestClassID, kLayerChanged, &RecordAndDestroyVictim, 0);
    }
    void QueueExtraClasses() override
    {
        GameObjectFixture::QueueExtraClasses();
        RegisterInitializeClassCallback(DestroyProbe::kTestClassID, &DestroyProbe::RegisterClass, nullptr, nullptr, nullptr);
        RegisterInitializeClassCallback(BuiltOnWakeProbe::kTestClassID, &BuiltOnWakeProbe::RegisterClass, nullptr, nullptr, nullptr);
    }

    // The names become a null-terminated list, so a null first ends it at once and gives a game
    // object with no components. In that case second is ignored too.
    GameObject& NewObject(const char* name, const char* first = nullptr, const char* second = nullptr)
    {
        GameObject& gameObject = CreateGameObject(name, first, second, nullptr);
        Own(gameObject);
        return gameObject;
    }
    void Own(GameObject& gameObject)
    {
        m_OwnedIDs.push_back(gameObject.GetInstanceID());
    }
    // Covers only the components present at the time of the call, so it has to follow the adds,
    // including requirements that an add brought along. Listing an ID that is destroyed later does
    // no harm, since TearDown skips IDs that no longer resolve.
    void OwnComponents(GameObject& gameObject)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            m_OwnedIDs.push_back(gameObject.GetComponentPtrAtIndex(i)->GetInstanceID());
        }
    }
    // Keeps the container order, so comparisons also check that requirements come before the
    // component that needed them.
    static std::vector<std::string> ClassNames(GameObject& gameObject)
    {
        std::vector<std::string> names;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            names.push_back(Object::ClassIDToString(gameObject.GetComponentClassIDAtIndex(i)));
        return names;
    }
    // Dereferences without a check, so the game object must have a Transform.
    static Transform& TransformOf(GameObject& gameObject) { return *gameObject.GetComponentT<Transform>(); }

    std::vector<int> m_OwnedIDs;
};
}

// Transform is not in the list, yet it is expected once and in front.
TEST_F(GameObjectUtilityTest, CreateGameObjectAddsTheListedComponentsAfterTheirRequirements)
{
    GameObject& gameObject = NewObject("Thing", "MeshFilter", "MeshRenderer");
    OwnComponents(gameObject);
    EXPECT_TRUE(gameObject.IsActive());
    EXPECT_STREQ(gameObject.GetName(), "Thing");
    EXPECT_EQ(ClassNames(gameObject), (std::vector<std::string>{ "Transform", "MeshFilter", "MeshRenderer" }));
}

TEST_F(GameObjectUtilityTest, AddComponentRulesAndMessages)
{
    // Each row starts from an empty game object named Subject, adds the before list, then tries
    // one more class. listAfter is the full component list, so it also shows what a refused add
    // leaves behind: the abstract Renderer leaves its Transform, while an unknown class leaves
    // nothing.
    const struct
    {
        const char* name;
        std::vector<const char*> before;
        const char* added;
        bool succeeds;
        const char* message;
        std::vector<std::string> listAfter;
    } cases[] = {
        { "second box collider", { "BoxCollider" }, "BoxCollider", true, "", { "Transform", "BoxCollider", "BoxCollider" } },
        { "second rigidbody", { "Rigidbody" }, "Rigidbody", false,
          "Can't add component 'Rigidbody' to Subject because such a component is already added to the game object!", { "Transform", "Rigidbody" } },
        { "2D body beside a 3D collider", { "BoxCollider" }, "Rigidbody2D", false,
          "Can't add component 'Rigidbody2D' to Subject because it conflicts with the existing 'BoxCollider' derived component!", { "Transform", "BoxCollider" } },
        { "text mesh brings its renderer", { "Transform" }, "TextMesh", true, "", { "Transform", "MeshRenderer", "TextMesh" } },
        { "abstract renderer after its transform", {}, "Renderer", false,
          "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is derived from 'Renderer' instead.", { "Transform" } },
        { "engine prefix", {}, "KorvaEngine.Rigidbody", true, "", { "Transform", "Rigidbody" } },
        { "unknown class", {}, "NoSuchThing", false, "Can't add component because class 'NoSuchThing' doesn't exist!", {} },
        { "not a component", {}, "Material", false, "Can't add component because 'Material' is not derived from Component.", {} },
    };
    for (const auto& row : cases)
    {
        GameObject& gameObject = NewObject("Subject");
        for (const char* name : row.before)
            ASSERT_NE(AddComponent(gameObject, name, nullptr), nullptr) << row.name;
        // Declared afresh for each row, so the empty message expected of a successful add also
        // proves that nothing was written.
        std::string error;
        Component* added = AddComponent(gameObject, row.added, &error);
        // Done after the add, so requirements that came with it, such as the MeshRenderer of a
        // TextMesh, are owned as well.
        OwnComponents(gameObject);
        EXPECT_EQ(added != nullptr, row.succeeds) << row.name;
        EXPECT_EQ(error, row.message) << row.name;
        EXPECT_EQ(ClassNames(gameObject), row.listAfter) << row.name;
    }
}

// The requirement can be met by either of two concrete classes, so the add is refused and the log
// names both. The component count of 0 shows that this refusal leaves no Transform behind, and
// CanAddComponent confirms that one may still be added.
TEST_F(GameObjectUtilityTest, AbstractRequirementIsLoggedWithItsConcreteClasses)
{
    GameObject& gameObject = NewObject("Speaker");
    SerializeTest::LogCapture log;
    std::string error;
    EXPECT_EQ(AddComponent(gameObject, "AudioLowPassFilter", &error), nullptr);
    EXPECT_EQ(log.Count("Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object 'Speaker' first."), 1);
    EXPECT_EQ(gameObject.GetComponentCount(), 0);
    EXPECT_TRUE(CanAddComponent(gameObject, kTransformClassID));
}

TEST_F(GameObjectUtilityTest, FailedNamesOfAListAreLoggedAndTheListGoesOn)
{
    // Capturing starts before the game object is created, since the failure is logged during
    // creation.
    SerializeTest::LogCapture log;
    GameObject& gameObject = NewObject("Listed", "NoSuchThing", "Transform");
    OwnComponents(gameObject);
    EXPECT_EQ(log.Count("Can't add component because class 'NoSuchThing' doesn't exist!"), 1);
    EXPECT_EQ(ClassNames(gameObject), std::vector<std::string>{ "Transform" });
}

TEST_F(GameObjectUtilityTest, TagSearchesAndChildComponents)
{
    GameObject& untagged = NewObject("Untagged", "Transform");
    GameObject& first = NewObject("First", "Transform");
    GameObject& second = NewObject("Second", "Transform");
    OwnComponents(untagged);
    OwnComponents(first);
    OwnComponents(second);
    // Tagged in the reverse of creation order. The searches below still expect first before
    // second, so their order does not follow the order of tagging.
    second.SetTag(7);
    first.SetTag(7);
    // Tag 0 finds nothing, even though a game object that was never given a tag exists.
    EXPECT_EQ(FindGameObjectWithTag(0), nullptr);
    EXPECT_EQ(FindGameObjectWithTag(7), &first);
    dynamic_array<GameObject*> tagged { MemLabelId(kMemTempAllocId) };
    FindGameObjectsWithTag(7, tagged);
    EXPECT_EQ(std::vector<GameObject*>(tagged.begin(), tagged.end()), (std::vector<GameObject*>{ &first, &second }));

    GameObject& child = NewObject("Child", "Transform");
    OwnComponents(child);
    TransformOf(child).SetParent(&TransformOf(first));
    // Only the child is inactive, so the first query returns just the parent's Transform. With
    // includeInactive the child's follows, parent before child.
    child.SetSelfActive(false);
    dynamic_array<Component*> activeOnly { MemLabelId(kMemTempAllocId) };
    GetComponentsInChildren(first, false, kTransformClassID, activeOnly);
    EXPECT_EQ(std::vector<Component*>(activeOnly.begin(), activeOnly.end()), std::vector<Component*>{ &TransformOf(first) });
    dynamic_array<Component*> all { MemLabelId(kMemTempAllocId) };
    GetComponentsInChildren(first, true, kTransformClassID, all);
    EXPECT_EQ(std::vector<Component*>(all.begin(), all.end()), (std::vector<Component*>{ &TransformOf(first), &TransformOf(child) }));
    // The ancestor search begins at the game object itself, so the child's own Transform is found
    // rather than its parent's.
    EXPECT_EQ(FindAncestorComponentExactTypeImpl(child, kTransformClassID), &TransformOf(child));
    EXPECT_EQ(KorvaObjectToString(&TransformOf(child)), "Child (KorvaEngine.Transform)");
    EXPECT_EQ(KorvaObjectToString(nullptr), "null");
}

TEST_F(GameObjectUtilityTest, DestroyingAComponentChecksWhatDependsOnIt)
{
    GameObject& gameObject = NewObject("Door", "Rigidbody", "HingeJoint");
    // Index 1 because the Transform that Rigidbody requires was added at index 0.
    Component* rigidbody = gameObject.GetComponentPtrAtIndex(1);
    // Read now because the pointer is dangling after the forced destroy. The ID can still be
    // looked up.
    const int rigidbodyID = rigidbody->GetInstanceID();
    OwnComponents(gameObject);
    {
        SerializeTest::LogCapture log;
        DestroyObjectHighLevel(&TransformOf(gameObject));
        EXPECT_EQ(log.Count("Can't destroy Transform component of 'Door'."), 1);
    }
    {
        SerializeTest::LogCapture log;
        DestroyObjectHighLevel(rigidbody);
        EXPECT_EQ(log.Count("Can't remove Rigidbody because HingeJoint depends on it"), 1);
        EXPECT_EQ(gameObject.GetComponentCount(), 3);
    }
    // With forceDestroy the dependency no longer blocks removal. The HingeJoint stays on the game
    // object without its Rigidbody.
    DestroyObjectHighLevel(rigidbody, true);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(rigidbodyID), nullptr);
    EXPECT_EQ(ClassNames(gameObject), (std::vector<std::string>{ "Transform", "HingeJoint" }));
}

TEST_F(GameObjectUtilityTest, HierarchyIsNotifiedTopDownAndFreedBottomUp)
{
    GameObject& root = NewObject("Root", "Transform", "DestroyProbe");
    GameObject& childA = NewObject("A", "Transform", "DestroyProbe");
    GameObject& grandchildA = NewObject("A1", "Transform", "DestroyProbe");
    GameObject& childB = NewObject("B", "Transform", "DestroyProbe");
    GameObject& grandchildB = NewObject("B1", "Transform", "DestroyProbe");
    TransformOf(childA).SetParent(&TransformOf(root));
    TransformOf(grandchildA).SetParent(&TransformOf(childA));
    TransformOf(childB).SetParent(&TransformOf(root));
    TransformOf(grandchildB).SetParent(&TransformOf(childB));
    // Each parent comes before its children, and one branch is finished before the next: Root, A,
    // A1, B, B1.
    GameObject* topDown[] = { &root, &childA, &grandchildA, &childB, &grandchildB };
    // Children come before their parent but siblings keep their order, so this is not topDown
    // reversed, which would start with B1.
    GameObject* bottomUp[] = { &grandchildA, &childA, &grandchildB, &childB, &root };
    std::vector<int> notified;
    std::vector<int> freed;
    for (GameObject* gameObject : topDown)
        notified.push_back(gameObject->GetComponentPtrAtIndex(1)->GetInstanceID());
    for (GameObject* gameObject : bottomUp)
    {
        // For each game object its components go first, in container order, and then the game
        // object itself: 5 objects with 3 IDs each make 15 entries. The IDs are gathered before
        // the destroy, while the pointers are still valid.
        freed.push_back(gameObject->GetComponentPtrAtIndex(0)->GetInstanceID());
        freed.push_back(gameObject->GetComponentPtrAtIndex(1)->GetInstanceID());
        freed.push_back(gameObject->GetInstanceID());
    }
    DestroyProbe* rootProbe = static_cast<DestroyProbe*>(root.GetComponentPtrAtIndex(1));
    // Creating and parenting the objects must not have deactivated the probe.
    EXPECT_TRUE(rootProbe->deactivations.empty());

    Object::RegisterDestroyedCallback(&RecordUtilityFreed);
    DestroyObjectHighLevel(&root);
    EXPECT_EQ(gEvents, notified);
    EXPECT_EQ(gUtilityFreedIDs, freed);
}

TEST_F(GameObjectUtilityTest, DestroyingAnAssetFreesItAtOnce)
{
    Object* asset = Object::Produce(RecordingObject::kTestClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    const int id = asset->GetInstanceID();
    DestroyObjectHighLevel(asset);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(id), nullptr);
    // Null has to be accepted. The test expects only that the call returns.
    DestroyObjectHighLevel(nullptr);
}

TEST_F(GameObjectUtilityTest, UnloadingFreesOnlyWhatIsInMemory)
{
    GameObject& gameObject = NewObject("Unloaded", "Transform", "DestroyProbe");
    const int gameObjectID = gameObject.GetInstanceID();
    Component* probe = gameObject.GetComponentPtrAtIndex(1);
    const int probeID = probe->GetInstanceID();
    // The probe's reference becomes an unresolved ID of an object that is no longer loaded.
    gameObject.GetComponentContainerInternal()[1].second.AssignInstanceID(probeID);
    LockObjectCreation();
    // Deletes the probe directly, without DestroyObjectHighLevel, so no will-destroy event is
    // logged. The container's reference was turned into an ID first, so it holds no pointer to
    // freed memory.
    delete_object_internal(probe);
    UnlockObjectCreation();

    // Registered after the probe is gone, so the two recorded IDs are those of the Transform and,
    // last, the game object.
    Object::RegisterDestroyedCallback(&RecordUtilityFreed);
    UnloadGameObjectAndComponents(gameObject);
    EXPECT_EQ(gUtilityFreedIDs.size(), 2u);
    EXPECT_EQ(gUtilityFreedIDs.back(), gameObjectID);
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(gameObjectID), nullptr);
}

TEST_F(GameObjectUtilityTest, BroadcastReachesActiveGameObjectsInIDOrderAndSkipsDestroyedOnes)
{
    GameObject& first = NewObject("First", "DestroyProbe");
    GameObject& inactive = NewObject("Inactive", "DestroyProbe");
    GameObject& victim = NewObject("Victim", "DestroyProbe");
    GameObject& last = NewObject("Last", "DestroyProbe");
    inactive.SetSelfActive(false);
    gVictimID = victim.GetInstanceID();
    // Index 0, because these game objects have no Transform. The ID is taken before the broadcast,
    // which frees the probe.
    const int victimProbeID = victim.GetComponentPtrAtIndex(0)->GetInstanceID();
    MessageData data;
    // Visiting order would be Last, Victim, Inactive, First. Last destroys Victim, Inactive is
    // passed over, and First is still reached, so a destruction midway does not end the broadcast.
    SendMessageToEveryone(kLayerChanged, data);
    // Run-time IDs count down: the newest game object comes first and destroys the victim (whose
    // probe is told), which then never receives the message.
    EXPECT_EQ(gEvents, (std::vector<int>{ last.GetInstanceID(), victimProbeID, first.GetInstanceID() }));
}

TEST_F(GameObjectUtilityTest, AComponentAddedFromCodeIsResetOnItsGameObjectBeforeItIsWokenAndEndsBuilt)
{
    GameObject& gameObject = NewObject("holder", "Transform");
    std::string error;
    BuiltOnWakeProbe* probe = static_cast<BuiltOnWakeProbe*>(AddComponent(gameObject, BuiltOnWakeProbe::kTestClassID, nullptr, &error));
    ASSERT_NE(probe, nullptr) << error;
    // Owned by hand, since the probe was added after NewObject returned.
    m_OwnedIDs.push_back(probe->GetInstanceID());
    // built is set only by the activating wake and cleared only by Reset, so true here means no
    // Reset followed that wake.
    EXPECT_TRUE(probe->built) << "no Reset after the wake that built it";
    // Both resets and the SmartReset come before any wake, and the activation wake comes before
    // the creation wake.
    const std::vector<std::string> expected = { "Reset", "Reset", "SmartReset on its game object", "wake " + std::to_string((int)kAwakeActivated),
        "wake " + std::to_string((int)kAwakeCreatedOrInstantiated) };
    EXPECT_EQ(probe->calls, expected);
    EXPECT_EQ(ClassNames(gameObject), (std::vector<std::string>{ "Transform", "BuiltOnWakeProbe" }));
}
