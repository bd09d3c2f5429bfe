// The initial module's defaults, stored-value limits and seeding; the start values of new
// particles, their closed-form generation, and gravity with the per-step resets.
#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"

#include <algorithm>

#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemArrayMath.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// The start speed's per-particle random factor is drawn from the particle seed plus this.
const uint32_t kStartSpeedRandomConstant = 0x96AA4DE3u;

// The values drawn for one new particle, handed from DrawStartValues to WriteStartValues. Start
// and GenerateProcedural share both steps and differ in the remaining lifetime they store and in
// whether a particle is kept. The lifetime is already at least 0 here, while the size is limited
// only when it is written.
struct StartValues
{
    ColorRGBA32 color;
    float size;
    float lifetime;
    float rotation;
};

// One draw of the generator gives the colour's random byte and the one factor that size,
// lifetime and rotation share.
StartValues DrawStartValues(InitialModule& module, float normalizedTime)
{
    // The colour takes bits 15 to 22 of the draw as its byte: a draw of 0x18000 shifted right by
    // 15 gives 3. Changing the number of draws here would shift all later values of the same seed.
    const uint32_t draw = module.startRandom.Get();
    const float random = Rand::GetFloatFromInt(draw);
    StartValues values;
    values.color = Evaluate(module.startColor, normalizedTime, (draw >> 15) & 0xFF);
    values.size = Evaluate(module.startSize, normalizedTime, random);
    values.lifetime = std::max(0.0f, Evaluate(module.startLifetime, normalizedTime, random));
    values.rotation = Evaluate(module.startRotation, normalizedTime, random);
    return values;
}

// Fills slot i, which must already exist, with everything but the remaining lifetime; the caller
// sets that. Nothing here relies on what the slot held before.
void WriteStartValues(ParticleSystemParticles& particles, size_t i, const StartValues& values, const Matrix4x4f& matrix, uint32_t randomSeed)
{
    particles.position[i] = matrix.GetPosition();
    particles.velocity[i] = matrix.GetAxisZ();
    particles.animatedVelocity[i] = Vector3f::zero;
    particles.startLifetime[i] = values.lifetime;
    particles.size[i] = std::max(0.0f, values.size);
    particles.rotation[i] = values.rotation;
    if (particles.usesRotationalSpeed)
        particles.rotationalSpeed[i] = 0.0f;
    particles.color[i] = values.color;
    particles.randomSeed[i] = randomSeed;
    if (particles.usesAxisOfRotation)
        particles.axisOfRotation[i] = Vector3f::zAxis;
    for (int accumulator = 0; accumulator < particles.numEmitAccumulators; ++accumulator)
        particles.emitAccumulator[accumulator][i] = 0.0f;
}
}

InitialModule::InitialModule()
    : ParticleSystemModule(true)
    , gravityModifier(0.0f)
    , inheritVelocity(0.0f)
    , maxNumParticles(1000)
{
}

void InitialModule::ResetSeed(const ParticleSystemReadOnlyState& readOnlyState)
{
    // A nonzero seed restarts the same sequence, so the same emissions in the same order get the
    // same start values and particle seeds.
    startRandom.SetSeed(readOnlyState.randomSeed != 0 ? readOnlyState.randomSeed : GetGlobalRandomSeed());
}

void InitialModule::AwakeFromLoad(ParticleSystem&, const ParticleSystemReadOnlyState& readOnlyState)
{
    ResetSeed(readOnlyState);
}

void InitialModule::CheckConsistency()
{
    // Only the scalar is limited here, so a scalar of 0 becomes 0.05; a curve that evaluates below
    // 0 is caught in DrawStartValues. The rebuild comes after the clamp so that it works from the
    // limited value.
    startLifetime.scalar = std::clamp(startLifetime.scalar, 0.05f, 100000.0f);
    startLifetime.RebuildOptimizedCurves();
    startSize.scalar = std::max(0.0f, startSize.scalar);
    startSize.RebuildOptimizedCurves();
    maxNumParticles = std::max(0, maxNumParticles);
}

