// EllipsoidParticleEmitter's registration and factory.
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void EllipsoidParticleEmitter::InitializeClass()
{
}

void EllipsoidParticleEmitter::CleanupClass()
{
}

IMPLEMENT_CLASS(EllipsoidParticleEmitter)
IMPLEMENT_OBJECT_SERIALIZE(EllipsoidParticleEmitter)

IMPLEMENT_REGISTER_CLASS(EllipsoidParticleEmitter, &EllipsoidParticleEmitter::InitializeClass, nullptr, &EllipsoidParticleEmitter::CleanupClass)
