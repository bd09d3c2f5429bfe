// AudioSource: registration, defaults and consistency, playing, scheduling, stopping and pausing
// the main sound, the one-shots, positions, the settings on every channel, the per-frame update
// and how the source follows enable, disable, load and destruction. The 3D step and the roll-off
// are in AudioSource3D.cpp.
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <istream>
#include <limits>
#include <ostream>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Video/MoviePlayback.h"

namespace
{
ProfilerInformation gAudioSourceUpdateProfile("AudioSource.Update", kProfilerAudio);

// One-shot channels carry their record's address with the lowest bit set.
void* OneShotUserData(AudioSource::OneShot* oneShot)
{
    // A OneShot holds pointers, so its address is even and the lowest bit is free. Play stores the
    // source's own address without the bit, which lets a reader of the user data tell a one-shot's
    // record from a source.
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(oneShot) | 1);
}

void AudioSourceDidAddComponent(void* receiver, int, MessageData&)
{
    // The new component may be a filter, so the chain is built again to take it in at its place.
    static_cast<AudioSource*>(receiver)->OnAddComponent();
}

void ClampCurveSingleKey(AnimationCurve& curve)
{
    // A single key makes the curve one constant, kept within 0 and 1: a key of 1.7 becomes 1.
    // Curves with more keys are left as they are. The key is edited in place, so the cache has to
    // be dropped by hand.
    if (curve.GetKeyCount() == 1)
        curve.GetKey(0).value = std::clamp(curve.GetKey(0).value, 0.0f, 1.0f);
    curve.InvalidateCache();
}

// A stored curve with a key that is not finite would give NaN at some distance: it takes the
// keys a new source has, in one line.
void ResetStoredCurveIfNotFinite(const AudioSource& source, const char* field, AnimationCurve& curve, std::initializer_list<KeyframeFloat> defaults)
{
    const int key = curve.FindKeyThatIsNotFinite();
    if (key < 0)
        return;
    // The message names the offending key, for example rolloffCustomCurve.m_Curve[2]. The whole
    // curve is then replaced, not just that key.
    LogStoredFieldError(source, Format("%s.m_Curve[%d]", field, key).c_str(), "is not finite", "the curve is a new source's");
    curve.RemoveKeys(0, curve.GetKeyCount());
    for (const KeyframeFloat& defaultKey : defaults)
        curve.AddKey(defaultKey);
}
}

// The number of sources alive: the constructor adds one and the destructor takes it away.
int AudioSource::s_AudioSourceCount = 0;

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_OneShots(kMemAudio)
    , m_Node(this)
    , m_Channel(nullptr)
    , m_ScheduledNode(this)
    , m_StartTime(0.0)
    , m_DryGroup(nullptr)
    , m_WetGroup(nullptr)
    , m_IgnoreListenerVolume(false)
    , m_PlayOnAwake(true)
    , m_HasScheduledStartDelay(false)
    , m_HasScheduledEndDelay(false)
    , m_VelocityUpdateMode(kVelocityUpdateAuto)
    , m_LastUpdatePosition(0.0f, 0.0f, 0.0f)
    , m_StartSample(0)
    , m_pause(true)
    , m_PlayingDSP(nullptr)
{
    // The roll-off curve gets no key here; CheckConsistency fills it when it finds it empty.
    m_AudioParameters.panLevelCustomCurve.AddKey(KeyframeFloat(0.0f, 1.0f));
    m_AudioParameters.spreadCustomCurve.AddKey(KeyframeFloat(0.0f, 0.0f));
    ++s_AudioSourceCount;
    if (GetAudioManagerPtr() != nullptr)
        AssignProps();
}

AudioSource::~AudioSource()
{
    --s_AudioSourceCount;
    // Channels still sounding name the source no longer, so that the kit's roll-off callback
    // never reaches it once it is gone.
    if (m_Channel != nullptr)
    {
        m_Channel->setUserData(nullptr);
        m_Channel->stop();
    }
    for (OneShot* oneShot : m_OneShots)
    {
        oneShot->channel->setUserData(nullptr);
        oneShot->channel->stop();
        KORVA_DELETE(oneShot, kMemAudio);
    }
    m_OneShots.clear();
    // A script filter that was playing as this source's sound holds a pointer back to it, which
    // this call clears. The groups are released after it, once the channels in them have stopped.
    StopPlayingDSP();
    TearDownGroups();
    // Both nodes sit inside this object, so they have to leave their lists before its memory goes.
    m_ScheduledNode.RemoveFromList();
    m_Node.RemoveFromList();
}

void AudioSource::InitializeClass()
{
    // Sources are told through this handler when their game object gains a component.
    Korva::GameObject::RegisterMessageHandler(kAudioSourceClassID, kDidAddComponent, &AudioSourceDidAddComponent, kComponentClassID);
}

void AudioSource::CleanupClass()
{
}

// ---- defaults and consistency ----------------------------------------------------------------

