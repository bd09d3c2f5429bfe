// The asset bundle object: its stored form read back from a data file, loads by lower-cased
// name and class (several entries of one name, a game object giving its component), the main
// asset, unloading with and without destroying the loaded objects, and refused preload ranges.
#include "Runtime/Misc/AssetBundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/LevelLoadingTestFixture.h"
#include "Runtime/Serialize/FileStream.h"
#include "Runtime/Serialize/KorvaWebStream.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tools/DataFolderBuilder/AssetBundleWriter.h"
#include "Tools/DataFolderBuilder/StreamFileWriter.h"

namespace
{
// Writes small bundle data files, reads them back through the persistent manager and checks the
// bundle's index, its loads and its unloading. A typical test calls WriteBundleFile, then
// LoadBundle, and compares the result with StoredID of a path ID, because the instance IDs used
// while writing need not be the ones the loaded objects carry. The version 1 layout has its own
// writer struct, and the last test registers the blocks of a decoded web stream in place of a file
// on disk.
const char* const kBundlePath = "bundle.assets";

// Objects are told apart by their path ID in bundle.assets. The values 1 to 3 differ from the path
// IDs 2 to 4 by one, so a check that mixes up the two fails.
class AssetBundleTest : public LoadingFixture
{
protected:
    // bundle.assets: the bundle at 1, assets of values 1 to 3 at 2 to 4, a game object at 10
    // with its transform at 11 and a referencing component at 12.
    void WriteBundleFile(int preloadIndexOfHero = 0)
    {
        DataFileBuilder builder;
        int assetIDs[3];
        for (int i = 0; i < 3; ++i)
        {
            // The asset lives only long enough to be written. Mapping its instance ID to path ID 2
            // + i lets the bundle, written later, refer to it: i = 0 gives value 1 at path ID 2, i
            // = 2 gives value 3 at path ID 4.
            LoadedAsset* asset = static_cast<LoadedAsset*>(Produce(LoadedAsset::kClassID));
            asset->m_Value = i + 1;
            assetIDs[i] = asset->GetInstanceID();
            builder.MapInstanceID(asset->GetInstanceID(), 0, 2 + i);
            builder.AddObject(2 + i, *asset);
            // Only the ID is kept. The references in the bundle are made from IDs, and the later
            // load checks need the object to come from the file.
            DestroySingleObject(asset);
        }
        AddSceneRoot(builder, 10, "Hero", 0, 2);
        // These IDs serve as references only: mapped to path IDs 10 to 12, they let the preload
        // table and the container name the hero's objects, which this method never holds as
        // pointers.
        const int heroID = NextStandInID(), transformID = NextStandInID(), componentID = NextStandInID();
        builder.MapInstanceID(heroID, 0, 10);
        builder.MapInstanceID(transformID, 0, 11);
        builder.MapInstanceID(componentID, 0, 12);

        AssetBundle* bundle = static_cast<AssetBundle*>(Produce(kAssetBundleClassID));
        bundle->SetName("heroes");
        // The order fixes the ranges used below: indices 0 to 2 are the hero's three objects,
        // index 3 is the asset at path ID 2.
        for (int id : { heroID, transformID, componentID, assetIDs[0] })
            bundle->m_PreloadTable.push_back(PPtr<Object>(id));
        // With the default index 0 the range covers entries 0 to 2 of the four. Index 2 with size
        // 3 would end at 5, past the table, which is how a test gets a refused bundle.
        bundle->m_Container.insert({ "hero", Info(preloadIndexOfHero, 3, heroID) });
        bundle->m_Container.insert({ "textures/hero", Info(3, 1, assetIDs[1]) });
        // A multimap inserts an equal key after those already there, so path ID 3 stays ahead of
        // path ID 4 and a load of one object gives value 2.
        bundle->m_Container.insert({ "textures/hero", Info(3, 0, assetIDs[2]) });
        bundle->m_Container.insert({ "Textures/Shouted", Info(3, 0, assetIDs[0]) });
        // Instance ID 0 makes a null reference: the name is found but there is nothing to load.
        bundle->m_Container.insert({ "missing", Info(0, 0, 0) });
        // The main asset is at path ID 3 while its range names the asset at path ID 2, so a test
        // can tell the preload from the load of the main asset itself.
        bundle->m_MainAsset = Info(3, 1, assetIDs[1]);
        AssetBundleScriptInfo script;
        script.className = "Hero";
        script.nameSpace = "Game";
        script.assemblyName = "GameScripts.dll";
        script.hash = 0xC0FFEE;
        bundle->m_ScriptCompatibility.push_back(script);
        bundle->m_ClassCompatibility.push_back({ 1, 0x1234u });
        builder.AddObject(1, *bundle);
        DestroySingleObject(bundle);
        // On failure this assert leaves only this method. The calling test goes on to its own
        // check of the loaded bundle.
        ASSERT_TRUE(builder.WriteToFile(kBundlePath));
    }

