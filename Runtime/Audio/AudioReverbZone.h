// AudioReverbZone: the engine class with class ID 167, derived from Behaviour; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/GameCode/Behaviour.h"

class AudioReverbZone : public Behaviour
{
    REGISTER_DERIVED_CLASS(AudioReverbZone, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioReverbZone(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
