// SizeBySpeedModule: a render-time multiplier of particle sizes over their speed, mapped from a
// range onto 0 to 1.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Vector2.h"

class ParticleSystemParticles;

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule();

    void CheckConsistency();
    // At render time, over the particles [from, to) being drawn: scales the sizes of those entries.
    void Update(const ParticleSystemParticles& particles, float* sizes, size_t from, size_t to) const;

    MinMaxCurve curve;
    // The speeds that map to 0 and to 1.
    Vector2f range;

    DECLARE_SERIALIZE(SizeBySpeedModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        TRANSFER(curve);
        TRANSFER(range);
    }
};
