// The player's level bookkeeping and the main-thread side of level loads: the first scene, a
// replacing load with its survivors, additive loads, and resolving level names to files.
#include "Runtime/Misc/LevelLoading.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/SceneUnloading.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Threads/WakeSignal.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

// Keeps which level is loaded and carries out the main-thread half of every kind of load.
// GetLevelAndAssetPath turns a level name or index into file paths; LoadLevel then replaces the
// running scene, while PostLoadLevelAdditive adds to it and CompletePreloadMainData brings in the
// main data. All three take objects already read into a queue and follow one order: register their
// IDs, close the level's file, then wake them, with the managers loaded before the closing where
// the load brings its own. This global holds the state they share: the level's index and name, the
// pending name of a bundle scene and the objects that outlive a load.
LevelLoading gLoadLevel;

namespace
{
const double kLevelLoadingIdleSeconds = 0.02;

// Whether a data file can be used: it exists and the reader accepts it when it is opened (the
// reader's own message names what is wrong with it). The caller holds the persistent manager.
const char* DescribeUnusableDataFile(PersistentManager& persistentManager, const KorvaStr& path)
{
    // Tested before opening so that an absent file is told apart from a damaged one. The returned
    // words complete the sentence that CheckLevelFiles logs; null means the file can be used.
    if (!IsFileCreated(std::string(path.c_str(), path.size())))
        return "is missing";
    return persistentManager.GetSerializedFileInternal(path) == nullptr ? "cannot be read" : nullptr;
}

// Compares whole path names without regard to case. A level that lists no such reference passes
// CheckLevelFiles even if its shared assets file does not exist.
bool ReferencesFile(const SerializedFile& file, const KorvaStr& path)
{
    for (const FileIdentifier& external : file.GetExternalRefs())
    {
        if (StrICmp(external.pathName.c_str(), path.c_str()) == 0)
            return true;
    }
    return false;
}

// A level's own file, and its shared assets when the level refers to them. Logs the first
// that cannot be used, naming the level and the file.
bool CheckLevelFiles(const KorvaStr& name, int levelIndex, const KorvaStr& levelPath, const KorvaStr& assetPath)
{
    PersistentManager& persistentManager = GetPersistentManager();
    persistentManager.Lock();
    const KorvaStr* broken = &levelPath;
    const char* problem = DescribeUnusableDataFile(persistentManager, levelPath);
    // The dereference relies on the check before it: a null problem means that the same call has
    // just returned a file for this path, and the lock is still held.
    if (problem == nullptr && ReferencesFile(*persistentManager.GetSerializedFileInternal(levelPath), assetPath))
    {
        broken = &assetPath;
        problem = DescribeUnusableDataFile(persistentManager, assetPath);
    }
    // Released before the error is logged, so that no logging happens under the persistent
    // manager's lock.
    persistentManager.Unlock();
    if (problem == nullptr)
        return true;
    ErrorString(Format("Level '%s' (%d) couldn't be loaded because its file '%s' %s.", name.c_str(), levelIndex, broken->c_str(), problem));
    return false;
}

// The scene "Arena" is looked up as "BuildPlayer-Arena". GetLevelAndAssetPath and
// GetHasLateBoundLevelFromAssetBundle both go through here, so they agree on which bundle scenes
// exist.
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

// The level's objects wake as objects of its file: what they log names it.
void IntegrateLevelObjects(const char* levelPath, AwakeFromLoadQueue& queue)
{
    // The scope lasts to the end of the function and must be opened before the call, as the
    // objects wake inside it.
    const StoredFileScope levelFile(levelPath);
    GetPersistentManager().IntegrateAllThreadedObjectsStep2(queue);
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

// Index -1 stands both for no level and for a bundle scene; the flag tells them apart, so
// PlayerGetLoadedLevelName gives an empty name at this point.
LevelLoading::LevelLoading()
    : m_LoadedLevel(-1)
    , m_DontDestroyOnLoad(kMemManager)
    , m_LoadedFromAssetBundle(false)
{
}

// Puts the bookkeeping at level 0 ahead of the first load, so PlayerGetLoadedLevel already answers
// 0 while that level is still loading. Objects registered to outlive a load are forgotten.
void LevelLoading::Reset()
{
    m_DontDestroyOnLoad.clear_dealloc();
    m_LoadedLevel = 0;
    m_LoadedFromAssetBundle = false;
    m_LoadedLevelName.clear();
    m_PendingLevelName.clear();
}

// Replaces the scene in a fixed order: gather the survivors, mark them so that the unload spares
// them, unload, unmark, record the new level, complete the load, and only then announce it to
// objects and callbacks.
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
            // Removes a dead entry by moving the last one into its place. The index stays put so
            // that the moved entry is examined too: in [A, dead, C], C lands at position 1 and is
            // checked next. The list thus loses its order, which nothing here depends on.
            m_DontDestroyOnLoad[i] = m_DontDestroyOnLoad.back();
            m_DontDestroyOnLoad.pop_back();
            continue;
        }
        // What a kept object refers to has to stay as well, or it would come through the load with
        // dead references. The set folds duplicates, so objects that share an asset, or one
        // registered twice, do no harm.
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
        // Only this one bit is added, and only this bit is masked out later, so an object's other
        // hide flags come through the load unchanged.
        object->SetHideFlags(object->GetHideFlags() | kDontSaveHideFlag);
        flagged.push_back(instanceID);
    }

    if (IAudio* audio = GetIAudio())
        audio->PauseVideoTextures();
    UnloadGameScene();

    // Must happen before the load is completed, since that ends in GarbageCollectSharedAssets,
    // which treats don't-save objects as roots. Assets still marked would then stay loaded even if
    // nothing used them. An object that is gone by now gives null and is skipped.
    for (int instanceID : flagged)
    {
        if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
            object->SetHideFlags(object->GetHideFlags() & ~kDontSaveHideFlag);
    }

    // Recorded before the new objects wake, so that one asking for the current level while it
    // wakes gets the new level rather than the old.
    m_LoadedLevel = levelIndex;
    m_LoadedFromAssetBundle = false;
    // A negative index means a bundle scene, whose name GetLevelAndAssetPath left pending. After
    // loading "Arena" from a bundle, the level is -1, the flag is set and the name is "Arena". For
    // a level of the build the stored name is not read, because the index leads to the build
    // settings.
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

