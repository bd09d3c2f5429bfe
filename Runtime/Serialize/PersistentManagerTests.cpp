// Tests of the persistent manager's identities and files: instance IDs, paths, data files
// opened on demand from disk and from memory, references between files, the reserved ID block
// and the refusal of files it cannot serve.
#include "Runtime/Serialize/PersistentManager.h"

#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/PersistentManagerTestObjects.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/SerializedFile.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
// The typedefs give the two groups their suite names. StoredObjects needs no file on disk, because
// identities are plain entries in the manager's mapping; DataFiles adds the writing and removal of
// real files.
typedef ObjectRegistryFixture StoredObjects;
typedef DataFileFixture DataFiles;
}

// Stored objects take IDs from a counter that moves in steps of 2, so the first two are 2 and 4,
// whatever their local IDs. DoneLoadingManagers lifts the counter to 10000, which makes 10002 the
// next one.
TEST_F(StoredObjects, GetPositiveEvenIDsAndJumpAfterTheManagers)
{
    PersistentManager& manager = GetPersistentManager();
    EXPECT_EQ(manager.GetInstanceIDFromPathAndFileID("mainData", 1), 2);
    EXPECT_EQ(manager.GetInstanceIDFromPathAndFileID("mainData", 7), 4);
    // A (file, local ID) keeps its ID.
    EXPECT_EQ(manager.GetInstanceIDFromPathAndFileID("mainData", 1), 2);
    manager.DoneLoadingManagers();
    EXPECT_EQ(manager.GetInstanceIDFromPathAndFileID("level0", 1), 10002);
    // An ID of 0 asks Produce to pick one. Objects made at run time get negative IDs, so they
    // can't meet the positive ones of stored objects.
    Object* runtimeObject = Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    EXPECT_EQ(runtimeObject->GetInstanceID(), -10002);
    DestroySingleObject(runtimeObject);
}

// The 5001st ID is 2 * 5001 = 10002, already past the 10000 that DoneLoadingManagers jumps to. The
// jump may raise the counter but not lower it: going back to 10000 would give level0 the ID 10002,
// which mainData's last object holds.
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
    // The spelling that first introduced the path is the one reported, also after lookups with
    // other capitals.
    EXPECT_EQ(manager.GetPathName(first), "Data/Level1");
    EXPECT_EQ(manager.GetLocalFileID(first), 3);
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(manager.InstanceIDToSerializedObjectIdentifier(first, identifier));
    // With false as the second argument the path is only looked up: a known one answers its index,
    // an unknown one -1, and no entry is added.
    EXPECT_EQ(manager.InsertPathNameInternal("DATA/level1", false), identifier.serializedFileIndex);
    EXPECT_EQ(manager.InsertPathNameInternal("Data/Level2", false), -1);
    // 9998 was never handed out. The identifier still holds the index from the successful call
    // above, so the -1 shows that a failed lookup resets it and does not leave the old file in
    // place.
    EXPECT_FALSE(manager.InstanceIDToSerializedObjectIdentifier(9998, identifier));
    EXPECT_EQ(identifier.serializedFileIndex, -1);
    EXPECT_EQ(manager.GetPathName(9998), "");
}

TEST_F(StoredObjects, StoredReferencesResolveRelativeToTheirFile)
{
    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    const int fileIndex = manager.InsertPathNameInternal("sharedassets0.assets", true);
    // The middle argument is the file number as stored in a reference: 0 means the file that holds
    // the reference, higher numbers its external files. Local ID 0 is the null reference, whatever
    // the file.
    const int target = manager.LocalSerializedObjectIdentifierToInstanceIDInternal(fileIndex, 0, 12);
    EXPECT_GT(target, 0);
    EXPECT_EQ(manager.GetLocalFileID(target), 12);
    EXPECT_EQ(manager.GetPathName(target), "sharedassets0.assets");
    EXPECT_EQ(manager.LocalSerializedObjectIdentifierToInstanceIDInternal(fileIndex, 0, 0), 0);
    // A file ID the file does not list is a null reference.
    EXPECT_EQ(manager.LocalSerializedObjectIdentifierToInstanceIDInternal(fileIndex, 4, 12), 0);
    // An index far beyond the known paths must answer null too and not read past the path table.
    EXPECT_EQ(manager.LocalSerializedObjectIdentifierToInstanceIDInternal(fileIndex + 50, 0, 12), 0);
    manager.Unlock();
}

