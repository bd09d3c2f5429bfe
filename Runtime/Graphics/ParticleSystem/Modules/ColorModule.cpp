// The colour module's defaults.
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"

ColorModule::ColorModule()
    : ParticleSystemModule(false)
{
}

void ColorModule::Update(const ParticleSystemParticles&, ColorRGBA32*, size_t, size_t) const
{
}
