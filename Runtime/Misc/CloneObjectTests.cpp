// Cloning through the stored form: a three-level hierarchy copied with the references inside it
// remapped and those outside kept, names and placement of the copy, a class that cannot be
// produced aborting the clone cleanly, and destruction queued as a delayed call.
#include "Runtime/Misc/CloneObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

using Korva::Component;
using Korva::GameObject;

namespace
{
// Small hierarchies of game objects are cloned and the copies compared with their sources by
// instance ID, name and placement. ReferenceProbe supplies a reference and a plain value that pass
// through the write, read and remap transfers, and this switch makes its factory fail on demand.
// CloneTest registers the probe, builds the nodes and destroys what is left after a test. The
// switch and the clock are globals, so a test that changes them relies on them being reset.
bool gReferenceProduceFails = false;

// Class ID 16 is unused by the engine: a component with a reference and a value in its stored
// form. Its factory can be made to fail, as for a class whose module is missing.
class ReferenceProbe : public Component
{
public:
    enum { kTestClassID = 16 };
    typedef Component Super;
    static constexpr int GetClassIDStatic() { return kTestClassID; }
    ReferenceProbe(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

    // One field list shared by the three transfers. The write and the read must visit the fields
    // in the same order, and the remap must reach m_Target to redirect it.
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer)
    {
        Super::VirtualRedirectTransfer(transfer);
        transfer.Transfer(m_Target, "m_Target");
        transfer.Transfer(m_Value, "m_Value");
    }
    // A virtual function cannot be a template, so an override per transfer type forwards to the
    // shared list. The using declaration below keeps the base class's other overloads visible,
    // which these overrides would hide.
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override { TransferFields(transfer); }
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override { TransferFields(transfer); }
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override { TransferFields(transfer); }
    using Super::VirtualRedirectTransfer;

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode)
    {
        // Null here is what makes ProduceClone return null for a probe.
        return gReferenceProduceFails ? nullptr : ProduceObject<ReferenceProbe>(label, mode);
    }
    static void RegisterClass()
    {
        // The probe names Component as its base, so that class has to be registered first; the
        // test avoids registering it twice.
        if (Object::ClassIDToRTTI(kComponentClassID) == nullptr)
            Component::RegisterClass();
        Object::RegisterClass(kTestClassID, kComponentClassID, "ReferenceProbe", (int)sizeof(ReferenceProbe), &PRODUCE, false);
    }

    // Typed as a plain Object so that it can point at a game object, a component or an asset.
    PPtr<Object> m_Target;
    int m_Value = 0;

protected:
    // Object::Produce gets its class from this ID when a probe is cloned, and Probe() finds the
    // component by it.
    int GetClassIDVirtualInternal() const override { return kTestClassID; }
};

double gClock = 0.0;
// Installed as the time source in the delayed destruction test, so that time moves when the test
// sets gClock and at no other moment.
double InjectedClock() { return gClock; }

