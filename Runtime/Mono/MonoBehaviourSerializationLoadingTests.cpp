// Tests of script components loaded from data files made by the data-file builder: the stored
// fields reach the component's script instance through the persistent manager, read by the
// tolerant reader when the file carries type trees and by the binary reader when it does not;
// components that reference each other in cycles load on a loading thread.
#include "Runtime/Mono/MonoBehaviourSerialization.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviourSerializationTestUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/AddressSanitizer.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

using namespace ScriptFieldTest;

namespace
{
MonoScript* MakeLoadedFieldsScript()
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(kMonoScriptClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    script->Init(KorvaStr("LoadedFields"), KorvaStr("GameScripts"), KorvaStr("GameScripts.dll"));
    script->SetName("LoadedFields");
    script->RebuildFromAwake();
    return script;
}

TextAsset* MakeNotes()
{
    TextAsset* notes = static_cast<TextAsset*>(Object::Produce(kTextAssetClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    notes->SetName("notes");
    return notes;
}

// A script asset of LoadedFields at path ID 1, a text asset at 3 and, at 2, a component of that
// script whose fields all differ from what its constructor gives them.
bool WriteComponentFile(const std::string& path, const DataFileOptions& options)
{
    MonoScript* script = MakeLoadedFieldsScript();
    TextAsset* notes = MakeNotes();
    MonoBehaviour* behaviour = MakeBehaviour();
    behaviour->SetScript(script);
    MonoObject* instance = behaviour->GetInstance();
    if (instance == nullptr)
        return false;
    SetField(instance, "count", (int32_t)41);
    SetField(instance, "title", MonoStringNew("stored"));
    MonoArray* weights = mono_array_new(mono_domain_get(), mono_get_single_class(), 2);
    mono_array_set(weights, float, 0, 0.5f);
    mono_array_set(weights, float, 1, 0.75f);
    SetField(instance, "weights", weights);
    const float position[3] = { 1, 2, 3 };
    memcpy(GetScriptFieldAddress(instance, Field(mono_object_get_class(instance), "position")), position, sizeof(position));
    SetField(FieldValue<MonoObject*>(instance, "inner"), "weight", 8.0f);
    SetField(instance, "notes", Scripting::ScriptingWrapperFor(notes));
    GUIStyle* style = NativeOf<GUIStyle>(FieldValue<MonoObject*>(instance, "style"));
    style->m_Name = "button";
    style->m_Padding.m_Left = 6;
    const KeyframeFloat keys[2] = { KeyframeFloat(0, 1), KeyframeFloat(1, 4) };
    NativeOf<AnimationCurve>(FieldValue<MonoObject*>(instance, "curve"))->Assign(keys, keys + 2);

    DataFileBuilder builder(options);
    builder.AddObject(1, *script);
    builder.AddObject(3, *notes);
    builder.AddObject(2, *behaviour);
    const bool written = builder.WriteToFile(path);
    DestroySingleObject(behaviour);
    DestroySingleObject(notes);
    DestroySingleObject(script);
    return written;
}
}

TEST(ScriptComponentLoading, StoredFieldsReachTheLoadedInstance)
{
    const struct
    {
        const char* name;
        bool typeTrees;
    } kCases[] = {
        { "with type trees (tolerant reader)", true },
        { "without type trees (binary reader)", false },
    };
    PersistentManager& manager = GetPersistentManager();
    MonoClass* klass = GameClass("LoadedFields");
    ASSERT_NE(nullptr, klass);
    int index = 0;
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(row.name);
        DataFileOptions options;
        options.typeTrees = row.typeTrees;
        const std::string pathText = testing::TempDir() + "ScriptComponentLoading_" + std::to_string(getpid()) + "_" + std::to_string(index++) + ".assets";
        ASSERT_TRUE(WriteComponentFile(pathText, options));
        const KorvaStr path(pathText.c_str());

        MonoBehaviour* behaviour = dynamic_instanceID_cast<MonoBehaviour*>(manager.GetInstanceIDFromPathAndFileID(path, 2));
        ASSERT_NE(nullptr, behaviour);
        EXPECT_TRUE(behaviour->IsPersistent());
        MonoScript* script = dynamic_instanceID_cast<MonoScript*>(behaviour->GetScript().GetInstanceID());
        ASSERT_NE(nullptr, script);
        EXPECT_EQ(manager.GetInstanceIDFromPathAndFileID(path, 1), script->GetInstanceID());
        MonoObject* instance = behaviour->GetInstance();
        ASSERT_NE(nullptr, instance);
        EXPECT_EQ(klass, mono_object_get_class(instance));

        EXPECT_EQ(41, FieldValue<int32_t>(instance, "count"));
        EXPECT_EQ("stored", MonoStringToCpp(FieldValue<MonoString*>(instance, "title")));
        MonoArray* weights = FieldValue<MonoArray*>(instance, "weights");
        ASSERT_NE(nullptr, weights);
        ASSERT_EQ(2u, mono_array_length(weights));
        EXPECT_EQ(0.75f, mono_array_get(weights, float, 1));
        const float* position = reinterpret_cast<const float*>(GetScriptFieldAddress(instance, Field(klass, "position")));
        EXPECT_EQ(3.0f, position[2]);
        EXPECT_EQ(8.0f, FieldValue<float>(FieldValue<MonoObject*>(instance, "inner"), "weight"));
        // The reference within the file resolves to the loaded text asset.
        MonoObject* notes = FieldValue<MonoObject*>(instance, "notes");
        ASSERT_NE(nullptr, notes);
        EXPECT_EQ(manager.GetInstanceIDFromPathAndFileID(path, 3), Scripting::GetInstanceIDFromScriptingWrapper(notes));
        const GUIStyle* style = NativeOf<GUIStyle>(FieldValue<MonoObject*>(instance, "style"));
        ASSERT_NE(nullptr, style);
        EXPECT_EQ("button", std::string(style->m_Name.c_str()));
        EXPECT_EQ(6, style->m_Padding.m_Left);
        const AnimationCurve* curve = NativeOf<AnimationCurve>(FieldValue<MonoObject*>(instance, "curve"));
        ASSERT_NE(nullptr, curve);
        ASSERT_EQ(2, curve->GetKeyCount());
        EXPECT_EQ(4.0f, curve->GetKey(1).value);

        Object* text = Object::IDToPointer(manager.GetInstanceIDFromPathAndFileID(path, 3));
        UnloadObject(behaviour);
        UnloadObject(script);
        if (text != nullptr)
            UnloadObject(text);
        manager.UnloadStream(path);
        std::remove(pathText.c_str());
    }
}

TEST(ScriptComponentLoading, TheScriptSeesItsStoredFieldsInAwake)
{
    // An active game object with a Transform (path IDs 4, 5) and the script component (2), a
    // script asset (1) and a text asset (3) that a field references.
    const std::string pathText = testing::TempDir() + "ScriptComponentLoading_Awake.assets";
    {
        MonoScript* script = MakeLoadedFieldsScript();
        TextAsset* notes = MakeNotes();
        Korva::GameObject& holder = CreateGameObject("Holder", "Transform", nullptr);
        std::string error;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(AddComponent(holder, kMonoBehaviourClassID, script, &error));
        ASSERT_NE(nullptr, behaviour) << error;
        MonoObject* instance = behaviour->GetInstance();
        ASSERT_NE(nullptr, instance);
        // The writing side's own Awake saw the constructor's values.
        EXPECT_EQ("1|initial|1|none", MonoStringToCpp(FieldValue<MonoString*>(instance, "seenInAwake")));
        SetField(instance, "count", (int32_t)41);
        SetField(instance, "title", MonoStringNew("stored"));
        MonoArray* weights = mono_array_new(mono_domain_get(), mono_get_single_class(), 3);
        SetField(instance, "weights", weights);
        SetField(instance, "notes", Scripting::ScriptingWrapperFor(notes));

        Object* transform = holder.QueryComponentExactTypeImplementation(kTransformClassID);
        const std::pair<Object*, int32_t> stored[] = { { script, 1 }, { behaviour, 2 }, { notes, 3 }, { &holder, 4 }, { transform, 5 } };
        DataFileBuilder builder;
        // The game object and its components reference each other: every ID is mapped first.
        for (const auto& entry : stored)
            builder.MapInstanceID(entry.first->GetInstanceID(), 0, entry.second);
        for (const auto& entry : stored)
            builder.AddObject(entry.second, *entry.first);
        ASSERT_TRUE(builder.WriteToFile(pathText));
        DestroyObjectHighLevel(&holder, true);
        DestroySingleObject(notes);
        DestroySingleObject(script);
    }

    PersistentManager& manager = GetPersistentManager();
    const KorvaStr path(pathText.c_str());
    // Read as a level is: the objects get one block of IDs and are scene objects, not assets.
    ASSERT_EQ(0, manager.LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, true, nullptr));
    manager.IntegrateAllThreadedObjects();
    // The loaded block's objects no longer map to their file: the scene's script component is
    // the one that is not an asset.
    dynamic_array<Object*> behaviours(kMemTempAlloc);
    Object::FindObjectsOfType(kMonoBehaviourClassID, &behaviours, false);
    MonoBehaviour* behaviour = nullptr;
    for (Object* object : behaviours)
    {
        if (!object->IsPersistent())
            behaviour = static_cast<MonoBehaviour*>(object);
    }
    ASSERT_NE(nullptr, behaviour);
    ASSERT_NE(nullptr, behaviour->GetInstance());
    EXPECT_EQ("41|stored|3|notes", MonoStringToCpp(FieldValue<MonoString*>(behaviour->GetInstance(), "seenInAwake")));

