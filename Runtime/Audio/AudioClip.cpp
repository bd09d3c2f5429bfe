// AudioClip's registration and factory, the count of live clips and the supported file types.
#include "Runtime/Audio/AudioClip.h"

#include <strings.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

int AudioClip::s_AudioClipCount = 0;

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
    ++s_AudioClipCount;
}

AudioClip::~AudioClip()
{
    --s_AudioClipCount;
}

void AudioClip::InitializeClass()
{
}

void AudioClip::CleanupClass()
{
}

// A clip holds no kit sound until it carries its sound data.
void AudioClip::Cleanup()
{
}

void AudioClip::Reload()
{
}

bool AudioClip::IsFormatSupportedByPlatform(const std::string& extension)
{
    // The types the kit decodes; MPEG among the others is not.
    const char* const supported[] = { "ogg", "wav", "it", "xm", "s3m", "mod" };
    for (const char* type : supported)
        if (strcasecmp(extension.c_str(), type) == 0)
            return true;
    return false;
}

IMPLEMENT_CLASS(AudioClip)
IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

IMPLEMENT_REGISTER_CLASS(AudioClip, &AudioClip::InitializeClass, nullptr, &AudioClip::CleanupClass)
