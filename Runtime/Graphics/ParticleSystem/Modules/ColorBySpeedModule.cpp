// The colour-by-speed module's defaults and stored-value limits, and the render-time tint of
// particle colours by a gradient over their mapped speed.
#include "Runtime/Graphics/ParticleSystem/Modules/ColorBySpeedModule.h"

#include <algorithm>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurveLoops.h"

namespace
{
// The per-particle random byte comes from the particle seed plus this.
const uint32_t kColorBySpeedRandomConstant = 0x40EB95E4u;
}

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

void ColorBySpeedModule::Update(const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t from, size_t to) const
{
    TintByGradient(gradient, kColorBySpeedRandomConstant, particles, colors, from, to, ParticleSpeedInput(particles, range));
}
