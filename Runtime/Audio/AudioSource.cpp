// AudioSource's registration and factory, and what the audio manager asks of a source: resuming
// and pausing its main channel, its playing state, the correction of its scheduled start and end
// after a pause, and dropping its channel when the kit closes.
#include "Runtime/Audio/AudioSource.h"

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

int AudioSource::s_AudioSourceCount = 0;

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Node(this)
    , m_Channel(nullptr)
    , m_ScheduledNode(this)
    , m_StartTime(0.0)
    , m_IgnoreListenerPause(false)
    , m_HasScheduledStartDelay(false)
    , m_HasScheduledEndDelay(false)
    , m_pause(true)
{
    ++s_AudioSourceCount;
}

AudioSource::~AudioSource()
{
    Cleanup();
    --s_AudioSourceCount;
}

void AudioSource::InitializeClass()
{
}

void AudioSource::CleanupClass()
{
}

bool AudioSource::ChannelPauseState() const
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->GetPause() && !m_IgnoreListenerPause;
}

void AudioSource::Play(double)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || m_Channel == nullptr)
        return;
    bool paused = false;
    if (m_Channel->getPaused(&paused) != FMOD_OK || !paused)
        return;
    const bool pause = ChannelPauseState();
    m_Channel->setPaused(pause);
    manager->AddAudioSource(this, pause);
}

void AudioSource::Pause()
{
    m_pause = true;
    if (m_Channel != nullptr)
        m_Channel->setPaused(true);
}

bool AudioSource::IsPlaying() const
{
    if (m_Channel == nullptr)
        return false;
    bool playing = false, paused = false;
    m_Channel->isPlaying(&playing);
    // A channel whose sound ended answers no longer.
    if (m_Channel->getPaused(&paused) != FMOD_OK)
        return false;
    if (!m_pause)
        return true;
    return playing && !paused;
}

void AudioSource::PauseOneShots()
{
}

void AudioSource::ResumeOneShots()
{
}

void AudioSource::CorrectScheduledTimeAfterUnpause(uint64_t ticks)
{
    if (m_Channel == nullptr)
        return;
    const FMOD_DELAYTYPE types[] = { FMOD_DELAYTYPE_DSPCLOCK_START, FMOD_DELAYTYPE_DSPCLOCK_END };
    const bool scheduled[] = { m_HasScheduledStartDelay, m_HasScheduledEndDelay };
    for (int i = 0; i < 2; ++i)
    {
        unsigned int hi = 0, lo = 0;
        if (!scheduled[i] || m_Channel->getDelay(types[i], &hi, &lo) != FMOD_OK)
            continue;
        const uint64_t clock = (((uint64_t)hi << 32) | lo) + ticks;
        m_Channel->setDelay(types[i], (unsigned int)(clock >> 32), (unsigned int)clock);
    }
}

void AudioSource::Cleanup()
{
    m_HasScheduledStartDelay = m_HasScheduledEndDelay = false;
    if (m_Channel != nullptr)
        m_Channel->stop();
    m_Channel = nullptr;
}

float AudioSource::rolloffCallback(FMOD_CHANNEL*, float)
{
    // Full level until sources carry their roll-off curves.
    return 1.0f;
}

IMPLEMENT_CLASS(AudioSource)
IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

IMPLEMENT_REGISTER_CLASS(AudioSource, &AudioSource::InitializeClass, nullptr, &AudioSource::CleanupClass)
