// Loading a data file of 10,000 small objects through the persistent manager: whole on the main
// thread (read, register and wake in one step), against read on a background thread and
// integrated by the main thread in per-frame budgets, as levels load.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileTestObjects.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Threads/Thread.h"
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
        path = std::string(P_tmpdir) + "/KorvaPersistentManagerBenchmark.assets";
        builder.WriteToFile(path);
    }
    ~LoadingBenchmarkData() { std::remove(path.c_str()); }
};

LoadingBenchmarkData& GetLoadingBenchmarkData()
{
    static LoadingBenchmarkData data;
    return data;
}

void UnloadLoadedObjects()
{
    dynamic_array<Object*, alignof(Object*)> loaded(kMemTempAlloc);
    Object::FindObjectsOfType(PlainAsset::kClassID, &loaded, false);
    for (Object* object : loaded)
        UnloadObject(object);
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
    for (auto _ : state)
    {
        GetPersistentManager().LoadFileCompletely(path);
        state.PauseTiming();
        UnloadLoadedObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kObjectCount);
}
BENCHMARK(PersistentManager_Load10000Objects_MainThread)->Unit(benchmark::kMillisecond);

void PersistentManager_Load10000Objects_BackgroundThreadAndIntegration(benchmark::State& state)
{
    KorvaStr path(GetLoadingBenchmarkData().path.c_str());
    for (auto _ : state)
    {
        Thread loader;
        loader.Run(&LoadInBackground, &path);
        // Frames of 10 ms budget until the loader has handed everything over.
        while (loader.IsRunning())
            GetPersistentManager().IntegrateThreadedObjects(0.01f);
        loader.WaitForExit(false);
        state.PauseTiming();
        UnloadLoadedObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kObjectCount);
}
BENCHMARK(PersistentManager_Load10000Objects_BackgroundThreadAndIntegration)->Unit(benchmark::kMillisecond);
}