    static AssetBundle::AssetInfo Info(int index, int size, int instanceID)
    {
        AssetBundle::AssetInfo info;
        info.preloadIndex = index;
        info.preloadSize = size;
        info.asset = PPtr<Object>(instanceID);
        return info;
    }

    // Gives the instance ID that stands for a path ID of the file without loading the object,
    // which IsLoaded depends on.
    int StoredID(int pathID) { return GetPersistentManager().GetInstanceIDFromPathAndFileID(kBundlePath, pathID); }

    // The cast reads the object from the file when it is not in memory yet, so this call is what
    // runs AssetBundle::Transfer on the stored bytes.
    AssetBundle* LoadBundle() { return dynamic_instanceID_cast<AssetBundle*>(StoredID(1)); }

    // Looks among the objects in memory only. A cast as in LoadBundle would load the object and
    // make the answer true by asking.
    bool IsLoaded(int pathID) { return Object::IDToPointerNoThreadCheck(StoredID(pathID)) != nullptr; }

    // Gives -1 for null and for an object of another class. The stored values are positive, so -1
    // cannot be mistaken for one.
    int ValueOf(Object* object)
    {
        LoadedAsset* asset = object != nullptr ? dynamic_instanceID_cast<LoadedAsset*>(object->GetInstanceID()) : nullptr;
        return asset != nullptr ? asset->m_Value : -1;
    }
};
}

namespace
{
// The first stored form: names with plain references and the main asset as a reference.
struct VersionOneBundle
{
    // Must match what AssetBundle reads for version 1: the base class's name, then the container,
    // then the main asset. The version written here is what sends the reader into
    // TransferOldContainer.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
    }

    KorvaStr m_Name = "old";
    std::multimap<KorvaStr, PPtr<Object> > m_Container;
    PPtr<Object> m_MainAsset;
};
}

