// The resource manager: lookups by lower-cased path and type, folder loads, game objects and
// their components, dependency preloading with cycles, and the stored form read back through
// the persistent manager with its dependency table sorted.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/File/File.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// Gives each test an empty manager, a file path of its own and a list of instance IDs reserved for
// stored objects. WriteStoredAssets fills that list, IsLoaded reads it by index, and TearDown uses
// it to destroy whatever the test caused to be loaded.
class ResourceManagerFixture : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        m_Manager = Make<ResourceManager>(kResourceManagerClassID);
        // The process ID and the test's name keep test runs going on at the same time from writing
        // to the same file.
        m_Path = testing::TempDir() + "ResourceManager_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name() + ".assets";
    }

    void TearDown() override
    {
        // Objects read from the file are destroyed before the base fixture is torn down and the
        // file deleted. IDs that were reserved but not loaded give null here and are skipped.
        for (int id : m_StoredIDs)
        {
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroySingleObject(object);
        }
        GameObjectFixture::TearDown();
        DeleteFileOrDirectory(m_Path);
    }

    // A text asset named for its path ID at each path ID, written to the test's file; nothing is
    // loaded, the instance IDs are reserved.
    void WriteStoredAssets(int count)
    {
        DataFileBuilder builder;
        std::vector<Object*> made;
        for (int pathID = 1; pathID <= count; ++pathID)
        {
            // Produced directly and destroyed again once the file is written, so that an object
            // found later under a stored ID must have come from the file.
            TextAsset* text = static_cast<TextAsset*>(Object::Produce(kTextAssetClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            text->SetName(("stored " + std::to_string(pathID)).c_str());
            builder.AddObject(pathID, *text);
            made.push_back(text);
        }
        ASSERT_TRUE(builder.WriteToFile(m_Path));
        for (Object* object : made)
            DestroySingleObject(object);
        // IDs are added in path ID order, so index 0 stands for path ID 1, the asset named "stored
        // 1".
        for (int pathID = 1; pathID <= count; ++pathID)
            m_StoredIDs.push_back(GetPersistentManager().GetInstanceIDFromPathAndFileID(m_Path.c_str(), pathID));
    }

    // Takes the index into m_StoredIDs, which is one less than the path ID. The lookup only asks
    // what is in memory and does not load, so checking cannot change the result.
    bool IsLoaded(int storedIndex) const { return Object::IDToPointerNoThreadCheck(m_StoredIDs[(size_t)storedIndex]) != nullptr; }

    Object* MakeNamed(int classID, const char* name)
    {
        NamedObject* object = Make<NamedObject>(classID);
        object->SetName(name);
        return object;
    }

    // Copies the names into strings, so that a whole result list can be compared, order included,
    // in one expectation.
    static std::vector<std::string> Names(const dynamic_array<Object*>& objects)
    {
        std::vector<std::string> names;
        for (Object* object : objects)
            names.push_back(object->GetName());
        return names;
    }

    ResourceManager* m_Manager = nullptr;
    std::string m_Path;
    std::vector<int> m_StoredIDs;
};

// Works from bare instance IDs, so a test can name objects that are not loaded or do not exist at
// all.
ResourceManager::Dependency MakeDependency(int object, std::vector<int> dependencies)
{
    ResourceManager::Dependency dependency;
    dependency.m_Object.SetInstanceID(object);
    for (int id : dependencies)
    {
        PPtr<Object> reference;
        reference.SetInstanceID(id);
        dependency.m_Dependencies.push_back(reference);
    }
    return dependency;
}
}

// Only the query is lower-cased. "Textures/Villain" was stored with capitals, so no query can
// reach it: even the exact spelling is looked up as "textures/villain". The other rows that find
// nothing show that extensions, backslashes and leading spaces are compared as they stand, and
// that an empty path matches no entry in Load.
TEST_F(ResourceManagerFixture, LoadLowerCasesTheQueryAndComparesStoredPathsUnchanged)
{
    m_Manager->AddResource("textures/hero", MakeNamed(kTextAssetClassID, "hero"));
    m_Manager->AddResource("Textures/Villain", MakeNamed(kTextAssetClassID, "villain"));
    const ResourceClassFilter anyObject(kObjectClassID);
    const struct
    {
        const char* query;
        const char* found;
    } cases[] = {
        { "Textures/Hero", "hero" },
        { "textures/hero", "hero" },
        { "TEXTURES/HERO", "hero" },
        { "textures/hero.png", nullptr },
        { "textures\\hero", nullptr },
        { " textures/hero", nullptr },
        { "Textures/Villain", nullptr },
        { "textures/villain", nullptr },
        { "", nullptr },
    };
    for (const auto& row : cases)
    {
        Object* object = m_Manager->Load(row.query, anyObject);
        if (row.found == nullptr)
            EXPECT_EQ(object, nullptr) << row.query;
        else
        {
            ASSERT_NE(object, nullptr) << row.query;
            EXPECT_STREQ(object->GetName(), row.found) << row.query;
        }
    }
}

