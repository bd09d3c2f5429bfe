// AudioEchoFilter's registration and factory.
#include "Runtime/Audio/AudioEchoFilter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioEchoFilter::AudioEchoFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(AudioEchoFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioEchoFilter)

IMPLEMENT_REGISTER_CLASS(AudioEchoFilter, nullptr, nullptr, nullptr)