// No level2 file exists here; the identity is only the pair in the mapping. Destroying an object
// flagged persistent removes that pair, so a later request for local ID 4 is a first request again
// and draws a new ID from the counter.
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
    // Takes the object out of memory as well as out of the mapping, so the test has nothing left
    // to destroy for this ID.
    DestroyWithoutLoadingButDontDestroyFromFile(instanceID);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(instanceID), nullptr);
    EXPECT_EQ(manager.GetPathName(instanceID), "");

    // An object in memory that is not persistent keeps whatever mapping its ID has.
    const int other = manager.GetInstanceIDFromPathAndFileID("level3", 9);
    // This object is not flagged persistent, unlike the one above. MakeObjectUnpersistent then
    // leaves the mapping alone, even with kDestroyFromFile, and the object stays alive until the
    // test destroys it.
    Object* runtime = Object::Produce(kMeshClassID, other, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    manager.MakeObjectUnpersistent(other, kDestroyFromFile);
    EXPECT_EQ(manager.GetPathName(other), "level3");
    DestroySingleObject(runtime);
}

// While a block is reserved for a file, ID and local ID follow from each other: ID = first + 2 *
// local ID. Local ID 3 is 10002 + 6 = 10008 and local ID 7 is 10002 + 14 = 10016. The block from
// 10002 to 10022 covers local IDs 0 to 10, and its lookups add no entries, hence the mapped count
// of 0.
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
    EXPECT_EQ(remapper.GetMappedCount(), 0u);
    // Other files get IDs past the block.
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(1, 1)), 10024);

    // Clearing the block takes its IDs away at once, since no entries back them. The cleared file
    // index is -1, the same as in the invalid identifier below; matching on the index alone would
    // compute 0 + 2 * 4 = 8 where 0, no ID, is wanted.
    remapper.m_BlockFirstID = remapper.m_BlockLastID = 0;
    remapper.m_BlockFileIndex = -1;
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(10008, identifier));
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(-1, 4)), 0);
}

// Local IDs that the block can't hold fall back to the counter and get ordinary entries. Local ID
// 11 draws 10022 + 2 = 10024, which equals the arithmetic result only because it asks first; -1
// draws 10026 and the other file 10028. Inside the block only even distances count: 10005 lies 3
// above the start, and a halving that drops the remainder would wrongly answer local ID 1.
TEST(Remapper, BlockLookupsOutsideTheBlockDoNotCollide)
{
    Remapper remapper;
    remapper.m_HighestID = 10000;
    remapper.m_BlockFirstID = 10002;
    remapper.m_BlockLastID = remapper.m_HighestID = 10022;
    remapper.m_BlockFileIndex = 3;
    // By arithmetic these would be 10024 and 10000: IDs of other objects.
    const int beyond = remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(3, 11));
    const int negative = remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(3, -1));
    const int other = remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(1, 1));
    EXPECT_EQ(beyond, 10024);
    EXPECT_EQ(negative, 10026);
    EXPECT_EQ(other, 10028);
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(beyond, identifier));
    EXPECT_EQ(identifier, SerializedObjectIdentifier(3, 11));
    // Odd IDs inside the block belong to nothing.
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(10005, identifier));
}

// The limit minus 1 is 2147483646, the largest even 32-bit ID, and another step of 2 would
// overflow a signed integer. The request is answered with 0 instead. Asking twice shows that a
// refusal leaves nothing behind: no entry is stored, the counter stays, and the second call logs
// again.
TEST(Remapper, CounterAtTheLastIDAnswersNoIDInsteadOfOverflowing)
{
    Remapper remapper;
    // A block reserved up to the limit leaves the counter there.
    remapper.m_HighestID = std::numeric_limits<int32_t>::max() - 1;
    SerializeTest::LogCapture log;
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(1, 1)), 0);
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(1, 1)), 0);
    EXPECT_EQ(log.Count("No instance ID is left for object 1 of file 1"), 2);
    EXPECT_EQ(remapper.GetMappedCount(), 0u);
    EXPECT_EQ(remapper.m_HighestID, std::numeric_limits<int32_t>::max() - 1);
}