bool PlayerLoadFirstLevel()
{
    // A game whose level files are missing or refused cannot run: the start-up says so, rather
    // than a later level load leaving the player in an empty scene. Only headers are read.
    BuildSettings* build = GetBuildSettingsPtr();
    // At least level 0 is checked, even without build settings or with an empty level list.
    // Without settings the count is exactly 1, so the loop never reaches the branch that asks them
    // for a path.
    const int levelCount = build != nullptr ? std::max(build->GetLevelCount(), 1) : 1;
    for (int level = 0; level < levelCount; ++level)
    {
        const KorvaStr name = build != nullptr ? build->GetLevelName(level) : KorvaStr();
        const KorvaStr path = level == 0 ? KorvaStr("mainData") : build->GetLevelPathName(level);
        // Level 2 is checked together with "sharedassets2.assets". The first unusable file ends
        // the start-up before any state has been changed.
        if (!CheckLevelFiles(name, level, path, Format("sharedassets%d.assets", level).c_str()))
            return false;
    }
    gLoadLevel.Reset();
    {
        AwakeFromLoadQueue empty(kMemTempAlloc);
        // The empty queue holds no stored managers, so the slots are filled from code and managers
        // exist before the main data starts to load.
        LoadManagers(empty);
    }
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel("mainData", "sharedassets0.assets", 0, PreloadLevelOperation::kLoadMainData, true);
    // Blocks until the preload manager has finished everything queued, not just this operation.
    // The reference held here is given up only afterwards.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    operation->Release();
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();
    return true;
}

// On failure both paths are empty and the index is -1. Index -1 on input asks for a lookup by
// name, where a bundle scene wins over a build level of the same name; with any other index the
// name only serves the error messages.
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
            // LoadLevel receives just the file path and index -1 for a bundle scene, so the name
            // the script used has to be left for it here. The output index stays -1, which is what
            // makes LoadLevel pick the name up.
            gLoadLevel.m_PendingLevelName = name;
            return true;
        }
        BuildSettings* build = GetBuildSettingsPtr();
        levelIndex = build != nullptr ? build->GetLevelIndex(name) : -1;
    }

    BuildSettings* build = GetBuildSettingsPtr();
    const KorvaStr path = build != nullptr && levelIndex >= 0 ? build->GetLevelPathName(levelIndex) : KorvaStr();
    if (!path.empty())
    {
        // A level of the build whose files are broken is an error of its own: the game folder
        // is damaged, not the script's level name.
        const KorvaStr sharedAssets = Format("sharedassets%d.assets", levelIndex).c_str();
        // The outputs are written only after this check, so a damaged level leaves them cleared
        // and logs its own error instead of the one about build settings.
        if (!CheckLevelFiles(name, levelIndex, path, sharedAssets))
            return false;
        *levelPath = path;
        *outLevelIndex = levelIndex;
        *assetPath = sharedAssets;
        return true;
    }

    ErrorString(Format("Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\nTo add a level to the build settings use the menu File->Build Settings...", name.c_str(), levelIndex));
    return false;
}

