// Game objects and components: the component list and its queries, properties, the active
// lists, the stored forms and type trees, the repair after loading, and the check of stored
// class IDs against the objects they name.
#include "Runtime/BaseClasses/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using namespace ObjectTransferTest;
using Korva::Component;
using Korva::GameObject;

namespace
{
// Exercises GameObject and Component through their public calls and through hand-built bytes.
// StoredGameObject lays out the stored form independently of the writer, so its bytes serve as the
// expected output of a write and as the input of a read. Reading such bytes also sets up states
// without going through AddComponentInternal, such as entries with a false class ID or with no
// object behind them. Message handlers append to the shared gDeliveries, so a test clears that
// list just before the step it watches and then inspects what arrived.
struct Delivery
{
    int instanceID;
    int messageID;
    // The raw message value. For kDidAddComponent it is the address of the added component as an
    // Object*, for kTransformChanged an integer.
    intptr_t data;
};
// Global because the handlers are plain functions that get no pointer to the running test. It
// outlives a single test, which is why SetUp empties it.
std::vector<Delivery> gDeliveries;

// The receiver arrives as void* and is cast straight to Object*, so this relies on the sender
// passing an Object address. The instance ID is kept instead of the pointer, so a record can be
// compared later without touching the receiver.
void RecordDelivery(void* receiver, int messageID, MessageData& data)
{
    gDeliveries.push_back({ static_cast<Object*>(receiver)->GetInstanceID(), messageID, data.data });
}

class GameObjects : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        gDeliveries.clear();
        GameObjectFixture::SetUp();
    }
    // Which handlers exist decides more than what gets recorded: a component's supported-message
    // mask depends on them too, so adding a registration here can change the masks that the adding
    // test expects.
    void RegisterHandlers() override
    {
        // Registered for the base class, yet the layer test expects a MeshRenderer to receive it,
        // so the registration must reach derived classes.
        GameObject::RegisterMessageHandler(kRendererClassID, kLayerChanged, &RecordDelivery, 0);
        GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kDidAddComponent, &RecordDelivery, kComponentClassID);
        // Makes a Transform ask for kTransformChanged, which puts kSupportsTransformChanged into
        // the mask of a game object that gains one.
        GameObject::RegisterMessageHandler(kTransformClassID, kTransformChanged, &RecordDelivery, kMessageParamInt);
    }

    // Builds the bytes field by field: count, entries of 12 bytes, layer, name length, name,
    // padding, tag, switch. With two components and the name "Hero" that is 4 + 24 + 4 + 4 + 4 + 2
    // + 1 = 43 bytes. The pairs are class ID and instance ID and are not checked against real
    // objects, so tests can pass false or dangling ones.
    std::vector<uint8_t> StoredGameObject(const std::vector<std::pair<int, int>>& components, int layer, const std::string& name, int tag, bool active, bool bigEndian = false)
    {
        std::vector<uint8_t> bytes;
        AppendInt(bytes, (int32_t)components.size(), bigEndian);
        for (const std::pair<int, int>& entry : components)
        {
            AppendInt(bytes, entry.first, bigEndian);
            AppendInt(bytes, entry.second, bigEndian);
            // The second half of the reference, m_PathID. The instance ID written before it fills
            // m_FileID.
            AppendInt(bytes, 0, bigEndian);
        }
        AppendInt(bytes, layer, bigEndian);
        AppendInt(bytes, (int32_t)name.size(), bigEndian);
        bytes.insert(bytes.end(), name.begin(), name.end());
        // Everything before the name is a multiple of 4 bytes long, so padding the whole buffer
        // pads the name: "Hero" needs no bytes, "Liar2" needs three. The tag follows directly on
        // the aligned position.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        if (bigEndian)
        {
            // The tag takes two bytes, so AppendInt, which writes four, does not fit. Tag 3
            // becomes 00 03 here and 03 00 in the little-endian branch.
            bytes.push_back((uint8_t)(tag >> 8));
            bytes.push_back((uint8_t)tag);
        }
        else
        {
            bytes.push_back((uint8_t)tag);
            bytes.push_back((uint8_t)(tag >> 8));
        }
        // The switch is the last byte and no padding follows it; extra bytes here would break the
        // exact comparison with the written form.
        bytes.push_back(active ? 1 : 0);
        return bytes;
    }
};

