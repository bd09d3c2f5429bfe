// The internal calls of KorvaEngine.AudioListener: the global volume and pause, which the audio
// manager keeps, the listener's velocity update mode, and the latest output of the kit's master
// group and its spectrum, copied into the script's array in place.
#include "bindings/Audio/AudioBindingFunctions.h"

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"

namespace
{
// The master group, or null without a kit; the helpers then leave the array as it was.
FMOD::ChannelGroup* MasterGroup()
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::ChannelGroup* master = nullptr;
    if (manager == nullptr || manager->GetFMODSystem() == nullptr || manager->GetFMODSystem()->getMasterChannelGroup(&master) != FMOD_OK)
        return nullptr;
    return master;
}
}

float AudioListener_Get_Custom_PropVolume()
{
    SCRIPTINGAPI_THREAD_CHECK("get_volume");
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetVolume() : 0.0f;
}

void AudioListener_Set_Custom_PropVolume(float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_volume");
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetVolume(value);
}

ScriptingBool AudioListener_Get_Custom_PropPause()
{
    SCRIPTINGAPI_THREAD_CHECK("get_pause");
    AudioManager* manager = GetAudioManagerPtr();
    return AudioBindings::ToScript(manager != nullptr && manager->GetPause());
}

void AudioListener_Set_Custom_PropPause(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_pause");
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(value != 0);
}

// Any number is stored unchanged.
AUDIO_BINDING_PROPERTY(AudioListener, VelocityUpdateMode, "velocityUpdateMode", int, GetVelocityUpdateMode, SetVelocityUpdateMode)

// The kit refuses a count or channel it cannot give; the array then keeps its values.
void AudioListener_CUSTOM_GetOutputDataHelper(MonoArray* samples, int channel)
{
    SCRIPTINGAPI_THREAD_CHECK("GetOutputDataHelper");
    if (FMOD::ChannelGroup* master = MasterGroup())
        master->getWaveData(AudioBindings::FirstFloat(samples), AudioBindings::FloatCount(samples), channel);
}

void AudioListener_CUSTOM_GetSpectrumDataHelper(MonoArray* samples, int channel, int window)
{
    SCRIPTINGAPI_THREAD_CHECK("GetSpectrumDataHelper");
    if (FMOD::ChannelGroup* master = MasterGroup())
        master->getSpectrum(AudioBindings::FirstFloat(samples), AudioBindings::FloatCount(samples), channel, (FMOD_DSP_FFT_WINDOW)window);
}
