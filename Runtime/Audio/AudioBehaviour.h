// AudioBehaviour: the abstract engine class with class ID 180, derived from Behaviour; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/GameCode/Behaviour.h"

class AudioBehaviour : public Behaviour
{
    REGISTER_DERIVED_CLASS(AudioBehaviour, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioBehaviour(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void AudioBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
