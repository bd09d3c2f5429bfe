// The size-by-speed module's defaults and stored-value limits.
#include "Runtime/Graphics/ParticleSystem/Modules/SizeBySpeedModule.h"

#include <algorithm>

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

void SizeBySpeedModule::Update(const ParticleSystemParticles&, float*, size_t, size_t) const
{
}
