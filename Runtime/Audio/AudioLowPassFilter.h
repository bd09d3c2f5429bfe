// AudioLowPassFilter: the engine class with class ID 169, derived from AudioFilter. What is here is
// what audio sources drive by distance: the cutoff frequency and the level curve over distance.
#pragma once

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Math/AnimationCurve.h"

class AudioLowPassFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioLowPassFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode);

    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    void SetCutoffFrequency(float frequency) { m_CutoffFrequency = frequency; }
    // The level over distance divided by the source's maximum distance: 0 open, 1 closed.
    AnimationCurve& GetCustomLowpassLevelCurve() { return m_LowpassLevelCustomCurve; }
    const AnimationCurve& GetCustomLowpassLevelCurve() const { return m_LowpassLevelCustomCurve; }
    // Hands the settings to the filter's unit.
    void Update() override;

private:
    float m_CutoffFrequency;
    AnimationCurve m_LowpassLevelCustomCurve;
};

template<class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
