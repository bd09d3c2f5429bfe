// The force module's defaults.
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"

#include "Runtime/Geometry/AABB.h"

ForceModule::ForceModule()
    : ParticleSystemModule(false)
    , inWorldSpace(false)
    , randomizePerFrame(false)
{
}

void ForceModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&, ParticleSystemParticles&, size_t, size_t, float)
{
}

void ForceModule::UpdateProcedural(const ParticleSystemReadOnlyState&, const ParticleSystemState&, ParticleSystemParticles&)
{
}

void ForceModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f&, float) const
{
    bounds = MinMaxAABB(Vector3f::zero, Vector3f::zero);
}
