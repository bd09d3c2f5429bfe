// A bundle built against other versions of the loaded scripts: one warning per script whose
// serialization hash differs, then the references-scripts error once.
#include "Runtime/Misc/AssetBundleUtility.h"

#include <gtest/gtest.h>

#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Registering the script is what makes it count as loaded for the compatibility check. The caller
// keeps the pointer and destroys the object at the end of the test.
MonoScript* LoadedScript(const char* className)
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(kMonoScriptClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    script->Init(KorvaStr(className), KorvaStr("Game"), KorvaStr("GameScripts.dll"));
    GetScriptingManager().GetRuntimeScripts().RegisterRuntimeScript(script);
    return script;
}

// Namespace and assembly are the same as in LoadedScript, so whether an entry finds its script
// depends on the class name alone, and the outcome then on the hash.
AssetBundleScriptInfo Reference(const char* className, uint32_t hash)
{
    AssetBundleScriptInfo info;
    info.className = className;
    info.nameSpace = "Game";
    info.assemblyName = "GameScripts.dll";
    info.hash = hash;
    return info;
}
}

TEST(BundleScriptCompatibility, EachDifferentScriptHashWarnsAndTheBundleIsRefusedOnce)
{
    // Scripts made here have the hash 0.
    MonoScript* hero = LoadedScript("BundleHero");
    MonoScript* villain = LoadedScript("BundleVillain");
    MonoScript* same = LoadedScript("BundleSame");
    AssetBundle* bundle = static_cast<AssetBundle*>(Object::Produce(kAssetBundleClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    bundle->m_ScriptCompatibility.push_back(Reference("BundleHero", 0xC0FFEEu));
    bundle->m_ScriptCompatibility.push_back(Reference("BundleSame", 0u));
    // Not loaded: nothing to compare with.
    bundle->m_ScriptCompatibility.push_back(Reference("BundleAbsent", 0x1234u));
    // The second mismatch comes last, behind a matching and an absent script, so a check that
    // stopped at the first difference would miss its warning.
    bundle->m_ScriptCompatibility.push_back(Reference("BundleVillain", 0xBADu));

    // The capture has to exist before the check runs, as the warnings are logged during that call.
    TestLogCapture log;
    KorvaStr error;
    EXPECT_FALSE(TestAssetBundleCompatibility(*bundle, "scripts", error));
    EXPECT_STREQ("The asset bundle 'scripts' could not be loaded because it references scripts that are not compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.", error.c_str());
    // Two of the four entries differ, BundleHero and BundleVillain; the other two must add no
    // warning.
    EXPECT_EQ(2, log.Count("script serialization hash does not match"));
    // Hashes are printed as eight lower-case hex digits, padded with zeros: 0xC0FFEE becomes
    // 00c0ffee.
    EXPECT_TRUE(log.Contains("AssetBundle loading failed because the Game.BundleHero script serialization hash does not match. Supported: 00000000, loading: 00c0ffee"));
    EXPECT_TRUE(log.Contains("Game.BundleVillain script serialization hash does not match. Supported: 00000000, loading: 00000bad"));
    EXPECT_FALSE(log.Contains("BundleSame"));
    EXPECT_FALSE(log.Contains("BundleAbsent"));

    // Cutting to three entries drops BundleVillain and erasing the first drops BundleHero. What
    // stays is the matching BundleSame and the absent BundleAbsent, so the same bundle must now be
    // accepted.
    bundle->m_ScriptCompatibility.resize(3);
    bundle->m_ScriptCompatibility.erase(bundle->m_ScriptCompatibility.begin());
    EXPECT_TRUE(TestAssetBundleCompatibility(*bundle, "scripts", error)) << error.c_str();
    // The casts give the list one element type, which the loop needs to deduce it.
    for (Object* object : { static_cast<Object*>(bundle), static_cast<Object*>(hero), static_cast<Object*>(villain), static_cast<Object*>(same) })
        DestroySingleObject(object);
}
