// Building the legacy binder's curve lookup for 1,000 curve keys and then finding each of them,
// beside the same with std::unordered_map under the same hash and equality; read the pair as a
// ratio. Both maps are built anew in every iteration, as a component builds its lookup when it
// rebinds.
#include "Runtime/Animation/AnimationBinder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace
{
const int kCurveKeyCount = 1000;

struct CurveKeys
{
    std::vector<std::string> paths;
    std::vector<std::string> attributes;
    std::vector<CurveID> keys;

    CurveKeys()
    {
        static const char* const kAttributes[] = { "m_LocalRotation", "m_LocalPosition", "m_LocalScale", "_Color.r" };
        for (int i = 0; i < kCurveKeyCount / 4; ++i)
            paths.push_back("Root/Spine/Chest/Bone" + std::to_string(i));
        for (int i = 0; i < kCurveKeyCount; ++i)
        {
            const int classID = i % 4 == 3 ? 21 : 4;
            CurveID key(paths[(size_t)(i / 4)].c_str(), classID, nullptr, kAttributes[i % 4], 0);
            key.CalculateHash();
            keys.push_back(key);
        }
    }
};

const CurveKeys& GetCurveKeys()
{
    static CurveKeys keys;
    return keys;
}

void CurveLookup_DenseHashMap(benchmark::State& state)
{
    const std::vector<CurveID>& keys = GetCurveKeys().keys;
    for (auto _ : state)
    {
        AnimationBinder::CurveIDLookup lookup;
        AnimationBinder::InitCurveIDLookup(lookup);
        for (const CurveID& key : keys)
            AnimationBinder::InsertCurveIDIntoLookup(lookup, key);
        uint32_t sum = 0;
        for (const CurveID& key : keys)
            sum += lookup.find(key)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCurveKeyCount);
}
BENCHMARK(CurveLookup_DenseHashMap);

void CurveLookup_UnorderedMap(benchmark::State& state)
{
    const std::vector<CurveID>& keys = GetCurveKeys().keys;
    for (auto _ : state)
    {
        std::unordered_map<CurveID, uint32_t, hash_curve> lookup;
        lookup.reserve(1024);
        for (const CurveID& key : keys)
            lookup.insert(std::make_pair(key, (uint32_t)lookup.size()));
        uint32_t sum = 0;
        for (const CurveID& key : keys)
            sum += lookup.find(key)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCurveKeyCount);
}
BENCHMARK(CurveLookup_UnorderedMap);
}
