// Built-in resources found by name and exact class in a built "korva default resources" file,
// reached through the start-up's path remap: lookups before the table exists, one name under
// several classes, base classes, and rows whose object is missing or of another class.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// Shared by the tests of this program, so SetUp empties it before it installs the handler. A test
// that checks it sees its own messages only.
std::vector<std::string> gLines;
// Turns each message into text at once, because the va_list is valid only during the call.
bool CollectLine(LogType, const char* format, va_list args)
{
    gLines.push_back(VFormat(format, args));
    return false;
}

// Each test gets its own data folder and a fresh manager whose table is still empty. The test
// writes the resource file and decides itself when, or whether, to call InitializeAllResources.
class BuiltinResources : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        // The process ID and the test's name keep runs at the same time, and tests in one run, out
        // of each other's folders.
        m_Contents = testing::TempDir() + "BuiltinResources_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(CreateDirectory(m_Contents));
        ASSERT_TRUE(CreateDirectory(m_Contents + "/Resources"));
        gLines.clear();
        SetLogEntryHandler(&CollectLine);
        BuiltinResourceManager::StaticInitialize();
    }

    void TearDown() override
    {
        BuiltinResourceManager::StaticDestroy();
        SetLogEntryHandler(nullptr);
        // Goes by instance ID and not by pointer, because m_Loaded holds an ID once per successful
        // lookup. The font test records one object three times: the first pass destroys it, and
        // the later ones get null and skip it.
        for (int instanceID : m_Loaded)
        {
            if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
                DestroySingleObject(object);
        }
        ObjectRegistryFixture::TearDown();
        // Comes last, after the loaded objects and the manager that read from this folder are
        // gone.
        DeleteFileOrDirectory(m_Contents);
    }

    // The listed (path ID, class, name) objects in the file the start-up maps the path to.
    void WriteResourceFile(const std::vector<std::tuple<int, int, const char*> >& objects)
    {
        DataFileBuilder builder;
        std::vector<Object*> made;
        for (const auto& [pathID, classID, name] : objects)
        {
            // The cast relies on the caller listing classes derived from NamedObject, since
            // SetName is needed below.
            NamedObject* object = static_cast<NamedObject*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            ASSERT_NE(object, nullptr);
            object->SetName(name);
            builder.AddObject(pathID, *object);
            made.push_back(object);
        }
        ASSERT_TRUE(builder.WriteToFile(m_Contents + "/Resources/korva default resources"));
        // The originals go before any lookup, so an object that a test finds later was loaded from
        // the file and is not a leftover of the writing.
        for (Object* object : made)
            DestroySingleObject(object);
        AddPathRemapsForBuiltinResources(m_Contents);
    }

    // Tests look things up through here and not through the manager directly, so that TearDown can
    // destroy what was loaded. A null result is passed on and not recorded.
    Object* Lookup(int classID, const char* name)
    {
        Object* object = GetBuiltinResourceManager().GetResource(classID, name);
        if (object != nullptr)
            m_Loaded.push_back(object->GetInstanceID());
        return object;
    }

    std::string m_Contents;
    std::vector<int> m_Loaded;
};
}

TEST_F(BuiltinResources, BeforeTheTableIsFilledEveryLookupGivesNullSilently)
{
    // The file does hold objects for both lookups, so the nulls below come from the empty table
    // and not from missing data.
    WriteResourceFile({ { 10102, kFontClassID, "Arial" }, { 105, kShaderClassID, "Halo" } });
    EXPECT_FALSE(BuiltinResourceManager::AreResourcesInitialized());
    EXPECT_EQ(Lookup(kFontClassID, "Arial.ttf"), nullptr);
    EXPECT_EQ(Lookup(kShaderClassID, "Internal-Halo.shader"), nullptr);
    EXPECT_TRUE(gLines.empty());
}

TEST_F(BuiltinResources, TheTableHoldsEveryRowSortedByNameThenClass)
{
    // An empty file is enough: filling the table and reserving the IDs needs no objects in it.
    WriteResourceFile({});
    BuiltinResourceManager::InitializeAllResources();
    EXPECT_TRUE(BuiltinResourceManager::AreResourcesInitialized());
    const auto& rows = GetBuiltinResourceManager().GetResources();
    ASSERT_EQ(rows.size(), 69u);
    // Strict order between neighbours shows two things at once: the rows are sorted, and no (name,
    // class) pair occurs twice, since equal rows would fail the comparison.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_TRUE(rows[i - 1] < rows[i]) << rows[i - 1].name << " / " << rows[i].name;
    std::vector<int> instanceIDs;
    for (const auto& row : rows)
    {
        EXPECT_NE(row.classID, -1) << row.name;
        EXPECT_NE(row.instanceID, 0) << row.name;
        instanceIDs.push_back(row.instanceID);
    }
    // After sorting, equal IDs would be neighbours, and std::unique returns the old end only when
    // it removes nothing. So this passes only if no two rows share an instance ID.
    std::sort(instanceIDs.begin(), instanceIDs.end());
    EXPECT_EQ(std::unique(instanceIDs.begin(), instanceIDs.end()), instanceIDs.end());
    // Reserving IDs loads nothing.
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(rows[0].instanceID), nullptr);
    // The reference rows points into the manager destroyed here and must not be used below this
    // line.
    BuiltinResourceManager::StaticDestroy();
    EXPECT_FALSE(BuiltinResourceManager::AreResourcesInitialized());
    // TearDown calls StaticDestroy again, so the manager is put back to keep the calls paired.
    BuiltinResourceManager::StaticInitialize();
}

