// The external-forces module's defaults.
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"

ExternalForcesModule::ExternalForcesModule()
    : ParticleSystemModule(false)
    , multiplier(1.0f)
{
}

void ExternalForcesModule::AllocateAndCache(const ParticleSystemReadOnlyState&, ParticleSystemState&)
{
}

void ExternalForcesModule::FreeCache(ParticleSystemState&)
{
}

void ExternalForcesModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&, ParticleSystemParticles&, size_t, size_t, float)
{
}
