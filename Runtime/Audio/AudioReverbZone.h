// AudioReverbZone: the engine class with class ID 167, derived from Behaviour, that sets the
// reverb around its game object. What is here is what the audio manager works on: its link in the
// manager's zone list, the drop of its kit reverb when the kit closes and its start after.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioReverbZone : public Behaviour
{
    REGISTER_DERIVED_CLASS(AudioReverbZone, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioReverbZone(MemLabelId label, ObjectCreationMode mode);

    // Drops the zone's kit reverb before the kit closes.
    void Cleanup();
    // Makes the zone's kit reverb on a started kit.
    void Init();

private:
    friend class AudioManager;

    ListNode<AudioReverbZone> m_Node;
};

template<class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