// The storage must already have grown to hold the new particles. They share one emission time, so
// 2.5 s into a 5 s system evaluates the curves at 0.5, but each has its own random draws.
void InitialModule::Start(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState&, ParticleSystemParticles& particles, const Matrix4x4f& matrix, size_t first, float t)
{
    const float normalizedTime = t / readOnlyState.lengthInSec;
    const size_t count = particles.array_size();
    for (size_t i = first; i < count; ++i)
    {
        const StartValues values = DrawStartValues(*this, normalizedTime);
        // The particle's seed is the second draw, after the one for its start values; this order
        // is part of what a fixed seed reproduces.
        WriteStartValues(particles, i, values, matrix, startRandom.Get());
        particles.lifetime[i] = values.lifetime;
    }
}

// Grows the storage for the whole record, packs the survivors from the old end onwards, then trims
// the slots left over.
void InitialModule::GenerateProcedural(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles, const ParticleSystemEmitReplay& replay)
{
    const Matrix4x4f& matrix = readOnlyState.moveWithTransform ? Matrix4x4f::identity : state.localToWorld;
    const float normalizedTime = replay.time / readOnlyState.lengthInSec;
    // A negative count would turn into a huge size_t, so it is taken as 0.
    const size_t requested = replay.particlesToEmit > 0 ? (size_t)replay.particlesToEmit : 0;
    size_t count = particles.array_size();
    particles.array_resize(count + requested);
    for (size_t i = 0; i < requested; ++i)
    {
        const StartValues values = DrawStartValues(*this, normalizedTime);
        // Continuous particles of the record were emitted a gap apart within their step.
        const float sinceStep = i < replay.numContinuous ? replay.emissionGap * ((float)i + replay.emissionOffset) : 0.0f;
        // With a lifetime of 5, an alive time of 2, a gap of 0.1 and an offset of 0.5, continuous
        // particle 3 has 5 - 2 - 0.35 = 2.65 left.
        const float remaining = values.lifetime - replay.aliveTime - sinceStep;
        // A particle with exactly 0 left is kept. A dropped one has used one draw, a kept one uses
        // two.
        if (remaining < 0.0f)
            continue;
        WriteStartValues(particles, count, values, matrix, startRandom.Get());
        particles.lifetime[count] = remaining;
        ++count;
    }
    particles.array_resize(count);
}

// The factor depends on the seed alone and leaves startRandom untouched, so asking again for the
// same particle and time gives the same speed.
float InitialModule::EvaluateStartSpeed(float normalizedTime, uint32_t particleSeed) const
{
    return Evaluate(startSpeed, normalizedTime, GenerateRandom(particleSeed + kStartSpeedRandomConstant));
}

Vector3f InitialModule::GetGravity(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state) const
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return Vector3f::zero;
    const Vector3f gravity = physics->GetGravity() * gravityModifier;
    // Local particles fall along the world's gravity seen from the emitter.
    return readOnlyState.moveWithTransform ? state.worldToLocal.MultiplyVector3(gravity) : gravity;
}

void InitialModule::Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles, size_t first, size_t end, float dt) const
{
    // Besides saving work, this keeps the unsigned end - first from wrapping.
    if (first >= end)
        return;
    const size_t count = end - first;
    const Vector3f velocityChange = GetGravity(readOnlyState, state) * dt;
    // A change shorter than 1e-4 is skipped, compared as squares to avoid a root. Gravity of 9.81
    // over 0.02 s adds 0.196; with a modifier of 0.0005 it would be 0.000098 and is left out.
    if (SqrMagnitude(velocityChange) >= 1e-4f * 1e-4f)
        AddToEach(particles.velocity.data() + first, count, velocityChange);
    // The modules after this one add this step's values into them.
    ClearEach(particles.animatedVelocity.data() + first, count);
    // RotationBySpeedModule adds with +=, so without this clearing its values would pile up from
    // step to step.
    if (particles.usesRotationalSpeed)
        ClearEach(particles.rotationalSpeed.data() + first, count);
}