    DestroyObjectHighLevel(behaviour->GetGameObjectPtr(), true);
    // Script assets are text assets: one search finds both, each once.
    dynamic_array<Object*> assets(kMemTempAlloc);
    Object::FindObjectsOfType(kTextAssetClassID, &assets, false);
    for (Object* object : assets)
    {
        if (object->GetName() == std::string("LoadedFields") || object->GetName() == std::string("notes"))
            DestroySingleObject(object);
    }
    manager.UnloadStream(path);
    std::remove(pathText.c_str());
}

namespace
{
struct LevelLoad
{
    KorvaStr path;
    int result = -1;
};

// What the loading thread does with a level: one block of IDs for the whole file.
void* LoadLevelOnLoadingThread(void* userData)
{
    LevelLoad& load = *static_cast<LevelLoad*>(userData);
    void* attached = AttachMonoThread(mono_get_root_domain());
    load.result = GetPersistentManager().LoadFileCompletelyThreaded(load.path, nullptr, nullptr, -1, true, nullptr);
    DetachMonoThread(attached);
    return nullptr;
}

// The loading thread's stack size of the player. A ring of 100 components reads 100 levels
// deep, up to half of it here; the sanitizer's guard zones make each frame several times
// larger, so that build gives the thread more.
const uint32_t kLoadingThreadStack = KORVA_ADDRESS_SANITIZER ? 0x80000 * 4 : 0x80000;
}

