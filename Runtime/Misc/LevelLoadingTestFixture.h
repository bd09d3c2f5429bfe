// Test support for level loading and unloading unused assets: a component that references any
// object, and a fixture that writes a data folder (mainData with build settings and level 0,
// later levels and their shared assets, each with its preload list) and makes it current.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SceneUnloading.h"
#include "Runtime/Serialize/PersistentManagerTestObjects.h"
#include "Tools/DataFolderBuilder/AssetBundleWriter.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

// Class ID 24 is unused by the engine.
class ReferencingComponent : public Korva::Component
{
public:
    enum { kTestClassID = 24 };
    typedef Korva::Component Super;
    static constexpr int GetClassIDStatic() { return kTestClassID; }
    static constexpr const char* GetClassStringStatic() { return "ReferencingComponent"; }

    ReferencingComponent(MemLabelId label, ObjectCreationMode mode) : Korva::Component(label, mode) {}

    PPtr<Object> m_Target;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.TransferWithTypeString(m_Target, "m_Target", "PPtr<Object>");
    }

    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(ProxyTransfer& transfer) override
    {
        transfer.BeginTransfer("Base", "ReferencingComponent", reinterpret_cast<char*>(this), kNoTransferFlags);
        Transfer(transfer);
        transfer.EndTransfer();
    }
    void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(SafeBinaryRead& transfer) override { TransferObjectWithSafeBinaryRead(*this, transfer, "ReferencingComponent"); }
    void VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer) override { Transfer(transfer); }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<ReferencingComponent>(label, mode); }
    static void RegisterClass()
    {
        if (Object::ClassIDToRTTI(kComponentClassID) == nullptr)
            Korva::Component::RegisterClass();
        Object::RegisterClass(kTestClassID, kComponentClassID, "ReferencingComponent", (int)sizeof(ReferencingComponent), &PRODUCE, false);
    }

protected:
    int GetClassIDVirtualInternal() const override { return kTestClassID; }
};

class LoadingFixture : public GameObjectFixture
{
protected:
    void QueueExtraClasses() override
    {
        GameObjectFixture::QueueExtraClasses();
        RegisterInitializeClassCallback(ReferencingComponent::kTestClassID, &ReferencingComponent::RegisterClass, nullptr, nullptr, nullptr);
        RegisterInitializeClassCallback(LoadedAsset::kClassID, &LoadedAsset::RegisterClass, nullptr, nullptr, nullptr);
    }

    void SetUp() override
    {
        MakeDataFolder();
        GameObjectFixture::SetUp();
        ManagerContextInitializeClasses();
        InitializeStdConverters();
        SetLogEntryHandler(&KeepLine);
        s_Lines.clear();
    }

    void TearDown() override
    {
        ReleasePreloadManager();
        CleanupAllObjects();
        SetLogEntryHandler(nullptr);
        for (const SavedVariable& variable : m_SavedVariables)
        {
            if (variable.wasSet)
                setenv(variable.name, variable.value.c_str(), 1);
            else
                unsetenv(variable.name);
        }
        if (!m_Folder.empty())
        {
            EXPECT_EQ(0, chdir(m_PreviousFolder.c_str()));
            const std::string command = "rm -rf '" + m_Folder + "'";
            EXPECT_EQ(0, system(command.c_str()));
        }
        CleanupStdConverters();
        ObjectRegistryFixture::TearDown();
    }

    static bool KeepLine(LogType, const char* format, va_list args)
    {
        char line[2048];
        vsnprintf(line, sizeof(line), format, args);
        s_Lines.push_back(line);
        return true;
    }

