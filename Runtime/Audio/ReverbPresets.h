// ReverbPresets: the kit's 27 reverb characters, row n for preset n (row 0 is no reverb, rows 1
// to 26 the standard environments from generic to psychotic). The reverb zone and the reverb
// filter share them; any other preset number, negative ones too, means the component's own
// stored values.
#pragma once

#include "External/AudioKit/AudioKitTypes.h"

enum { kReverbPresetCount = 27 };

extern const FMOD_REVERB_PROPERTIES ReverbPresets[kReverbPresetCount];

// The row of a preset number, or null for the user-defined numbers.
const FMOD_REVERB_PROPERTIES* GetReverbPresetRow(int preset);
