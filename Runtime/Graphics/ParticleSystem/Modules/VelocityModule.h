// VelocityModule: a velocity over normalized age, per axis, added into the particles' animated
// velocity every simulation step.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

class VelocityModule : public ParticleSystemModule
{
public:
    VelocityModule();

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace;

    DECLARE_SERIALIZE(VelocityModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(inWorldSpace);
        transfer.Align();
    }
};