TEST(Remapper, AFilesIDsInARowGetWhatOneByOneLookupsGive)
{
    // IDs of the file and of its neighbours are there before; the lists run up over known and
    // new IDs with gaps, then back down and repeat, with a huge and a negative one; the second
    // list runs while the file has a block for its local IDs 0 to 3.
    const int file = 2;
    const std::vector<std::vector<int32_t> > lists { { 1, 2, 3, 4, 5, 9, 10, 100, 101, 7, 7, 3, -5, 200, 102, 2000000000 }, { 2, 3, 4, 150, 1, 5 } };
    // Both remappers go through the same history; one answers single lookups, the other the whole
    // list. Any difference in the results, the entries or the counter is then due to the list
    // version.
    Remapper expected;
    Remapper remapper;
    for (Remapper* r : { &expected, &remapper })
    {
        // The six known identifiers take 10002 to 10012. In the first list local ID 1 is new and
        // gets 10014, 2 gets 10016, 3 is known and keeps 10004, and 4 gets 10018. The repeated 7
        // must receive the ID that its first appearance drew.
        r->m_HighestID = 10000;
        for (const SerializedObjectIdentifier& known : { SerializedObjectIdentifier(1, 50), SerializedObjectIdentifier(file, 3),
                 SerializedObjectIdentifier(file, 5), SerializedObjectIdentifier(file, 9), SerializedObjectIdentifier(file, 100),
                 SerializedObjectIdentifier(3, 1) })
            r->GetOrGenerateMemoryID(known);
    }
    for (const std::vector<int32_t>& localIDs : lists)
    {
        std::vector<int32_t> oneByOne;
        for (int32_t localID : localIDs)
            oneByOne.push_back(expected.GetOrGenerateMemoryID(SerializedObjectIdentifier(file, localID)));
        // No lookup answers -7, as IDs here are positive or 0, so a slot that the call skips shows
        // up in the comparison.
        std::vector<int32_t> inARow(localIDs.size(), -7);
        remapper.GetOrGenerateMemoryIDs(file, localIDs.data(), inARow.data(), (int)localIDs.size());
        EXPECT_EQ(inARow, oneByOne);
        // Equal answers are not enough: a missing entry or a counter that is off would only show
        // in later lookups.
        EXPECT_EQ(remapper.m_InstanceIDToIdentifier, expected.m_InstanceIDToIdentifier);
        EXPECT_EQ(remapper.m_HighestID, expected.m_HighestID);
        for (Remapper* r : { &expected, &remapper })
        {
            // Runs after each list, so the first list is looked up without a block and the second
            // with one. The block starts just above the counter and the counter moves to its end,
            // which keeps counter IDs out of it: in the second list the new local ID 150 lies
            // outside the block and draws an ID above it.
            r->m_BlockFirstID = r->m_HighestID + 2;
            r->m_BlockLastID = r->m_HighestID = r->m_BlockFirstID + 2 * 3;
            r->m_BlockFileIndex = file;
        }
    }

    // A file index of -1 has to write 0 to the slots; leaving them untouched would show as -7.
    std::vector<int32_t> none(2, -7);
    remapper.GetOrGenerateMemoryIDs(-1, lists[0].data(), none.data(), 2);
    EXPECT_EQ(none, (std::vector<int32_t> { 0, 0 }));
}

// The local IDs mix small neighbours with a distant and a negative one, and both kinds must be
// found and removed. They draw 10002 to 10010, and the other file's object 10012. Removing local
// IDs 2 and 900000 takes away 10004 and 10008 in both directions.
TEST(Remapper, RemovedIDsLeaveBothDirectionsAndTheFileListsTheRest)
{
    Remapper remapper;
    remapper.m_HighestID = 10000;
    const int file = 4;
    std::vector<int32_t> ids;
    for (int32_t localID : { 1, 2, 3, 900000, -4 })
        ids.push_back(remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(file, localID)));
    const int32_t other = remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(file + 1, 2));
    remapper.Remove(ids[1]);
    remapper.Remove(ids[3]);
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(ids[1], identifier));
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(ids[3], identifier));
    InstanceIDSet atPath;
    remapper.GetAllIDsAtPath(file, atPath);
    EXPECT_EQ(atPath, (InstanceIDSet { ids[0], ids[2], ids[4] }));
    // A removed identifier gets a new ID when asked again.
    const int32_t again = remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(file, 2));
    // The counter does not go back for freed IDs: local ID 2 now gets 10014 and not its former
    // 10004, so an old ID held somewhere can't come to mean a different object.
    EXPECT_GT(again, other);

    InstanceIDVector removed;
    remapper.RemoveCompletePathID(file, removed);
    // The removed IDs come in the order of their local IDs -4, 1, 2, 3, which is not the order of
    // the instance IDs: 10010, 10002, 10014, 10006.
    EXPECT_EQ(removed, (InstanceIDVector { ids[4], ids[0], again, ids[2] }));
    EXPECT_EQ(remapper.GetMappedCount(), 1u);
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(other, identifier));
    EXPECT_EQ(identifier, SerializedObjectIdentifier(file + 1, 2));
    // Emptied first, so that what is in the set afterwards was added by this call.
    atPath.clear();
    remapper.GetAllIDsAtPath(file, atPath);
    EXPECT_TRUE(atPath.empty());
}

