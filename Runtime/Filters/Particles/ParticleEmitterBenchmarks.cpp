// One 60 Hz step of a legacy effect holding 16,250 particles (the most an emitter holds): the
// emitter's update with its timed emission and the animator's pass over every particle, and a
// plain loop over the same Particle records doing the animator's arithmetic (ageing with
// swap-remove, a per-channel colour lerp, damping and force, three random draws, the axis turn,
// motion, growth, bounds, spin). Read the pair as a ratio.
#include "Runtime/Filters/Particles/ParticleEmitter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// Shared by both benchmarks; their ratio means something only while the step is the same.
const float kLegacyBenchmarkStep = 1.0f / 60.0f;

// Long lives, so that no particle dies while the benchmark runs.
std::vector<SimpleParticle> LegacyBenchmarkRecords()
{
    std::vector<SimpleParticle> records((size_t)kMaxNumParticles);
    for (size_t i = 0; i < records.size(); ++i)
    {
        SimpleParticle& record = records[i];
        record = SimpleParticle();
        // The three moduli are distinct primes, so no two of the records share a position.
        record.position = Vector3f((float)(i % 97), (float)(i % 89), (float)(i % 83));
        record.velocity = Vector3f(0.0f, 1.0f, 0.5f);
        record.size = 0.1f;
        record.energy = 1e6f + (float)i;
        // Twice the energy, which places the particles about halfway through the colour keys.
        record.startEnergy = 2e6f;
        record.color = ColorRGBAf(1, 1, 1, 1);
    }
    return records;
}

template<class T>
T* ProduceLegacy(int classID)
{
    // The cast is unchecked: classID must belong to T or a class derived from it.
    return static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
}

void BM_LegacyParticleEmitterFrame(benchmark::State& state)
{
    // The class registry outlives a single run, and the library may call this function several
    // times, so the classes are set up only once.
    if (Object::ClassIDToRTTI(kGameObjectClassID) == nullptr)
    {
        RegisterAllClasses();
        Object::InitializeAllClasses();
    }
    Korva::GameObject* gameObject = ProduceLegacy<Korva::GameObject>(kGameObjectClassID);
    gameObject->Reset();
    Transform* transform = ProduceLegacy<Transform>(kTransformClassID);
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    EllipsoidParticleEmitter* emitter = ProduceLegacy<EllipsoidParticleEmitter>(kEllipsoidParticleEmitterClassID);
    gameObject->AddComponentInternal(emitter);
    ParticleAnimator* animator = ProduceLegacy<ParticleAnimator>(kParticleAnimatorClassID);
    // These four settings mirror the constants of the reference loop; change both together or the
    // ratio compares different work.
    animator->SetForce(Vector3f(0.0f, -9.81f, 0.0f));
    animator->SetRndForce(Vector3f(0.1f, 0.1f, 0.1f));
    animator->SetSizeGrow(0.1f);
    animator->SetDamping(0.9f);
    gameObject->AddComponentInternal(animator);
    // Without activation UpdateParticleSystem would return at once and the loop would time
    // nothing.
    gameObject->Activate();
    const std::vector<SimpleParticle> records = LegacyBenchmarkRecords();
    // Fills the list to its limit, so timed emission still makes its draw and computes a count,
    // but Emit has no room to add a particle.
    emitter->WriteParticles(records.data(), (int)records.size());

    for (auto _ : state)
    {
        // Called directly, bypassing the driver and its time manager. No collider or renderer is
        // attached here, so those steps are skipped.
        emitter->UpdateParticleSystem(kLegacyBenchmarkStep);
        benchmark::DoNotOptimize(emitter->GetParticles().data());
    }
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)kMaxNumParticles);
    // Each run builds its own game object, so it is destroyed outside the timed loop.
    DestroyObjectHighLevel(gameObject);
}
BENCHMARK(BM_LegacyParticleEmitterFrame)->Unit(benchmark::kMicrosecond);

uint8_t LerpChannel(uint8_t from, uint8_t to, float t)
{
    // Truncates instead of rounding: halfway from 255 to 180 is 217.5 and gives 217.
    return (uint8_t)((float)from + ((float)to - (float)from) * t);
}

