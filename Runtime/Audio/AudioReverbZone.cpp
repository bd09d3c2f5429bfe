// AudioReverbZone's registration and factory.
#include "Runtime/Audio/AudioReverbZone.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioReverbZone::AudioReverbZone(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(AudioReverbZone)
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)

IMPLEMENT_REGISTER_CLASS(AudioReverbZone, nullptr, nullptr, nullptr)
