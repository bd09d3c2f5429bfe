// AudioDistortionFilter's default, range and unit parameter.
#include "Runtime/Audio/AudioDistortionFilter.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

// Holds one level and sends it to parameter 0 of the unit that the base class makes and releases.
AudioDistortionFilter::AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_DistortionLevel(0.5f)
{
    // Must be set before the first GetDSP, since CreateDSP picks the unit by it.
    m_DSPType = FMOD_DSP_TYPE_DISTORTION;
}

void AudioDistortionFilter::Reset()
{
    Super::Reset();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // A stored 2.0 becomes 1.0 here; the unit sees it at the next Update.
    m_DistortionLevel = std::clamp(m_DistortionLevel, 0.0f, 1.0f);
}

void AudioDistortionFilter::Update()
{
    SetDSPParameter(0, m_DistortionLevel);
}

IMPLEMENT_CLASS(AudioDistortionFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioDistortionFilter)

IMPLEMENT_REGISTER_CLASS(AudioDistortionFilter, nullptr, nullptr, nullptr)
