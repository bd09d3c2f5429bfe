// ColorBySpeedModule: a render-time tint of particle colours by a gradient over their speed,
// mapped from a range onto 0 to 1.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Math/Vector2.h"

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule();

    void CheckConsistency();

    MinMaxGradient gradient;
    // The speeds that map to gradient time 0 and 1.
    Vector2f range;

    DECLARE_SERIALIZE(ColorBySpeedModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        TRANSFER(gradient);
        TRANSFER(range);
    }
};