    bool Logged(const std::string& part) const
    {
        for (const std::string& line : s_Lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    // A fresh data folder, made the current folder as the player does, with the home and
    // configuration folders inside it so that the player log and preferences stay there.
    void MakeDataFolder()
    {
        char pattern[] = "/tmp/korva-levels-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        char previous[4096];
        ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
        m_PreviousFolder = previous;
        for (const char* name : { "HOME", "XDG_CONFIG_HOME" })
        {
            const char* value = getenv(name);
            m_SavedVariables.push_back({ name, value != nullptr, value != nullptr ? value : "" });
            setenv(name, (m_Folder + "/home").c_str(), 1);
        }
        ASSERT_EQ(0, chdir(m_Folder.c_str()));
    }

    struct SavedVariable
    {
        const char* name;
        bool wasSet;
        std::string value;
    };
    std::vector<SavedVariable> m_SavedVariables;

    Object* Produce(int classID)
    {
        return Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    }

    // A root game object with a Transform and a component referencing (file ID, path ID) of the
    // builder's file, stored at firstPathID and the two IDs after it.
    void AddSceneRoot(DataFileBuilder& builder, int firstPathID, const char* name, int targetFileID, int targetPathID)
    {
        Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Produce(kGameObjectClassID));
        gameObject->Reset();
        gameObject->SetName(name);
        Transform* transform = static_cast<Transform*>(Produce(kTransformClassID));
        ReferencingComponent* component = static_cast<ReferencingComponent*>(Produce(ReferencingComponent::kTestClassID));
        gameObject->AddComponentInternal(transform);
        gameObject->AddComponentInternal(component);
        gameObject->Activate();
        const int targetID = NextStandInID();
        component->m_Target = targetID;
        builder.MapInstanceID(targetID, targetFileID, targetPathID);
        builder.MapInstanceID(gameObject->GetInstanceID(), 0, firstPathID);
        builder.MapInstanceID(transform->GetInstanceID(), 0, firstPathID + 1);
        builder.MapInstanceID(component->GetInstanceID(), 0, firstPathID + 2);
        builder.AddObject(firstPathID, *gameObject);
        builder.AddObject(firstPathID + 1, *transform);
        builder.AddObject(firstPathID + 2, *component);
        DestroyObjectHighLevel(gameObject, true);
    }

    void AddStoredObject(DataFileBuilder& builder, int pathID, int classID)
    {
        Object* object = Produce(classID);
        builder.AddObject(pathID, *object);
        DestroySingleObject(object);
    }

    // A data file with two assets of the values and, unless left out, the bundle object
    // indexing them as "sword" and "shield" (loaded with "sword") of the bundle "heroes".
    std::vector<uint8_t> BundleDataFile(int firstValue, bool withBundleObject = true)
    {
        DataFileBuilder builder;
        for (int i = 0; i < 2; ++i)
        {
            LoadedAsset* asset = static_cast<LoadedAsset*>(Produce(LoadedAsset::kClassID));
            asset->m_Value = firstValue + i;
            builder.AddObject(2 + i, *asset);
            DestroySingleObject(asset);
        }
        if (withBundleObject)
        {
            AssetBundleWriter writer(builder);
            writer.AddAsset("sword", 2, {});
            writer.AddAsset("shield", 3, { 2 });
            writer.SetMainAsset(3, { 2 });
            writer.Finish("heroes");
        }
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        EXPECT_TRUE(builder.Build(bytes));
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // Shared assets: the preload list at local ID 1 naming the asset at local ID 2 (of value).
    void WriteSharedAssets(const char* path, int value)
    {
        DataFileBuilder builder;
        LoadedAsset* asset = static_cast<LoadedAsset*>(Produce(LoadedAsset::kClassID));
        asset->m_Value = value;
        PreloadData* preload = static_cast<PreloadData*>(Produce(kPreloadDataClassID));
        preload->m_Assets.push_back(PPtr<Object>(asset));
        builder.MapInstanceID(asset->GetInstanceID(), 0, 2);
        builder.AddObject(1, *preload);
        builder.AddObject(2, *asset);
        DestroySingleObject(preload);
        DestroySingleObject(asset);
        ASSERT_TRUE(builder.WriteToFile(path));
    }

    // mainData's build settings naming the levels (path ID 1) and player settings (path ID 2),
    // with which console lines stay on the console: no player log is opened.
    static void AddStartSettings(DataFileBuilder& builder, std::initializer_list<const char*> levels)
    {
        PlayerSettings player(kMemBaseObject, kCreateOnMainThread);
        player.SetUsePlayerLog(false);
        builder.AddValue(2, kPlayerSettingsClassID, "PlayerSettings", player);
        BuildSettings build(kMemBaseObject, kCreateOnMainThread);
        for (const char* level : levels)
            build.levels.push_back(level);
        builder.AddValue(1, kBuildSettingsClassID, "BuildSettings", build);
    }

    // mainData (build settings naming three levels, level 0's root "Start Root"), level0 and
    // level1 (roots "Harbour Root" and "Island Root", each with render and lightmap settings
    // and a stray time manager), each level's root referencing its shared asset.
    void WriteGame()
    {
        {
            DataFileBuilder builder;
            AddStartSettings(builder, { "Assets/Start.scene", "Assets/Harbour.scene", "Assets/Island.scene" });
            builder.AddExternal("sharedassets0.assets");
            AddSceneRoot(builder, 10, "Start Root", 1, 2);
            ASSERT_TRUE(builder.WriteToFile("mainData"));
        }
        const char* levels[] = { "level0", "level1" };
        const char* roots[] = { "Harbour Root", "Island Root" };
        const char* shared[] = { "sharedassets1.assets", "sharedassets2.assets" };
        for (int i = 0; i < 2; ++i)
        {
            DataFileBuilder builder;
            builder.AddExternal(shared[i]);
            AddSceneRoot(builder, 10, roots[i], 1, 2);
            AddStoredObject(builder, 20, kRenderSettingsClassID);
            AddStoredObject(builder, 21, kLightmapSettingsClassID);
            AddStoredObject(builder, 22, kTimeManagerClassID);
            ASSERT_TRUE(builder.WriteToFile(levels[i]));
        }
        WriteSharedAssets("sharedassets0.assets", 100);
        WriteSharedAssets("sharedassets1.assets", 101);
        WriteSharedAssets("sharedassets2.assets", 102);
    }

    // mainData's player settings (path ID 2) and build settings naming the levels (path ID 1).
    static void AddStartSettings(DataFileBuilder& builder, const std::vector<const char*>& levels)
    {
        // Console lines stay on the console: no player log is opened.
        PlayerSettings player(kMemBaseObject, kCreateOnMainThread);
        player.SetUsePlayerLog(false);
        builder.AddValue(2, kPlayerSettingsClassID, "PlayerSettings", player);
        BuildSettings build(kMemBaseObject, kCreateOnMainThread);
        for (const char* level : levels)
            build.levels.push_back(level);
        builder.AddValue(1, kBuildSettingsClassID, "BuildSettings", build);
    }

    // The level of the name, loaded in place of the current one, waited for.
    static void LoadLevelNamed(const char* name)
    {
        KorvaStr levelPath, assetPath;
        int index = -2;
        ASSERT_TRUE(GetLevelAndAssetPath(name, -1, &levelPath, &assetPath, &index)) << name;
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(levelPath, assetPath, index, PreloadLevelOperation::kLoadLevel, false);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation->IsDone()) << name;
        operation->Release();
    }

    // Instance IDs that only stand for stored references while a file is built.
    int NextStandInID()
    {
        m_StandInID -= 2;
        return m_StandInID;
    }

    std::string m_Folder;
    std::string m_PreviousFolder;
    int m_StandInID = -2000000;
    static inline std::vector<std::string> s_Lines;
};
