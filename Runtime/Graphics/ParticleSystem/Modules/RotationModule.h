// RotationModule: an angular velocity over normalized age, added into the particles' rotational
// speed each simulation step.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

class RotationModule : public ParticleSystemModule
{
public:
    RotationModule();

    MinMaxCurve curve;

    DECLARE_SERIALIZE(RotationModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        TRANSFER(curve);
    }
};
