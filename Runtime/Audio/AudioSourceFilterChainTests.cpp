// Tests of the audio source's own groups and filter chain, read back from the test device: the
// filters in component order against a reference computed here, bypassing effects on a playing
// sound, the four routings below the manager's groups, the listener's filters and volume, a
// filter added while playing, a source without a clip, and groups made anew after deactivation.
#include "Runtime/Audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioTestSupport.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
const double kChainPi = 3.14159265358979323846;

class AudioSourceChainTest : public AudioKitFixture
{
protected:
    AudioClip* Clip(const std::vector<int16_t>& samples)
    {
        AudioClip* clip = Make<AudioClip>(kAudioClipClassID);
        const std::vector<uint8_t> wave = MakeWav16(samples, 1, kRate);
        // An EXPECT rather than an ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_TRUE(clip->SetAudioData(wave.data(), (uint32_t)wave.size(), false, false, AudioClip::kDecompressOnLoad, false, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_NONE));
        return clip;
    }

    // Frame i holds i: what is heard tells where the sound is, and a high-pass at 20000 Hz, the
    // closed filter of these tests, takes almost all of it out.
    AudioClip* Ramp() { return Clip(Samples([](int i) { return (int16_t)i; })); }

    // The default of 30000 frames keeps Ramp below 32767, so its values never wrap in 16 bits.
    template<class Function>
    static std::vector<int16_t> Samples(Function value, int frames = 30000)
    {
        std::vector<int16_t> samples((size_t)frames);
        for (int i = 0; i < frames; ++i)
            samples[(size_t)i] = value(i);
        return samples;
    }

    AudioSource* Source(AudioClip* clip)
    {
        AudioSource* source = MakeSource("source");
        source->Reset();
        source->SetAudioClip(clip);
        return source;
    }

    // Puts the filter on the game object of the given component, after those already there. The
    // order of calls in a test is therefore the component order. The filter is returned so that
    // its settings can follow.
    template<class T>
    T* AddFilter(Korva::Component& beside, int classID)
    {
        T* filter = Make<T>(classID);
        beside.GetGameObjectPtr()->AddComponentInternal(filter);
        return filter;
    }

    // Gives "none" for a null group, a failed query or a missing parent, so that a wrong routing
    // shows up as a readable mismatch instead of a crash.
    static std::string ParentName(FMOD::ChannelGroup* group)
    {
        FMOD::ChannelGroup* parent = nullptr;
        char name[64] = {};
        if (group == nullptr || group->getParentGroup(&parent) != FMOD_OK || parent == nullptr)
            return "none";
        parent->getName(name, sizeof(name));
        return name;
    }
};

// A textbook low-pass (bilinear, direct form I, in doubles) and an echo whose k-th repeat has the
// decay ratio to the k: the reference of a low-pass then an echo.
std::vector<double> LowPassThenEcho(const std::vector<int16_t>& samples, double cutoff, double q, size_t delay, double decay)
{
    // The coefficients are divided by a0 here, so the loop needs no division. The third
    // feed-forward coefficient equals b0 and has no name of its own. At 48000 Hz a cutoff of 2000
    // makes w0 about 0.262.
    const double w0 = 2.0 * kChainPi * cutoff / 48000.0, alpha = std::sin(w0) / (2.0 * q), cw = std::cos(w0), a0 = 1.0 + alpha;
    const double b0 = (1.0 - cw) / 2.0 / a0, b1 = (1.0 - cw) / a0, a1 = -2.0 * cw / a0, a2 = (1.0 - alpha) / a0;
    std::vector<double> filtered(samples.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double x = samples[i] / 32768.0;
        const double y = b0 * x + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
        // The older values must be moved before the newer ones overwrite them.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        filtered[i] = y;
    }
    std::vector<double> out(samples.size());
    std::vector<double> echo(samples.size(), 0.0);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // The echo feeds on itself: with a decay of 0.5 and a delay of 2400, a single 1 at frame 0
        // comes back as 0.5 at 2400 and 0.25 at 4800. The dry signal is added at full level below.
        echo[i] = i >= delay ? decay * (filtered[i - delay] + echo[i - delay]) : 0.0;
        out[i] = filtered[i] + echo[i];
    }
    return out;
}
}