class CloneTest : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        // The component rules hold class IDs looked up when they were built. Dropping them makes
        // the next query build them again from the classes registered for this test.
        ComponentRequirements::StaticDestroy();
        ComponentRequirements::StaticInitialize();
        gReferenceProduceFails = false;
    }
    void TearDown() override
    {
        gReferenceProduceFails = false;
        dynamic_array<Object*> gameObjects { MemLabelId(kMemTempAllocId) };
        Object::FindObjectsOfType(kGameObjectClassID, &gameObjects, false);
        // IDs are kept instead of pointers, because destroying a parent takes its children along
        // and would leave their pointers in the list dangling.
        dynamic_array<int> ids { MemLabelId(kMemTempAllocId) };
        for (size_t i = 0; i < gameObjects.size(); ++i)
            ids.push_back(gameObjects[i]->GetInstanceID());
        // Destroys the live game objects that have no parent or no transform. A child met before
        // its parent is passed over and goes when the parent does; one met afterwards is no longer
        // found by its ID.
        for (size_t i = 0; i < ids.size(); ++i)
            if (Object* live = Object::IDToPointerNoThreadCheck(ids[i]))
                if (static_cast<GameObject*>(live)->GetComponentT<Transform>() == nullptr ||
                    static_cast<GameObject*>(live)->GetComponentT<Transform>()->GetParent() == nullptr)
                    DestroyObjectHighLevel(live, true);
        ComponentRequirements::StaticDestroy();
        GameObjectFixture::TearDown();
    }
    // Puts the probe's registration among the classes the fixture sets up, so that nodes can be
    // created with it by name.
    void QueueExtraClasses() override
    {
        GameObjectFixture::QueueExtraClasses();
        RegisterInitializeClassCallback(ReferenceProbe::kTestClassID, &ReferenceProbe::RegisterClass, nullptr, nullptr, nullptr);
    }

    // The node gets its Transform first and its probe second, an order the failing clone test
    // depends on. A null parent leaves it a root.
    GameObject& NewNode(const char* name, GameObject* parent)
    {
        GameObject& gameObject = CreateGameObject(name, "Transform", "ReferenceProbe", nullptr);
        if (parent != nullptr)
            Root(gameObject).SetParent(&Root(*parent));
        return gameObject;
    }
    static Transform& Root(GameObject& gameObject) { return *gameObject.GetComponentT<Transform>(); }
    // Dereferences the result unchecked, so it is meant for nodes made by NewNode and for their
    // clones.
    static ReferenceProbe& Probe(GameObject& gameObject) { return *static_cast<ReferenceProbe*>(gameObject.QueryComponentExactTypeImplementation(ReferenceProbe::kTestClassID)); }
    static int CountGameObjects()
    {
        dynamic_array<Object*> gameObjects { MemLabelId(kMemTempAllocId) };
        return Object::FindObjectsOfType(kGameObjectClassID, &gameObjects, false);
    }
};
}

TEST_F(CloneTest, InstantiateRemapsReferencesInsideTheHierarchyAndKeepsThoseOutside)
{
    // Belongs to no game object, so it gets no pair in the remap table and references to it must
    // survive unchanged.
    Object* asset = Object::Produce(RecordingObject::kTestClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    m_Created.push_back(asset);
    GameObject& root = NewNode("Root", nullptr);
    GameObject& child = NewNode("Child", &root);
    GameObject& grandchild = NewNode("Grandchild", &child);
    // Position and rotation are overwritten by the placing, but scale is not, so it shows that the
    // transform's stored data was copied.
    Root(root).SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    // The references run in three directions: down to a game object produced later, up to a
    // component produced earlier, and out to the asset.
    Probe(root).m_Target = &grandchild;
    Probe(root).m_Value = 11;
    Probe(child).m_Target = &Probe(root);
    Probe(grandchild).m_Target = asset;
    Probe(grandchild).m_Value = 33;

    Object* clone = InstantiateObject(root, Vector3f(1.0f, 2.0f, 3.0f), Quaternionf::identity);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, &root);
    GameObject& rootClone = *static_cast<GameObject*>(clone);
    EXPECT_STREQ(rootClone.GetName(), "Root(Clone)");
    EXPECT_EQ(Root(rootClone).GetParent(), nullptr);
    EXPECT_FLOAT_EQ(Root(rootClone).GetPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(Root(rootClone).GetPosition().z, 3.0f);
    EXPECT_FLOAT_EQ(Root(rootClone).GetLocalScale().y, 2.0f);
    EXPECT_TRUE(rootClone.IsActive());

    ASSERT_EQ(Root(rootClone).GetChildrenCount(), 1);
    GameObject& childClone = *Root(rootClone).GetChild(0)->GetGameObject();
    ASSERT_NE(&childClone, &child);
    // The suffix goes to the cloned root alone; descendants keep their names.
    EXPECT_STREQ(childClone.GetName(), "Child");
    ASSERT_EQ(Root(childClone).GetChildrenCount(), 1);
    GameObject& grandchildClone = *Root(childClone).GetChild(0)->GetGameObject();
    ASSERT_NE(&grandchildClone, &grandchild);
    EXPECT_EQ(Root(grandchild).GetChildrenCount(), 0);

    EXPECT_EQ(Probe(rootClone).m_Target.GetInstanceID(), grandchildClone.GetInstanceID());
    EXPECT_EQ(Probe(rootClone).m_Value, 11);
    // The target is a component, so components must have pairs in the table as well as game
    // objects.
    EXPECT_EQ(Probe(childClone).m_Target.GetInstanceID(), Probe(rootClone).GetInstanceID());
    EXPECT_EQ(Probe(grandchildClone).m_Target.GetInstanceID(), asset->GetInstanceID());
    EXPECT_EQ(Probe(grandchildClone).m_Value, 33);
    // The sources are untouched.
    EXPECT_EQ(Probe(root).m_Target.GetInstanceID(), grandchild.GetInstanceID());
    EXPECT_EQ(Root(child).GetParent(), &Root(root));
}

TEST_F(CloneTest, CloningAComponentClonesItsSubtreeAndRenamesTheGameObject)
{
    GameObject& parent = NewNode("Parent", nullptr);
    GameObject& cube = NewNode("Cube", &parent);
    NewNode("Inner", &cube);
    // The probe on Cube is passed, so Cube and Inner are cloned but Parent is not, and the result
    // is the probe's clone, not the game object's.
    Object* clone = CloneObject(Probe(cube));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetClassID(), (int)ReferenceProbe::kTestClassID);
    GameObject& cubeClone = *static_cast<Component*>(clone)->GetGameObject();
    EXPECT_STREQ(cubeClone.GetName(), "Cube(Clone)");
    // The source sits under Parent, yet its copy is a root.
    EXPECT_EQ(Root(cubeClone).GetParent(), nullptr);
    EXPECT_EQ(Root(cubeClone).GetChildrenCount(), 1);

    Object* again = CloneObject(cubeClone);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetName(), "Cube(Clone)(Clone)");
}

