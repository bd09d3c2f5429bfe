// SizeBySpeedModule: a render-time multiplier of particle sizes over their speed, mapped from a
// range onto 0 to 1.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Vector2.h"

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule();

    void CheckConsistency();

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
