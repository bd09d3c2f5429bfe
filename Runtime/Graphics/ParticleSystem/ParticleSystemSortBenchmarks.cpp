// Sorting 5000 particles by view depth for drawing: the renderer's sort (integer keys, the key
// sort, the storage permuted in place along its cycles) against std::sort of (key, index) pairs
// followed by a gather of every channel into a second storage. Read the pair as a ratio.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemSort.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// Above the 248 entries (1984 / 8) that fit on the stack, so Sort takes heap memory and goes
// through RadixSortByKey instead of std::sort.
const size_t kSortBenchmarkParticleCount = 5000;

// Particles spread through a box in front of a camera at the origin looking along +z.
void MakeSortBenchmarkParticles(ParticleSystemParticles& particles)
{
    // The fixed seed gives both benchmarks the same particles, which their ratio depends on.
    std::mt19937 random(132);
    std::uniform_real_distribution<float> spread(-20.0f, 20.0f);
    for (size_t i = 0; i < kSortBenchmarkParticleCount; ++i)
    {
        ParticleSystemParticle particle = ParticleSystemParticle();
        // Depth runs from 10 to 50, so along the axis (0, 0, -1) the keys lie between -2000000 and
        // -400000. Their top byte is the same throughout, so the radix sort skips its last pass
        // and copies the result back from scratch after three.
        particle.position = Vector3f(spread(random), spread(random), 30.0f + spread(random));
        particle.velocity = Vector3f(0.0f, 1.0f, 0.0f);
        particle.size = 1.0f;
        particle.lifetime = particle.startLifetime = 5.0f;
        particle.randomSeed = (uint32_t)random();
        particles.AddParticle(particle);
    }
}

Matrix4x4f SortBenchmarkView()
{
    Matrix4x4f view;
    view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    return view;
}

template<class T>
void Gather(dynamic_array<T>& out, const dynamic_array<T>& in, const std::vector<std::pair<int32_t, int32_t>>& order)
{
    // out must already hold order.size() elements and be a different array from in, because a slot
    // written early may still be needed as a source later.
    for (size_t j = 0; j < order.size(); ++j)
        out[j] = in[(size_t)order[j].second];
}

void BM_ParticleSortByDepthInPlace(benchmark::State& state)
{
    ParticleSystemParticles start;
    MakeSortBenchmarkParticles(start);
    ParticleSystemParticles particles;
    const Matrix4x4f view = SortBenchmarkView();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Sort works in place, so each iteration needs the unsorted particles again; the copy is
        // kept out of the measured time.
        particles.array_assign(start);
        state.ResumeTiming();
        Sort(view, particles, kParticleSortModeDistance, nullptr, false);
        benchmark::DoNotOptimize(particles.position.data());
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)kSortBenchmarkParticleCount);
}

void BM_ParticleSortByDepthPairsAndGather(benchmark::State& state)
{
    ParticleSystemParticles start;
    MakeSortBenchmarkParticles(start);
    ParticleSystemParticles sorted;
    // Sized once, outside the loop, because Gather assigns by index and never grows its output.
    sorted.array_resize(start.array_size());
    const Matrix4x4f view = SortBenchmarkView();
    const Vector3f axis(view.Get(2, 0), view.Get(2, 1), view.Get(2, 2));
    std::vector<std::pair<int32_t, int32_t>> order(kSortBenchmarkParticleCount);
    for (auto _ : state)
    {
        // The pairs are rebuilt in each iteration because the sort below reorders them, while
        // start stays untouched and needs no restoring. The plain cast is enough here, as these
        // depths stay far inside the int32_t range.
        for (size_t i = 0; i < kSortBenchmarkParticleCount; ++i)
            order[i] = std::make_pair((int32_t)(Dot(start.position[i], axis) * kParticleSortKeyScale), (int32_t)i);
        // Pairs compare by key and then by index, so equal depths keep their storage order, as
        // they do in the radix sort.
        std::sort(order.begin(), order.end());
        Gather(sorted.position, start.position, order);
        Gather(sorted.velocity, start.velocity, order);
        Gather(sorted.animatedVelocity, start.animatedVelocity, order);
        Gather(sorted.rotation, start.rotation, order);
        Gather(sorted.size, start.size, order);
        Gather(sorted.color, start.color, order);
        Gather(sorted.randomSeed, start.randomSeed, order);
        Gather(sorted.lifetime, start.lifetime, order);
        Gather(sorted.startLifetime, start.startLifetime, order);
        benchmark::DoNotOptimize(sorted.position.data());
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)kSortBenchmarkParticleCount);
}
}

BENCHMARK(BM_ParticleSortByDepthInPlace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleSortByDepthPairsAndGather)->Unit(benchmark::kMicrosecond);