void AudioSource::Reset()
{
    Super::Reset();
    AudioParameters& parameters = m_AudioParameters;
    parameters.volume = 1.0f;
    parameters.pitch = 1.0f;
    parameters.priority = 128;
    parameters.loop = false;
    parameters.pan = 0.0f;
    parameters.dopplerLevel = 1.0f;
    parameters.minDistance = 1.0f;
    parameters.maxDistance = 500.0f;
    parameters.insideConeAngle = 360.0f;
    parameters.outsideConeAngle = 360.0f;
    parameters.outsideConeVolume = 1.0f;
    parameters.mute = false;
    parameters.rolloffMode = kRolloffLogarithmic;
    parameters.bypassEffects = false;
    parameters.bypassListenerEffects = false;
    parameters.bypassReverbZones = false;
    parameters.ignoreListenerPause = false;
    m_PlayOnAwake = true;
    // The curves are emptied here and refilled by CheckConsistency below, so their default keys
    // are written in one place for both: roll-off from 1 down to 0, pan level 1 and spread 0.
    parameters.rolloffCustomCurve.RemoveKeys(0, parameters.rolloffCustomCurve.GetKeyCount());
    parameters.panLevelCustomCurve.RemoveKeys(0, parameters.panLevelCustomCurve.GetKeyCount());
    parameters.spreadCustomCurve.RemoveKeys(0, parameters.spreadCustomCurve.GetKeyCount());
    CheckConsistency();
}

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    AudioParameters& parameters = m_AudioParameters;
    parameters.volume = std::clamp(parameters.volume, 0.0f, 1.0f);
    parameters.priority = std::clamp(parameters.priority, 0, 255);
    parameters.pitch = std::clamp(parameters.pitch, -3.0f, 3.0f);
    parameters.dopplerLevel = std::clamp(parameters.dopplerLevel, 0.0f, 5.0f);
    parameters.minDistance = std::max(parameters.minDistance, 0.0f);
    // A maximum below the minimum is lifted just past it: minimum 1 with maximum 0.5 gives about
    // 1.000001. The minimum has to be clamped first because this line builds on it.
    parameters.maxDistance = std::max(parameters.maxDistance, parameters.minDistance + 0.000001f);
    if (parameters.rolloffCustomCurve.GetKeyCount() == 0)
    {
        parameters.rolloffCustomCurve.AddKey(KeyframeFloat(0.0f, 1.0f));
        parameters.rolloffCustomCurve.AddKey(KeyframeFloat(1.0f, 0.0f));
    }
    if (parameters.panLevelCustomCurve.GetKeyCount() == 0)
        parameters.panLevelCustomCurve.AddKey(KeyframeFloat(0.0f, 1.0f));
    if (parameters.spreadCustomCurve.GetKeyCount() == 0)
        parameters.spreadCustomCurve.AddKey(KeyframeFloat(0.0f, 0.0f));
    ClampCurveSingleKey(parameters.rolloffCustomCurve);
    ClampCurveSingleKey(parameters.panLevelCustomCurve);
    ClampCurveSingleKey(parameters.spreadCustomCurve);
}

// ---- groups and filters ----------------------------------------------------------------------

namespace
{
// A kit failure of the group and chain work: logged with the kit's text, and the work goes on.
void LogKitFailure(FMOD_RESULT result)
{
    if (result != FMOD_OK)
        ErrorString(FMOD_ErrorString(result));
}
}

// Builds the route of the sound: channels play into the dry group, the dry group into the wet one
// that carries the filters, and the wet group into one of the manager's groups. With bypassEffects
// the dry group goes straight to the manager's group. It can be called again at any time, and is
// called after each change of a bypass flag and from AssignProps, because it creates only what is
// absent.
void AudioSource::SetupGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return;
    if (m_DryGroup == nullptr)
        LogKitFailure(system->createChannelGroup("Dry Group", &m_DryGroup));
    if (m_WetGroup == nullptr)
        LogKitFailure(system->createChannelGroup("Wet Group", &m_WetGroup));
    const AudioParameters& parameters = m_AudioParameters;
    // Two flags choose among four manager groups. A source that keeps the listener effects but
    // ignores the listener volume, for example, goes to GetChannelGroup_FX_IgnoreVolume.
    FMOD::ChannelGroup* above = parameters.bypassListenerEffects
        ? (m_IgnoreListenerVolume ? manager->GetChannelGroup_NoFX_IgnoreVolume() : manager->GetChannelGroup_NoFX_UseVolume())
        : (m_IgnoreListenerVolume ? manager->GetChannelGroup_FX_IgnoreVolume() : manager->GetChannelGroup_FX_UseVolume());
    if (m_DryGroup != nullptr && m_WetGroup != nullptr && above != nullptr)
    {
        FMOD::ChannelGroup* parent = nullptr;
        LogKitFailure(m_DryGroup->getParentGroup(&parent));
        if (parameters.bypassEffects)
        {
            // The dry group skips the wet one, whose head no longer reaches anything.
            if (parent != above)
                LogKitFailure(above->addGroup(m_DryGroup));
            FMOD::DSP* head = nullptr;
            LogKitFailure(m_WetGroup->getDSPHead(&head));
            // Only the outputs of the wet head are cut; the filters chained in the group stay
            // where they are.
            if (head != nullptr)
                LogKitFailure(head->disconnectAll(false, true));
        }
        else
        {
            if (parent != m_WetGroup)
                LogKitFailure(m_WetGroup->addGroup(m_DryGroup));
            // The wet group is added without asking for its parent first, because the bypass
            // branch cuts the head's output and this joins it up again.
            LogKitFailure(above->addGroup(m_WetGroup));
        }
    }
    // The second value is the room level in hundredths of a decibel: -10000 is silence and 0 the
    // full send. The first, the direct level, stays 0, so bypassing the zones leaves the dry sound
    // alone.
    const FMOD_REVERB_CHANNELPROPERTIES reverb = { 0, parameters.bypassReverbZones ? -10000 : 0, 0, nullptr };
    if (m_Channel != nullptr)
        m_Channel->setReverbProperties(&reverb);
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel->setReverbProperties(&reverb);
}

