// Level loading over a data folder written by the data-file builder: the first level with its
// shared assets, replacing loads (old scene torn down, survivors of DontDestroyOnLoad kept with
// what they reference, level managers replaced, global managers never read from a level),
// additive loads, progress under scene activation, and resolving level names.
#include "Runtime/Misc/LevelLoading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/InstanceIDHashMap.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Misc/LevelLoadingTestFixture.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
// "OnLevelWasLoaded" as the referencing components received it: the level index each time.
std::vector<int> gLevelWasLoaded;

void RecordLevelWasLoaded(void*, int, MessageData& data)
{
    gLevelWasLoaded.push_back((int)data.data);
}

class LevelLoadingTest : public LoadingFixture
{
protected:
    void RegisterHandlers() override
    {
        Korva::GameObject::RegisterMessageHandler(ReferencingComponent::kTestClassID, kLevelWasLoaded, &RecordLevelWasLoaded, kMessageParamInt);
    }

    void SetUp() override
    {
        gLevelWasLoaded.clear();
        LoadingFixture::SetUp();
        WriteGame();
        ASSERT_EQ("", PlayerLoadGlobalManagers("mainData"));
        PlayerLoadFirstLevel();
    }

    // The live game objects of that name.
    int CountGameObjects(const char* name)
    {
        int count = 0;
        for (InstanceIdToObjectPtrHashMap::const_iterator it = Object::ms_IDToPointer->begin(); it != Object::ms_IDToPointer->end(); ++it)
        {
            if (it->second->GetClassID() == kGameObjectClassID && std::string(it->second->GetName()) == name)
                ++count;
        }
        return count;
    }

    Korva::GameObject* FindGameObject(const char* name)
    {
        for (InstanceIdToObjectPtrHashMap::const_iterator it = Object::ms_IDToPointer->begin(); it != Object::ms_IDToPointer->end(); ++it)
        {
            if (it->second->GetClassID() == kGameObjectClassID && std::string(it->second->GetName()) == name)
                return static_cast<Korva::GameObject*>(it->second);
        }
        return nullptr;
    }

    int CountObjects(int classID)
    {
        dynamic_array<Object*, alignof(Object*)> found(kMemTempAlloc);
        return Object::FindObjectsOfType(classID, &found, false);
    }

    // The value of the shared asset that the root's component references, or -1; the asset is
    // looked at in memory, never read back from its file, so an unloaded one shows.
    int TargetValueOf(const char* rootName)
    {
        Korva::GameObject* root = FindGameObject(rootName);
        if (root == nullptr)
            return -1;
        ReferencingComponent* component = root->GetComponentT<ReferencingComponent>();
        if (component == nullptr)
            return -1;
        LoadedAsset* asset = dynamic_cast<LoadedAsset*>(Object::IDToPointerNoThreadCheck(component->m_Target.GetInstanceID()));
        return asset != nullptr ? asset->m_Value : -1;
    }

    void LoadByName(const char* name, PreloadLevelOperation::LoadingMode mode)
    {
        KorvaStr levelPath, assetPath;
        int index = -2;
        ASSERT_TRUE(GetLevelAndAssetPath(name, -1, &levelPath, &assetPath, &index));
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(levelPath, assetPath, index, mode, false);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation->IsDone());
        operation->Release();
    }
};
}

TEST_F(LevelLoadingTest, FirstLevelLoadsMainDataSceneWithItsSharedAssets)
{
    EXPECT_EQ(0, PlayerGetLoadedLevel());
    EXPECT_EQ("Start", PlayerGetLoadedLevelName());
    EXPECT_EQ(3, PlayerGetLevelCount());
    EXPECT_EQ(1, CountGameObjects("Start Root"));
    EXPECT_EQ(100, TargetValueOf("Start Root"));
    EXPECT_FALSE(IsLoadingLevel());
    EXPECT_TRUE(gLevelWasLoaded.empty());
}

