// AudioManager's registration and factory.
#include "Runtime/Audio/AudioManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void AudioManager::InitializeClass()
{
}

void AudioManager::CleanupClass()
{
}

IMPLEMENT_CLASS(AudioManager)
IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

IMPLEMENT_REGISTER_CLASS(AudioManager, &AudioManager::InitializeClass, nullptr, &AudioManager::CleanupClass)
