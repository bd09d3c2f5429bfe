// The per-bind texture look-up: the device's texture map against std::unordered_map holding
// the same identifiers, looked up in the same shuffled order; read the pair as a ratio.
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "Tests/Framework/RecordingGfxDevice.h"

namespace
{
// A scene's worth of live textures, bound in an order unrelated to their creation.
const int kTextureCount = 2048;
const int kLookupCount = 4096;

struct LookupData
{
    std::vector<TextureID> lookups;
    std::unordered_map<TextureID, intptr_t> baseline;

    LookupData()
    {
        RecordingGfxDevice device;
        std::vector<TextureID> textures;
        for (int i = 0; i < kTextureCount; ++i)
        {
            const TextureID texture = device.CreateTextureID();
            const intptr_t native = 1000 + i;
            TextureIdMap::UpdateTexture(texture, native);
            baseline[texture] = native;
            textures.push_back(texture);
        }
        std::mt19937 random(7);
        for (int i = 0; i < kLookupCount; ++i)
            lookups.push_back(textures[random() % textures.size()]);
    }
};

const LookupData& GetData()
{
    static const LookupData data;
    return data;
}

void TextureLookup_Korva(benchmark::State& state)
{
    const LookupData& data = GetData();
    for (auto _ : state)
    {
        intptr_t sum = 0;
        for (TextureID texture : data.lookups)
            sum += TextureIdMap::QueryNativeTexture(texture);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookupCount);
}
BENCHMARK(TextureLookup_Korva);

void TextureLookup_UnorderedMap(benchmark::State& state)
{
    const LookupData& data = GetData();
    for (auto _ : state)
    {
        intptr_t sum = 0;
        for (TextureID texture : data.lookups)
        {
            const auto found = data.baseline.find(texture);
            sum += found != data.baseline.end() ? found->second : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookupCount);
}
BENCHMARK(TextureLookup_UnorderedMap);
}
