// ParticleAnimator: the engine class with class ID 12, derived from Component; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/Component.h"

class ParticleAnimator : public Korva::Component
{
    REGISTER_DERIVED_CLASS(ParticleAnimator, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    ParticleAnimator(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
};

template<class TransferFunction>
void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
