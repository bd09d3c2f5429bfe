// AudioListener's registration and factory, and the kit work the audio manager asks of it.
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Node(this)
{
}

void AudioListener::InitializeClass()
{
}

void AudioListener::CleanupClass()
{
}

// A listener holds no kit objects until it carries filters.
void AudioListener::Cleanup()
{
}

void AudioListener::ApplyFilters()
{
}

IMPLEMENT_CLASS(AudioListener)
IMPLEMENT_OBJECT_SERIALIZE(AudioListener)

IMPLEMENT_REGISTER_CLASS(AudioListener, &AudioListener::InitializeClass, nullptr, &AudioListener::CleanupClass)
