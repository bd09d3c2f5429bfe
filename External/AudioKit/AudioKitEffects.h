// The sound processing of the kit's typed DSP units and reverbs: resonant low-pass and high-pass
// biquads, an echo line with feedback, a three-tap chorus, a soft clipper and the SFX reverb
// (early reflections and a feedback-delay-network tail), which the 3D reverbs share. Each effect
// is made and sized for a rate and a channel count off the mixer thread; Process runs on the
// mixer with the unit's parameters as they stand, clamps them into what the effect can play and
// never allocates.
#pragma once

#include <cstdint>

#include "External/AudioKit/AudioKitTypes.h"

namespace AudioKit
{
enum { kMaxEffectChannels = 8 };

// y = b0 x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2], normalised by a0.
struct BiquadCoefficients
{
    float b0, b1, b2, a1, a2;
};

// The second-order low-pass and high-pass of the given cutoff and quality (the unit's
// resonance); the values are clamped into what the rate can carry.
BiquadCoefficients LowPassCoefficients(float cutoff, float q, float rate);
BiquadCoefficients HighPassCoefficients(float cutoff, float q, float rate);

class Effect
{
public:
    virtual ~Effect() = default;
    // Sizes the effect's lines for the rate and channel count; false when there is no memory.
    virtual bool Prepare(int rate, int channels) = 0;
    // Processes the interleaved block in place; channels past the prepared count pass through.
    virtual void Process(const float* parameters, float* buffer, uint32_t frames, int channels) = 0;
};

// The effect of a unit type, or null for a type whose sound passes unchanged.
Effect* CreateEffect(FMOD_DSP_TYPE type);
void DestroyEffect(Effect* effect);

enum SfxReverbParameter
{
    kSfxDryLevel,
    kSfxRoom,
    kSfxRoomHF,
    kSfxDecayTime,
    kSfxDecayHFRatio,
    kSfxReflectionsLevel,
    kSfxReflectionsDelay,
    kSfxReverbLevel,
    kSfxReverbDelay,
    kSfxDiffusion,
    kSfxDensity,
    kSfxHFReference,
    kSfxRoomLF,
    kSfxLFReference,
    kSfxParameterCount
};

// A 3D reverb's properties as the parameters of the SFX reverb, wet only.
void ReverbPropertiesToSfxParameters(const FMOD_REVERB_PROPERTIES& properties, float* parameters);
}
