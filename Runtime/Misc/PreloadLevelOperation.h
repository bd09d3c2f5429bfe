// The background loader's level operation: reads a level's preload list, its shared assets and
// the level file on the loading thread, then hands the loaded objects to the main thread, which
// replaces or extends the scene in one step.
#pragma once

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

class AssetBundle;

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    enum LoadingMode
    {
        kLoadLevel = 0,
        kLoadAdditiveLevel = 1,
        kLoadMainData = 2,
        kLoadAssetBundle = 3,
        kLoadEditorAdditiveLevel = 5
    };

    // Queued at once; the caller owns the returned reference.
    static PreloadLevelOperation* LoadLevel(const KorvaStr& levelPath, const KorvaStr& assetPath, int levelIndex, LoadingMode mode, bool mustCompleteNextFrame);
    // Loads what the bundle's asset (the main asset for an empty name) needs; a finished
    // operation when there is nothing to load.
    static PreloadLevelOperation* LoadAssetBundle(AssetBundle& bundle, const KorvaStr& assetName);
    // The same at once on the main thread.
    static void PreloadBundleSync(AssetBundle& bundle, const KorvaStr& assetName);
    // A finished operation that is not queued.
    static PreloadLevelOperation* CreateDummy();

    PreloadLevelOperation();
    ~PreloadLevelOperation() override;

    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow); }

    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() const override { return !m_LevelPath.empty(); }
    bool MustCompleteNextFrame() const override { return m_MustCompleteNextFrame; }
    KorvaStr GetDebugName() const override { return m_DebugName; }

    void CleanupMemory();

    const KorvaStr& GetLevelPath() const { return m_LevelPath; }
    LoadingMode GetLoadingMode() const { return m_LoadingMode; }

private:
    // Whether an object of this stored class is read from the level file in this mode.
    bool KeepsLevelObjectOfClass(int classID) const;

    std::atomic<bool> m_AllowSceneActivation;
    dynamic_array<int32_t> m_PreloadAssets;
    int m_LevelIndex;
    KorvaStr m_LevelPath;
    KorvaStr m_AssetPath;
    LoadingMode m_LoadingMode;
    bool m_MustCompleteNextFrame;
    AwakeFromLoadQueue m_AwakeQueue;
    KorvaStr m_DebugName;
};
