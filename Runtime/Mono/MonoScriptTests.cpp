// Tests of script assets and the script registry: naming, the stored form and its older
// assembly identifiers, waking and the method cache, registry searches with stale entries,
// and assets made at run time for a class.
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ObjectTransferTestUtility.h"

#include <string>
#include <vector>

using namespace ObjectTransferTest;

namespace
{
// Makes an asset that has its three names but is not woken: it has no class or method cache until
// one of the awake calls. The caller destroys it with DestroySingleObject.
MonoScript* MakeScript(const char* className, const char* namespaze = "GameScripts", const char* assembly = "GameScripts.dll")
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(kMonoScriptClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    script->Init(KorvaStr(className), KorvaStr(namespaze), KorvaStr(assembly));
    return script;
}

MonoClass* ScriptGameClass(const char* name)
{
    return MonoTestEnvironment::Manager().GetMonoClass(name, "GameScripts");
}
}

TEST(MonoScript, FullClassNameJoinsNamespaceAndClass)
{
    MonoScript* inNamespace = MakeScript("Hero", "Game");
    // With an empty namespace the full name must be the class name alone, without a leading dot.
    MonoScript* global = MakeScript("Hero", "");
    EXPECT_STREQ("Game.Hero", inNamespace->GetScriptFullClassName().c_str());
    EXPECT_STREQ("Hero", global->GetScriptFullClassName().c_str());
    EXPECT_STREQ("Hero", inNamespace->GetScriptClassName().c_str());
    EXPECT_STREQ("Game", inNamespace->GetNameSpace().c_str());
    DestroySingleObject(inNamespace);
    DestroySingleObject(global);
}

TEST(MonoScript, OldAssemblyIdentifiersAreConverted)
{
    const struct { const char* identifier; const char* assembly; const char* namespaze; } cases[] = {
        { "Korva Engine Special", "KorvaEngine.dll", "KorvaEngine" },
        { "Korva Editor Special", "KorvaEditor.dll", "KorvaEditor" },
        { "CSharp", "Assembly - CSharp.dll", "Kept" },
    };
    for (const auto& row : cases)
    {
        KorvaStr assembly;
        // Filled beforehand to show which identifiers replace the namespace: the two special ones
        // overwrite it, while "CSharp" changes only the assembly and leaves "Kept" in place.
        KorvaStr namespaze("Kept");
        MonoScript::ConvertAssemblyIdentifier(KorvaStr(row.identifier), assembly, namespaze);
        EXPECT_STREQ(row.assembly, assembly.c_str()) << row.identifier;
        EXPECT_STREQ(row.namespaze, namespaze.c_str()) << row.identifier;
    }
}

TEST(MonoScript, StoredFormHoldsOnlyTheNameAndItsOwnFields)
{
    MonoScript* script = MakeScript("Hero", "Game", "A.dll");
    script->SetName("Hero");
    script->SetExecutionOrder(-2);
    // The text asset's content is not stored by a script asset.
    script->SetScript(KorvaStr("ignored"));
    // A string is stored as a four-byte length, low byte first, then its characters, then zeros up
    // to a multiple of four: "A.dll" is 5, five characters and three zeros. The order is asset
    // name, execution order (-2 is FE FF FF FF), properties hash, class name, namespace, assembly
    // and one byte for the editor flag, 45 bytes in all.
    const std::vector<uint8_t> expected = {
        4, 0, 0, 0, 'H', 'e', 'r', 'o',
        0xFE, 0xFF, 0xFF, 0xFF,
        0, 0, 0, 0,
        4, 0, 0, 0, 'H', 'e', 'r', 'o',
        4, 0, 0, 0, 'G', 'a', 'm', 'e',
        5, 0, 0, 0, 'A', '.', 'd', 'l', 'l', 0, 0, 0,
        0,
    };
    dynamic_array<uint8_t> bytes = WriteObject<false>(*script);
    EXPECT_EQ(expected, std::vector<uint8_t>(bytes.begin(), bytes.end()));

    // Starts with empty names, so whatever is found after reading must have come from the bytes.
    MonoScript* read = MakeScript("", "", "");
    ASSERT_TRUE(ReadObject<false>(*read, bytes));
    EXPECT_STREQ("Hero", read->GetName());
    EXPECT_EQ(-2, read->GetExecutionOrder());
    EXPECT_EQ(0u, read->GetPropertiesHash());
    EXPECT_STREQ("Game.Hero", read->GetScriptFullClassName().c_str());
    EXPECT_STREQ("A.dll", read->GetAssemblyName().c_str());
    EXPECT_FALSE(read->IsEditorScript());
    EXPECT_TRUE(read->GetScript().empty());
    // Reading does not wake the asset.
    EXPECT_EQ(kScriptTypeNotInitialized, read->GetScriptType());
    DestroySingleObject(script);
    DestroySingleObject(read);
}