// Remapped paths are compared without regard to case, so the second call names the same entry and
// the first target stays. To change a target, remove it with an empty string first and then set
// the new one.
TEST_F(StoredObjects, PathRemapKeepsTheFirstTargetAndEmptyRemoves)
{
    PersistentManager& manager = GetPersistentManager();
    manager.SetPathRemap("Library/korva default resources", "/data/first");
    manager.SetPathRemap("library/KORVA default resources", "/data/second");
    EXPECT_EQ(manager.RemapToAbsolutePath("LIBRARY/korva default resources"), "/data/first");
    manager.SetPathRemap("library/korva default resources", "");
    EXPECT_EQ(manager.RemapToAbsolutePath("/abs/other"), "/abs/other");
    // Checks only that the first target is gone; what the path resolves to without a remap is left
    // open.
    EXPECT_NE(manager.RemapToAbsolutePath("library/korva default resources"), "/data/first");
}

TEST_F(DataFiles, ObjectsLoadByInstanceIDAndByPathAndLocalID)
{
    const std::string pathText = WriteAssets("level.assets", { 1, 2, 7 });
    const KorvaStr path(pathText.c_str());
    PersistentManager& manager = GetPersistentManager();

    std::vector<int32_t> localIDs;
    // Listing the local IDs opens the file on demand, which is why it counts as loaded in the next
    // check although no object has been read.
    manager.GetAllFileIDs(path, localIDs);
    EXPECT_EQ(localIDs, (std::vector<int32_t> { 1, 2, 7 }));
    EXPECT_TRUE(manager.IsStreamLoaded(path));
    EXPECT_EQ(manager.GetClassIDFromPathAndFileID(path, 7), LoadedAsset::kClassID);
    EXPECT_EQ(manager.GetClassIDFromPathAndFileID(path, 3), -1);

    // Asking for an instance ID only makes a mapping and reads nothing. It works for local ID 3 as
    // well, which the file does not have; IsObjectAvailable is what consults the file and tells
    // the two apart.
    const int instanceID = manager.GetInstanceIDFromPathAndFileID(path, 7);
    EXPECT_EQ(manager.GetSerializedClassID(instanceID), LoadedAsset::kClassID);
    EXPECT_TRUE(manager.IsObjectAvailable(instanceID));
    EXPECT_FALSE(manager.IsObjectAvailable(manager.GetInstanceIDFromPathAndFileID(path, 3)));
    LoadedAsset* asset = Loaded(instanceID);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 70);
    EXPECT_TRUE(asset->IsPersistent());
    EXPECT_EQ(LoadedAsset::AwakeModes(), std::vector<int> { kAwakeLoadedFromDisk });
    // Loaded once: a second dereference finds the registered object.
    EXPECT_EQ(Loaded(instanceID), asset);
    EXPECT_EQ(LoadedAsset::AwakeLog().size(), 1u);

    InstanceIDSet loaded;
    manager.GetLoadedInstanceIDsAtPath(path, loaded);
    EXPECT_EQ(loaded, InstanceIDSet { instanceID });
    // The count is 3 with a single object in memory, so it must not be taken for the number of
    // loaded objects.
    EXPECT_EQ(manager.CountInstanceIDsAtPath(path), 3);
}

