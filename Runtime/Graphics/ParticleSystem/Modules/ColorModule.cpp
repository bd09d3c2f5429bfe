// The colour module: the render-time tint of particle colours by a gradient over their
// normalized age.
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurveLoops.h"

namespace
{
// The per-particle random byte comes from the particle seed plus this.
const uint32_t kColorRandomConstant = 0x591BC05Cu;
}

ColorModule::ColorModule()
    : ParticleSystemModule(false)
{
}

void ColorModule::Update(const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t from, size_t to) const
{
    TintByGradient(gradient, kColorRandomConstant, particles, colors, from, to, ParticleAgeInput { particles });
}
