// AudioBehaviour's registration and factory.
#include "Runtime/Audio/AudioBehaviour.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

// Passes its label and mode on to Behaviour and registers the class as abstract, adding no state
// of its own.
AudioBehaviour::AudioBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_ABSTRACT_CLASS(AudioBehaviour)
IMPLEMENT_OBJECT_SERIALIZE(AudioBehaviour)

IMPLEMENT_REGISTER_CLASS(AudioBehaviour, nullptr, nullptr, nullptr)
