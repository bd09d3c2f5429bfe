// Instance-ID to object look-up, the hottest path of the object model: the registry's lock-free
// main-thread look-up, the same dense map without the cross-thread handshake, and
// std::unordered_map holding the same pairs as the baseline.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/InstanceIDHashMap.h"
#include "Tests/Framework/BenchmarkIsolation.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
const int kObjectCount = 50000;

// Made for each run and destroyed after it, so each look-up runs against its own objects only.
struct LookupData
{
    BenchmarkIsolation::Scope isolation;
    std::vector<int> shuffledIDs;
    std::unordered_map<int, Object*> baseline;

    LookupData()
    {
        if (Object::ClassIDToRTTI(kEditorExtensionClassID) == nullptr)
        {
            EditorExtension::RegisterClass();
            Object::InitializeAllClasses();
        }
        for (int i = 0; i < kObjectCount; ++i)
        {
            Object* object = Object::Produce(kEditorExtensionClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
            shuffledIDs.push_back(object->GetInstanceID());
            baseline[object->GetInstanceID()] = object;
        }
        std::mt19937 random(12345);
        std::shuffle(shuffledIDs.begin(), shuffledIDs.end(), random);
    }
};

void InstanceIDLookup_Registry(benchmark::State& state)
{
    LookupData data;
    const std::vector<int>& ids = data.shuffledIDs;
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Object::IDToPointerNoThreadCheck(ids[next]));
        next = next + 1 == ids.size() ? 0 : next + 1;
    }
}
benchmark::internal::Benchmark* const kInstanceIDLookup_RegistryRegistration = BenchmarkIsolation::RegisterInChildProcess("InstanceIDLookup_Registry", &InstanceIDLookup_Registry);

void InstanceIDLookup_DenseMapWithoutHandshake(benchmark::State& state)
{
    LookupData data;
    const std::vector<int>& ids = data.shuffledIDs;
    const InstanceIdToObjectPtrHashMap& map = *Object::ms_IDToPointer;
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(ids[next])->second);
        next = next + 1 == ids.size() ? 0 : next + 1;
    }
}
benchmark::internal::Benchmark* const kInstanceIDLookup_DenseMapWithoutHandshakeRegistration = BenchmarkIsolation::RegisterInChildProcess("InstanceIDLookup_DenseMapWithoutHandshake", &InstanceIDLookup_DenseMapWithoutHandshake);

void InstanceIDLookup_StdUnorderedMap(benchmark::State& state)
{
    LookupData data;
    const std::vector<int>& ids = data.shuffledIDs;
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(data.baseline.find(ids[next])->second);
        next = next + 1 == ids.size() ? 0 : next + 1;
    }
}
benchmark::internal::Benchmark* const kInstanceIDLookup_StdUnorderedMapRegistration = BenchmarkIsolation::RegisterInChildProcess("InstanceIDLookup_StdUnorderedMap", &InstanceIDLookup_StdUnorderedMap);
}