// The old form has no preload table, so the conversion gives each entry the default range of index
// 0 and size 0. Two entries with the same name and asset show that duplicates survive the
// conversion.
TEST_F(AssetBundleTest, VersionOneBundleLoadsWithEmptyPreloadRanges)
{
    DataFileBuilder builder;
    LoadedAsset* asset = static_cast<LoadedAsset*>(Produce(LoadedAsset::kClassID));
    asset->m_Value = 5;
    builder.MapInstanceID(asset->GetInstanceID(), 0, 2);
    builder.AddObject(2, *asset);
    VersionOneBundle old;
    old.m_Container.insert({ "rock", PPtr<Object>(asset->GetInstanceID()) });
    old.m_Container.insert({ "rock", PPtr<Object>(asset->GetInstanceID()) });
    old.m_MainAsset = PPtr<Object>(asset->GetInstanceID());
    // The struct is stored under the bundle's class ID, so loading path ID 1 makes a real
    // AssetBundle out of the old layout.
    builder.AddValue(1, kAssetBundleClassID, "AssetBundle", old);
    DestroySingleObject(asset);
    ASSERT_TRUE(builder.WriteToFile(kBundlePath));

    AssetBundle* bundle = LoadBundle();
    ASSERT_NE(nullptr, bundle);
    EXPECT_STREQ("old", bundle->GetName());
    // Transfer zeroes this field before it branches on the version, and the old layout stores no
    // value for it. TestAssetBundleCompatibility refuses a bundle with 0 here.
    EXPECT_EQ(0u, bundle->m_RuntimeCompatibility);
    EXPECT_TRUE(bundle->m_PreloadTable.empty());
    ASSERT_EQ(2u, bundle->m_Container.size());
    for (const auto& entry : bundle->m_Container)
    {
        EXPECT_EQ(0, entry.second.preloadIndex);
        EXPECT_EQ(0, entry.second.preloadSize);
        EXPECT_EQ(StoredID(2), entry.second.asset.GetInstanceID());
    }
    EXPECT_EQ(StoredID(2), bundle->m_MainAsset.asset.GetInstanceID());
    // The query is lower-cased to \"rock\" before the lookup, so it matches the stored name.
    EXPECT_EQ(5, ValueOf(LoadNamedObjectFromAssetBundle(*bundle, "Rock", AssetBundleClassFilter(LoadedAsset::kClassID))));
}

TEST_F(AssetBundleTest, StoredFormReadsBackEveryField)
{
    WriteBundleFile();
    AssetBundle* bundle = LoadBundle();
    ASSERT_NE(nullptr, bundle);
    EXPECT_STREQ("heroes", bundle->GetName());
    // WriteBundleFile does not set this field, so 1 is what a newly made bundle holds. Reading
    // zeroes the field first, so the 1 seen here came from the file.
    EXPECT_EQ(1u, bundle->m_RuntimeCompatibility);
    ASSERT_EQ(4u, bundle->m_PreloadTable.size());
    // The references were written from other instance IDs. Comparing with StoredID checks that
    // they were stored as path IDs and turned back into the IDs of this file.
    EXPECT_EQ(StoredID(10), bundle->m_PreloadTable[0].GetInstanceID());
    EXPECT_EQ(StoredID(2), bundle->m_PreloadTable[3].GetInstanceID());
    ASSERT_EQ(5u, bundle->m_Container.size());
    // Two entries under one name keep their stored order; a stored capital stays.
    const AssetBundle::range textures = bundle->m_Container.equal_range("textures/hero");
    ASSERT_EQ(2, std::distance(textures.first, textures.second));
    EXPECT_EQ(StoredID(3), textures.first->second.asset.GetInstanceID());
    EXPECT_EQ(StoredID(4), std::next(textures.first)->second.asset.GetInstanceID());
    EXPECT_EQ(1u, bundle->m_Container.count("Textures/Shouted"));
    EXPECT_EQ(3, bundle->m_MainAsset.preloadIndex);
    EXPECT_EQ(1, bundle->m_MainAsset.preloadSize);
    EXPECT_EQ(StoredID(3), bundle->m_MainAsset.asset.GetInstanceID());
    ASSERT_EQ(1u, bundle->m_ScriptCompatibility.size());
    EXPECT_STREQ("GameScripts.dll", bundle->m_ScriptCompatibility[0].assemblyName.c_str());
    EXPECT_EQ(0xC0FFEEu, bundle->m_ScriptCompatibility[0].hash);
    ASSERT_EQ(1u, bundle->m_ClassCompatibility.size());
    EXPECT_EQ(0x1234u, bundle->m_ClassCompatibility[0].second);
    EXPECT_EQ(4, bundle->GetHideFlags());
}

