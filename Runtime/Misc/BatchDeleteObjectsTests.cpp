// Batch deletion: objects freed in the order they were collected under one hold of the lock,
// objects not in memory skipped, only the filled entries freed, appends past the reserved count
// refused, and the classes that are freed on the main thread.
#include "Runtime/Misc/BatchDeleteObjects.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

namespace
{
// The destroyed callback is a plain function that receives only an ID, so the record has to be
// global. SetUp empties it to keep one test's frees out of the next.
std::vector<int> gFreedIDs;
void RecordFreed(int instanceID) { gFreedIDs.push_back(instanceID); }

class BatchDeleteTest : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        gFreedIDs.clear();
        Object::RegisterDestroyedCallback(&RecordFreed);
    }
    Object* Make() { return Object::Produce(RecordingObject::kTestClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread); }
};
}

TEST_F(BatchDeleteTest, InstanceIDsNotInMemoryAreSkipped)
{
    Object* first = Make();
    Object* second = Make();
    // The middle ID belongs to no object and becomes a null entry. The expected list holds the
    // other two in array order, so it checks the order of the frees as well.
    const int32_t ids[] = { first->GetInstanceID(), 987654, second->GetInstanceID() };
    BatchDeleteObjectInternal(ids, 3);
    EXPECT_EQ(gFreedIDs, (std::vector<int>{ ids[0], ids[2] }));
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(ids[0]), nullptr);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(ids[2]), nullptr);
}

TEST_F(BatchDeleteTest, OnlyFilledEntriesAreFreedAndNullEntriesSkipped)
{
    Object* kept = Make();
    Object* freed = Make();
    // Four slots are reserved but only two are filled, one of them with null. The commit must stop
    // at index 2, because the later slots were never set.
    BatchDelete batch = CreateBatchDelete(4);
    EXPECT_TRUE(AppendToBatchDelete(batch, nullptr));
    EXPECT_TRUE(AppendToBatchDelete(batch, freed));
    // The ID is read before the commit, as the object cannot be asked for it afterwards.
    const int freedID = freed->GetInstanceID();
    CommitBatchDelete(batch);
    EXPECT_EQ(gFreedIDs, std::vector<int>{ freedID });
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(kept->GetInstanceID()), kept);
    EXPECT_EQ(batch.objects, nullptr);
    DestroySingleObject(kept);
}

TEST_F(BatchDeleteTest, AppendBeyondTheReservedCountIsRefused)
{
    Object* first = Make();
    Object* second = Make();
    BatchDelete batch = CreateBatchDelete(1);
    EXPECT_TRUE(AppendToBatchDelete(batch, first));
    // Capturing starts after the accepted append, so the one logged error belongs to the refused
    // append.
    SerializeTest::LogCapture log;
    EXPECT_FALSE(AppendToBatchDelete(batch, second));
    EXPECT_EQ(log.Count("cannot take more"), 1);
    // The refusal leaves the count at 1, so the commit below frees only the first object.
    EXPECT_EQ(batch.objectCount, 1u);
    CommitBatchDelete(batch);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(second->GetInstanceID()), second);
    // The refused object never entered the batch and is still the test's to destroy.
    DestroySingleObject(second);
}

TEST(BatchDelete, MainThreadDeallocationByExactClass)
{
    // The rows hold the seven IDs that answer true and three others that must fall through to the
    // default.
    const struct { int classID; bool expected; } cases[] = {
        { 27, true }, { 28, true }, { 43, true }, { 48, true }, { 89, true }, { 117, true }, { 134, true },
        { 84, false }, { 21, false }, { 1, false },
    };
    for (const auto& row : cases)
        EXPECT_EQ(DoesClassRequireMainThreadDeallocation(row.classID), row.expected) << row.classID;
}
