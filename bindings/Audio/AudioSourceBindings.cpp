// The internal calls of KorvaEngine.AudioSource: playing now, after a delay or at a time of the
// mixer's clock, one-shots, positions, settings and 3D parameters, the bypass flags, the latest
// output and spectrum, and three retired members that only log. The timeSamples pair may run on
// any thread: there it reaches the source only through the wrapper's cached pointer, since the
// instance-ID map belongs to the main thread.
#include "bindings/Audio/AudioBindingFunctions.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Play's delay counts samples at this rate, whatever the output's.
const double kPlayDelayRate = 44100.0;

// The main thread resolves self in the usual way. On other threads the pointer comes from the
// wrapper itself, so the lookup by instance ID is skipped. The timeSamples accessors are the
// callers here, and they carry no SCRIPTINGAPI_THREAD_CHECK.
AudioSource& SourceOnAnyThread(ScriptAudioSource self)
{
    if (Thread::CurrentThreadIsMainThread())
        return *self;
    ScriptingObjectPtr wrapper = self.GetScriptingObject();
    void* cached = wrapper != nullptr ? Scripting::GetCachedPtrFromScriptingWrapper(wrapper) : nullptr;
    // Covers both a null wrapper and a wrapper whose native source is gone. The raise has to leave
    // this function, because the line after it dereferences the pointer.
    if (cached == nullptr)
        Scripting::RaiseNullExceptionObject(wrapper);
    // The cached pointer is a void* that stands for an Object*, so it goes back to Object* first
    // and only then down to AudioSource*. A direct cast from void* would skip any pointer
    // adjustment between the two types.
    return *static_cast<AudioSource*>(static_cast<Object*>(cached));
}

// Runs on each read and each write of a retired property with no memory of earlier calls, so a
// script that polls one logs an error each time.
void LogRetired(const char* property)
{
    ErrorString(std::string(property) + " is not supported anymore. Use min-, maxDistance and rolloffMode instead.");
}
}

AUDIO_BINDING_PROPERTY(AudioSource, Volume, "volume", float, GetVolume, SetVolume)

float AudioSource_Get_Custom_PropPitch(ScriptAudioSource self)
{
    // The check stands ahead of the first use of self, since resolving self goes through the
    // instance-ID map. The string names the accessor as the script side knows it, so it has to
    // follow the property's name.
    SCRIPTINGAPI_THREAD_CHECK("get_pitch");
    return self->GetPitch();
}

// An infinite or NaN pitch is refused before the source is asked for; it is only named.
void AudioSource_Set_Custom_PropPitch(ScriptAudioSource self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_pitch");
    // isinf is true for both signs, so negative infinity is refused here as well. The source keeps
    // the pitch it had.
    if (std::isinf(value))
    {
        WarningStringObject("Attempt to set pitch to infinite value from script ignored!", self.GetPtr());
        return;
    }
    if (std::isnan(value))
    {
        WarningStringObject("Attempt to set pitch to NaN value from script ignored!", self.GetPtr());
        return;
    }
    self->SetPitch(value);
}

AUDIO_BINDING_PROPERTY(AudioSource, Time, "time", float, GetSecPosition, SetSecPosition)

int AudioSource_Get_Custom_PropTimeSamples(ScriptAudioSource self)
{
    return (int)SourceOnAnyThread(self).GetSamplePosition();
}

// Like the getter, this must stay without a thread check, or scripts that seek from another thread
// would be stopped. The two accessors share SourceOnAnyThread so that both treat a missing source
// alike.
void AudioSource_Set_Custom_PropTimeSamples(ScriptAudioSource self, int value)
{
    SourceOnAnyThread(self).SetSamplePosition((unsigned int)value);
}

ScriptingObjectPtr AudioSource_Get_Custom_PropClip(ScriptAudioSource self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_clip");
    return Scripting::ScriptingWrapperFor(self->GetAudioClip());
}

// A null wrapper, or one whose clip is gone, clears the clip.
void AudioSource_Set_Custom_PropClip(ScriptAudioSource self, ScriptAudioClip value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_clip");
    self->SetAudioClip(value.GetPtr());
}

