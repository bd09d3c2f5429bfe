// The size-by-speed module: its defaults and stored-value limits, and the render-time multiplier
// of particle sizes over their mapped speed.
#include "Runtime/Graphics/ParticleSystem/Modules/SizeBySpeedModule.h"

#include <algorithm>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurveLoops.h"

namespace
{
// The per-particle factor comes from the particle seed plus this.
const uint32_t kSizeBySpeedRandomConstant = 0xF3857F6Fu;
}

SizeBySpeedModule::SizeBySpeedModule()
    : ParticleSystemModule(false)
    , range(0.0f, 1.0f)
{
}

void SizeBySpeedModule::CheckConsistency()
{
    // An empty range would divide by zero: its lower end moves down.
    range.x = std::min(range.x, range.y - 0.001f);
}

void SizeBySpeedModule::Update(const ParticleSystemParticles& particles, float* sizes, size_t from, size_t to) const
{
    ForEachCurveValue(curve, kSizeBySpeedRandomConstant, particles, from, to, ParticleSpeedInput(particles, range),
        [sizes](size_t i, float value) { sizes[i] *= std::max(value, 0.0f); });
}
