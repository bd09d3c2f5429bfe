// LightProbeGroup: the engine class with class ID 220, derived from Behaviour; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/GameCode/Behaviour.h"

class LightProbeGroup : public Behaviour
{
    REGISTER_DERIVED_CLASS(LightProbeGroup, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    LightProbeGroup(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void LightProbeGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