TEST(MonoScript, WakingFindsTheClassAndBuildsItsCache)
{
    MonoScript* script = MakeScript("StartPlain");
    EXPECT_EQ(kScriptTypeNotInitialized, script->GetScriptType());
    EXPECT_EQ(nullptr, script->GetClass());
    EXPECT_EQ(nullptr, script->FindMethod("Update"));

    // Loaded on the loading thread: the threaded wake already built the cache.
    script->AwakeFromLoad(kAwakeLoadedThreaded);
    // With this mode the main-thread wake relies on the threaded one and builds nothing itself.
    // The test leaves the threaded step out at first to make that visible.
    EXPECT_EQ(kScriptTypeNotInitialized, script->GetScriptType());
    script->AwakeFromLoadThreaded();
    EXPECT_EQ(kScriptTypeMonoBehaviourDerived, script->GetScriptType());

    script->AwakeFromLoad(kAwakeDefault);
    EXPECT_NE(nullptr, script->GetScriptCache());
    EXPECT_EQ(ScriptGameClass("StartPlain"), script->GetClass());
    ASSERT_NE(nullptr, script->FindMethod("Update"));
    EXPECT_STREQ("Update", scripting_method_get_name(script->FindMethod("Update")));

    // A rebuilt cache shared by a component outlives the asset's release.
    const MonoScriptCache* cache = script->GetScriptCache();
    // Adds a second reference beside the asset's own, as a component would, bringing the count to
    // 2.
    cache->Retain();
    script->Rebuild(ScriptGameClass("StartPlain"));
    // Rebuild let go of the asset's reference to the old cache, so only the one taken above is
    // left. The release that follows frees the cache, and the pointer must not be used after it.
    EXPECT_EQ(1, cache->GetReferenceCount());
    cache->Release();

    MonoScript* missing = MakeScript("Renamed");
    missing->AwakeFromLoad(kAwakeDefault);
    // Waking without a matching class still leaves a definite answer, which differs from never
    // having been woken.
    EXPECT_EQ(kScriptTypeClassNotFound, missing->GetScriptType());
    EXPECT_EQ(nullptr, missing->GetClass());
    // Dropping the cache takes the asset back to the state before waking.
    missing->CleanupScriptCache();
    EXPECT_EQ(kScriptTypeNotInitialized, missing->GetScriptType());
    DestroySingleObject(script);
    DestroySingleObject(missing);
}

TEST(MonoScriptManager, SearchesInInstanceIDOrderAndDropStaleEntries)
{
    MonoScriptManager registry;
    MonoScript* hero = MakeScript("StartPlain");
    // Never woken, so it has no class and can be found by its names only. It differs from hero in
    // the assembly, which the three-name search needs to tell them apart.
    MonoScript* other = MakeScript("StartPlain", "GameScripts", "Other.dll");
    MonoScript* foo = MakeScript("Foo");
    hero->AwakeFromLoad(kAwakeDefault);
    foo->AwakeFromLoad(kAwakeDefault);
    for (MonoScript* script : { foo, other, hero })
        registry.RegisterRuntimeScript(script);
    registry.RegisterRuntimeScript(nullptr);
    // The null script counts as an entry until a search walks past it.
    EXPECT_EQ(4u, registry.GetScripts().size());

    // The set is ordered by instance ID, not by order of registration, so the expected first match
    // is worked out from the IDs.
    MonoScript* first = hero->GetInstanceID() < other->GetInstanceID() ? hero : other;
    EXPECT_EQ(first, registry.FindRuntimeScript(KorvaStr("StartPlain")));
    // Names compare with letter case; the walk past every entry drops the null one.
    EXPECT_EQ(nullptr, registry.FindRuntimeScript(KorvaStr("startplain")));
    EXPECT_EQ(3u, registry.GetScripts().size());
    EXPECT_EQ(other, registry.FindRuntimeScript(KorvaStr("StartPlain"), KorvaStr("GameScripts"), KorvaStr("Other.dll")));
    // An empty namespace is compared like any other and does not act as a wildcard.
    EXPECT_EQ(nullptr, registry.FindRuntimeScript(KorvaStr("StartPlain"), KorvaStr(""), KorvaStr("Other.dll")));
    EXPECT_EQ(foo, registry.FindRuntimeScript(ScriptGameClass("Foo")));
    EXPECT_EQ(3u, registry.GetAllRuntimeScripts().size());

    // The registry is not told of this. The next search finds that the ID leads to no object and
    // erases the entry, taking the count from 3 to 2.
    DestroySingleObject(foo);
    EXPECT_EQ(nullptr, registry.FindRuntimeScript(KorvaStr("Foo")));
    EXPECT_EQ(2u, registry.GetScripts().size());
    const MonoScriptManager::AllScripts all = registry.GetAllRuntimeScripts();
    EXPECT_EQ(2u, all.size());
    EXPECT_EQ(1u, all.count(hero));
    DestroySingleObject(hero);
    DestroySingleObject(other);
}

TEST(MonoScript, MadeAtRunTimeForAClassThatHasNone)
{
    MonoClass* klass = ScriptGameClass("UpdateHidden");
    MonoScript* script = CreateMonoScriptFromScriptingType(klass);
    ASSERT_NE(nullptr, script);
    EXPECT_NE(0, script->GetInstanceID());
    EXPECT_EQ(klass, script->GetClass());
    EXPECT_EQ(kScriptTypeMonoBehaviourDerived, script->GetScriptType());
    EXPECT_STREQ("UpdateHidden", script->GetScriptClassName().c_str());
    EXPECT_STREQ("GameScripts", script->GetNameSpace().c_str());
    // Here the assembly name is the full display name and not a file name such as
    // "GameScripts.dll", so a three-name search for this asset has to use this form.
    EXPECT_STREQ("GameScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", script->GetAssemblyName().c_str());
    EXPECT_EQ(0u, script->GetPropertiesHash());
    // This is the script manager's own registry, shared beyond this test, so the asset is
    // destroyed and its entry searched away before the end.
    MonoScriptManager& registry = GetScriptingManager().GetRuntimeScripts();
    EXPECT_EQ(script, registry.FindRuntimeScript(klass));
    EXPECT_TRUE(script->ShouldIgnoreInGarbageDependencyTracking());

    // The registry keeps only the instance ID and loses it at the next search.
    DestroySingleObject(script);
    // The walk meets the dead ID and drops it, so the class has no script asset again.
    EXPECT_EQ(nullptr, registry.FindRuntimeScript(klass));
    EXPECT_EQ(nullptr, CreateMonoScriptFromScriptingType(nullptr));
}