bool GetHasLateBoundLevelFromAssetBundle(const KorvaStr& name)
{
    return GetPersistentManager().HasMemoryOrCachedSerializedFile(AssetBundleSceneFile(name));
}

// Hands nothing to another thread, whatever the name suggests: the whole load runs inside this
// call.
void PlayerLoadLevelFromThread(int levelIndex, const KorvaStr& levelPath, AwakeFromLoadQueue& queue)
{
    gLoadLevel.LoadLevel(levelIndex, levelPath, queue);
}

// IDs are registered first so that references between the loaded objects can be resolved, and the
// managers come before the other objects, which may ask for them while waking. Closing the file
// ahead of the integration relies on the objects already being in the queue.
void CompletePreloadManagerLoadLevel(const KorvaStr& levelPath, AwakeFromLoadQueue& queue)
{
    ResetInput();
    queue.RegisterObjectInstanceIDs();
    LoadManagers(queue);
    UnloadLevelStream(levelPath);
    IntegrateLevelObjects(levelPath.c_str(), queue);
    CleanupAfterLoad();
}

void CleanupAfterLoad()
{
    // Runs once the new scene is awake, so assets that both the old and the new level use are
    // reached from the new objects and stay. Any earlier they would be deleted with the rest. True
    // searches the script heap as well, which keeps assets that only scripts hold.
    GarbageCollectSharedAssets(true);
    TextMeshGenerator2::Flush();
    // Temporary render textures of the old level are not worth keeping.
    if (RenderBufferManager* renderBuffers = GetRenderBufferManagerPtr())
        renderBuffers->GarbageCollect(0);
    if (IsGfxDevice())
        GetGfxDevice().InvalidateState();
    // A null root domain means that no script runtime is running. Asking for the highest
    // generation makes this a full collection.
    if (mono_get_root_domain() != nullptr)
        InScriptRunningState([] { mono_gc_collect(mono_gc_max_generation()); });
    // Particle systems and emitters are brought up to date before UpdateAllRenderers, so that the
    // renderers are updated from their state after the load.
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
    ParticleEmitter::UpdateAllParticleSystems();
    RenderManager::UpdateAllRenderers();
    AwakePhysicsManager();
    RunAfterLoadCalls();
    ApplyQualitySettings();
}

void CompletePreloadMainData(AwakeFromLoadQueue& queue)
{
    ResetInput();
    // The level managers in place go before those of the main data are registered and loaded. The
    // replacing load has no such step; there LoadLevel has already unloaded the old scene. Unlike
    // that load, this one does not unload unused assets either.
    DestroyLevelManagers();
    queue.RegisterObjectInstanceIDs();
    LoadManagers(queue);
    UnloadLevelStream("mainData");
    IntegrateLevelObjects("mainData", queue);
    AwakePhysicsManager();
    RunAfterLoadCalls();
    ApplyQualitySettings();
}

// The running scene goes on, so input is not reset, no managers are loaded from the queue and
// nothing is cleaned up. Lightmap settings that come with the level are therefore a second set
// beside the current one, and merging has to come last because it looks up the integrated objects
// by ID.
void PostLoadLevelAdditive(const KorvaStr& levelPath, AwakeFromLoadQueue& queue)
{
    queue.RegisterObjectInstanceIDs();
    UnloadLevelStream(levelPath);
    IntegrateLevelObjects(levelPath.c_str(), queue);
    MergeLightmapData(queue);
}

void PostEditorLoadLevelAdditive(const KorvaStr& levelPath, AwakeFromLoadQueue& queue)
{
    PostLoadLevelAdditive(levelPath, queue);
}

