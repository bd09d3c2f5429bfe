// AudioReverbFilter's registration and factory.
#include "Runtime/Audio/AudioReverbFilter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioReverbFilter::AudioReverbFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(AudioReverbFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbFilter)

IMPLEMENT_REGISTER_CLASS(AudioReverbFilter, nullptr, nullptr, nullptr)
