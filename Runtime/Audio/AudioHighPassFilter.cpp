// AudioHighPassFilter's defaults, ranges and unit parameters.
#include "Runtime/Audio/AudioHighPassFilter.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

// Holds a cutoff and a resonance for a high-pass unit, with defaults from the constructor and
// Reset, limits from CheckConsistency, and Update handing both values to the unit.
AudioHighPassFilter::AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_CutoffFrequency(5000.0f)
    , m_HighpassResonanceQ(1.0f)
{
    m_DSPType = FMOD_DSP_TYPE_HIGHPASS;
}

void AudioHighPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // The setters skip these limits; here a cutoff of 5 becomes 10 and one of 30000 becomes 22000.
    m_CutoffFrequency = std::clamp(m_CutoffFrequency, 10.0f, 22000.0f);
    m_HighpassResonanceQ = std::clamp(m_HighpassResonanceQ, 1.0f, 10.0f);
}

void AudioHighPassFilter::Update()
{
    SetDSPParameter(0, m_CutoffFrequency);
    SetDSPParameter(1, m_HighpassResonanceQ);
}

IMPLEMENT_CLASS(AudioHighPassFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioHighPassFilter)

IMPLEMENT_REGISTER_CLASS(AudioHighPassFilter, nullptr, nullptr, nullptr)
