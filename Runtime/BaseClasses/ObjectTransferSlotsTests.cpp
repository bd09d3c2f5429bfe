// Engine classes reached through Object's transfer slots by the tolerant reader (stored layouts
// that differ from the running class's) and by the reference remapper (reporting and rewriting).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

using namespace ObjectTransferTest;
using Korva::Component;
using Korva::GameObject;

namespace
{
// Inserts a stored int field before the child at childIndex of the root, and its bytes at
// byteOffset; the tree is renumbered.
void InsertStoredInt(TypeTree& tree, std::vector<uint8_t>& stored, size_t childIndex, size_t byteOffset, const char* name, int32_t value)
{
    // childIndex counts the root's direct children. An index equal to their number leaves the
    // iterator at the end, so the new field is appended.
    TypeTree::iterator before = tree.m_Children.begin();
    std::advance(before, (std::ptrdiff_t)childIndex);
    TypeTree::iterator inserted = tree.m_Children.insert(before, TypeTree(name, "int", 4));
    // The new node starts without this link. Paths and the tolerant reader climb through the
    // fathers, so it has to be set before the tree is used.
    inserted->m_Father = &tree;
    int counter = 0;
    // The new child makes the root four bytes larger and shifts the indices of the nodes after it,
    // so sizes and numbering are worked out again over the whole tree.
    RecalculateTypeTreeByteSize(tree, counter);
    std::vector<uint8_t> field;
    AppendInt(field, value);
    // byteOffset refers to the bytes as they stand before this insertion. It has to name the same
    // place as childIndex, because nothing here compares the two: child 1 behind an 8-byte first
    // field means offset 8.
    stored.insert(stored.begin() + (std::ptrdiff_t)byteOffset, field.begin(), field.end());
}

// A stored form of a named asset as an older layout wrote it: a field the class no longer has
// before the name.
struct StoredNamedAsset
{
    // The record stands in for a class whose code has moved on. It goes through the same Transfer
    // for its bytes and for its type tree, so the two describe one layout.
    DECLARE_SERIALIZE(StoredNamedAsset)
    int m_Retired = 77;
    KorvaStr m_Name;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order of these two calls is the stored order. The retired field has to come first,
        // so that a reader which ignored the tree would take its bytes for the start of the name.
        TRANSFER(m_Retired);
        TRANSFER(m_Name);
    }
};

// Notes each ID it is asked about, in order, and answers from a table. With an empty table it
// changes nothing and merely reports.
class RecordingIDFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
    {
        seen.push_back(oldInstanceID);
        std::map<int32_t, int32_t>::const_iterator found = replacements.find(oldInstanceID);
        // An ID without a replacement is answered unchanged, so a rewriting pass leaves that
        // reference as it was.
        return found != replacements.end() ? found->second : oldInstanceID;
    }

    std::vector<int32_t> seen;
    std::map<int32_t, int32_t> replacements;
};

// Sends the object through its remap slot with the functor attached. The functor is asked in both
// modes; its answers are stored in the object when rewrite is true. It is held by address and must
// outlive the transfer.
void Remap(Object& object, RecordingIDFunctor& functor, bool rewrite)
{
    RemapPPtrTransfer transfer(0, rewrite);
    transfer.SetGenerateIDFunctor(&functor);
    object.VirtualRedirectTransfer(transfer);
}

class ObjectTransferSlots : public GameObjectFixture
{
protected:
    // The name goes to the game object, and the Transform is added to it as a component. Each
    // Transform in these tests therefore has an owner of its own.
    Transform* MakeTransform(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name);
        return static_cast<Transform*>(AddNew(*gameObject, kTransformClassID));
    }
};
}

TEST_F(ObjectTransferSlots, NamedObjectReadsItsNameFromAnOlderLayoutWithAnExtraField)
{
    StoredNamedAsset stored;
    stored.m_Name = "Old Asset";
    dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(stored);
    TypeTree tree;
    // The tree is described from the stored record and not from NamedObject, so it contains
    // m_Retired. The root is opened by hand because the record is no Object with a slot that would
    // do it.
    ProxyTransfer proxy(tree, 0, &stored, (int)sizeof(stored));
    proxy.BeginTransfer("Base", "NamedObject", reinterpret_cast<char*>(&stored), kNoTransferFlags);
    stored.Transfer(proxy);
    proxy.EndTransfer();

    // The recorder has no slots of its own: it is read through NamedObject's.
    NamedObject* asset = Make<NamedObject>(RecordingObject::kTestClassID);
    // A name different from the stored one shows that the read really replaced it. If m_Name were
    // not matched, "before" would remain.
    asset->SetName("before");
    ASSERT_TRUE(ReadWithTree(*asset, tree, SerializeTest::ToVector(bytes)));
    EXPECT_STREQ(asset->GetName(), "Old Asset");
}

