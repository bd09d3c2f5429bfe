// The internal calls of the six built-in filters. A setter stores the value as given and the
// filter pushes all its settings to its kit unit, when it has one; the reverb filter first copies
// its selected preset over the values the preset drives, which therefore read back as the
// preset's. The echo's delay is whole milliseconds at the script side too; the chorus has no
// feedback, whose pair is kept for old scripts and looks at no filter.
#include "bindings/Audio/AudioBindingFunctions.h"

#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioReverbFilter.h"

AUDIO_BINDING_PROPERTY(AudioLowPassFilter, CutoffFrequency, "cutoffFrequency", float, GetCutoffFrequency, SetCutoffFrequency)
AUDIO_BINDING_PROPERTY(AudioLowPassFilter, LowpassResonaceQ, "lowpassResonaceQ", float, GetLowpassResonanceQ, SetLowpassResonanceQ)
AUDIO_BINDING_PROPERTY(AudioHighPassFilter, CutoffFrequency, "cutoffFrequency", float, GetCutoffFrequency, SetCutoffFrequency)
AUDIO_BINDING_PROPERTY(AudioHighPassFilter, HighpassResonaceQ, "highpassResonaceQ", float, GetHighpassResonanceQ, SetHighpassResonanceQ)
AUDIO_BINDING_PROPERTY(AudioDistortionFilter, DistortionLevel, "distortionLevel", float, GetDistortionLevel, SetDistortionLevel)

float AudioEchoFilter_Get_Custom_PropDelay(ReadOnlyScriptingObjectOfType<AudioEchoFilter> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_delay");
    return (float)self->GetDelay();
}

// Truncated toward zero; a negative or NaN delay is 0 and one past the field's range its largest
// value, where a plain conversion would be undefined.
void AudioEchoFilter_Set_Custom_PropDelay(ReadOnlyScriptingObjectOfType<AudioEchoFilter> self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_delay");
    unsigned int delay = 0;
    if (value >= 4294967295.0f)
        delay = 4294967295u;
    else if (value > 0.0f)
        delay = (unsigned int)value;
    self->SetDelay(delay);
}

AUDIO_BINDING_PROPERTY(AudioEchoFilter, DecayRatio, "decayRatio", float, GetDecayRatio, SetDecayRatio)
AUDIO_BINDING_PROPERTY(AudioEchoFilter, DryMix, "dryMix", float, GetDryMix, SetDryMix)
AUDIO_BINDING_PROPERTY(AudioEchoFilter, WetMix, "wetMix", float, GetWetMix, SetWetMix)

AUDIO_BINDING_PROPERTY(AudioChorusFilter, DryMix, "dryMix", float, GetDryMix, SetDryMix)
AUDIO_BINDING_PROPERTY(AudioChorusFilter, WetMix1, "wetMix1", float, GetWetMix1, SetWetMix1)
AUDIO_BINDING_PROPERTY(AudioChorusFilter, WetMix2, "wetMix2", float, GetWetMix2, SetWetMix2)
AUDIO_BINDING_PROPERTY(AudioChorusFilter, WetMix3, "wetMix3", float, GetWetMix3, SetWetMix3)
AUDIO_BINDING_PROPERTY(AudioChorusFilter, Delay, "delay", float, GetDelay, SetDelay)
AUDIO_BINDING_PROPERTY(AudioChorusFilter, Rate, "rate", float, GetRate, SetRate)
AUDIO_BINDING_PROPERTY(AudioChorusFilter, Depth, "depth", float, GetDepth, SetDepth)

float AudioChorusFilter_Get_Custom_PropFeedback(ReadOnlyScriptingObjectOfType<AudioChorusFilter>)
{
    SCRIPTINGAPI_THREAD_CHECK("get_feedback");
    return 0.0f;
}

void AudioChorusFilter_Set_Custom_PropFeedback(ReadOnlyScriptingObjectOfType<AudioChorusFilter>, float)
{
    SCRIPTINGAPI_THREAD_CHECK("set_feedback");
}

// Numbers outside the preset table, negative ones too, keep the filter's own values.
AUDIO_BINDING_PROPERTY(AudioReverbFilter, ReverbPreset, "reverbPreset", int, GetReverbPreset, SetReverbPreset)
AUDIO_BINDING_PROPERTY(AudioReverbFilter, DryLevel, "dryLevel", float, GetDryLevel, SetDryLevel)
AUDIO_BINDING_PROPERTY(AudioReverbFilter, Room, "room", float, GetRoom, SetRoom)
AUDIO_BINDING_PROPERTY(AudioReverbFilter, RoomHF, "roomHF", float, GetRoomHF, SetRoomHF)
AUDIO_BINDING_PROPERTY(AudioReverbFilter, RoomRolloff, "roomRolloff", float, GetRoomRolloff, SetRoomRolloff)
AUDIO_BINDING_PROPERTY(AudioReverbFilter, DecayTime, "decayTime", float, GetDecayTime, SetDecayTime)
AUDIO_BINDING_PROPERTY(AudioReverbFilter, DecayHFRatio, "decayHFRatio", float, GetDecayHFRatio, SetDecayHFRatio)
AUDIO_BINDING_PROPERTY(AudioReverbFilter, ReflectionsLevel, "reflectionsLevel", float, GetReflectionsLevel, SetReflectionsLevel)
AUDIO_BINDING_PROPERTY(AudioReverbFilter, ReflectionsDelay, "reflectionsDelay", float, GetReflectionsDelay, SetReflectionsDelay)
AUDIO_BINDING_PROPERTY(AudioReverbFilter, ReverbLevel, "reverbLevel", float, GetReverbLevel, SetReverbLevel)
AUDIO_BINDING_PROPERTY(AudioReverbFilter, ReverbDelay, "reverbDelay", float, GetReverbDelay, SetReverbDelay)
AUDIO_BINDING_PROPERTY(AudioReverbFilter, Diffusion, "diffusion", float, GetDiffusion, SetDiffusion)
AUDIO_BINDING_PROPERTY(AudioReverbFilter, Density, "density", float, GetDensity, SetDensity)
AUDIO_BINDING_PROPERTY(AudioReverbFilter, HfReference, "hfReference", float, GetHFReference, SetHFReference)
AUDIO_BINDING_PROPERTY(AudioReverbFilter, RoomLF, "roomLF", float, GetRoomLF, SetRoomLF)
AUDIO_BINDING_PROPERTY(AudioReverbFilter, LFReference, "lFReference", float, GetLFReference, SetLFReference)