void AudioSource::TearDownGroups()
{
    // The pointers are cleared after the release, so a second call does nothing and the next
    // SetupGroups makes new groups.
    if (m_DryGroup != nullptr)
        LogKitFailure(m_DryGroup->release());
    if (m_WetGroup != nullptr)
        LogKitFailure(m_WetGroup->release());
    m_DryGroup = nullptr;
    m_WetGroup = nullptr;
}

// Collects the kit units of the game object's filters in component order. With create, a script
// that has no unit yet may get one; stopping passes false, so it does not make units just to
// remove them. Callers pass an empty array, so the result says whether there is a filter at all.
bool AudioSource::GetFilterComponents(dynamic_array<FMOD::DSP*>& dsps, bool create) const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Korva::Component* component = gameObject->GetComponentPtrAtIndex(i);
        FMOD::DSP* dsp = nullptr;
        if (AudioFilter* filter = ClassTestedCast<AudioFilter>(component))
            dsp = filter->GetDSP();
        else if (MonoBehaviour* behaviour = ClassTestedCast<MonoBehaviour>(component))
            dsp = create ? behaviour->GetOrCreateDSP() : behaviour->GetDSP();
        if (dsp != nullptr)
            dsps.push_back(dsp);
    }
    return !dsps.empty();
}

void AudioSource::ApplyFilters()
{
    // Without a wet group there is no chain to put the filters in. SetupGroups therefore has to
    // run first, as it does in Play and PlayOneShot.
    if (m_WetGroup == nullptr)
        return;
    dynamic_array<FMOD::DSP*> dsps(kMemTempAlloc);
    GetFilterComponents(dsps, true);
    // Each unit goes to the end of the chain: the sound passes them in component order.
    for (FMOD::DSP* dsp : dsps)
    {
        // This unit is the sound itself, played on the main channel, and must not also become a
        // filter in the chain.
        if (dsp == m_PlayingDSP)
            continue;
        // A unit already in the chain is taken out before it is added again. Repeated calls
        // therefore do not chain it twice, and a filter added later still ends up in component
        // order.
        LogKitFailure(dsp->remove());
        LogKitFailure(m_WetGroup->addDSP(dsp, nullptr));
    }
}

void AudioSource::RemoveFilterDSPs()
{
    dynamic_array<FMOD::DSP*> dsps(kMemTempAlloc);
    GetFilterComponents(dsps, false);
    for (FMOD::DSP* dsp : dsps)
        LogKitFailure(dsp->remove());
}

void AudioSource::OnAddComponent()
{
    ApplyFilters();
}

// Gives a source without a clip its sound: the script filter plays as a generator on the main
// channel. If this fails, m_Channel stays null, which is how Play learns of it.
void AudioSource::PlayFilterDSP()
{
    dynamic_array<FMOD::DSP*> dsps(kMemTempAlloc);
    if (!GetFilterComponents(dsps, true))
        return;
    // Only the first unit in component order is looked at. If it belongs to a built-in filter, the
    // call ends with the warning.
    FMOD::DSP* dsp = dsps[0];
    void* userData = nullptr;
    dsp->getUserData(&userData);
    if (userData == nullptr)
    {
        Korva::GameObject* gameObject = GetGameObjectPtr();
        WarningString(Format("Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (%s).",
            gameObject != nullptr ? gameObject->GetName() : ""));
        return;
    }
    // Only script filters carry user data: their AudioCustomFilter.
    static_cast<AudioCustomFilter*>(userData)->SetPlayingSource(this);
    // Recorded before Play goes on to ApplyFilters, which would otherwise move the unit into the
    // wet group's chain.
    m_PlayingDSP = dsp;
    LogKitFailure(dsp->remove());
    FMOD::System* system = GetAudioManager().GetFMODSystem();
    // The channel starts paused, so Play can set its group, settings and position before anything
    // is heard.
    const FMOD_RESULT result = system->playDSP(FMOD_CHANNEL_FREE, dsp, true, &m_Channel);
    if (result != FMOD_OK)
    {
        ErrorString(FMOD_ErrorString(result));
        m_Channel = nullptr;
        return;
    }
    LogKitFailure(m_Channel->setMode(FMOD_3D));
}

void AudioSource::StopPlayingDSP()
{
    if (m_PlayingDSP == nullptr)
        return;
    // The unit leaves the kit's graph first, then its filter forgets this source. The pointer is
    // cleared last because both steps use it, and a second call finds it null and does nothing.
    LogKitFailure(m_PlayingDSP->remove());
    void* userData = nullptr;
    if (m_PlayingDSP->getUserData(&userData) == FMOD_OK && userData != nullptr)
        static_cast<AudioCustomFilter*>(userData)->SetPlayingSource(nullptr);
    m_PlayingDSP = nullptr;
}

void AudioSource::SetBypassEffects(bool bypass)
{
    m_AudioParameters.bypassEffects = bypass;
    SetupGroups();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    m_AudioParameters.bypassListenerEffects = bypass;
    SetupGroups();
}