// Reports every stored version as old, as the tolerant reader does for data of version 3.
class OldVersionReader : public StreamedBinaryRead<false>
{
public:
    // Answers true when asked about version 3 or higher and false for 2 or lower, so only the
    // conversions meant for data as old as version 3 run, not those for still older data.
    bool IsVersionSmallerOrEqual(int version) const { return version >= 3; }
};
}

// Checks writing and reading separately against the same hand-built bytes, so an error made alike
// in both directions does not cancel out.
TEST_F(GameObjects, StoredFormIsComponentsLayerNameTagAndSwitch)
{
    GameObject* gameObject = MakeGameObject("Hero");
    Component* transform = AddNew(*gameObject, kTransformClassID);
    Component* renderer = AddNew(*gameObject, kMeshRendererClassID);
    gameObject->SetLayer(5);
    gameObject->SetTag(3);
    for (bool bigEndian : { false, true })
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // The switch is expected off because MakeGameObject leaves a game object inactive.
        const std::vector<uint8_t> expected = StoredGameObject({ { kTransformClassID, transform->GetInstanceID() }, { kMeshRendererClassID, renderer->GetInstanceID() } }, 5, "Hero", 3, false, bigEndian);
        // The byte order is a template argument and must be known at compile time, hence the two
        // spelled-out calls.
        EXPECT_EQ(bigEndian ? WriteObject<true>(*gameObject) : WriteObject<false>(*gameObject), expected);

        GameObject* copy = Make<GameObject>(kGameObjectClassID);
        ASSERT_TRUE(bigEndian ? ReadObject<true>(*copy, expected) : ReadObject<false>(*copy, expected));
        EXPECT_STREQ(copy->GetName(), "Hero");
        EXPECT_EQ(copy->GetLayer(), 5);
        EXPECT_EQ(copy->GetTag(), 3);
        EXPECT_FALSE(copy->IsSelfActive());
        // A fatal check, because the lines after it index into the list.
        ASSERT_EQ(copy->GetComponentCount(), 2);
        EXPECT_EQ(copy->GetComponentClassIDAtIndex(1), kMeshRendererClassID);
        // Read references stay unresolved until used.
        EXPECT_FALSE(copy->GetComponentContainerInternal()[0].second.IsLoaded());
        EXPECT_EQ(copy->GetComponentPtrAtIndex(1), renderer);
        // Cloning leaves the component list out.
        const std::vector<uint8_t> clone = bigEndian ? WriteObject<true>(*gameObject, kTransferSkipComponentLinks) : WriteObject<false>(*gameObject, kTransferSkipComponentLinks);
        // The offset 4 + 2 * 12 = 28 skips the component count as well as both entries: a clone's
        // data starts at the layer, with no zero count in its place.
        EXPECT_EQ(std::vector<uint8_t>(clone.begin(), clone.end()), std::vector<uint8_t>(expected.begin() + 4 + 2 * 12, expected.end()));
    }
}

// Covers the link from component to owner, which is stored apart from the game object's own list.
// After the read the component finds its owner although the owner's list was never given that
// component.
TEST_F(GameObjects, ComponentStoresItsOwnerUnlessCloning)
{
    // The probe stores only what Component stores.
    GameObject* gameObject = MakeGameObject();
    Component* probe = AddNew(*gameObject, ProbeComponent::kTestClassID);
    std::vector<uint8_t> expected;
    AppendInt(expected, gameObject->GetInstanceID());
    AppendInt(expected, 0);
    EXPECT_EQ(WriteObject<false>(*probe), expected);
    // With the link left out nothing remains to store, so the result is empty rather than a null
    // reference of 8 bytes.
    EXPECT_TRUE(WriteObject<false>(*probe, kTransferSkipComponentLinks).empty());

    Component* read = Make<Component>(ProbeComponent::kTestClassID);
    ASSERT_TRUE(ReadObject<false>(*read, expected));
    EXPECT_EQ(read->GetGameObjectInstanceID(), gameObject->GetInstanceID());
    EXPECT_EQ(read->GetGameObject(), gameObject);
    // A component has no name of its own here; it answers with that of its owner, found through
    // the reference just read.
    EXPECT_STREQ(read->GetName(), gameObject->GetName());
}