TEST_F(BuiltinResources, ResourcesAreFoundByNameAndExactClass)
{
    // The stored names differ from the names looked up: "Arial.ttf" as a font has to give the
    // object called "Arial font". That shows the row's path ID picks the object, and the object's
    // own name plays no part.
    WriteResourceFile({
        { 10100, kMaterialClassID, "Arial material" },
        { 10102, kFontClassID, "Arial font" },
        { 10103, kTexture2DClassID, "Arial texture" },
        { 10001, kTexture2DClassID, "Soft" },
        { 10202, kMeshClassID, "Cube" },
    });
    BuiltinResourceManager::InitializeAllResources();
    // A null in found means that the lookup must fail. The three "Arial.ttf" hits differ by class
    // alone, so a search by name only could not pass them.
    const struct
    {
        int classID;
        const char* name;
        const char* found;
    } cases[] = {
        { kFontClassID, "Arial.ttf", "Arial font" },
        { kMaterialClassID, "Arial.ttf", "Arial material" },
        { kTexture2DClassID, "Arial.ttf", "Arial texture" },
        { kMeshClassID, "Cube.fbx", "Cube" },
        { kTexture2DClassID, "Soft.psd", "Soft" },
        // A base class of the registered one, another class, an unknown name, another case.
        { kTextureClassID, "Soft.psd", nullptr },
        { kTextureClassID, "Arial.ttf", nullptr },
        { kMeshClassID, "Arial.ttf", nullptr },
        { kMeshClassID, "NoSuch.fbx", nullptr },
        { kMeshClassID, "cube.fbx", nullptr },
    };
    for (const auto& row : cases)
    {
        Object* object = Lookup(row.classID, row.name);
        if (row.found == nullptr)
            EXPECT_EQ(object, nullptr) << row.name;
        else
        {
            // ASSERT and not EXPECT, because the next line reads through the pointer.
            ASSERT_NE(object, nullptr) << row.name;
            EXPECT_STREQ(object->GetName(), row.found) << row.name;
        }
    }
    // Covers the misses above as well: a pair without a row gives null and logs nothing, unlike a
    // row whose object fails to load.
    EXPECT_TRUE(gLines.empty());
    // A second lookup finds the object already in memory.
    Object* font = Lookup(kFontClassID, "Arial.ttf");
    EXPECT_EQ(font, Lookup(kFontClassID, "Arial.ttf"));
}

TEST_F(BuiltinResources, ARowWhoseObjectIsMissingOrOfAnotherClassLogsEveryTime)
{
    // Path ID 10202 is the one the "Cube.fbx" mesh row points to, and here it holds a texture. The
    // object of "Sphere.fbx" is left out altogether. Both kinds of failure are thus in one file,
    // next to a cylinder that can be loaded.
    WriteResourceFile({ { 10202, kTexture2DClassID, "not a mesh" }, { 10206, kMeshClassID, "Cylinder" } });
    BuiltinResourceManager::InitializeAllResources();
    EXPECT_EQ(Lookup(kMeshClassID, "Sphere.fbx"), nullptr);
    // The repeat is deliberate input: a failed load is not remembered, so it is tried and logged
    // again, which is why the sphere's line is expected twice.
    EXPECT_EQ(Lookup(kMeshClassID, "Sphere.fbx"), nullptr);
    EXPECT_EQ(Lookup(kMeshClassID, "Cube.fbx"), nullptr);
    const std::vector<std::string> expected {
        "The resource Sphere.fbx could not be loaded from the resource file!",
        "The resource Sphere.fbx could not be loaded from the resource file!",
        "The resource Cube.fbx could not be loaded from the resource file!",
    };
    // The sizes must agree before the loop indexes gLines with positions of expected.
    ASSERT_EQ(gLines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(gLines[i].find(expected[i]), std::string::npos) << gLines[i];
    // After two failing rows, a good row of the same file still loads. It also shows a table name,
    // "New-Cylinder.fbx", that differs from the object's name.
    Object* cylinder = Lookup(kMeshClassID, "New-Cylinder.fbx");
    ASSERT_NE(cylinder, nullptr);
    EXPECT_STREQ(cylinder->GetName(), "Cylinder");
}
