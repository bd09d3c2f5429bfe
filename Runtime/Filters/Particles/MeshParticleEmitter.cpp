// MeshParticleEmitter's registration and factory.
#include "Runtime/Filters/Particles/MeshParticleEmitter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

MeshParticleEmitter::MeshParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void MeshParticleEmitter::InitializeClass()
{
}

void MeshParticleEmitter::CleanupClass()
{
}

IMPLEMENT_CLASS(MeshParticleEmitter)
IMPLEMENT_OBJECT_SERIALIZE(MeshParticleEmitter)

IMPLEMENT_REGISTER_CLASS(MeshParticleEmitter, &MeshParticleEmitter::InitializeClass, nullptr, &MeshParticleEmitter::CleanupClass)
