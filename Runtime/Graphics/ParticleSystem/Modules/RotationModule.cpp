// The rotation module's defaults.
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"

RotationModule::RotationModule()
    : ParticleSystemModule(false)
{
}

void RotationModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&, ParticleSystemParticles&, size_t, size_t)
{
}

void RotationModule::UpdateProcedural(const ParticleSystemState&, ParticleSystemParticles&)
{
}
