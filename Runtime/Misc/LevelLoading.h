// Level loading on the main thread: resolving a level's files, the first level at start-up, and
// the integration of a loaded level (the old scene torn down but for the objects chosen to
// survive, the new objects registered and woken, its managers installed, time told).
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/KorvaString.h"

class AwakeFromLoadQueue;
class Object;
class WakeSignal;

class LevelLoading
{
public:
    LevelLoading();

    // Forgets every level: nothing loaded yet (level 0 about to load), no survivors.
    void Reset();
    void LoadLevel(int levelIndex, const KorvaStr& levelPath, AwakeFromLoadQueue& queue);

    int m_LoadedLevel;
    dynamic_array<PPtr<Object> > m_DontDestroyOnLoad;
    bool m_LoadedFromAssetBundle;
    KorvaStr m_LoadedLevelName;
    KorvaStr m_PendingLevelName;
};

extern LevelLoading gLoadLevel;

// False, with the error logged, when a level's file or the shared assets it refers to are
// missing or refused by the reader.
bool PlayerLoadFirstLevel();
// Level index -1 resolves by name (an asset-bundle scene, else the build settings' level).
bool GetLevelAndAssetPath(const KorvaStr& name, int levelIndex, KorvaStr* levelPath, KorvaStr* assetPath, int* outLevelIndex);
bool GetHasLateBoundLevelFromAssetBundle(const KorvaStr& name);

// The main-thread steps of the level operation.
void PlayerLoadLevelFromThread(int levelIndex, const KorvaStr& levelPath, AwakeFromLoadQueue& queue);
void CompletePreloadMainData(AwakeFromLoadQueue& queue);
void CompletePreloadManagerLoadLevel(const KorvaStr& levelPath, AwakeFromLoadQueue& queue);
void CleanupAfterLoad();
void PostLoadLevelAdditive(const KorvaStr& levelPath, AwakeFromLoadQueue& queue);
void PostEditorLoadLevelAdditive(const KorvaStr& levelPath, AwakeFromLoadQueue& queue);
void MergeLightmapData(AwakeFromLoadQueue& queue);
void PatchRendererLightmapIndices(AwakeFromLoadQueue& queue);

// The object and everything it references survive the next replacing loads while it lives.
void DontDestroyOnLoad(Object* object);

int PlayerGetLoadedLevel();
KorvaStr PlayerGetLoadedLevelName();
int PlayerGetLevelCount();
bool IsLoadingLevel();
// The idle step of a blocking wait for the loader: returns when the loading thread has signalled
// progress since `seenCount` was read, or after the idle step's 20 ms at most.
void LevelLoadingLoop(WakeSignal& loadingProgress, uint64_t seenCount);