// Pins names, types and order of the stored fields. A field added, moved or renamed in
// AssetBundle::Transfer changes the tree and has to be matched here, along with the version.
TEST_F(AssetBundleTest, TypeTreeListsTheFieldsInStoredOrderAtVersion3)
{
    AssetBundle* bundle = static_cast<AssetBundle*>(Produce(kAssetBundleClassID));
    TypeTree tree;
    GenerateTypeTree(*bundle, &tree);
    DestroySingleObject(bundle);
    EXPECT_STREQ("Base", tree.m_Name.c_str());
    EXPECT_STREQ("AssetBundle", tree.m_Type.c_str());
    EXPECT_EQ(3, tree.m_Version);
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    const std::vector<std::string> expected = { "m_Name:string", "m_PreloadTable:vector", "m_Container:map", "m_MainAsset:AssetInfo",
        "m_ScriptCompatibility:vector", "m_ClassCompatibility:vector", "m_RuntimeCompatibility:unsigned int" };
    EXPECT_EQ(expected, fields);
    // Child 3 is m_MainAsset, after the name, the preload table and the container. Within it child
    // 2 is the reference, after the two range numbers.
    const TypeTree& mainAsset = *std::next(tree.m_Children.begin(), 3);
    const TypeTree& asset = *std::next(mainAsset.m_Children.begin(), 2);
    EXPECT_STREQ("asset", asset.m_Name.c_str());
    EXPECT_STREQ("PPtr<Object>", asset.m_Type.c_str());
}

TEST_F(AssetBundleTest, LoadFindsLowerCasedNamesOfTheClass)
{
    WriteBundleFile();
    AssetBundle* bundle = LoadBundle();
    ASSERT_NE(nullptr, bundle);
    // A value of -1 means that the query must give no LoadedAsset.
    struct Row { const char* name; int classID; int value; };
    const Row rows[] = {
        { "textures/hero", LoadedAsset::kClassID, 2 },
        { "Textures/Hero", LoadedAsset::kClassID, 2 },
        // Stored with a capital: found by no query.
        { "Textures/Shouted", LoadedAsset::kClassID, -1 },
        { "textures/shouted", LoadedAsset::kClassID, -1 },
        { "missing", kObjectClassID, -1 },
        { "villain", kObjectClassID, -1 },
    };
    for (const Row& row : rows)
    {
        const AssetBundleClassFilter filter(row.classID);
        // The loading function and the bundle's own GetImpl must agree on each row. The row's name
        // is printed so that a failure can be traced to its query.
        EXPECT_EQ(row.value, ValueOf(LoadNamedObjectFromAssetBundle(*bundle, row.name, filter))) << row.name;
        EXPECT_EQ(row.value, ValueOf(bundle->GetImpl(row.classID, row.name))) << row.name;
    }
}

TEST_F(AssetBundleTest, GameObjectEntryGivesItsComponentAndBoth)
{
    WriteBundleFile();
    AssetBundle* bundle = LoadBundle();
    ASSERT_NE(nullptr, bundle);
    // The entry \"hero\" refers to the game object at path ID 10, which is not of the class asked
    // for, so the result is its component of that class at path ID 12.
    Object* component = LoadNamedObjectFromAssetBundle(*bundle, "HERO", AssetBundleClassFilter(ReferencingComponent::kTestClassID));
    ASSERT_NE(nullptr, component);
    EXPECT_EQ(StoredID(12), component->GetInstanceID());
    // The preload range of the entry was touched: the game object's transform is in memory.
    EXPECT_TRUE(IsLoaded(11));

    AssetBundleObjects all(kMemTempAlloc);
    // Five entries give five objects by chance: \"missing\" adds none and \"hero\" adds two. The
    // component at path ID 12 is left out because only the first matching component is taken.
    LoadAllFromAssetBundle(*bundle, AssetBundleClassFilter(kObjectClassID), all);
    std::vector<int> ids;
    for (Object* object : all)
        ids.push_back(object->GetInstanceID());
    // Name order: "Textures/Shouted" (capital first), "hero" (object and its first component,
    // the transform), "missing" gives nothing, then both "textures/hero" entries.
    const std::vector<int> expected = { StoredID(2), StoredID(10), StoredID(11), StoredID(3), StoredID(4) };
    EXPECT_EQ(expected, ids);
}

