// Tests of the reverb zone over the audio kit: its stored layout from hand-made bytes, a zone read
// from a data file taking its preset over its stored parameters, presets set from scripts and when
// the kit hears them, the ranges, enabling and disabling, and the reverb heard inside and outside
// the zone, or not at all by a source that bypasses reverb zones.
#include "Runtime/Audio/AudioReverbZone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioTestSupport.h"
#include "Runtime/Audio/ReverbPresets.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// The fixture places a zone in the scene, reads back what the kit holds for it and measures the
// reverb a listener hears, so a test can compare the zone's fields, the kit's record and the sound
// itself.
class AudioReverbZoneTest : public AudioKitFixture
{
protected:
    // The zone joins its game object before Activate, so both become active together. The tests
    // count on the zone having its kit reverb, still on preset 1, when this returns.
    AudioReverbZone* Zone(const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        Korva::GameObject* gameObject = MakePlacedGameObject("zone", position);
        AudioReverbZone* zone = Make<AudioReverbZone>(kAudioReverbZoneClassID);
        gameObject->AddComponentInternal(zone);
        gameObject->Activate();
        return zone;
    }

    // Reads the record from the kit and not from the zone's getters, because the two may differ
    // until the next push. Without a kit reverb the expectation fails and a zeroed record comes
    // back, so the test goes on without a null call.
    static FMOD_REVERB_PROPERTIES Heard(const AudioReverbZone& zone)
    {
        FMOD_REVERB_PROPERTIES properties = {};
        EXPECT_NE(zone.GetFMODReverb(), nullptr);
        if (zone.GetFMODReverb() != nullptr)
            zone.GetFMODReverb()->getProperties(&properties);
        return properties;
    }

    // What a source at the listener's place hears after an impulse ends: the zones' reverb.
    double TailEnergy(const Vector3f& place, bool bypassReverbZones)
    {
        std::vector<int16_t> impulse(1024, 0);
        // Half of 16-bit full scale in one sample, with silence after it, so whatever sounds later
        // comes from the reverb.
        impulse[0] = 16384;
        AudioClip* clip = Make<AudioClip>(kAudioClipClassID);
        const std::vector<uint8_t> wave = MakeWav16(impulse, 1, kRate);
        EXPECT_TRUE(clip->SetAudioData(wave.data(), (uint32_t)wave.size(), false, false, AudioClip::kDecompressOnLoad, false, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_NONE));
        AudioSource* source = MakeSource("source", place);
        source->Reset();
        source->SetAudioClip(clip);
        // This has to follow Reset, which sets the bypass flag back to false.
        source->SetBypassReverbZones(bypassReverbZones);
        // The listener stands exactly where the source is, so the distance between them stays zero
        // from place to place and the place matters to the zone alone.
        m_Manager->UpdateListener(place, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
        const uint64_t start = Clock();
        // The clip sounds on the main channel and on a one-shot, so both ways a channel gets its
        // reverb send are covered: a bypass that missed either one would leave a tail.
        source->Play();
        source->PlayOneShot(*clip, 1.0f);
        m_Device.Advance(12);
        const std::vector<float> left = LeftFrom(start);
        double energy = 0.0;
        // Sample 0 is the impulse itself; the sum of squares starts after it and is exactly zero
        // when no reverb answers.
        for (size_t i = 1; i < left.size(); ++i)
            energy += (double)left[i] * left[i];
        return energy;
    }
};

void ExpectRow(const FMOD_REVERB_PROPERTIES& heard, int row, const char* what)
{
    // The record is compared byte for byte, so a difference in a member the message does not print
    // fails too.
    const FMOD_REVERB_PROPERTIES& expected = ReverbPresets[row];
    EXPECT_EQ(memcmp(&heard, &expected, sizeof(heard)), 0) << what << ": room " << heard.Room << ", decay " << heard.DecayTime << " for row " << row;
}
}