void MergeLightmapData(AwakeFromLoadQueue& queue)
{
    LightmapSettings* loaded = nullptr;
    // Stops at the first lightmap settings found: the break leaves the inner loop and the outer
    // condition ends the search.
    for (int group = 0; group < AwakeFromLoadQueue::kMaxQueues && loaded == nullptr; ++group)
    {
        for (size_t i = 0; i < queue.GetItemCount(group); ++i)
        {
            if (queue.GetItem(group, i).classID == kLightmapSettingsClassID)
            {
                loaded = ClassTestedCast<LightmapSettings>(Object::IDToPointerNoThreadCheck(queue.GetItem(group, i).objectPPtr));
                break;
            }
        }
    }
    if (loaded == nullptr)
        return;
    LightmapSettings* current = GetLightmapSettingsPtr();
    if (current == nullptr || current == loaded)
    {
        // Nothing to merge into: the loaded settings become the scene's, and their renderers'
        // indices already fit them.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, loaded);
        return;
    }
    if (!loaded->GetLightmaps().empty())
    {
        // Differing modes only cause a warning. The lightmaps are still appended, under the
        // current mode.
        if (loaded->GetLightmapsMode() != current->GetLightmapsMode())
        {
            const char* currentMode = GetLightmapsModeName(current->GetLightmapsMode());
            WarningString(Format("The loaded level has a different lightmaps mode than the current one. Current: %s. Loaded: %s. Will use: %s.", currentMode, GetLightmapsModeName(loaded->GetLightmapsMode()), currentMode));
        }
        // Has to precede the append, because the offset is the current number of lightmaps. With 3
        // current and 2 loaded the offset must be 3; after the append it would be 5 and point past
        // the loaded ones.
        PatchRendererLightmapIndices(queue);
        current->AppendLightmaps(loaded->GetLightmaps());
    }
    // Destroyed even when it brought no lightmaps, since the manager slot keeps the current
    // settings and the scene must not hold two.
    DestroySingleObject(loaded);
}

void PatchRendererLightmapIndices(AwakeFromLoadQueue& queue)
{
    LightmapSettings* current = GetLightmapSettingsPtr();
    const int offset = current != nullptr ? (int)current->GetLightmaps().size() : 0;
    if (offset == 0)
        return;
    const int components = AwakeFromLoadQueue::kGameObjectAndComponentQueue;
    for (size_t i = 0; i < queue.GetItemCount(components); ++i)
    {
        const AwakeFromLoadQueue::Item& item = queue.GetItem(components, i);
        if (item.classID != kRendererClassID && !IsDerivedFrom(item.classID, kRendererClassID))
            continue;
        Renderer* renderer = ClassTestedCast<Renderer>(Object::IDToPointerNoThreadCheck(item.objectPPtr));
        // Renderers without a lightmap keep their index as it is; adding the offset could turn
        // their value into a valid index. An object that did not survive its waking gives null.
        if (renderer == nullptr || !renderer->IsLightmappedForRendering())
            continue;
        // Past the lightmap limit the appended lightmaps are dropped (the append says so), and
        // the renderer is drawn without one rather than as lit through a terrain (254).
        const int shifted = renderer->GetLightmapIndexInt() + offset;
        // With an offset of 3, index 1 becomes 4. The comparison is strict because indices start
        // at 0, so a sum equal to the limit is already too large.
        renderer->SetLightmapIndexInt(shifted < LightmapSettings::kMaxLightmaps ? shifted : -1);
    }

    // Terrains keep their lightmap index in their script component.
    BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
    Object* terrainScript = resources != nullptr ? resources->GetResource(kMonoScriptClassID, "Terrain") : nullptr;
    if (terrainScript == nullptr)
        return;
    const int scripts = AwakeFromLoadQueue::kMonoBehaviourQueue;
    for (size_t i = 0; i < queue.GetItemCount(scripts); ++i)
    {
        MonoBehaviour* behaviour = ClassTestedCast<MonoBehaviour>(Object::IDToPointerNoThreadCheck(queue.GetItem(scripts, i).objectPPtr));
        // Terrains are recognised by their script's ID, which must be that of the built-in one;
        // other script components are left alone.
        if (behaviour == nullptr || behaviour->GetScript().GetInstanceID() != terrainScript->GetInstanceID())
            continue;
        // The message carries the offset, not a finished index: the component holds its own index
        // and has to do the addition itself.
        MessageData data = MessageData::Int(offset);
        Korva::SendMessageDirect(*behaviour, kShiftLightmapIndex, data);
    }
}

void DontDestroyOnLoad(Object* object)
{
    // Held by ID, so an object destroyed later leaves no dangling pointer; LoadLevel drops such
    // entries at the next load.
    gLoadLevel.m_DontDestroyOnLoad.push_back(PPtr<Object>(object));
}

// Gives -1 for a scene from a bundle as well as before any load, so -1 alone does not mean that
// nothing is loaded.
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
    // Queued loads count too, so this is already true before a requested load has begun.
    return preload != nullptr && preload->IsLoadingOrQueued();
}

void LevelLoadingLoop(WakeSignal& loadingProgress, uint64_t seenCount)
{
    // Passing the count the caller has seen lets a signal that arrived between its last check and
    // this call end the wait, instead of being slept through. Without a signal the wait ends after
    // 20 ms.
    loadingProgress.WaitForSignalSince(seenCount, kLevelLoadingIdleSeconds);
}