TEST_F(AssetBundleTest, MainAssetLoadsWithItsPreloadRange)
{
    WriteBundleFile();
    AssetBundle* bundle = LoadBundle();
    ASSERT_NE(nullptr, bundle);
    // Without this check the later one would prove nothing, as the asset could have been in memory
    // before the main asset was loaded.
    EXPECT_FALSE(IsLoaded(2));
    EXPECT_EQ(2, ValueOf(LoadMainObjectFromAssetBundle(*bundle)));
    EXPECT_TRUE(IsLoaded(2)) << "the main asset's preload range";
    // A null main asset is a valid state: the load then gives null, although the range is still
    // set.
    bundle->m_MainAsset.asset = PPtr<Object>();
    EXPECT_EQ(nullptr, LoadMainObjectFromAssetBundle(*bundle));
}

TEST_F(AssetBundleTest, UnloadWithoutTheFlagKeepsLoadedAssetsAndWithItDestroysThem)
{
    for (bool destroy : { false, true })
    {
        WriteBundleFile();
        AssetBundle* bundle = LoadBundle();
        ASSERT_NE(nullptr, bundle);
        // The ID is copied now, because the bundle object is gone after the unload and can be
        // looked up only by number.
        const int bundleID = bundle->GetInstanceID();
        Object* asset = LoadNamedObjectFromAssetBundle(*bundle, "textures/hero", AssetBundleClassFilter(LoadedAsset::kClassID));
        ASSERT_NE(nullptr, asset);
        const int assetID = asset->GetInstanceID();
        // The list tells the unload which data files to close. From SetUncompressedFiles on the
        // bundle owns it, so the test must not free it.
        UncompressedFileList* files = KORVA_NEW(UncompressedFileList, kMemFile)();
        UncompressedFileInfo file;
        file.fileName = kBundlePath;
        files->push_back(file);
        bundle->SetUncompressedFiles(files);
        UnloadAssetBundle(*bundle, destroy);
        EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(bundleID)) << destroy;
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded(kBundlePath)) << destroy;
        Object* kept = Object::IDToPointerNoThreadCheck(assetID);
        // The two sides must agree: with the flag the asset has to be gone, without it the asset
        // has to be in memory still.
        EXPECT_EQ(destroy, kept == nullptr) << destroy;
        if (kept != nullptr)
        {
            EXPECT_EQ(2, ValueOf(kept));
            SerializedObjectIdentifier identifier;
            EXPECT_FALSE(GetPersistentManager().InstanceIDToSerializedObjectIdentifier(assetID, identifier)) << "cut loose from its file";
            // The kept asset belongs to no file any more, so no later unload would destroy it. It
            // is removed here before the second round.
            DestroySingleObject(kept);
        }
    }
}

// A bundle made in code has no stream, cache record or file list, so there is nothing to close.
// The unload then logs and leaves the object alive, even with the destroy flag, and the test
// destroys it itself.
TEST_F(AssetBundleTest, UnloadWithoutSourcesLogsAndKeepsTheBundle)
{
    AssetBundle* bundle = static_cast<AssetBundle*>(Produce(kAssetBundleClassID));
    UnloadAssetBundle(*bundle, true);
    EXPECT_TRUE(Logged("Resource file has already been unloaded."));
    EXPECT_EQ(bundle, Object::IDToPointerNoThreadCheck(bundle->GetInstanceID()));
    DestroySingleObject(bundle);
}

