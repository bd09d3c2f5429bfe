// Tests of the built-in filter components over the audio kit: their stored layouts from hand-made
// bytes, the ranges of their consistency checks, what each writes into its unit, the reverb
// filter's presets, the low-pass curve's default key and its rescale from old data, and the unit's
// bypass as the filter is disabled and enabled.
#include "Runtime/Audio/AudioFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioTestSupport.h"
#include "Runtime/Audio/ReverbPresets.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"

namespace
{
// The Behaviour part every filter begins with: the game object reference (file and path ID) and
// the enabled flag, padded to four bytes.
std::vector<uint8_t> BehaviourBytes(bool enabled)
{
    std::vector<uint8_t> bytes;
    ObjectTransferTest::AppendInt(bytes, 0);
    ObjectTransferTest::AppendInt(bytes, 0);
    ObjectTransferTest::AppendInt(bytes, enabled ? 1 : 0);
    return bytes;
}

class AudioFilterTest : public AudioKitFixture
{
protected:
    // A filter on an active game object of its own, so that it has its unit.
    template<class T>
    T* Filter(int classID, const char* name = "filter")
    {
        Korva::GameObject* gameObject = MakePlacedGameObject(name);
        T* filter = Make<T>(classID);
        gameObject->AddComponentInternal(filter);
        gameObject->Activate();
        return filter;
    }

    static float Parameter(AudioFilter& filter, int index)
    {
        float value = -12345.0f;
        EXPECT_NE(filter.GetDSP(), nullptr);
        if (filter.GetDSP() != nullptr)
            filter.GetDSP()->getParameter(index, &value, nullptr, 0);
        return value;
    }

    static bool Bypassed(AudioFilter& filter)
    {
        bool bypass = false;
        filter.GetDSP()->getBypass(&bypass);
        return bypass;
    }
};

// The layout of a low-pass filter of version 2, for its type tree: the curve in distance.
struct StoredLowPassVersion2
{
    uint8_t m_Enabled = 1;
    float m_CutoffFrequency = 5000.0f;
    float m_LowpassResonanceQ = 1.0f;
    AnimationCurve lowpassLevelCustomCurve;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        PPtr<Korva::GameObject> gameObject;
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
        transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
        transfer.Transfer(lowpassLevelCustomCurve, "lowpassLevelCustomCurve");
    }
};
}

TEST_F(AudioFilterTest, StoredLayoutsReadFromHandMadeBytes)
{
    // The echo stores its wet mix before its dry mix, the delay as an unsigned integer.
    {
        std::vector<uint8_t> bytes = BehaviourBytes(true);
        ObjectTransferTest::AppendInt(bytes, 750);
        ObjectTransferTest::AppendFloat(bytes, 0.25f);
        ObjectTransferTest::AppendFloat(bytes, 0.75f);
        ObjectTransferTest::AppendFloat(bytes, 0.125f);
        AudioEchoFilter* echo = Make<AudioEchoFilter>(kAudioEchoFilterClassID);
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*echo, bytes));
        EXPECT_EQ(echo->GetDelay(), 750u);
        EXPECT_EQ(echo->GetDecayRatio(), 0.25f);
        EXPECT_EQ(echo->GetWetMix(), 0.75f);
        EXPECT_EQ(echo->GetDryMix(), 0.125f);
    }
    // The reverb filter stores its reflections delay after the low-frequency reference.
    {
        std::vector<uint8_t> bytes = BehaviourBytes(false);
        const float values[] = { -100, -200, -300, 4, 5, 0.6f, -700, -800, 0.09f, 10, 11, 1200, -1300, 1400, 0.15f };
        for (float value : values)
            ObjectTransferTest::AppendFloat(bytes, value);
        ObjectTransferTest::AppendInt(bytes, 16);
        AudioReverbFilter* reverb = Make<AudioReverbFilter>(kAudioReverbFilterClassID);
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*reverb, bytes));
        EXPECT_FALSE(reverb->GetEnabled());
        EXPECT_EQ(reverb->GetDryLevel(), -100.0f);
        EXPECT_EQ(reverb->GetRoomRolloff(), 4.0f);
        EXPECT_EQ(reverb->GetReflectionsLevel(), -700.0f);
        EXPECT_EQ(reverb->GetReverbLevel(), -800.0f);
        EXPECT_EQ(reverb->GetLFReference(), 1400.0f);
        EXPECT_EQ(reverb->GetReflectionsDelay(), 0.15f);
        EXPECT_EQ(reverb->GetReverbPreset(), 16);
    }
    // The chorus in memory order; distortion and high-pass as their tables.
    {
        std::vector<uint8_t> bytes = BehaviourBytes(true);
        for (float value : { 0.1f, 0.2f, 0.3f, 0.4f, 50.0f, 6.0f, 0.7f })
            ObjectTransferTest::AppendFloat(bytes, value);
        AudioChorusFilter* chorus = Make<AudioChorusFilter>(kAudioChorusFilterClassID);
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*chorus, bytes));
        EXPECT_EQ(chorus->GetWetMix3(), 0.4f);
        EXPECT_EQ(chorus->GetDelay(), 50.0f);
        EXPECT_EQ(chorus->GetDepth(), 0.7f);
    }
    {
        std::vector<uint8_t> bytes = BehaviourBytes(true);
        ObjectTransferTest::AppendFloat(bytes, 800.0f);
        ObjectTransferTest::AppendFloat(bytes, 3.0f);
        AudioHighPassFilter* highPass = Make<AudioHighPassFilter>(kAudioHighPassFilterClassID);
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*highPass, bytes));
        EXPECT_EQ(highPass->GetCutoffFrequency(), 800.0f);
        EXPECT_EQ(highPass->GetHighpassResonanceQ(), 3.0f);
    }
}

