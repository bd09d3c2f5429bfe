// AudioHighPassFilter's registration and factory.
#include "Runtime/Audio/AudioHighPassFilter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioHighPassFilter::AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(AudioHighPassFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioHighPassFilter)

IMPLEMENT_REGISTER_CLASS(AudioHighPassFilter, nullptr, nullptr, nullptr)
