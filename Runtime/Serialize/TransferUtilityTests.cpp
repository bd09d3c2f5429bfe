// Tests of the transfer utilities on registered test objects: bytes and back, copies, type trees,
// dependency collection and type-tree paths.
#include "Runtime/Serialize/TransferUtility.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/SerializedFileTestObjects.h"
#include "Runtime/Serialize/TypeTree.h"

using namespace SerializeTest;

namespace
{
class TransferUtilityTest : public ObjectRegistryFixture
{
protected:
    void QueueExtraClasses() override { RegisterSerializeTestClasses(); }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        ObjectRegistryFixture::TearDown();
    }

    template<class T>
    T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateOnMainThread));
        m_Objects.push_back(object);
        return object;
    }

    std::vector<Object*> m_Objects;
};
}

TEST_F(TransferUtilityTest, ObjectToBytesAndBack)
{
    SampleAsset* source = Make<SampleAsset>();
    source->m_Label = "label";
    source->m_Table[2] = "two";
    source->m_Owner = 64;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_initialized(1000, 0xAB);
    WriteObjectToVector(*source, &bytes);
    SampleAsset scratch(kMemBaseObject, kCreateWithoutLock);
    scratch.m_Label = "label";
    scratch.m_Table[2] = "two";
    scratch.m_Owner = 64;
    EXPECT_EQ(ToVector(WriteToBytes<false>(scratch)), ToVector(bytes));

    SampleAsset* destination = Make<SampleAsset>();
    ReadObjectFromVector(destination, bytes);
    EXPECT_EQ(KorvaStr("label"), destination->m_Label);
    EXPECT_EQ(source->m_Table, destination->m_Table);
    EXPECT_EQ(64, destination->m_Owner.GetInstanceID());
    EXPECT_EQ(-1, destination->awakeMode);
    CompletedReadObjectFromVector(*destination);
    EXPECT_EQ((int)kAwakeDefault, destination->awakeMode);

    bytes.resize_uninitialized(bytes.size() - 1);
    LogCapture log;
    ReadObjectFromVector(destination, bytes);
    EXPECT_EQ(1, log.Count("Error while reading serialized data."));
}

TEST_F(TransferUtilityTest, CopySerializedNeedsTheSameClass)
{
    SampleAsset* source = Make<SampleAsset>();
    source->m_Label = "copied";
    source->m_Names = { "x", "y" };
    SampleAsset* destination = Make<SampleAsset>();
    CopySerialized(*source, *destination);
    EXPECT_EQ(KorvaStr("copied"), destination->m_Label);
    EXPECT_EQ(source->m_Names, destination->m_Names);
    EXPECT_EQ((int)kAwakeCreatedOrInstantiated, destination->awakeMode);

    PlainAsset* other = Make<PlainAsset>();
    other->m_Count = 4;
    SampleAsset* untouched = Make<SampleAsset>();
    LogCapture log;
    CopySerialized(*other, *untouched);
    EXPECT_EQ(1, log.Count("Source and Destination Types do not match"));
    EXPECT_TRUE(untouched->m_Label.empty());
    EXPECT_EQ(-1, untouched->awakeMode);

    PerObjectTreeAsset* script = Make<PerObjectTreeAsset>();
    script->m_Value = 8;
    PerObjectTreeAsset* scriptCopy = Make<PerObjectTreeAsset>();
    CopySerialized(*script, *scriptCopy);
    EXPECT_EQ(8, scriptCopy->m_Value);
}

TEST_F(TransferUtilityTest, GeneratedTypeTreeAndPathLookup)
{
    SampleAsset* asset = Make<SampleAsset>();
    TypeTree tree("stale", "stale", 4);
    GenerateTypeTree(*asset, &tree);
    EXPECT_EQ(TypeTreeString("Base"), tree.m_Name);
    EXPECT_EQ(TypeTreeString("SampleAsset"), tree.m_Type);

    const TypeTree* array = FindAttributeInTypeTreeNoArrays(tree, "m_Names.Array");
    ASSERT_NE(nullptr, array);
    EXPECT_TRUE(array->m_IsArray != 0);
    const TypeTree* names = FindAttributeInTypeTreeNoArrays(tree, "m_Names");
    ASSERT_NE(nullptr, names);
    EXPECT_EQ(TypeTreeString("vector"), names->m_Type);
    EXPECT_NE(-1, names->m_ByteOffset);
    EXPECT_EQ(nullptr, FindAttributeInTypeTreeNoArrays(tree, "m_Nam"));
    EXPECT_EQ(nullptr, FindAttributeInTypeTreeNoArrays(tree, "m_Names.Array.nothing"));
    const TypeTree* w = FindAttributeInTypeTreeNoArrays(tree, "m_Rotation.w");
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(TypeTreeString("float"), w->m_Type);

    EXPECT_EQ(3, FindTypeTreeSeperator("abc"));
    EXPECT_EQ(1, FindTypeTreeSeperator("a.b"));
    EXPECT_EQ(0, FindTypeTreeSeperator(""));
}

TEST_F(TransferUtilityTest, CollectPPtrsFollowsStrongReferencesAndEndsCycles)
{
    SampleAsset* first = Make<SampleAsset>();
    SampleAsset* second = Make<SampleAsset>();
    SampleAsset* third = Make<SampleAsset>();
    PlainAsset* weak = Make<PlainAsset>();
    first->m_Owner = second->GetInstanceID();
    second->m_Owner = first->GetInstanceID();
    // Not strong: never followed.
    weak->m_Target = third->GetInstanceID();
    third->m_Owner = weak->GetInstanceID();

    InstanceIDSet ids;
    CollectPPtrs(*first, &ids);
    EXPECT_EQ(InstanceIDSet({ first->GetInstanceID(), second->GetInstanceID() }), ids);

    std::vector<Object*> objects;
    CollectPPtrs(*third, &objects);
    ASSERT_EQ(2u, objects.size());
    EXPECT_LT(objects[0]->GetInstanceID(), objects[1]->GetInstanceID());

    // A chain far longer than the stack could hold in recursion.
    std::vector<SampleAsset*> chain;
    for (int i = 0; i < 20000; ++i)
    {
        chain.push_back(Make<SampleAsset>());
        if (i > 0)
            chain[i - 1]->m_Owner = chain[i]->GetInstanceID();
    }
    InstanceIDSet chainIDs;
    CollectPPtrs(*chain.front(), &chainIDs);
    EXPECT_EQ(chain.size(), chainIDs.size());
}

TEST_F(TransferUtilityTest, RewrittenImmediatePtrResolvesToTheNewObjectOnNextUse)
{
    PlainAsset* before = Make<PlainAsset>();
    PlainAsset* after = Make<PlainAsset>();
    ImmediatePtr<PlainAsset> pointer(before);
    ASSERT_TRUE(pointer.IsLoaded());

    struct Answer : GenerateIDFunctor
    {
        int32_t from = 0;
        int32_t to = 0;
        int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags) override { return oldInstanceID == from ? to : oldInstanceID; }
    } answer;
    answer.from = before->GetInstanceID();
    answer.to = after->GetInstanceID();
    RemapPPtrTransfer transfer(kTransferSkipComponentLinks, true);
    transfer.SetGenerateIDFunctor(&answer);
    transfer.Transfer(pointer, "m_Pointer");

    EXPECT_FALSE(pointer.IsLoaded());
    EXPECT_EQ(after->GetInstanceID(), pointer.GetInstanceID());
    EXPECT_EQ(after, static_cast<PlainAsset*>(pointer));
    EXPECT_TRUE(pointer.IsLoaded());
}
