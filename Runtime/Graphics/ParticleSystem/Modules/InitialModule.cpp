// The initial module's defaults, stored-value limits and seeding.
#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"

#include <algorithm>

#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

InitialModule::InitialModule()
    : ParticleSystemModule(true)
    , gravityModifier(0.0f)
    , inheritVelocity(0.0f)
    , maxNumParticles(1000)
{
}

void InitialModule::ResetSeed(const ParticleSystemReadOnlyState& readOnlyState)
{
    startRandom.SetSeed(readOnlyState.randomSeed != 0 ? readOnlyState.randomSeed : GetGlobalRandomSeed());
}

void InitialModule::AwakeFromLoad(ParticleSystem&, const ParticleSystemReadOnlyState& readOnlyState)
{
    ResetSeed(readOnlyState);
}

void InitialModule::CheckConsistency()
{
    startLifetime.scalar = std::clamp(startLifetime.scalar, 0.05f, 100000.0f);
    startLifetime.RebuildOptimizedCurves();
    startSize.scalar = std::max(0.0f, startSize.scalar);
    startSize.RebuildOptimizedCurves();
    maxNumParticles = std::max(0, maxNumParticles);
}
