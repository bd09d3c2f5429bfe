// RotationModule: an angular velocity over normalized age, added into the particles' rotational
// speed each simulation step.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class RotationModule : public ParticleSystemModule
{
public:
    RotationModule();

    // One simulation step over [from, to): adds into the particles' rotational speed.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles, size_t from, size_t to);
    // The closed form, after the particles were regenerated at their ages.
    void UpdateProcedural(const ParticleSystemState& state, ParticleSystemParticles& particles);

    MinMaxCurve curve;

    DECLARE_SERIALIZE(RotationModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        TRANSFER(curve);
    }
};
