// ParticleEmitter's registration and factory.
#include "Runtime/Filters/Particles/ParticleEmitter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

ParticleEmitter::ParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void ParticleEmitter::InitializeClass()
{
}

void ParticleEmitter::CleanupClass()
{
}

IMPLEMENT_ABSTRACT_CLASS(ParticleEmitter)
IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)

IMPLEMENT_REGISTER_CLASS(ParticleEmitter, &ParticleEmitter::InitializeClass, nullptr, &ParticleEmitter::CleanupClass)
