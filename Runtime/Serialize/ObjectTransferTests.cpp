// Objects through their transfer slots: the stored bytes of Object and NamedObject in both byte
// orders, their type trees, references with and without file references through the
// persistent manager's converter, and the allocation root while an object reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/InstanceIDConversion.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/SerializeUtility.h"

using namespace ObjectTransferTest;

namespace
{
// TEST_F takes the fixture's name as the suite name, so the alias makes these tests run as
// ObjectTransfer.
typedef ObjectRegistryFixture ObjectTransfer;

// The caller destroys the object with DestroySingleObject.
Object* ProduceRecorder()
{
    return Object::Produce(RecordingObject::kTestClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
}

// Builds the expected bytes by hand, independently of the writer under test: a 4-byte length in
// the chosen byte order, the characters, then zeros up to a multiple of 4. The length does not
// count the zeros.
std::vector<uint8_t> NameBytes(const std::string& name, bool bigEndian)
{
    std::vector<uint8_t> bytes;
    AppendInt(bytes, (int32_t)name.size(), bigEndian);
    bytes.insert(bytes.end(), name.begin(), name.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return bytes;
}

// Records the thread's current allocation root while it reads.
class RootProbe : public NamedObject
{
public:
    typedef NamedObject Super;
    static constexpr const char* GetClassStringStatic() { return "RootProbe"; }
    DECLARE_OBJECT_SERIALIZE()

    RootProbe(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    ProfilerAllocationHeader* rootWhileReading = nullptr;
};

template<class TransferFunction>
void RootProbe::Transfer(TransferFunction& transfer)
{
    // The base reads the name first, so the root is recorded in the middle of the object's read.
    Super::Transfer(transfer);
    // Writing leaves the field untouched, which lets the test tell a write from a read by the null
    // it set before.
    if (transfer.IsReading())
        rootWhileReading = get_current_allocation_root_header_internal();
}

IMPLEMENT_OBJECT_SERIALIZE(RootProbe)

struct References
{
    DECLARE_SERIALIZE(References)

    PPtr<Texture2D> m_Texture;
    ImmediatePtr<Korva::GameObject> m_Owner;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order of the two fields is the stored order: the texture takes bytes 0 to 7 and the
        // owner bytes 8 to 15.
        TRANSFER(m_Texture);
        TRANSFER(m_Owner);
    }
};

// Makes a file the one being read or written for the scope, as loading does.
class ReadingFileScope
{
public:
    explicit ReadingFileScope(int fileIndex)
    {
        // The manager stays locked for the whole scope, from before the push until after the pop.
        GetPersistentManager().Lock();
        GetPersistentManager().PushReadingFileInternal(fileIndex);
    }
    ~ReadingFileScope()
    {
        // Undoes the constructor in reverse, so the file is popped while the lock is still held.
        GetPersistentManager().PopReadingFileInternal();
        GetPersistentManager().Unlock();
    }
};
}

TEST_F(ObjectTransfer, NamedObjectStoresItsNameAlignedInBothByteOrders)
{
    struct Case
    {
        const char* name;
        size_t storedSize;
    };
    // Four bytes of length plus the padded name: "Stone" is 4 + 5 = 9, padded to 12, while
    // "Boulder!" is 12 without padding.
    const Case cases[] = { { "", 4 }, { "Rock", 8 }, { "Stone", 12 }, { "Boulder!", 12 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* object = ProduceRecorder();
        object->SetName(c.name);
        for (bool bigEndian : { false, true })
        {
            // The byte order is a template argument and must be a constant, so the loop's value
            // picks between two instantiations.
            const std::vector<uint8_t> written = bigEndian ? WriteObject<true>(*object) : WriteObject<false>(*object);
            EXPECT_EQ(written, NameBytes(c.name, bigEndian));
            EXPECT_EQ(written.size(), c.storedSize);

            Object* copy = ProduceRecorder();
            // The copy reads the hand-built bytes and not the written ones, so an error shared by
            // writer and reader would still show.
            EXPECT_TRUE(bigEndian ? ReadObject<true>(*copy, NameBytes(c.name, true)) : ReadObject<false>(*copy, NameBytes(c.name, false)));
            EXPECT_STREQ(copy->GetName(), c.name);
            DestroySingleObject(copy);
        }
        DestroySingleObject(object);
    }
}

TEST_F(ObjectTransfer, NameLongerThanTheDataFailsTheRead)
{
    Object* object = ProduceRecorder();
    object->SetName("kept");
    std::vector<uint8_t> bytes;
    // The length promises 1000 characters and one follows.
    AppendInt(bytes, 1000);
    bytes.push_back('x');
    SerializeTest::LogCapture log;
    EXPECT_FALSE(ReadObject<false>(*object, bytes));
    log.Stop();
    // The failed read does not restore the old name: the object ends up with an empty one.
    EXPECT_EQ(std::string(object->GetName()), "");
    DestroySingleObject(object);
}

TEST_F(ObjectTransfer, TypeTreesOpenBaseWithTheClassName)
{
    Object* named = ProduceRecorder();
    // A size of -1 marks data whose length varies, and the index counts nodes depth first from 0
    // at the root. The array asks for alignment after itself, and the nodes above it up to the
    // root carry the flag for an aligned child.
    ExpectTree(GenerateObjectTree(*named), { "Base", "NamedObject", -1, 0, kMetaChildAligned, false, 1, {
        { "m_Name", "string", -1, 1, kMetaHiddenField | kMetaChildAligned, false, 1, {
            { "Array", "Array", -1, 2, kMetaHiddenField | kMetaAlignAfter, true, 1, {
                { "size", "int", 4, 3, kMetaHiddenField, false, 1, {} },
                { "data", "char", 1, 4, kMetaHiddenField, false, 1, {} } } } } } } });
    DestroySingleObject(named);

    // Object and EditorExtension store nothing.
    Object* extension = Object::Produce(kEditorExtensionClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    // With no fields the size is 0, not the -1 of a varying length.
    ExpectTree(GenerateObjectTree(*extension), { "Base", "EditorExtension", 0, 0, 0, false, 1, {} });
    EXPECT_TRUE(WriteObject<false>(*extension).empty());
    DestroySingleObject(extension);
}

TEST_F(ObjectTransfer, ReadingMakesTheObjectTheCurrentAllocationRoot)
{
    const MemLabelId label(kMemBaseObjectId);
    RootProbe* probe = static_cast<RootProbe*>(ProduceObject<RootProbe>(label, kCreateOnMainThread));
    ProfilerAllocationHeader* const probeHeader = get_allocation_header_internal(probe, label);
    ASSERT_NE(probeHeader, nullptr);
    ProfilerAllocationHeader* const before = get_current_allocation_root_header_internal();
    // If the probe were the root already, the check inside the loop would prove nothing.
    EXPECT_NE(before, probeHeader);

    for (bool bigEndian : { false, true })
    {
        probe->rootWhileReading = nullptr;
        EXPECT_TRUE(bigEndian ? ReadObject<true>(*probe, NameBytes("Probe", true)) : ReadObject<false>(*probe, NameBytes("Probe", false)));
        EXPECT_EQ(probe->rootWhileReading, probeHeader);
        // The root must be put back after the read, or later allocations would be charged to the
        // probe.
        EXPECT_EQ(get_current_allocation_root_header_internal(), before);
    }
    // Writing leaves the root alone.
    probe->rootWhileReading = nullptr;
    WriteObject<false>(*probe);
    EXPECT_EQ(probe->rootWhileReading, nullptr);
    Object* asObject = probe;
    // The probe is deleted with the label it was produced with.
    KORVA_DELETE(asObject, label);
}

TEST(PPtrTransfer, TypeStringsNameTheTargetClass)
{
    // The namespace is left out of the class name, and ImmediatePtr gives the same PPtr form.
    // These checks compare characters, while the last one compares the pointers themselves.
    EXPECT_STREQ(PPtr<Korva::GameObject>::GetTypeString(), "PPtr<GameObject>");
    EXPECT_STREQ(PPtr<Texture2D>::GetTypeString(), "PPtr<Texture2D>");
    EXPECT_STREQ(ImmediatePtr<Korva::Component>::GetTypeString(), "PPtr<Component>");
    EXPECT_STREQ(PPtr<Object>::GetTypeString(), "PPtr<Object>");
    // One string for the process.
    EXPECT_EQ(PPtr<Texture2D>::GetTypeString(), PPtr<Texture2D>::GetTypeString());
}

TEST(PPtrTransfer, WithoutFileReferencesTheInstanceIDTravelsWithAZero)
{
    References references;
    references.m_Texture = -10004;
    references.m_Owner.AssignInstanceID(-10002);
    for (bool bigEndian : { false, true })
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // Without the file reference flag each reference is two ints, the instance ID and a 0, so
        // the two fields take 16 bytes.
        dynamic_array<uint8_t> written = bigEndian ? SerializeTest::WriteToBytes<true>(references) : SerializeTest::WriteToBytes<false>(references);
        std::vector<uint8_t> expected;
        AppendInt(expected, -10004, bigEndian);
        AppendInt(expected, 0, bigEndian);
        AppendInt(expected, -10002, bigEndian);
        AppendInt(expected, 0, bigEndian);
        EXPECT_EQ(SerializeTest::ToVector(written), expected);

        // The stored path ID is ignored on reading; the immediate pointer stays unresolved.
        written[bigEndian ? 7 : 4] = 0x55;
        // The changed byte is the lowest one of the texture's second int, byte 4 in little-endian
        // and byte 7 in big-endian order, so that int is 85 in both passes.
        References read;
        EXPECT_TRUE(bigEndian ? SerializeTest::ReadFromBytes<true>(read, written) : SerializeTest::ReadFromBytes<false>(read, written));
        EXPECT_EQ(read.m_Texture.GetInstanceID(), -10004);
        EXPECT_FALSE(read.m_Owner.IsLoaded());
        EXPECT_EQ(read.m_Owner.GetInstanceID(), -10002);
    }
}

TEST(PPtrTransfer, TypeTreeOfReferenceFields)
{
    References references;
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &references, (int)sizeof(references));
    proxy.Transfer(references, "Base");
    const int hidden = kMetaHiddenField;
    // Sizes add up from the leaves: two ints make 8 and two references 16. The second reference
    // has index 4 because the first one and its two children take 1 to 3.
    ExpectTree(tree, { "Base", "References", 16, 0, 0, false, 1, {
        { "m_Texture", "PPtr<Texture2D>", 8, 1, 0, false, 1, {
            { "m_FileID", "int", 4, 2, hidden, false, 1, {} },
            { "m_PathID", "int", 4, 3, hidden, false, 1, {} } } },
        { "m_Owner", "PPtr<GameObject>", 8, 4, 0, false, 1, {
            { "m_FileID", "int", 4, 5, hidden, false, 1, {} },
            { "m_PathID", "int", 4, 6, hidden, false, 1, {} } } } } });
}

TEST_F(ObjectTransfer, PersistentManagerIsTheConverterWhileItExists)
{
    EXPECT_EQ(GetInstanceIDConverter(), GetPersistentManagerPtr());
    CleanupPersistentManager();
    EXPECT_EQ(GetInstanceIDConverter(), nullptr);
    // Creates the manager again, so that one exists when the test ends.
    InitPathNamePersistentManager();
    EXPECT_EQ(GetInstanceIDConverter(), GetPersistentManagerPtr());
}

TEST_F(ObjectTransfer, FileReferencesResolveRelativeToTheFileBeingRead)
{
    PersistentManager& manager = GetPersistentManager();
    // Asking for the IDs first gives both objects an instance ID that the reads and writes below
    // can be compared with.
    const int level = manager.GetInstanceIDFromPathAndFileID("level0", 5);
    const int otherFile = manager.GetInstanceIDFromPathAndFileID("sharedassets0.assets", 9);
    manager.Lock();
    const int levelIndex = manager.InsertPathNameInternal("level0", false);
    manager.Unlock();

    // Each stored reference is a file ID followed by the local ID in that file. File ID 0 is the
    // file being read, so the first pair names object 5 of level0.
    std::vector<uint8_t> stored;
    AppendInt(stored, 0);
    AppendInt(stored, 5);
    // File ID 3 is not among the file's references: a null reference.
    AppendInt(stored, 3);
    AppendInt(stored, 5);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stored.begin(), stored.end());
    {
        ReadingFileScope reading(levelIndex);
        References read;
        EXPECT_TRUE(SerializeTest::ReadFromBytes<false>(read, bytes, kTransferFileReferences));
        EXPECT_EQ(read.m_Texture.GetInstanceID(), level);
        EXPECT_EQ(read.m_Owner.GetInstanceID(), 0);
        // A new local ID of the file gets its instance ID when it is referred to.
        std::vector<uint8_t> fresh;
        AppendInt(fresh, 0);
        AppendInt(fresh, 77);
        AppendInt(fresh, 0);
        AppendInt(fresh, 0);
        bytes.assign(fresh.begin(), fresh.end());
        EXPECT_TRUE(SerializeTest::ReadFromBytes<false>(read, bytes, kTransferFileReferences));
        // The mapping made during the read must be the one the manager answers with now, or the
        // object would have two instance IDs.
        EXPECT_EQ(read.m_Texture.GetInstanceID(), manager.GetInstanceIDFromPathAndFileID("level0", 77));
        EXPECT_EQ(read.m_Owner.GetInstanceID(), 0);

        // Writing: an object of the file itself is (0, local ID); no object is (0, 0).
        References written;
        // The owner stays unset and supplies the (0, 0) pair of the expected bytes.
        written.m_Texture = level;
        dynamic_array<uint8_t> out = SerializeTest::WriteToBytes<false>(written, kTransferFileReferences);
        std::vector<uint8_t> expected;
        AppendInt(expected, 0);
        AppendInt(expected, 5);
        AppendInt(expected, 0);
        AppendInt(expected, 0);
        EXPECT_EQ(SerializeTest::ToVector(out), expected);

        // An object of a file the current one cannot list (it is not open) is written as null.
        written.m_Texture = otherFile;
        SerializeTest::LogCapture log;
        out = SerializeTest::WriteToBytes<false>(written, kTransferFileReferences);
        EXPECT_EQ(log.Count("written while the file is not open"), 1);
        // Sixteen zero bytes are two null references, the one that could not be listed and the
        // unset owner.
        EXPECT_EQ(SerializeTest::ToVector(out), std::vector<uint8_t>(16, 0));
    }

    // Outside the reading of a file a stored reference reads as null, with one error for the
    // cause however many references and objects are read that way.
    SerializeTest::LogCapture log;
    References outside;
    // The field starts with a nonzero ID, so the 0 checked below shows that the read overwrote it.
    outside.m_Texture = 1234;
    bytes.assign(stored.begin(), stored.end());
    // A reference that cannot be resolved does not fail the read; it still returns true.
    EXPECT_TRUE(SerializeTest::ReadFromBytes<false>(outside, bytes, kTransferFileReferences));
    EXPECT_EQ(outside.m_Texture.GetInstanceID(), 0);
    References again;
    again.m_Texture = 1234;
    EXPECT_TRUE(SerializeTest::ReadFromBytes<false>(again, bytes, kTransferFileReferences));
    EXPECT_EQ(again.m_Texture.GetInstanceID(), 0);
    // Two objects with two references each were read, and still one message is logged.
    EXPECT_EQ(log.Count("outside the reading of a file"), 1);
}

TEST_F(ObjectTransfer, ImmediatePointerThatWasReadResolvesOnFirstUse)
{
    Object* owner = Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    References references;
    references.m_Owner.AssignInstanceID(owner->GetInstanceID());
    // Without the file reference flag the instance ID itself is stored, so no file has to be open.
    dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(references);
    References read;
    ASSERT_TRUE(SerializeTest::ReadFromBytes<false>(read, bytes));
    EXPECT_FALSE(read.m_Owner.IsLoaded());
    // The cast to a pointer is the first use and resolves the ID to the object, so the check that
    // nothing is loaded has to come before it.
    EXPECT_EQ(static_cast<Korva::GameObject*>(read.m_Owner), owner);
    EXPECT_TRUE(read.m_Owner.IsLoaded());
    DestroySingleObject(owner);
}
