#include "Runtime/Serialize/PersistentManager.h"

#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Filters/Mesh/Mesh.h"

#include <gtest/gtest.h>

namespace
{
typedef ObjectRegistryFixture StoredObjects;
}

TEST_F(StoredObjects, GetPositiveEvenIDsAndJumpAfterTheManagers)
{
    PersistentManager& manager = GetPersistentManager();
    EXPECT_EQ(manager.GetInstanceIDFromPathAndFileID("mainData", 1), 2);
    EXPECT_EQ(manager.GetInstanceIDFromPathAndFileID("mainData", 7), 4);
    // A (file, local ID) keeps its ID.
    EXPECT_EQ(manager.GetInstanceIDFromPathAndFileID("mainData", 1), 2);
    manager.DoneLoadingManagers();
    EXPECT_EQ(manager.GetInstanceIDFromPathAndFileID("level0", 1), 10002);
    Object* runtimeObject = Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    EXPECT_EQ(runtimeObject->GetInstanceID(), -10002);
    DestroySingleObject(runtimeObject);
}

TEST_F(StoredObjects, ManyStoredObjectsBeforeTheManagersKeepTheirCounter)
{
    PersistentManager& manager = GetPersistentManager();
    int last = 0;
    for (int localID = 1; localID <= 5001; ++localID)
        last = manager.GetInstanceIDFromPathAndFileID("mainData", localID);
    EXPECT_EQ(last, 10002);
    manager.DoneLoadingManagers();
    EXPECT_EQ(manager.GetInstanceIDFromPathAndFileID("level0", 1), 10004);
}

TEST_F(StoredObjects, PathsDifferingOnlyInCaseNameOneFile)
{
    PersistentManager& manager = GetPersistentManager();
    const int first = manager.GetInstanceIDFromPathAndFileID("Data/Level1", 3);
    EXPECT_EQ(manager.GetInstanceIDFromPathAndFileID("data/LEVEL1", 3), first);
    EXPECT_EQ(manager.GetPathName(first), "Data/Level1");
    EXPECT_EQ(manager.GetLocalFileID(first), 3);
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(manager.InstanceIDToSerializedObjectIdentifier(first, identifier));
    EXPECT_EQ(manager.InsertPathNameInternal("DATA/level1", false), identifier.serializedFileIndex);
    EXPECT_EQ(manager.InsertPathNameInternal("Data/Level2", false), -1);
    EXPECT_FALSE(manager.InstanceIDToSerializedObjectIdentifier(9998, identifier));
    EXPECT_EQ(identifier.serializedFileIndex, -1);
    EXPECT_EQ(manager.GetPathName(9998), "");
}

TEST_F(StoredObjects, StoredReferencesResolveRelativeToTheirFile)
{
    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    const int fileIndex = manager.InsertPathNameInternal("sharedassets0.assets", true);
    const int target = manager.LocalSerializedObjectIdentifierToInstanceIDInternal(fileIndex, 0, 12);
    EXPECT_GT(target, 0);
    EXPECT_EQ(manager.GetLocalFileID(target), 12);
    EXPECT_EQ(manager.GetPathName(target), "sharedassets0.assets");
    EXPECT_EQ(manager.LocalSerializedObjectIdentifierToInstanceIDInternal(fileIndex, 0, 0), 0);
    // A file ID the file does not list is a null reference.
    EXPECT_EQ(manager.LocalSerializedObjectIdentifierToInstanceIDInternal(fileIndex, 4, 12), 0);
    EXPECT_EQ(manager.LocalSerializedObjectIdentifierToInstanceIDInternal(fileIndex + 50, 0, 12), 0);
    manager.Unlock();
}

TEST_F(StoredObjects, DestroyingAPersistentObjectForgetsItsFileIdentity)
{
    PersistentManager& manager = GetPersistentManager();
    const int instanceID = manager.GetInstanceIDFromPathAndFileID("level2", 4);
    Object* object = Object::Produce(kMeshClassID, instanceID, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    object->SetIsPersistent(true);
    DestroySingleObject(object);
    EXPECT_EQ(manager.GetPathName(instanceID), "");
    EXPECT_FALSE(IsObjectAvailable(instanceID));
    // The identity is gone: the same (file, local ID) gets a new ID.
    EXPECT_NE(manager.GetInstanceIDFromPathAndFileID("level2", 4), instanceID);
}

TEST_F(StoredObjects, MakingAnObjectUnpersistentClearsItsFlagAndMapping)
{
    PersistentManager& manager = GetPersistentManager();
    const int instanceID = manager.GetInstanceIDFromPathAndFileID("level3", 8);
    Object* object = Object::Produce(kMeshClassID, instanceID, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    object->SetIsPersistent(true);
    DestroyWithoutLoadingButDontDestroyFromFile(instanceID);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(instanceID), nullptr);
    EXPECT_EQ(manager.GetPathName(instanceID), "");

    // An object in memory that is not persistent keeps whatever mapping its ID has.
    const int other = manager.GetInstanceIDFromPathAndFileID("level3", 9);
    Object* runtime = Object::Produce(kMeshClassID, other, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    manager.MakeObjectUnpersistent(other, kDestroyFromFile);
    EXPECT_EQ(manager.GetPathName(other), "level3");
    DestroySingleObject(runtime);
}

TEST(Remapper, ReservedBlockMapsIDsByArithmetic)
{
    Remapper remapper;
    const int file = 3;
    remapper.m_HighestID = 10000;
    remapper.m_BlockFirstID = 10002;
    remapper.m_BlockLastID = remapper.m_HighestID = 10022;
    remapper.m_BlockFileIndex = file;

    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(10008, identifier));
    EXPECT_EQ(identifier, SerializedObjectIdentifier(file, 3));
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(file, 7)), 10016);
    EXPECT_TRUE(remapper.m_IdentifierToInstanceID.empty());
    // Other files get IDs past the block.
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(1, 1)), 10024);

    remapper.m_BlockFirstID = remapper.m_BlockLastID = 0;
    remapper.m_BlockFileIndex = -1;
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(10008, identifier));
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(-1, 4)), 0);
}