TEST_F(ObjectTransferSlots, TransformReadsItsPoseAndLinksFromALayoutWithExtraFields)
{
    Transform* parent = MakeTransform("parent");
    Transform* source = MakeTransform("source");
    Transform* child = MakeTransform("child");
    // source sits in the middle of a chain of three, so its stored form holds a father as well as
    // a child.
    ASSERT_TRUE(source->SetParent(parent, 0));
    ASSERT_TRUE(child->SetParent(source, 0));
    source->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // The quaternion has unit length (0.36 + 0.64 = 1), and the position and scale use a different
    // number on each axis, so swapped components would show up in the comparison.
    source->SetLocalRotation(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
    source->SetLocalScale(Vector3f(2.0f, 4.0f, 8.0f));

    // Tree and bytes come from the same object in the same state. They must be taken before the
    // insertions, which then change both in step.
    TypeTree tree = GenerateObjectTree(*source);
    std::vector<uint8_t> stored = WriteObject<false>(*source);
    // One stored field between the owner reference (8 bytes) and the pose, and one at the end.
    InsertStoredInt(tree, stored, 1, 8, "m_Retired", 5);
    // Both end positions are evaluated after the first insertion, so they already include
    // m_Retired and its four bytes.
    InsertStoredInt(tree, stored, tree.m_Children.size(), stored.size(), "m_Trailing", 6);

    Transform* copy = static_cast<Transform*>(Make<Component>(kTransformClassID));
    copy->Reset();
    ASSERT_TRUE(ReadWithTree(*copy, tree, stored));
    EXPECT_EQ(copy->GetLocalPosition(), source->GetLocalPosition());
    EXPECT_EQ(copy->GetLocalRotation(), source->GetLocalRotation());
    EXPECT_EQ(copy->GetLocalScale(), source->GetLocalScale());
    // The links were stored as IDs and resolve to the very objects source refers to. The read sets
    // them on the copy without going through SetParent.
    EXPECT_EQ(copy->GetGameObjectPtr(), source->GetGameObjectPtr());
    EXPECT_EQ(copy->GetParent(), parent);
    ASSERT_EQ(copy->GetChildrenCount(), 1);
    EXPECT_EQ(copy->GetChild(0), child);
}

TEST_F(ObjectTransferSlots, RemapperVisitsAGameObjectsComponents)
{
    GameObject* gameObject = MakeGameObject("owner");
    Component* transform = AddNew(*gameObject, kTransformClassID);
    Component* probe = AddNew(*gameObject, ProbeComponent::kTestClassID);
    Component* other = AddNew(*MakeGameObject("other"), ProbeComponent::kTestClassID);

    RecordingIDFunctor reporting;
    // A replacement is on offer even in the reporting pass, so the unchanged component afterwards
    // proves that the answer was not written back.
    reporting.replacements[probe->GetInstanceID()] = other->GetInstanceID();
    Remap(*gameObject, reporting, false);
    // The whole list is compared: each component is visited once, in the order it was added, and
    // no other reference is reported.
    EXPECT_EQ(reporting.seen, (std::vector<int32_t>{ transform->GetInstanceID(), probe->GetInstanceID() }));
    EXPECT_EQ(gameObject->GetComponentPtrAtIndex(1), probe);

    RecordingIDFunctor rewriting;
    rewriting.replacements[probe->GetInstanceID()] = other->GetInstanceID();
    Remap(*gameObject, rewriting, true);
    // The transform has no entry in the table and keeps its place; index 1 now names the component
    // of the other game object.
    EXPECT_EQ(gameObject->GetComponentPtrAtIndex(0), transform);
    EXPECT_EQ(gameObject->GetComponentPtrAtIndex(1), other);
}

TEST_F(ObjectTransferSlots, RemapperVisitsATransformsOwnerChildrenAndFather)
{
    Transform* parent = MakeTransform("parent");
    Transform* transform = MakeTransform("middle");
    Transform* child = MakeTransform("child");
    Transform* otherChild = MakeTransform("other child");
    Transform* otherParent = MakeTransform("other parent");
    ASSERT_TRUE(transform->SetParent(parent, 0));
    ASSERT_TRUE(child->SetParent(transform, 0));

    RecordingIDFunctor reporting;
    Remap(*transform, reporting, false);
    // The expected order is the order in which the references are transferred: the owner, then the
    // children, then the father.
    EXPECT_EQ(reporting.seen, (std::vector<int32_t>{ transform->GetGameObjectPtr()->GetInstanceID(), child->GetInstanceID(), parent->GetInstanceID() }));

    RecordingIDFunctor rewriting;
    // Child and father are replaced in one pass. The owner is left out of the table and so stays
    // the same.
    rewriting.replacements[child->GetInstanceID()] = otherChild->GetInstanceID();
    rewriting.replacements[parent->GetInstanceID()] = otherParent->GetInstanceID();
    Remap(*transform, rewriting, true);
    ASSERT_EQ(transform->GetChildrenCount(), 1);
    EXPECT_EQ(transform->GetChild(0), otherChild);
    EXPECT_EQ(transform->GetParent(), otherParent);
    // The remapped links name transforms that do not link back; they are put back before the
    // fixture destroys the hierarchy.
    RecordingIDFunctor restoring;
    // The table is the reverse of the one above, keyed by the IDs the transform holds now. A key
    // with the original IDs would match nothing.
    restoring.replacements[otherChild->GetInstanceID()] = child->GetInstanceID();
    restoring.replacements[otherParent->GetInstanceID()] = parent->GetInstanceID();
    Remap(*transform, restoring, true);
    EXPECT_EQ(transform->GetChild(0), child);
    EXPECT_EQ(transform->GetParent(), parent);
}