// The delay is in samples at kPlayDelayRate and turns into negative seconds: 44100 gives -1.0,
// which is 48000 frames on a 48000 Hz output, and 22050 gives -0.5. Only a delay other than 0
// draws the deprecation warning.
void AudioSource_CUSTOM_Play(ScriptAudioSource self, uint64_t delay)
{
    SCRIPTINGAPI_THREAD_CHECK("Play");
    if (delay != 0)
        WarningStringObject("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!", self.GetPtr());
    // A negative time is a delay from now; 0 becomes -0, which plays at once.
    self->Play((double)delay * (-1.0 / kPlayDelayRate));
}

// The delay is in seconds and is negated, because AudioSource::Play reads a negative number as a
// delay: 2.5 becomes -2.5. A delay below zero has to be cut to 0.0 first, since negating -1 would
// give 1.0, a time on the mixer's clock.
void AudioSource_CUSTOM_PlayDelayed(ScriptAudioSource self, float delay)
{
    SCRIPTINGAPI_THREAD_CHECK("PlayDelayed");
    self->Play(delay < 0.0f ? 0.0 : -(double)delay);
}

void AudioSource_CUSTOM_PlayScheduled(ScriptAudioSource self, double time)
{
    SCRIPTINGAPI_THREAD_CHECK("PlayScheduled");
    // A time below zero would be taken for a delay, so -5 would wait five seconds; it becomes 0.0
    // and plays at once. The order of the arguments matters for NaN: std::max returns its first
    // argument when the comparison is false, so NaN also gives 0.0.
    self->Play(std::max(0.0, time));
}

// Unlike PlayScheduled, this hands the time on as it is, with no lower bound applied here.
void AudioSource_CUSTOM_SetScheduledStartTime(ScriptAudioSource self, double time)
{
    SCRIPTINGAPI_THREAD_CHECK("SetScheduledStartTime");
    self->SetScheduledStartTime(time);
}

void AudioSource_CUSTOM_SetScheduledEndTime(ScriptAudioSource self, double time)
{
    SCRIPTINGAPI_THREAD_CHECK("SetScheduledEndTime");
    self->SetScheduledEndTime(time);
}

void AudioSource_CUSTOM_Stop(ScriptAudioSource self)
{
    SCRIPTINGAPI_THREAD_CHECK("Stop");
    self->Stop(true);
}

void AudioSource_CUSTOM_INTERNAL_CALL_Pause(ScriptAudioSource self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Pause");
    self->Pause();
}

ScriptingBool AudioSource_Get_Custom_PropIsPlaying(ScriptAudioSource self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isPlaying");
    return AudioBindings::ToScript(self->IsPlayingScripting());
}

// Without a clip nothing happens, whether the source exists or not.
void AudioSource_CUSTOM_PlayOneShot(ScriptAudioSource self, ScriptAudioClip clip, float volumeScale)
{
    SCRIPTINGAPI_THREAD_CHECK("PlayOneShot");
    // The clip is looked up through GetPtr and tested before self is dereferenced. With the order
    // turned round, a call without a clip would already need a living source.
    AudioClip* sound = clip.GetPtr();
    if (sound == nullptr)
        return;
    self->PlayOneShot(*sound, volumeScale);
}

