// The level operation's two halves: the loading thread reads the preload list, the shared
// assets (integrated gradually) and the level file's objects in one reserved block of IDs; the
// main thread integrates the level with the step of its loading mode.
#include "Runtime/Misc/PreloadLevelOperation.h"

#include <algorithm>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
ProfilerInformation gLoadLevelAsyncIntegrate("Application.LoadLevelAsync Integrate", kProfilerLoading);
ProfilerInformation gAssetBundleLoadAsyncIntegrate("AssetBundle.LoadAsync Integrate", kProfilerLoading);

// The shared-assets file stores its preload list at this local ID.
const int32_t kPreloadDataLocalID = 1;
// The loading thread takes a level's progress no further than this; the operation counts as
// finished only once the main thread has integrated the level and PublishDone has run.
const float kLoadedProgress = 0.9f;

// The record of the asset: the main asset for an empty name, else the name's first entry.
const AssetBundle::AssetInfo* FindAssetInfo(const AssetBundle& bundle, const KorvaStr& assetName)
{
    // The returned record lies inside the bundle, so it is usable only while the bundle and its
    // container stay unchanged; null means that the name has no entry.
    if (assetName.empty())
        return &bundle.m_MainAsset;
    const AssetBundle::range found = bundle.GetPathRange(assetName);
    return found.first != found.second ? &found.first->second : nullptr;
}

// The preload range within the table; a range that leaves the table is cut at its end.
void GetPreloadRange(const AssetBundle& bundle, const AssetBundle::AssetInfo& info, int& first, int& last)
{
    // With a table of 4 entries, index 3 and size 100 give first = 3 and last = min(103, 4) = 4,
    // so one entry is read. An index past the table gives first = last = 4, an empty range, as
    // does a size of zero or less.
    const int tableSize = (int)bundle.m_PreloadTable.size();
    first = std::clamp(info.preloadIndex, 0, tableSize);
    // The sum is formed in 64 bits because index plus size, both read from the record, could
    // overflow an int before the cut at the table's end.
    last = info.preloadSize > 0 ? (int)std::min<int64_t>((int64_t)first + info.preloadSize, tableSize) : first;
}

// Looks at the asset itself and not at the rest of its preload range: a loaded asset counts as
// loaded even when other objects of its range are not in memory.
bool IsAssetLoaded(const AssetBundle::AssetInfo& info)
{
    return Object::IDToPointerNoThreadCheck(info.asset.GetInstanceID()) != nullptr;
}
}