void AudioSource::SetBypassReverbZones(bool bypass)
{
    m_AudioParameters.bypassReverbZones = bypass;
    SetupGroups();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    if (m_IgnoreListenerVolume == ignore)
        return;
    m_IgnoreListenerVolume = ignore;
    SetupGroups();
}

// ---- playing ---------------------------------------------------------------------------------

bool AudioSource::ChannelPauseState() const
{
    AudioManager* manager = GetAudioManagerPtr();
    // A source is held when the manager is paused, unless it ignores the listener's pause. New and
    // resumed channels start in this state.
    return manager != nullptr && manager->GetPause() && !m_AudioParameters.ignoreListenerPause;
}

bool AudioSource::CanPlay() const
{
    if (GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActive())
        return true;
    WarningStringObject("Can not play a disabled audio source", this);
    return false;
}

AudioClip* AudioSource::GetAudioClip() const
{
    return m_AudioClip;
}

// Resumes a paused main channel where it stood; otherwise stops the main sound and starts a new
// one, from the clip or, without a clip, from the first script filter. One-shots ring on in both
// cases. The time is used for a new start only and is passed on to the manager's ScheduleSource.
void AudioSource::Play(double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || !CanPlay())
        return;
    SetupGroups();
    AudioClip* clip = m_AudioClip;
    // A clip that is not ready ends the call before the current sound is touched.
    if (clip != nullptr && !clip->ReadyToPlay())
        return;
    if (m_Channel != nullptr)
    {
        // The channel is put back in the dry group, since SetupGroups may just have made a new
        // one.
        m_Channel->setChannelGroup(m_DryGroup);
        bool paused = false;
        // A channel whose sound has ended fails this call, so it goes on to Stop and a fresh start
        // instead of being resumed.
        if (m_Channel->getPaused(&paused) == FMOD_OK && paused)
        {
            AssignProps();
            const bool pause = ChannelPauseState();
            m_Channel->setPaused(pause);
            m_Node.RemoveFromList();
            manager->AddAudioSource(this, pause);
            return;
        }
        // Without one-shots this also takes the filters out and leaves the manager's list.
        // ApplyFilters and AddAudioSource below bring both back.
        Stop(false);
    }
    if (m_Channel == nullptr && clip != nullptr)
        m_Channel = clip->CreateChannel(this);
    else if (m_Channel == nullptr)
        PlayFilterDSP();
    if (m_Channel == nullptr)
        return;
    m_Channel->setChannelGroup(m_DryGroup);
    ApplyFilters();
    // The plain address, without the bit that marks a one-shot's record.
    m_Channel->setUserData(this);
    // The settings and the 3D parameters go in while the channel is still paused, so the first
    // samples already have the right volume, pitch and place.
    AssignProps();
    UpdateParameters(m_Channel);
    // A movie's clip: the movie follows this channel's sound and pauses it at its end.
    if (clip != nullptr && clip->GetMoviePlayback() != nullptr)
        clip->GetMoviePlayback()->SetAudioChannel(m_Channel);
    // The start sample may have been chosen by SetSamplePosition or SetSecPosition before there
    // was a channel to seek.
    m_Channel->setPosition(m_StartSample, FMOD_TIMEUNIT_PCM);
    manager->ScheduleSource(this, time);
    m_pause = false;
    const bool pause = ChannelPauseState();
    // A delayed or scheduled start stays silent until the next manager update sets its clock.
    m_Channel->setPaused(pause || time != 0.0);
    // The node leaves the list it is in before the manager adds it again; the pause state goes
    // along with it.
    m_Node.RemoveFromList();
    manager->AddAudioSource(this, pause);
}

// Starts a clip on a channel of its own beside the main sound. A OneShot record owned by this
// source keeps the channel with its volume scale until DoUpdate finds it finished or a Stop frees
// it.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || !CanPlay())
        return;
    SetupGroups();
    OneShot* oneShot = KORVA_NEW(OneShot, kMemAudio)();
    oneShot->clip = &clip;
    oneShot->volumeScale = volumeScale;
    oneShot->audioSource = this;
    oneShot->channel = clip.CreateChannel(this);
    // Without a channel the record is freed before it enters m_OneShots, so the entries there
    // start out with a channel and the loops over them need no null check.
    if (oneShot->channel == nullptr)
    {
        KORVA_DELETE(oneShot, kMemAudio);
        return;
    }
    ApplyFilters();
    oneShot->channel->setUserData(OneShotUserData(oneShot));
    if (m_DryGroup != nullptr)
        oneShot->channel->setChannelGroup(m_DryGroup);
    // The place is set now, because UpdateParameters does not reach this channel before the next
    // update. Zero velocity keeps the Doppler effect out of the start.
    const Vector3f position = GetSoundPosition();
    const FMOD_VECTOR kitPosition = { position.x, position.y, position.z };
    const FMOD_VECTOR still = { 0.0f, 0.0f, 0.0f };
    oneShot->channel->set3DAttributes(&kitPosition, &still);
    m_OneShots.push_back(oneShot);
    // AssignProps walks m_OneShots, so the record has to be in the list by now to get its settings
    // before the channel is let go.
    AssignProps();
    const bool pause = ChannelPauseState();
    oneShot->channel->setPaused(pause);
    m_Node.RemoveFromList();
    manager->AddAudioSource(this, pause);
}

