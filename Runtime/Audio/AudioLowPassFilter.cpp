// AudioLowPassFilter's registration and factory.
#include "Runtime/Audio/AudioLowPassFilter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioLowPassFilter::AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(AudioLowPassFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioLowPassFilter)

IMPLEMENT_REGISTER_CLASS(AudioLowPassFilter, nullptr, nullptr, nullptr)
