// The binding functions of the audio and movie texture script classes, grouped by class in the
// order of the registration tables (AudioBindings.cpp). Each is named for its member: the class,
// then "_Get_Custom_Prop" / "_Set_Custom_Prop" and the property for accessors, "_CUSTOM_" and the
// member for the rest. Every one checks the thread first, except AudioSettings' get_dspTime,
// AudioSource's timeSamples pair and Microphone's GetPosition.
#pragma once

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingBindings.h"

class AudioChorusFilter;
class AudioClip;
class AudioDistortionFilter;
class AudioEchoFilter;
class AudioHighPassFilter;
class AudioListener;
class AudioLowPassFilter;
class AudioReverbFilter;
class AudioReverbZone;
class AudioSource;
class MovieTexture;

typedef ReadOnlyScriptingObjectOfType<AudioClip> ScriptAudioClip;
typedef ReadOnlyScriptingObjectOfType<AudioListener> ScriptAudioListener;
typedef ReadOnlyScriptingObjectOfType<AudioSource> ScriptAudioSource;
typedef ReadOnlyScriptingObjectOfType<MovieTexture> ScriptMovieTexture;

namespace AudioBindings
{
// Script values of engine values and back: a bool crosses as one byte.
inline ScriptingBool ToScript(bool value) { return value ? 1 : 0; }
inline int ToScript(int value) { return value; }
inline float ToScript(float value) { return value; }
inline bool FromScript(ScriptingBool value) { return value != 0; }
inline int FromScript(int value) { return value; }
inline float FromScript(float value) { return value; }

// A float array argument: its own length (0 for null) and its first element (null for none).
int FloatCount(MonoArray* array);
float* FirstFloat(MonoArray* array);
}

// The two accessors of a property that a component reads and writes through its own members.
#define AUDIO_BINDING_PROPERTY_DECLARATIONS(Class, Property, ScriptType)                              \
    ScriptType Class##_Get_Custom_Prop##Property(ReadOnlyScriptingObjectOfType<Class> self);        \
    void Class##_Set_Custom_Prop##Property(ReadOnlyScriptingObjectOfType<Class> self, ScriptType value)

#define AUDIO_BINDING_PROPERTY(Class, Property, name, ScriptType, Getter, Setter)                       \
    ScriptType Class##_Get_Custom_Prop##Property(ReadOnlyScriptingObjectOfType<Class> self)          \
    {                                                                                                 \
        SCRIPTINGAPI_THREAD_CHECK("get_" name);                                                       \
        return AudioBindings::ToScript(self->Getter());                                               \
    }                                                                                                 \
    void Class##_Set_Custom_Prop##Property(ReadOnlyScriptingObjectOfType<Class> self, ScriptType value) \
    {                                                                                                 \
        SCRIPTINGAPI_THREAD_CHECK("set_" name);                                                       \
        self->Setter(AudioBindings::FromScript(value));                                               \
    }

// AudioSettings
int AudioSettings_Get_Custom_PropDriverCaps();
int AudioSettings_Get_Custom_PropSpeakerMode();
void AudioSettings_Set_Custom_PropSpeakerMode(int value);
double AudioSettings_Get_Custom_PropDspTime();
int AudioSettings_Get_Custom_PropOutputSampleRate();
void AudioSettings_Set_Custom_PropOutputSampleRate(int value);
void AudioSettings_CUSTOM_SetDSPBufferSize(int bufferLength, int numBuffers);
void AudioSettings_CUSTOM_GetDSPBufferSize(int* bufferLength, int* numBuffers);

// AudioClip
float AudioClip_Get_Custom_PropLength(ScriptAudioClip self);
int AudioClip_Get_Custom_PropSamples(ScriptAudioClip self);
int AudioClip_Get_Custom_PropChannels(ScriptAudioClip self);
int AudioClip_Get_Custom_PropFrequency(ScriptAudioClip self);
ScriptingBool AudioClip_Get_Custom_PropIsReadyToPlay(ScriptAudioClip self);
void AudioClip_CUSTOM_GetData(ScriptAudioClip self, MonoArray* data, int offsetSamples);
void AudioClip_CUSTOM_SetData(ScriptAudioClip self, MonoArray* data, int offsetSamples);
ScriptingObjectPtr AudioClip_CUSTOM_Construct_Internal();
void AudioClip_CUSTOM_Init_Internal(ScriptAudioClip self, ICallString name, int lengthSamples, int channels, int frequency, ScriptingBool threeD, ScriptingBool stream);

// AudioListener
float AudioListener_Get_Custom_PropVolume();
void AudioListener_Set_Custom_PropVolume(float value);
ScriptingBool AudioListener_Get_Custom_PropPause();
void AudioListener_Set_Custom_PropPause(ScriptingBool value);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioListener, VelocityUpdateMode, int);
void AudioListener_CUSTOM_GetOutputDataHelper(MonoArray* samples, int channel);
void AudioListener_CUSTOM_GetSpectrumDataHelper(MonoArray* samples, int channel, int window);

