// The size module: the render-time multiplier of particle sizes over their normalized age.
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurveLoops.h"

namespace
{
// The per-particle factor comes from the particle seed plus this.
const uint32_t kSizeRandomConstant = 0x8D2C8431u;
}

SizeModule::SizeModule()
    : ParticleSystemModule(false)
{
}

void SizeModule::Update(const ParticleSystemParticles& particles, float* sizes, size_t from, size_t to) const
{
    // A negative multiplier would mirror the quad: it gives no size instead.
    ForEachCurveValue(curve, kSizeRandomConstant, particles, from, to, ParticleAgeInput { particles },
        [sizes](size_t i, float value) { sizes[i] *= std::max(value, 0.0f); });
}
