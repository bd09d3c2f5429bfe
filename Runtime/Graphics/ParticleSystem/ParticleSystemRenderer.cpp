// ParticleSystemRenderer's registration and factory.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererParticleSystem, label, mode)
{
}

void ParticleSystemRenderer::InitializeClass()
{
}

IMPLEMENT_CLASS(ParticleSystemRenderer)
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)

IMPLEMENT_REGISTER_CLASS(ParticleSystemRenderer, &ParticleSystemRenderer::InitializeClass, nullptr, nullptr)
