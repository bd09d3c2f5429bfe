// AudioManager: the global game manager of audio (class ID 11, manager slot 3). It stores the
// project's audio settings and owns the process's audio kit system: it starts the kit when it
// wakes (the normal output, or the WAV writer of the record-and-replay log), builds the four
// mixing groups below the kit's master group, keeps the lists of playing, paused and scheduled
// sources, of listeners and of reverb zones, runs their frame and fixed updates and the kit's
// update, pauses all sound, keeps the DSP clock that scheduled playback is measured on, makes kit
// sounds and channels for clips, records from the kit's record drivers into new clips, fills the
// audio profiler record and routes the kit's memory through the engine allocator under "FMOD".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "External/AudioKit/AudioKitTypes.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioClip;
class AudioSource;
class AudioListener;
class AudioReverbZone;
class AudioScriptBufferManager;
class Vector3f;
struct AudioStats;
class WWW;
namespace Korva
{
class GameObject;
}

class AudioManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(AudioManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioManager(MemLabelId label, ObjectCreationMode mode);
    ~AudioManager() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    static void InitializeClass();
    static void CleanupClass();

    // The kit's start, close and restart with every audio object rebuilt on it.
    bool InitFMOD();
    void CloseFMOD();
    void ReloadFMODSounds();
    // True for FMOD_OK; otherwise the kit's text becomes the last error and the message followed
    // by it is logged.
    bool ValidateFMODResult(FMOD_RESULT result, const char* message);

    void SetSpeakerMode(FMOD_SPEAKERMODE mode);
    FMOD_SPEAKERMODE GetSpeakerMode() const { return (FMOD_SPEAKERMODE)m_DefaultSpeakerMode; }
    FMOD_SPEAKERMODE GetSpeakerModeCaps() const { return (FMOD_SPEAKERMODE)m_DriverSpeakerMode; }
    FMOD_CAPS GetDriverCaps() const { return m_DriverCaps; }
    // The mixer's rate; 0 without a kit.
    int GetOutputSampleRate() const;
    // Both close the kit and start it again with every sound, unit and reverb rebuilt; a value
    // the kit refuses is logged and the kit starts with its previous one.
    void SetOutputSampleRate(int rate);
    // The block length is clamped to 64 .. 4096 frames.
    void SetDSPBufferSize(int bufferLength, int bufferCount);
    // Both 0 without a kit.
    void GetDSPBufferSize(int& bufferLength, int& bufferCount) const;
    // The listener volume on "FX_UseVol" and "NoFX_UseVol"; kept without a kit and applied when
    // the kit starts.
    void SetVolume(float volume);
    float GetVolume() const { return m_CurrentVolume; }
    void SetPause(bool pause);
    bool GetPause() const { return m_IsPaused; }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    float GetRolloffScale() const { return m_Rolloffscale; }
    float GetDopplerFactor() const { return m_DopplerFactor; }

    void Update();
    void FixedUpdate();
    // Seconds of sound the mixer has made outside pauses; any thread may ask.
    double GetDSPTime() const;
    uint64_t GetAccumulatedPauseTicks() const { return m_accPausedTicks; }

    void AddAudioSource(AudioSource* source, bool paused);
    void RemoveAudioSource(AudioSource* source);
    void ScheduleSource(AudioSource* source, double time);
    void AddAudioListener(AudioListener* listener);
    void RemoveAudioListener(AudioListener* listener);
    // The listener enabled last, or null.
    AudioListener* GetAudioListener() const;
    void AddAudioReverbZone(AudioReverbZone* zone);
    void RemoveAudioReverbZone(AudioReverbZone* zone);
    void UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& up, const Vector3f& forward);
    // 1 (fixed) when the game object or an ancestor has a rigid body, else 2 (dynamic).
    int GetAutomaticUpdateMode(Korva::GameObject* gameObject) const;

    // Kit sounds and channels for clips: null on failure, with the kit's error kept as the last
    // error and nothing logged.
    FMOD::Channel* GetFreeFMODChannel(FMOD::Sound* sound, bool paused = false);
    FMOD::Sound* CreateFMODSound(const void* nameOrData, FMOD_CREATESOUNDEXINFO exInfo, FMOD_MODE mode);
    // A sound read from a download through the clip's file callbacks, as a stream while it
    // arrives or as a sample once complete. The kit's answer, when asked for, tells a download
    // whose bytes have not arrived (FMOD_ERR_NOTREADY) from one the kit cannot read; it is left
    // as it is when there is no kit to ask.
    FMOD::Sound* CreateFMODSoundFromWWW(WWW* download, bool threeD, FMOD_SOUND_TYPE type, FMOD_SOUND_FORMAT format, int frequency, int channels, bool stream,
        FMOD_RESULT* result = nullptr);
    // A stream that pulls a movie's decoded sound from the clip's queue.
    FMOD::Sound* CreateFMODSoundFromMovie(AudioClip* clip, bool threeD);

    // Recording, with the user's microphone right: the record drivers' names in index order (a
    // name that repeats gets " 1", " 2", ... appended), a name's driver index (0 for a name not
    // listed), and a recording into a new clip named "Microphone" (none for a refusal, which is
    // logged). Other threads may look a name up; only the main thread lists the drivers again.
    std::vector<std::string> GetRecordDevices();
    int GetMicrophoneDeviceIDFromName(const std::string& name);
    PPtr<AudioClip> StartRecord(int deviceID, bool loop, int lengthSec, int frequency);
    // The kit's answers; false or 0 without a kit.
    bool EndRecord(int deviceID);
    bool IsRecording(int deviceID) const;
    unsigned int GetRecordPosition(int deviceID) const;
    void GetDeviceCaps(int deviceID, int* minFrequency, int* maxFrequency) const;

    void GetProfilerData(AudioStats& stats);
    AudioScriptBufferManager* InitScriptBufferManager();
    AudioScriptBufferManager* GetScriptBufferManager();

    const std::string& GetLastError() const { return m_LastErrorString; }
    FMOD_RESULT GetLastFMODErrorResult() const { return m_LastFMODErrorResult; }

    FMOD::System* GetFMODSystem() const { return m_FMODSystem; }
    FMOD::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }

    const List<AudioSource>& GetActiveSources() const { return m_Sources; }
    const List<AudioSource>& GetPausedSources() const { return m_PausedSources; }
    const List<AudioSource>& GetScheduledSources() const { return m_ScheduledSources; }

    static FMOD_RESULT systemCallback(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void* commanddata1, void* commanddata2);

