// The audio module's operations, each a thin forward. Those that reach the audio manager do
// nothing without one, as in a run whose global managers are not loaded.
#include "Runtime/Audio/AudioModule.h"

#include <string>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Runtime/Video/MovieTexture.h"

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
    BaseVideoTexture::StopVideoTextures();
}

void AudioModule::UpdateVideoTextures()
{
    BaseVideoTexture::UpdateVideoTextures();
}

void AudioModule::PauseVideoTextures()
{
    BaseVideoTexture::PauseVideoTextures();
}

namespace
{
// T must be the class that classID names, since static_cast does no check: asking for an AudioClip
// with the movie texture's ID would compile and give a wrongly typed pointer. A null result means
// nothing was produced, and each caller below tests for it.
template<class T>
T* NewRuntimeObject(int classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    // Reset puts the fields at their defaults, so it has to run before the caller sets anything of
    // its own; run later it could wipe those settings.
    if (object != nullptr)
        object->Reset();
    return object;
}
}

// Returns null when the object cannot be produced. The stream is given the address of the caller's
// download, and nothing InitStream reports is looked at here.
MovieTexture* AudioModule::CreateMovieTextureFromWWW(WWW& download)
{
    MovieTexture* texture = NewRuntimeObject<MovieTexture>(kMovieTextureClassID);
    if (texture != nullptr)
        texture->InitStream(&download);
    return texture;
}

AudioClip* AudioModule::CreateAudioClipFromWWW(WWW& download, bool threeD, bool stream, int soundType)
{
    AudioClip* clip = NewRuntimeObject<AudioClip>(kAudioClipClassID);
    if (clip == nullptr)
        return nullptr;
    // Set before InitStream so that the clip already carries its 3D setting when the stream is
    // opened. The int soundType is cast to the kit's enum below without a range check.
    clip->Set3D(threeD);
    if (!clip->InitStream(&download, nullptr, stream, (FMOD_SOUND_TYPE)soundType))
    {
        // No half-made clip stays behind.
        DestroySingleObject(clip);
        return nullptr;
    }
    return clip;
}

AudioClip* AudioModule::CreateAudioClipOGGFromWWW(WWW& download)
{
    AudioClip* clip = NewRuntimeObject<AudioClip>(kAudioClipClassID);
    if (clip == nullptr)
        return nullptr;
    // The clip is named after the last part of the download's URL. The temporary strings live
    // until this statement ends, so the c_str() pointer holds for the whole SetName call.
    clip->SetName(GetLastPathNameComponent(std::string(download.GetUrl())).c_str());
    const uint8_t* data = download.GetData();
    const size_t size = download.GetSize();
    // The size test comes first because the cast keeps just 32 bits: 0x100000001 bytes would be
    // passed on as 1. With || such a download skips SetAudioData and goes straight to the failure
    // path. The data is declared as Ogg Vorbis whatever the URL's ending says.
    if (size > 0xFFFFFFFFu || !clip->SetAudioData(data, (uint32_t)size, false, false, AudioClip::kCompressedInMemory, false, FMOD_SOUND_TYPE_OGGVORBIS, FMOD_SOUND_FORMAT_PCM16))
    {
        DestroySingleObject(clip);
        return nullptr;
    }
    return clip;
}

bool AudioModule::IsFormatSupportedByPlatform(const char* formatName)
{
    // The null test must stay on the left of &&, because building a std::string from a null
    // pointer is undefined behaviour. An empty name is passed on to the clip's own check.
    return formatName != nullptr && AudioClip::IsFormatSupportedByPlatform(std::string(formatName));
}

FMOD::DSP* AudioModule::GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter)
{
    return filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
}

// The caller gets the new filter and has to free it with KORVA_DELETE under the same kMemAudio
// label.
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

// Without a manager stats is left as it was, so a caller that wants zeros must clear it
// beforehand.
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

// The static is built on the first call and each later call returns the same address. The pointer
// must not be deleted.
IAudio* CreateAudioModule()
{
    // Lives until the process ends, as the module registry expects.
    static AudioModule module;
    return &module;
}