void AudioSource::FreeOneShot(size_t index)
{
    OneShot* oneShot = m_OneShots[index];
    if (oneShot->channel != nullptr)
        oneShot->channel->stop();
    // The record is deleted and its slot erased, which moves later one-shots down by one. A loop
    // that frees index i must therefore look at i again or stop.
    KORVA_DELETE(oneShot, kMemAudio);
    m_OneShots.erase(m_OneShots.begin() + index);
}

void AudioSource::Stop(bool stopOneShots)
{
    // Without their flags, old start and end times are not shifted by
    // CorrectScheduledTimeAfterUnpause.
    m_HasScheduledStartDelay = m_HasScheduledEndDelay = false;
    if (m_Channel != nullptr)
        m_Channel->stop();
    m_Channel = nullptr;
    // The one-shots are freed from the back, so erasing does not move the others.
    if (stopOneShots)
        while (!m_OneShots.empty())
            FreeOneShot(m_OneShots.size() - 1);
    StopPlayingDSP();
    // One-shots left ringing still pass through the filters and need the per-frame update, so both
    // the chain and the manager's entry stay.
    if (!m_OneShots.empty())
        return;
    RemoveFilterDSPs();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioSource(this);
}

// Stops one channel, be it the main one or a one-shot's; a channel that is neither changes nothing
// here. When the last sound goes, the filters and the manager's entry go with it, as in
// Stop(bool).
void AudioSource::Stop(FMOD::Channel* channel)
{
    if (channel == nullptr)
        return;
    if (channel == m_Channel)
    {
        m_HasScheduledStartDelay = m_HasScheduledEndDelay = false;
        m_Channel->stop();
        m_Channel = nullptr;
        StopPlayingDSP();
    }
    else
    {
        for (size_t i = 0; i < m_OneShots.size(); ++i)
            if (m_OneShots[i]->channel == channel)
            {
                FreeOneShot(i);
                break;
            }
    }
    if (m_Channel == nullptr && m_OneShots.empty())
    {
        RemoveFilterDSPs();
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveAudioSource(this);
    }
}

// Holds the main channel only; one-shots have PauseOneShots. The flag also tells IsPlaying to ask
// the kit from now on.
void AudioSource::Pause()
{
    m_pause = true;
    if (m_Channel != nullptr)
        m_Channel->setPaused(true);
}

void AudioSource::PauseOneShots()
{
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel->setPaused(true);
}

void AudioSource::ResumeOneShots()
{
    // Resuming does not overrule the listener's pause: while that holds, the one-shots stay paused
    // unless this source ignores it.
    const bool pause = ChannelPauseState();
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel->setPaused(pause);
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
    // After Play the source counts as playing even while its channel is held, by the listener's
    // pause or before a delayed start. Once Pause has been called, the kit's own state decides.
    if (!m_pause)
        return true;
    return playing && !paused;
}

bool AudioSource::IsPaused() const
{
    bool paused = false;
    return m_Channel != nullptr && m_Channel->getPaused(&paused) == FMOD_OK && paused;
}

bool AudioSource::IsPlayingScripting()
{
    // In a recording run this answer is written out; in a replay the recorded answer is returned
    // instead, so scripts branch as they did then. Outside of both the live answer is used.
    const bool playing = IsPlaying();
    if (!RunningReproduction())
        return playing;
    if (std::ostream* out = GetReproduceOutStream())
    {
        *out << "Audio_IsPlaying " << (playing ? 1 : 0) << std::endl;
        return playing;
    }
    std::istream* in = GetReproduceInStream();
    // Recordings up to version 3 are answered live, without reading from the stream.
    if (in == nullptr || GetReproduceVersion() <= 3)
        return playing;
    if (!CheckReproduceTag("Audio_IsPlaying", *in))
    {
        ErrorString("Grabbing Audio.IsPlaying but there are Audio_IsPlaying calls recorded");
        return playing;
    }
    int recorded = 0;
    *in >> recorded;
    return recorded != 0;
}

// ---- scheduling ------------------------------------------------------------------------------

namespace
{
// A script's time as a whole count, truncated: NaN and negative times are 0 and times past the
// count's range its largest, where a plain conversion would be undefined.
template<class Count>
Count TruncatedCount(double value)
{
    // Written as a negated comparison so that NaN, which fails each comparison, also ends up here.
    if (!(value > 0.0))
        return 0;
    // The largest 64-bit count rounds up to 2^64 as a double, so the comparison below also catches
    // that first value the conversion could not hold.
    const Count largest = std::numeric_limits<Count>::max();
    return value >= (double)largest ? largest : (Count)value;
}
}

// The DSP time t as the kit's clock: t × the output rate, after the pauses so far.
void AudioSource::SetScheduledTime(FMOD_DELAYTYPE type, bool& scheduled, double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_Channel == nullptr || manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    // The flag lets CorrectScheduledTimeAfterUnpause move this time when a later pause ends.
    scheduled = true;
    int rate = 0;
    manager->GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    // A target past the clock's range stays the latest, and never wraps into the past.
    const uint64_t target = TruncatedCount<uint64_t>(time * rate);
    const uint64_t paused = manager->GetAccumulatedPauseTicks();
    // Time 2.0 at 48000 Hz is 96000; after 4800 ticks of pauses the clock is 100800. The test
    // subtracts instead of adding, so the check itself cannot overflow.
    const uint64_t clock = target > UINT64_MAX - paused ? UINT64_MAX : target + paused;
    // The kit takes the 64-bit clock as two 32-bit halves, the high one first.
    m_Channel->setDelay(type, (unsigned int)(clock >> 32), (unsigned int)clock);
}

