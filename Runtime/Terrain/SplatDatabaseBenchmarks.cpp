// The 2048 x 2048 base map of 8 layers: the 16.16 fixed-point blend with packed multiplies
// against a per-channel float blend of the same samples and weights.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Runtime/Terrain/SplatDatabase.h"

namespace
{
// The 64 texel side is a power of two, so masking wraps it exactly, and the 512 alpha map against
// the 2048 base map makes each weight cover 4 x 4 texels.
const int kLayers = 8;
const int kBasemap = 2048;
const int kAlphamap = 512;
const int kTextureSide = 64;

// Input data shared by both benchmarks, so they read the same textures and weights. Both overwrite
// out.
struct BasemapInputs
{
    std::vector<std::vector<uint8_t> > textures;
    std::vector<uint8_t> weights;
    std::vector<uint8_t> out;

    BasemapInputs()
    {
        // The fixed seed gives the same bytes on every run, which keeps timings comparable.
        std::mt19937 random(11);
        textures.resize(kLayers);
        for (std::vector<uint8_t>& texture : textures)
        {
            texture.resize((size_t)kTextureSide * kTextureSide * 4);
            for (uint8_t& byte : texture)
                byte = (uint8_t)random();
        }
        weights.resize((size_t)kAlphamap * kAlphamap * kLayers);
        for (size_t p = 0; p < (size_t)kAlphamap * kAlphamap; ++p)
        {
            // Each texel's weights sum to exactly 255: if layer 0 draws 100, the others share 155,
            // and the last layer takes what remains. The divisor left + 1 is at least 1, even when
            // nothing is left.
            int left = 255;
            for (int s = 0; s < kLayers; ++s)
            {
                const int w = s + 1 < kLayers ? (int)(random() % (left + 1)) : left;
                weights[p * kLayers + s] = (uint8_t)w;
                left -= w;
            }
        }
        out.resize((size_t)kBasemap * kBasemap * 4);
    }

    // Each layer tiled a different number of times across the terrain.
    std::vector<SplatSampler> Samplers() const
    {
        // Returned by value because a blend advances v; every pass needs a fresh set.
        std::vector<SplatSampler> samplers(kLayers);
        for (int s = 0; s < kLayers; ++s)
        {
            SplatSampler& sampler = samplers[(size_t)s];
            const float repetitions = 10.0f + 7.0f * s;
            sampler.texels = textures[(size_t)s].data();
            sampler.width = kTextureSide;
            sampler.maskU = sampler.maskV = (kTextureSide << 16) - 1;
            // Layer 0 repeats 10 times: 10 * 64 / 2048 is 0.3125 texels, or 20480. Layer 7 repeats
            // 59 times and steps 1.84375 texels.
            sampler.stepU = sampler.stepV = (int32_t)(repetitions * kTextureSide / kBasemap * 65536.0f);
            sampler.startU = 0;
            sampler.v = (sampler.stepV / 2) & sampler.maskV;
        }
        return samplers;
    }
};

BasemapInputs& GetInputs()
{
    // Built on the first call, which both benchmarks make before their timed loop.
    static BasemapInputs inputs;
    return inputs;
}

void BM_SplatBasemap2048FixedPoint(benchmark::State& state)
{
    BasemapInputs& inputs = GetInputs();
    for (auto _ : state)
    {
        // Made inside the loop since the previous pass has moved v. Both benchmarks pay this small
        // cost.
        std::vector<SplatSampler> samplers = inputs.Samplers();
        SplatDatabase::BlendBasemap(samplers.data(), kLayers, inputs.weights.data(), kAlphamap, kBasemap, inputs.out.data());
        // This and the clobber below keep the compiler from dropping writes to a buffer that
        // nothing reads.
        benchmark::DoNotOptimize(inputs.out.data());
        benchmark::ClobberMemory();
    }
    // One item is one base map texel, so the rates of the two benchmarks compare directly.
    state.SetItemsProcessed((int64_t)state.iterations() * kBasemap * kBasemap);
}
BENCHMARK(BM_SplatBasemap2048FixedPoint)->Unit(benchmark::kMillisecond);

// The same walk over the same texels, each channel weighted and summed in floats.
void BM_SplatBasemap2048FloatBaseline(benchmark::State& state)
{
    BasemapInputs& inputs = GetInputs();
    for (auto _ : state)
    {
        std::vector<SplatSampler> samplers = inputs.Samplers();
        const uint32_t stepA = ((uint32_t)kAlphamap << 16) / kBasemap;
        int32_t u[kLayers];
        for (int by = 0; by < kBasemap; ++by)
        {
            const size_t weightRow = (size_t)((by * stepA) >> 16) * kAlphamap;
            // Each row starts u afresh, half a step in, as BlendBasemap does when it fills its
            // column table.
            for (int s = 0; s < kLayers; ++s)
                u[s] = (samplers[(size_t)s].stepU / 2 + samplers[(size_t)s].startU) & samplers[(size_t)s].maskU;
            uint8_t* row = inputs.out.data() + (size_t)by * kBasemap * 4;
            for (int bx = 0; bx < kBasemap; ++bx)
            {
                // Row plus column selects the alpha map texel; times the layer count, it points at
                // that texel's run of 8 weights.
                const uint8_t* w = inputs.weights.data() + (weightRow + ((bx * stepA) >> 16)) * kLayers;
                float r = 0.0f, g = 0.0f, b = 0.0f;
                for (int s = 0; s < kLayers; ++s)
                {
                    const SplatSampler& sampler = samplers[(size_t)s];
                    const uint8_t* texel = sampler.texels + 4 * ((u[s] >> 16) + (sampler.v >> 16) * sampler.width);
                    u[s] = (u[s] + sampler.stepU) & sampler.maskU;
                    // Divides by 255 where the fixed-point blend shifts by 8, so the two outputs
                    // can differ slightly; the work is comparable, not the exact bytes.
                    const float weight = w[s] * (1.0f / 255.0f);
                    r += texel[0] * weight;
                    g += texel[1] * weight;
                    b += texel[2] * weight;
                }
                row[4 * bx + 0] = (uint8_t)std::min(r, 255.0f);
                row[4 * bx + 1] = (uint8_t)std::min(g, 255.0f);
                row[4 * bx + 2] = (uint8_t)std::min(b, 255.0f);
                row[4 * bx + 3] = 0;
            }
            // v moves after the whole row, because every column of a row reads the same texel
            // line.
            for (SplatSampler& sampler : samplers)
                sampler.v = (sampler.v + sampler.stepV) & sampler.maskV;
        }
        benchmark::DoNotOptimize(inputs.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kBasemap * kBasemap);
}
BENCHMARK(BM_SplatBasemap2048FloatBaseline)->Unit(benchmark::kMillisecond);
}
