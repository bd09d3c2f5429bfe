// Tests of the kit's mixer read back through OpenAL's loopback device: what a channel, its group,
// the DSP units and the clock do to the samples a game hears.
#include "External/AudioKit/AudioKitTestSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "Tests/Framework/WaitUntil.h"

namespace
{
// i / 4096 for frame i: every value, and every midpoint of two, is exact in a float.
std::vector<float> MixerRamp(int frames)
{
    // Frame 0 is exactly zero, so the sounding-frame helpers see a plain ramp begin at its second
    // frame.
    std::vector<float> ramp((size_t)frames);
    for (int i = 0; i < frames; ++i)
        ramp[i] = (float)i / 4096.0f;
    return ramp;
}

// The first output frame at or after from whose left sample is not silent, or -1.
int FirstSoundingFrame(const std::vector<float>& samples, int channels, int from = 0)
{
    // The index moves by whole frames, so dividing by the channel count gives the frame number:
    // from 2048 in stereo starts at sample 4096.
    for (size_t i = (size_t)from * channels; i < samples.size(); i += channels)
        if (samples[i] != 0.0f)
            return (int)(i / channels);
    return -1;
}

// Walks back from the end with i one past the frame under test, so the unsigned index never drops
// below zero. Eight stereo samples start with samples[6] and frame 3. Like the forward search it
// looks at the left sample only, and it returns -1 for silence or an empty buffer.
int LastSoundingFrame(const std::vector<float>& samples, int channels)
{
    for (size_t i = samples.size(); i >= (size_t)channels; i -= channels)
        if (samples[i - channels] != 0.0f)
            return (int)(i / channels) - 1;
    return -1;
}

// The value arrives through plugindata. Tests pass its address as the userdata of MixerUnit, so
// the float has to live as long as the unit is being read. One index serves both buffers, which
// takes input and output to have the same channel count.
FMOD_RESULT AddConstant(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int, int outChannels)
{
    const float value = *static_cast<const float*>(state->plugindata);
    for (size_t i = 0; i < (size_t)length * outChannels; ++i)
        out[i] = in[i] + value;
    return FMOD_OK;
}

// Scaling does not commute with adding a constant, so paired with AddConstant this unit makes the
// processing order audible.
FMOD_RESULT Double(FMOD_DSP_STATE*, float* in, float* out, unsigned int length, int, int outChannels)
{
    for (size_t i = 0; i < (size_t)length * outChannels; ++i)
        out[i] = in[i] * 2.0f;
    return FMOD_OK;
}

// Zeroing the description leaves every callback but read null, so a test unit consists of its read
// function and an optional pointer.
FMOD_DSP_DESCRIPTION MixerUnit(FMOD_DSP_READCALLBACK read, void* userdata = nullptr)
{
    FMOD_DSP_DESCRIPTION description;
    memset(&description, 0, sizeof(description));
    strcpy(description.name, "test unit");
    description.read = read;
    description.userdata = userdata;
    return description;
}

// Atomic because the rolloff callback may run on a different thread from the test that reads the
// value. The initial -1 cannot be mistaken for a distance.
std::atomic<float> gRolloffDistance { -1.0f };

// Ignoring the distance makes the expected gain a plain 0.5, while the stored argument lets a test
// check which distance the kit worked out.
float HalfAtAnyDistance(FMOD_CHANNEL*, float distance)
{
    gRolloffDistance.store(distance);
    return 0.5f;
}
}

