// The registration of the audio and movie texture internal calls: one table of the 192 audio
// members, class by class (AudioSettings 8, AudioClip 9, AudioListener 8, AudioSource 61,
// AudioReverbZone 34, AudioLowPassFilter 4, AudioHighPassFilter 4, AudioDistortionFilter 2,
// AudioEchoFilter 8, AudioChorusFilter 16, AudioReverbFilter 32, Microphone 6), and one of the 9
// movie texture members. Each list gives a member's registered name beside its function, so the
// name table and the function table cannot drift apart.
#include "bindings/Audio/AudioBindings.h"

#include "Runtime/Mono/InternalCallTable.h"
#include "bindings/Audio/AudioBindingFunctions.h"

// Registers script-callable functions through two X-macro lists, this one for audio and a second
// for movie textures. A list takes a macro as ENTRY and applies it to each pair of script name and
// C++ function. Two small macros keep one half of the pair each, so expanding a list twice gives a
// name array and an address array in the same order. The two export functions at the end hand
// these arrays to AddInternalCalls. No state changes here, so a new member needs just one new
// ENTRY line, plus the matching count in the header.
#define AUDIO_BINDINGS(ENTRY) \
    /* AudioSettings */ \
    ENTRY("KorvaEngine.AudioSettings::get_driverCaps", AudioSettings_Get_Custom_PropDriverCaps) \
    ENTRY("KorvaEngine.AudioSettings::get_speakerMode", AudioSettings_Get_Custom_PropSpeakerMode) \
    ENTRY("KorvaEngine.AudioSettings::set_speakerMode", AudioSettings_Set_Custom_PropSpeakerMode) \
    ENTRY("KorvaEngine.AudioSettings::get_dspTime", AudioSettings_Get_Custom_PropDspTime) \
    ENTRY("KorvaEngine.AudioSettings::get_outputSampleRate", AudioSettings_Get_Custom_PropOutputSampleRate) \
    ENTRY("KorvaEngine.AudioSettings::set_outputSampleRate", AudioSettings_Set_Custom_PropOutputSampleRate) \
    ENTRY("KorvaEngine.AudioSettings::SetDSPBufferSize", AudioSettings_CUSTOM_SetDSPBufferSize) \
    ENTRY("KorvaEngine.AudioSettings::GetDSPBufferSize", AudioSettings_CUSTOM_GetDSPBufferSize) \
    /* AudioClip */ \
    ENTRY("KorvaEngine.AudioClip::get_length", AudioClip_Get_Custom_PropLength) \
    ENTRY("KorvaEngine.AudioClip::get_samples", AudioClip_Get_Custom_PropSamples) \
    ENTRY("KorvaEngine.AudioClip::get_channels", AudioClip_Get_Custom_PropChannels) \
    ENTRY("KorvaEngine.AudioClip::get_frequency", AudioClip_Get_Custom_PropFrequency) \
    ENTRY("KorvaEngine.AudioClip::get_isReadyToPlay", AudioClip_Get_Custom_PropIsReadyToPlay) \
    ENTRY("KorvaEngine.AudioClip::GetData", AudioClip_CUSTOM_GetData) \
    ENTRY("KorvaEngine.AudioClip::SetData", AudioClip_CUSTOM_SetData) \
    ENTRY("KorvaEngine.AudioClip::Construct_Internal", AudioClip_CUSTOM_Construct_Internal) \
    ENTRY("KorvaEngine.AudioClip::Init_Internal", AudioClip_CUSTOM_Init_Internal) \
    /* AudioListener */ \
    ENTRY("KorvaEngine.AudioListener::get_volume", AudioListener_Get_Custom_PropVolume) \
    ENTRY("KorvaEngine.AudioListener::set_volume", AudioListener_Set_Custom_PropVolume) \
    ENTRY("KorvaEngine.AudioListener::get_pause", AudioListener_Get_Custom_PropPause) \
    ENTRY("KorvaEngine.AudioListener::set_pause", AudioListener_Set_Custom_PropPause) \
    ENTRY("KorvaEngine.AudioListener::get_velocityUpdateMode", AudioListener_Get_Custom_PropVelocityUpdateMode) \
    ENTRY("KorvaEngine.AudioListener::set_velocityUpdateMode", AudioListener_Set_Custom_PropVelocityUpdateMode) \
    ENTRY("KorvaEngine.AudioListener::GetOutputDataHelper", AudioListener_CUSTOM_GetOutputDataHelper) \
    ENTRY("KorvaEngine.AudioListener::GetSpectrumDataHelper", AudioListener_CUSTOM_GetSpectrumDataHelper) \
    /* AudioSource */ \
    ENTRY("KorvaEngine.AudioSource::get_volume", AudioSource_Get_Custom_PropVolume) \
    ENTRY("KorvaEngine.AudioSource::set_volume", AudioSource_Set_Custom_PropVolume) \
    ENTRY("KorvaEngine.AudioSource::get_pitch", AudioSource_Get_Custom_PropPitch) \
    ENTRY("KorvaEngine.AudioSource::set_pitch", AudioSource_Set_Custom_PropPitch) \
    ENTRY("KorvaEngine.AudioSource::get_time", AudioSource_Get_Custom_PropTime) \
    ENTRY("KorvaEngine.AudioSource::set_time", AudioSource_Set_Custom_PropTime) \
    ENTRY("KorvaEngine.AudioSource::get_timeSamples", AudioSource_Get_Custom_PropTimeSamples) \
    ENTRY("KorvaEngine.AudioSource::set_timeSamples", AudioSource_Set_Custom_PropTimeSamples) \
    ENTRY("KorvaEngine.AudioSource::get_clip", AudioSource_Get_Custom_PropClip) \
    ENTRY("KorvaEngine.AudioSource::set_clip", AudioSource_Set_Custom_PropClip) \
    ENTRY("KorvaEngine.AudioSource::Play", AudioSource_CUSTOM_Play) \
    ENTRY("KorvaEngine.AudioSource::PlayDelayed", AudioSource_CUSTOM_PlayDelayed) \
    ENTRY("KorvaEngine.AudioSource::PlayScheduled", AudioSource_CUSTOM_PlayScheduled) \
    ENTRY("KorvaEngine.AudioSource::SetScheduledStartTime", AudioSource_CUSTOM_SetScheduledStartTime) \
    ENTRY("KorvaEngine.AudioSource::SetScheduledEndTime", AudioSource_CUSTOM_SetScheduledEndTime) \
    ENTRY("KorvaEngine.AudioSource::Stop", AudioSource_CUSTOM_Stop) \
    ENTRY("KorvaEngine.AudioSource::INTERNAL_CALL_Pause", AudioSource_CUSTOM_INTERNAL_CALL_Pause) \
    ENTRY("KorvaEngine.AudioSource::get_isPlaying", AudioSource_Get_Custom_PropIsPlaying) \
    ENTRY("KorvaEngine.AudioSource::PlayOneShot", AudioSource_CUSTOM_PlayOneShot) \
    ENTRY("KorvaEngine.AudioSource::get_loop", AudioSource_Get_Custom_PropLoop) \
    ENTRY("KorvaEngine.AudioSource::set_loop", AudioSource_Set_Custom_PropLoop) \
    ENTRY("KorvaEngine.AudioSource::get_ignoreListenerVolume", AudioSource_Get_Custom_PropIgnoreListenerVolume) \
    ENTRY("KorvaEngine.AudioSource::set_ignoreListenerVolume", AudioSource_Set_Custom_PropIgnoreListenerVolume) \
    ENTRY("KorvaEngine.AudioSource::get_playOnAwake", AudioSource_Get_Custom_PropPlayOnAwake) \
    ENTRY("KorvaEngine.AudioSource::set_playOnAwake", AudioSource_Set_Custom_PropPlayOnAwake) \
    ENTRY("KorvaEngine.AudioSource::get_ignoreListenerPause", AudioSource_Get_Custom_PropIgnoreListenerPause) \
    ENTRY("KorvaEngine.AudioSource::set_ignoreListenerPause", AudioSource_Set_Custom_PropIgnoreListenerPause) \
    ENTRY("KorvaEngine.AudioSource::get_velocityUpdateMode", AudioSource_Get_Custom_PropVelocityUpdateMode) \
    ENTRY("KorvaEngine.AudioSource::set_velocityUpdateMode", AudioSource_Set_Custom_PropVelocityUpdateMode) \
    ENTRY("KorvaEngine.AudioSource::get_panLevel", AudioSource_Get_Custom_PropPanLevel) \
    ENTRY("KorvaEngine.AudioSource::set_panLevel", AudioSource_Set_Custom_PropPanLevel) \
    ENTRY("KorvaEngine.AudioSource::get_bypassEffects", AudioSource_Get_Custom_PropBypassEffects) \
    ENTRY("KorvaEngine.AudioSource::set_bypassEffects", AudioSource_Set_Custom_PropBypassEffects) \
    ENTRY("KorvaEngine.AudioSource::get_bypassListenerEffects", AudioSource_Get_Custom_PropBypassListenerEffects) \
    ENTRY("KorvaEngine.AudioSource::set_bypassListenerEffects", AudioSource_Set_Custom_PropBypassListenerEffects) \
    ENTRY("KorvaEngine.AudioSource::get_bypassReverbZones", AudioSource_Get_Custom_PropBypassReverbZones) \
    ENTRY("KorvaEngine.AudioSource::set_bypassReverbZones", AudioSource_Set_Custom_PropBypassReverbZones) \
    ENTRY("KorvaEngine.AudioSource::get_dopplerLevel", AudioSource_Get_Custom_PropDopplerLevel) \
    ENTRY("KorvaEngine.AudioSource::set_dopplerLevel", AudioSource_Set_Custom_PropDopplerLevel) \
    ENTRY("KorvaEngine.AudioSource::get_spread", AudioSource_Get_Custom_PropSpread) \
    ENTRY("KorvaEngine.AudioSource::set_spread", AudioSource_Set_Custom_PropSpread) \
    ENTRY("KorvaEngine.AudioSource::get_priority", AudioSource_Get_Custom_PropPriority) \
    ENTRY("KorvaEngine.AudioSource::set_priority", AudioSource_Set_Custom_PropPriority) \
    ENTRY("KorvaEngine.AudioSource::get_mute", AudioSource_Get_Custom_PropMute) \
    ENTRY("KorvaEngine.AudioSource::set_mute", AudioSource_Set_Custom_PropMute) \
    ENTRY("KorvaEngine.AudioSource::get_minDistance", AudioSource_Get_Custom_PropMinDistance) \
    ENTRY("KorvaEngine.AudioSource::set_minDistance", AudioSource_Set_Custom_PropMinDistance) \
    ENTRY("KorvaEngine.AudioSource::get_maxDistance", AudioSource_Get_Custom_PropMaxDistance) \
    ENTRY("KorvaEngine.AudioSource::set_maxDistance", AudioSource_Set_Custom_PropMaxDistance) \
    ENTRY("KorvaEngine.AudioSource::get_pan", AudioSource_Get_Custom_PropPan) \
    ENTRY("KorvaEngine.AudioSource::set_pan", AudioSource_Set_Custom_PropPan) \
    ENTRY("KorvaEngine.AudioSource::get_rolloffMode", AudioSource_Get_Custom_PropRolloffMode) \
    ENTRY("KorvaEngine.AudioSource::set_rolloffMode", AudioSource_Set_Custom_PropRolloffMode) \
    ENTRY("KorvaEngine.AudioSource::GetOutputDataHelper", AudioSource_CUSTOM_GetOutputDataHelper) \
    ENTRY("KorvaEngine.AudioSource::GetSpectrumDataHelper", AudioSource_CUSTOM_GetSpectrumDataHelper) \
    ENTRY("KorvaEngine.AudioSource::get_minVolume", AudioSource_Get_Custom_PropMinVolume) \
    ENTRY("KorvaEngine.AudioSource::set_minVolume", AudioSource_Set_Custom_PropMinVolume) \
    ENTRY("KorvaEngine.AudioSource::get_maxVolume", AudioSource_Get_Custom_PropMaxVolume) \
    ENTRY("KorvaEngine.AudioSource::set_maxVolume", AudioSource_Set_Custom_PropMaxVolume) \
    ENTRY("KorvaEngine.AudioSource::get_rolloffFactor", AudioSource_Get_Custom_PropRolloffFactor) \
    ENTRY("KorvaEngine.AudioSource::set_rolloffFactor", AudioSource_Set_Custom_PropRolloffFactor) \
    /* AudioReverbZone */ \
    ENTRY("KorvaEngine.AudioReverbZone::get_minDistance", AudioReverbZone_Get_Custom_PropMinDistance) \
    ENTRY("KorvaEngine.AudioReverbZone::set_minDistance", AudioReverbZone_Set_Custom_PropMinDistance) \
    ENTRY("KorvaEngine.AudioReverbZone::get_maxDistance", AudioReverbZone_Get_Custom_PropMaxDistance) \
    ENTRY("KorvaEngine.AudioReverbZone::set_maxDistance", AudioReverbZone_Set_Custom_PropMaxDistance) \
    ENTRY("KorvaEngine.AudioReverbZone::get_reverbPreset", AudioReverbZone_Get_Custom_PropReverbPreset) \
    ENTRY("KorvaEngine.AudioReverbZone::set_reverbPreset", AudioReverbZone_Set_Custom_PropReverbPreset) \
    ENTRY("KorvaEngine.AudioReverbZone::get_room", AudioReverbZone_Get_Custom_PropRoom) \
    ENTRY("KorvaEngine.AudioReverbZone::set_room", AudioReverbZone_Set_Custom_PropRoom) \
    ENTRY("KorvaEngine.AudioReverbZone::get_roomHF", AudioReverbZone_Get_Custom_PropRoomHF) \
    ENTRY("KorvaEngine.AudioReverbZone::set_roomHF", AudioReverbZone_Set_Custom_PropRoomHF) \
    ENTRY("KorvaEngine.AudioReverbZone::get_roomLF", AudioReverbZone_Get_Custom_PropRoomLF) \
    ENTRY("KorvaEngine.AudioReverbZone::set_roomLF", AudioReverbZone_Set_Custom_PropRoomLF) \
    ENTRY("KorvaEngine.AudioReverbZone::get_decayTime", AudioReverbZone_Get_Custom_PropDecayTime) \
    ENTRY("KorvaEngine.AudioReverbZone::set_decayTime", AudioReverbZone_Set_Custom_PropDecayTime) \
    ENTRY("KorvaEngine.AudioReverbZone::get_decayHFRatio", AudioReverbZone_Get_Custom_PropDecayHFRatio) \
    ENTRY("KorvaEngine.AudioReverbZone::set_decayHFRatio", AudioReverbZone_Set_Custom_PropDecayHFRatio) \
    ENTRY("KorvaEngine.AudioReverbZone::get_reflections", AudioReverbZone_Get_Custom_PropReflections) \
    ENTRY("KorvaEngine.AudioReverbZone::set_reflections", AudioReverbZone_Set_Custom_PropReflections) \
    ENTRY("KorvaEngine.AudioReverbZone::get_reflectionsDelay", AudioReverbZone_Get_Custom_PropReflectionsDelay) \
    ENTRY("KorvaEngine.AudioReverbZone::set_reflectionsDelay", AudioReverbZone_Set_Custom_PropReflectionsDelay) \
    ENTRY("KorvaEngine.AudioReverbZone::get_reverb", AudioReverbZone_Get_Custom_PropReverb) \
    ENTRY("KorvaEngine.AudioReverbZone::set_reverb", AudioReverbZone_Set_Custom_PropReverb) \
    ENTRY("KorvaEngine.AudioReverbZone::get_reverbDelay", AudioReverbZone_Get_Custom_PropReverbDelay) \
    ENTRY("KorvaEngine.AudioReverbZone::set_reverbDelay", AudioReverbZone_Set_Custom_PropReverbDelay) \
    ENTRY("KorvaEngine.AudioReverbZone::get_HFReference", AudioReverbZone_Get_Custom_PropHFReference) \
    ENTRY("KorvaEngine.AudioReverbZone::set_HFReference", AudioReverbZone_Set_Custom_PropHFReference) \
    ENTRY("KorvaEngine.AudioReverbZone::get_LFReference", AudioReverbZone_Get_Custom_PropLFReference) \
    ENTRY("KorvaEngine.AudioReverbZone::set_LFReference", AudioReverbZone_Set_Custom_PropLFReference) \
    ENTRY("KorvaEngine.AudioReverbZone::get_roomRolloffFactor", AudioReverbZone_Get_Custom_PropRoomRolloffFactor) \
    ENTRY("KorvaEngine.AudioReverbZone::set_roomRolloffFactor", AudioReverbZone_Set_Custom_PropRoomRolloffFactor) \
    ENTRY("KorvaEngine.AudioReverbZone::get_diffusion", AudioReverbZone_Get_Custom_PropDiffusion) \
    ENTRY("KorvaEngine.AudioReverbZone::set_diffusion", AudioReverbZone_Set_Custom_PropDiffusion) \
    ENTRY("KorvaEngine.AudioReverbZone::get_density", AudioReverbZone_Get_Custom_PropDensity) \
    ENTRY("KorvaEngine.AudioReverbZone::set_density", AudioReverbZone_Set_Custom_PropDensity) \
    /* AudioLowPassFilter */ \
    ENTRY("KorvaEngine.AudioLowPassFilter::get_cutoffFrequency", AudioLowPassFilter_Get_Custom_PropCutoffFrequency) \
    ENTRY("KorvaEngine.AudioLowPassFilter::set_cutoffFrequency", AudioLowPassFilter_Set_Custom_PropCutoffFrequency) \
    ENTRY("KorvaEngine.AudioLowPassFilter::get_lowpassResonaceQ", AudioLowPassFilter_Get_Custom_PropLowpassResonaceQ) \
    ENTRY("KorvaEngine.AudioLowPassFilter::set_lowpassResonaceQ", AudioLowPassFilter_Set_Custom_PropLowpassResonaceQ) \
    /* AudioHighPassFilter */ \
    ENTRY("KorvaEngine.AudioHighPassFilter::get_cutoffFrequency", AudioHighPassFilter_Get_Custom_PropCutoffFrequency) \
    ENTRY("KorvaEngine.AudioHighPassFilter::set_cutoffFrequency", AudioHighPassFilter_Set_Custom_PropCutoffFrequency) \
    ENTRY("KorvaEngine.AudioHighPassFilter::get_highpassResonaceQ", AudioHighPassFilter_Get_Custom_PropHighpassResonaceQ) \
    ENTRY("KorvaEngine.AudioHighPassFilter::set_highpassResonaceQ", AudioHighPassFilter_Set_Custom_PropHighpassResonaceQ) \
    /* AudioDistortionFilter */ \
    ENTRY("KorvaEngine.AudioDistortionFilter::get_distortionLevel", AudioDistortionFilter_Get_Custom_PropDistortionLevel) \
    ENTRY("KorvaEngine.AudioDistortionFilter::set_distortionLevel", AudioDistortionFilter_Set_Custom_PropDistortionLevel) \
    /* AudioEchoFilter */ \
    ENTRY("KorvaEngine.AudioEchoFilter::get_delay", AudioEchoFilter_Get_Custom_PropDelay) \
    ENTRY("KorvaEngine.AudioEchoFilter::set_delay", AudioEchoFilter_Set_Custom_PropDelay) \
    ENTRY("KorvaEngine.AudioEchoFilter::get_decayRatio", AudioEchoFilter_Get_Custom_PropDecayRatio) \
    ENTRY("KorvaEngine.AudioEchoFilter::set_decayRatio", AudioEchoFilter_Set_Custom_PropDecayRatio) \
    ENTRY("KorvaEngine.AudioEchoFilter::get_dryMix", AudioEchoFilter_Get_Custom_PropDryMix) \
    ENTRY("KorvaEngine.AudioEchoFilter::set_dryMix", AudioEchoFilter_Set_Custom_PropDryMix) \
    ENTRY("KorvaEngine.AudioEchoFilter::get_wetMix", AudioEchoFilter_Get_Custom_PropWetMix) \
    ENTRY("KorvaEngine.AudioEchoFilter::set_wetMix", AudioEchoFilter_Set_Custom_PropWetMix) \
    /* AudioChorusFilter */ \
    ENTRY("KorvaEngine.AudioChorusFilter::get_dryMix", AudioChorusFilter_Get_Custom_PropDryMix) \
    ENTRY("KorvaEngine.AudioChorusFilter::set_dryMix", AudioChorusFilter_Set_Custom_PropDryMix) \
    ENTRY("KorvaEngine.AudioChorusFilter::get_wetMix1", AudioChorusFilter_Get_Custom_PropWetMix1) \
    ENTRY("KorvaEngine.AudioChorusFilter::set_wetMix1", AudioChorusFilter_Set_Custom_PropWetMix1) \
    ENTRY("KorvaEngine.AudioChorusFilter::get_wetMix2", AudioChorusFilter_Get_Custom_PropWetMix2) \
    ENTRY("KorvaEngine.AudioChorusFilter::set_wetMix2", AudioChorusFilter_Set_Custom_PropWetMix2) \
    ENTRY("KorvaEngine.AudioChorusFilter::get_wetMix3", AudioChorusFilter_Get_Custom_PropWetMix3) \
    ENTRY("KorvaEngine.AudioChorusFilter::set_wetMix3", AudioChorusFilter_Set_Custom_PropWetMix3) \
    ENTRY("KorvaEngine.AudioChorusFilter::get_delay", AudioChorusFilter_Get_Custom_PropDelay) \
    ENTRY("KorvaEngine.AudioChorusFilter::set_delay", AudioChorusFilter_Set_Custom_PropDelay) \
    ENTRY("KorvaEngine.AudioChorusFilter::get_rate", AudioChorusFilter_Get_Custom_PropRate) \
    ENTRY("KorvaEngine.AudioChorusFilter::set_rate", AudioChorusFilter_Set_Custom_PropRate) \
    ENTRY("KorvaEngine.AudioChorusFilter::get_depth", AudioChorusFilter_Get_Custom_PropDepth) \
    ENTRY("KorvaEngine.AudioChorusFilter::set_depth", AudioChorusFilter_Set_Custom_PropDepth) \
    ENTRY("KorvaEngine.AudioChorusFilter::get_feedback", AudioChorusFilter_Get_Custom_PropFeedback) \
    ENTRY("KorvaEngine.AudioChorusFilter::set_feedback", AudioChorusFilter_Set_Custom_PropFeedback) \
    /* AudioReverbFilter */ \
    ENTRY("KorvaEngine.AudioReverbFilter::get_reverbPreset", AudioReverbFilter_Get_Custom_PropReverbPreset) \
    ENTRY("KorvaEngine.AudioReverbFilter::set_reverbPreset", AudioReverbFilter_Set_Custom_PropReverbPreset) \
    ENTRY("KorvaEngine.AudioReverbFilter::get_dryLevel", AudioReverbFilter_Get_Custom_PropDryLevel) \
    ENTRY("KorvaEngine.AudioReverbFilter::set_dryLevel", AudioReverbFilter_Set_Custom_PropDryLevel) \
    ENTRY("KorvaEngine.AudioReverbFilter::get_room", AudioReverbFilter_Get_Custom_PropRoom) \
    ENTRY("KorvaEngine.AudioReverbFilter::set_room", AudioReverbFilter_Set_Custom_PropRoom) \
    ENTRY("KorvaEngine.AudioReverbFilter::get_roomHF", AudioReverbFilter_Get_Custom_PropRoomHF) \
    ENTRY("KorvaEngine.AudioReverbFilter::set_roomHF", AudioReverbFilter_Set_Custom_PropRoomHF) \
    ENTRY("KorvaEngine.AudioReverbFilter::get_roomRolloff", AudioReverbFilter_Get_Custom_PropRoomRolloff) \
    ENTRY("KorvaEngine.AudioReverbFilter::set_roomRolloff", AudioReverbFilter_Set_Custom_PropRoomRolloff) \
    ENTRY("KorvaEngine.AudioReverbFilter::get_decayTime", AudioReverbFilter_Get_Custom_PropDecayTime) \
    ENTRY("KorvaEngine.AudioReverbFilter::set_decayTime", AudioReverbFilter_Set_Custom_PropDecayTime) \
    ENTRY("KorvaEngine.AudioReverbFilter::get_decayHFRatio", AudioReverbFilter_Get_Custom_PropDecayHFRatio) \
    ENTRY("KorvaEngine.AudioReverbFilter::set_decayHFRatio", AudioReverbFilter_Set_Custom_PropDecayHFRatio) \
    ENTRY("KorvaEngine.AudioReverbFilter::get_reflectionsLevel", AudioReverbFilter_Get_Custom_PropReflectionsLevel) \
    ENTRY("KorvaEngine.AudioReverbFilter::set_reflectionsLevel", AudioReverbFilter_Set_Custom_PropReflectionsLevel) \
    ENTRY("KorvaEngine.AudioReverbFilter::get_reflectionsDelay", AudioReverbFilter_Get_Custom_PropReflectionsDelay) \
    ENTRY("KorvaEngine.AudioReverbFilter::set_reflectionsDelay", AudioReverbFilter_Set_Custom_PropReflectionsDelay) \
    ENTRY("KorvaEngine.AudioReverbFilter::get_reverbLevel", AudioReverbFilter_Get_Custom_PropReverbLevel) \
    ENTRY("KorvaEngine.AudioReverbFilter::set_reverbLevel", AudioReverbFilter_Set_Custom_PropReverbLevel) \
    ENTRY("KorvaEngine.AudioReverbFilter::get_reverbDelay", AudioReverbFilter_Get_Custom_PropReverbDelay) \
    ENTRY("KorvaEngine.AudioReverbFilter::set_reverbDelay", AudioReverbFilter_Set_Custom_PropReverbDelay) \
    ENTRY("KorvaEngine.AudioReverbFilter::get_diffusion", AudioReverbFilter_Get_Custom_PropDiffusion) \
    ENTRY("KorvaEngine.AudioReverbFilter::set_diffusion", AudioReverbFilter_Set_Custom_PropDiffusion) \
    ENTRY("KorvaEngine.AudioReverbFilter::get_density", AudioReverbFilter_Get_Custom_PropDensity) \
    ENTRY("KorvaEngine.AudioReverbFilter::set_density", AudioReverbFilter_Set_Custom_PropDensity) \
    ENTRY("KorvaEngine.AudioReverbFilter::get_hfReference", AudioReverbFilter_Get_Custom_PropHfReference) \
    ENTRY("KorvaEngine.AudioReverbFilter::set_hfReference", AudioReverbFilter_Set_Custom_PropHfReference) \
    ENTRY("KorvaEngine.AudioReverbFilter::get_roomLF", AudioReverbFilter_Get_Custom_PropRoomLF) \
    ENTRY("KorvaEngine.AudioReverbFilter::set_roomLF", AudioReverbFilter_Set_Custom_PropRoomLF) \
    ENTRY("KorvaEngine.AudioReverbFilter::get_lFReference", AudioReverbFilter_Get_Custom_PropLFReference) \
    ENTRY("KorvaEngine.AudioReverbFilter::set_lFReference", AudioReverbFilter_Set_Custom_PropLFReference) \
    /* Microphone */ \
    ENTRY("KorvaEngine.Microphone::Start", Microphone_CUSTOM_Start) \
    ENTRY("KorvaEngine.Microphone::End", Microphone_CUSTOM_End) \
    ENTRY("KorvaEngine.Microphone::get_devices", Microphone_Get_Custom_PropDevices) \
    ENTRY("KorvaEngine.Microphone::IsRecording", Microphone_CUSTOM_IsRecording) \
    ENTRY("KorvaEngine.Microphone::GetPosition", Microphone_CUSTOM_GetPosition) \
    ENTRY("KorvaEngine.Microphone::GetDeviceCaps", Microphone_CUSTOM_GetDeviceCaps) \