private:
    bool InitNormal();
    // createSound, the new sound switched to no looping; a failure is kept as the last error.
    FMOD::Sound* CreateSoundWithInfo(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO& exInfo, FMOD_RESULT* result = nullptr);
    bool InitReproduction();
    void ProcessScheduledSources();
    uint64_t GetDSPClock() const;
    // The sound a recording of the driver fills, in the best sample format it offers; null, with
    // the error logged, when the driver or the kit refuses.
    FMOD::Sound* CreateSound(int deviceID, int lengthSec, int frequency);
    static void _InitScriptBufferManager();

    float m_Volume;
    float m_CurrentVolume;
    float m_Rolloffscale;
    bool m_IsPaused;
    List<AudioSource> m_Sources;
    List<AudioSource> m_PausedSources;
    List<AudioListener> m_Listeners;
    List<AudioSource> m_ScheduledSources;
    std::map<std::string, int> m_RecordingDevices;
    // Guards the device table, which other threads read.
    mutable Mutex m_RecordingDevicesLock;
    float m_SpeedOfSound;
    float m_DopplerFactor;
    List<AudioReverbZone> m_ReverbZones;
    FMOD::System* m_FMODSystem;
    FMOD::ChannelGroup* m_ChannelGroup_FMODMaster;
    FMOD::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume;
    FMOD::ChannelGroup* m_ChannelGroup_FX_UseVolume;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_UseVolume;
    int m_DefaultSpeakerMode;
    int m_ActiveSpeakerMode;
    FMOD_CAPS m_DriverCaps;
    int m_DriverSpeakerMode;
    int m_DSPBufferSize;
    std::string m_LastErrorString;
    FMOD_RESULT m_LastFMODErrorResult;
    AudioScriptBufferManager* m_ScriptBufferManager;
    // The pause time line; other threads read it through GetDSPTime.
    mutable Mutex m_DSPTimeLock;
    uint64_t m_PauseChanges;
    uint64_t m_accPausedTicks;
    uint64_t m_pauseStartTicks;
    bool m_DisableAudio;
    // The WAV writer's path, which the kit keeps for its output.
    std::string m_ReproductionOutputPath;
};

AudioManager& GetAudioManager();
AudioManager* GetAudioManagerPtr();

// The kit's memory hooks: blocks of 16-byte alignment under kMemFMOD, with the manager that owns
// the kit as the allocation root.
void* FMODMemoryAlloc(unsigned int size, FMOD_MEMORY_TYPE type, const char* sourceString);
void* FMODMemoryRealloc(void* memory, unsigned int size, FMOD_MEMORY_TYPE type, const char* sourceString);
void FMODMemoryFree(void* memory, FMOD_MEMORY_TYPE type, const char* sourceString);

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", (TransferMetaFlags)0x800);
    transfer.Transfer(m_Rolloffscale, "Rolloff Scale");
    transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
}
