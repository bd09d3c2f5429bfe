// Main-thread time per frame while a level whose shared assets hold 20,000 objects loads in the
// background, at each integration budget of the loading thread's priority. The 2 ms budget
// (lowest priority) is the baseline: compare each budget's frame times with it. And a small
// level (a few dozen objects, a few kilobytes) loaded as a script's LoadLevel loads it, from the
// call until its objects are awake, against reading the same two files on the main thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/InstanceIDHashMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileTestObjects.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
const int kSharedObjectCount = 20000;
const std::chrono::microseconds kFrame(16667);

// A data file of objectCount copies of the value, path IDs 1 .. objectCount; answers its path.
std::string WritePlainAssetFile(const char* name, int objectCount, PlainAsset& value)
{
    DataFileBuilder builder;
    for (int i = 1; i <= objectCount; ++i)
    {
        value.m_Count = i;
        builder.AddValue(i, PlainAsset::kClassID, "PlainAsset", value);
    }
    // Named for this process: another benchmark program may be writing its own at the same time.
    const std::string path = std::string(P_tmpdir) + "/" + std::to_string(getpid()) + "-" + name;
    builder.WriteToFile(path);
    return path;
}

struct LevelBenchmarkData
{
    std::string levelPath;
    std::string assetPath;

    LevelBenchmarkData()
    {
        if (Object::ClassIDToRTTI(PlainAsset::kClassID) == nullptr)
        {
            PlainAsset::RegisterClass();
            Object::InitializeAllClasses();
        }
        InitializeStdConverters();
        if (GetPersistentManagerPtr() == nullptr)
            InitPathNamePersistentManager();
        PlainAsset value(kMemBaseObject, kCreateWithoutLock);
        assetPath = WritePlainAssetFile("KorvaPreloadBenchmark.sharedassets", kSharedObjectCount, value);
        levelPath = WritePlainAssetFile("KorvaPreloadBenchmark.level", 1, value);
    }
    ~LevelBenchmarkData()
    {
        std::remove(assetPath.c_str());
        std::remove(levelPath.c_str());
    }
};

LevelBenchmarkData& GetLevelBenchmarkData()
{
    static LevelBenchmarkData data;
    return data;
}

void UnloadLoadedObjects()
{
    dynamic_array<Object*, alignof(Object*)> loaded(kMemTempAlloc);
    Object::FindObjectsOfType(PlainAsset::kClassID, &loaded, false);
    for (Object* object : loaded)
        UnloadObject(object);
}

// Argument: the loading thread's priority. Counters, over the frames that integrated objects:
// their number per load and the main thread's time in their preload step (mean, median and
// worst, ms).
void PreloadManager_FrameTimeWhileLevelLoads(benchmark::State& state)
{
    const ThreadPriority priority = (ThreadPriority)state.range(0);
    const LevelBenchmarkData& data = GetLevelBenchmarkData();
    PreloadManager& manager = GetPreloadManager();
    std::vector<double> frames;
    for (auto _ : state)
    {
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(data.levelPath.c_str(), data.assetPath.c_str(), -1, PreloadLevelOperation::kLoadAdditiveLevel, false);
        bool prioritySet = false;
        while (!operation->IsDone())
        {
            const size_t objectsBefore = Object::ms_IDToPointer->size();
            const auto start = std::chrono::steady_clock::now();
            manager.UpdatePreloading();
            const auto end = std::chrono::steady_clock::now();
            if (Object::ms_IDToPointer->size() != objectsBefore)
                frames.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            if (!prioritySet)
            {
                manager.SetThreadPriority(priority);
                prioritySet = true;
            }
            // Frames of a 60 Hz player: the rest of the frame belongs to the game.
            std::this_thread::sleep_until(start + kFrame);
        }
        state.PauseTiming();
        operation->Release();
        UnloadLoadedObjects();
        state.ResumeTiming();
    }
    StopPreloadManager();
    double sum = 0.0;
    for (double frame : frames)
        sum += frame;
    state.counters["frames"] = benchmark::Counter((double)frames.size() / (double)state.iterations());
    state.counters["frame_ms_mean"] = frames.empty() ? 0.0 : sum / (double)frames.size();
    state.counters["frame_ms_max"] = frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end());
    std::sort(frames.begin(), frames.end());
    state.counters["frame_ms_median"] = frames.empty() ? 0.0 : frames[frames.size() / 2];
}
BENCHMARK(PreloadManager_FrameTimeWhileLevelLoads)->Arg(kLowPriority)->Arg(kBelowNormalPriority)->Arg(kNormalPriority)->Arg(kHighPriority)->Unit(benchmark::kMillisecond)->Iterations(2);

