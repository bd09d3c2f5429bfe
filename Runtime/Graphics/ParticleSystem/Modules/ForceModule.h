// ForceModule: an acceleration over normalized age, per axis, added to particle velocities every
// simulation step; optionally drawn afresh each step from its own generator.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Random/Rand.h"

class ForceModule : public ParticleSystemModule
{
public:
    ForceModule();

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace;
    bool randomizePerFrame;
    // Never reseeded.
    Rand forceRandom;

    DECLARE_SERIALIZE(ForceModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(inWorldSpace);
        TRANSFER(randomizePerFrame);
        transfer.Align();
    }
};
