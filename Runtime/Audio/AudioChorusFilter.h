// AudioChorusFilter: the engine class with class ID 166, derived from AudioFilter: a chorus of a
// dry mix and three wet taps around a modulated delay.
#pragma once

#include "Runtime/Audio/AudioFilter.h"

class AudioChorusFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioChorusFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioChorusFilter(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    // Scripts' setters: the value as given, then the unit.
    float GetDryMix() const { return m_DryMix; }
    void SetDryMix(float value) { m_DryMix = value; Update(); }
    float GetWetMix1() const { return m_WetMix1; }
    void SetWetMix1(float value) { m_WetMix1 = value; Update(); }
    float GetWetMix2() const { return m_WetMix2; }
    void SetWetMix2(float value) { m_WetMix2 = value; Update(); }
    float GetWetMix3() const { return m_WetMix3; }
    void SetWetMix3(float value) { m_WetMix3 = value; Update(); }
    // Milliseconds.
    float GetDelay() const { return m_Delay; }
    void SetDelay(float value) { m_Delay = value; Update(); }
    // Hertz.
    float GetRate() const { return m_Rate; }
    void SetRate(float value) { m_Rate = value; Update(); }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float value) { m_Depth = value; Update(); }

private:
    float m_DryMix;
    float m_WetMix1;
    float m_WetMix2;
    float m_WetMix3;
    float m_Delay;
    float m_Rate;
    float m_Depth;
};

template<class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}
