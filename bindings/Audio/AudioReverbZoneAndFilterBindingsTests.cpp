// Tests of the reverb zone and the built-in filters as scripts use them: every property of them
// and of the source read back through its script declaration, values the zone clamps or keeps,
// the echo's delay in whole milliseconds, the reverb filter's values under a preset and without
// one, the chorus's retired feedback, and a filter that has no kit unit.
#include "bindings/Audio/AudioBindingTestFixture.h"

#include <limits>
#include <string>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/ReverbPresets.h"

namespace
{
// Adds two helpers to the shared fixture: one builds a component whose game object stays inactive,
// the other takes a property list through the script side and back.
class AudioComponentBindings : public AudioBindingFixture
{
protected:
    // A component of the class on a game object that is not active: nothing has asked for its unit.
    template<class T>
    T* MakeInactiveComponent(int classID)
    {
        // Activate is never called on this object. Calling it would let the filter make its unit
        // and so upset the memory comparison in AFilterWithoutAUnitOnlyStoresWhatIsSet.
        Korva::GameObject* gameObject = Produce<Korva::GameObject>(kGameObjectClassID);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        gameObject->AddComponentInternal(Produce<Transform>(kTransformClassID));
        // T and classID are passed separately and nothing here compares them, so a caller must
        // give the ID that belongs to T.
        T* component = Produce<T>(classID);
        gameObject->AddComponentInternal(component);
        return component;
    }

    // Sets the properties through the script declarations in the order given and reads them back.
    static std::string SetAndRead(Object* component, const char* settings)
    {
        // The settings are name=value pairs split by semicolons, and the result has the same form,
        // so a caller can compare it with its own input.
        return CallText("PropertyCases", "SetAndRead", { WrapperOf(component), mono_string_new(mono_domain_get(), settings) });
    }
};
}

// Distinct values within every range, so that a property reading another's field, or a script
// declaration of another type than its internal call's, shows. The presets come first: 27 selects
// no row, so the values after it stick.
TEST_F(AudioComponentBindings, EveryPropertyReadsBackWhatItsSetterStored)
{
    // Each string is both the input and the expected output, so a number must be written just as
    // the script prints it. The fractions are all exact in binary, such as 0.0625, and no rounding
    // creeps into the text.
    const char kSource[] = "volume=0.25;pitch=1.5;loop=true;ignoreListenerVolume=true;playOnAwake=false;ignoreListenerPause=true;"
                           "velocityUpdateMode=17;panLevel=0.5;bypassEffects=true;bypassListenerEffects=true;bypassReverbZones=true;"
                           "dopplerLevel=2.5;spread=90;priority=7;mute=true;minDistance=2;maxDistance=300;pan=-0.5;rolloffMode=1";
    // The zone clamps all its parameters after each set, so one value out of range would read back
    // changed. The levels bound as int need whole numbers.
    const char kZone[] = "reverbPreset=27;minDistance=5;maxDistance=20;room=-100;roomHF=-200;roomLF=-300;decayTime=2.5;decayHFRatio=0.75;"
                         "reflections=-400;reflectionsDelay=0.125;reverb=-500;reverbDelay=0.0625;HFReference=4000;LFReference=300;"
                         "roomRolloffFactor=1.5;diffusion=50;density=75";
    const char kLowPass[] = "cutoffFrequency=5000;lowpassResonaceQ=3";
    const char kHighPass[] = "cutoffFrequency=800;highpassResonaceQ=2.5";
    const char kDistortion[] = "distortionLevel=0.75";
    // The delay has to be whole here: 250.5 would be cut to 250 and the strings would differ.
    const char kEcho[] = "delay=250;decayRatio=0.25;dryMix=0.75;wetMix=0.5";
    // Feedback is left out because its getter returns 0 whatever was set.
    const char kChorus[] = "dryMix=0.25;wetMix1=0.125;wetMix2=0.375;wetMix3=0.625;delay=30;rate=1.5;depth=0.875";
    // The script names are not those of the zone: hfReference and lFReference here, HFReference
    // and LFReference there.
    const char kReverb[] = "reverbPreset=27;dryLevel=-100;room=-200;roomHF=-300;roomRolloff=1.5;decayTime=2.5;decayHFRatio=0.75;"
                           "reflectionsLevel=-400;reflectionsDelay=0.125;reverbLevel=-500;reverbDelay=0.0625;diffusion=50;density=75;"
                           "hfReference=4000;roomLF=-600;lFReference=300";

    AudioSource* source = MakeComponent<AudioSource>(kAudioSourceClassID);
    EXPECT_EQ(SetAndRead(source, kSource), kSource);
    EXPECT_EQ(source->GetVelocityUpdateMode(), 17) << "any number is stored";
    EXPECT_EQ(source->GetPriority(), 7);
    EXPECT_EQ(source->GetDopplerLevel(), 2.5f);

    AudioReverbZone* zone = MakeComponent<AudioReverbZone>(kAudioReverbZoneClassID);
    EXPECT_EQ(SetAndRead(zone, kZone), kZone);
    // The native getters catch what a round trip cannot: two properties whose getters and setters
    // were both swapped would still read back as written.
    EXPECT_EQ(zone->GetRoomLF(), -300);
    EXPECT_EQ(zone->GetLFReference(), 300.0f);

    EXPECT_EQ(SetAndRead(MakeComponent<AudioLowPassFilter>(kAudioLowPassFilterClassID), kLowPass), kLowPass);
    EXPECT_EQ(SetAndRead(MakeComponent<AudioHighPassFilter>(kAudioHighPassFilterClassID), kHighPass), kHighPass);
    EXPECT_EQ(SetAndRead(MakeComponent<AudioDistortionFilter>(kAudioDistortionFilterClassID), kDistortion), kDistortion);
    EXPECT_EQ(SetAndRead(MakeComponent<AudioEchoFilter>(kAudioEchoFilterClassID), kEcho), kEcho);

    AudioChorusFilter* chorus = MakeComponent<AudioChorusFilter>(kAudioChorusFilterClassID);
    EXPECT_EQ(SetAndRead(chorus, kChorus), kChorus);
    EXPECT_EQ(chorus->GetWetMix2(), 0.375f);

    AudioReverbFilter* reverb = MakeComponent<AudioReverbFilter>(kAudioReverbFilterClassID);
    EXPECT_EQ(SetAndRead(reverb, kReverb), kReverb);
    EXPECT_EQ(reverb->GetRoomLF(), -600.0f);
    EXPECT_EQ(reverb->GetLFReference(), 300.0f);
}

