// WorldParticleCollider: the engine class with class ID 76, derived from Component; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/Component.h"

class WorldParticleCollider : public Korva::Component
{
    REGISTER_DERIVED_CLASS(WorldParticleCollider, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    WorldParticleCollider(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