TEST_F(LevelLoadingTest, ReplacingLoadTearsTheOldSceneDownAndKeepsDontDestroyOnLoad)
{
    // A run-time survivor that references level 0's shared asset, and one that was already
    // flagged don't-save (it keeps the flag).
    Korva::GameObject* keeper = MakeGameObject("Keeper");
    ReferencingComponent* holder = static_cast<ReferencingComponent*>(AddNew(*keeper, ReferencingComponent::kTestClassID));
    keeper->Activate();
    holder->m_Target = FindGameObject("Start Root")->GetComponentT<ReferencingComponent>()->m_Target;
    const int keptAssetID = holder->m_Target.GetInstanceID();
    Korva::GameObject* hidden = MakeGameObject("Hidden");
    hidden->SetHideFlags(4);
    DontDestroyOnLoad(keeper);
    DontDestroyOnLoad(hidden);
    Object* sceneRenderSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    // The device's cached state is given up after the load.
    RecordingGfxDevice device;
    SetGfxDevice(&device);

    LoadByName("Harbour", PreloadLevelOperation::kLoadLevel);
    SetGfxDevice(nullptr);
    EXPECT_NE(std::find(device.trace.begin(), device.trace.end(), "InvalidateState"), device.trace.end());

    EXPECT_EQ(1, PlayerGetLoadedLevel());
    EXPECT_EQ("Harbour", PlayerGetLoadedLevelName());
    // The new level's component and the survivor's each hear of level 1, once.
    EXPECT_EQ((std::vector<int> { 1, 1 }), gLevelWasLoaded);
    EXPECT_EQ(0, CountGameObjects("Start Root"));
    EXPECT_EQ(1, CountGameObjects("Harbour Root"));
    EXPECT_EQ(101, TargetValueOf("Harbour Root"));
    ASSERT_EQ(1, CountGameObjects("Keeper"));
    EXPECT_EQ(0, keeper->GetHideFlags());
    EXPECT_EQ(4, hidden->GetHideFlags());
    // In memory: a look-up that reads it back from its file would hide an unload.
    LoadedAsset* keptAsset = static_cast<LoadedAsset*>(Object::IDToPointerNoThreadCheck(keptAssetID));
    ASSERT_NE(nullptr, keptAsset);
    EXPECT_EQ(100, keptAsset->m_Value);

    // The level's managers replace the old scene's; a time manager stored in a level is never read.
    Object* renderSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    ASSERT_NE(nullptr, renderSettings);
    EXPECT_NE(sceneRenderSettings, renderSettings);
    // Level objects get a block of IDs and are no longer tied to their file.
    EXPECT_FALSE(renderSettings->IsPersistent());
    EXPECT_EQ(1, CountObjects(kRenderSettingsClassID));
    EXPECT_EQ(1, CountObjects(kTimeManagerClassID));
    EXPECT_FALSE(GetManagerPtrFromContext(ManagerContext::kTimeManager)->IsPersistent());
}

TEST_F(LevelLoadingTest, DestroyedObjectLeavesTheKeepListAtTheNextLoad)
{
    Korva::GameObject* gone = MakeGameObject("Gone");
    Korva::GameObject* kept = MakeGameObject("Kept");
    DontDestroyOnLoad(gone);
    DontDestroyOnLoad(kept);
    DestroyObjectHighLevel(gone, true);
    LoadByName("Harbour", PreloadLevelOperation::kLoadLevel);
    ASSERT_EQ(1u, gLoadLevel.m_DontDestroyOnLoad.size());
    EXPECT_EQ(kept->GetInstanceID(), gLoadLevel.m_DontDestroyOnLoad[0].GetInstanceID());
}

