// AudioReverbFilter's defaults, ranges, its preset copy and the fourteen unit parameters.
#include "Runtime/Audio/AudioReverbFilter.h"

#include <algorithm>

#include "Runtime/Audio/ReverbPresets.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AudioReverbFilter::AudioReverbFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
    // Selects the kit's SFX reverb unit. Update sends its values by position, so the type chosen
    // here and the order of the array there belong together.
    m_DSPType = FMOD_DSP_TYPE_SFXREVERB;
    SetDefaults();
}

void AudioReverbFilter::Reset()
{
    Super::Reset();
    SetDefaults();
}

// Shared by the constructor and Reset. The fields have no initialisers in the class, so one added
// there needs a value here too, or it starts out indeterminate.
void AudioReverbFilter::SetDefaults()
{
    m_DryLevel = 0.0f;
    m_Room = 0.0f;
    m_RoomHF = 0.0f;
    m_RoomRolloff = 10.0f;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    // The bottom of the range, -10000 millibels or -100 dB, which in effect turns the early
    // reflections off.
    m_ReflectionsLevel = -10000.0f;
    m_ReflectionsDelay = 0.0f;
    m_ReverbLevel = 0.0f;
    m_ReverbDelay = 0.04f;
    m_Diffusion = 100.0f;
    m_Density = 100.0f;
    m_HFReference = 5000.0f;
    m_RoomLF = 0.0f;
    m_LFReference = 250.0f;
    m_ReverbPreset = 27;
}

// Pulls out-of-range values to the nearest limit: a room of 500 becomes 0 and one of -20000
// becomes -10000. The preset number needs no limit, as one without a table row selects the stored
// fields.
void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DryLevel = std::clamp(m_DryLevel, -10000.0f, 0.0f);
    m_Room = std::clamp(m_Room, -10000.0f, 0.0f);
    m_RoomHF = std::clamp(m_RoomHF, -10000.0f, 0.0f);
    // The roll-off reaches no unit parameter; the zone's range for it keeps the default 10.
    m_RoomRolloff = std::clamp(m_RoomRolloff, 0.0f, 10.0f);
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_ReflectionsLevel = std::clamp(m_ReflectionsLevel, -10000.0f, 1000.0f);
    m_ReverbLevel = std::clamp(m_ReverbLevel, -10000.0f, 2000.0f);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
    m_HFReference = std::clamp(m_HFReference, 20.0f, 20000.0f);
    m_RoomLF = std::clamp(m_RoomLF, -10000.0f, 0.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 10000.0f);
}

void AudioReverbFilter::ChangeProperties()
{
    // Without a row the fields stay as they are. Moving from preset 5 to 27 therefore keeps preset
    // 5's values as the starting point for the user's own.
    const FMOD_REVERB_PROPERTIES* row = GetReverbPresetRow(m_ReverbPreset);
    if (row == nullptr)
        return;
    // The table holds the levels as whole millibels and the filter as floats, hence the casts.
    m_Room = (float)row->Room;
    m_RoomHF = (float)row->RoomHF;
    m_DecayTime = row->DecayTime;
    m_DecayHFRatio = row->DecayHFRatio;
    m_ReflectionsLevel = (float)row->Reflections;
    m_ReverbLevel = (float)row->Reverb;
    m_ReverbDelay = row->ReverbDelay;
    m_Diffusion = row->Diffusion;
    m_Density = row->Density;
    m_HFReference = row->HFReference;
    m_RoomLF = (float)row->RoomLF;
    m_LFReference = row->LFReference;
}

void AudioReverbFilter::SetReverbPreset(int preset)
{
    m_ReverbPreset = preset;
    ChangeProperties();
    Update();
}

void AudioReverbFilter::Update()
{
    // While a preset is selected its values come back at every update.
    ChangeProperties();
    // A value's position is its parameter number in the kit's SFX reverb: 0 is the dry level, 3
    // the decay time, 13 the low-frequency reference. Inserting or swapping an entry would send
    // values to the wrong parameters. It is filled after ChangeProperties so that it picks up the
    // preset's values.
    const float parameters[] = { m_DryLevel, m_Room, m_RoomHF, m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay,
        m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density, m_HFReference, m_RoomLF, m_LFReference };
    // The count follows from the array, 14 floats giving indices 0 to 13.
    for (int index = 0; index < (int)(sizeof(parameters) / sizeof(parameters[0])); ++index)
        SetDSPParameter(index, parameters[index]);
}

IMPLEMENT_CLASS(AudioReverbFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbFilter)

IMPLEMENT_REGISTER_CLASS(AudioReverbFilter, nullptr, nullptr, nullptr)
