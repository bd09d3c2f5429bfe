// One frame's simulation of 100,000 particles under gravity at 60 Hz, lifetimes spread over a
// second: the particle system's job stage (the initial module's step and the integration with
// the deaths), and a plain loop over float arrays doing the same arithmetic (velocity += g·dt,
// position += velocity·dt, lifetime -= dt with swap-remove). Read the pair as a ratio.
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Tests/Framework/TestPhysics.h"

namespace
{
// Both benchmarks share this count, step and gravity, so their times differ by how the work is
// done and not by its input.
const size_t kUpdateBenchmarkParticles = 100000;
const float kUpdateBenchmarkStep = 1.0f / 60.0f;
const Vector3f kUpdateBenchmarkGravity(0.0f, -9.81f, 0.0f);

// The generator's fixed seed gives both benchmarks the same particles. Lifetimes lie between 0 and
// 1 s, so a step of 1/60 s ends about one in sixty, some 1,670 of the 100,000.
struct UpdateBenchmarkStart
{
    std::vector<Vector3f> position;
    std::vector<Vector3f> velocity;
    std::vector<float> lifetime;

    UpdateBenchmarkStart()
    {
        std::mt19937 random(131);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (size_t i = 0; i < kUpdateBenchmarkParticles; ++i)
        {
            position.push_back(Vector3f(unit(random), unit(random), unit(random)));
            velocity.push_back(Vector3f(0.0f, 0.0f, 1.0f + unit(random)));
            lifetime.push_back(unit(random));
        }
    }
};

void BM_ParticleSystemUpdateJob(benchmark::State& state)
{
    // The benchmark library may call this function several times while it settles on an iteration
    // count, so the classes are registered only when the lookup finds none.
    if (Object::ClassIDToRTTI(kGameObjectClassID) == nullptr)
    {
        RegisterAllClasses();
        Object::InitializeAllClasses();
    }
    // This object lives on the stack, so the previous interface has to be put back before the
    // function returns.
    TestPhysics physics;
    physics.gravity = kUpdateBenchmarkGravity;
    IPhysics* previousPhysics = GetIPhysics();
    SetIPhysics(&physics);

    const UpdateBenchmarkStart start;
    ParticleSystem* system = static_cast<ParticleSystem*>(Object::Produce(kParticleSystemClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    // With emission and shape off the step adds no particles, and the count can only fall through
    // deaths.
    system->GetEmissionModule().enabled = false;
    system->GetShapeModule().enabled = false;
    system->GetInitialModule().gravityModifier = 1.0f;
    system->GetInitialModule().maxNumParticles = (int)kUpdateBenchmarkParticles;
    ParticleSystemParticles startParticles;
    startParticles.array_resize(kUpdateBenchmarkParticles);
    for (size_t i = 0; i < kUpdateBenchmarkParticles; ++i)
    {
        startParticles.position[i] = start.position[i];
        startParticles.velocity[i] = start.velocity[i];
        startParticles.animatedVelocity[i] = Vector3f::zero;
        startParticles.rotation[i] = 0.0f;
        startParticles.size[i] = 1.0f;
        startParticles.color[i] = ColorRGBA32(255, 255, 255, 255);
        startParticles.randomSeed[i] = (uint32_t)i;
        startParticles.lifetime[i] = start.lifetime[i];
        // A full lifetime of 1 s against remaining lifetimes of 0 to 1 s puts the particles at
        // ages spread over their whole life.
        startParticles.startLifetime[i] = 1.0f;
    }
    ParticleSystemParticles& particles = system->GetParticles();
    ParticleSystemState& systemState = system->GetState();
    size_t survivors = 0;
    for (auto _ : state)
    {
        // The update moves particles and removes dead ones, so each iteration starts from a fresh
        // copy. The copy is kept out of the measured time.
        state.PauseTiming();
        particles.array_assign(startParticles);
        systemState.playing = true;
        // Leftover time from the previous iteration would change how much this one simulates.
        systemState.accumulatedDt = 0.0f;
        state.ResumeTiming();
        ParticleSystem::Update1(*system, particles, kUpdateBenchmarkStep, false, false, 0);
        survivors = particles.array_size();
        benchmark::DoNotOptimize(particles.position.data());
    }
    benchmark::DoNotOptimize(survivors);
    // Items are the particles at the start of each step, not the survivors, in both benchmarks, so
    // the rates compare directly.
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)kUpdateBenchmarkParticles);
    DestroySingleObject(system);
    SetIPhysics(previousPhysics);
}
BENCHMARK(BM_ParticleSystemUpdateJob)->Unit(benchmark::kMicrosecond);

void BM_ParticleSystemUpdateReferenceLoop(benchmark::State& state)
{
    const UpdateBenchmarkStart start;
    std::vector<float> px, py, pz, vx, vy, vz, life;
    size_t survivors = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Clearing keeps the vectors' capacity, so refills after the first iteration need no new
        // memory.
        px.clear(), py.clear(), pz.clear(), vx.clear(), vy.clear(), vz.clear(), life.clear();
        for (size_t i = 0; i < kUpdateBenchmarkParticles; ++i)
        {
            px.push_back(start.position[i].x);
            py.push_back(start.position[i].y);
            pz.push_back(start.position[i].z);
            vx.push_back(start.velocity[i].x);
            vy.push_back(start.velocity[i].y);
            vz.push_back(start.velocity[i].z);
            life.push_back(start.lifetime[i]);
        }
        state.ResumeTiming();
        const float dt = kUpdateBenchmarkStep;
        // The velocity change is the same for all particles, about -0.1635 in y, so it is worked
        // out once outside the loop.
        const Vector3f change = kUpdateBenchmarkGravity * dt;
        size_t count = life.size();
        // The index has no increment here: it moves on only past a survivor.
        for (size_t i = 0; i < count;)
        {
            life[i] -= dt;
            if (life[i] < 0.0f)
            {
                // The last live particle takes the dead one's slot, and the same index is visited
                // again because that particle has not been aged yet. With count 5 and a death at
                // 2, particle 4 moves to 2 and count becomes 4. If the dead one is itself the
                // last, it is copied onto itself and the loop ends.
                --count;
                px[i] = px[count], py[i] = py[count], pz[i] = pz[count];
                vx[i] = vx[count], vy[i] = vy[count], vz[i] = vz[count];
                life[i] = life[count];
                continue;
            }
            // Velocity changes before position, so the particle already moves with this step's
            // gravity.
            vx[i] += change.x, vy[i] += change.y, vz[i] += change.z;
            px[i] += vx[i] * dt, py[i] += vy[i] * dt, pz[i] += vz[i] * dt;
            ++i;
        }
        survivors = count;
        benchmark::DoNotOptimize(px.data());
    }
    benchmark::DoNotOptimize(survivors);
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)kUpdateBenchmarkParticles);
}
BENCHMARK(BM_ParticleSystemUpdateReferenceLoop)->Unit(benchmark::kMicrosecond);
}
