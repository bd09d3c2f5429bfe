// Tests of script and text assets loaded from a data file through the persistent manager: a
// script asset finds its class in the loaded assemblies, a text asset keeps its bytes exactly.
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

#include <cstdio>
#include <string>

namespace
{
// Writes small data files holding one script asset and one text asset, loads them back through the
// persistent manager and compares them with what went in. The first test repeats this for three
// mixes of byte order and type trees, and the second names a class that does not exist. Both
// finish by unloading the objects, then the stream, and then deleting the file.
const std::string kNotUtf8("h\xe9l\xff\x80o\0end", 10);

// Writes a script asset for the class at path ID 1 and a text asset holding kNotUtf8 at 2.
bool WriteAssetFile(const std::string& path, const DataFileOptions& options, const char* className)
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(kMonoScriptClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    script->Init(KorvaStr(className), KorvaStr("GameScripts"), KorvaStr("GameScripts.dll"));
    script->SetName(className);
    TextAsset* text = static_cast<TextAsset*>(Object::Produce(kTextAssetClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    text->SetName("notes");
    // The size is passed along because the text has a NUL after its sixth byte, where a plain C
    // string would end.
    text->SetScript(KorvaStr(kNotUtf8.data(), kNotUtf8.size()));

    DataFileBuilder builder(options);
    // The tests ask for these same path IDs, 1 for the script and 2 for the text, so the numbers
    // must change together.
    builder.AddObject(1, *script);
    builder.AddObject(2, *text);
    const bool written = builder.WriteToFile(path);
    // Destroyed only once the file is written, because the builder was given references to both
    // objects.
    DestroySingleObject(script);
    DestroySingleObject(text);
    return written;
}
}

TEST(ScriptAssetLoading, ScriptFindsItsClassAndTextKeepsItsBytes)
{
    const struct { const char* name; bool bigEndian; bool typeTrees; } cases[] = {
        { "little-endian with type trees", false, true },
        { "big-endian with type trees", true, true },
        { "little-endian without type trees", false, false },
    };
    PersistentManager& manager = GetPersistentManager();
    MonoClass* expected = MonoTestEnvironment::Manager().GetMonoClass("StartPlain", "GameScripts");
    // Checked before the loop: with a null here, a script that found no class would pass the
    // comparison below.
    ASSERT_NE(nullptr, expected);
    int index = 0;
    for (const auto& row : cases)
    {
        DataFileOptions options;
        options.bigEndian = row.bigEndian;
        options.typeTrees = row.typeTrees;
        // The running index gives each case a path of its own, so a later case is not looked up
        // under the path of an earlier one.
        const std::string pathText = testing::TempDir() + "ScriptAssetLoading_" + std::to_string(index++) + ".assets";
        ASSERT_TRUE(WriteAssetFile(pathText, options, "StartPlain")) << row.name;
        const KorvaStr path(pathText.c_str());

        const int scriptID = manager.GetInstanceIDFromPathAndFileID(path, 1);
        const int textID = manager.GetInstanceIDFromPathAndFileID(path, 2);
        MonoScript* script = dynamic_instanceID_cast<MonoScript*>(scriptID);
        ASSERT_NE(nullptr, script) << row.name;
        EXPECT_TRUE(script->IsPersistent()) << row.name;
        // The full name joins the namespace and class name, stored separately, with a dot.
        EXPECT_STREQ("GameScripts.StartPlain", script->GetScriptFullClassName().c_str()) << row.name;
        EXPECT_STREQ("GameScripts.dll", script->GetAssemblyName().c_str()) << row.name;
        EXPECT_EQ(expected, script->GetClass()) << row.name;
        EXPECT_NE(nullptr, script->FindMethod("Update")) << row.name;

        TextAsset* text = dynamic_instanceID_cast<TextAsset*>(textID);
        ASSERT_NE(nullptr, text) << row.name;
        EXPECT_STREQ("notes", text->GetName()) << row.name;
        // Compared with an explicit size, so the bytes after the NUL count too.
        EXPECT_EQ(kNotUtf8, std::string(text->GetScript().data(), text->GetScript().size())) << row.name;

        UnloadObject(script);
        UnloadObject(text);
        // The stream is closed before the file is removed, since Windows may refuse to delete an
        // open file.
        manager.UnloadStream(path);
        std::remove(pathText.c_str());
    }
}

TEST(ScriptAssetLoading, ScriptNamingAMissingClassLoadsWithoutOne)
{
    PersistentManager& manager = GetPersistentManager();
    const std::string pathText = testing::TempDir() + "ScriptAssetLoading_missing.assets";
    ASSERT_TRUE(WriteAssetFile(pathText, DataFileOptions(), "NoSuchScriptClass"));
    const KorvaStr path(pathText.c_str());
    MonoScript* script = dynamic_instanceID_cast<MonoScript*>(manager.GetInstanceIDFromPathAndFileID(path, 1));
    // The asset itself must still load; the missing class shows only in the null class and the
    // script type checked next.
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(nullptr, script->GetClass());
    EXPECT_EQ(kScriptTypeClassNotFound, script->GetScriptType());
    UnloadObject(script);
    manager.UnloadStream(path);
    std::remove(pathText.c_str());
}
