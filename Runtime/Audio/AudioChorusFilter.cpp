// AudioChorusFilter's defaults, ranges and unit parameters (the feedback, parameter 7, keeps the
// kit's default).
#include "Runtime/Audio/AudioChorusFilter.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

// Holds the settings of a chorus and pushes them to the sound unit as parameters 0 to 6. The
// constructor and Reset give the same defaults, and CheckConsistency brings the values into range.
// Update sends all seven at once, so a change of one setting repeats the others.
AudioChorusFilter::AudioChorusFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_DryMix(0.5f)
    , m_WetMix1(0.5f)
    , m_WetMix2(0.5f)
    , m_WetMix3(0.5f)
    , m_Delay(40.0f)
    , m_Rate(0.8f)
    , m_Depth(0.03f)
{
    m_DSPType = FMOD_DSP_TYPE_CHORUS;
}

void AudioChorusFilter::Reset()
{
    Super::Reset();
    // These repeat the constructor's values; a default changed in one place has to change in the
    // other.
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DryMix = std::clamp(m_DryMix, 0.0f, 1.0f);
    m_WetMix1 = std::clamp(m_WetMix1, 0.0f, 1.0f);
    m_WetMix2 = std::clamp(m_WetMix2, 0.0f, 1.0f);
    m_WetMix3 = std::clamp(m_WetMix3, 0.0f, 1.0f);
    // The delay is the one setting whose lower bound is not 0: a stored 0 becomes 0.1, and 250
    // becomes 100.
    m_Delay = std::clamp(m_Delay, 0.1f, 100.0f);
    m_Rate = std::clamp(m_Rate, 0.0f, 20.0f);
    m_Depth = std::clamp(m_Depth, 0.0f, 1.0f);
}

void AudioChorusFilter::Update()
{
    SetDSPParameter(0, m_DryMix);
    SetDSPParameter(1, m_WetMix1);
    SetDSPParameter(2, m_WetMix2);
    SetDSPParameter(3, m_WetMix3);
    SetDSPParameter(4, m_Delay);
    SetDSPParameter(5, m_Rate);
    SetDSPParameter(6, m_Depth);
}

IMPLEMENT_CLASS(AudioChorusFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioChorusFilter)

IMPLEMENT_REGISTER_CLASS(AudioChorusFilter, nullptr, nullptr, nullptr)
