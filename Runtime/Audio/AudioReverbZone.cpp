// AudioReverbZone: its defaults and ranges, the preset copy, the kit reverb it makes, places and
// feeds, and how it follows enable, disable, load, the kit's close and destruction.
#include "Runtime/Audio/AudioReverbZone.h"

#include <algorithm>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/ReverbPresets.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

// No kit reverb exists yet; Init makes it when the zone is added to the manager. m_Node wraps this
// zone so that it can be linked into a list.
AudioReverbZone::AudioReverbZone(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_FMODReverb(nullptr)
    , m_Node(this)
{
    SetDefaults();
}

AudioReverbZone::~AudioReverbZone()
{
    // The kit reverb belongs to the zone and is released first. The node is unlinked last and
    // without a condition, so no list keeps a pointer to the dead zone even when there is no
    // manager to remove it.
    Cleanup();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioReverbZone(this);
    m_Node.RemoveFromList();
}

// The values of preset 1, the default character.
void AudioReverbZone::SetDefaults()
{
    // In the kit, the reverb is at full strength within the minimum distance and fades out towards
    // the maximum, here between 10 and 15 units from the zone.
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    m_ReverbPreset = 1;
    // Levels are whole millibels here, as in the kit's own record, where the reverb filter keeps
    // floats.
    m_Room = -1000;
    m_RoomHF = -100;
    m_RoomLF = 0;
    m_DecayTime = 1.49f;
    m_DecayHFRatio = 0.83f;
    m_Reflections = -2602;
    m_ReflectionsDelay = 0.007f;
    m_Reverb = 200;
    m_ReverbDelay = 0.011f;
    m_HFReference = 5000.0f;
    m_LFReference = 250.0f;
    m_RoomRolloffFactor = 0.0f;
    m_Diffusion = 100.0f;
    m_Density = 100.0f;
}

void AudioReverbZone::Reset()
{
    Super::Reset();
    SetDefaults();
}

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    VerifyValues();
}

