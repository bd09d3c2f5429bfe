// AudioReverbFilter: the engine class with class ID 164, derived from AudioFilter: the kit's SFX
// reverb on the game object's sound. Levels are in millibels. A preset of 0 to 26 takes the
// preset's room, decay and level values at every update (the dry level, room roll-off and
// reflections delay stay the filter's own); preset 27, the default, or any other number plays
// the stored fields.
#pragma once

#include "Runtime/Audio/AudioFilter.h"

// The fields are the single source for the sound: each setter stores its value and calls Update,
// which sends all fourteen parameters again. Several changes in a row thus cost several full
// sends.
class AudioReverbFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioReverbFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioReverbFilter(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    // Limits the fields to their ranges. The setters below store what they are given, so a value
    // outside its range stays in the field until this runs.
    void CheckConsistency() override;
    // May change the fields as well as the unit, because it first copies the selected preset over
    // them.
    void Update() override;

    // Gives back the number as it was set, even one that has no row in the preset table.
    int GetReverbPreset() const { return m_ReverbPreset; }
    void SetReverbPreset(int preset);

    float GetDryLevel() const { return m_DryLevel; }
    // Dry level is not part of a preset's copy, so a value set here lasts whichever preset is
    // selected.
    void SetDryLevel(float value) { m_DryLevel = value; Update(); }
    float GetRoom() const { return m_Room; }
    // With a preset of 0 to 26 selected, the value does not last: Update copies the preset's room
    // back before sending. Setting -500 then reads back as the preset's room. The other setters
    // for values a preset covers behave the same, so select preset 27 first to change them.
    void SetRoom(float value) { m_Room = value; Update(); }
    float GetRoomHF() const { return m_RoomHF; }
    void SetRoomHF(float value) { m_RoomHF = value; Update(); }
    float GetRoomRolloff() const { return m_RoomRolloff; }
    // The roll-off is stored and saved, but it is not among the values Update sends, so a change
    // here makes no difference to the sound.
    void SetRoomRolloff(float value) { m_RoomRolloff = value; Update(); }
    float GetDecayTime() const { return m_DecayTime; }
    void SetDecayTime(float value) { m_DecayTime = value; Update(); }
    float GetDecayHFRatio() const { return m_DecayHFRatio; }
    void SetDecayHFRatio(float value) { m_DecayHFRatio = value; Update(); }
    float GetReflectionsLevel() const { return m_ReflectionsLevel; }
    void SetReflectionsLevel(float value) { m_ReflectionsLevel = value; Update(); }
    float GetReflectionsDelay() const { return m_ReflectionsDelay; }
    // Like the dry level, this value is left alone by presets.
    void SetReflectionsDelay(float value) { m_ReflectionsDelay = value; Update(); }
    float GetReverbLevel() const { return m_ReverbLevel; }
    void SetReverbLevel(float value) { m_ReverbLevel = value; Update(); }
    float GetReverbDelay() const { return m_ReverbDelay; }
    void SetReverbDelay(float value) { m_ReverbDelay = value; Update(); }
    float GetDiffusion() const { return m_Diffusion; }
    void SetDiffusion(float value) { m_Diffusion = value; Update(); }
    float GetDensity() const { return m_Density; }
    void SetDensity(float value) { m_Density = value; Update(); }
    float GetHFReference() const { return m_HFReference; }
    void SetHFReference(float value) { m_HFReference = value; Update(); }
    float GetRoomLF() const { return m_RoomLF; }
    void SetRoomLF(float value) { m_RoomLF = value; Update(); }
    float GetLFReference() const { return m_LFReference; }
    void SetLFReference(float value) { m_LFReference = value; Update(); }

private:
    // Not virtual, and so fit to be called from the constructor as well as from Reset.
    void SetDefaults();
    // The selected preset's values into the fields; nothing for a user-defined preset.
    void ChangeProperties();

    // None of these fields has an initialiser; SetDefaults gives them their first values. Levels,
    // and the room values except the roll-off, run up from -10000 millibels.
    float m_DryLevel;
    float m_Room;
    float m_RoomHF;
    float m_RoomRolloff;
    // In seconds, held between 0.1 and 20 by CheckConsistency.
    float m_DecayTime;
    float m_DecayHFRatio;
    float m_ReflectionsLevel;
    float m_ReflectionsDelay;
    float m_ReverbLevel;
    float m_ReverbDelay;
    // Diffusion and density are percentages from 0 to 100.
    float m_Diffusion;
    float m_Density;
    // In hertz, as is m_LFReference.
    float m_HFReference;
    float m_RoomLF;
    float m_LFReference;
    // 0 to 26 select a table row; any other value means the fields above are the user's own.
    int m_ReverbPreset;
};

// Defined in the header because it is a template. The quoted names identify the values in stored
// data, so renaming one would cut it off from what was saved under the old name.
template<class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    // Comes after the low-frequency reference, not beside the reflections level as in the class.
    // Keep the order, since data stored without names is read back by position.
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    // The preset is stored beside the values it last copied in, so a loaded filter has both.
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}
