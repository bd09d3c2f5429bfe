// AudioModule: the audio module's implementation of IAudio, made once at the module's
// registration and never destroyed. Each operation forwards to the audio manager, the clip, the
// script filter, the video textures or the kit.
#pragma once

#include "Runtime/Interfaces/IAudio.h"

class AudioModule : public IAudio
{
public:
    void SetPause(bool pause) override;
    void FixedUpdate() override;
    void Update() override;
    void StopVideoTextures() override;
    void UpdateVideoTextures() override;
    void PauseVideoTextures() override;
    MovieTexture* CreateMovieTextureFromWWW(WWW& download) override;
    AudioClip* CreateAudioClipFromWWW(WWW& download, bool threeD, bool stream, int soundType) override;
    AudioClip* CreateAudioClipOGGFromWWW(WWW& download) override;
    bool IsFormatSupportedByPlatform(const char* formatName) override;
    FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) override;
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) override;
    FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) override;
    void SetBypassOnDSP(FMOD::DSP* dsp, bool bypass) override;
    void GetProfilerStats(AudioStats& stats) override;
    void AudioManagerAwakeFromLoad(AwakeFromLoadMode mode) override;
};

IAudio* CreateAudioModule();