// TempPath only makes up a name, so nothing exists at this path. The mapping still hands out an
// ID, and the questions that need the file answer null, -1 or false.
// IsObjectAvailableDontCheckActualFile goes by the mapping alone and says true.
TEST_F(DataFiles, MissingFileAnswersAsUnmapped)
{
    PersistentManager& manager = GetPersistentManager();
    const KorvaStr path(TempPath("missing.assets").c_str());
    std::vector<int32_t> localIDs;
    manager.GetAllFileIDs(path, localIDs);
    EXPECT_TRUE(localIDs.empty());
    const int instanceID = manager.GetInstanceIDFromPathAndFileID(path, 1);
    EXPECT_EQ(Object::IDToPointer(instanceID), nullptr);
    EXPECT_EQ(manager.GetSerializedClassID(instanceID), -1);
    EXPECT_FALSE(manager.IsObjectAvailable(instanceID));
    EXPECT_TRUE(manager.IsObjectAvailableDontCheckActualFile(instanceID));
    EXPECT_TRUE(manager.IsFileEmpty(path));
    // The result is an error code: 1 for a file that can't be loaded, 0 for success.
    EXPECT_EQ(manager.LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, true, nullptr), 1);
}

TEST_F(DataFiles, ReferencesResolveBetweenTwoFiles)
{
    const std::string sharedPath = WriteAssets("shared.assets", { 4 });
    DataFileBuilder builder;
    builder.AddExternal(sharedPath);
    // 999 is a placeholder that exists only while building. MapInstanceID tells the builder to
    // store it as file 1, local ID 4, where file 1 is the first external and 0 would be the level
    // file itself. Loading turns that pair into the ID that the manager gives the shared object.
    const int32_t kStoredTarget = 999;
    builder.MapInstanceID(kStoredTarget, 1, 4);
    LoadedAsset asset(kMemBaseObject, kCreateWithoutLock);
    asset.m_Value = 5;
    asset.m_Target = PPtr<Object>(kStoredTarget);
    builder.AddValue(1, LoadedAsset::kClassID, "LoadedAsset", asset);
    const std::string levelPath = TempPath("level.assets");
    ASSERT_TRUE(builder.WriteToFile(levelPath));

    PersistentManager& manager = GetPersistentManager();
    LoadedAsset* level = Loaded(manager.GetInstanceIDFromPathAndFileID(levelPath.c_str(), 1));
    ASSERT_NE(level, nullptr);
    const int sharedID = manager.GetInstanceIDFromPathAndFileID(sharedPath.c_str(), 4);
    EXPECT_EQ(level->m_Target.GetInstanceID(), sharedID);
    // Dereferencing the ID is what loads the shared object; its value is its path ID 4 times 10.
    LoadedAsset* shared = Loaded(level->m_Target.GetInstanceID());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->m_Value, 40);

    // Writing relative to the level file: its own objects are file 0, the shared file is 1, and
    // a file it does not list yet becomes its second external reference.
    const int otherID = manager.GetInstanceIDFromPathAndFileID("other.assets", 3);
    manager.Lock();
    SerializedObjectIdentifier levelIdentifier;
    ASSERT_TRUE(manager.InstanceIDToSerializedObjectIdentifier(level->GetInstanceID(), levelIdentifier));
    // The pushed file is the one that the conversions below are relative to: file number 0 means
    // this file and IsInstanceIDFromCurrentFileInternal compares with it. The push is undone by
    // the pop before the lock is released.
    manager.PushReadingFileInternal(levelIdentifier.serializedFileIndex);
    LocalSerializedObjectIdentifier local;
    manager.InstanceIDToLocalSerializedObjectIdentifierInternal(sharedID, local);
    EXPECT_EQ(local.localSerializedFileIndex, 1);
    EXPECT_EQ(local.localIdentifierInFile, 4);
    manager.InstanceIDToLocalSerializedObjectIdentifierInternal(level->GetInstanceID(), local);
    EXPECT_EQ(local.localSerializedFileIndex, 0);
    manager.InstanceIDToLocalSerializedObjectIdentifierInternal(otherID, local);
    EXPECT_EQ(local.localSerializedFileIndex, 2);
    // Depends on the conversion just above: it added other.assets to the level file's externals,
    // and without that file number 2 would answer null.
    EXPECT_EQ(manager.LocalSerializedObjectIdentifierToInstanceIDInternal(levelIdentifier.serializedFileIndex, 2, 3), otherID);
    EXPECT_TRUE(manager.IsInstanceIDFromCurrentFileInternal(level->GetInstanceID()));
    EXPECT_FALSE(manager.IsInstanceIDFromCurrentFileInternal(sharedID));
    manager.PopReadingFileInternal();
    manager.Unlock();
}

