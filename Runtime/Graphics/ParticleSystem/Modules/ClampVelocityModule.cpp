// The velocity-clamp module's defaults and stored-value limits.
#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"

#include <algorithm>

ClampVelocityModule::ClampVelocityModule()
    : ParticleSystemModule(false)
    , inWorldSpace(false)
    , separateAxis(false)
    , dampen(1.0f)
{
}

void ClampVelocityModule::CheckConsistency()
{
    dampen = std::clamp(dampen, 0.0f, 1.0f);
    for (MinMaxCurve* limit : { &x, &y, &z, &magnitude })
    {
        limit->scalar = std::max(0.0f, limit->scalar);
        limit->RebuildOptimizedCurves();
    }
}

void ClampVelocityModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&, ParticleSystemParticles&, size_t, size_t)
{
}
