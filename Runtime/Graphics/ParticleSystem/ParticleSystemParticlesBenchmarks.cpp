// One simulation pass that ages 100,000 particles and removes the dead ones by moving the last
// particle into their slot: over the structure of arrays, and the same pass over a std::vector
// of 84-byte particle records. Read the pair as a ratio.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// Both benchmarks use this count for their data and for the items they report, so their rates
// compare directly.
const size_t kBenchmarkParticleCount = 100000;
// One frame at 60 Hz: with lifetimes spread over a second, about one particle in sixty dies.
const float kBenchmarkStep = 1.0f / 60.0f;

// The fixed generator seed gives both benchmarks the same particles on every run. Lifetimes are
// spread evenly from 0 to 1, so a step of 1/60 removes roughly 1,667 of the 100,000.
std::vector<ParticleSystemParticle> MakeBenchmarkRecords()
{
    std::mt19937 random(130);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<ParticleSystemParticle> records(kBenchmarkParticleCount);
    for (ParticleSystemParticle& record : records)
    {
        record = ParticleSystemParticle();
        record.position = Vector3f(unit(random), unit(random), unit(random));
        record.velocity = Vector3f(0.0f, 1.0f, 0.0f);
        record.lifetime = unit(random);
        record.startLifetime = 1.0f;
        record.randomSeed = (uint32_t)random();
    }
    return records;
}

// Turns on every optional channel so that a removal moves all 21 values, as copying a whole record
// does in the other benchmark.
void UseEveryBenchmarkChannel(ParticleSystemParticles& storage)
{
    storage.SetUsesAxisOfRotation();
    storage.SetUsesRotationalSpeed();
    storage.SetUsesEmitAccumulator(2);
}

void BM_ParticleAgeAndRemoveStructureOfArrays(benchmark::State& state)
{
    const std::vector<ParticleSystemParticle> records = MakeBenchmarkRecords();
    ParticleSystemParticles start;
    UseEveryBenchmarkChannel(start);
    // Room has to be made first, because CopyFromArrayAOS fills only particles that already exist.
    start.array_resize(records.size());
    start.CopyFromArrayAOS(records.data(), (int)records.size());
    ParticleSystemParticles particles;
    UseEveryBenchmarkChannel(particles);
    size_t survivors = 0;
    for (auto _ : state)
    {
        // Each iteration shortens the storage, so it is refilled from the untouched start data,
        // outside the measured time.
        state.PauseTiming();
        particles.array_assign(start);
        state.ResumeTiming();
        size_t count = particles.array_size();
        for (size_t i = 0; i < count;)
        {
            particles.lifetime[i] -= kBenchmarkStep;
            // The index stays put after a removal because the particle moved in has not been aged
            // yet. With 5 particles and slot 1 dying, slot 4 moves to slot 1 and is aged next, and
            // the count becomes 4.
            if (particles.lifetime[i] < 0.0f)
                particles.element_assign(i, --count);
            else
                ++i;
        }
        // The storage is shortened once after the loop; until then count marks the end of the
        // living particles.
        particles.array_resize(count);
        survivors = count;
        benchmark::DoNotOptimize(particles.lifetime.data());
    }
    state.counters["survivors"] = (double)survivors;
    state.SetItemsProcessed(state.iterations() * (int64_t)kBenchmarkParticleCount);
}

// Follows the same steps as the other pass, but ageing one particle touches its whole record's
// memory instead of a packed lifetime array.
void BM_ParticleAgeAndRemoveRecordVector(benchmark::State& state)
{
    const std::vector<ParticleSystemParticle> start = MakeBenchmarkRecords();
    std::vector<ParticleSystemParticle> particles;
    size_t survivors = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        particles = start;
        state.ResumeTiming();
        size_t count = particles.size();
        for (size_t i = 0; i < count;)
        {
            particles[i].lifetime -= kBenchmarkStep;
            // When the dying particle is the last one, it is assigned to itself and the lowered
            // count ends the loop.
            if (particles[i].lifetime < 0.0f)
                particles[i] = particles[--count];
            else
                ++i;
        }
        particles.resize(count);
        survivors = count;
        benchmark::DoNotOptimize(particles.data());
    }
    // Equal survivor counts in both benchmarks show that the two passes did the same removals.
    state.counters["survivors"] = (double)survivors;
    state.SetItemsProcessed(state.iterations() * (int64_t)kBenchmarkParticleCount);
}
}

BENCHMARK(BM_ParticleAgeAndRemoveStructureOfArrays)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleAgeAndRemoveRecordVector)->Unit(benchmark::kMicrosecond);