// The hero's range is index 2 and size 3, which ends at 5 in a table of 4. The bundle object still
// loads, but its index is emptied and its runtime compatibility is 0.
TEST_F(AssetBundleTest, PreloadRangeOutsideTheTableRefusesTheBundle)
{
    WriteBundleFile(2);
    AssetBundle* bundle = LoadBundle();
    ASSERT_NE(nullptr, bundle);
    EXPECT_TRUE(Logged("AssetBundle 'heroes' is refused"));
    EXPECT_EQ(0u, bundle->m_RuntimeCompatibility);
    EXPECT_TRUE(bundle->m_Container.empty());
    EXPECT_TRUE(bundle->m_PreloadTable.empty());
    EXPECT_EQ(nullptr, LoadMainObjectFromAssetBundle(*bundle));
}

// Does by hand what ExtractAssetBundle does for a stream: find the data file in the decoded
// stream, register its blocks and give the bundle the stream. Both forms of the stream file must
// behave alike.
TEST_F(AssetBundleTest, BundleFromAStreamLoadsInPlaceAndUnloadsTheStreamsFiles)
{
    const char* const cabName = "CAB-heroes";
    for (bool compressed : { true, false })
    {
        // The bundle's data file: two assets, the second loaded with the first.
        const std::vector<uint8_t> dataFile = BundleDataFile(7);

        StreamFileDescription description;
        description.compressed = compressed;
        description.files.push_back({ cabName, dataFile });
        std::vector<uint8_t> file;
        ASSERT_TRUE(WriteStreamFile(description, file));
        KorvaWebStream* stream = KORVA_NEW(KorvaWebStream, kMemFile)(nullptr, 0, 0);
        // This is the test's own reference, which keeps the stream alive until the bundle has
        // taken one.
        stream->Retain();
        stream->FeedDownloadData(file.data(), file.size(), true);
        // Decoding may still be running on another thread. The file stream is looked at only after
        // this wait.
        stream->WaitForThreadDecompression();
        ASSERT_TRUE(stream->IsReadyToPlay()) << stream->GetError().c_str();

        FileStreamEntry entry;
        ASSERT_TRUE(stream->GetFileStream()->Find(cabName, entry));
        ASSERT_TRUE(GetPersistentManager().LoadMemoryBlockStream(cabName, entry.blocks, (int)entry.start, (int)entry.end, cabName));
        AssetBundle* bundle = dynamic_instanceID_cast<AssetBundle*>(GetPersistentManager().GetInstanceIDFromPathAndFileID(cabName, 1));
        ASSERT_NE(nullptr, bundle) << compressed;
        // The data file is read in place from the stream's blocks, so the bundle must hold its
        // reference before the test releases its own.
        bundle->SetSourceStream(stream);
        stream->Release();
        ASSERT_EQ(2u, bundle->m_Container.size());
        // The container is sorted by name, so its first entry need not be the first stored object:
        // here it refers to path ID 3.
        EXPECT_EQ(GetPersistentManager().GetInstanceIDFromPathAndFileID(cabName, 3), bundle->m_Container.begin()->second.asset.GetInstanceID());

        Object* shield = LoadNamedObjectFromAssetBundle(*bundle, "shield", AssetBundleClassFilter(LoadedAsset::kClassID));
        EXPECT_EQ(8, ValueOf(shield)) << compressed;
        EXPECT_EQ(8, ValueOf(LoadMainObjectFromAssetBundle(*bundle))) << compressed;
        // Neither load above asked for path ID 2. It is in memory because it is in the preload
        // range of the asset that was loaded.
        const int swordID = GetPersistentManager().GetInstanceIDFromPathAndFileID(cabName, 2);
        EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(swordID)) << "preloaded with the shield";

        const size_t liveStreams = KorvaWebStream::GetLiveStreamCount();
        UnloadAssetBundle(*bundle, true);
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded(cabName)) << compressed;
        EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(swordID)) << compressed;
        EXPECT_LE(KorvaWebStream::GetLiveStreamCount(), liveStreams) << "the bundle's reference was the last";
    }
}