TEST_F(DataFiles, UnloadedFileReopensForItsObjects)
{
    const std::string pathText = WriteAssets("level.assets", { 1, 2 });
    const KorvaStr path(pathText.c_str());
    PersistentManager& manager = GetPersistentManager();
    ASSERT_NE(Loaded(manager.GetInstanceIDFromPathAndFileID(path, 1)), nullptr);
    // Closes the file but keeps its path and identities, so the next object that is asked for
    // opens it again from disk.
    manager.UnloadStream(path);
    EXPECT_FALSE(manager.IsStreamLoaded(path));
    LoadedAsset* second = Loaded(manager.GetInstanceIDFromPathAndFileID(path, 2));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Value, 20);
    EXPECT_TRUE(manager.IsStreamLoaded(path));
}

TEST_F(DataFiles, MemoryAndCachedFilesOverAnOpenEntryAreRefused)
{
    DataFileBuilder builder;
    AddAssets(builder, { 3 });
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(builder.Build(bytes));
    // The stream is passed as an array of block pointers; here the whole file is one block.
    uint8_t* blocks[] = { bytes.data() };
    const std::string cachedPath = WriteAssets("cached.assets", { 3 });
    const std::string diskPath = WriteAssets("disk.assets", { 1 });
    PersistentManager& manager = GetPersistentManager();

    ASSERT_TRUE(manager.LoadMemoryBlockStream("bundle/level", blocks, 0, (int)bytes.size(), nullptr));
    EXPECT_TRUE(manager.HasMemoryOrCachedSerializedFile("bundle/level"));
    const int instanceID = manager.GetInstanceIDFromPathAndFileID("bundle/level", 3);
    ASSERT_NE(Loaded(instanceID), nullptr);
    {
        SerializeTest::LogCapture log;
        // A path that is already open can't be opened a second time, whether from memory or from a
        // cached file. Each refusal logs once, which makes the 2 below.
        EXPECT_FALSE(manager.LoadMemoryBlockStream("bundle/level", blocks, 0, (int)bytes.size(), nullptr));
        EXPECT_FALSE(manager.LoadCachedFile("bundle/level", cachedPath.c_str()));
        EXPECT_EQ(log.Count("Tryng to load a stream which is already loaded."), 2);
    }
    // The open file still serves its objects.
    EXPECT_TRUE(manager.IsObjectAvailable(instanceID));

    EXPECT_FALSE(manager.LoadCachedFile("cache/missing", TempPath("nothing").c_str()));
    ASSERT_TRUE(manager.LoadCachedFile("cache/level", cachedPath.c_str()));
    EXPECT_TRUE(manager.HasMemoryOrCachedSerializedFile("cache/level"));
    EXPECT_FALSE(manager.LoadExternalStream("cache/level", cachedPath.c_str(), 0, 0));

    // Opens a plain disk file beside the memory and the cached one. Of the three,
    // UnloadNonDirtyStreams closes only this one, hence 1 unloaded and 2 still loaded. The stream
    // made from memory has no file at its path to be opened from again.
    ASSERT_NE(Loaded(manager.GetInstanceIDFromPathAndFileID(diskPath.c_str(), 1)), nullptr);
    {
        SerializeTest::LogCapture log;
        manager.UnloadNonDirtyStreams();
        EXPECT_EQ(log.Count("Unloading 1 Unused Serialized files (Serialized files now loaded: 2 / Dirty serialized files: 0)"), 1);
    }
    EXPECT_FALSE(manager.IsStreamLoaded(diskPath.c_str()));
    EXPECT_TRUE(manager.IsStreamLoaded("bundle/level"));

    manager.UnloadStream("bundle/level");
    EXPECT_FALSE(manager.HasMemoryOrCachedSerializedFile("bundle/level"));
    // Closes streams opened with LoadCachedFile too, not just those made from memory blocks.
    manager.UnloadMemoryStreams();
    EXPECT_FALSE(manager.IsStreamLoaded("cache/level"));
    EXPECT_FALSE(manager.HasMemoryOrCachedSerializedFile("cache/level"));
}