void AudioReverbZone::VerifyValues()
{
    // The minimum must be settled first, because it is the lower limit for the maximum. A pair of
    // 20 and 15 becomes 20 and 20, and -5 and -8 become 0 and 0, so the maximum never ends up
    // below the minimum.
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    m_Room = std::clamp(m_Room, -10000, 0);
    m_RoomHF = std::clamp(m_RoomHF, -10000, 0);
    m_RoomLF = std::clamp(m_RoomLF, -10000, 0);
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_Reflections = std::clamp(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = std::clamp(m_ReflectionsDelay, 0.0f, 0.3f);
    m_Reverb = std::clamp(m_Reverb, -10000, 2000);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    // The two frequency ranges meet at 1000 Hz, so the high reference cannot fall below the low
    // one.
    m_HFReference = std::clamp(m_HFReference, 1000.0f, 20000.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 1000.0f);
    m_RoomRolloffFactor = std::clamp(m_RoomRolloffFactor, 0.0f, 10.0f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
}

void AudioReverbZone::ChangeProperties()
{
    // A number without a table row skips the copy, and the zone's own values stay.
    if (const FMOD_REVERB_PROPERTIES* row = GetReverbPresetRow(m_ReverbPreset))
    {
        m_Room = row->Room;
        m_RoomHF = row->RoomHF;
        m_RoomLF = row->RoomLF;
        m_DecayTime = row->DecayTime;
        m_DecayHFRatio = row->DecayHFRatio;
        m_Reflections = row->Reflections;
        m_ReflectionsDelay = row->ReflectionsDelay;
        m_Reverb = row->Reverb;
        m_ReverbDelay = row->ReverbDelay;
        m_HFReference = row->HFReference;
        m_LFReference = row->LFReference;
        m_Diffusion = row->Diffusion;
        m_Density = row->Density;
    }
    m_RoomRolloffFactor = 0.0f;
}

void AudioReverbZone::SetReverbPreset(int preset)
{
    // Setting the current preset again does nothing, so the fields are not copied over a second
    // time.
    if (preset == m_ReverbPreset)
        return;
    m_ReverbPreset = preset;
    // Changes the fields alone. The kit reverb hears of it when SetFMODValues next runs.
    ChangeProperties();
}

FMOD_REVERB_PROPERTIES AudioReverbZone::GetReverbProperty(int preset) const
{
    // For a table preset the whole row is returned, including members the zone has no field for.
    // The zone's fields count just when there is no row, so an edited room value is not heard
    // while preset 5, say, is selected.
    if (const FMOD_REVERB_PROPERTIES* row = GetReverbPresetRow(preset))
        return *row;
    // The zone's own record; negative preset numbers come here too, never outside the table.
    return { 0, -1, 1.0f, m_Room, m_RoomHF, m_RoomLF, m_DecayTime, m_DecayHFRatio, 1.0f, m_Reflections, m_ReflectionsDelay, m_Reverb, m_ReverbDelay,
        0.25f, 0.0f, m_HFReference, m_LFReference, m_Diffusion, m_Density, 0x33F };
}

// Brings the kit reverb fully in line with the zone, placing it through Update and then giving it
// its properties. Without a kit reverb it does nothing, so callers need not check first.
void AudioReverbZone::SetFMODValues()
{
    if (m_FMODReverb == nullptr)
        return;
    Update();
    const FMOD_REVERB_PROPERTIES properties = GetReverbProperty(m_ReverbPreset);
    m_FMODReverb->setProperties(&properties);
}

// Sends the position and the two distances but not the reverb's character, which makes it the
// lighter call for a zone that has just moved.
void AudioReverbZone::Update()
{
    if (m_FMODReverb == nullptr)
        return;
    // A zone with no game object or no transform is placed at the world origin instead of being
    // skipped.
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetComponentT<Transform>() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    const FMOD_VECTOR kitPosition = { position.x, position.y, position.z };
    m_FMODReverb->set3DAttributes(&kitPosition, m_MinDistance, m_MaxDistance);
}

// Makes the kit reverb if there is none, then switches it on and fills it. Without a manager or a
// kit system it returns with nothing changed.
void AudioReverbZone::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return;
    // A zone that was disabled still has its reverb, as RemoveFromManager merely switches it off.
    // Enabling again reuses that one; creating another here would overwrite the pointer and leak
    // the first.
    if (m_FMODReverb == nullptr)
    {
        const FMOD_RESULT result = system->createReverb(&m_FMODReverb);
        if (result != FMOD_OK)
        {
            // The zone goes on without a reverb; the next enable or kit start tries again.
            ErrorStringObject(FMOD_ErrorString(result), this);
            // Cleared so that the null checks in the other methods hold after a failed creation.
            m_FMODReverb = nullptr;
            return;
        }
    }
    m_FMODReverb->setActive(true);
    SetFMODValues();
    system->update();
}

void AudioReverbZone::Cleanup()
{
    if (m_FMODReverb != nullptr)
        m_FMODReverb->release();
    // The null marks the reverb as gone: a second Cleanup, as from the destructor, releases
    // nothing twice, and the next Init creates a new one.
    m_FMODReverb = nullptr;
}

// The zone is added to the manager even when Init could not make a reverb, so it is still on the
// manager's books for a later try.
void AudioReverbZone::AddToManager()
{
    Init();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioReverbZone(this);
}

void AudioReverbZone::RemoveFromManager()
{
    // Switched off rather than released, so the zone falls silent but can be enabled again without
    // a new kit object. Cleanup does the releasing.
    if (m_FMODReverb != nullptr)
        m_FMODReverb->setActive(false);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioReverbZone(this);
}

void AudioReverbZone::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A stored preset of 0 to 26 wins over the stored parameters.
    ChangeProperties();
    // Must follow ChangeProperties so that the kit gets the values after the preset copy. On a
    // zone that has no kit reverb yet this does nothing, and Init sends the values later.
    SetFMODValues();
}

IMPLEMENT_CLASS(AudioReverbZone)
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)

IMPLEMENT_REGISTER_CLASS(AudioReverbZone, nullptr, nullptr, nullptr)
