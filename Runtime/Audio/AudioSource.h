// AudioSource: the engine class with class ID 82, derived from AudioBehaviour, that plays sound
// from its game object's position: one main sound on one kit channel, started now, after a delay
// or at a time of the DSP clock, and any number of one-shots on channels of their own. It keeps
// its settings in AudioParameters, reads stored versions 1 to 3, places every channel in 3D on
// each update and answers the kit's roll-off callback with its own distance gain.
#pragma once

#include <cstdint>

#include "External/AudioKit/AudioKitTypes.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioClip;

struct AudioParameters
{
    AnimationCurve panLevelCustomCurve;
    AnimationCurve spreadCustomCurve;
    AnimationCurve rolloffCustomCurve;
    // Not stored: every channel has a full cone.
    float insideConeAngle = 360.0f;
    float outsideConeAngle = 360.0f;
    float outsideConeVolume = 1.0f;
    int priority = 128;
    float dopplerLevel = 1.0f;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    float pan = 0.0f;
    float pitch = 1.0f;
    float volume = 1.0f;
    int rolloffMode = 0;
    bool loop = false;
    bool mute = false;
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;
    bool ignoreListenerPause = false;
};

class AudioSource : public AudioBehaviour
{
    REGISTER_DERIVED_CLASS(AudioSource, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum RolloffMode { kRolloffLogarithmic = 0, kRolloffLinear = 1, kRolloffCustom = 2 };
    enum VelocityUpdateMode { kVelocityUpdateAuto = 0, kVelocityUpdateFixed = 1, kVelocityUpdateDynamic = 2 };

    struct OneShot
    {
        FMOD::Channel* channel;
        AudioClip* clip;
        float volumeScale;
        AudioSource* audioSource;
    };

    AudioSource(MemLabelId label, ObjectCreationMode mode);
    ~AudioSource() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();
    static void CleanupClass();

    // Time 0 plays now; a positive time is a DSP time; a negative one a delay after the next
    // manager update.
    void Play(double time = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale = 1.0f);
    void Stop(bool stopOneShots);
    // One channel of this source, main or one-shot (a clip taking back a cached stream).
    void Stop(FMOD::Channel* channel);
    void Pause();
    void PauseOneShots();
    void ResumeOneShots();
    bool IsPlaying() const;
    bool IsPaused() const;
    bool IsPlayingScripting();
    void SetScheduledStartTime(double time);
    void SetScheduledEndTime(double time);
    // Moves the channel's DSP-clock start and end by the ticks a pause lasted.
    void CorrectScheduledTimeAfterUnpause(uint64_t ticks);
    bool HasScheduledStartDelay() const { return m_HasScheduledStartDelay; }
    bool HasScheduledEndDelay() const { return m_HasScheduledEndDelay; }
    void SetSecPosition(float seconds);
    float GetSecPosition();
    void SetSamplePosition(unsigned int sample);
    unsigned int GetSamplePosition() const;
    void SetAudioClip(AudioClip* clip);
    AudioClip* GetAudioClip() const;
    void GetSpectrumData(float* samples, int count, int channelOffset, int window) const;
    void GetOutputData(float* samples, int count, int channelOffset) const;
    void AssignProps();
    void DoUpdate();
    // Drops every kit object of the source before the kit closes.
    void Cleanup();

    void SetVolume(float volume);
    float GetVolume() const { return m_AudioParameters.volume; }
    void SetPitch(float pitch);
    float GetPitch() const { return m_AudioParameters.pitch; }
    void SetLoop(bool loop);
    bool GetLoop() const { return m_AudioParameters.loop; }
    void SetMute(bool mute);
    bool GetMute() const { return m_AudioParameters.mute; }
    void SetPriority(int priority);
    int GetPriority() const { return m_AudioParameters.priority; }
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetIgnoreListenerPause(bool ignore) { m_AudioParameters.ignoreListenerPause = ignore; }
    bool GetIgnoreListenerPause() const { return m_AudioParameters.ignoreListenerPause; }

    // 3D settings.
    void SetDopplerLevel(float level);
    float GetDopplerLevel() const { return m_AudioParameters.dopplerLevel; }
    void SetMinDistance(float distance);
    float GetMinDistance() const { return m_AudioParameters.minDistance; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return m_AudioParameters.maxDistance; }
    void SetPan(float pan);
    float GetPan() const { return m_AudioParameters.pan; }
    void SetRolloffMode(int mode) { m_AudioParameters.rolloffMode = mode; }
    int GetRolloffMode() const { return m_AudioParameters.rolloffMode; }
    void SetPanLevel(float level);
    float GetPanLevel() const;
    void SetSpread(float degrees);
    float GetSpread() const;
    void SetInsideConeAngle(float angle);
    void SetOutsideConeAngle(float angle);
    void SetOutsideConeVolume(float volume);
    AnimationCurve& GetCustomRolloffCurve() { return m_AudioParameters.rolloffCustomCurve; }
    AnimationCurve& GetCustomPanLevelCurve() { return m_AudioParameters.panLevelCustomCurve; }
    AnimationCurve& GetCustomSpreadCurve() { return m_AudioParameters.spreadCustomCurve; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }

    // The 3D step of one channel; false when the channel is gone.
    bool UpdateParameters(FMOD::Channel* channel);
    float CalculateVolumeModifierForDistance(float distance) const;
    // A version-1 source's roll-off factor and volume limits as a custom curve.
    void CreateOpenALRolloff(float rolloffFactor, float minVolume, float maxVolume);

    // The source that owns a channel (main or one-shot), or null.
    static AudioSource* GetAudioSourceFromChannel(FMOD::Channel* channel);
    // The kit's gain for a 3D channel of a source at a distance from the listener.
    static float rolloffCallback(FMOD_CHANNEL* channel, float distance);

    // The source's own groups and its filter chain: every channel is put in the dry group, below
    // the wet group whose chain holds the filter units of the game object, below one of the
    // manager's four groups.
    void SetupGroups();
    void TearDownGroups();
    // The units of the game object's filter components, in component order; false for none.
    bool GetFilterComponents(dynamic_array<FMOD::DSP*>& dsps, bool create) const;
    void ApplyFilters();
    void OnAddComponent();

    bool GetBypassEffects() const { return m_AudioParameters.bypassEffects; }
    void SetBypassEffects(bool bypass);
    bool GetBypassListenerEffects() const { return m_AudioParameters.bypassListenerEffects; }
    void SetBypassListenerEffects(bool bypass);
    bool GetBypassReverbZones() const { return m_AudioParameters.bypassReverbZones; }
    void SetBypassReverbZones(bool bypass);
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    void SetIgnoreListenerVolume(bool ignore);
    FMOD::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    FMOD::ChannelGroup* GetWetGroup() const { return m_WetGroup; }

    FMOD::Channel* GetChannel() const { return m_Channel; }
    size_t GetOneShotCount() const { return m_OneShots.size(); }
    unsigned int GetStartSample() const { return m_StartSample; }
    double GetScheduledTime() const { return m_StartTime; }

    static int s_AudioSourceCount;

private:
    friend class AudioManager;
    typedef dynamic_array<OneShot*> OneShots;

    // Whether the channel starts or resumes paused: the manager is paused and the source does not
    // ignore that.
    bool ChannelPauseState() const;
    bool CanPlay() const;
    // Stored settings that are not finite get their defaults, each with its line.
    void CheckStoredValues();
    // Where the channels are placed: the Transform's world position, or where they were last
    // placed while it is not finite.
    Vector3f GetSoundPosition() const;
    // Pitch times the sound's own frequency on the channel.
    void ApplyPitch(FMOD::Channel* channel);
    void ApplySettings(FMOD::Channel* channel, float volumeScale, bool isMain);
    void RemoveFilterDSPs();
    // Without a clip: the first script filter of the game object as the main sound.
    void PlayFilterDSP();
    void StopPlayingDSP();
    void FreeOneShot(size_t index);
    void SetScheduledTime(FMOD_DELAYTYPE type, bool& scheduled, double time);
    void SettleVelocityUpdateMode();

    AudioParameters m_AudioParameters;
    OneShots m_OneShots;
    PPtr<AudioClip> m_AudioClip;
    ListNode<AudioSource> m_Node;
    FMOD::Channel* m_Channel;
    ListNode<AudioSource> m_ScheduledNode;
    double m_StartTime;
    FMOD::ChannelGroup* m_DryGroup;
    FMOD::ChannelGroup* m_WetGroup;
    bool m_IgnoreListenerVolume;
    bool m_PlayOnAwake;
    bool m_HasScheduledStartDelay;
    bool m_HasScheduledEndDelay;
    int m_VelocityUpdateMode;
    Vector3f m_LastUpdatePosition;
    uint32_t m_StartSample;
    bool m_pause;
    FMOD::DSP* m_PlayingDSP;
};

template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    AudioParameters& parameters = m_AudioParameters;
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", (TransferMetaFlags)0x800);
    transfer.Align();
    transfer.Transfer(parameters.volume, "m_Volume");
    transfer.Transfer(parameters.pitch, "m_Pitch");
    if (transfer.IsOldVersion(1))
    {
        float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 1.0f;
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(parameters.loop, "Loop");
        CreateOpenALRolloff(rolloffFactor, minVolume, maxVolume);
        parameters.rolloffMode = kRolloffCustom;
        return;
    }
    transfer.Transfer(parameters.loop, "Loop");
    transfer.Transfer(parameters.mute, "Mute");
    transfer.Align();
    transfer.Transfer(parameters.priority, "Priority");
    transfer.Transfer(parameters.dopplerLevel, "DopplerLevel");
    transfer.Transfer(parameters.minDistance, "MinDistance");
    transfer.Transfer(parameters.maxDistance, "MaxDistance");
    transfer.Transfer(parameters.pan, "Pan2D");
    transfer.Transfer(parameters.rolloffMode, "rolloffMode");
    transfer.Transfer(parameters.bypassEffects, "BypassEffects");
    transfer.Transfer(parameters.bypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(parameters.bypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(parameters.rolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(parameters.panLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(parameters.spreadCustomCurve, "spreadCustomCurve");
    // Version 2 measured the curves in distance; they are now in distance over the maximum.
    if (transfer.IsOldVersion(2) && parameters.maxDistance > 0.0f)
    {
        ScaleCurveTime(parameters.rolloffCustomCurve, 1.0f / parameters.maxDistance);
        ScaleCurveTime(parameters.panLevelCustomCurve, 1.0f / parameters.maxDistance);
        ScaleCurveTime(parameters.spreadCustomCurve, 1.0f / parameters.maxDistance);
    }
}