TEST(AudioKitMixer, LoopbackReadsBackTheExactSamplesOfACentredSample)
{
    AudioKitTestSystem system;
    ASSERT_TRUE(system.IsReady()) << FMOD_ErrorString(system.InitResult());
    std::vector<float> ramp = MixerRamp(2048);
    // Shifting the ramp to run from -0.25 to just below 0.25 covers negative samples too and makes
    // the first frame audible. The values stay exact in a float, which is why plain equality can
    // be asserted below.
    for (float& value : ramp)
        value -= 0.25f;
    FMOD::Sound* sound = system.MakeSample(ramp, 1, 44100);
    ASSERT_NE(sound, nullptr);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    // The sound fills two blocks of 1024 frames. The third has to be silent and gives the channel
    // time to end.
    const std::vector<float> out = system.Render(3);
    for (int f = 0; f < 2048; ++f)
    {
        // A centred mono sample goes to both sides at full gain, not at a reduced centre level.
        ASSERT_EQ(out[f * 2], ramp[f]) << f;
        ASSERT_EQ(out[f * 2 + 1], ramp[f]) << f;
    }
    EXPECT_EQ(FirstSoundingFrame(out, 2, 2048), -1);
    // The channel ended with its sound, and its handle says so.
    bool playing = true;
    EXPECT_EQ(channel->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(system.Clock(), 3u * AudioKitTestSystem::kBlockFrames);
}

TEST(AudioKitMixer, PanBalancesAMonoSampleBetweenTheSpeakers)
{
    struct Case
    {
        float pan, left, right;
    };
    // Pan only lowers the far side, the near one keeps its full level: at -0.5 the left stays at
    // 0.5 and the right becomes 0.5 * 0.5 = 0.25.
    const Case cases[] = { { -1.0f, 0.5f, 0.0f }, { -0.5f, 0.5f, 0.25f }, { 0.0f, 0.5f, 0.5f }, { 0.5f, 0.25f, 0.5f }, { 1.0f, 0.0f, 0.5f } };
    for (const Case& test : cases)
    {
        // A new system for each case keeps the channel of the previous one out of the mix.
        AudioKitTestSystem system;
        ASSERT_TRUE(system.IsReady());
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, system.MakeSample(std::vector<float>(1024, 0.5f), 1, 44100), true, &channel), FMOD_OK);
        channel->setPan(test.pan);
        channel->setPaused(false);
        const std::vector<float> out = system.Render(1);
        // Samples 100 and 101 are the left and right of frame 50.
        EXPECT_EQ(out[100], test.left) << test.pan;
        EXPECT_EQ(out[101], test.right) << test.pan;
    }
}

TEST(AudioKitMixer, StartAndEndClocksPlaceTheSoundOnExactOutputFrames)
{
    AudioKitTestSystem system;
    ASSERT_TRUE(system.IsReady());
    // Moving the clock off zero first shows that the delays are absolute clock values and not
    // counts from the start of the sound.
    system.Render(2);
    const uint64_t clock = system.Clock();
    ASSERT_EQ(clock, 2048u);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, system.MakeSample(std::vector<float>(44100, 0.5f), 1, 44100), true, &channel), FMOD_OK);
    // The clock is passed as two 32-bit halves, and the high one is 0 for values this small. Here
    // the start is 2048 + 4410 = 6458 and the end 7458.
    ASSERT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, (unsigned int)clock + 4410), FMOD_OK);
    ASSERT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 0, (unsigned int)clock + 4410 + 1000), FMOD_OK);
    // Starting hi at 1 makes the check for 0 prove that getDelay wrote it.
    unsigned int hi = 1, lo = 0;
    EXPECT_EQ(channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo), FMOD_OK);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, clock + 4410);
    channel->setPaused(false);
    const std::vector<float> out = system.Render(8);
    // The output begins at clock 2048, so the start shows up at frame 4410. That is 314 frames
    // into the fifth block, so the start is not rounded to a block edge.
    EXPECT_EQ(FirstSoundingFrame(out, 2), 4410);
    // The end clock is exclusive: of the 1000 frames the last is 5409.
    EXPECT_EQ(LastSoundingFrame(out, 2), 4410 + 999);
    bool playing = true;
    // The sound still had over 43000 frames left, so it was the end clock that finished the
    // channel and made its handle invalid.
    EXPECT_EQ(channel->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
}

TEST(AudioKitMixer, FrequencySetsTheRateTheSampleIsReadAt)
{
    const std::vector<float> ramp = MixerRamp(4096);
    {
        AudioKitTestSystem system;
        ASSERT_TRUE(system.IsReady());
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, system.MakeSample(ramp, 1, 44100), true, &channel), FMOD_OK);
        // 88200 over the sample's 44100 reads two sample frames for each output frame, so 4096
        // frames are used up in two blocks.
        channel->setFrequency(88200.0f);
        channel->setPaused(false);
        const std::vector<float> out = system.Render(2);
        // The two indices look alike but differ in meaning: out[f * 2] is the left side of output
        // frame f, ramp[f * 2] is sample frame 2f of a mono sound.
        for (int f = 0; f < 2048; ++f)
            ASSERT_EQ(out[f * 2], ramp[f * 2]) << f;
        EXPECT_EQ(FirstSoundingFrame(out, 2, 2048), -1);
    }
    {
        // At half the rate every other output frame lies halfway between two of the sample's.
        AudioKitTestSystem system;
        ASSERT_TRUE(system.IsReady());
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, system.MakeSample(ramp, 1, 22050), false, &channel), FMOD_OK);
        const std::vector<float> out = system.Render(4);
        // Four blocks use 2048 sample frames, so 2000 leaves room for the f + 1 read. For f = 1,
        // out[4] is ramp[1] and out[6] is 1.5 / 4096, midway between ramp[1] and ramp[2].
        for (int f = 0; f < 2000; ++f)
        {
            ASSERT_EQ(out[f * 4], ramp[f]) << f;
            ASSERT_EQ(out[f * 4 + 2], (ramp[f] + ramp[f + 1]) / 2.0f) << f;
        }
        float frequency = 0.0f;
        channel->getFrequency(&frequency);
        // Nobody set a frequency here, so the channel reports the rate of its sound.
        EXPECT_EQ(frequency, 22050.0f);
    }
}

