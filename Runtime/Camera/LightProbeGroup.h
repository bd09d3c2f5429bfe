// LightProbeGroup: the engine class with class ID 220, derived from Behaviour. It marks where a
// scene's probes were placed when they were baked; in the player it stores only the behaviour's
// enabled flag, joins no update list and changes nothing.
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
