// AudioFilter's registration and factory.
#include "Runtime/Audio/AudioFilter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioFilter::AudioFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_ABSTRACT_CLASS(AudioFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioFilter)

IMPLEMENT_REGISTER_CLASS(AudioFilter, nullptr, nullptr, nullptr)
