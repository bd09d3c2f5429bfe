// IAudio: what the core asks of the audio module, installed by the module when it registers.
#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"

// Declares the abstract interface through which engine code drives audio: pausing and updating,
// movie textures, clips made from downloads, script filters and statistics. Forward declarations
// are enough for the classes and structs, since they appear only as pointers or references; the
// load mode is passed by value and comes from the include.
class WWW;
class MovieTexture;
class AudioClip;
class AudioCustomFilter;
class MonoBehaviour;
struct AudioStats;
namespace FMOD
{
class DSP;
}

class IAudio
{
public:
    virtual void SetPause(bool pause) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
    virtual MovieTexture* CreateMovieTextureFromWWW(WWW& download) = 0;
    virtual AudioClip* CreateAudioClipFromWWW(WWW& download, bool threeD, bool stream, int soundType) = 0;
    virtual AudioClip* CreateAudioClipOGGFromWWW(WWW& download) = 0;
    virtual bool IsFormatSupportedByPlatform(const char* formatName) = 0;
    // The three filter calls share the FMOD DSP type: this one and GetDSPFromAudioCustomFilter
    // return a DSP for a filter, and SetBypassOnDSP takes one.
    virtual FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) = 0;
    virtual AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) = 0;
    virtual FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) = 0;
    virtual void SetBypassOnDSP(FMOD::DSP* dsp, bool bypass) = 0;
    virtual void GetProfilerStats(AudioStats& stats) = 0;
    virtual void AudioManagerAwakeFromLoad(AwakeFromLoadMode mode) = 0;
};

IAudio* GetIAudio();
void SetIAudio(IAudio* audio);
