// InitialModule: the start values of every new particle (lifetime, speed, colour, size and
// rotation over the system's playback time), gravity, inherited emitter velocity, the particle
// limit, and the generator the start values and particle seeds come from. Always on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Math/Random/Rand.h"

class Matrix4x4f;
class ParticleSystem;
class ParticleSystemParticles;
struct ParticleSystemEmitReplay;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class InitialModule : public ParticleSystemModule
{
public:
    InitialModule();

    Rand& GetRandom() { return startRandom; }
    // Seeds the generator with the system's seed, or a fresh global seed when that is 0.
    void ResetSeed(const ParticleSystemReadOnlyState& readOnlyState);
    void AwakeFromLoad(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState);
    void CheckConsistency();

    // The start values of the particles from first to the end of the storage, at the emission
    // time t: at the matrix's origin, heading along its z axis at speed 1.
    void Start(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles, const Matrix4x4f& matrix, size_t first, float t);
    // Appends the particles of one recorded emission that are still alive at its age.
    void GenerateProcedural(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles, const ParticleSystemEmitReplay& replay);
    // startSpeed at the normalized emission time with the particle's own random factor.
    float EvaluateStartSpeed(float normalizedTime, uint32_t particleSeed) const;
    // Gravity in simulation space; zero without physics.
    Vector3f GetGravity(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state) const;
    // One simulation step over [first, end): gravity, and the per-step velocity and rotational
    // speed cleared for the modules that add into them.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles, size_t first, size_t end, float dt) const;

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotation;
    float gravityModifier;
    float inheritVelocity;
    int32_t maxNumParticles;
    Rand startRandom;

    DECLARE_SERIALIZE(InitialModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The module is always on, and stored so.
        enabled = true;
        TransferModuleBase(transfer);
        TRANSFER(startLifetime);
        TRANSFER(startSpeed);
        TRANSFER(startColor);
        TRANSFER(startSize);
        TRANSFER(startRotation);
        TRANSFER(gravityModifier);
        TRANSFER(inheritVelocity);
        TRANSFER(maxNumParticles);
    }
};