// The list is one logical line held together by backslashes. The last entry ends in one too, so
// the blank line after it closes the macro and has to stay; without it, whatever follows would be
// pulled into the list. A blank line in the middle would end the list early and leave the
// remaining entries as stray code. A note inside a list has to use the block comment form, as the
// class headings in the audio list do, because a line comment ending in a backslash would swallow
// the next entry. Of the movie members, loop is the one with a setter.
#define MOVIE_TEXTURE_BINDINGS(ENTRY) \
    ENTRY("KorvaEngine.MovieTexture::INTERNAL_CALL_Play", MovieTexture_CUSTOM_INTERNAL_CALL_Play) \
    ENTRY("KorvaEngine.MovieTexture::INTERNAL_CALL_Stop", MovieTexture_CUSTOM_INTERNAL_CALL_Stop) \
    ENTRY("KorvaEngine.MovieTexture::INTERNAL_CALL_Pause", MovieTexture_CUSTOM_INTERNAL_CALL_Pause) \
    ENTRY("KorvaEngine.MovieTexture::get_audioClip", MovieTexture_Get_Custom_PropAudioClip) \
    ENTRY("KorvaEngine.MovieTexture::get_loop", MovieTexture_Get_Custom_PropLoop) \
    ENTRY("KorvaEngine.MovieTexture::set_loop", MovieTexture_Set_Custom_PropLoop) \
    ENTRY("KorvaEngine.MovieTexture::get_isPlaying", MovieTexture_Get_Custom_PropIsPlaying) \
    ENTRY("KorvaEngine.MovieTexture::get_isReadyToPlay", MovieTexture_Get_Custom_PropIsReadyToPlay) \
    ENTRY("KorvaEngine.MovieTexture::get_duration", MovieTexture_Get_Custom_PropDuration) \

