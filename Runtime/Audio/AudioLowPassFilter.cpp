// AudioLowPassFilter's defaults, ranges, unit parameters and its level curve: the one default key
// of an empty curve, and the rescale of curves stored in distance.
#include "Runtime/Audio/AudioLowPassFilter.h"

#include <algorithm>

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioLowPassFilter::AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_CutoffFrequency(5000.0f)
    , m_LowpassResonanceQ(1.0f)
    , m_RescaleCurveOnAwake(false)
{
    m_DSPType = FMOD_DSP_TYPE_LOWPASS;
    m_LowpassLevelCustomCurve.AddKey(KeyframeFloat(0.0f, 1.0f - m_CutoffFrequency / 22000.0f));
}

void AudioLowPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_LowpassResonanceQ = 1.0f;
    m_RescaleCurveOnAwake = false;
    m_LowpassLevelCustomCurve.RemoveKeys(0, m_LowpassLevelCustomCurve.GetKeyCount());
    CheckConsistency();
}

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_CutoffFrequency = std::clamp(m_CutoffFrequency, 10.0f, 22000.0f);
    m_LowpassResonanceQ = std::clamp(m_LowpassResonanceQ, 1.0f, 10.0f);
    // An empty curve holds the stored cutoff as its level.
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
        m_LowpassLevelCustomCurve.AddKey(KeyframeFloat(0.0f, 1.0f - m_CutoffFrequency / 22000.0f));
}

void AudioLowPassFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!m_RescaleCurveOnAwake)
        return;
    Korva::GameObject* gameObject = GetGameObjectPtr();
    AudioSource* source = gameObject != nullptr ? static_cast<AudioSource*>(gameObject->QueryComponentImplementation(kAudioSourceClassID)) : nullptr;
    if (source == nullptr || !(source->GetMaxDistance() > 0.0f))
        return;
    ScaleCurveTime(m_LowpassLevelCustomCurve, 1.0f / source->GetMaxDistance());
    // Once in the new measure, later awakes leave the curve as it is.
    m_RescaleCurveOnAwake = false;
}

void AudioLowPassFilter::Update()
{
    SetDSPParameter(0, m_CutoffFrequency);
    SetDSPParameter(1, m_LowpassResonanceQ);
}

IMPLEMENT_CLASS(AudioLowPassFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioLowPassFilter)

IMPLEMENT_REGISTER_CLASS(AudioLowPassFilter, nullptr, nullptr, nullptr)
