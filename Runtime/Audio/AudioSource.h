// AudioSource: the engine class with class ID 82, derived from AudioBehaviour, that plays sound
// from its game object. What is here is what the audio manager's lists, pause and scheduling work
// on: the main channel, the two list links, the start time and the pause and schedule flags.
#pragma once

#include <cstdint>

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Utilities/LinkedList.h"

namespace FMOD
{
class Channel;
}
typedef struct FMOD_CHANNEL FMOD_CHANNEL;

class AudioSource : public AudioBehaviour
{
    REGISTER_DERIVED_CLASS(AudioSource, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioSource(MemLabelId label, ObjectCreationMode mode);
    ~AudioSource() override;

    static void InitializeClass();
    static void CleanupClass();

    // Resumes a main channel that is paused; the pause state follows the manager's pause.
    void Play(double time = 0.0);
    void Pause();
    bool IsPlaying() const;
    void PauseOneShots();
    void ResumeOneShots();
    // Moves the channel's DSP-clock start and end by the ticks a pause lasted.
    void CorrectScheduledTimeAfterUnpause(uint64_t ticks);
    bool HasScheduledStartDelay() const { return m_HasScheduledStartDelay; }
    bool HasScheduledEndDelay() const { return m_HasScheduledEndDelay; }
    // Drops every kit object of the source before the kit closes.
    void Cleanup();

    FMOD::Channel* GetChannel() const { return m_Channel; }
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }
    void SetIgnoreListenerPause(bool ignore) { m_IgnoreListenerPause = ignore; }
    double GetScheduledTime() const { return m_StartTime; }

    // The kit's gain for a 3D channel of a source at a distance from the listener.
    static float rolloffCallback(FMOD_CHANNEL* channel, float distance);

    static int s_AudioSourceCount;

private:
    friend class AudioManager;

    // Whether the channel starts or resumes paused: the manager is paused and the source does not
    // ignore that.
    bool ChannelPauseState() const;

    ListNode<AudioSource> m_Node;
    FMOD::Channel* m_Channel;
    ListNode<AudioSource> m_ScheduledNode;
    double m_StartTime;
    bool m_IgnoreListenerPause;
    bool m_HasScheduledStartDelay;
    bool m_HasScheduledEndDelay;
    bool m_pause;
};

template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