TEST(AudioKitMixer, LoopingSampleGoesOnFromItsStart)
{
    AudioKitTestSystem system;
    ASSERT_TRUE(system.IsReady());
    const std::vector<float> ramp = MixerRamp(100);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, system.MakeSample(ramp, 1, 44100, FMOD_LOOP_NORMAL | FMOD_2D), false, &channel), FMOD_OK);
    const std::vector<float> out = system.Render(3);
    // 1024 is no multiple of 100, so the loop also wraps in the middle of a block, and a lost or
    // repeated frame there would shift all later ones.
    for (int f = 0; f < 3072; ++f)
        ASSERT_EQ(out[f * 2], ramp[f % 100]) << f;
    unsigned int position = 0;
    ASSERT_EQ(channel->getPosition(&position, FMOD_TIMEUNIT_PCM), FMOD_OK);
    // The position is the next frame to be read: the last output frame, 3071, read sample 71, so
    // 72 follows.
    EXPECT_EQ(position, 3072u % 100u);
}

TEST(AudioKitMixer, GroupsScaleMuteAndPauseTheirChannels)
{
    AudioKitTestSystem system;
    ASSERT_TRUE(system.IsReady());
    FMOD::ChannelGroup* outer = nullptr;
    FMOD::ChannelGroup* inner = nullptr;
    ASSERT_EQ(system->createChannelGroup("outer", &outer), FMOD_OK);
    ASSERT_EQ(system->createChannelGroup("inner", &inner), FMOD_OK);
    // Nesting multiplies the volumes: 0.5 * 0.5 gives the factor 0.25 expected for the channel in
    // the inner group.
    ASSERT_EQ(outer->addGroup(inner), FMOD_OK);
    outer->setVolume(0.5f);
    inner->setVolume(0.5f);
    const std::vector<float> ramp = MixerRamp(44100);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, system.MakeSample(ramp, 1, 44100), true, &channel), FMOD_OK);
    ASSERT_EQ(channel->setChannelGroup(inner), FMOD_OK);
    channel->setPaused(false);
    std::vector<float> out = system.Render(1);
    EXPECT_EQ(out[200], ramp[100] * 0.25f);

    outer->setMute(true);
    out = system.Render(1);
    EXPECT_EQ(FirstSoundingFrame(out, 2), -1);
    outer->setMute(false);

    // A paused group holds its channels where they are.
    unsigned int before = 0;
    // Taken after the muted block, so the test does not depend on whether a muted channel moves
    // on.
    channel->getPosition(&before, FMOD_TIMEUNIT_PCM);
    inner->setPaused(true);
    out = system.Render(2);
    EXPECT_EQ(FirstSoundingFrame(out, 2), -1);
    inner->setPaused(false);
    out = system.Render(1);
    // Two blocks passed while the group was paused, yet the first frame after it is the one that
    // was due before.
    EXPECT_EQ(out[0], ramp[before] * 0.25f);

    // Without its head's outputs a group is out of the mix until it is added again.
    FMOD::DSP* head = nullptr;
    ASSERT_EQ(inner->getDSPHead(&head), FMOD_OK);
    // The flags cut the outputs and leave the inputs, so the channel stays attached to the group,
    // as the count of 1 at the end confirms.
    head->disconnectAll(false, true);
    out = system.Render(1);
    EXPECT_EQ(FirstSoundingFrame(out, 2), -1);
    outer->addGroup(inner);
    out = system.Render(1);
    EXPECT_NE(FirstSoundingFrame(out, 2), -1);
    int channels = 0;
    inner->getNumChannels(&channels);
    EXPECT_EQ(channels, 1);
}