TEST(ScriptComponentLoading, ReferenceCyclesThroughScriptFieldsLoadOnTheLoadingThread)
{
    // Node i references node (i + 1) % count: a self reference, a pair, and a ring of 100.
    const struct { const char* name; int count; } kCases[] = {
        { "A -> A", 1 },
        { "A -> B -> A", 2 },
        { "a ring of 100", 100 },
    };
    PersistentManager& manager = GetPersistentManager();
    int caseIndex = 0;
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(row.name);
        const std::string pathText = testing::TempDir() + "ScriptComponentLoading_Cycle" + std::to_string(caseIndex++) + ".assets";
        {
            MonoScript* script = static_cast<MonoScript*>(Object::Produce(kMonoScriptClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            script->Init(KorvaStr("CycleNode"), KorvaStr("GameScripts"), KorvaStr("GameScripts.dll"));
            script->SetName("CycleNode");
            script->RebuildFromAwake();
            std::vector<MonoBehaviour*> nodes;
            for (int i = 0; i < row.count; ++i)
            {
                Korva::GameObject& holder = CreateGameObject(("Node" + std::to_string(i)).c_str(), "Transform", nullptr);
                std::string error;
                nodes.push_back(static_cast<MonoBehaviour*>(AddComponent(holder, kMonoBehaviourClassID, script, &error)));
                ASSERT_NE(nullptr, nodes.back()) << error;
                ASSERT_NE(nullptr, nodes.back()->GetInstance());
                SetField(nodes.back()->GetInstance(), "label", MonoStringNew(("node " + std::to_string(i)).c_str()));
            }
            for (int i = 0; i < row.count; ++i)
                SetField(nodes[(size_t)i]->GetInstance(), "next", nodes[(size_t)((i + 1) % row.count)]->GetInstance());

            // Every ID is mapped first: the objects reference each other in every direction.
            std::vector<std::pair<Object*, int32_t> > stored { { script, 1 } };
            for (int i = 0; i < row.count; ++i)
            {
                Korva::GameObject* holder = nodes[(size_t)i]->GetGameObjectPtr();
                stored.push_back({ holder, 10 + 3 * i });
                stored.push_back({ holder->QueryComponentExactTypeImplementation(kTransformClassID), 11 + 3 * i });
                stored.push_back({ nodes[(size_t)i], 12 + 3 * i });
            }
            DataFileBuilder builder;
            for (const auto& entry : stored)
                builder.MapInstanceID(entry.first->GetInstanceID(), 0, entry.second);
            for (const auto& entry : stored)
                builder.AddObject(entry.second, *entry.first);
            ASSERT_TRUE(builder.WriteToFile(pathText));
            for (MonoBehaviour* node : nodes)
                DestroyObjectHighLevel(node->GetGameObjectPtr(), true);
            DestroySingleObject(script);
        }

        LevelLoad load;
        load.path = KorvaStr(pathText.c_str());
        Thread loadingThread;
        ASSERT_TRUE(loadingThread.Run(&LoadLevelOnLoadingThread, &load, kLoadingThreadStack));
        loadingThread.WaitForExit();
        ASSERT_EQ(0, load.result);
        manager.IntegrateAllThreadedObjects();

        // The scene's nodes are the loaded components that are not assets, one per label.
        dynamic_array<Object*> behaviours(kMemTempAlloc);
        Object::FindObjectsOfType(kMonoBehaviourClassID, &behaviours, false);
        std::map<std::string, MonoBehaviour*> byLabel;
        for (Object* object : behaviours)
        {
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
            if (!object->IsPersistent() && behaviour->GetInstance() != nullptr && mono_object_get_class(behaviour->GetInstance()) == GameClass("CycleNode"))
                byLabel[MonoStringToCpp(FieldValue<MonoString*>(behaviour->GetInstance(), "label"))] = behaviour;
        }
        ASSERT_EQ((size_t)row.count, byLabel.size());
        for (int i = 0; i < row.count; ++i)
        {
            const std::string label = "node " + std::to_string(i);
            const std::string nextLabel = "node " + std::to_string((i + 1) % row.count);
            MonoObject* instance = byLabel[label]->GetInstance();
            MonoObject* next = FieldValue<MonoObject*>(instance, "next");
            ASSERT_NE(nullptr, next) << label;
            EXPECT_EQ(byLabel[nextLabel]->GetInstanceID(), Scripting::GetInstanceIDFromScriptingWrapper(next)) << label;
            EXPECT_EQ(byLabel[nextLabel]->GetInstance(), next) << label;
            EXPECT_EQ(nextLabel, MonoStringToCpp(FieldValue<MonoString*>(instance, "seenInAwake"))) << label;
        }

        for (const auto& entry : byLabel)
            DestroyObjectHighLevel(entry.second->GetGameObjectPtr(), true);
        dynamic_array<Object*> assets(kMemTempAlloc);
        Object::FindObjectsOfType(kTextAssetClassID, &assets, false);
        for (Object* object : assets)
        {
            if (object->GetName() == std::string("CycleNode"))
                DestroySingleObject(object);
        }
        manager.UnloadStream(load.path);
        std::remove(pathText.c_str());
    }
}
