// ColorBySpeedModule: a render-time tint of particle colours by a gradient over their speed,
// mapped from a range onto 0 to 1.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Math/Vector2.h"

class ParticleSystemParticles;

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule();

    void CheckConsistency();
    // At render time, over the particles [from, to) being drawn: tints the colours of those entries.
    void Update(const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t from, size_t to) const;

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