// AudioSource
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, Volume, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, Pitch, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, Time, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, TimeSamples, int);
ScriptingObjectPtr AudioSource_Get_Custom_PropClip(ScriptAudioSource self);
void AudioSource_Set_Custom_PropClip(ScriptAudioSource self, ScriptAudioClip value);
void AudioSource_CUSTOM_Play(ScriptAudioSource self, uint64_t delay);
void AudioSource_CUSTOM_PlayDelayed(ScriptAudioSource self, float delay);
void AudioSource_CUSTOM_PlayScheduled(ScriptAudioSource self, double time);
void AudioSource_CUSTOM_SetScheduledStartTime(ScriptAudioSource self, double time);
void AudioSource_CUSTOM_SetScheduledEndTime(ScriptAudioSource self, double time);
void AudioSource_CUSTOM_Stop(ScriptAudioSource self);
void AudioSource_CUSTOM_INTERNAL_CALL_Pause(ScriptAudioSource self);
ScriptingBool AudioSource_Get_Custom_PropIsPlaying(ScriptAudioSource self);
void AudioSource_CUSTOM_PlayOneShot(ScriptAudioSource self, ScriptAudioClip clip, float volumeScale);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, Loop, ScriptingBool);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, IgnoreListenerVolume, ScriptingBool);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, PlayOnAwake, ScriptingBool);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, IgnoreListenerPause, ScriptingBool);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, VelocityUpdateMode, int);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, PanLevel, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, BypassEffects, ScriptingBool);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, BypassListenerEffects, ScriptingBool);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, BypassReverbZones, ScriptingBool);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, DopplerLevel, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, Spread, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, Priority, int);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, Mute, ScriptingBool);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, MinDistance, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, MaxDistance, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, Pan, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, RolloffMode, int);
void AudioSource_CUSTOM_GetOutputDataHelper(ScriptAudioSource self, MonoArray* samples, int channel);
void AudioSource_CUSTOM_GetSpectrumDataHelper(ScriptAudioSource self, MonoArray* samples, int channel, int window);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, MinVolume, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, MaxVolume, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioSource, RolloffFactor, float);

// AudioReverbZone
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbZone, MinDistance, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbZone, MaxDistance, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbZone, ReverbPreset, int);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbZone, Room, int);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbZone, RoomHF, int);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbZone, RoomLF, int);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbZone, DecayTime, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbZone, DecayHFRatio, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbZone, Reflections, int);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbZone, ReflectionsDelay, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbZone, Reverb, int);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbZone, ReverbDelay, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbZone, HFReference, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbZone, LFReference, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbZone, RoomRolloffFactor, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbZone, Diffusion, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbZone, Density, float);

// AudioLowPassFilter, AudioHighPassFilter, AudioDistortionFilter
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioLowPassFilter, CutoffFrequency, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioLowPassFilter, LowpassResonaceQ, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioHighPassFilter, CutoffFrequency, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioHighPassFilter, HighpassResonaceQ, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioDistortionFilter, DistortionLevel, float);

// AudioEchoFilter
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioEchoFilter, Delay, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioEchoFilter, DecayRatio, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioEchoFilter, DryMix, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioEchoFilter, WetMix, float);

// AudioChorusFilter
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioChorusFilter, DryMix, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioChorusFilter, WetMix1, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioChorusFilter, WetMix2, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioChorusFilter, WetMix3, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioChorusFilter, Delay, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioChorusFilter, Rate, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioChorusFilter, Depth, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioChorusFilter, Feedback, float);

// AudioReverbFilter
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbFilter, ReverbPreset, int);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbFilter, DryLevel, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbFilter, Room, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbFilter, RoomHF, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbFilter, RoomRolloff, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbFilter, DecayTime, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbFilter, DecayHFRatio, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbFilter, ReflectionsLevel, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbFilter, ReflectionsDelay, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbFilter, ReverbLevel, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbFilter, ReverbDelay, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbFilter, Diffusion, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbFilter, Density, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbFilter, HfReference, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbFilter, RoomLF, float);
AUDIO_BINDING_PROPERTY_DECLARATIONS(AudioReverbFilter, LFReference, float);

// Microphone
ScriptingObjectPtr Microphone_CUSTOM_Start(ICallString deviceName, ScriptingBool loop, int lengthSec, int frequency);
void Microphone_CUSTOM_End(ICallString deviceName);
MonoArray* Microphone_Get_Custom_PropDevices();
ScriptingBool Microphone_CUSTOM_IsRecording(ICallString deviceName);
int Microphone_CUSTOM_GetPosition(ICallString deviceName);
void Microphone_CUSTOM_GetDeviceCaps(ICallString deviceName, int* minFreq, int* maxFreq);

// MovieTexture
void MovieTexture_CUSTOM_INTERNAL_CALL_Play(ScriptMovieTexture self);
void MovieTexture_CUSTOM_INTERNAL_CALL_Stop(ScriptMovieTexture self);
void MovieTexture_CUSTOM_INTERNAL_CALL_Pause(ScriptMovieTexture self);
ScriptingObjectPtr MovieTexture_Get_Custom_PropAudioClip(ScriptMovieTexture self);
ScriptingBool MovieTexture_Get_Custom_PropLoop(ScriptMovieTexture self);
void MovieTexture_Set_Custom_PropLoop(ScriptMovieTexture self, ScriptingBool value);
ScriptingBool MovieTexture_Get_Custom_PropIsPlaying(ScriptMovieTexture self);
ScriptingBool MovieTexture_Get_Custom_PropIsReadyToPlay(ScriptMovieTexture self);
float MovieTexture_Get_Custom_PropDuration(ScriptMovieTexture self);
