// The velocity-over-lifetime module's defaults.
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"

#include "Runtime/Geometry/AABB.h"

VelocityModule::VelocityModule()
    : ParticleSystemModule(false)
    , inWorldSpace(false)
{
}

void VelocityModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&, ParticleSystemParticles&, size_t, size_t)
{
}

void VelocityModule::UpdateProcedural(const ParticleSystemReadOnlyState&, const ParticleSystemState&, ParticleSystemParticles&)
{
}

void VelocityModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f&, float) const
{
    bounds = MinMaxAABB(Vector3f::zero, Vector3f::zero);
}