TEST_F(AudioReverbZoneTest, StoredLayoutPutsTheLowFrequencyFieldsLast)
{
    std::vector<uint8_t> bytes;
    // These three integers are read by Super::Transfer, ahead of the zone's own fields.
    for (int value : { 0, 0, 1 })
        ObjectTransferTest::AppendInt(bytes, value);
    ObjectTransferTest::AppendFloat(bytes, 2.0f);
    ObjectTransferTest::AppendFloat(bytes, 30.0f);
    // 27 is one past the last preset of the table, so the parameters below belong to the zone
    // itself. The values all differ, so a field read out of turn shows.
    ObjectTransferTest::AppendInt(bytes, 27);
    ObjectTransferTest::AppendInt(bytes, -1500);
    ObjectTransferTest::AppendInt(bytes, -600);
    ObjectTransferTest::AppendFloat(bytes, 3.5f);
    ObjectTransferTest::AppendFloat(bytes, 0.7f);
    ObjectTransferTest::AppendInt(bytes, -2000);
    ObjectTransferTest::AppendFloat(bytes, 0.05f);
    ObjectTransferTest::AppendInt(bytes, 300);
    ObjectTransferTest::AppendFloat(bytes, 0.02f);
    ObjectTransferTest::AppendFloat(bytes, 6000.0f);
    ObjectTransferTest::AppendFloat(bytes, 1.5f);
    ObjectTransferTest::AppendFloat(bytes, 80.0f);
    ObjectTransferTest::AppendFloat(bytes, 90.0f);
    ObjectTransferTest::AppendFloat(bytes, 400.0f);
    ObjectTransferTest::AppendInt(bytes, -700);
    AudioReverbZone* zone = Make<AudioReverbZone>(kAudioReverbZoneClassID);
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*zone, bytes));
    EXPECT_EQ(zone->GetMinDistance(), 2.0f);
    EXPECT_EQ(zone->GetMaxDistance(), 30.0f);
    EXPECT_EQ(zone->GetReverbPreset(), 27);
    EXPECT_EQ(zone->GetRoom(), -1500);
    EXPECT_EQ(zone->GetRoomHF(), -600);
    EXPECT_EQ(zone->GetReflectionsDelay(), 0.05f);
    EXPECT_EQ(zone->GetHFReference(), 6000.0f);
    EXPECT_EQ(zone->GetRoomRolloffFactor(), 1.5f);
    EXPECT_EQ(zone->GetDensity(), 90.0f);
    EXPECT_EQ(zone->GetLFReference(), 400.0f);
    EXPECT_EQ(zone->GetRoomLF(), -700);
}

TEST_F(AudioReverbZoneTest, ZoneFromADataFilePlaysItsPresetOverItsStoredParameters)
{
    const std::string pathText = testing::TempDir() + "AudioReverbZone_Preset.assets";
    {
        AudioReverbZone* stored = Zone();
        // The user-defined preset comes first, so that the two values set next are the zone's own.
        // They differ from row 4, which makes it visible later which of the two won.
        stored->SetReverbPreset(27);
        stored->SetRoom(-5000);
        stored->SetRoomRolloffFactor(3.0f);
        // The preset number alone changes, as a file written elsewhere would have it.
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*stored, [&] {
            std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*stored);
            const int32_t preset = 4;
            // The preset number sits at byte 20: three base integers take 12 bytes and the two
            // distances another 8.
            memcpy(bytes.data() + 20, &preset, 4);
            return bytes;
        }()));
        // These two checks prove that the object about to be written contradicts itself, preset 4
        // with a room of -5000. Without that the final checks would show nothing.
        ASSERT_EQ(stored->GetReverbPreset(), 4);
        ASSERT_EQ(stored->GetRoom(), -5000);
        Korva::GameObject& holder = *stored->GetGameObjectPtr();
        Object* transform = holder.QueryComponentImplementation(kTransformClassID);
        const std::pair<Object*, int32_t> objects[] = { { &holder, 1 }, { transform, 2 }, { stored, 3 } };
        DataFileBuilder builder;
        // The three objects refer to one another, so they are all given their file ids before the
        // first is written.
        for (const auto& entry : objects)
            builder.MapInstanceID(entry.first->GetInstanceID(), 0, entry.second);
        for (const auto& entry : objects)
            builder.AddObject(entry.second, *entry.first);
        ASSERT_TRUE(builder.WriteToFile(pathText));
        // The originals go before the load, so the search below can find just the zone that came
        // from the file.
        DestroyObjectHighLevel(&holder, true);
    }
    PersistentManager& manager = GetPersistentManager();
    const KorvaStr path(pathText.c_str());
    ASSERT_EQ(manager.LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, true, nullptr), 0);
    manager.IntegrateAllThreadedObjects();
    dynamic_array<Object*> zones(kMemTempAlloc);
    Object::FindObjectsOfType(kAudioReverbZoneClassID, &zones, false);
    ASSERT_EQ(zones.size(), 1u);
    AudioReverbZone* zone = static_cast<AudioReverbZone*>(zones[0]);
    // Row 4 has replaced the stored -5000 and 3.0, in the zone's fields as well as in the kit.
    EXPECT_EQ(zone->GetRoom(), -1000);
    EXPECT_EQ(zone->GetRoomRolloffFactor(), 0.0f);
    ExpectRow(Heard(*zone), 4, "loaded with preset 4");
    DestroyObjectHighLevel(zone->GetGameObjectPtr(), true);
    manager.UnloadStream(path);
    std::remove(pathText.c_str());
}