void AudioSource::SetScheduledStartTime(double time)
{
    SetScheduledTime(FMOD_DELAYTYPE_DSPCLOCK_START, m_HasScheduledStartDelay, time);
}

void AudioSource::SetScheduledEndTime(double time)
{
    SetScheduledTime(FMOD_DELAYTYPE_DSPCLOCK_END, m_HasScheduledEndDelay, time);
}

// SetScheduledTime counts the pauses up to its own call; this adds one that came after it. A start
// at 100800 moves to 103200 after a pause of 2400 ticks. A time that was not scheduled is left
// alone.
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

// ---- positions -------------------------------------------------------------------------------

void AudioSource::SetSecPosition(float seconds)
{
    if (m_Channel != nullptr)
        m_Channel->setPosition(TruncatedCount<unsigned int>(seconds * 1000.0f), FMOD_TIMEUNIT_MS);
    AudioClip* clip = m_AudioClip;
    // The position is kept in samples for the next Play: 1.5 seconds at 44100 Hz is sample 66150,
    // while a live channel is sent to 1500 milliseconds. Without a clip there is no rate to
    // convert by, so the start is 0.
    m_StartSample = clip != nullptr ? TruncatedCount<uint32_t>(seconds * (float)clip->GetFrequency()) : 0;
}

float AudioSource::GetSecPosition()
{
    float position = 0.0f;
    AudioClip* clip = m_AudioClip;
    unsigned int milliseconds = 0;
    // A live channel answers with its playing position. Without one the answer is the stored start
    // sample over the clip's frequency, which has to be above zero for the division.
    if (m_Channel != nullptr)
    {
        m_Channel->getPosition(&milliseconds, FMOD_TIMEUNIT_MS);
        position = (float)milliseconds / 1000.0f;
    }
    else if (clip != nullptr && clip->GetFrequency() > 0)
        position = (float)m_StartSample / (float)clip->GetFrequency();
    if (!RunningReproduction())
        return position;
    if (std::ostream* out = GetReproduceOutStream())
    {
        *out << "Audio_Position ";
        WriteFloat(*out, position);
        *out << std::endl;
        return position;
    }
    std::istream* in = GetReproduceInStream();
    if (in == nullptr || GetReproduceVersion() <= 3)
        return position;
    // A missing tag is reported and the live position returned, so the script still gets a usable
    // time.
    if (!CheckReproduceTag("Audio_Position", *in))
    {
        ErrorString("Grabbing Audio.time but there are no Audio_Position calls recorded");
        return position;
    }
    float recorded = 0.0f;
    ReadFloat(*in, recorded);
    return recorded;
}

void AudioSource::SetSamplePosition(unsigned int sample)
{
    if (m_Channel != nullptr)
        m_Channel->setPosition(sample, FMOD_TIMEUNIT_PCM);
    m_StartSample = sample;
}

unsigned int AudioSource::GetSamplePosition() const
{
    // Without a channel the answer is the sample the next Play will start from.
    unsigned int position = m_StartSample;
    if (m_Channel != nullptr)
        m_Channel->getPosition(&position, FMOD_TIMEUNIT_PCM);
    return position;
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    // Setting the clip the source already has does not interrupt it; no clip compares as instance
    // ID 0. A different clip stops the main sound and the one-shots before it is taken.
    if (m_AudioClip.GetInstanceID() == (clip != nullptr ? clip->GetInstanceID() : 0))
        return;
    Stop(true);
    m_AudioClip = clip;
}

void AudioSource::GetSpectrumData(float* samples, int count, int channelOffset, int window) const
{
    if (m_Channel != nullptr)
        m_Channel->getSpectrum(samples, count, channelOffset, (FMOD_DSP_FFT_WINDOW)window);
}

void AudioSource::GetOutputData(float* samples, int count, int channelOffset) const
{
    if (m_Channel != nullptr)
        m_Channel->getWaveData(samples, count, channelOffset);
}

// ---- settings --------------------------------------------------------------------------------

void AudioSource::ApplyPitch(FMOD::Channel* channel)
{
    FMOD::Sound* sound = nullptr;
    float frequency = 0.0f;
    // The pitch multiplies the sound's own default rate: 1.5 on a 44100 Hz sound gives 66150 Hz. A
    // channel that has no sound, such as a played script filter, keeps its rate.
    if (channel->getCurrentSound(&sound) == FMOD_OK && sound != nullptr && sound->getDefaults(&frequency, nullptr, nullptr, nullptr) == FMOD_OK)
        channel->setFrequency(m_AudioParameters.pitch * frequency);
}

void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        ErrorStringObject("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", this);
        return;
    }
    if (std::isnan(pitch))
    {
        ErrorStringObject("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", this);
        return;
    }
    AudioClip* clip = m_AudioClip;
    // With a loaded sound the pitch cannot be negative: -1 becomes 0. Otherwise the value is
    // stored as given, and AssignProps clamps it once a sound is there.
    if (clip != nullptr && clip->GetSound() != nullptr)
        pitch = std::clamp(pitch, 0.0f, 3.0f);
    m_AudioParameters.pitch = pitch;
    if (clip == nullptr)
        return;
    if (m_Channel != nullptr)
        ApplyPitch(m_Channel);
    for (OneShot* oneShot : m_OneShots)
        ApplyPitch(oneShot->channel);
}