// Works on a plain vector without any engine object, so the difference between the two timings is
// the cost of the component path.
void BM_LegacyParticleReferenceLoop(benchmark::State& state)
{
    const std::vector<SimpleParticle> records = LegacyBenchmarkRecords();
    std::vector<Particle> particles(records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        Particle& particle = particles[i];
        // Clears the fields not copied below, among them rotation and angular velocity.
        particle = Particle();
        particle.position = records[i].position;
        particle.velocity = records[i].velocity;
        particle.size = records[i].size;
        particle.energy = records[i].energy;
        particle.startEnergy = records[i].startEnergy;
        particle.color = ColorRGBA32(255, 255, 255, 255);
    }
    const ColorRGBA32 keys[5] = { ColorRGBA32(255, 255, 255, 10), ColorRGBA32(255, 255, 255, 180), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 180),
        ColorRGBA32(255, 255, 255, 10) };
    // A fixed seed makes every run draw the same numbers.
    Rand random(2);
    const Vector3f force(0.0f, -9.81f, 0.0f);
    const Vector3f rndForce(0.1f, 0.1f, 0.1f);
    const Vector3f axis = Vector3f::zero;
    MinMaxAABB bounds;
    for (auto _ : state)
    {
        const float dt = kLegacyBenchmarkStep;
        const Vector3f forceStep = force * dt;
        const Vector3f randomStep = rndForce * dt;
        const Vector3f axisStep = axis * dt;
        // Turns per-second factors into per-step ones: 60 steps multiply up to 0.9 again, and
        // likewise to 1.1 for growth.
        const float damp = powf(0.9f, dt);
        const float grow = powf(1.1f, dt);
        bounds.Init();
        size_t count = particles.size();
        for (size_t i = 0; i < count;)
        {
            Particle& particle = particles[i];
            // Near one million, neighbouring floats lie 0.0625 apart, so taking off 1/60 rounds
            // back to the same value and the energy stays constant.
            particle.energy -= dt;
            if (particle.energy <= 0.0f)
            {
                // The last particle fills the gap and i does not advance, so the moved one is
                // processed next.
                particle = particles[--count];
                continue;
            }
            // From death (key 4) to birth (key 0) as the life runs down.
            const float t = std::min(3.99999f, particle.energy * 4.0f / particle.startEnergy);
            // The cap just below 4 keeps k at 3 or less, so 3 - k never goes negative. With these
            // records t lies between 2 and 2.04, so the colour blends from key 2 towards key 1.
            const int k = (int)t;
            const float f = t - (float)k;
            const ColorRGBA32& from = keys[4 - k];
            const ColorRGBA32& to = keys[3 - k];
            particle.color = ColorRGBA32(LerpChannel(from.r, to.r, f), LerpChannel(from.g, to.g, f), LerpChannel(from.b, to.b, f), LerpChannel(from.a, to.a, f));
            // The damping applies to the old velocity only; this step's force is added undamped.
            particle.velocity = particle.velocity * damp + forceStep;
            particle.velocity.z += random.Range(-randomStep.z, randomStep.z);
            particle.velocity.y += random.Range(-randomStep.y, randomStep.y);
            particle.velocity.x += random.Range(-randomStep.x, randomStep.x);
            // The axis is zero, so this changes nothing in the result and stands only for the cost
            // of the turn.
            particle.velocity += Cross(axisStep, particle.velocity);
            particle.position += particle.velocity * dt;
            particle.size *= grow;
            bounds.Encapsulate(particle.position);
            particle.rotation += particle.angularVelocity * dt;
            ++i;
        }
        // Keeps the removals for the following iterations.
        particles.resize(count);
        // Marks the results as used, so the optimiser cannot drop the loop that computes them.
        benchmark::DoNotOptimize(particles.data());
        benchmark::DoNotOptimize(bounds);
    }
    // The full count is right only because no particle dies during the run.
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)kMaxNumParticles);
}
BENCHMARK(BM_LegacyParticleReferenceLoop)->Unit(benchmark::kMicrosecond);
}
