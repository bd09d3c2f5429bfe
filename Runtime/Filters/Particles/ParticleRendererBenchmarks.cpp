// The sorted-billboard depth sort of the legacy particle renderer over 16,250 particles (the
// most an emitter holds), in reversed depth order and nearly sorted (every 50th pair swapped, as
// a list sorted last frame looks after the camera moved a little), against std::stable_sort of
// the same depth keys carrying their particles. Both copy the unsorted list in first. Read each
// pair as a ratio.
#include "Runtime/Filters/Particles/ParticleRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
enum SortInput
{
    kReversed = 0,
    kNearlySorted = 1
};

struct KeyedParticle
{
    float key;
    Particle particle;
};

void MakeSortInput(int input, std::vector<Particle>& particles, std::vector<float>& keys)
{
    const size_t count = (size_t)kMaxNumParticles;
    particles.assign(count, Particle());
    keys.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        particles[i].position = Vector3f((float)i, 0.0f, 0.0f);
        keys[i] = input == kReversed ? -(float)i : (float)i;
    }
    if (input == kNearlySorted)
        for (size_t i = 0; i + 1 < count; i += 50)
            std::swap(keys[i], keys[i + 1]);
}

void BM_LegacyParticleDepthSort(benchmark::State& state)
{
    std::vector<Particle> source;
    std::vector<float> sourceKeys;
    MakeSortInput((int)state.range(0), source, sourceKeys);
    std::vector<Particle> particles(source.size());
    std::vector<float> keys(sourceKeys.size());
    for (auto _ : state)
    {
        memcpy(static_cast<void*>(particles.data()), source.data(), source.size() * sizeof(Particle));
        memcpy(keys.data(), sourceKeys.data(), keys.size() * sizeof(float));
        SortParticlesByDepth(particles.data(), keys.data(), particles.size());
        benchmark::DoNotOptimize(particles.data());
    }
}
BENCHMARK(BM_LegacyParticleDepthSort)->Arg(kReversed)->Arg(kNearlySorted);

void BM_LegacyParticleDepthSortReferenceStableSort(benchmark::State& state)
{
    std::vector<Particle> source;
    std::vector<float> sourceKeys;
    MakeSortInput((int)state.range(0), source, sourceKeys);
    std::vector<KeyedParticle> keyed(source.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < source.size(); ++i)
            keyed[i] = KeyedParticle{ sourceKeys[i], source[i] };
        std::stable_sort(keyed.begin(), keyed.end(), [](const KeyedParticle& a, const KeyedParticle& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(keyed.data());
    }
}
BENCHMARK(BM_LegacyParticleDepthSortReferenceStableSort)->Arg(kReversed)->Arg(kNearlySorted);
}
