// Tests of the shader name registry: lookups by name and by names of earlier releases, which of
// several shaders of one name wins, the stored form, and the resolver of the shader build.
#include "Runtime/Shaders/ScriptMapper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/TintcraftParser.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// Builds small shaders on top of the shared fixture. The tests look them up through the fixture's
// registry without adding them by hand, so making a shader already registers it under the name in
// its text.
class ScriptMapperTest : public ShaderAssetFixture
{
protected:
    // The name goes between quotes in the shader text unescaped, so it must not contain a quote
    // itself. Leading blanks and slashes are kept.
    Shader* Named(const char* name) { return NewShader(std::string("Shader \"") + name + "\" { SubShader { Pass { } } }"); }
};

TEST_F(ScriptMapperTest, OldNamesAreRetriedUnderTheirCurrentNames)
{
    Shader* specular = Named("Specular");
    Shader* lightmapped = Named("Legacy Shaders/Lightmapped/Specular");
    Shader* glossy = Named("Glossy Shader");
    // The rows cover an old name with its blank, a current name, an old name with a path, and
    // "Lightmapped/Specular", which looks current but is an old name too. "Glossy" lacks the blank
    // and " glossy" differs in case, so neither is in the table, and the empty name matches
    // nothing.
    const struct
    {
        const char* asked;
        Shader* found;
    } cases[] = {
        { " Glossy", specular },
        { "Specular", specular },
        { "Lightmapped/Glossy", lightmapped },
        { "Lightmapped/Specular", lightmapped },
        { "Glossy", nullptr },
        { " glossy", nullptr },
        { "Glossy Shader", glossy },
        { "", nullptr },
    };
    for (const auto& row : cases)
        EXPECT_EQ(registry->FindShader(KorvaStr(row.asked)), row.found) << "'" << row.asked << "'";
    // A current name is never looked up in the table again.
    EXPECT_EQ(FindCurrentNameOfOldShaderName("Lightmapped/Glossy"), std::string("Legacy Shaders/Lightmapped/Specular"));
    EXPECT_EQ(FindCurrentNameOfOldShaderName("Legacy Shaders/Lightmapped/Specular"), nullptr);
}

TEST_F(ScriptMapperTest, OfShadersSharingANameTheLaterWinsUnlessHiddenAndUnsaved)
{
    Shader* first = Named("Shared");
    Shader* second = Named("Shared");
    // Both carry no hide flags at this point, so the later registration wins.
    EXPECT_EQ(registry->FindShader(KorvaStr("Shared")), second);
    second->SetHideFlags(13);
    EXPECT_EQ(registry->FindShader(KorvaStr("Shared")), first);
    // Flag 1 is just one of the bits in 13, so the second shader wins again.
    second->SetHideFlags(1);
    EXPECT_EQ(registry->FindShader(KorvaStr("Shared")), second) << "only all of the hide-and-don't-save flags hold it back";

    // Registering again renames; removing leaves the other.
    registry->AddBuiltinShader(KorvaStr("Renamed"), PPtr<Shader>(second));
    // The second shader left "Shared" when it was added as "Renamed", so the first is the only one
    // there.
    EXPECT_EQ(registry->FindShader(KorvaStr("Shared")), first);
    EXPECT_EQ(registry->FindShader(KorvaStr("Renamed")), second);
    // A map of its own, apart from the registry, shows the return value of Remove: true while a
    // pair exists, false on the repeat.
    NameToObjectMap map;
    map.Add(KorvaStr("A"), PPtr<Shader>(first));
    EXPECT_TRUE(map.Remove(PPtr<Shader>(first)));
    EXPECT_FALSE(map.Remove(PPtr<Shader>(first)));
    EXPECT_EQ(map.Find(KorvaStr("A")), nullptr);
}

// Writes two shaders and the registry to a data file, reads the registry back and looks a shader
// up in it. Only the by-shader half is stored, so a hit proves that reading ran Rebuild.
TEST_F(ScriptMapperTest, AReadRegistryFindsItsShadersByName)
{
    Shader* diffuse = Named("Diffuse");
    Shader* decal = Named("Decal");
    DataFileBuilder builder;
    builder.AddObject(1, *diffuse);
    builder.AddObject(2, *decal);
    builder.AddObject(3, *registry);
    const std::string pathText = testing::TempDir() + "ScriptMapperTest_registry.assets";
    ASSERT_TRUE(builder.WriteToFile(pathText));
    const KorvaStr path(pathText.c_str());
    // File ID 3 is the registry written above; its references lead to the shaders stored under 1
    // and 2.
    ScriptMapper* read = dynamic_instanceID_cast<ScriptMapper*>(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 3));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetShaders().GetObjectToName().size(), 2u);
    // The old name needs both the rebuilt map and the retry under "Diffuse" to succeed.
    Shader* found = read->FindShader(KorvaStr(" Diffuse"));
    ASSERT_NE(found, nullptr) << "the by-name half is rebuilt after reading";
    EXPECT_NE(found, diffuse) << "the stored reference names the file's shader";
    EXPECT_STREQ(found->GetName(), "Diffuse");
    EXPECT_TRUE(read->ShouldIgnoreInGarbageDependencyTracking());
    // The copy that was read and its stream are released before the file is deleted.
    DestroySingleObject(read);
    GetPersistentManager().UnloadStream(path);
    std::remove(pathText.c_str());
}

TEST_F(ScriptMapperTest, TheBuildResolverKeepsItsDependencyListAndTheLastParsedName)
{
    Shader* diffuse = Named("Diffuse");
    ShaderDependencyList dependencies;
    // The first call appends the shader; the second, by its old name, finds it in the list
    // already.
    EXPECT_EQ(FindTintcraftShader("Diffuse", dependencies, false), diffuse);
    EXPECT_EQ(FindTintcraftShader(" Diffuse", dependencies, false), diffuse);
    ASSERT_EQ(dependencies.size(), 1u) << "appended once";

    // With the stored list only the list counts, old names included.
    Shader* unlisted = Named("Unlisted");
    // "Unlisted" is in the registry, yet the lookup is confined to the list and must fail without
    // adding to it.
    EXPECT_EQ(FindTintcraftShader("Unlisted", dependencies, true), nullptr);
    EXPECT_EQ(FindTintcraftShader(" Diffuse", dependencies, true), diffuse);
    EXPECT_EQ(dependencies.size(), 1u);
    (void)unlisted;

    // A shader whose text waits is parsed when it is found; the caller's name survives that.
    Shader* waiting = WaitingShader("Waiting", "Shader \"Waiting\" { SubShader { Pass { } } }");
    EXPECT_TRUE(waiting->NeedsParsing());
    // A marker that no shader text contains, so a parse that leaked its name would show.
    Tintcraft::g_LastParsedShaderName = "Caller";
    EXPECT_EQ(FindTintcraftShader("Waiting", dependencies, false), waiting);
    EXPECT_FALSE(waiting->NeedsParsing());
    EXPECT_TRUE(waiting->IsSupported());
    EXPECT_EQ(Tintcraft::g_LastParsedShaderName, "Caller");

    // Without a registry nothing resolves.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    EXPECT_EQ(FindTintcraftShader("Diffuse", dependencies, false), nullptr);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, registry);
}
}