// Keeps the first half of a pair and drops the second, so the first audio entry becomes the string
// "KorvaEngine.AudioSettings::get_driverCaps" followed by a comma. Mono finds an internal call by
// comparing this text, so spelling and case count: AudioReverbZone registers HFReference, while
// AudioReverbFilter registers hfReference and lFReference. Making them uniform here alone would
// break the match with the script member. An INTERNAL_CALL_ prefix is likewise part of the
// registered name. The compiler sees a plain string and cannot notice a typing error in it.
#define BINDING_NAME(name, function) name,
// Keeps the second half of a pair, so the first audio entry becomes the address of
// AudioSettings_Get_Custom_PropDriverCaps followed by a comma. The cast gives functions of
// different signatures one common element type, which lets them share an array. It also discards
// the signature: the compiler checks that the function is declared, but not that its parameters
// and return type agree with the script declaration, so those two must be changed together. A
// function listed here cannot be overloaded, since the cast gives the compiler no means of
// choosing one. The comma after the last entry is allowed in an initializer.
#define BINDING_FUNCTION(name, function) reinterpret_cast<const void*>(&function),

// Sized by their lists: a list of another length than the header's count does not compile.
const char* const s_AudioBindings_IcallNames[] = { AUDIO_BINDINGS(BINDING_NAME) };
// Expands the same list as the name array, so a given index means the same member in both.
// AudioSettings fills slots 0 to 7, which puts AudioClip::get_length at 8 in each array, and
// Microphone::Start comes at 186 after the eleven classes before it, with the last slot at 191.
// Inserting an entry shifts all later slots in both arrays at once, so the order of entries may
// change freely, provided that no code relies on a fixed index. The array is static because it is
// used only within this source file.
static const void* const s_AudioBindings_IcallFuncs[] = { AUDIO_BINDINGS(BINDING_FUNCTION) };
// Unlike the address arrays, the name arrays are not marked static. A const array at namespace
// scope is still local to its source file by default in C++, and it is an earlier extern
// declaration that makes it visible to others, so the include of the header matters for linkage as
// well as for the length check. The list has 9 entries, in slots 0 to 8; adding a tenth makes the
// array 10 long, and the header's count has to move from 9 to 10 in the same edit.
const char* const s_MovieTextureBindings_IcallNames[] = { MOVIE_TEXTURE_BINDINGS(BINDING_NAME) };
// Has to be built from the movie list, the same one as the names just above. There, get_loop is
// entry 4 and set_loop entry 5, and these slots hold MovieTexture_Get_Custom_PropLoop and
// MovieTexture_Set_Custom_PropLoop. The length of this array follows from the initializer alone;
// what keeps it equal to that of the names is the shared list, so entries should not be added to
// either array by hand. Both the slots and what they point to are const, so a function cannot be
// swapped at run time through this table.
static const void* const s_MovieTextureBindings_IcallFuncs[] = { MOVIE_TEXTURE_BINDINGS(BINDING_FUNCTION) };

