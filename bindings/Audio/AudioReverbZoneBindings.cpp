// The internal calls of KorvaEngine.AudioReverbZone: the radii, the preset and the zone's own
// parameters. A parameter is stored as given, then the zone clamps all of them to their ranges
// and hands them to its kit reverb, so a value out of range reads back clamped.
#include "bindings/Audio/AudioBindingFunctions.h"

#include "Runtime/Audio/AudioReverbZone.h"

AUDIO_BINDING_PROPERTY(AudioReverbZone, MinDistance, "minDistance", float, GetMinDistance, SetMinDistance)
AUDIO_BINDING_PROPERTY(AudioReverbZone, MaxDistance, "maxDistance", float, GetMaxDistance, SetMaxDistance)
// Numbers outside the preset table, negative ones too, keep the zone's own values.
AUDIO_BINDING_PROPERTY(AudioReverbZone, ReverbPreset, "reverbPreset", int, GetReverbPreset, SetReverbPreset)
AUDIO_BINDING_PROPERTY(AudioReverbZone, Room, "room", int, GetRoom, SetRoom)
AUDIO_BINDING_PROPERTY(AudioReverbZone, RoomHF, "roomHF", int, GetRoomHF, SetRoomHF)
AUDIO_BINDING_PROPERTY(AudioReverbZone, RoomLF, "roomLF", int, GetRoomLF, SetRoomLF)
AUDIO_BINDING_PROPERTY(AudioReverbZone, DecayTime, "decayTime", float, GetDecayTime, SetDecayTime)
AUDIO_BINDING_PROPERTY(AudioReverbZone, DecayHFRatio, "decayHFRatio", float, GetDecayHFRatio, SetDecayHFRatio)
AUDIO_BINDING_PROPERTY(AudioReverbZone, Reflections, "reflections", int, GetReflections, SetReflections)
AUDIO_BINDING_PROPERTY(AudioReverbZone, ReflectionsDelay, "reflectionsDelay", float, GetReflectionsDelay, SetReflectionsDelay)
AUDIO_BINDING_PROPERTY(AudioReverbZone, Reverb, "reverb", int, GetReverb, SetReverb)
AUDIO_BINDING_PROPERTY(AudioReverbZone, ReverbDelay, "reverbDelay", float, GetReverbDelay, SetReverbDelay)
AUDIO_BINDING_PROPERTY(AudioReverbZone, HFReference, "HFReference", float, GetHFReference, SetHFReference)
AUDIO_BINDING_PROPERTY(AudioReverbZone, LFReference, "LFReference", float, GetLFReference, SetLFReference)
AUDIO_BINDING_PROPERTY(AudioReverbZone, RoomRolloffFactor, "roomRolloffFactor", float, GetRoomRolloffFactor, SetRoomRolloffFactor)
AUDIO_BINDING_PROPERTY(AudioReverbZone, Diffusion, "diffusion", float, GetDiffusion, SetDiffusion)
AUDIO_BINDING_PROPERTY(AudioReverbZone, Density, "density", float, GetDensity, SetDensity)
