// AudioLowPassFilter's registration and factory, and its cutoff and level curve.
#include "Runtime/Audio/AudioLowPassFilter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioLowPassFilter::AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_CutoffFrequency(5000.0f)
{
}

// The filter has no kit unit yet to hand the cutoff to.
void AudioLowPassFilter::Update()
{
}

IMPLEMENT_CLASS(AudioLowPassFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioLowPassFilter)

IMPLEMENT_REGISTER_CLASS(AudioLowPassFilter, nullptr, nullptr, nullptr)
