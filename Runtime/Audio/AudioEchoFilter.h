// AudioEchoFilter: the engine class with class ID 168, derived from AudioFilter: an echo of a
// delay in milliseconds, each repeat the decay ratio of the one before. The stored order puts
// the wet mix before the dry mix.
#pragma once

#include <cstdint>

#include "Runtime/Audio/AudioFilter.h"

class AudioEchoFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioEchoFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioEchoFilter(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    unsigned int GetDelay() const { return m_Delay; }
    void SetDelay(unsigned int value) { m_Delay = value; Update(); }
    float GetDecayRatio() const { return m_DecayRatio; }
    void SetDecayRatio(float value) { m_DecayRatio = value; Update(); }
    float GetDryMix() const { return m_DryMix; }
    void SetDryMix(float value) { m_DryMix = value; Update(); }
    float GetWetMix() const { return m_WetMix; }
    void SetWetMix(float value) { m_WetMix = value; Update(); }

private:
    unsigned int m_Delay;
    float m_DecayRatio;
    float m_DryMix;
    float m_WetMix;
};

template<class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}
