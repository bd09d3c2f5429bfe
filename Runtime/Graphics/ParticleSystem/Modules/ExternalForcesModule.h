// ExternalForcesModule: the scene's wind zones acting on the particles, scaled by a multiplier.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Serialize/SerializeUtility.h"

class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule();

    // Takes the scene's forces into the state on the main thread before the job, so that the
    // job reads no scene object; FreeCache gives them back after it.
    void AllocateAndCache(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state);
    void FreeCache(ParticleSystemState& state);
    // One simulation step over [from, to) with the cached forces.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles, size_t from, size_t to, float dt);

    float multiplier;

    DECLARE_SERIALIZE(ExternalForcesModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        TRANSFER(multiplier);
    }
};