TEST_F(AudioFilterTest, ConsistencyClampsEachFilterIntoItsRanges)
{
    AudioEchoFilter* echo = Make<AudioEchoFilter>(kAudioEchoFilterClassID);
    struct Delay
    {
        unsigned int stored;
        unsigned int checked;
    };
    // A delay whose top bit is set reads as negative and becomes the least one.
    for (const Delay& delay : { Delay { 3, 10 }, Delay { 7000, 5000 }, Delay { 0x80000000u, 10 }, Delay { 1234, 1234 } })
    {
        echo->SetDelay(delay.stored);
        echo->CheckConsistency();
        EXPECT_EQ(echo->GetDelay(), delay.checked) << delay.stored;
    }
    AudioChorusFilter* chorus = Make<AudioChorusFilter>(kAudioChorusFilterClassID);
    chorus->SetDelay(0.0f);
    chorus->SetRate(25.0f);
    chorus->SetWetMix2(-1.0f);
    chorus->CheckConsistency();
    EXPECT_EQ(chorus->GetDelay(), 0.1f);
    EXPECT_EQ(chorus->GetRate(), 20.0f);
    EXPECT_EQ(chorus->GetWetMix2(), 0.0f);
    AudioReverbFilter* reverb = Make<AudioReverbFilter>(kAudioReverbFilterClassID);
    reverb->SetLFReference(5000.0f);
    reverb->SetDecayTime(30.0f);
    reverb->CheckConsistency();
    // The low-frequency reference reaches 10000, not 1000.
    EXPECT_EQ(reverb->GetLFReference(), 5000.0f);
    EXPECT_EQ(reverb->GetDecayTime(), 20.0f);
    EXPECT_EQ(reverb->GetRoomRolloff(), 10.0f);
    AudioDistortionFilter* distortion = Make<AudioDistortionFilter>(kAudioDistortionFilterClassID);
    distortion->SetDistortionLevel(2.0f);
    distortion->CheckConsistency();
    EXPECT_EQ(distortion->GetDistortionLevel(), 1.0f);
}

TEST_F(AudioFilterTest, EchoDelayFromAScriptReachesTheUnitUnclamped)
{
    AudioEchoFilter* echo = Filter<AudioEchoFilter>(kAudioEchoFilterClassID);
    EXPECT_EQ(Parameter(*echo, 0), 500.0f);
    echo->SetDelay(3);
    EXPECT_EQ(Parameter(*echo, 0), 3.0f);
    echo->SetWetMix(0.25f);
    EXPECT_EQ(Parameter(*echo, 4), 0.25f);
    echo->SetDryMix(0.5f);
    EXPECT_EQ(Parameter(*echo, 3), 0.5f);
}