TEST_F(CloneTest, AClassThatCannotBeProducedAbortsTheCloneAndFreesWhatWasMade)
{
    GameObject& root = NewNode("Root", nullptr);
    NewNode("Child", &root);
    // Counted after the nodes are built, so that a leftover partial clone would raise the number.
    const int before = CountGameObjects();
    // Set after the sources exist, as they need the factory themselves. The clone of Root and its
    // Transform are then made before the probe fails, which leaves something to free.
    gReferenceProduceFails = true;
    SerializeTest::LogCapture log;
    EXPECT_EQ(CloneObject(root), nullptr);
    // Expects a single message for the whole attempt, not one per object.
    EXPECT_EQ(log.Count("cannot be cloned"), 1);
    EXPECT_EQ(CountGameObjects(), before);
}

TEST_F(CloneTest, DelayedDestructionRunsAtTheFirstDuePassAndSkipsDestroyedObjects)
{
    // Set before the clock is installed, so the time manager starts from zero.
    gClock = 0.0;
    SetTimeSinceStartupSource(&InjectedClock);
    ManagerContextInitializeClasses();
    SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, CreateGameManager(kDelayedCallManagerClassID));
    // The first frames after a reset do not follow the clock; from here on they do.
    GetTimeManager().Update();
    GetTimeManager().Update();

    GameObject& doomed = NewNode("Doomed", nullptr);
    GameObject& gone = NewNode("Gone", nullptr);
    const int doomedID = doomed.GetInstanceID();
    // Both calls fall due at 0.5. One object lives until then; the other is destroyed while its
    // call is still queued.
    DestroyObjectDelayed(&doomed, 0.5f);
    DestroyObjectDelayed(&gone, 0.5f);
    DestroyObjectHighLevel(&gone);

    // The right pass but too early: the time is still 0.
    GetDelayedCallManager().Update(DelayedCallManager::kCallAfterFrameUpdate);
    EXPECT_NE(Object::IDToPointerNoThreadCheck(doomedID), nullptr);
    gClock = 0.25;
    GetTimeManager().Update();
    // 0.6 is past the delay of 0.5, so both calls are now due.
    gClock = 0.6;
    GetTimeManager().Update();
    // Due, but this pass is not in the mode the destruction was queued with, so the object must
    // survive it.
    GetDelayedCallManager().Update(DelayedCallManager::kCallAtFrameStart);
    EXPECT_NE(Object::IDToPointerNoThreadCheck(doomedID), nullptr);
    GetDelayedCallManager().Update(DelayedCallManager::kCallAfterFrameUpdate);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(doomedID), nullptr);
    // The call for the object already destroyed has to leave the queue too.
    EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 0u);

    // The managers go in reverse order of creation, and the injected clock is removed so that
    // later tests do not run on gClock.
    DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
    DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kTimeManager));
    SetTimeSinceStartupSource(nullptr);
}
