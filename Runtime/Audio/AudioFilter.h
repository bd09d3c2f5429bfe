// AudioFilter: the abstract engine class with class ID 181, derived from Behaviour, of the six
// built-in filter components. Each owns one typed DSP unit of the audio kit, made on first
// demand; the filter keeps the settings, writes them into the unit's parameters and leaves the
// processing to the kit. The audio source and the listener of the game object put the units into
// their chains; a disabled filter keeps its unit there, bypassed.
#pragma once

#include "External/AudioKit/AudioKitTypes.h"
#include "Runtime/GameCode/Behaviour.h"

class AudioFilter : public Behaviour
{
    REGISTER_DERIVED_CLASS(AudioFilter, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioFilter(MemLabelId label, ObjectCreationMode mode);
    ~AudioFilter() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The filter's unit, made bypassed as the filter is disabled, with the kit's defaults; null
    // for a filter without a unit type or when the kit makes none.
    FMOD::DSP* GetDSP();
    // Releases the unit; the next GetDSP makes a new one.
    void Cleanup();

protected:
    // Writes one setting into the unit, when there is one.
    void SetDSPParameter(int index, float value);

    int m_DSPType;
    FMOD::DSP* m_DSPHandle;

private:
    bool CreateDSP();
};

template<class TransferFunction>
void AudioFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