TEST_F(AudioFilterTest, ReverbPresetSendsTheRowWithTheFiltersOwnDryLevelAndReflectionsDelay)
{
    AudioReverbFilter* reverb = Filter<AudioReverbFilter>(kAudioReverbFilterClassID);
    reverb->SetDryLevel(-500.0f);
    reverb->SetReflectionsDelay(0.2f);
    reverb->SetReverbPreset(3);
    const FMOD_REVERB_PROPERTIES& row = ReverbPresets[3];
    const float expected[] = { -500.0f, (float)row.Room, (float)row.RoomHF, row.DecayTime, row.DecayHFRatio, (float)row.Reflections, 0.2f, (float)row.Reverb,
        row.ReverbDelay, row.Diffusion, row.Density, row.HFReference, (float)row.RoomLF, row.LFReference };
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(Parameter(*reverb, i), expected[i]) << "parameter " << i;
    EXPECT_EQ(Parameter(*reverb, 1), -1000.0f);
    EXPECT_EQ(Parameter(*reverb, 3), 0.4f);

    // Under preset 5 a changed room comes back at the next update.
    reverb->SetReverbPreset(5);
    reverb->SetRoom(-3000.0f);
    EXPECT_EQ(reverb->GetRoom(), -1000.0f);
    EXPECT_EQ(Parameter(*reverb, 2), -6000.0f);

    // Preset 27 keeps the fields last copied and sends what is stored from then on.
    reverb->SetReverbPreset(27);
    reverb->SetRoom(-3000.0f);
    reverb->SetDecayTime(7.5f);
    EXPECT_EQ(Parameter(*reverb, 1), -3000.0f);
    EXPECT_EQ(Parameter(*reverb, 3), 7.5f);
    EXPECT_EQ(Parameter(*reverb, 2), -6000.0f);

    // A negative preset number is a user-defined one too: it never indexes the table.
    reverb->SetReverbPreset(-4);
    reverb->SetRoom(-2500.0f);
    EXPECT_EQ(Parameter(*reverb, 1), -2500.0f);
}

TEST_F(AudioFilterTest, LowPassDefaultKeyAndCutoffClamp)
{
    AudioLowPassFilter* lowPass = Make<AudioLowPassFilter>(kAudioLowPassFilterClassID);
    lowPass->Reset();
    ASSERT_EQ(lowPass->GetCustomLowpassLevelCurve().GetKeyCount(), 1);
    EXPECT_EQ(lowPass->GetCustomLowpassLevelCurve().GetKey(0).time, 0.0f);
    EXPECT_EQ(lowPass->GetCustomLowpassLevelCurve().GetKey(0).value, 0.77272725f);

    lowPass->GetCustomLowpassLevelCurve().RemoveKeys(0, 1);
    lowPass->SetCutoffFrequency(30000.0f);
    lowPass->SetLowpassResonanceQ(0.0f);
    lowPass->CheckConsistency();
    EXPECT_EQ(lowPass->GetCutoffFrequency(), 22000.0f);
    EXPECT_EQ(lowPass->GetLowpassResonanceQ(), 1.0f);
    ASSERT_EQ(lowPass->GetCustomLowpassLevelCurve().GetKeyCount(), 1);
    EXPECT_EQ(lowPass->GetCustomLowpassLevelCurve().GetKey(0).time, 0.0f);
    EXPECT_EQ(lowPass->GetCustomLowpassLevelCurve().GetKey(0).value, 0.0f);
}

