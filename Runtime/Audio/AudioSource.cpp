// AudioSource's registration and factory.
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void AudioSource::InitializeClass()
{
}

void AudioSource::CleanupClass()
{
}

IMPLEMENT_CLASS(AudioSource)
IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

IMPLEMENT_REGISTER_CLASS(AudioSource, &AudioSource::InitializeClass, nullptr, &AudioSource::CleanupClass)
