// ColorModule: a render-time tint of particle colours by a gradient over their normalized age.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"

class ParticleSystemParticles;

class ColorModule : public ParticleSystemModule
{
public:
    ColorModule();

    // At render time, over the particles [from, to) being drawn: tints the colours of those entries.
    void Update(const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t from, size_t to) const;

    MinMaxGradient gradient;

    DECLARE_SERIALIZE(ColorModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        TRANSFER(gradient);
    }
};
