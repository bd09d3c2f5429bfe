// AudioClip: the engine class with class ID 83, derived from NamedObject, that holds a sound. What
// is here is what the audio manager and the audio module ask of it: the count of live clips, the
// drop of its kit sound when the kit closes and its making again after, and the file types the
// player decodes.
#pragma once

#include <string>

#include "Runtime/BaseClasses/NamedObject.h"

class AudioClip : public NamedObject
{
    REGISTER_DERIVED_CLASS(AudioClip, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioClip(MemLabelId label, ObjectCreationMode mode);
    ~AudioClip() override;

    static void InitializeClass();
    static void CleanupClass();

    // Drops the clip's kit sound before the kit closes.
    void Cleanup();
    // Makes the clip's kit sound again on a started kit.
    void Reload();

    // Whether the extension names a type the player decodes, whatever its letter case.
    static bool IsFormatSupportedByPlatform(const std::string& extension);

    static int s_AudioClipCount;
};

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
