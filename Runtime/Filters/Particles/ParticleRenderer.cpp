// ParticleRenderer's registration and factory.
#include "Runtime/Filters/Particles/ParticleRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

ParticleRenderer::ParticleRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererParticle, label, mode)
{
}

IMPLEMENT_CLASS(ParticleRenderer)
IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)

IMPLEMENT_REGISTER_CLASS(ParticleRenderer, nullptr, nullptr, nullptr)
