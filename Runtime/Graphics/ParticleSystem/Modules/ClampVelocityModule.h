// ClampVelocityModule: a limit on particle speed, of the whole speed or per axis, that damps
// the excess away step by step.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule();

    void CheckConsistency();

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
