// Loading a data file of 10,000 small objects through the persistent manager: whole on the main
// thread (read, register and wake in one step), and read on a background thread and integrated
// by the main thread in per-frame budgets, as levels load. The baseline, timed in the same
// iterations, is parsing the same objects from the same open file into one object that exists
// already: what loading adds to it (making the objects, their IDs, the queue, registering and
// waking them) is the counter load_per_parse. Each runs in a child process: the registry that
// earlier benchmarks leave changes the cost of registering and unloading. The main-thread load
// runs once more on the C library's heap, the baseline of the player's heaps and of the memory
// profiler's charging.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileTestObjects.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Framework/BenchmarkChildProcess.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
const int kObjectCount = 10000;

struct LoadingBenchmarkData
{
    std::string path;

    LoadingBenchmarkData()
    {
        if (Object::ClassIDToRTTI(PlainAsset::kClassID) == nullptr)
        {
            PlainAsset::RegisterClass();
            Object::InitializeAllClasses();
        }
        InitializeStdConverters();
        if (GetPersistentManagerPtr() == nullptr)
            InitPathNamePersistentManager();
        DataFileBuilder builder;
        PlainAsset value(kMemBaseObject, kCreateWithoutLock);
        for (int i = 1; i <= kObjectCount; ++i)
        {
            value.m_Count = i;
            builder.AddValue(i, PlainAsset::kClassID, "PlainAsset", value);
        }
        // Named for this process: another benchmark program may be writing its own at the same time.
        path = std::string(P_tmpdir) + "/KorvaPersistentManagerBenchmark-" + std::to_string(getpid()) + ".assets";
        builder.WriteToFile(path);
    }
    ~LoadingBenchmarkData() { std::remove(path.c_str()); }
};

LoadingBenchmarkData& GetLoadingBenchmarkData()
{
    static LoadingBenchmarkData data;
    return data;
}

void UnloadLoadedObjects(const Object* keep)
{
    dynamic_array<Object*, alignof(Object*)> loaded(kMemTempAlloc);
    Object::FindObjectsOfType(PlainAsset::kClassID, &loaded, false);
    for (Object* object : loaded)
        if (object != keep)
            UnloadObject(object);
}

// Reads every object of the file into the one target, with the file pushed as loading pushes
// it so that the references resolve as they do there; answers the seconds it took.
double ParseEveryObject(const KorvaStr& path, PlainAsset& target)
{
    PersistentManager& manager = GetPersistentManager();
    const auto start = std::chrono::steady_clock::now();
    manager.Lock();
    SerializedFile* file = manager.GetSerializedFileInternal(path);
    if (file != nullptr)
    {
        std::vector<int32_t> localIDs;
        file->GetAllFileIDs(&localIDs);
        manager.PushReadingFileInternal(manager.InsertPathNameInternal(path, false));
        for (int32_t localID : localIDs)
        {
            TypeTree* storedType = nullptr;
            bool tolerant = false;
            Object* object = &target;
            file->ReadObject(localID, 0, kCreateOnMainThread, true, &storedType, &tolerant, &object);
        }
        manager.PopReadingFileInternal();
    }
    manager.Unlock();
    benchmark::DoNotOptimize(target.m_Count);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times the load against the parse baseline, one of each per iteration; the load is the
// benchmark's time.
template<class Load>
void TimeLoadAgainstParse(benchmark::State& state, const KorvaStr& path, Load load)
{
    // The run's own object: the unloading below destroys only what the loads made.
    PlainAsset* target = static_cast<PlainAsset*>(Object::Produce(PlainAsset::kClassID, 0, kMemBaseObject, kCreateOnMainThread));
    double parseSeconds = 0.0;
    double loadSeconds = 0.0;
    for (auto _ : state)
    {
        parseSeconds += ParseEveryObject(path, *target);
        const auto start = std::chrono::steady_clock::now();
        load();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        loadSeconds += seconds;
        state.SetIterationTime(seconds);
        UnloadLoadedObjects(target);
    }
    DestroySingleObject(target);
    state.SetItemsProcessed((int64_t)state.iterations() * kObjectCount);
    state.counters["parse_ms"] = benchmark::Counter(parseSeconds * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["load_per_parse"] = parseSeconds > 0.0 ? loadSeconds / parseSeconds : 0.0;
}

void* LoadInBackground(void* userData)
{
    const KorvaStr& path = *static_cast<const KorvaStr*>(userData);
    GetPersistentManager().LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, true, nullptr);
    GetPersistentManager().AllowIntegrationWithTimeoutAndWait();
    return nullptr;
}

void PersistentManager_Load10000Objects_MainThread(benchmark::State& state)
{
    const KorvaStr path(GetLoadingBenchmarkData().path.c_str());
    TimeLoadAgainstParse(state, path, [&path]() { GetPersistentManager().LoadFileCompletely(path); });
}
benchmark::internal::Benchmark* const kPersistentManager_Load10000Objects_MainThreadRegistration = BenchmarkIsolation::RegisterInChildProcess("PersistentManager_Load10000Objects_MainThread", &PersistentManager_Load10000Objects_MainThread)->UseManualTime()->Unit(benchmark::kMillisecond);
benchmark::internal::Benchmark* const kPersistentManager_Load10000Objects_MainThreadOnTheCLibraryHeapRegistration = BenchmarkIsolation::RegisterInChildProcess("PersistentManager_Load10000Objects_MainThreadOnTheCLibraryHeap", &PersistentManager_Load10000Objects_MainThread, 0, true)->UseManualTime()->Unit(benchmark::kMillisecond);

void PersistentManager_Load10000Objects_BackgroundThreadAndIntegration(benchmark::State& state)
{
    KorvaStr path(GetLoadingBenchmarkData().path.c_str());
    TimeLoadAgainstParse(state, path, [&path]() {
        Thread loader;
        loader.Run(&LoadInBackground, &path);
        // Frames of 10 ms budget until the loader has handed everything over.
        while (loader.IsRunning())
            GetPersistentManager().IntegrateThreadedObjects(0.01f);
        loader.WaitForExit(false);
    });
}
benchmark::internal::Benchmark* const kPersistentManager_Load10000Objects_BackgroundThreadAndIntegrationRegistration = BenchmarkIsolation::RegisterInChildProcess("PersistentManager_Load10000Objects_BackgroundThreadAndIntegration", &PersistentManager_Load10000Objects_BackgroundThreadAndIntegration)->UseManualTime()->Unit(benchmark::kMillisecond);
}
