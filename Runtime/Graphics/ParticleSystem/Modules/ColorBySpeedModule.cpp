// The colour-by-speed module's defaults and stored-value limits.
#include "Runtime/Graphics/ParticleSystem/Modules/ColorBySpeedModule.h"

#include <algorithm>

ColorBySpeedModule::ColorBySpeedModule()
    : ParticleSystemModule(false)
    , range(0.0f, 1.0f)
{
}

void ColorBySpeedModule::CheckConsistency()
{
    // An empty range would divide by zero: its lower end moves down.
    range.x = std::min(range.x, range.y - 0.001f);
}

void ColorBySpeedModule::Update(const ParticleSystemParticles&, ColorRGBA32*, size_t, size_t) const
{
}