// Pins down the layout description node by node. Indices count depth-first from 0, so inserting a
// field shifts the index of every node after it. A size of -1 marks a node of variable length and
// carries up to its parents: the name's characters make m_Name, and with it the whole GameObject,
// variable.
TEST_F(GameObjects, TypeTreesOfGameObjectAndComponent)
{
    // Carried by m_Component and by all nodes beneath it, as well as by the link in Component.
    const int link = 0x10041;
    const int hidden = kMetaHiddenField;
    GameObject* gameObject = MakeGameObject();
    // The pair's size of 12 is the 4-byte class ID plus the 8-byte reference, the same 12 bytes
    // StoredGameObject writes per entry. The two ID fields under "second" are also hidden, unlike
    // those under m_GameObject in the component's tree.
    ExpectTree(GenerateObjectTree(*gameObject), { "Base", "GameObject", -1, 0, kMetaChildAligned, false, 4, {
        { "m_Component", "vector", -1, 1, link, false, 1, {
            { "Array", "Array", -1, 2, link, true, 1, {
                { "size", "int", 4, 3, link, false, 1, {} },
                { "data", "pair", 12, 4, link, false, 1, {
                    { "first", "int", 4, 5, link, false, 1, {} },
                    { "second", "PPtr<Component>", 8, 6, link, false, 1, {
                        { "m_FileID", "int", 4, 7, link | hidden, false, 1, {} },
                        { "m_PathID", "int", 4, 8, link | hidden, false, 1, {} } } } } } } } } },
        { "m_Layer", "unsigned int", 4, 9, 0, false, 1, {} },
        { "m_Name", "string", -1, 10, kMetaChildAligned, false, 1, {
            { "Array", "Array", -1, 11, hidden | kMetaAlignAfter, true, 1, {
                { "size", "int", 4, 12, hidden, false, 1, {} },
                { "data", "char", 1, 13, hidden, false, 1, {} } } } } },
        { "m_Tag", "UInt16", 2, 14, 0, false, 1, {} },
        { "m_IsActive", "bool", 1, 15, 0, false, 1, {} } } });

    Component* plain = Make<Component>(kComponentClassID);
    // The size is fixed this time: two IDs of 4 bytes make 8 for the link and for the root.
    ExpectTree(GenerateObjectTree(*plain), { "Base", "Component", 8, 0, 0, false, 1, {
        { "m_GameObject", "PPtr<GameObject>", 8, 1, link, false, 1, {
            { "m_FileID", "int", 4, 2, link, false, 1, {} },
            { "m_PathID", "int", 4, 3, link, false, 1, {} } } } } });
    // Under the cloning flag the link is left out.
    ExpectTree(GenerateObjectTree(*plain, kTransferSkipComponentLinks), { "Base", "Component", 0, 0, 0, false, 1, {} });
}