TEST_F(AudioSourceChainTest, SoundPassesTheLowPassThenTheEcho)
{
    // A fixed seed gives the same noise on each run. The shift by 18 keeps 14 bits, from -8192 to
    // 8191, a quarter of full scale, which leaves room for the resonance and the repeats.
    uint32_t noise = 2468u;
    const std::vector<int16_t> samples = Samples([&noise](int) {
        noise = noise * 1664525u + 1013904223u;
        return (int16_t)((int32_t)noise >> 18);
    }, 12288);
    AudioSource* source = Source(Clip(samples));
    AudioLowPassFilter* lowPass = AddFilter<AudioLowPassFilter>(*source, kAudioLowPassFilterClassID);
    lowPass->SetCutoffFrequency(2000.0f);
    lowPass->SetLowpassResonanceQ(1.5f);
    // Only the delay is set; the decay of 0.5 in the reference is the one the filter starts with.
    AudioEchoFilter* echo = AddFilter<AudioEchoFilter>(*source, kAudioEchoFilterClassID);
    echo->SetDelay(50);
    // Read before Play, so that index i of the captured output is frame i of the clip.
    const uint64_t start = Clock();
    source->Play();
    // One step of the device is 1024 frames, so 12 steps give exactly the 12288 frames of the
    // clip.
    m_Device.Advance(12);
    const std::vector<float> left = LeftFrom(start);
    // 50 ms at 48000 Hz is 2400 frames.
    const std::vector<double> expected = LowPassThenEcho(samples, 2000.0, 1.5, 2400, 0.5);
    // Fatal, because the loop below indexes the capture by the length of the reference.
    ASSERT_GE(left.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(left[i], expected[i], 1e-5) << "frame " << i;
}

TEST_F(AudioSourceChainTest, BypassingEffectsTakesTheFiltersOutAndBackWithoutRestartingTheSound)
{
    AudioSource* source = Source(Ramp());
    AddFilter<AudioHighPassFilter>(*source, kAudioHighPassFilterClassID)->SetCutoffFrequency(20000.0f);
    uint64_t start = Clock();
    source->Play();
    m_Device.Advance(2);
    // The last of 2048 frames, long after the filter's start. Without the filter it would be 2047
    // / 32768, some twenty times the bound.
    EXPECT_LT(std::fabs(LeftFrom(start)[2047]), 100.0f / 32768.0f);

    source->SetBypassEffects(true);
    // With effects bypassed the dry group hangs directly below the manager's group, leaving out
    // the wet group.
    EXPECT_EQ(ParentName(source->GetDryGroup()), "FX_UseVol");
    start = Clock();
    m_Device.Advance(1);
    std::vector<float> left = LeftFrom(start);
    // The ramp goes on at frame 2048, so the sound was neither restarted nor delayed. The
    // comparison is exact because nothing on this route may alter a sample.
    for (size_t i = 0; i < 1024; ++i)
        ASSERT_EQ(left[i], (float)(2048 + i) / 32768.0f) << "frame " << i;

    source->SetBypassEffects(false);
    EXPECT_EQ(ParentName(source->GetDryGroup()), "Wet Group");
    start = Clock();
    m_Device.Advance(1);
    left = LeftFrom(start);
    // This step covers frames 3072 to 4095, so unfiltered the last one would be 4095 / 32768. Less
    // than half of that shows the filter is back in the path.
    EXPECT_LT(std::fabs(left[1023]), 0.5f * 4095.0f / 32768.0f);
    EXPECT_TRUE(source->IsPlaying());
    // Two steps, one and one more make 4096 frames, counted through both changes of routing.
    EXPECT_EQ(source->GetSamplePosition(), 4096u);
}

TEST_F(AudioSourceChainTest, TwoSettingsChooseTheManagerGroupAboveTheSource)
{
    struct Case
    {
        bool bypassListenerEffects;
        bool ignoreListenerVolume;
        const char* group;
    };
    // The first setting chooses between FX and NoFX, the second between UseVol and IgnoreVol.
    const Case cases[] = { { false, false, "FX_UseVol" }, { false, true, "FX_IgnoreVol" }, { true, false, "NoFX_UseVol" }, { true, true, "NoFX_IgnoreVol" } };
    // One source goes through all the cases, so each of them also checks the move away from the
    // routing before it.
    AudioSource* source = Source(Ramp());
    for (const Case& test : cases)
    {
        source->SetBypassListenerEffects(test.bypassListenerEffects);
        source->SetIgnoreListenerVolume(test.ignoreListenerVolume);
        EXPECT_EQ(ParentName(source->GetWetGroup()), test.group) << test.bypassListenerEffects << test.ignoreListenerVolume;
        // Normally the dry group sits below the wet one, and the wet one below the manager's
        // group. Bypassing the source's effects moves the dry group straight to that same manager
        // group.
        EXPECT_EQ(ParentName(source->GetDryGroup()), "Wet Group");
        source->SetBypassEffects(true);
        EXPECT_EQ(ParentName(source->GetDryGroup()), test.group);
        // Put back so that the next case finds the dry group below the wet group again.
        source->SetBypassEffects(false);
    }
}

TEST_F(AudioSourceChainTest, ListenerEffectsAndVolumeReachOnlyTheSourcesRoutedThroughThem)
{
    Korva::GameObject* ears = MakePlacedGameObject("ears");
    ears->AddComponentInternal(Make<AudioListener>(kAudioListenerClassID));
    AudioHighPassFilter* closed = Make<AudioHighPassFilter>(kAudioHighPassFilterClassID);
    closed->SetCutoffFrequency(20000.0f);
    ears->AddComponentInternal(closed);
    ears->Activate();

    struct Case
    {
        const char* name;
        bool bypassListenerEffects;
        bool ignoreListenerVolume;
        float listenerVolume;
        bool heardAsIs;
    };
    // The case at volume 0 also bypasses the listener's effects, so that its silence can only come
    // from the volume and not from the closed filter.
    const Case cases[] = {
        { "through the listener's filters", false, false, 1.0f, false },
        { "bypassing listener effects", true, false, 1.0f, true },
        { "at listener volume 0", true, false, 0.0f, false },
        { "ignoring listener volume 0", true, true, 0.0f, true },
    };
    for (const Case& test : cases)
    {
        m_Manager->SetVolume(test.listenerVolume);
        AudioSource* source = Source(Ramp());
        source->SetBypassListenerEffects(test.bypassListenerEffects);
        source->SetIgnoreListenerVolume(test.ignoreListenerVolume);
        const uint64_t start = Clock();
        source->Play();
        m_Device.Advance(2);
        // Frame 2000 lies in the second step and is 2000 / 32768 when untouched, well clear of the
        // bound of 100 / 32768 used for silence.
        const float heard = LeftFrom(start)[2000];
        if (test.heardAsIs)
            EXPECT_EQ(heard, 2000.0f / 32768.0f) << test.name;
        else
            EXPECT_LT(std::fabs(heard), 100.0f / 32768.0f) << test.name;
        // Stopping and running one more step keeps this source's sound out of the next case's
        // capture.
        source->Stop(true);
        m_Device.Advance(1);
    }
}

// What the one-shots hear of a zone is in AudioReverbZoneTests.
TEST_F(AudioSourceChainTest, BypassingReverbZonesSetsTheRoomOfTheChannel)
{
    AudioSource* source = Source(Ramp());
    source->Play();
    // Filled with ones so that the zeros expected below must have been written by the query.
    FMOD_REVERB_CHANNELPROPERTIES properties = { 1, 1, 1, nullptr };
    ASSERT_EQ(source->GetChannel()->getReverbProperties(&properties), FMOD_OK);
    EXPECT_EQ(properties.Room, 0);
    EXPECT_EQ(properties.Direct, 0);
    source->SetBypassReverbZones(true);
    ASSERT_EQ(source->GetChannel()->getReverbProperties(&properties), FMOD_OK);
    // Room is in hundredths of a decibel, so -10000 is 100 dB down and the channel sends
    // practically nothing to the reverb. Bypassing off brings it back to 0.
    EXPECT_EQ(properties.Room, -10000);
    source->SetBypassReverbZones(false);
    ASSERT_EQ(source->GetChannel()->getReverbProperties(&properties), FMOD_OK);
    EXPECT_EQ(properties.Room, 0);
}

TEST_F(AudioSourceChainTest, FilterAddedWhilePlayingJoinsAtOnce)
{
    AudioSource* source = Source(Ramp());
    source->Play();
    m_Device.Advance(1);
    AddFilter<AudioHighPassFilter>(*source, kAudioHighPassFilterClassID)->SetCutoffFrequency(20000.0f);
    // One step has already played unfiltered, so this capture holds frames 1024 to 2047. There is
    // no second Play: adding the component has to be enough to change the chain.
    const uint64_t start = Clock();
    m_Device.Advance(1);
    EXPECT_LT(std::fabs(LeftFrom(start)[1023]), 100.0f / 32768.0f);
}

TEST_F(AudioSourceChainTest, DisabledFilterStaysInTheChainBypassed)
{
    AudioSource* source = Source(Ramp());
    AudioHighPassFilter* highPass = AddFilter<AudioHighPassFilter>(*source, kAudioHighPassFilterClassID);
    highPass->SetCutoffFrequency(20000.0f);
    highPass->SetEnabled(false);
    uint64_t start = Clock();
    source->Play();
    m_Device.Advance(1);
    // An exact match shows that the disabled filter leaves the samples untouched, although its
    // cutoff is already set to the closed value.
    EXPECT_EQ(LeftFrom(start)[1000], 1000.0f / 32768.0f);
    // Enabling takes effect on the playing sound, again without another Play.
    highPass->SetEnabled(true);
    start = Clock();
    m_Device.Advance(1);
    EXPECT_LT(std::fabs(LeftFrom(start)[1023]), 100.0f / 32768.0f);
}

TEST_F(AudioSourceChainTest, SourceWithOnlyBuiltInFiltersAndNoClipWarnsAndPlaysNothing)
{
    AudioSource* source = Source(nullptr);
    // The warning names the game object, so it gets a name the expected text can contain.
    source->GetGameObjectPtr()->SetName("Speaker");
    AddFilter<AudioEchoFilter>(*source, kAudioEchoFilterClassID);
    // Must exist before Play, which is where the warning is logged.
    TestLogCapture log;
    source->Play();
    EXPECT_EQ(source->GetChannel(), nullptr);
    EXPECT_NE(log.Text().find("Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (Speaker)."), std::string::npos) << log.Text();
}

TEST_F(AudioSourceChainTest, ReactivatedSourceMakesNewGroupsAtItsNextPlay)
{
    AudioSource* source = Source(Ramp());
    source->Play();
    ASSERT_NE(source->GetDryGroup(), nullptr);
    source->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    // Deactivation drops both groups. Activating again is not relied on to bring them back; they
    // are checked only after the next Play.
    EXPECT_EQ(source->GetDryGroup(), nullptr);
    EXPECT_EQ(source->GetWetGroup(), nullptr);
    source->GetGameObjectPtr()->Activate();
    source->Play();
    EXPECT_EQ(ParentName(source->GetDryGroup()), "Wet Group");
    EXPECT_EQ(ParentName(source->GetWetGroup()), "FX_UseVol");
    // The device has not advanced since the test began, so frame 500 of this capture is frame 500
    // of the ramp: the new groups carry the sound from its start.
    const uint64_t start = Clock();
    m_Device.Advance(1);
    EXPECT_EQ(LeftFrom(start)[500], 500.0f / 32768.0f);
}