TEST_F(AudioReverbZoneTest, PresetFromAScriptIsHeardAtTheNextValuePush)
{
    AudioReverbZone* zone = Zone();
    ExpectRow(Heard(*zone), 1, "a new zone");
    // SetReverbPreset changes the fields at once but does not go through Changed, so the kit still
    // holds row 1. The distance setter below does, and its push carries the preset along.
    zone->SetReverbPreset(5);
    EXPECT_EQ(zone->GetRoomHF(), -6000);
    EXPECT_EQ(zone->GetDecayTime(), 0.5f);
    EXPECT_EQ(zone->GetReverb(), -1104);
    ExpectRow(Heard(*zone), 1, "after the preset alone");
    zone->SetMinDistance(5.0f);
    ExpectRow(Heard(*zone), 5, "after a distance");
}

TEST_F(AudioReverbZoneTest, UserDefinedPresetSendsTheClampedFields)
{
    struct Case
    {
        const char* name;
        int preset;
        float heardDecay;
    };
    // A decay of 25 is clamped to 20 in the field in each case. Presets 27 and -2 lie outside the
    // table and send that 20, while preset 3 sends its row's 0.4 whatever the field says.
    for (const Case& test : { Case { "preset 27", 27, 20.0f }, Case { "preset 3", 3, 0.4f }, Case { "a negative preset", -2, 20.0f } })
    {
        AudioReverbZone* zone = Zone();
        zone->SetReverbPreset(test.preset);
        zone->SetDecayTime(25.0f);
        EXPECT_EQ(zone->GetDecayTime(), 20.0f) << test.name;
        const FMOD_REVERB_PROPERTIES heard = Heard(*zone);
        EXPECT_EQ(heard.DecayTime, test.heardDecay) << test.name;
        if (test.preset != 3)
        {
            // The environment, the flags and the modulation time have no field in the zone, so a
            // user-defined record carries fixed values for them.
            EXPECT_EQ(heard.Environment, -1) << test.name;
            EXPECT_EQ(heard.Flags, 0x33Fu) << test.name;
            EXPECT_EQ(heard.Room, zone->GetRoom()) << test.name;
            EXPECT_EQ(heard.ModulationTime, 0.25f) << test.name;
        }
    }
}

TEST_F(AudioReverbZoneTest, DistancesKeepTheOuterRadiusAtLeastTheInnerOne)
{
    AudioReverbZone* zone = Zone();
    ASSERT_EQ(zone->GetMaxDistance(), 15.0f);
    // An inner radius of 20 pushes the outer one up from 15 to 20. Lowering the inner radius
    // afterwards does not bring the outer one back, so the kit ends with 0 and 20.
    zone->SetMinDistance(20.0f);
    EXPECT_EQ(zone->GetMaxDistance(), 20.0f);
    zone->SetMinDistance(-3.0f);
    EXPECT_EQ(zone->GetMinDistance(), 0.0f);
    float inner = -1.0f, outer = -1.0f;
    zone->GetFMODReverb()->get3DAttributes(nullptr, &inner, &outer);
    EXPECT_EQ(inner, 0.0f);
    EXPECT_EQ(outer, 20.0f);
}

TEST_F(AudioReverbZoneTest, DisabledZoneKeepsItsReverbInactiveAndEnablingReactivatesIt)
{
    AudioReverbZone* zone = Zone();
    FMOD::Reverb* reverb = zone->GetFMODReverb();
    ASSERT_NE(reverb, nullptr);
    bool active = false;
    reverb->getActive(&active);
    EXPECT_TRUE(active);
    zone->SetEnabled(false);
    // Disabling deactivates the kit reverb without releasing it: the pointer stays the same
    // through both changes.
    EXPECT_EQ(zone->GetFMODReverb(), reverb);
    reverb->getActive(&active);
    EXPECT_FALSE(active);
    zone->SetEnabled(true);
    EXPECT_EQ(zone->GetFMODReverb(), reverb);
    reverb->getActive(&active);
    EXPECT_TRUE(active);
}

TEST_F(AudioReverbZoneTest, ReverbIsHeardInsideTheZoneNotOutsideAndNotByASourceThatBypassesIt)
{
    AudioReverbZone* zone = Zone();
    // With a preset of the table the kit would ignore the room and reverb levels set next.
    zone->SetReverbPreset(27);
    zone->SetRoom(0);
    zone->SetReverb(0);
    zone->SetMinDistance(10.0f);
    zone->SetMaxDistance(20.0f);
    m_Manager->Update();
    // In this order: a tail once started rings on wherever it is heard.
    EXPECT_EQ(TailEnergy(Vector3f(5.0f, 0.0f, 0.0f), true), 0.0) << "bypassing reverb zones";
    // The place is 5 from the zone's centre, within the inner radius of 10, where the reverb is
    // full. The place of the last check, 25, lies beyond the outer radius of 20.
    EXPECT_GT(TailEnergy(Vector3f(5.0f, 0.0f, 0.0f), false), 1e-4) << "inside the inner radius";
    EXPECT_EQ(TailEnergy(Vector3f(25.0f, 0.0f, 0.0f), false), 0.0) << "outside the outer radius";
}