// For old data the stored switch is overridden only when the object is persistent, which the three
// cases separate: stored off reads as on for a persistent object and stays off for any other.
TEST_F(GameObjects, OlderStoredVersionOfAPersistentGameObjectReadsAsActive)
{
    struct Case
    {
        const char* what;
        bool persistent;
        bool storedActive;
        bool readActive;
    };
    const Case cases[] = {
        { "persistent, stored off", true, false, true },
        { "persistent, stored on", true, true, true },
        { "not persistent, stored off", false, false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* gameObject = Make<GameObject>(kGameObjectClassID);
        // Has to come before the read, since Transfer consults the flag while it decides what the
        // switch becomes.
        gameObject->SetIsPersistent(c.persistent);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        const std::vector<uint8_t> stored = StoredGameObject({}, 0, "Old", 0, c.storedActive);
        bytes.assign(stored.begin(), stored.end());
        MemoryCacheReader source(bytes);
        OldVersionReader reader;
        reader.Init(0);
        reader.GetCache().InitRead(source, 0, bytes.size());
        // Transfer is called directly instead of through ReadObject, so that it runs with
        // OldVersionReader and its answer about versions.
        gameObject->Transfer(reader);
        reader.GetCache().End();
        EXPECT_EQ(gameObject->IsSelfActive(), c.readActive);
        EXPECT_STREQ(gameObject->GetName(), "Old");
        gameObject->SetIsPersistent(false);
    }
    // The streamed reader reads current data: the stored switch stands.
    GameObject* current = Make<GameObject>(kGameObjectClassID);
    current->SetIsPersistent(true);
    ASSERT_TRUE(ReadObject<false>(*current, StoredGameObject({}, 0, "New", 0, false)));
    EXPECT_FALSE(current->IsSelfActive());
    current->SetIsPersistent(false);
}

// The list starts as Transform, MeshRenderer, MeshFilter, SkinnedMeshRenderer, at indices 0 to 3.
// Queries by class accept derived classes and return the first match in that order; exact queries
// compare the class itself.
TEST_F(GameObjects, QueriesFollowTheListOrderAndClassDerivation)
{
    GameObject* gameObject = MakeGameObject();
    Component* transform = AddNew(*gameObject, kTransformClassID);
    Component* meshRenderer = AddNew(*gameObject, kMeshRendererClassID);
    Component* filter = AddNew(*gameObject, kMeshFilterClassID);
    Component* skinned = AddNew(*gameObject, kSkinnedMeshRendererClassID);

    EXPECT_EQ(gameObject->QueryComponentImplementation(kComponentClassID), transform);
    // All four entries derive from Component but none is of exactly that class, so the exact query
    // finds nothing.
    EXPECT_EQ(gameObject->QueryComponentExactTypeImplementation(kComponentClassID), nullptr);
    // Both renderers match, at indices 1 and 3; the lower index wins.
    EXPECT_EQ(gameObject->QueryComponentImplementation(kRendererClassID), meshRenderer);
    EXPECT_EQ(gameObject->QueryComponentExactTypeImplementation(kSkinnedMeshRendererClassID), skinned);
    EXPECT_EQ(gameObject->GetComponentT<Transform>(), static_cast<Transform*>(static_cast<Object*>(transform)));
    EXPECT_EQ(gameObject->CountDerivedComponents(kRendererClassID), 2);
    EXPECT_EQ(gameObject->CountDerivedComponents(kComponentClassID), 4);
    EXPECT_EQ(gameObject->GetComponentIndex(filter), 2);
    EXPECT_EQ(gameObject->QueryComponentImplementation(kCameraClassID), nullptr);

    // Removal keeps the order of the rest, so the filter moves from index 2 to 1 and the skinned
    // renderer from 3 to 2. It also clears the removed component's owner.
    gameObject->RemoveComponentAtIndex(1);
    EXPECT_EQ(meshRenderer->GetGameObject(), nullptr);
    ASSERT_EQ(gameObject->GetComponentCount(), 3);
    EXPECT_EQ(gameObject->GetComponentPtrAtIndex(0), transform);
    EXPECT_EQ(gameObject->GetComponentPtrAtIndex(1), filter);
    EXPECT_EQ(gameObject->GetComponentPtrAtIndex(2), skinned);
    EXPECT_EQ(gameObject->GetComponentIndex(meshRenderer), -1);

    // The order is now SkinnedMeshRenderer, MeshFilter, Transform.
    gameObject->SwapComponents(0, 2);
    EXPECT_EQ(gameObject->GetComponentPtrAtIndex(0), skinned);
    // This form is given only the component and reaches the game object through the component's
    // owner, so both sides of the link must be intact beforehand.
    GameObject::RemoveComponentFromGameObjectInternal(*filter);
    EXPECT_EQ(filter->GetGameObject(), nullptr);
    EXPECT_EQ(gameObject->GetComponentCount(), 2);
}

TEST_F(GameObjects, ConflictingComponentIsTheFirstOfAConflictingClass)
{
    GameObject* gameObject = MakeGameObject();
    AddNew(*gameObject, kTransformClassID);
    EXPECT_EQ(gameObject->FindConflictingComponentPtr(kBoxColliderClassID), nullptr);
    Component* circle = AddNew(*gameObject, kCircleCollider2DClassID);
    AddNew(*gameObject, kRigidbody2DClassID);
    // The circle collider stands before the rigidbody in the list, so adding the rigidbody does
    // not change the answer.
    EXPECT_EQ(gameObject->FindConflictingComponentPtr(kBoxColliderClassID), circle);
    // No conflicts at all for a Transform.
    EXPECT_EQ(gameObject->FindConflictingComponentPtr(kTransformClassID), nullptr);
}

// Follows one probe through its own addition and two later ones. Adding sets the owner, copies the
// hide flags, wakes the component and updates the message mask, and a changed mask is reported to
// the components.
TEST_F(GameObjects, AddingAComponentWiresItAndTellsTheOthers)
{
    GameObject* gameObject = MakeGameObject();
    gameObject->SetHideFlags(1);
    ProbeComponent* probe = Make<ProbeComponent>(ProbeComponent::kTestClassID);
    // Must be set before the probe is added, because the mask is worked out during the addition.
    probe->wantedMessages = Korva::kSupportsOnWillRenderObject;
    gameObject->AddComponentInternal(probe);
    EXPECT_EQ(probe->GetGameObject(), gameObject);
    EXPECT_EQ(probe->GetHideFlags(), 1);
    // The game object is inactive, so the component wakes with the default mode; on an active one
    // it would be kAwakeActivated.
    EXPECT_EQ(probe->awakeModes, std::vector<int>({ kAwakeDefault }));
    EXPECT_EQ(gameObject->GetSupportedMessages(), (uint32_t)Korva::kSupportsOnWillRenderObject);
    // The probe's own addition takes the mask from 0 to its bit, so it is told about the change it
    // caused itself.
    EXPECT_EQ(probe->notifiedMasks, std::vector<uint32_t>({ (uint32_t)Korva::kSupportsOnWillRenderObject }));

    // The probe hears of every later component, the new one included in the data.
    gDeliveries.clear();
    Component* transform = AddNew(*gameObject, kTransformClassID);
    // Only the probe has a handler for kDidAddComponent, so the new Transform adds no record of
    // its own.
    ASSERT_EQ(gDeliveries.size(), 1u);
    EXPECT_EQ(gDeliveries[0].instanceID, probe->GetInstanceID());
    EXPECT_EQ(gDeliveries[0].data, (intptr_t) static_cast<Object*>(transform));
    // This fixture's Transform handles kTransformChanged, so the Transform asks for the message.
    const uint32_t withTransform = (uint32_t)(Korva::kSupportsOnWillRenderObject | Korva::kSupportsTransformChanged);
    // The notification carries the complete new mask, not just the bit that was added.
    EXPECT_EQ(probe->notifiedMasks, std::vector<uint32_t>({ (uint32_t)Korva::kSupportsOnWillRenderObject, withTransform }));
    // A component that changes nothing in the mask tells nobody.
    AddNew(*gameObject, kComponentClassID);
    EXPECT_EQ(probe->notifiedMasks.size(), 2u);

    // Later changes to the flags are passed on to the components already attached, not only copied
    // at the time of adding.
    gameObject->SetHideFlags(4);
    EXPECT_EQ(transform->GetHideFlags(), 4);
    EXPECT_EQ(probe->GetHideFlags(), 4);
}

TEST_F(GameObjects, LayerRangeIsCheckedAndChangesAreAnnounced)
{
    GameObject* gameObject = MakeGameObject();
    Component* renderer = AddNew(*gameObject, kMeshRendererClassID);
    // Starting from 8 makes each accepted case a real change: 32 and -1 leave 8 in place, then the
    // layer goes from 8 to 31 and from 31 to 0.
    gameObject->SetLayer(8);
    struct Case
    {
        int layer;
        bool accepted;
    };
    const Case cases[] = { { 32, false }, { -1, false }, { 31, true }, { 0, true } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layer);
        const int before = gameObject->GetLayer();
        gDeliveries.clear();
        SerializeTest::LogCapture log;
        gameObject->SetLayer(c.layer);
        EXPECT_EQ(log.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"), c.accepted ? 0 : 1);
        EXPECT_EQ(gameObject->GetLayer(), c.accepted ? c.layer : before);
        // The renderer is the only component, so an accepted layer gives exactly one record and a
        // refused one must announce nothing.
        ASSERT_EQ(gDeliveries.size(), c.accepted ? 1u : 0u);
        if (c.accepted)
        {
            EXPECT_EQ(gDeliveries[0].instanceID, renderer->GetInstanceID());
        }
    }
    gDeliveries.clear();
    gameObject->SetTag(2);
    // The only recording handler a MeshRenderer has is the one for kLayerChanged, so this shows
    // that a tag change is announced with that same message.
    EXPECT_EQ(gDeliveries.size(), 1u);
}

// Follows game objects between the manager's two lists: active ones with tag 0 are in the untagged
// list, those with another tag in the tagged list. New entries go to the front.
TEST_F(GameObjects, ActiveGameObjectsAreLinkedByTagMostRecentFirst)
{
    Korva::GameObjectManager& manager = Korva::GetGameObjectManager();
    GameObject* first = Make<GameObject>(kGameObjectClassID);
    GameObject* second = Make<GameObject>(kGameObjectClassID);
    ASSERT_TRUE(ReadObject<false>(*first, StoredGameObject({}, 0, "First", 0, true)));
    ASSERT_TRUE(ReadObject<false>(*second, StoredGameObject({}, 0, "Second", 0, true)));
    // Reading only fills in the switch; waking is what links the object. The order of these two
    // calls puts the second in front.
    first->AwakeFromLoad(kAwakeLoadedFromDisk);
    second->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_TRUE(manager.m_TaggedActiveNodes.empty());
    EXPECT_EQ(manager.m_UntaggedActiveNodes.begin()->m_Data, second);

    first->SetTag(5);
    ASSERT_FALSE(manager.m_TaggedActiveNodes.empty());
    EXPECT_EQ(manager.m_TaggedActiveNodes.begin()->m_Data, first);
    EXPECT_EQ(manager.m_UntaggedActiveNodes.begin()->m_Data, second);
    // The second is now alone in this list, so changing the tag moved the first out instead of
    // linking it twice.
    EXPECT_EQ(manager.m_UntaggedActiveNodes.begin()->m_Next, manager.m_UntaggedActiveNodes.end());

    // An inactive game object stays unlinked whatever its tag.
    GameObject* inactive = MakeGameObject("Off");
    inactive->AwakeFromLoad(kAwakeDefault);
    inactive->SetTag(5);
    EXPECT_EQ(manager.m_TaggedActiveNodes.begin()->m_Data, first);
    // Both objects carry tag 5, but the list still has a single node.
    EXPECT_EQ(manager.m_TaggedActiveNodes.begin()->m_Next, manager.m_TaggedActiveNodes.end());

    // Components added to an active game object wake as activated.
    ProbeComponent* probe = Make<ProbeComponent>(ProbeComponent::kTestClassID);
    second->AddComponentInternal(probe);
    EXPECT_EQ(probe->awakeModes, std::vector<int>({ kAwakeActivated }));
}

// Entries are checked when they are resolved, not when they are read: the read accepts all three,
// and each false one goes as soon as a query, an index access or a dispatch touches it.
TEST_F(GameObjects, StoredClassIDThatLiesAboutTheObjectDropsTheEntry)
{
    GameObject* gameObject = MakeGameObject("Liar");
    Component* filter = Make<Component>(kMeshFilterClassID);
    Object* texture = Make<Object>(kTexture2DClassID);
    Component* transform = Make<Component>(kTransformClassID);
    // Stored data: a MeshFilter claimed to be a Transform, a texture claimed to be a Texture2D
    // component, then a real Transform.
    const std::vector<uint8_t> stored = StoredGameObject({ { kTransformClassID, filter->GetInstanceID() }, { kTexture2DClassID, texture->GetInstanceID() },
        { kTransformClassID, transform->GetInstanceID() } }, 0, "Liar", 0, false);
    ASSERT_TRUE(ReadObject<false>(*gameObject, stored));

    {
        SerializeTest::LogCapture log;
        // Entry 0 claims to be a Transform, turns out to be a MeshFilter and is dropped. The
        // search must carry on from there without losing its place to reach the real Transform,
        // which was at index 2.
        EXPECT_EQ(gameObject->QueryComponentImplementation(kTransformClassID), transform);
        EXPECT_EQ(log.Count("stores the class Transform (4) for an object of the class MeshFilter (33); the entry is removed."), 1);
    }
    // The texture entry is still there: its stored class did not match the query, so it was passed
    // over without being resolved.
    ASSERT_EQ(gameObject->GetComponentCount(), 2);
    {
        // The stored ID is the object's class, but the class is no component.
        SerializeTest::LogCapture log;
        // The bad entry gives null, not the component that moves into its index, so a caller going
        // by index has to expect null and a shorter list.
        EXPECT_EQ(gameObject->GetComponentPtrAtIndex(0), nullptr);
        EXPECT_EQ(log.Count("names an object of the class Texture2D (28), which is not a component; the entry is removed."), 1);
    }
    ASSERT_EQ(gameObject->GetComponentCount(), 1);
    SerializeTest::LogCapture log;

    // Dispatch checks the entry it resolves as well: a lying entry never reaches a handler.
    GameObject* other = MakeGameObject("Liar2");
    ASSERT_TRUE(ReadObject<false>(*other, StoredGameObject({ { kTransformClassID, filter->GetInstanceID() } }, 0, "Liar2", 0, false)));
    gDeliveries.clear();
    MessageData data = MessageData::Int(1);
    // The false class ID is that of a Transform, which has a recording handler for this message,
    // so calling it by the stored ID alone would leave a record.
    other->SendMessageAny(kTransformChanged, data);
    EXPECT_TRUE(gDeliveries.empty());
    EXPECT_EQ(other->GetComponentCount(), 0);
    log.Stop();
}

// Six stored entries each need a different outcome: two name nothing, one Transform stays, one
// filter has no owner, one renderer belongs elsewhere and one Transform is surplus. Only the first
// Transform and the filter remain, in their stored order.
TEST_F(GameObjects, CheckConsistencyRemovesWhatCannotLoadAndFixesOwnersAndTransforms)
{
    GameObject* gameObject = MakeGameObject("Loaded");
    Component* first = Make<Component>(kTransformClassID);
    Component* second = Make<Component>(kTransformClassID);
    Component* ownerless = Make<Component>(kMeshFilterClassID);
    GameObject* elsewhere = MakeGameObject("Elsewhere");
    Component* foreign = AddNew(*elsewhere, kMeshRendererClassID);
    // Two entries in a row name objects that do not exist.
    const std::vector<uint8_t> stored = StoredGameObject({ { kMeshRendererClassID, 123456 }, { kMeshRendererClassID, 123458 },
        { kTransformClassID, first->GetInstanceID() }, { kMeshFilterClassID, ownerless->GetInstanceID() },
        { kMeshRendererClassID, foreign->GetInstanceID() }, { kTransformClassID, second->GetInstanceID() } }, 0, "Loaded", 0, false);
    ASSERT_TRUE(ReadObject<false>(*gameObject, stored));

    SerializeTest::LogCapture log;
    gameObject->CheckConsistency();
    // The two missing entries are adjacent, so a loop that stepped past the slot after removing
    // one would count only 1 here.
    EXPECT_EQ(log.Count("Component MeshRenderer could not be loaded when loading game object. Cleaning up!"), 2);
    EXPECT_EQ(log.Count("Component (MeshFilter) has a broken GameObject reference. Fixing!"), 1);
    EXPECT_EQ(log.Count("Failed to load component (MeshRenderer)! Removing it!"), 1);
    EXPECT_EQ(log.Count("Object has multiple transform components. Created dummy GameObject and added transform to it!"), 1);
    log.Stop();

    ASSERT_EQ(gameObject->GetComponentCount(), 2);
    EXPECT_EQ(gameObject->GetComponentPtrAtIndex(0), first);
    EXPECT_EQ(gameObject->GetComponentPtrAtIndex(1), ownerless);
    // An ownerless component is adopted, while one whose owner is another game object is taken off
    // this list.
    EXPECT_EQ(ownerless->GetGameObject(), gameObject);
    EXPECT_EQ(foreign->GetHideFlags(), 13);
    GameObject* orphan = second->GetGameObject();
    ASSERT_NE(orphan, nullptr);
    // CheckConsistency created this game object itself, so it has to be added to the fixture's
    // list by hand.
    m_Created.push_back(orphan);
    EXPECT_STREQ(orphan->GetName(), "!! ORPHAN TRANSFORM !!");
    EXPECT_EQ(orphan->GetComponentPtrAtIndex(0), second);

    // Without a Transform one is added; a persistent game object keeps two and only logs.
    GameObject* bare = MakeGameObject("Bare");
    SerializeTest::LogCapture bareLog;
    bare->CheckConsistency();
    EXPECT_EQ(bareLog.Count("Transform component could not be found on game object. Adding one!"), 1);
    bareLog.Stop();
    ASSERT_EQ(bare->GetComponentCount(), 1);
    EXPECT_EQ(bare->GetComponentClassIDAtIndex(0), kTransformClassID);
    m_Created.push_back(bare->GetComponentPtrAtIndex(0));

    GameObject* persistent = MakeGameObject("Stored");
    AddNew(*persistent, kTransformClassID);
    AddNew(*persistent, kTransformClassID);
    persistent->SetIsPersistent(true);
    SerializeTest::LogCapture persistentLog;
    persistent->CheckConsistency();
    EXPECT_EQ(persistentLog.Count("Object has multiple transform components!"), 1);
    persistentLog.Stop();
    // Both Transforms stay, where the non-persistent case above moved the second to a new game
    // object.
    EXPECT_EQ(persistent->GetComponentCount(), 2);
    persistent->SetIsPersistent(false);
}

TEST_F(GameObjects, ComponentCheckConsistencyReaddsItselfToItsOwner)
{
    GameObject* gameObject = MakeGameObject();
    Component* probe = Make<Component>(ProbeComponent::kTestClassID);
    std::vector<uint8_t> owner;
    AppendInt(owner, gameObject->GetInstanceID());
    AppendInt(owner, 0);
    // Gives the probe an owner by ID only, which leaves the link one-sided: the probe names the
    // game object, whose list is still empty.
    ASSERT_TRUE(ReadObject<false>(*probe, owner));
    SerializeTest::LogCapture log;
    probe->CheckConsistency();
    EXPECT_EQ(log.Count("CheckConsistency: GameObject does not reference component ProbeComponent. Fixing."), 1);
    log.Stop();
    EXPECT_EQ(gameObject->GetComponentIndex(probe), 0);
    // A second run finds the link complete and must not add the probe again.
    probe->CheckConsistency();
    EXPECT_EQ(gameObject->GetComponentCount(), 1);
}

TEST_F(GameObjects, StoredComponentCountBeyondTheDataFailsTheReadCleanly)
{
    GameObject* gameObject = Make<GameObject>(kGameObjectClassID);
    std::vector<uint8_t> stored;
    // A million entries of 12 bytes each promised by 20 bytes of data.
    AppendInt(stored, 1000000);
    for (int i = 0; i < 4; ++i)
        AppendInt(stored, 0);
    SerializeTest::LogCapture log;
    // The promised entries would take 12,000,000 bytes, so the read has to fail on the count
    // instead of filling the list.
    EXPECT_FALSE(ReadObject<false>(*gameObject, stored));
    log.Stop();
    EXPECT_EQ(gameObject->GetComponentCount(), 0);
}

// Separates the object's own switch (IsSelfActive) from the cached state in the hierarchy
// (IsActive). SetSelfActive updates both, MarkActiveRecursively only the first.
TEST_F(GameObjects, SwitchingIsSeenByIsActiveButMarkingAloneIsNot)
{
    GameObject* gameObject = MakeGameObject();
    EXPECT_FALSE(gameObject->IsActive());
    gameObject->SetSelfActive(true);
    EXPECT_TRUE(gameObject->IsSelfActive());
    EXPECT_TRUE(gameObject->IsActive());
    gameObject->SetSelfActive(false);
    EXPECT_FALSE(gameObject->IsActive());
    // Marking sets the switch only; the cached state follows once the walk runs.
    gameObject->MarkActiveRecursively(true);
    EXPECT_TRUE(gameObject->IsSelfActive());
    EXPECT_FALSE(gameObject->IsActive());
    // The switch is already on from the marking, so this call must bring the cached state up to
    // date even though the switch does not change.
    gameObject->SetActiveRecursivelyDeprecated(true);
    EXPECT_TRUE(gameObject->IsActive());
    // A persistent game object is never active in the hierarchy.
    gameObject->SetSelfActive(false);
    gameObject->SetIsPersistent(true);
    // The object was switched off beforehand, so this is a real change: the switch turns on, but
    // persistence keeps the cached state off.
    gameObject->SetSelfActive(true);
    EXPECT_TRUE(gameObject->IsSelfActive());
    EXPECT_FALSE(gameObject->IsActive());
    gameObject->SetIsPersistent(false);
}
