// AudioChorusFilter's registration and factory.
#include "Runtime/Audio/AudioChorusFilter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioChorusFilter::AudioChorusFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(AudioChorusFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioChorusFilter)

IMPLEMENT_REGISTER_CLASS(AudioChorusFilter, nullptr, nullptr, nullptr)