void AudioSource::SetVolume(float volume)
{
    m_AudioParameters.volume = std::clamp(volume, 0.0f, 1.0f);
    if (m_Channel != nullptr)
        m_Channel->setVolume(m_AudioParameters.volume);
    // A one-shot's own scale multiplies the source's volume: 0.5 with a scale of 0.8 gives 0.4.
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel->setVolume(m_AudioParameters.volume * oneShot->volumeScale);
}

void AudioSource::SetLoop(bool loop)
{
    m_AudioParameters.loop = loop;
    // One-shots are left out, as they are in ApplySettings: they play once whatever this flag
    // says.
    if (m_Channel != nullptr)
        m_Channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
}

void AudioSource::SetMute(bool mute)
{
    m_AudioParameters.mute = mute;
    if (m_Channel != nullptr)
        m_Channel->setMute(mute);
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel->setMute(mute);
}

void AudioSource::SetPriority(int priority)
{
    m_AudioParameters.priority = std::clamp(priority, 0, 255);
    if (m_Channel != nullptr)
        m_Channel->setPriority(m_AudioParameters.priority);
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel->setPriority(m_AudioParameters.priority);
}

// Every setting on one channel, in the order the kit is told them.
void AudioSource::ApplySettings(FMOD::Channel* channel, float volumeScale, bool isMain)
{
    const AudioParameters& parameters = m_AudioParameters;
    channel->set3DConeSettings(parameters.insideConeAngle, parameters.outsideConeAngle, parameters.outsideConeVolume);
    channel->set3DDopplerLevel(parameters.dopplerLevel);
    ApplyPitch(channel);
    channel->setPriority(parameters.priority);
    channel->set3DMinMaxDistance(parameters.minDistance, parameters.maxDistance);
    channel->setPan(parameters.pan);
    channel->setVolume(parameters.volume * volumeScale);
    channel->setMode(isMain && parameters.loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    channel->setMute(parameters.mute);
}

// Brings the stored parameters into range, then hands them to the main channel and the one-shots.
// It runs on load and at each start of a sound, so a channel begins with values that have passed
// these limits.
void AudioSource::AssignProps()
{
    AudioParameters& parameters = m_AudioParameters;
    parameters.outsideConeVolume = std::clamp(parameters.outsideConeVolume, 0.0f, 1.0f);
    SetupGroups();
    parameters.dopplerLevel = std::clamp(parameters.dopplerLevel, 0.0f, 5.0f);
    // This comes before the clamp, because a NaN would pass through the clamp unchanged.
    if (!std::isfinite(parameters.pitch))
        parameters.pitch = 1.0f;
    AudioClip* clip = m_AudioClip;
    if (clip != nullptr && clip->GetSound() != nullptr)
        parameters.pitch = std::clamp(parameters.pitch, 0.0f, 3.0f);
    parameters.priority = std::clamp(parameters.priority, 0, 255);
    parameters.minDistance = std::max(parameters.minDistance, 0.0f);
    parameters.maxDistance = std::max(parameters.maxDistance, parameters.minDistance);
    parameters.pan = std::clamp(parameters.pan, -1.0f, 1.0f);
    parameters.volume = std::clamp(parameters.volume, 0.0f, 1.0f);
    if (m_Channel != nullptr)
        ApplySettings(m_Channel, 1.0f, true);
    for (OneShot* oneShot : m_OneShots)
        ApplySettings(oneShot->channel, oneShot->volumeScale, false);
    // The clip decides between 2D and 3D for the main channel. A played script filter has no clip
    // and keeps the 3D mode PlayFilterDSP gave it.
    if (clip != nullptr && m_Channel != nullptr)
        m_Channel->setMode(clip->Is3D() ? FMOD_3D : FMOD_2D);
}

// ---- the frame -------------------------------------------------------------------------------

void AudioSource::DoUpdate()
{
    if (!GetEnabled() || GetGameObjectPtr() == nullptr || !GetGameObjectPtr()->IsActive())
        return;
    for (size_t i = 0; i < m_OneShots.size();)
    {
        // If the kit cannot say whether a one-shot is playing, it counts as playing and the result
        // of UpdateParameters decides. After a free, i stays put because the next one-shot has
        // moved into its slot.
        bool playing = true;
        if (m_OneShots[i]->channel->isPlaying(&playing) != FMOD_OK)
            playing = true;
        if (playing && UpdateParameters(m_OneShots[i]->channel))
            ++i;
        else
            FreeOneShot(i);
    }
    if (m_Channel == nullptr)
        return;
    bool paused = false;
    // An invalid handle means the sound is over, so the channel is dropped. It must not be used
    // after this, and IsPlaying answers false from now on.
    if (m_Channel->getPaused(&paused) == FMOD_ERR_INVALID_HANDLE)
    {
        // The sound ended; the source stays in the manager's list.
        m_HasScheduledStartDelay = m_HasScheduledEndDelay = false;
        m_Channel = nullptr;
    }
    else if (!paused)
        UpdateParameters(m_Channel);
}

void AudioSource::SettleVelocityUpdateMode()
{
    // The automatic mode is replaced by the manager's choice for this game object, which later
    // calls then keep. Update and FixedUpdate both settle it first because either may run first,
    // and the mode then lets one of them do the work, so the source is not updated twice.
    if (m_VelocityUpdateMode != kVelocityUpdateAuto)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    m_VelocityUpdateMode = manager != nullptr ? manager->GetAutomaticUpdateMode(GetGameObjectPtr()) : kVelocityUpdateDynamic;
}

void AudioSource::Update()
{
    SettleVelocityUpdateMode();
    if (m_VelocityUpdateMode != kVelocityUpdateDynamic)
        return;
    PROFILER_AUTO(gAudioSourceUpdateProfile, this);
    DoUpdate();
}

void AudioSource::FixedUpdate()
{
    SettleVelocityUpdateMode();
    if (m_VelocityUpdateMode == kVelocityUpdateFixed)
        DoUpdate();
}

// ---- enable, disable, load and clean-up ------------------------------------------------------

void AudioSource::AddToManager()
{
    if (!m_PlayOnAwake || !IsWorldPlaying())
        return;
    bool paused = false;
    // A source that is already playing is not started again. A paused channel goes on to Play,
    // which resumes it, and one whose sound has ended fails getPaused and starts anew.
    if (m_Channel != nullptr && m_Channel->getPaused(&paused) == FMOD_OK)
    {
        bool playing = false;
        m_Channel->isPlaying(&playing);
        if (!m_pause || (playing && !paused))
            return;
    }
    if (GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActive() && GetEnabled())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
}

void AudioSource::Deactivate(DeactivateOperation operation)
{
    // When the state is to be kept, nothing is touched and the sounds keep their groups. Otherwise
    // the groups are released, and the next SetupGroups makes them again.
    if (operation == kDeactivateKeepingState)
        return;
    Super::Deactivate(operation);
    TearDownGroups();
}

void AudioSource::CheckStoredValues()
{
    // A NaN passes the clamps of AssignProps and the kit refuses it; they would turn an infinity
    // into a limit without a word.
    AudioParameters& parameters = m_AudioParameters;
    // The replacements are the values Reset gives a source.
    CheckStoredFinite(*this, "m_Volume", parameters.volume, 1.0f);
    CheckStoredFinite(*this, "m_Pitch", parameters.pitch, 1.0f);
    CheckStoredFinite(*this, "DopplerLevel", parameters.dopplerLevel, 1.0f);
    CheckStoredFinite(*this, "MinDistance", parameters.minDistance, 1.0f);
    CheckStoredFinite(*this, "MaxDistance", parameters.maxDistance, 500.0f);
    CheckStoredFinite(*this, "Pan2D", parameters.pan, 0.0f);
    // The roll-off curve gives the gain in the custom roll-off mode only.
    if (parameters.rolloffMode == kRolloffCustom)
        ResetStoredCurveIfNotFinite(*this, "rolloffCustomCurve", parameters.rolloffCustomCurve, { KeyframeFloat(0.0f, 1.0f), KeyframeFloat(1.0f, 0.0f) });
    ResetStoredCurveIfNotFinite(*this, "panLevelCustomCurve", parameters.panLevelCustomCurve, { KeyframeFloat(0.0f, 1.0f) });
    ResetStoredCurveIfNotFinite(*this, "spreadCustomCurve", parameters.spreadCustomCurve, { KeyframeFloat(0.0f, 0.0f) });
}

void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The check has to come before AssignProps, whose clamps would hide a stored infinity.
    if ((mode & kAwakeLoadedFromDisk) != 0)
        CheckStoredValues();
    Korva::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    if (active)
        SetupGroups();
    AssignProps();
    if (active && (mode & (0x1 | 0x4 | 0x8)) != 0)
        if (Transform* transform = gameObject->GetComponentT<Transform>())
        {
            const Vector3f position = transform->GetPosition();
            // A position that is not finite is not taken, so the last known one stays. It is
            // reported only for a load from disk.
            if (IsFinite(position))
                m_LastUpdatePosition = position;
            else if ((mode & kAwakeLoadedFromDisk) != 0)
                LogStoredFieldError(*this, "the Transform's position", "is not finite", "the sound stays at the origin while it is");
        }
    // The base class comes last, so whatever it sets off finds checked parameters and the current
    // position.
    Super::AwakeFromLoad(mode);
}

void AudioSource::Cleanup()
{
    // Stopping first takes the filter units out of the chain; then the filters clean up, and the
    // groups are released last, when nothing plays into them.
    Stop(true);
    if (Korva::GameObject* gameObject = GetGameObjectPtr())
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Korva::Component* component = gameObject->GetComponentPtrAtIndex(i);
            if (AudioFilter* filter = ClassTestedCast<AudioFilter>(component))
                filter->Cleanup();
            else if (MonoBehaviour* behaviour = ClassTestedCast<MonoBehaviour>(component))
                if (AudioCustomFilter* custom = behaviour->GetAudioCustomFilter())
                    custom->Cleanup();
        }
    TearDownGroups();
}

IMPLEMENT_CLASS(AudioSource)
IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

IMPLEMENT_REGISTER_CLASS(AudioSource, &AudioSource::InitializeClass, nullptr, &AudioSource::CleanupClass)