// Three entries share one path, and a multimap keeps equal keys in the order they were inserted.
// The texture request passes over the text asset and stops at the first of two textures, while the
// base Object class takes the very first entry. A type that none of them fits gives null.
TEST_F(ResourceManagerFixture, LoadGivesTheFirstEntryOfThePathThatFitsTheType)
{
    m_Manager->AddResource("icons/play", MakeNamed(kTextAssetClassID, "play text"));
    m_Manager->AddResource("icons/play", MakeNamed(kTexture2DClassID, "play texture"));
    m_Manager->AddResource("icons/play", MakeNamed(kTexture2DClassID, "second texture"));
    EXPECT_STREQ(m_Manager->Load("icons/play", ResourceClassFilter(kTexture2DClassID))->GetName(), "play texture");
    EXPECT_STREQ(m_Manager->Load("icons/play", ResourceClassFilter(kTextAssetClassID))->GetName(), "play text");
    EXPECT_STREQ(m_Manager->Load("icons/play", ResourceClassFilter(kObjectClassID))->GetName(), "play text");
    EXPECT_EQ(m_Manager->Load("icons/play", ResourceClassFilter(kGameObjectClassID)), nullptr);
}

// The entries are added out of order, so the expected lists show the map's ordering and not the
// order of insertion. "a/bc" begins with the characters of "a/b" but lies outside that folder.
// With a trailing slash the entry "a/b" itself drops out, and an empty folder takes everything.
TEST_F(ResourceManagerFixture, LoadAllTakesTheFolderAndItsContentsInPathOrder)
{
    m_Manager->AddResource("a/bc", MakeNamed(kTextAssetClassID, "a/bc"));
    m_Manager->AddResource("a/b/c", MakeNamed(kTextAssetClassID, "a/b/c"));
    m_Manager->AddResource("z", MakeNamed(kTextAssetClassID, "z"));
    m_Manager->AddResource("a/b", MakeNamed(kTextAssetClassID, "a/b"));
    m_Manager->AddResource("a/b/d", MakeNamed(kTexture2DClassID, "a/b/d"));
    const struct
    {
        const char* folder;
        int classID;
        std::vector<std::string> found;
    } cases[] = {
        { "a/b", kObjectClassID, { "a/b", "a/b/c", "a/b/d" } },
        { "A/B", kObjectClassID, { "a/b", "a/b/c", "a/b/d" } },
        { "a/b/", kObjectClassID, { "a/b/c", "a/b/d" } },
        { "a/b", kTexture2DClassID, { "a/b/d" } },
        { "", kObjectClassID, { "a/b", "a/b/c", "a/b/d", "a/bc", "z" } },
        { "a/x", kObjectClassID, {} },
    };
    for (const auto& row : cases)
    {
        // A new array for each row, since LoadAll appends to what it is given.
        dynamic_array<Object*> found(kMemTempAlloc);
        m_Manager->LoadAll(row.folder, ResourceClassFilter(row.classID), found);
        EXPECT_EQ(Names(found), row.found) << row.folder;
    }
}

// The same two game objects are asked for by component class and by game object class. The first
// request gives the probe component itself and leaves out the object that has none; the second
// gives both game objects.
TEST_F(ResourceManagerFixture, GameObjectsGiveTheirComponentOfTheTypeOrNothing)
{
    Korva::GameObject* withProbe = MakeGameObject("with probe");
    Korva::Component* probe = AddNew(*withProbe, ProbeComponent::kTestClassID);
    Korva::GameObject* without = MakeGameObject("without");
    m_Manager->AddResource("prefabs/one", withProbe);
    m_Manager->AddResource("prefabs/two", without);

    dynamic_array<Object*> components(kMemTempAlloc);
    m_Manager->LoadAll("prefabs", ResourceClassFilter(ProbeComponent::kTestClassID), components);
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(components[0], probe);

    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    m_Manager->LoadAll("prefabs", ResourceClassFilter(kGameObjectClassID), gameObjects);
    EXPECT_EQ(Names(gameObjects), (std::vector<std::string> { "with probe", "without" }));
    EXPECT_EQ(m_Manager->Load("prefabs/two", ResourceClassFilter(ProbeComponent::kTestClassID)), nullptr);
}

TEST_F(ResourceManagerFixture, PreloadingFollowsDependenciesThroughCyclesAndPassesOverMissingOnes)
{
    WriteStoredAssets(5);
    const int a = m_StoredIDs[0], b = m_StoredIDs[1], c = m_StoredIDs[2];
    // a needs b; b needs a (a cycle), an ID without a stored object, and c; c needs nothing
    // recorded; d is listed by nothing.
    const int missing = 2000000000;
    // The entry for b is added before the one for a, so AddDependency has to put them in ID order
    // itself, whichever of the two IDs is smaller.
    m_Manager->AddDependency(MakeDependency(b, { a, missing, c }));
    m_Manager->AddDependency(MakeDependency(a, { b }));

    // The walk enters a, reads b and enters it. There it reads a, which is already visited and not
    // entered again, tries the missing ID without stopping, and reads c, which has no entry of its
    // own.
    m_Manager->PreloadDependencies(a);
    EXPECT_TRUE(IsLoaded(1));
    EXPECT_TRUE(IsLoaded(2));
    // The resource itself is its caller's to load; it is listed by b, so the cycle loads it.
    EXPECT_TRUE(IsLoaded(0));
    // The last two stored assets are in no dependency list, so they must stay unloaded.
    EXPECT_FALSE(IsLoaded(3));
    EXPECT_FALSE(IsLoaded(4));
}

