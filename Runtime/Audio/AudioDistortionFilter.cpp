// AudioDistortionFilter's registration and factory.
#include "Runtime/Audio/AudioDistortionFilter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioDistortionFilter::AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(AudioDistortionFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioDistortionFilter)

IMPLEMENT_REGISTER_CLASS(AudioDistortionFilter, nullptr, nullptr, nullptr)
