// ParticleEmitter: the abstract engine class with class ID 88, derived from Component; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/Component.h"

class ParticleEmitter : public Korva::Component
{
    REGISTER_DERIVED_CLASS(ParticleEmitter, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    ParticleEmitter(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Emits, animates and collides every legacy particle system once per frame; none runs yet.
    static void UpdateAllParticleSystems() {}
};

template<class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
