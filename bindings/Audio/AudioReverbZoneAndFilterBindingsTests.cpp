// Tests of the reverb zone and the built-in filters as scripts use them: values the zone clamps
// or keeps, the echo's delay in whole milliseconds, the reverb filter's values under a preset and
// without one, the chorus's retired feedback, and a filter that has no kit unit.
#include "bindings/Audio/AudioBindingTestFixture.h"

#include <limits>
#include <string>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/ReverbPresets.h"

namespace
{
class AudioComponentBindings : public AudioBindingFixture
{
protected:
    // A component of the class on a game object that is not active: nothing has asked for its unit.
    template<class T>
    T* MakeInactiveComponent(int classID)
    {
        Korva::GameObject* gameObject = Produce<Korva::GameObject>(kGameObjectClassID);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        gameObject->AddComponentInternal(Produce<Transform>(kTransformClassID));
        T* component = Produce<T>(classID);
        gameObject->AddComponentInternal(component);
        return component;
    }
};
}

TEST_F(AudioComponentBindings, AZoneClampsWhatIsOutOfRangeAndKeepsFractions)
{
    AudioReverbZone* zone = MakeComponent<AudioReverbZone>(kAudioReverbZoneClassID);
    EXPECT_EQ(CallText("ZoneAndFilterCases", "Zone", { WrapperOf(zone) }), "room=0;reflectionsDelay=0.02;reverbDelay=0.1;HFReference=7000;preset=1");
    EXPECT_EQ(zone->GetRoom(), 0);
    EXPECT_EQ(zone->GetReverbPreset(), 1) << "the parameter setters leave the preset";
}

TEST_F(AudioComponentBindings, TheEchosDelayIsWholeMilliseconds)
{
    const struct { float delay; const char* read; } cases[] = {
        { 499.9f, "499" },
        { 10.0f, "10" },
        { -3.5f, "0" },
        { std::numeric_limits<float>::quiet_NaN(), "0" },
        { 1e12f, "4.2949673E+09" },
    };
    AudioEchoFilter* echo = MakeComponent<AudioEchoFilter>(kAudioEchoFilterClassID);
    for (const auto& row : cases)
    {
        float delay = row.delay;
        EXPECT_EQ(CallText("ZoneAndFilterCases", "EchoDelay", { WrapperOf(echo), &delay }), row.read) << row.delay;
    }
    EXPECT_EQ(echo->GetDelay(), 4294967295u);
}

TEST_F(AudioComponentBindings, AReverbFiltersPresetDrivesItsRoomAndAUserPresetKeepsIt)
{
    AudioReverbFilter* reverb = MakeComponent<AudioReverbFilter>(kAudioReverbFilterClassID);
    int preset = 5;
    const std::string presetRoom = std::to_string(ReverbPresets[5].Room);
    EXPECT_EQ(CallText("ZoneAndFilterCases", "ReverbRoom", { WrapperOf(reverb), &preset }), "room=" + presetRoom + ";dryLevel=-55;preset=5");
    preset = 27;
    EXPECT_EQ(CallText("ZoneAndFilterCases", "ReverbRoom", { WrapperOf(reverb), &preset }), "room=-1234;dryLevel=-55;preset=27");
    preset = -2;
    EXPECT_EQ(CallText("ZoneAndFilterCases", "ReverbRoom", { WrapperOf(reverb), &preset }), "room=-1234;dryLevel=-55;preset=-2")
        << "a negative preset selects no row";
}

TEST_F(AudioComponentBindings, TheChorusFeedbackReadsZeroAndLooksAtNoFilter)
{
    AudioChorusFilter* chorus = MakeComponent<AudioChorusFilter>(kAudioChorusFilterClassID);
    EXPECT_EQ(CallText("ZoneAndFilterCases", "Feedback", { WrapperOf(chorus) }), "raised=none;feedback=0;depthRaised=none");
    MonoObject* wrapper = WrapperOf(chorus);
    DestroyObjectHighLevel(chorus->GetGameObjectPtr(), true);
    EXPECT_EQ(CallText("ZoneAndFilterCases", "Feedback", { wrapper }), "raised=none;feedback=0;depthRaised=System.NullReferenceException()");
}

TEST_F(AudioComponentBindings, AFilterWithoutAUnitOnlyStoresWhatIsSet)
{
    AudioLowPassFilter* idle = MakeInactiveComponent<AudioLowPassFilter>(kAudioLowPassFilterClassID);
    int before = 0;
    FMOD_Memory_GetStats(&before, nullptr, false);
    float cutoff = 5000.0f;
    EXPECT_EQ(CallText("ZoneAndFilterCases", "LowPass", { WrapperOf(idle), &cutoff }), "cutoff=5000;q=2");
    int after = 0;
    FMOD_Memory_GetStats(&after, nullptr, false);
    EXPECT_EQ(after, before) << "no unit was made";

    // An active filter has its unit, which hears the value at once.
    AudioLowPassFilter* active = MakeComponent<AudioLowPassFilter>(kAudioLowPassFilterClassID);
    cutoff = 3000.0f;
    EXPECT_EQ(CallText("ZoneAndFilterCases", "LowPass", { WrapperOf(active), &cutoff }), "cutoff=3000;q=2");
    float parameter = 0.0f;
    ASSERT_NE(active->GetDSP(), nullptr);
    ASSERT_EQ(active->GetDSP()->getParameter(0, &parameter, nullptr, 0), FMOD_OK);
    EXPECT_EQ(parameter, 3000.0f);
}
