// AudioEchoFilter: the engine class with class ID 168, derived from AudioFilter; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Audio/AudioFilter.h"

class AudioEchoFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioEchoFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioEchoFilter(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
