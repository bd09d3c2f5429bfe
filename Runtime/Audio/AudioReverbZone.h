// AudioReverbZone: the engine class with class ID 167, derived from Behaviour, that makes a
// sphere of the scene reverberant: one 3D reverb of the kit at the game object, full inside the
// inner radius and fading out to the outer one. Its character is a row of ReverbPresets (presets
// 0 to 26) or, for any other preset number, the zone's own stored parameters.
#pragma once

#include "External/AudioKit/AudioKitTypes.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioReverbZone : public Behaviour
{
    REGISTER_DERIVED_CLASS(AudioReverbZone, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioReverbZone(MemLabelId label, ObjectCreationMode mode);
    ~AudioReverbZone() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Makes the kit reverb once, activates it and hands it every value.
    void Init();
    // Releases the kit reverb before the kit closes.
    void Cleanup();
    // Places the reverb and gives it the record of the current preset.
    void SetFMODValues();
    // The record SetFMODValues gives the kit for a preset number.
    FMOD_REVERB_PROPERTIES GetReverbProperty(int preset) const;
    void VerifyValues();
    // Copies the current preset's parameters into the fields (none for a user-defined preset).
    void ChangeProperties();

    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance) { m_MinDistance = distance; Changed(); }
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance) { m_MaxDistance = distance; Changed(); }
    int GetReverbPreset() const { return m_ReverbPreset; }
    // Takes the preset's parameters; the kit hears them at the next value push.
    void SetReverbPreset(int preset);

    // Scripts' parameter setters: the value, clamped, then the kit.
    int GetRoom() const { return m_Room; }
    void SetRoom(int value) { m_Room = value; Changed(); }
    int GetRoomHF() const { return m_RoomHF; }
    void SetRoomHF(int value) { m_RoomHF = value; Changed(); }
    int GetRoomLF() const { return m_RoomLF; }
    void SetRoomLF(int value) { m_RoomLF = value; Changed(); }
    float GetDecayTime() const { return m_DecayTime; }
    void SetDecayTime(float value) { m_DecayTime = value; Changed(); }
    float GetDecayHFRatio() const { return m_DecayHFRatio; }
    void SetDecayHFRatio(float value) { m_DecayHFRatio = value; Changed(); }
    int GetReflections() const { return m_Reflections; }
    void SetReflections(int value) { m_Reflections = value; Changed(); }
    float GetReflectionsDelay() const { return m_ReflectionsDelay; }
    void SetReflectionsDelay(float value) { m_ReflectionsDelay = value; Changed(); }
    int GetReverb() const { return m_Reverb; }
    void SetReverb(int value) { m_Reverb = value; Changed(); }
    float GetReverbDelay() const { return m_ReverbDelay; }
    void SetReverbDelay(float value) { m_ReverbDelay = value; Changed(); }
    float GetHFReference() const { return m_HFReference; }
    void SetHFReference(float value) { m_HFReference = value; Changed(); }
    float GetLFReference() const { return m_LFReference; }
    void SetLFReference(float value) { m_LFReference = value; Changed(); }
    float GetRoomRolloffFactor() const { return m_RoomRolloffFactor; }
    void SetRoomRolloffFactor(float value) { m_RoomRolloffFactor = value; Changed(); }
    float GetDiffusion() const { return m_Diffusion; }
    void SetDiffusion(float value) { m_Diffusion = value; Changed(); }
    float GetDensity() const { return m_Density; }
    void SetDensity(float value) { m_Density = value; Changed(); }

    FMOD::Reverb* GetFMODReverb() const { return m_FMODReverb; }

private:
    friend class AudioManager;

    void SetDefaults();
    void Changed()
    {
        VerifyValues();
        SetFMODValues();
    }

    float m_MinDistance;
    float m_MaxDistance;
    int m_ReverbPreset;
    int m_Room;
    int m_RoomHF;
    int m_RoomLF;
    float m_DecayTime;
    float m_DecayHFRatio;
    int m_Reflections;
    float m_ReflectionsDelay;
    int m_Reverb;
    float m_ReverbDelay;
    float m_HFReference;
    float m_LFReference;
    float m_RoomRolloffFactor;
    float m_Diffusion;
    float m_Density;
    FMOD::Reverb* m_FMODReverb;
    ListNode<AudioReverbZone> m_Node;
};

template<class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    // Stored last, though they sit with their neighbours in memory.
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}
