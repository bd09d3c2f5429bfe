// ClampVelocityModule: a limit on particle speed, of the whole speed or per axis, that damps
// the excess away step by step.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule();

    void CheckConsistency();
    // One simulation step over [from, to): damps the speed beyond the limit.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles, size_t from, size_t to);

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude;
    bool inWorldSpace;
    bool separateAxis;
    // The share of the excess removed per step, 0 to 1.
    float dampen;

    DECLARE_SERIALIZE(ClampVelocityModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(magnitude);
        TRANSFER(separateAxis);
        TRANSFER(inWorldSpace);
        transfer.Align();
        TRANSFER(dampen);
    }
};
