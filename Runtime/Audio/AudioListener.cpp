// AudioListener's registration and factory.
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void AudioListener::InitializeClass()
{
}

void AudioListener::CleanupClass()
{
}

IMPLEMENT_CLASS(AudioListener)
IMPLEMENT_OBJECT_SERIALIZE(AudioListener)

IMPLEMENT_REGISTER_CLASS(AudioListener, &AudioListener::InitializeClass, nullptr, &AudioListener::CleanupClass)
