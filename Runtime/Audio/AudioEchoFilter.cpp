// AudioEchoFilter's defaults, ranges and unit parameters (the unit's channel limit, parameter 2,
// is never written).
#include "Runtime/Audio/AudioEchoFilter.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioEchoFilter::AudioEchoFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Delay(500)
    , m_DecayRatio(0.5f)
    , m_DryMix(1.0f)
    , m_WetMix(1.0f)
{
    m_DSPType = FMOD_DSP_TYPE_ECHO;
}

void AudioEchoFilter::Reset()
{
    Super::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_DryMix = 1.0f;
    m_WetMix = 1.0f;
}

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // Compared as signed: a stored value past 2^31 reads negative and becomes the least delay.
    m_Delay = (unsigned int)std::clamp((int)m_Delay, 10, 5000);
    m_DecayRatio = std::clamp(m_DecayRatio, 0.0f, 1.0f);
    m_DryMix = std::clamp(m_DryMix, 0.0f, 1.0f);
    m_WetMix = std::clamp(m_WetMix, 0.0f, 1.0f);
}

void AudioEchoFilter::Update()
{
    SetDSPParameter(0, (float)m_Delay);
    SetDSPParameter(1, m_DecayRatio);
    SetDSPParameter(3, m_DryMix);
    SetDSPParameter(4, m_WetMix);
}

IMPLEMENT_CLASS(AudioEchoFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioEchoFilter)

IMPLEMENT_REGISTER_CLASS(AudioEchoFilter, nullptr, nullptr, nullptr)
