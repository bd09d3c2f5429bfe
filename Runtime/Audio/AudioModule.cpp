// The audio module's operations, each a thin forward. Those that reach the audio manager do
// nothing without one, as in a run whose global managers are not loaded.
#include "Runtime/Audio/AudioModule.h"

#include <string>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"

void AudioModule::SetPause(bool pause)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(pause);
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

void AudioModule::Update()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->Update();
}

void AudioModule::StopVideoTextures()
{
}

void AudioModule::UpdateVideoTextures()
{
}

void AudioModule::PauseVideoTextures()
{
}

MovieTexture* AudioModule::CreateMovieTextureFromWWW(WWW&)
{
    return nullptr;
}

AudioClip* AudioModule::CreateAudioClipFromWWW(WWW&, bool, bool, int)
{
    return nullptr;
}

AudioClip* AudioModule::CreateAudioClipOGGFromWWW(WWW&)
{
    return nullptr;
}

bool AudioModule::IsFormatSupportedByPlatform(const char* formatName)
{
    return formatName != nullptr && AudioClip::IsFormatSupportedByPlatform(std::string(formatName));
}

FMOD::DSP* AudioModule::GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter)
{
    return filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
}

AudioCustomFilter* AudioModule::CreateAudioCustomFilter(MonoBehaviour* behaviour)
{
    return KORVA_NEW(AudioCustomFilter, kMemAudio)(behaviour);
}

FMOD::DSP* AudioModule::GetDSPFromAudioCustomFilter(AudioCustomFilter* filter)
{
    return filter != nullptr ? filter->GetDSP() : nullptr;
}

void AudioModule::SetBypassOnDSP(FMOD::DSP* dsp, bool bypass)
{
    if (dsp != nullptr)
        dsp->setBypass(bypass);
}

void AudioModule::GetProfilerStats(AudioStats& stats)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetProfilerData(stats);
}

void AudioModule::AudioManagerAwakeFromLoad(AwakeFromLoadMode mode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AwakeFromLoad(mode);
}

IAudio* CreateAudioModule()
{
    // Lives until the process ends, as the module registry expects.
    static AudioModule module;
    return &module;
}
