// The rotation-by-speed module: its defaults and stored-value limits, and an angular velocity
// over the mapped speed added into the rotational speed each step.
#include "Runtime/Graphics/ParticleSystem/Modules/RotationBySpeedModule.h"

#include <algorithm>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurveLoops.h"

namespace
{
// The per-particle factor comes from the particle seed plus this.
const uint32_t kRotationBySpeedRandomConstant = 0xDEC4AEA1u;
}

RotationBySpeedModule::RotationBySpeedModule()
    : ParticleSystemModule(false)
    , range(0.0f, 1.0f)
{
}

void RotationBySpeedModule::CheckConsistency()
{
    // An empty range would divide by zero: unlike the colour and size modules, its upper end
    // moves up.
    range.y = std::max(range.y, range.x + 0.001f);
}

void RotationBySpeedModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&, ParticleSystemParticles& particles, size_t from, size_t to)
{
    if (!particles.usesRotationalSpeed)
        return;
    ForEachCurveValue(curve, kRotationBySpeedRandomConstant, particles, from, to, ParticleSpeedInput(particles, range),
        [&particles](size_t i, float value) { particles.rotationalSpeed[i] += value; });
}