// Offers the audio table, microphone members included, for registration. Nothing in this file
// calls it, and defining the tables registers nothing by itself, so start-up code has to call it
// before a script first uses one of these members; Mono cannot bind an internal call whose name it
// has not been given. It takes no arguments, returns nothing and reports no result, so a caller
// learns nothing here about how registration went. Movie texture members are not covered and need
// their own call.
void ExportAudioBindings()
{
    // Names go first and addresses second, and both have to come from the same list, since only
    // then does a slot describe one member in each array. Audio names beside movie functions would
    // set 192 names against 9 addresses. No count is passed, so there is no number here to update
    // when the list grows. The arrays are passed directly under their own names; storing one in a
    // pointer variable first would drop its length from the type.
    AddInternalCalls(s_AudioBindings_IcallNames, s_AudioBindings_IcallFuncs);
}

// Kept apart from the audio export, so a program can register one group without the other. Neither
// function calls the other or depends on it having run, which leaves their relative order free as
// far as this file goes. The movie functions are still compiled and linked with the audio ones,
// because the tables take the address of every listed function whether or not this export is ever
// called. A listed function that is declared but defined nowhere therefore shows up as a link
// error, not as a failure in a script.
void ExportMovieTextureBindings()
{
    // Passes the 9 movie names with their 9 functions, entry 0 being INTERNAL_CALL_Play and entry
    // 8 get_duration. The arrays have static lifetime, so the pointers handed over stay valid
    // until the program ends, even if the receiver keeps them instead of copying the strings.
    // Tables built as local variables in this function would not give that guarantee.
    AddInternalCalls(s_MovieTextureBindings_IcallNames, s_MovieTextureBindings_IcallFuncs);
}