PreloadLevelOperation* PreloadLevelOperation::LoadLevel(const KorvaStr& levelPath, const KorvaStr& assetPath, int levelIndex, LoadingMode mode, bool mustCompleteNextFrame)
{
    PreloadLevelOperation* operation = KORVA_NEW(PreloadLevelOperation, kMemFile)();
    operation->m_LevelPath = levelPath;
    operation->m_AssetPath = assetPath;
    operation->m_LevelIndex = levelIndex;
    operation->m_LoadingMode = mode;
    operation->m_MustCompleteNextFrame = mustCompleteNextFrame;
    operation->m_DebugName = "Loading " + levelPath;
    // Queued last, after every field is set, because the loading thread may start Perform as soon
    // as the operation is in the queue.
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

PreloadLevelOperation* PreloadLevelOperation::LoadAssetBundle(AssetBundle& bundle, const KorvaStr& assetName)
{
    const AssetBundle::AssetInfo* info = FindAssetInfo(bundle, assetName);
    // These three cases leave nothing to read, so the caller gets an operation that is already
    // done and the queue is not touched.
    if (info == nullptr || IsAssetLoaded(*info) || info->preloadSize == 0)
        return CreateDummy();
    PreloadLevelOperation* operation = KORVA_NEW(PreloadLevelOperation, kMemFile)();
    // The level path stays empty, and that, rather than this mode, is what makes Perform,
    // IntegrateMainThread and HasIntegrateMainThread treat the operation as a bundle load.
    operation->m_LoadingMode = kLoadAssetBundle;
    operation->m_DebugName = "Loading asset bundle asset: " + assetName;
    int first, last;
    GetPreloadRange(bundle, *info, first, last);
    // The IDs are copied here, on the calling thread, so that Perform does not have to go back to
    // the bundle or its table.
    for (int i = first; i < last; ++i)
        operation->m_PreloadAssets.push_back(bundle.m_PreloadTable[(size_t)i].GetInstanceID());
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void PreloadLevelOperation::PreloadBundleSync(AssetBundle& bundle, const KorvaStr& assetName)
{
    const AssetBundle::AssetInfo* info = FindAssetInfo(bundle, assetName);
    if (info == nullptr || IsAssetLoaded(*info))
        return;
    int first, last;
    GetPreloadRange(bundle, *info, first, last);
    for (int i = first; i < last; ++i)
    {
        const int instanceID = bundle.m_PreloadTable[(size_t)i].GetInstanceID();
        // Empty slots (ID 0) and objects already in memory are passed over. The check is made for
        // each entry as its turn comes, and the result of a read is not looked at, so one failed
        // object does not stop the others.
        if (instanceID != 0 && Object::IDToPointerNoThreadCheck(instanceID) == nullptr)
            ReadObjectFromPersistentManager(instanceID);
    }
}

PreloadLevelOperation* PreloadLevelOperation::CreateDummy()
{
    PreloadLevelOperation* operation = KORVA_NEW(PreloadLevelOperation, kMemFile)();
    operation->PublishDone();
    return operation;
}

PreloadLevelOperation::PreloadLevelOperation()
    : m_AllowSceneActivation(true)
    , m_PreloadAssets(kMemFile)
    , m_LevelIndex(-1)
    , m_LoadingMode(kLoadLevel)
    , m_MustCompleteNextFrame(false)
    , m_AwakeQueue(kMemSerialization)
{
}

PreloadLevelOperation::~PreloadLevelOperation() = default;

void PreloadLevelOperation::CleanupMemory()
{
    m_PreloadAssets.clear_dealloc();
    m_AwakeQueue.Clear();
}

// Perform calls this for each object of the level file before reading any, so a rejected object is
// neither loaded nor counted in the progress total.
bool PreloadLevelOperation::KeepsLevelObjectOfClass(int classID) const
{
    // Global managers are never read from a level; an additive load keeps the current level's
    // managers but takes the new lightmap settings.
    if (IsDerivedFrom(classID, kGlobalGameManagerClassID))
        return false;
    // Only the two additive modes filter level managers; the other modes read them from the file
    // together with the rest of the level.
    const bool additive = m_LoadingMode == kLoadAdditiveLevel || m_LoadingMode == kLoadEditorAdditiveLevel;
    if (additive && IsDerivedFrom(classID, kLevelGameManagerClassID) && classID != kLightmapSettingsClassID)
        return false;
    return true;
}

// Runs on the loading thread. A bundle load finishes here, while a level load ends with its
// objects waiting in m_AwakeQueue for IntegrateMainThread. The order matters: preload list first,
// then the shared assets, then the level's own objects.
void PreloadLevelOperation::Perform()
{
    PersistentManager& persistentManager = GetPersistentManager();
    // Procedural materials read from here on belong to this load.
    if (SubstanceSystem* substances = GetSubstanceSystemPtr())
        substances->IncrementLoadStamp();

    if (!m_AssetPath.empty())
    {
        const int32_t preloadID = persistentManager.GetInstanceIDFromPathAndFileID(m_AssetPath, kPreloadDataLocalID);
        // The list may still be in memory from an earlier load, so it is looked up before it is
        // read from the file.
        Object* preload = Object::IDToPointerThreadSafe(preloadID);
        if (preload == nullptr)
            preload = persistentManager.ReadObjectThreaded(preloadID);
        // The class is checked before the cast because the file may hold some other object, or
        // none, at that local ID; the preload list then stays empty and the load goes on.
        if (preload != nullptr && IsDerivedFrom(preload->GetClassID(), kPreloadDataClassID))
        {
            const PreloadData& data = *static_cast<PreloadData*>(preload);
            for (const PPtr<Object>& asset : data.m_Assets)
                m_PreloadAssets.push_back(asset.GetInstanceID());
        }
    }

    std::vector<int32_t> levelLocalIDs;
    if (!m_LevelPath.empty())
    {
        // The lock covers the whole walk, so the file's ID list and the class lookups are taken
        // under one hold.
        persistentManager.Lock();
        std::vector<int32_t> allLocalIDs;
        persistentManager.GetAllFileIDs(m_LevelPath, allLocalIDs);
        for (int32_t localID : allLocalIDs)
        {
            if (KeepsLevelObjectOfClass(persistentManager.GetClassIDFromPathAndFileID(m_LevelPath, localID)))
                levelLocalIDs.push_back(localID);
        }
        persistentManager.Unlock();
    }

    // The total is the preload list plus the level objects that passed the filter: 30 listed
    // assets and 70 level objects make 100 steps on the way to 0.9.
    LoadProgress progress(GetProgressTarget(), kLoadedProgress, (float)(m_PreloadAssets.size() + levelLocalIDs.size()));
    persistentManager.LoadObjectsThreaded(m_PreloadAssets.data(), (int)m_PreloadAssets.size(), &progress);

    if (m_LevelPath.empty())
    {
        // Done is published only after this wait, and from this thread, since
        // HasIntegrateMainThread is false for an empty level path.
        persistentManager.AllowIntegrationWithTimeoutAndWait();
        PublishDone();
        return;
    }

    if (!m_AssetPath.empty())
        persistentManager.LoadFileCompletelyThreaded(m_AssetPath, nullptr, nullptr, -1, false, &progress);
    // The shared assets are integrated before the level is read, so this gradual integration
    // cannot take in level objects, which must appear in one step.
    persistentManager.AllowIntegrationWithTimeoutAndWait();

    // Held from reading the level's objects until they are in m_AwakeQueue, so no other thread
    // that takes this lock gets between the two steps.
    persistentManager.Lock();
    std::vector<int32_t> levelInstanceIDs(levelLocalIDs.size(), 0);
    // A level whose objects were all filtered out skips the read, but the queue is still prepared
    // below.
    if (!levelLocalIDs.empty())
        persistentManager.LoadFileCompletelyThreaded(m_LevelPath, levelLocalIDs.data(), levelInstanceIDs.data(), (int)levelLocalIDs.size(), true, &progress);
    persistentManager.PrepareAllThreadedObjectsStep1(m_AwakeQueue);
    persistentManager.Unlock();
    // The level's procedural materials are generated before the level is shown.
    if (SubstanceSystem* substances = GetSubstanceSystemPtr())
        substances->WaitFinished(&progress);
    // Done is not published here: the level is loaded but not yet in the scene, and
    // IntegrateMainThread publishes it.
    SetProgress(kLoadedProgress);
}

void PreloadLevelOperation::IntegrateMainThread()
{
    if (m_LevelPath.empty())
    {
        PROFILER_AUTO(gAssetBundleLoadAsyncIntegrate, nullptr);
        GetPersistentManager().IntegrateAllThreadedObjects();
    }
    else
    {
        PROFILER_AUTO(gLoadLevelAsyncIntegrate, nullptr);
        switch (m_LoadingMode)
        {
        case kLoadLevel:
        {
            PROFILER_AUTO(gLoadLevelAsyncIntegrate, nullptr);
            // The level index is used by this mode alone; the additive modes pass the path and the
            // queue, and main data only the queue.
            PlayerLoadLevelFromThread(m_LevelIndex, m_LevelPath, m_AwakeQueue);
            break;
        }
        case kLoadAdditiveLevel:
            PostLoadLevelAdditive(m_LevelPath, m_AwakeQueue);
            break;
        case kLoadMainData:
        {
            PROFILER_AUTO(gLoadLevelAsyncIntegrate, nullptr);
            CompletePreloadMainData(m_AwakeQueue);
            break;
        }
        case kLoadEditorAdditiveLevel:
            PostEditorLoadLevelAdditive(m_LevelPath, m_AwakeQueue);
            break;
        default:
            break;
        }
    }
    // Must follow the switch, since the level functions take their objects from m_AwakeQueue,
    // which this clears. PublishDone comes last, so whoever sees the operation done also sees the
    // level integrated.
    CleanupMemory();
    PublishDone();
}
