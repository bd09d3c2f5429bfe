// AudioLowPassFilter: the engine class with class ID 169, derived from AudioFilter: a resonant
// low-pass of a cutoff in hertz and a resonance as the filter's quality. Its level curve over the
// distance to the listener (divided by the source's maximum distance; 0 open, 1 closed) lets the
// audio source on the game object drive the cutoff. Stored version 3; data of version 2 and older
// measured the curve in distance and is rescaled once on awake.
#pragma once

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Math/AnimationCurve.h"

class AudioLowPassFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioLowPassFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    // The value as given (the source's distance cutoff, a script's), then the unit.
    void SetCutoffFrequency(float frequency) { m_CutoffFrequency = frequency; Update(); }
    float GetLowpassResonanceQ() const { return m_LowpassResonanceQ; }
    void SetLowpassResonanceQ(float value) { m_LowpassResonanceQ = value; Update(); }
    AnimationCurve& GetCustomLowpassLevelCurve() { return m_LowpassLevelCustomCurve; }
    const AnimationCurve& GetCustomLowpassLevelCurve() const { return m_LowpassLevelCustomCurve; }

private:
    AnimationCurve m_LowpassLevelCustomCurve;
    float m_CutoffFrequency;
    float m_LowpassResonanceQ;
    // Set by the tolerant reader for data of version 2 and older.
    bool m_RescaleCurveOnAwake;
};

template<class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
    if (transfer.IsVersionSmallerOrEqual(2))
        m_RescaleCurveOnAwake = true;
}
