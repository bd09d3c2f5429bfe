// RotationBySpeedModule: an angular velocity over particle speed, mapped from a range onto 0 to
// 1, added into the particles' rotational speed each simulation step.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Vector2.h"

class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    RotationBySpeedModule();

    void CheckConsistency();
    // One simulation step over [from, to): adds into the particles' rotational speed.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles, size_t from, size_t to);

    MinMaxCurve curve;
    Vector2f range;

    DECLARE_SERIALIZE(RotationBySpeedModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        TRANSFER(curve);
        TRANSFER(range);
    }
};
