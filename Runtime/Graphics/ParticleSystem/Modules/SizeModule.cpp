// The size module's defaults.
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"

SizeModule::SizeModule()
    : ParticleSystemModule(false)
{
}

void SizeModule::Update(const ParticleSystemParticles&, float*, size_t, size_t) const
{
}
