// AudioReverbZone's registration and factory, and the kit work the audio manager asks of it.
#include "Runtime/Audio/AudioReverbZone.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioReverbZone::AudioReverbZone(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Node(this)
{
}

// A zone holds no kit reverb until it carries its reverb settings.
void AudioReverbZone::Cleanup()
{
}

void AudioReverbZone::Init()
{
}

IMPLEMENT_CLASS(AudioReverbZone)
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)

IMPLEMENT_REGISTER_CLASS(AudioReverbZone, nullptr, nullptr, nullptr)