TEST(AudioKitMixer, UnitsOfAGroupProcessInTheOrderTheyWereAdded)
{
    AudioKitTestSystem system;
    ASSERT_TRUE(system.IsReady());
    // The unit reads this variable through its address while rendering, so it has to stay in scope
    // for the whole test.
    float offset = 0.25f;
    FMOD_DSP_DESCRIPTION add = MixerUnit(&AddConstant, &offset);
    FMOD_DSP_DESCRIPTION twice = MixerUnit(&Double);
    FMOD::DSP* adding = nullptr;
    FMOD::DSP* doubling = nullptr;
    ASSERT_EQ(system->createDSP(&add, &adding), FMOD_OK);
    ASSERT_EQ(system->createDSP(&twice, &doubling), FMOD_OK);
    FMOD::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    ASSERT_EQ(master->addDSP(adding, nullptr), FMOD_OK);
    ASSERT_EQ(master->addDSP(doubling, nullptr), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, system.MakeSample(std::vector<float>(8192, 0.25f), 1, 44100), false, &channel), FMOD_OK);
    std::vector<float> out = system.Render(1);
    // Adding first gives (0.25 + 0.25) * 2 = 1. The other order would give 0.25 * 2 + 0.25 = 0.75.
    EXPECT_EQ(out[10], (0.25f + 0.25f) * 2.0f);
    // A bypassed unit stays in the chain and passes its input through, leaving 0.25 + 0.25. Once
    // the adding unit is removed, the bare 0.25 of the sample remains.
    doubling->setBypass(true);
    out = system.Render(1);
    EXPECT_EQ(out[10], 0.5f);
    ASSERT_EQ(adding->remove(), FMOD_OK);
    out = system.Render(1);
    EXPECT_EQ(out[10], 0.25f);
}

TEST(AudioKitMixer, PlayedUnitSoundsWhatItMakes)
{
    AudioKitTestSystem system;
    ASSERT_TRUE(system.IsReady());
    float level = 0.125f;
    FMOD_DSP_DESCRIPTION description = MixerUnit(&AddConstant, &level);
    FMOD::DSP* unit = nullptr;
    ASSERT_EQ(system->createDSP(&description, &unit), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playDSP(FMOD_CHANNEL_FREE, unit, false, &channel), FMOD_OK);
    // No block is mixed before Render, so a volume set after playDSP still applies to the very
    // first frame.
    channel->setVolume(0.5f);
    const std::vector<float> out = system.Render(2);
    // The unit has no sound feeding it, so it adds 0.125 to silence and the channel volume halves
    // that to 0.0625.
    EXPECT_EQ(out[0], 0.0625f);
    // This is the right side of the last frame of the second block. A played unit has no length
    // and sounds until it is stopped.
    EXPECT_EQ(out[2047 * 2 + 1], 0.0625f);
    channel->stop();
    EXPECT_EQ(FirstSoundingFrame(system.Render(1), 2), -1);
}

TEST(AudioKitMixer, SoundTakesTheChannelOfTheLeastImportantOne)
{
    AudioKitTestSystem::Options options;
    // With two channels the third sound can only start by taking one over.
    options.maxChannels = 2;
    AudioKitTestSystem system(options);
    ASSERT_TRUE(system.IsReady());
    FMOD::Sound* sound = system.MakeSample(std::vector<float>(44100, 0.5f), 1, 44100);
    FMOD::Channel* ordinary = nullptr;
    FMOD::Channel* minor = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &ordinary), FMOD_OK);
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &minor), FMOD_OK);
    // Higher numbers are less important.
    minor->setPriority(200);
    FMOD::Channel* another = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &another), FMOD_OK);
    bool playing = false;
    // The handle of the replaced channel turns invalid and does not pass on to the new sound.
    EXPECT_EQ(minor->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(ordinary->isPlaying(&playing), FMOD_OK);
    // Nothing is as unimportant as a sound of priority 256.
    sound->setDefaults(44100.0f, 1.0f, 0.0f, 256);
    FMOD::Channel* none = nullptr;
    EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &none), FMOD_ERR_CHANNEL_ALLOC);
    EXPECT_EQ(none, nullptr);
    int count = 0;
    system->getChannelsPlaying(&count);
    EXPECT_EQ(count, 2);
}

