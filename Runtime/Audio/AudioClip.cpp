// AudioClip's registration and factory.
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void AudioClip::InitializeClass()
{
}

void AudioClip::CleanupClass()
{
}

IMPLEMENT_CLASS(AudioClip)
IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

IMPLEMENT_REGISTER_CLASS(AudioClip, &AudioClip::InitializeClass, nullptr, &AudioClip::CleanupClass)