const int kSmallLevelSharedObjects = 24;
const int kSmallLevelObjects = 40;

struct SmallLevelData
{
    std::string levelPath;
    std::string assetPath;

    SmallLevelData()
    {
        // The large level's set-up registers the class and starts the persistent manager.
        GetLevelBenchmarkData();
        PlainAsset value(kMemBaseObject, kCreateWithoutLock);
        value.m_Values = { 1, 2, 3, 4 };
        assetPath = WritePlainAssetFile("KorvaSmallLevelBenchmark.sharedassets", kSmallLevelSharedObjects, value);
        levelPath = WritePlainAssetFile("KorvaSmallLevelBenchmark.level", kSmallLevelObjects, value);
    }
    ~SmallLevelData()
    {
        std::remove(assetPath.c_str());
        std::remove(levelPath.c_str());
    }
};

SmallLevelData& GetSmallLevelData()
{
    static SmallLevelData data;
    return data;
}

// The script's load of the next level: queued to complete in the next frame, whose preload step
// then waits for the loading thread and integrates the level. The loading thread is idle, as in
// a game that has run for a while; the time runs from the call until the objects are awake.
void PreloadManager_LoadSmallLevel_LoadingThread(benchmark::State& state)
{
    const SmallLevelData& data = GetSmallLevelData();
    PreloadManager& manager = GetPreloadManager();
    // Starts the thread, which then idles until the first load.
    PreloadLevelOperation* warm = PreloadLevelOperation::LoadLevel(data.levelPath.c_str(), data.assetPath.c_str(), -1, PreloadLevelOperation::kLoadAdditiveLevel, true);
    while (!warm->IsDone())
        manager.UpdatePreloading();
    warm->Release();
    UnloadLoadedObjects();
    for (auto _ : state)
    {
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(data.levelPath.c_str(), data.assetPath.c_str(), -1, PreloadLevelOperation::kLoadAdditiveLevel, true);
        while (!operation->IsDone())
            manager.UpdatePreloading();
        state.PauseTiming();
        manager.InvokeCoroutineCallbacks();
        operation->Release();
        UnloadLoadedObjects();
        state.ResumeTiming();
    }
    StopPreloadManager();
    state.SetItemsProcessed(state.iterations() * (kSmallLevelSharedObjects + kSmallLevelObjects));
}
BENCHMARK(PreloadManager_LoadSmallLevel_LoadingThread)->Unit(benchmark::kMicrosecond);

// The baseline: the same two files read, registered and woken on the main thread.
void PreloadManager_LoadSmallLevel_MainThreadBaseline(benchmark::State& state)
{
    const SmallLevelData& data = GetSmallLevelData();
    const KorvaStr assetPath(data.assetPath.c_str());
    const KorvaStr levelPath(data.levelPath.c_str());
    for (auto _ : state)
    {
        GetPersistentManager().LoadFileCompletely(assetPath);
        GetPersistentManager().LoadFileCompletely(levelPath);
        state.PauseTiming();
        UnloadLoadedObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (kSmallLevelSharedObjects + kSmallLevelObjects));
}
BENCHMARK(PreloadManager_LoadSmallLevel_MainThreadBaseline)->Unit(benchmark::kMicrosecond);
}
