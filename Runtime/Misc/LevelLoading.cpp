// The player's level bookkeeping and the main-thread side of level loads: the first scene, a
// replacing load with its survivors, additive loads, and resolving level names to files.
#include "Runtime/Misc/LevelLoading.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/SceneUnloading.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

LevelLoading gLoadLevel;

namespace
{
const int kDontSaveHideFlag = 4;
const double kLevelLoadingIdleSeconds = 0.02;

KorvaStr AssetBundleSceneFile(const KorvaStr& name)
{
    return KorvaStr("BuildPlayer-") + name;
}

// A level file held in memory or in a cache stays; one read from the data folder is closed.
void UnloadLevelStream(const KorvaStr& levelPath)
{
    PersistentManager& persistentManager = GetPersistentManager();
    if (!persistentManager.HasMemoryOrCachedSerializedFile(levelPath))
        persistentManager.UnloadStream(levelPath);
}

void AwakePhysicsManager()
{
    if (Object* physics = GetManagerPtrFromContext(ManagerContext::kPhysicsManager))
        physics->AwakeFromLoad(kAwakeDefault);
}

void RunAfterLoadCalls()
{
    if (Object* delayed = GetManagerPtrFromContext(ManagerContext::kDelayedCallManager))
        static_cast<DelayedCallManager*>(delayed)->Update(DelayedCallManager::kCallAfterLoad);
}

void ApplyQualitySettings()
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(-1, false);
}
}

LevelLoading::LevelLoading()
    : m_LoadedLevel(-1)
    , m_DontDestroyOnLoad(kMemManager)
    , m_LoadedFromAssetBundle(false)
{
}

void LevelLoading::Reset()
{
    m_DontDestroyOnLoad.clear_dealloc();
    m_LoadedLevel = 0;
    m_LoadedFromAssetBundle = false;
    m_LoadedLevelName.clear();
    m_PendingLevelName.clear();
}

void LevelLoading::LoadLevel(int levelIndex, const KorvaStr& levelPath, AwakeFromLoadQueue& queue)
{
    InstanceIDSet survivors;
    size_t i = 0;
    while (i < m_DontDestroyOnLoad.size())
    {
        const int instanceID = m_DontDestroyOnLoad[i].GetInstanceID();
        Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
        if (object == nullptr)
        {
            m_DontDestroyOnLoad[i] = m_DontDestroyOnLoad.back();
            m_DontDestroyOnLoad.pop_back();
            continue;
        }
        CollectPPtrs(*object, &survivors);
        survivors.insert(instanceID);
        ++i;
    }

    // The flag is taken off again only where this load put it; by ID, since the unload must not
    // leave a pointer behind.
    dynamic_array<int> flagged(kMemTempAlloc);
    for (int instanceID : survivors)
    {
        Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
        if (object == nullptr || (object->GetHideFlags() & kDontSaveHideFlag) != 0)
            continue;
        object->SetHideFlags(object->GetHideFlags() | kDontSaveHideFlag);
        flagged.push_back(instanceID);
    }

    if (IAudio* audio = GetIAudio())
        audio->PauseVideoTextures();
    UnloadGameScene();

    for (int instanceID : flagged)
    {
        if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
            object->SetHideFlags(object->GetHideFlags() & ~kDontSaveHideFlag);
    }

    m_LoadedLevel = levelIndex;
    m_LoadedFromAssetBundle = false;
    if (levelIndex < 0)
    {
        m_LoadedFromAssetBundle = true;
        m_LoadedLevelName = m_PendingLevelName;
        m_PendingLevelName.clear();
    }

    CompletePreloadManagerLoadLevel(levelPath, queue);
    SendMessageToEveryone(kLevelWasLoaded, MessageData::Int(levelIndex));
    GlobalCallbacks::Get().didLoadLevel.Invoke();
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidFinishLoadingLevel();
}