TEST_F(AudioComponentBindings, AZoneClampsWhatIsOutOfRangeAndKeepsFractions)
{
    AudioReverbZone* zone = MakeComponent<AudioReverbZone>(kAudioReverbZoneClassID);
    // Room is a whole number in the zone while the delays are floats, so 0.02 survives instead of
    // being cut to 0.
    EXPECT_EQ(CallText("ZoneAndFilterCases", "Zone", { WrapperOf(zone) }), "room=0;reflectionsDelay=0.02;reverbDelay=0.1;HFReference=7000;preset=1");
    EXPECT_EQ(zone->GetRoom(), 0);
    EXPECT_EQ(zone->GetReverbPreset(), 1) << "the parameter setters leave the preset";
}

TEST_F(AudioComponentBindings, TheEchosDelayIsWholeMilliseconds)
{
    // 499.9 is cut to 499, not rounded to 500. -3.5 and NaN fail both comparisons in the setter
    // and leave 0. 1e12 becomes 4294967295, which the getter's conversion to float rounds to
    // 4294967296, printed as 4.2949673E+09.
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
        // The call takes the address of a modifiable float, and the table row is const.
        float delay = row.delay;
        EXPECT_EQ(CallText("ZoneAndFilterCases", "EchoDelay", { WrapperOf(echo), &delay }), row.read) << row.delay;
    }
    // The field still holds the last row's result. Only the native getter shows it exactly, since
    // a float cannot hold 4294967295.
    EXPECT_EQ(echo->GetDelay(), 4294967295u);
}

TEST_F(AudioComponentBindings, AReverbFiltersPresetDrivesItsRoomAndAUserPresetKeepsIt)
{
    AudioReverbFilter* reverb = MakeComponent<AudioReverbFilter>(kAudioReverbFilterClassID);
    int preset = 5;
    // The expected room comes from the table, so the test follows a change of the preset. This
    // relies on Room being an integer, as std::to_string would give a float six decimals.
    const std::string presetRoom = std::to_string(ReverbPresets[5].Room);
    // The dry level reads -55 under this preset as well as under the later ones, so the preset
    // does not drive it.
    EXPECT_EQ(CallText("ZoneAndFilterCases", "ReverbRoom", { WrapperOf(reverb), &preset }), "room=" + presetRoom + ";dryLevel=-55;preset=5");
    // The same filter is used again, so -1234 also shows that the room of preset 5 does not
    // linger.
    preset = 27;
    EXPECT_EQ(CallText("ZoneAndFilterCases", "ReverbRoom", { WrapperOf(reverb), &preset }), "room=-1234;dryLevel=-55;preset=27");
    // The number itself is stored unchanged and reads back as -2, although it picks no values.
    preset = -2;
    EXPECT_EQ(CallText("ZoneAndFilterCases", "ReverbRoom", { WrapperOf(reverb), &preset }), "room=-1234;dryLevel=-55;preset=-2")
        << "a negative preset selects no row";
}

TEST_F(AudioComponentBindings, TheChorusFeedbackReadsZeroAndLooksAtNoFilter)
{
    AudioChorusFilter* chorus = MakeComponent<AudioChorusFilter>(kAudioChorusFilterClassID);
    EXPECT_EQ(CallText("ZoneAndFilterCases", "Feedback", { WrapperOf(chorus) }), "raised=none;feedback=0;depthRaised=none");
    // The wrapper is fetched while the filter is alive; after the next line the chorus pointer
    // must not be used.
    MonoObject* wrapper = WrapperOf(chorus);
    DestroyObjectHighLevel(chorus->GetGameObjectPtr(), true);
    // The feedback calls never touch their object, so they succeed on a destroyed filter. The
    // depth call does go through it and raises, which proves that the wrapper really is dead.
    EXPECT_EQ(CallText("ZoneAndFilterCases", "Feedback", { wrapper }), "raised=none;feedback=0;depthRaised=System.NullReferenceException()");
}

TEST_F(AudioComponentBindings, AFilterWithoutAUnitOnlyStoresWhatIsSet)
{
    AudioLowPassFilter* idle = MakeInactiveComponent<AudioLowPassFilter>(kAudioLowPassFilterClassID);
    int before = 0;
    // The figure covers the whole kit, so nothing else may allocate in it between the two
    // readings. The idle filter is therefore made before the first and the active one after the
    // second.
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
    // Parameter 0 of the kit's low-pass unit is its cutoff. It is read from the unit because the
    // filter's own getter would return 3000 even if the value had never been pushed.
    ASSERT_EQ(active->GetDSP()->getParameter(0, &parameter, nullptr, 0), FMOD_OK);
    EXPECT_EQ(parameter, 3000.0f);
}