TEST_F(DataFiles, ReservedBlockGivesTheFileContiguousIDsForTheLoadOnly)
{
    const std::string pathText = WriteAssets("level.assets", { 1, 2, 5 });
    const KorvaStr path(pathText.c_str());
    PersistentManager& manager = GetPersistentManager();
    // Puts the counter at 10000, so the block starts at 10002 and local IDs 1, 2 and 5 get 10002 +
    // 2, + 4 and + 10. The unused local IDs 3 and 4 still take up 10008 and 10010.
    manager.DoneLoadingManagers();
    std::vector<int32_t> localIDs = { 1, 2, 5 };
    std::vector<int32_t> instanceIDs(3, 0);
    // The local IDs go in and the matching instance IDs come out in the same order, 3 of each. The
    // objects are handed to the main thread only by the integration below.
    ASSERT_EQ(manager.LoadFileCompletelyThreaded(path, localIDs.data(), instanceIDs.data(), 3, true, nullptr), 0);
    EXPECT_EQ(instanceIDs, (std::vector<int32_t> { 10004, 10006, 10012 }));
    manager.IntegrateAllThreadedObjects();
    LoadedAsset* asset = Loaded(10012);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 50);
    EXPECT_FALSE(asset->IsPersistent());
    // The block is gone: its IDs name no file, and new IDs continue above it.
    EXPECT_EQ(manager.GetPathName(10012), "");
    // The block ended at its largest local ID, 5, with 10012, and the counter goes on from there.
    EXPECT_EQ(manager.GetInstanceIDFromPathAndFileID("next.assets", 1), 10014);
}

// A path ID that the file must be refused for. The name serves as the file's name and as the
// message when a check fails.
struct RefusedPathIDCase
{
    const char* name;
    int64_t pathID;
};

TEST_F(DataFiles, PathIDsOutsideTheBlockArithmeticRefuseTheFile)
{
    // An ID in the block is its start plus twice the path ID. For -4 that lies 8 below the start,
    // among IDs of other objects. 0x7FFFFF00 is 2147483392, which fits 32 bits, but its double
    // does not.
    const RefusedPathIDCase cases[] = {
        { "negative", -4 },
        { "past the instance-ID range", 0x7FFFFF00 },
    };
    for (const RefusedPathIDCase& refused : cases)
    {
        const std::string path = WriteAssets(refused.name, { 1, refused.pathID });
        PersistentManager& manager = GetPersistentManager();
        // Each probe needs a local ID not used before, or the manager would answer the old ID and
        // say nothing about the counter. The number of files written grows by one per case, so the
        // pairs are 1 and 101, then 2 and 102. A difference of exactly 2 means that the refused
        // load took no IDs in between.
        const int before = manager.GetInstanceIDFromPathAndFileID("probe", (int32_t)m_Written.size());
        SerializeTest::LogCapture log;
        EXPECT_EQ(manager.LoadFileCompletelyThreaded(path.c_str(), nullptr, nullptr, -1, true, nullptr), 1) << refused.name;
        EXPECT_EQ(log.Count("the file is not loaded"), 1) << refused.name;
        EXPECT_FALSE(manager.HasThreadedObjectsToIntegrate()) << refused.name;
        // Nothing was reserved.
        EXPECT_EQ(manager.GetInstanceIDFromPathAndFileID("probe", 100 + (int32_t)m_Written.size()), before + 2) << refused.name;
    }
}

TEST_F(DataFiles, ReloadFromDiskRereadsAStoredObjectOnly)
{
    const std::string path = WriteAssets("level.assets", { 2 });
    PersistentManager& manager = GetPersistentManager();
    LoadedAsset* asset = Loaded(manager.GetInstanceIDFromPathAndFileID(path.c_str(), 2));
    ASSERT_NE(asset, nullptr);
    // The changed value exists only in memory, so getting 20 back shows that the object itself was
    // read again from the file.
    asset->m_Value = -1;
    EXPECT_TRUE(manager.ReloadFromDisk(asset));
    EXPECT_EQ(asset->m_Value, 20);

    // Has no file identity to reload from and is refused with a message. The test leaves it alive;
    // the fixture's TearDown unloads the LoadedAsset objects it finds.
    Object* runtime = Object::Produce(LoadedAsset::kClassID, 0, kMemBaseObject, kCreateOnMainThread);
    SerializeTest::LogCapture log;
    EXPECT_FALSE(manager.ReloadFromDisk(runtime));
    EXPECT_EQ(log.Count("Trying to reload asset from disk that is not stored on disk"), 1);
}
