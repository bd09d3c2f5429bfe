// The rotation-by-speed module's defaults and stored-value limits.
#include "Runtime/Graphics/ParticleSystem/Modules/RotationBySpeedModule.h"

#include <algorithm>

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

void RotationBySpeedModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&, ParticleSystemParticles&, size_t, size_t)
{
}
