// ColorModule: a render-time tint of particle colours by a gradient over their normalized age.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"

class ColorModule : public ParticleSystemModule
{
public:
    ColorModule();

    MinMaxGradient gradient;

    DECLARE_SERIALIZE(ColorModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        TRANSFER(gradient);
    }
};
