// AudioFilter's unit: made on first demand on the audio manager's kit, bypassed while the filter
// is off, released with the filter or before the kit closes.
#include "Runtime/Audio/AudioFilter.h"

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

// Ties one kit unit to the component: GetDSP or AddToManager makes it, enabling and disabling
// switch its bypass, and Cleanup releases it. A null handle means there is no unit, and settings
// then stay in the subclass's fields until its Update sends them.
AudioFilter::AudioFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_DSPType(0)
    , m_DSPHandle(nullptr)
{
}

AudioFilter::~AudioFilter()
{
    Cleanup();
}

bool AudioFilter::CreateDSP()
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr || system->createDSPByType((FMOD_DSP_TYPE)m_DSPType, &m_DSPHandle) != FMOD_OK)
    {
        // Null after a failure, so the next request tries again.
        m_DSPHandle = nullptr;
        return false;
    }
    // Only the bypass is set: a high-pass stored at 800 still has the kit's 5000 until Update
    // runs.
    m_DSPHandle->setBypass(!GetEnabled());
    return true;
}

FMOD::DSP* AudioFilter::GetDSP()
{
    if (m_DSPHandle == nullptr && m_DSPType != FMOD_DSP_TYPE_FORCEINT)
        CreateDSP();
    return m_DSPHandle;
}

void AudioFilter::Cleanup()
{
    if (m_DSPHandle != nullptr)
        m_DSPHandle->release();
    // Cleared so that a second Cleanup releases nothing.
    m_DSPHandle = nullptr;
}

void AudioFilter::AddToManager()
{
    if (m_DSPHandle == nullptr && m_DSPType != FMOD_DSP_TYPE_FORCEINT)
        CreateDSP();
    // Settings go in before the bypass is lifted, so the unit doesn't start on stale values.
    Update();
    if (m_DSPHandle != nullptr)
        m_DSPHandle->setBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    if (m_DSPHandle != nullptr)
        m_DSPHandle->setBypass(true);
}

void AudioFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Update();
}

void AudioFilter::SetDSPParameter(int index, float value)
{
    if (m_DSPHandle != nullptr)
        m_DSPHandle->setParameter(index, value);
}

IMPLEMENT_ABSTRACT_CLASS(AudioFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioFilter)

IMPLEMENT_REGISTER_CLASS(AudioFilter, nullptr, nullptr, nullptr)