TEST_F(LevelLoadingTest, AdditiveLoadKeepsTheSceneAndItsManagersButTakesLightmapSettings)
{
    LoadByName("Harbour", PreloadLevelOperation::kLoadLevel);
    Object* renderSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    Object* lightmapSettings = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
    const int lightmapSettingsBefore = CountObjects(kLightmapSettingsClassID);

    gLevelWasLoaded.clear();
    LoadByName("Island", PreloadLevelOperation::kLoadAdditiveLevel);

    EXPECT_EQ(1, PlayerGetLoadedLevel());
    EXPECT_TRUE(gLevelWasLoaded.empty());
    EXPECT_EQ(1, CountGameObjects("Harbour Root"));
    EXPECT_EQ(1, CountGameObjects("Island Root"));
    EXPECT_EQ(102, TargetValueOf("Island Root"));
    EXPECT_EQ(101, TargetValueOf("Harbour Root"));
    EXPECT_EQ(renderSettings, GetManagerPtrFromContext(ManagerContext::kRenderSettings));
    EXPECT_EQ(lightmapSettings, GetManagerPtrFromContext(ManagerContext::kLightmapSettings));
    // The additive level's render settings were never read; its lightmap settings were read,
    // merged and destroyed.
    EXPECT_EQ(1, CountObjects(kRenderSettingsClassID));
    EXPECT_EQ(lightmapSettingsBefore, CountObjects(kLightmapSettingsClassID));
    EXPECT_EQ(1, CountObjects(kTimeManagerClassID));
}

TEST_F(LevelLoadingTest, ProgressStaysAtNineTenthsWhileSceneActivationIsOff)
{
    KorvaStr levelPath, assetPath;
    int index = -1;
    ASSERT_TRUE(GetLevelAndAssetPath("Harbour", -1, &levelPath, &assetPath, &index));
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(levelPath, assetPath, index, PreloadLevelOperation::kLoadLevel, false);
    operation->SetAllowSceneActivation(false);
    EXPECT_TRUE(operation->HasIntegrateMainThread());
    EXPECT_EQ("Loading level0", operation->GetDebugName());

    float lastProgress = 0.0f;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!GetPreloadManager().IsWaitingForSceneActivation() && std::chrono::steady_clock::now() < deadline)
    {
        GetPreloadManager().UpdatePreloading();
        const float progress = operation->GetProgress();
        EXPECT_GE(progress, lastProgress);
        EXPECT_LE(progress, 0.9f);
        lastProgress = progress;
    }
    ASSERT_TRUE(GetPreloadManager().IsWaitingForSceneActivation());
    for (int frame = 0; frame < 10; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_EQ(0.9f, operation->GetProgress());
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(1, CountGameObjects("Start Root"));
    EXPECT_TRUE(IsLoadingLevel());

    operation->SetAllowSceneActivation(true);
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    EXPECT_EQ(1, CountGameObjects("Harbour Root"));
    EXPECT_EQ(0, CountGameObjects("Start Root"));
    operation->Release();
}

TEST_F(LevelLoadingTest, LevelNamesResolveToTheirFiles)
{
    struct Row { const char* name; int index; bool found; const char* levelPath; const char* assetPath; int outIndex; };
    const Row rows[] = {
        { "Harbour", -1, true, "level0", "sharedassets1.assets", 1 },
        { "", 2, true, "level1", "sharedassets2.assets", 2 },
        { "Start", -1, true, "mainData", "sharedassets0.assets", 0 },
        { "Nowhere", -1, false, "", "", -1 },
        { "", 7, false, "", "", -1 },
    };
    for (const Row& row : rows)
    {
        KorvaStr levelPath = "stale", assetPath = "stale";
        int index = 99;
        s_Lines.clear();
        EXPECT_EQ(row.found, GetLevelAndAssetPath(row.name, row.index, &levelPath, &assetPath, &index)) << row.name << row.index;
        EXPECT_EQ(row.levelPath, levelPath) << row.name << row.index;
        EXPECT_EQ(row.assetPath, assetPath) << row.name << row.index;
        EXPECT_EQ(row.outIndex, index) << row.name << row.index;
        EXPECT_EQ(!row.found, Logged("couldn't be loaded because it has not been added to the build settings")) << row.name << row.index;
    }
    EXPECT_FALSE(GetHasLateBoundLevelFromAssetBundle("Harbour"));
}