TEST(AudioKitMixer, CustomRolloffGivesTheGainOfA3DChannel)
{
    AudioKitTestSystem system;
    ASSERT_TRUE(system.IsReady());
    system->set3DRolloffCallback(&HalfAtAnyDistance);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, system.MakeSample(std::vector<float>(8192, 0.5f), 1, 44100, FMOD_3D | FMOD_3D_CUSTOMROLLOFF), true, &channel), FMOD_OK);
    // The listener stays at the origin, so the callback should be given a distance of exactly 10.
    const FMOD_VECTOR ahead = { 0.0f, 0.0f, 10.0f };
    const FMOD_VECTOR still = { 0.0f, 0.0f, 0.0f };
    channel->set3DAttributes(&ahead, &still);
    channel->setPaused(false);
    const std::vector<float> out = system.Render(1);
    EXPECT_EQ(gRolloffDistance.load(), 10.0f);
    // The sample's 0.5 times the rolloff's 0.5 is 0.25, equal on both sides because the source is
    // straight ahead.
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[1], 0.25f);
}

// A place or velocity that is not finite, or a distance that overflows, must not reach the
// resampling step as NaN: the channel keeps its rate, and a place out of reach is silent.
TEST(AudioKitMixer, A3DChannelThatIsNotFiniteKeepsItsRateAndMixesNoNaN)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        FMOD_VECTOR position, velocity, listener, listenerVelocity;
        float dopplerScale;
        // The level expected on both sides of the output: 0 for a place out of reach, 0.25 where
        // the source is heard through the 0.5 rolloff.
        float heard;
    };
    const FMOD_VECTOR ahead = { 0.0f, 0.0f, 10.0f }, still = { 0.0f, 0.0f, 0.0f };
    // The first five cases have no finite distance and must be silent although the callback would
    // answer 0.5. In the overflow case both places are valid, but their difference of 6e38 is
    // beyond a float's maximum of about 3.4e38. The last three spoil only the Doppler inputs, so
    // the source is heard as usual.
    const Case cases[] = {
        { "source at +inf x", { inf, 0.0f, 0.0f }, still, still, still, 1.0f, 0.0f },
        { "source at -inf y", { 0.0f, -inf, 0.0f }, still, still, still, 1.0f, 0.0f },
        { "source at NaN z", { 0.0f, 0.0f, nan }, still, still, still, 1.0f, 0.0f },
        { "listener at -inf z", ahead, still, { 0.0f, 0.0f, -inf }, still, 1.0f, 0.0f },
        { "finite places whose distance overflows", { 3e38f, 0.0f, 0.0f }, still, { -3e38f, 0.0f, 0.0f }, still, 1.0f, 0.0f },
        { "source moving sideways at infinite speed", ahead, { inf, 0.0f, 0.0f }, still, still, 1.0f, 0.25f },
        { "listener of NaN velocity", ahead, still, still, { nan, 0.0f, 0.0f }, 1.0f, 0.25f },
        { "infinite Doppler scale", ahead, { 0.0f, 0.0f, 10.0f }, still, still, inf, 0.25f },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        AudioKitTestSystem system;
        ASSERT_TRUE(system.IsReady());
        system->set3DRolloffCallback(&HalfAtAnyDistance);
        ASSERT_EQ(system->set3DSettings(test.dopplerScale, 1.0f, 1.0f), FMOD_OK);
        ASSERT_EQ(system->set3DListenerAttributes(0, &test.listener, &test.listenerVelocity, nullptr, nullptr), FMOD_OK);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, system.MakeSample(std::vector<float>(8192, 0.5f), 1, 44100, FMOD_3D | FMOD_3D_CUSTOMROLLOFF), true, &channel), FMOD_OK);
        channel->set3DAttributes(&test.position, &test.velocity);
        channel->setPaused(false);
        const std::vector<float> out = system.Render(1);
        // Checked over the whole block, since the two samples compared below would miss a NaN or
        // infinity elsewhere.
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float value) { return std::isfinite(value); }));
        EXPECT_EQ(out[100], test.heard);
        EXPECT_EQ(out[101], test.heard);
        // One output block moved the channel by one block of the sound: no shift, no jump.
        bool playing = false;
        unsigned int position = 0;
        EXPECT_EQ(channel->isPlaying(&playing), FMOD_OK);
        EXPECT_TRUE(playing);
        EXPECT_EQ(channel->getPosition(&position, FMOD_TIMEUNIT_PCM), FMOD_OK);
        // The sound has the output's rate, so an unshifted channel reads exactly 1024 frames in
        // one block. Any Doppler change of rate would show up here.
        EXPECT_EQ(position, (unsigned int)AudioKitTestSystem::kBlockFrames);
    }
}