TEST_F(AudioFilterTest, VersionTwoLowPassCurveIsRescaledOnceByTheSourcesMaximumDistance)
{
    StoredLowPassVersion2 layout;
    layout.lowpassLevelCustomCurve.AddKey(KeyframeFloat(0.0f, 0.0f));
    layout.lowpassLevelCustomCurve.AddKey(KeyframeFloat(50.0f, 1.0f));
    const TypeTree tree = ObjectTransferTest::DescribeStored(layout, "AudioLowPassFilter");
    std::vector<uint8_t> bytes = BehaviourBytes(true);
    ObjectTransferTest::AppendFloat(bytes, 5000.0f);
    ObjectTransferTest::AppendFloat(bytes, 1.0f);
    // The curve: two keys of time, value and slopes, then the pre- and post-infinity modes.
    ObjectTransferTest::AppendInt(bytes, 2);
    for (float value : { 0.0f, 0.0f, 0.0f, 0.0f, 50.0f, 1.0f, 0.0f, 0.0f })
        ObjectTransferTest::AppendFloat(bytes, value);
    ObjectTransferTest::AppendInt(bytes, 2);
    ObjectTransferTest::AppendInt(bytes, 2);

    struct Case
    {
        const char* name;
        bool withSource;
        float secondKey;
    };
    for (const Case& test : { Case { "beside a source of maximum distance 500", true, 0.1f }, Case { "without a source", false, 50.0f } })
    {
        Korva::GameObject* gameObject = MakePlacedGameObject("holder");
        if (test.withSource)
        {
            AudioSource* source = Make<AudioSource>(kAudioSourceClassID);
            gameObject->AddComponentInternal(source);
            source->SetMaxDistance(500.0f);
        }
        AudioLowPassFilter* lowPass = Make<AudioLowPassFilter>(kAudioLowPassFilterClassID);
        ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*lowPass, tree, bytes)) << test.name;
        gameObject->AddComponentInternal(lowPass);
        const AnimationCurve& curve = lowPass->GetCustomLowpassLevelCurve();
        ASSERT_EQ(curve.GetKeyCount(), 2) << test.name;
        EXPECT_EQ(curve.GetKey(0).time, 0.0f) << test.name;
        EXPECT_FLOAT_EQ(curve.GetKey(1).time, test.secondKey) << test.name;
        // Waking again leaves a rescaled curve as it is.
        lowPass->AwakeFromLoad(kAwakeDefault);
        EXPECT_FLOAT_EQ(curve.GetKey(1).time, test.secondKey) << test.name;
    }
}

TEST_F(AudioFilterTest, DisabledFilterKeepsItsUnitBypassedAndEnablingWritesItsSettings)
{
    // Made while disabled: bypassed, with the kit's defaults.
    Korva::GameObject* gameObject = MakePlacedGameObject("disabled");
    AudioHighPassFilter* highPass = Make<AudioHighPassFilter>(kAudioHighPassFilterClassID);
    highPass->SetEnabled(false);
    gameObject->AddComponentInternal(highPass);
    gameObject->Activate();
    highPass->SetCutoffFrequency(800.0f);
    FMOD::DSP* unit = highPass->GetDSP();
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(Bypassed(*highPass));
    float kitDefault = 0.0f;
    unit->getParameter(0, &kitDefault, nullptr, 0);
    EXPECT_EQ(kitDefault, 5000.0f);

    highPass->SetEnabled(true);
    EXPECT_EQ(highPass->GetDSP(), unit);
    EXPECT_FALSE(Bypassed(*highPass));
    EXPECT_EQ(Parameter(*highPass, 0), 800.0f);

    highPass->SetEnabled(false);
    EXPECT_EQ(highPass->GetDSP(), unit);
    EXPECT_TRUE(Bypassed(*highPass));
    EXPECT_EQ(Parameter(*highPass, 0), 800.0f);
}

TEST_F(AudioFilterTest, KitCloseReleasesEveryFiltersUnitAndTheNextRequestMakesANewOne)
{
    AudioDistortionFilter* distortion = Filter<AudioDistortionFilter>(kAudioDistortionFilterClassID);
    distortion->SetDistortionLevel(0.25f);
    ASSERT_NE(distortion->GetDSP(), nullptr);
    m_Manager->ReloadFMODSounds();
    // A filter beside neither a source nor a listener gave its unit back too; the new one has the
    // kit's defaults until the next update.
    FMOD::DSP* unit = distortion->GetDSP();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(Parameter(*distortion, 0), 0.5f);
    distortion->Update();
    EXPECT_EQ(Parameter(*distortion, 0), 0.25f);
}
