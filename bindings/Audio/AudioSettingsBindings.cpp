// The internal calls of KorvaEngine.AudioSettings: the speaker mode asked for and the device's,
// the mixer's clock and rate and its block size, each through the audio manager. They look for no
// object; without an audio manager they read 0 and change nothing.
#include "bindings/Audio/AudioBindingFunctions.h"

#include "Runtime/Audio/AudioManager.h"

int AudioSettings_Get_Custom_PropDriverCaps()
{
    SCRIPTINGAPI_THREAD_CHECK("get_driverCaps");
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? (int)manager->GetSpeakerModeCaps() : 0;
}

int AudioSettings_Get_Custom_PropSpeakerMode()
{
    SCRIPTINGAPI_THREAD_CHECK("get_speakerMode");
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? (int)manager->GetSpeakerMode() : 0;
}

// Any number is stored; the kit refuses a mode outside its table when the kit starts again.
void AudioSettings_Set_Custom_PropSpeakerMode(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_speakerMode");
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetSpeakerMode((FMOD_SPEAKERMODE)value);
}

double AudioSettings_Get_Custom_PropDspTime()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetDSPTime() : 0.0;
}

int AudioSettings_Get_Custom_PropOutputSampleRate()
{
    SCRIPTINGAPI_THREAD_CHECK("get_outputSampleRate");
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetOutputSampleRate() : 0;
}

void AudioSettings_Set_Custom_PropOutputSampleRate(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_outputSampleRate");
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetOutputSampleRate(value);
}

void AudioSettings_CUSTOM_SetDSPBufferSize(int bufferLength, int numBuffers)
{
    SCRIPTINGAPI_THREAD_CHECK("SetDSPBufferSize");
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetDSPBufferSize(bufferLength, numBuffers);
}

void AudioSettings_CUSTOM_GetDSPBufferSize(int* bufferLength, int* numBuffers)
{
    SCRIPTINGAPI_THREAD_CHECK("GetDSPBufferSize");
    int length = 0, count = 0;
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetDSPBufferSize(length, count);
    *bufferLength = length;
    *numBuffers = count;
}
