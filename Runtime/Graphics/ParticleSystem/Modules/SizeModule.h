// SizeModule: a render-time multiplier of particle sizes over their normalized age.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

class ParticleSystemParticles;

class SizeModule : public ParticleSystemModule
{
public:
    SizeModule();

    // At render time, over the particles [from, to) being drawn: scales the sizes of those entries.
    void Update(const ParticleSystemParticles& particles, float* sizes, size_t from, size_t to) const;

    MinMaxCurve curve;

    DECLARE_SERIALIZE(SizeModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        TRANSFER(curve);
    }
};
