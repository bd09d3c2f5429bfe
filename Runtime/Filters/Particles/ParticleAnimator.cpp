// ParticleAnimator's registration and factory.
#include "Runtime/Filters/Particles/ParticleAnimator.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

ParticleAnimator::ParticleAnimator(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void ParticleAnimator::InitializeClass()
{
}

void ParticleAnimator::CleanupClass()
{
}

IMPLEMENT_CLASS(ParticleAnimator)
IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)

IMPLEMENT_REGISTER_CLASS(ParticleAnimator, &ParticleAnimator::InitializeClass, nullptr, &ParticleAnimator::CleanupClass)
