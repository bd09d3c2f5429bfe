// SizeModule: a render-time multiplier of particle sizes over their normalized age.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

class SizeModule : public ParticleSystemModule
{
public:
    SizeModule();

    MinMaxCurve curve;

    DECLARE_SERIALIZE(SizeModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        TRANSFER(curve);
    }
};
