// AudioReverbFilter: the engine class with class ID 164, derived from AudioFilter; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Audio/AudioFilter.h"

class AudioReverbFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioReverbFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioReverbFilter(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