TEST(AudioKitMixer, MixerThreadFillsTheDeviceAsItTakesBlocks)
{
    AudioKitTestSystem::Options options;
    options.mixerThread = true;
    AudioKitTestSystem system(options);
    ASSERT_TRUE(system.IsReady());
    // The mixer runs at most the output's four blocks ahead of what the device has taken, so a
    // start two seconds of clock away is still to come.
    const std::vector<float> ramp = MixerRamp(8192);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, system.MakeSample(ramp, 1, 44100), true, &channel), FMOD_OK);
    // 8192 frames are eight blocks, twice the lead the mixer can have, so the start cannot pass
    // before the delay is set.
    const uint64_t start = system.Clock() + 8192;
    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, (unsigned int)start);
    channel->setPaused(false);
    const int frames = AudioKitTestSystem::kBlockFrames;
    // The device has taken nothing yet, so an index into this buffer is a clock value. The 16384
    // frames after the start hold the ramp and the silence behind it.
    std::vector<float> out((size_t)(start + 16384) * 2);
    for (uint64_t rendered = 0; rendered < start + 16384; rendered += frames)
    {
        // The mixer moves the clock before it hands the block over, so the block after the one
        // to render must be mixed too.
        ASSERT_TRUE(WaitUntil([&] { return system.Clock() >= rendered + 2 * frames; }));
        system.RenderOnly(out.data() + rendered * 2, frames);
    }
    for (int f = 0; f < 8192; ++f)
        ASSERT_EQ(out[(start + f) * 2], ramp[f]) << f;
    // The ramp's own first frame is zero, so sound is first seen one frame after the start.
    EXPECT_EQ(FirstSoundingFrame(out, 2), (int)start + 1);
}

TEST(AudioKitMixer, SpectrumTakesOnlyTheKitsWindowsAndPowerOfTwoCounts)
{
    AudioKitTestSystem system;
    ASSERT_TRUE(system.IsReady()) << FMOD_ErrorString(system.InitResult());
    // A full-scale sine at the centre of bin 32 of a 1024-value transform.
    std::vector<float> sine(8192);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = std::sin(6.2831853f * 32.0f * (float)i / 1024.0f);
    FMOD::Sound* sound = system.MakeSample(sine, 1, 44100);
    ASSERT_NE(sound, nullptr);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    // Two blocks give the master 2048 frames of output, enough to fill the 1024-value transform.
    system.Render(2);
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(system->getMasterChannelGroup(&master), FMOD_OK);

    std::vector<float> spectrum(512, -1.0f);
    // 512 values are half the transform length, so index 32 of the result is the bin the sine was
    // made for.
    ASSERT_EQ(master->getSpectrum(spectrum.data(), 512, 0, FMOD_DSP_FFT_WINDOW_RECT), FMOD_OK);
    EXPECT_NEAR(spectrum[32], 1.0f, 0.02f);
    // The windows lie below the range, at its exclusive end and far above it. Of the counts, 32
    // and 16384 are powers of two but too small and too large, and 500 lies in the range without
    // being a power of two.
    const struct { int count; int window; } refused[] = {
        { 512, -1 }, { 512, FMOD_DSP_FFT_WINDOW_MAX }, { 512, 1000 }, { 32, FMOD_DSP_FFT_WINDOW_HANNING }, { 500, FMOD_DSP_FFT_WINDOW_HANNING }, { 16384, 0 },
    };
    for (const auto& row : refused)
    {
        // The buffer is as long as the refused count, and at least one value long so that index 0
        // can be read. Its -1 still standing afterwards shows that neither call wrote to the start
        // of the buffer before refusing.
        std::vector<float> untouched((size_t)std::max(row.count, 1), -1.0f);
        EXPECT_EQ(master->getSpectrum(untouched.data(), row.count, 0, (FMOD_DSP_FFT_WINDOW)row.window), FMOD_ERR_INVALID_PARAM) << row.count << " " << row.window;
        EXPECT_EQ(channel->getSpectrum(untouched.data(), row.count, 0, (FMOD_DSP_FFT_WINDOW)row.window), FMOD_ERR_INVALID_PARAM) << row.count << " " << row.window;
        EXPECT_EQ(untouched[0], -1.0f);
    }
}
