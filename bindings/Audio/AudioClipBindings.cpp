// The internal calls of KorvaEngine.AudioClip: the clip's length, frames, channels and rate,
// sample access through float arrays read and written in place, and clips that scripts make: an
// empty clip first, then its script-filled sound.
#include "bindings/Audio/AudioBindingFunctions.h"

#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace AudioBindings
{
int FloatCount(MonoArray* array)
{
    return mono_array_length_safe(array);
}

float* FirstFloat(MonoArray* array)
{
    return FloatCount(array) > 0 ? reinterpret_cast<float*>(mono_array_addr_with_size(array, sizeof(float), 0)) : nullptr;
}
}

namespace
{
// The whole frames an array holds; 0, with an error, for a clip without channels (made by a
// script and not initialised yet, or whose sound never loaded).
uint32_t FramesOfArray(const AudioClip& clip, MonoArray* data, const char* operation)
{
    if (clip.GetChannelCount() <= 0)
    {
        ErrorStringObject(std::string(operation) + ": the clip has no sound, so it has no samples to access.", &clip);
        return 0;
    }
    return (uint32_t)AudioBindings::FloatCount(data) / (uint32_t)clip.GetChannelCount();
}
}

float AudioClip_Get_Custom_PropLength(ScriptAudioClip self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_length");
    return self->GetLengthSec();
}

int AudioClip_Get_Custom_PropSamples(ScriptAudioClip self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_samples");
    return (int)self->GetSampleCount();
}

int AudioClip_Get_Custom_PropChannels(ScriptAudioClip self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_channels");
    return self->GetChannelCount();
}

int AudioClip_Get_Custom_PropFrequency(ScriptAudioClip self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_frequency");
    return self->GetFrequency();
}

ScriptingBool AudioClip_Get_Custom_PropIsReadyToPlay(ScriptAudioClip self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isReadyToPlay");
    return AudioBindings::ToScript(self->ReadyToPlay());
}

void AudioClip_CUSTOM_GetData(ScriptAudioClip self, MonoArray* data, int offsetSamples)
{
    SCRIPTINGAPI_THREAD_CHECK("GetData");
    AudioClip& clip = *self;
    const uint32_t frames = FramesOfArray(clip, data, "AudioClip.GetData");
    if (frames > 0)
        clip.GetData(AudioBindings::FirstFloat(data), frames, (uint32_t)offsetSamples);
}

void AudioClip_CUSTOM_SetData(ScriptAudioClip self, MonoArray* data, int offsetSamples)
{
    SCRIPTINGAPI_THREAD_CHECK("SetData");
    AudioClip& clip = *self;
    const uint32_t frames = FramesOfArray(clip, data, "AudioClip.SetData");
    if (frames > 0)
        clip.SetData(AudioBindings::FirstFloat(data), frames, (uint32_t)offsetSamples);
}

// Nothing is done to the clip beyond its construction: Init_Internal gives it its sound.
ScriptingObjectPtr AudioClip_CUSTOM_Construct_Internal()
{
    SCRIPTINGAPI_THREAD_CHECK("Construct_Internal");
    AudioClip* clip = KORVA_NEW_AS_ROOT_NO_POP(AudioClip, kMemBaseObject)(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    Object::AllocateAndAssignInstanceID(clip);
    pop_allocation_root();
    return Scripting::ScriptingWrapperFor(clip);
}

void AudioClip_CUSTOM_Init_Internal(ScriptAudioClip self, ICallString name, int lengthSamples, int channels, int frequency, ScriptingBool threeD, ScriptingBool stream)
{
    SCRIPTINGAPI_THREAD_CHECK("Init_Internal");
    // The clip first: a raise must not leave the converted name behind.
    AudioClip& clip = *self;
    const std::string text = name.AsUTF8().c_str();
    clip.CreateUserSound(text, (unsigned int)lengthSamples, (short)channels, (unsigned int)frequency, threeD != 0, stream != 0);
}