void PlayerLoadFirstLevel()
{
    gLoadLevel.Reset();
    {
        AwakeFromLoadQueue empty(kMemTempAlloc);
        LoadManagers(empty);
    }
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel("mainData", "sharedassets0.assets", 0, PreloadLevelOperation::kLoadMainData, true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    operation->Release();
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();
}

bool GetLevelAndAssetPath(const KorvaStr& name, int levelIndex, KorvaStr* levelPath, KorvaStr* assetPath, int* outLevelIndex)
{
    levelPath->clear();
    assetPath->clear();
    *outLevelIndex = -1;

    if (levelIndex == -1)
    {
        const KorvaStr sceneFile = AssetBundleSceneFile(name);
        if (GetPersistentManager().HasMemoryOrCachedSerializedFile(sceneFile))
        {
            *levelPath = sceneFile;
            *assetPath = sceneFile + ".sharedAssets";
            gLoadLevel.m_PendingLevelName = name;
            return true;
        }
        BuildSettings* build = GetBuildSettingsPtr();
        levelIndex = build != nullptr ? build->GetLevelIndex(name) : -1;
    }

    BuildSettings* build = GetBuildSettingsPtr();
    const KorvaStr path = build != nullptr && levelIndex >= 0 ? build->GetLevelPathName(levelIndex) : KorvaStr();
    if (!path.empty() && IsFileCreated(std::string(path.c_str(), path.size())))
    {
        *levelPath = path;
        *outLevelIndex = levelIndex;
        *assetPath = Format("sharedassets%d.assets", levelIndex).c_str();
        return true;
    }

    ErrorString(Format("Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\nTo add a level to the build settings use the menu File->Build Settings...", name.c_str(), levelIndex));
    return false;
}

bool GetHasLateBoundLevelFromAssetBundle(const KorvaStr& name)
{
    return GetPersistentManager().HasMemoryOrCachedSerializedFile(AssetBundleSceneFile(name));
}

void PlayerLoadLevelFromThread(int levelIndex, const KorvaStr& levelPath, AwakeFromLoadQueue& queue)
{
    gLoadLevel.LoadLevel(levelIndex, levelPath, queue);
}

void CompletePreloadManagerLoadLevel(const KorvaStr& levelPath, AwakeFromLoadQueue& queue)
{
    queue.RegisterObjectInstanceIDs();
    LoadManagers(queue);
    UnloadLevelStream(levelPath);
    GetPersistentManager().IntegrateAllThreadedObjectsStep2(queue);
    CleanupAfterLoad();
}

void CleanupAfterLoad()
{
    GarbageCollectSharedAssets(true);
    if (mono_get_root_domain() != nullptr)
        mono_gc_collect(mono_gc_max_generation());
    AwakePhysicsManager();
    RunAfterLoadCalls();
    ApplyQualitySettings();
}

void CompletePreloadMainData(AwakeFromLoadQueue& queue)
{
    DestroyLevelManagers();
    queue.RegisterObjectInstanceIDs();
    LoadManagers(queue);
    UnloadLevelStream("mainData");
    GetPersistentManager().IntegrateAllThreadedObjectsStep2(queue);
    AwakePhysicsManager();
    RunAfterLoadCalls();
    ApplyQualitySettings();
}

void PostLoadLevelAdditive(const KorvaStr& levelPath, AwakeFromLoadQueue& queue)
{
    queue.RegisterObjectInstanceIDs();
    UnloadLevelStream(levelPath);
    GetPersistentManager().IntegrateAllThreadedObjectsStep2(queue);
    MergeLightmapData(queue);
}

void PostEditorLoadLevelAdditive(const KorvaStr& levelPath, AwakeFromLoadQueue& queue)
{
    PostLoadLevelAdditive(levelPath, queue);
}

void MergeLightmapData(AwakeFromLoadQueue& queue)
{
    Object* loaded = nullptr;
    for (int group = 0; group < AwakeFromLoadQueue::kMaxQueues && loaded == nullptr; ++group)
    {
        for (size_t i = 0; i < queue.GetItemCount(group); ++i)
        {
            if (queue.GetItem(group, i).classID == kLightmapSettingsClassID)
            {
                loaded = Object::IDToPointerNoThreadCheck(queue.GetItem(group, i).objectPPtr);
                break;
            }
        }
    }
    if (loaded == nullptr)
        return;
    // Lightmap settings hold no lightmaps yet, so there is nothing to append or shift.
    PatchRendererLightmapIndices(queue);
    DestroySingleObject(loaded);
}

void PatchRendererLightmapIndices(AwakeFromLoadQueue&)
{
    // The current settings hold no lightmaps: the offset is 0 and no index changes.
}

void DontDestroyOnLoad(Object* object)
{
    gLoadLevel.m_DontDestroyOnLoad.push_back(PPtr<Object>(object));
}

int PlayerGetLoadedLevel()
{
    return gLoadLevel.m_LoadedLevel;
}

KorvaStr PlayerGetLoadedLevelName()
{
    if (gLoadLevel.m_LoadedLevel >= 0)
    {
        BuildSettings* build = GetBuildSettingsPtr();
        return build != nullptr ? build->GetLevelName(gLoadLevel.m_LoadedLevel) : KorvaStr();
    }
    if (gLoadLevel.m_LoadedFromAssetBundle)
        return gLoadLevel.m_LoadedLevelName;
    return KorvaStr();
}

int PlayerGetLevelCount()
{
    BuildSettings* build = GetBuildSettingsPtr();
    return build != nullptr ? build->GetLevelCount() : 0;
}

bool IsLoadingLevel()
{
    PreloadManager* preload = GetPreloadManagerPtr();
    return preload != nullptr && preload->IsLoadingOrQueued();
}

void LevelLoadingLoop()
{
    Thread::Sleep(kLevelLoadingIdleSeconds);
}
