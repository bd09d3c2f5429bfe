// Tests of the script heap's liveness report through the asset collector: engine objects that
// a script holds in any kind of field or in a running coroutine survive unloading when the script heap is searched (and
// across a level change when the script is kept), go when nothing holds them, and scriptable
// objects hear that they are unloaded first.
#include "Runtime/Mono/MonoLiveness.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDHashMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoBehaviourSerializationTestUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace ScriptFieldTest;

namespace
{
MonoScript* MakeLivenessScript(const char* className)
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(kMonoScriptClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    script->Init(KorvaStr(className), KorvaStr("GameScripts"), KorvaStr("GameScripts.dll"));
    script->SetName(className);
    script->RebuildFromAwake();
    // The collector keeps the scripts themselves through the behaviours that run them; these
    // are kept for the whole test.
    script->SetHideFlags(kDontSaveHideFlag);
    return script;
}

TextAsset* MakeText(const char* name)
{
    TextAsset* text = static_cast<TextAsset*>(Object::Produce(kTextAssetClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    text->SetName(name);
    return text;
}

MonoBehaviour* MakeScriptable(MonoScript& script)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(kMonoBehaviourClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    behaviour->SetScript(PPtr<MonoScript>(&script), nullptr);
    MonoBehaviour::ResetAndApplyDefaultReferencesOnNewMonoBehaviour(*behaviour);
    return behaviour;
}

// Whether the object is in memory; never a look-up that would read it back from a file.
bool InMemory(int instanceID)
{
    return Object::IDToPointerNoThreadCheck(instanceID) != nullptr;
}

int DisabledScriptables()
{
    MonoClass* klass = GameClass("KeptScriptable");
    MonoClassField* field = mono_class_get_field_from_name(klass, "disabledCount");
    int count = 0;
    MonoTestEnvironment::ReadStaticField(klass, field, &count);
    return count;
}

void CallLivenessStatic(const char* className, const char* method)
{
    MonoObject* exception = nullptr;
    mono_runtime_invoke(mono_class_get_method_from_name(GameClass(className), method, 0), nullptr, nullptr, &exception);
    EXPECT_EQ(nullptr, exception) << method;
}

// What other tests of the program left alive is kept out of the collection and the level change
// while it lives (don't-save objects are roots and survive a scene unload), so that only this
// test's own objects are judged and the others find theirs afterwards.
class OtherObjectsKept
{
public:
    OtherObjectsKept()
    {
        for (InstanceIdToObjectPtrHashMap::const_iterator it = Object::ms_IDToPointer->begin(); it != Object::ms_IDToPointer->end(); ++it)
        {
            Object* object = it->second;
            if (object == nullptr || (object->GetHideFlags() & kDontSaveHideFlag) != 0)
                continue;
            object->SetHideFlags(object->GetHideFlags() | kDontSaveHideFlag);
            m_Flagged.push_back(object->GetInstanceID());
        }
    }

    ~OtherObjectsKept()
    {
        for (int instanceID : m_Flagged)
            if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
                object->SetHideFlags(object->GetHideFlags() & ~kDontSaveHideFlag);
    }

private:
    std::vector<int> m_Flagged;
};

// A script component on a game object that keeps one text asset in each kind of field, and a
// scriptable object in a private field; one more text asset and scriptable object that nothing
// holds.
class KeptObjects
{
public:
    enum Kind { kPublic, kPrivate, kStatic, kList, kDictionary, kPlainObject, kValueType, kScriptable, kGenericStatic, kStyleBackground, kCoroutine, kKindCount };

    KeptObjects()
    {
        // Coroutines wait for their next step in the delayed-call manager, on game time.
        for (const auto& manager : { std::make_pair((int)ManagerContext::kTimeManager, (int)kTimeManagerClassID),
                 std::make_pair((int)ManagerContext::kDelayedCallManager, (int)kDelayedCallManagerClassID) })
        {
            if (GetManagerPtrFromContext(manager.first) != nullptr)
                continue;
            m_OwnManagers.push_back(manager.first);
            SetManagerPtrInContext(manager.first, CreateGameManager(manager.second));
        }
        m_KeeperScript = MakeLivenessScript("AssetKeeper");
        m_ScriptableScript = MakeLivenessScript("KeptScriptable");
        Korva::GameObject& holder = CreateGameObject("Keeper", "Transform", nullptr);
        m_Holder = holder.GetInstanceID();
        std::string error;
        MonoBehaviour* keeper = static_cast<MonoBehaviour*>(AddComponent(holder, kMonoBehaviourClassID, m_KeeperScript, &error));
        EXPECT_NE(nullptr, keeper) << error;
        static const char* const kNames[kScriptable] = { "public", "private", "static", "list", "dictionary", "plain object", "value type" };
        std::vector<void*> arguments;
        for (int kind = 0; kind < kScriptable; ++kind)
        {
            TextAsset* text = MakeText(kNames[kind]);
            m_Kept[kind] = text->GetInstanceID();
            arguments.push_back(Scripting::ScriptingWrapperFor(text));
        }
        MonoBehaviour* scriptable = MakeScriptable(*m_ScriptableScript);
        m_Kept[kScriptable] = scriptable->GetInstanceID();
        arguments.push_back(scriptable->GetInstance());
        TextAsset* genericStatic = MakeText("generic static");
        m_Kept[kGenericStatic] = genericStatic->GetInstanceID();
        arguments.push_back(Scripting::ScriptingWrapperFor(genericStatic));
        m_DroppedText = MakeText("dropped")->GetInstanceID();
        m_DroppedScriptable = MakeScriptable(*m_ScriptableScript)->GetInstanceID();
        if (keeper == nullptr || keeper->GetInstance() == nullptr)
            return;
        MonoObject* exception = nullptr;
        mono_runtime_invoke(mono_class_get_method_from_name(GameClass("AssetKeeper"), "Keep", (int)arguments.size()), keeper->GetInstance(), arguments.data(), &exception);
        EXPECT_EQ(nullptr, exception);
        // A style keeps its background on the engine side, out of the script heap's sight.
        Object* background = Object::Produce(kTexture2DClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
        m_Kept[kStyleBackground] = background->GetInstanceID();
        NativeOf<GUIStyle>(FieldValue<MonoObject*>(keeper->GetInstance(), "style"))->m_Normal.m_Background = PPtr<Texture2D>(background->GetInstanceID());
        TextAsset* inCoroutine = MakeText("coroutine");
        m_Kept[kCoroutine] = inCoroutine->GetInstanceID();
        void* coroutineArgument = Scripting::ScriptingWrapperFor(inCoroutine);
        mono_runtime_invoke(mono_class_get_method_from_name(GameClass("AssetKeeper"), "HoldInCoroutine", 1), keeper->GetInstance(), &coroutineArgument, &exception);
        EXPECT_EQ(nullptr, exception);
        EXPECT_FALSE(keeper->GetActiveCoroutines().empty());
    }

    ~KeptObjects()
    {
        CallLivenessStatic("AssetKeeper", "Forget");
        if (Object* holder = Object::IDToPointerNoThreadCheck(m_Holder))
            DestroyObjectHighLevel(holder, true);
        for (int instanceID : m_Kept)
            if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
                DestroyObjectHighLevel(object, true);
        for (int instanceID : { m_DroppedText, m_DroppedScriptable })
            if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
                DestroyObjectHighLevel(object, true);
        DestroySingleObject(m_ScriptableScript);
        DestroySingleObject(m_KeeperScript);
        for (auto slot = m_OwnManagers.rbegin(); slot != m_OwnManagers.rend(); ++slot)
        {
            DestroySingleObject(GetManagerPtrFromContext(*slot));
            SetManagerPtrInContext(*slot, nullptr);
        }
    }

    static const char* KindName(int kind)
    {
        static const char* const kKindNames[kKindCount] = { "public field", "private field", "static field", "list", "dictionary",
            "object of a plain class", "value type", "scriptable object in a private field", "static field of a generic class",
            "background of a style in a public field", "running coroutine" };
        return kKindNames[kind];
    }

    int m_Holder = 0;
    int m_Kept[kKindCount] = {};
    int m_DroppedText = 0;
    int m_DroppedScriptable = 0;
    MonoScript* m_KeeperScript = nullptr;
    MonoScript* m_ScriptableScript = nullptr;
    std::vector<int> m_OwnManagers;
};
}

TEST(ScriptHeapLiveness, UnloadingKeepsWhatScriptFieldsHoldOnlyWhenTheScriptHeapIsSearched)
{
    const OtherObjectsKept others;
    KeptObjects objects;
    const int disabledBefore = DisabledScriptables();

    GarbageCollectSharedAssets(true);
    for (int kind = 0; kind < KeptObjects::kKindCount; ++kind)
        EXPECT_TRUE(InMemory(objects.m_Kept[kind])) << KeptObjects::KindName(kind) << ", script heap searched";
    EXPECT_FALSE(InMemory(objects.m_DroppedText)) << "a text asset nothing holds";
    EXPECT_FALSE(InMemory(objects.m_DroppedScriptable)) << "a scriptable object nothing holds";
    EXPECT_EQ(disabledBefore + 1, DisabledScriptables()) << "the unloaded scriptable object hears it first";

    // Without the script heap only the serialized references hold: the test above can fail.
    GarbageCollectSharedAssets(false);
    for (int kind = 0; kind < KeptObjects::kKindCount; ++kind)
    {
        const bool serialized = kind == KeptObjects::kPublic || kind == KeptObjects::kStyleBackground;
        EXPECT_EQ(serialized, InMemory(objects.m_Kept[kind])) << KeptObjects::KindName(kind) << ", script heap not searched";
    }
    EXPECT_EQ(disabledBefore + 2, DisabledScriptables());
}

namespace
{
// A level change with a kept script; answers what did not come out as it should, empty when
// everything did.
std::string ChangeLevelWithAKeptScript()
{
    const OtherObjectsKept others;
    KeptObjects objects;
    const int sceneID = CreateGameObject("Scene", "Transform", nullptr).GetInstanceID();
    DontDestroyOnLoad(Object::IDToPointerNoThreadCheck(objects.m_Holder));
    // Its player settings keep the console on the console.
    PlayerSettings* playerSettings = static_cast<PlayerSettings*>(Object::Produce(kPlayerSettingsClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    playerSettings->SetUsePlayerLog(false);
    {
        AwakeFromLoadQueue emptyLevel(kMemTempAlloc);
        gLoadLevel.LoadLevel(1, KorvaStr("NoSuchLevel"), emptyLevel);
    }

    std::string wrong;
    if (InMemory(sceneID))
        wrong += "the old scene stayed; ";
    if (!InMemory(objects.m_Holder))
        wrong += "the kept game object went; ";
    for (int kind = 0; kind < KeptObjects::kKindCount; ++kind)
    {
        if (!InMemory(objects.m_Kept[kind]))
            wrong += std::string("what a ") + KeptObjects::KindName(kind) + " held went; ";
    }
    if (InMemory(objects.m_DroppedText) || InMemory(objects.m_DroppedScriptable))
        wrong += "what nothing held stayed; ";
    return wrong;
}
}

TEST(ScriptHeapLiveness, ObjectsAKeptScriptHoldsSurviveALevelChange)
{
    // A level change fills every manager slot from whatever the registry holds (the test
    // program's script manager is not in it, so a new one is made) and cannot be undone inside
    // a program that runs further tests: it runs in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string wrong = ChangeLevelWithAKeptScript();
            fprintf(stderr, "%s\n", wrong.c_str());
            _exit(wrong.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
