// AudioListener: the engine class with class ID 81, derived from AudioBehaviour, that hears for the
// scene. What is here is what the audio manager works on: its link in the manager's listener
// list, the drop of its kit objects when the kit closes and the filters it puts back after.
#pragma once

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioListener : public AudioBehaviour
{
    REGISTER_DERIVED_CLASS(AudioListener, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioListener(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Drops the listener's kit objects before the kit closes.
    void Cleanup();
    // Puts the filters of the listener's game object on the listener groups again.
    void ApplyFilters();

private:
    friend class AudioManager;

    ListNode<AudioListener> m_Node;
};

template<class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
