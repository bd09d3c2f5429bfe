// WorldParticleCollider: the engine class with class ID 76, derived from Component; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"

class WorldParticleCollider : public Korva::Component
{
    REGISTER_DERIVED_CLASS(WorldParticleCollider, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    WorldParticleCollider(MemLabelId label, ObjectCreationMode mode);

    // Called by the emitter of the game object after its animator; collides nothing yet.
    void UpdateParticleCollider(ParticleArray&, PrivateParticleInfo&, float) {}
};

template<class TransferFunction>
void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
