// InitialModule: the start values of every new particle (lifetime, speed, colour, size and
// rotation over the system's playback time), gravity, inherited emitter velocity, the particle
// limit, and the generator the start values and particle seeds come from. Always on.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Math/Random/Rand.h"

class ParticleSystem;
struct ParticleSystemReadOnlyState;

class InitialModule : public ParticleSystemModule
{
public:
    InitialModule();

    Rand& GetRandom() { return startRandom; }
    // Seeds the generator with the system's seed, or a fresh global seed when that is 0.
    void ResetSeed(const ParticleSystemReadOnlyState& readOnlyState);
    void AwakeFromLoad(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState);
    void CheckConsistency();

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
