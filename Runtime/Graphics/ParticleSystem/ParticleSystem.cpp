// ParticleSystem's registration and factory.
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void ParticleSystem::InitializeClass()
{
}

void ParticleSystem::CleanupClass()
{
}

IMPLEMENT_CLASS(ParticleSystem)
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)

IMPLEMENT_REGISTER_CLASS(ParticleSystem, &ParticleSystem::InitializeClass, nullptr, &ParticleSystem::CleanupClass)