// The path entry holds only an instance ID, and nothing is in memory when Load is called. Load
// therefore has to bring in the first asset from the file and then the third, its recorded
// dependency. The second is in the same file but not listed, and must stay unloaded.
TEST_F(ResourceManagerFixture, LoadReadsTheStoredObjectAndItsDependencies)
{
    WriteStoredAssets(3);
    PPtr<Object> resource;
    resource.SetInstanceID(m_StoredIDs[0]);
    m_Manager->AddResource("notes/first", resource);
    m_Manager->AddDependency(MakeDependency(m_StoredIDs[0], { m_StoredIDs[2] }));

    Object* loaded = m_Manager->Load("Notes/First", ResourceClassFilter(kTextAssetClassID));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "stored 1");
    EXPECT_TRUE(IsLoaded(2));
    EXPECT_FALSE(IsLoaded(1));
}

TEST_F(ResourceManagerFixture, StoredManagerKeepsEveryPairAndSortsItsDependencyTable)
{
    DataFileBuilder builder;
    std::vector<Object*> made;
    for (int pathID = 1; pathID <= 3; ++pathID)
    {
        TextAsset* text = static_cast<TextAsset*>(Object::Produce(kTextAssetClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        text->SetName(("stored " + std::to_string(pathID)).c_str());
        builder.AddObject(pathID, *text);
        made.push_back(text);
    }
    {
        ResourceManager* stored = Make<ResourceManager>(kResourceManagerClassID);
        // The third asset is stored under the shared path before the first, so the order read back
        // can be told apart from path ID order.
        stored->AddResource("pair/path", made[2]);
        stored->AddResource("pair/path", made[0]);
        stored->AddResource("Upper/Case", made[1]);
        // Stored against instance-ID order: the reader sorts.
        stored->AddDependency(MakeDependency(made[2]->GetInstanceID(), { made[0]->GetInstanceID() }));
        stored->AddDependency(MakeDependency(made[0]->GetInstanceID(), { made[1]->GetInstanceID(), made[2]->GetInstanceID() }));
        // The manager goes into the same file as the assets it refers to, under path ID 10, clear
        // of their 1 to 3.
        builder.AddObject(10, *stored);
    }
    ASSERT_TRUE(builder.WriteToFile(m_Path));
    for (Object* object : made)
        DestroySingleObject(object);

    for (int pathID = 1; pathID <= 3; ++pathID)
        m_StoredIDs.push_back(GetPersistentManager().GetInstanceIDFromPathAndFileID(m_Path.c_str(), pathID));
    const int managerID = GetPersistentManager().GetInstanceIDFromPathAndFileID(m_Path.c_str(), 10);
    // Added to the list as index 3, so that TearDown also destroys the manager read from the file.
    m_StoredIDs.push_back(managerID);
    ResourceManager* read = dynamic_instanceID_cast<ResourceManager*>(managerID);
    ASSERT_NE(read, nullptr);

    std::vector<int> pathEntries;
    const ResourceManager::Range range = read->GetPathRange("PAIR/PATH");
    for (auto entry = range.first; entry != range.second; ++entry)
        pathEntries.push_back(entry->second.GetInstanceID());
    // Both entries of the shared path survive, in the order they were added: path ID 3, then path
    // ID 1.
    EXPECT_EQ(pathEntries, (std::vector<int> { m_StoredIDs[2], m_StoredIDs[0] }));
    // Two equal iterators make an empty range: the path was stored as "Upper/Case", and reading
    // does not lower-case it.
    EXPECT_EQ(read->GetPathRange("upper/case").first, read->GetPathRange("upper/case").second);

    const ResourceManager::DependencyContainer& dependencies = read->GetDependentAssets();
    ASSERT_EQ(dependencies.size(), 2u);
    EXPECT_LT(dependencies[0].m_Object.GetInstanceID(), dependencies[1].m_Object.GetInstanceID());
    // The smaller ID is worked out here, so the test does not assume that instance IDs rise with
    // path IDs.
    const int firstID = m_StoredIDs[0] < m_StoredIDs[2] ? m_StoredIDs[0] : m_StoredIDs[2];
    EXPECT_EQ(dependencies[0].m_Object.GetInstanceID(), firstID);

    // The first asset's entry lists the second and the third, and the third's entry leads back to
    // the first, so the walk has to find both entries in the sorted table and stop at the cycle.
    read->PreloadDependencies(m_StoredIDs[0]);
    EXPECT_TRUE(IsLoaded(1));
    EXPECT_TRUE(IsLoaded(2));
    read->ClearDependencyInfo();
    EXPECT_TRUE(read->GetDependentAssets().empty());
}