// Each row ties a script property to one getter and one setter of the source. A property that
// needs a check or a conversion of its own, as pitch and clip do, is written out by hand instead.
AUDIO_BINDING_PROPERTY(AudioSource, Loop, "loop", ScriptingBool, GetLoop, SetLoop)
AUDIO_BINDING_PROPERTY(AudioSource, IgnoreListenerVolume, "ignoreListenerVolume", ScriptingBool, GetIgnoreListenerVolume, SetIgnoreListenerVolume)
AUDIO_BINDING_PROPERTY(AudioSource, PlayOnAwake, "playOnAwake", ScriptingBool, GetPlayOnAwake, SetPlayOnAwake)
AUDIO_BINDING_PROPERTY(AudioSource, IgnoreListenerPause, "ignoreListenerPause", ScriptingBool, GetIgnoreListenerPause, SetIgnoreListenerPause)
// Any number is stored unchanged.
AUDIO_BINDING_PROPERTY(AudioSource, VelocityUpdateMode, "velocityUpdateMode", int, GetVelocityUpdateMode, SetVelocityUpdateMode)
AUDIO_BINDING_PROPERTY(AudioSource, PanLevel, "panLevel", float, GetPanLevel, SetPanLevel)
AUDIO_BINDING_PROPERTY(AudioSource, BypassEffects, "bypassEffects", ScriptingBool, GetBypassEffects, SetBypassEffects)
AUDIO_BINDING_PROPERTY(AudioSource, BypassListenerEffects, "bypassListenerEffects", ScriptingBool, GetBypassListenerEffects, SetBypassListenerEffects)
AUDIO_BINDING_PROPERTY(AudioSource, BypassReverbZones, "bypassReverbZones", ScriptingBool, GetBypassReverbZones, SetBypassReverbZones)
AUDIO_BINDING_PROPERTY(AudioSource, DopplerLevel, "dopplerLevel", float, GetDopplerLevel, SetDopplerLevel)
AUDIO_BINDING_PROPERTY(AudioSource, Spread, "spread", float, GetSpread, SetSpread)
AUDIO_BINDING_PROPERTY(AudioSource, Priority, "priority", int, GetPriority, SetPriority)
AUDIO_BINDING_PROPERTY(AudioSource, Mute, "mute", ScriptingBool, GetMute, SetMute)
AUDIO_BINDING_PROPERTY(AudioSource, MinDistance, "minDistance", float, GetMinDistance, SetMinDistance)
AUDIO_BINDING_PROPERTY(AudioSource, MaxDistance, "maxDistance", float, GetMaxDistance, SetMaxDistance)
AUDIO_BINDING_PROPERTY(AudioSource, Pan, "pan", float, GetPan, SetPan)
AUDIO_BINDING_PROPERTY(AudioSource, RolloffMode, "rolloffMode", int, GetRolloffMode, SetRolloffMode)

void AudioSource_CUSTOM_GetOutputDataHelper(ScriptAudioSource self, MonoArray* samples, int channel)
{
    SCRIPTINGAPI_THREAD_CHECK("GetOutputDataHelper");
    // The source writes straight into the script's array. Its length sets how many values are
    // asked for, and nothing is allocated or returned.
    self->GetOutputData(AudioBindings::FirstFloat(samples), AudioBindings::FloatCount(samples), channel);
}

void AudioSource_CUSTOM_GetSpectrumDataHelper(ScriptAudioSource self, MonoArray* samples, int channel, int window)
{
    SCRIPTINGAPI_THREAD_CHECK("GetSpectrumDataHelper");
    // The window travels as a plain number and is not checked here. An unknown one, such as 99, is
    // left for the audio kit to refuse, and the script sees no exception.
    self->GetSpectrumData(AudioBindings::FirstFloat(samples), AudioBindings::FloatCount(samples), channel, window);
}

// The retired members look at no source.
#define AUDIO_RETIRED_SOURCE_PROPERTY(Property, name)                                   \
    float AudioSource_Get_Custom_Prop##Property(ScriptAudioSource)                      \
    {                                                                                   \
        SCRIPTINGAPI_THREAD_CHECK("get_" name);                                         \
        LogRetired(name);                                                               \
        return 0.0f;                                                                    \
    }                                                                                   \
    void AudioSource_Set_Custom_Prop##Property(ScriptAudioSource, float)                \
    {                                                                                   \
        SCRIPTINGAPI_THREAD_CHECK("set_" name);                                         \
        LogRetired(name);                                                               \
    }

// Each row makes a getter that returns 0 and a setter that drops its value. The name has to be a
// string literal, because the macro joins it to "get_" and "set_" at compile time.
AUDIO_RETIRED_SOURCE_PROPERTY(MinVolume, "minVolume")
AUDIO_RETIRED_SOURCE_PROPERTY(MaxVolume, "maxVolume")
AUDIO_RETIRED_SOURCE_PROPERTY(RolloffFactor, "rolloffFactor")
