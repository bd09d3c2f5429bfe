// Tests of the audio source over the audio kit, read back from the test device: playing,
// restarting and resuming, one-shots, delayed and scheduled starts across a pause, positions,
// pitch, disabled sources, the roll-off modes as rendered gain, the 3D settings, the distance
// low-pass and the oldest stored roll-off.
#include "Runtime/Audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioTestSupport.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Tests/Framework/TestGameManagers.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Each test drives an audio source through its public calls, lets the test device take a known
// number of blocks, and compares the captured frames or the kit's channel state with exact
// numbers. Clips are built so that the output explains itself: a ramp shows which frame is heard,
// and a constant level shows the gain. The DSP clock read before an action serves as the index
// into the captured frames, because both start at zero with the manager. Nothing is mixed until
// the device is advanced, so steps between two advances fall on a block boundary. A sample of 1000
// reads back as the level defined here.
const float kLevel = 1000.0f / 32768.0f;

// Helpers that build clips, sources and a listener on the started manager. The base fixture makes
// a new manager and device for each test, so clock and capture begin at frame 0.
class AudioSourceTest : public AudioKitFixture
{
protected:
    // A clip of the samples at the device's rate, so that a frame mixed is a frame of the clip.
    AudioClip* Clip(const std::vector<int16_t>& samples, bool threeD = false, int rate = kRate)
    {
        // The samples go through a real WAV image and the clip's own loading path. A failed load
        // is only recorded, so the clip is returned either way.
        AudioClip* clip = Make<AudioClip>(kAudioClipClassID);
        const std::vector<uint8_t> wave = MakeWav16(samples, 1, rate);
        EXPECT_TRUE(clip->SetAudioData(wave.data(), (uint32_t)wave.size(), threeD, false, AudioClip::kDecompressOnLoad, false, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_NONE));
        return clip;
    }

    // Frame i holds i: the position heard is the value read back.
    AudioClip* Ramp(int frames = 20000)
    {
        // At most 32768 frames keep the ramp rising, since a sample is a signed 16-bit number.
        // Dividing such a value by 32768 is exact in a float, which lets the tests compare with
        // equality.
        std::vector<int16_t> samples((size_t)frames);
        for (int i = 0; i < frames; ++i)
            samples[(size_t)i] = (int16_t)i;
        return Clip(samples);
    }

    // Every frame holds 1000, so at full gain the output is kLevel wherever the clip is heard, and
    // dividing a captured frame by kLevel gives the gain.
    AudioClip* Level(int frames = 4096, bool threeD = false) { return Clip(std::vector<int16_t>((size_t)frames, 1000), threeD); }

    AudioSource* Source(AudioClip* clip, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        // The game object is already active when the clip is set, so activation has no clip to
        // start. Tests without a clip pass null and get a source with default settings.
        AudioSource* source = MakeSource("source", position);
        source->Reset();
        source->SetAudioClip(clip);
        return source;
    }

    // The listener at the origin looking down +z.
    void PlaceListener()
    {
        // Distance tests rely on the listener being at the origin: a source placed at z = 6 is
        // then exactly 6 units away. A restarted manager needs this call again, as the listener is
        // added to the manager.
        AudioListener* listener = Make<AudioListener>(kAudioListenerClassID);
        m_Manager->AddAudioListener(listener);
        m_Manager->UpdateListener(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
    }

    // The count comes from the kit itself, not from the source's own lists, so a channel the
    // source has forgotten but not stopped would still show up.
    int ChannelsPlaying()
    {
        int channels = 0;
        m_Manager->GetFMODSystem()->getChannelsPlaying(&channels);
        return channels;
    }
};
}

TEST_F(AudioSourceTest, PlayAgainRestartsAndPlayAfterPauseResumes)
{
    AudioSource* source = Source(Ramp());
    uint64_t start = Clock();
    source->Play();
    // Two blocks are 2 × 1024 = 2048 frames, which is the position expected below because clip and
    // device share one rate.
    m_Device.Advance(2);
    EXPECT_EQ(LeftFrom(start)[100], 100.0f / 32768.0f);
    EXPECT_EQ(source->GetSamplePosition(), 2048u);

    // Playing again starts from the start sample.
    source->Play();
    // The position is back at 0 before any further block is mixed, so the restart takes effect
    // within the call and not at a later update.
    EXPECT_EQ(source->GetSamplePosition(), 0u);
    start = Clock();
    m_Device.Advance(1);
    EXPECT_EQ(LeftFrom(start)[0], 0.0f);
    EXPECT_EQ(LeftFrom(start)[10], 10.0f / 32768.0f);

    // Pausing keeps the position; playing goes on from it.
    source->Pause();
    EXPECT_TRUE(source->IsPaused());
    EXPECT_FALSE(source->IsPlaying());
    // The device keeps taking blocks during the pause. Only the block played after the restart
    // counts, so the position stays at 1024 while the clock moves on by 2048.
    m_Device.Advance(2);
    EXPECT_EQ(source->GetSamplePosition(), 1024u);
    source->Play();
    // The clock is read again because the two paused blocks lie in the capture too. Frame 0 from
    // here must be ramp value 1024, with nothing skipped or repeated.
    start = Clock();
    m_Device.Advance(1);
    EXPECT_EQ(LeftFrom(start)[0], 1024.0f / 32768.0f);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, TenOneShotsPlayAtOnceAndLeaveAtTheFirstUpdateAfterTheyEnd)
{
    // 1500 frames end inside the second block: after one block (1024) all ten still sound, after
    // two (2048) all have ended.
    AudioClip* clip = Level(1500);
    AudioSource* source = Source(nullptr);
    const uint64_t start = Clock();
    for (int i = 0; i < 10; ++i)
        source->PlayOneShot(*clip, 1.0f);
    EXPECT_EQ(source->GetOneShotCount(), 10u);
    EXPECT_EQ(ChannelsPlaying(), 10);
    // Ten one-shots enter their source into the active list once, not once per sound.
    EXPECT_EQ(m_Manager->GetActiveSources().size(), 1u);
    m_Device.Advance(1);
    // The ten voices add up to 10000 / 32768, about 0.305, which stays below full scale. The
    // tolerance allows for rounding in the sum.
    EXPECT_NEAR(LeftFrom(start)[500], 10.0f * kLevel, 1e-6f);
    m_Manager->Update();
    EXPECT_EQ(source->GetOneShotCount(), 10u);
    m_Device.Advance(1);
    EXPECT_EQ(ChannelsPlaying(), 0);
    // The kit has already freed the channels, but the source drops its ended one-shots only in the
    // manager's update, so the count stays at 10 until then.
    EXPECT_EQ(source->GetOneShotCount(), 10u);
    m_Manager->Update();
    EXPECT_EQ(source->GetOneShotCount(), 0u);
}

TEST_F(AudioSourceTest, NegativeTimeStartsThatLongAfterTheNextUpdate)
{
    AudioSource* source = Source(Level());
    // The clip has only 4096 frames, so looping keeps the source sounding for as long as the test
    // runs.
    source->SetLoop(true);
    const uint64_t played = Clock();
    source->Play(-0.5);
    EXPECT_TRUE(source->IsPlaying());
    // Nothing sounds before the update that sets the delay.
    m_Device.Advance(4);
    EXPECT_EQ(FirstSound(played), -1);
    const uint64_t updated = Clock();
    m_Manager->Update();
    // 25 blocks are 25600 frames, just enough to pass the expected start at 24000. The delay
    // counts from the update, not from the Play call four blocks earlier.
    m_Device.Advance(25);
    EXPECT_EQ(FirstSound(updated), kRate / 2);
}

TEST_F(AudioSourceTest, ScheduledStartKeepsItsDSPTimeAcrossAPause)
{
    AudioSource* source = Source(Level());
    source->SetLoop(true);
    // A positive time is a point on the DSP clock: 0.5 s is frame 24000. The five blocks before
    // the pause reach only 5120, so the start is still pending.
    source->Play(0.5);
    m_Manager->Update();
    m_Device.Advance(5);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(FirstSound(0), -1);
    // About two seconds of pause before the start.
    m_Manager->SetPause(true);
    // 94 blocks are 96256 frames, about 2.005 s, well past the original start. A start that
    // ignored the pause would fall inside it.
    m_Device.Advance(94);
    m_Manager->SetPause(false);
    EXPECT_TRUE(source->IsPlaying());
    m_Device.Advance(30);
    // The start moves by the whole pause: 24000 + 96256 = 120256. That lies within the 129 blocks
    // (132096 frames) mixed in total.
    EXPECT_EQ(FirstSound(0), kRate / 2 + 94 * kBlock);
    // Manager time leaves the paused blocks out: 35 × 1024 / 48000, about 0.747 s, although the
    // kit's raw clock has run through all 129 blocks.
    EXPECT_NEAR(m_Manager->GetDSPTime(), (129.0 - 94.0) * (double)kBlock / (double)kRate, 1e-9);
}

TEST_F(AudioSourceTest, ScheduledEndStopsTheSoundAtItsDSPTime)
{
    AudioSource* source = Source(Level());
    // Four blocks are exactly the 4096 frames of the clip. Looping rules out that the source stops
    // merely because its clip ran out.
    source->SetLoop(true);
    source->Play();
    m_Device.Advance(2);
    // Frame 3000 lies inside the third block (2048 to 3071), so the end must be cut at the frame
    // and not at a block edge: 2999 is the last one heard.
    source->SetScheduledEndTime(3000.0 / (double)kRate);
    EXPECT_TRUE(source->HasScheduledEndDelay());
    m_Device.Advance(2);
    const std::vector<float> left = LeftFrom(0);
    EXPECT_EQ(left[2999], kLevel);
    EXPECT_EQ(left[3000], 0.0f);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PitchIsClampedOnlyWithALoadedClip)
{
    struct Case
    {
        float pitch;
        bool withClip;
        float stored;
    };
    // With a clip the pitch is held to 0 to 3; without one the value is stored as given, even when
    // negative.
    const Case cases[] = { { 5.0f, true, 3.0f }, { -1.0f, true, 0.0f }, { 1.5f, true, 1.5f }, { 5.0f, false, 5.0f }, { -1.0f, false, -1.0f } };
    AudioClip* clip = Level();
    for (const Case& test : cases)
    {
        AudioSource* source = Source(test.withClip ? clip : nullptr);
        source->SetPitch(test.pitch);
        EXPECT_EQ(source->GetPitch(), test.stored) << test.pitch << " " << test.withClip;
    }
    // On a playing channel the pitch scales the sound's own frequency.
    AudioSource* source = Source(clip);
    source->Play();
    source->SetPitch(2.0f);
    float frequency = 0.0f;
    source->GetChannel()->getFrequency(&frequency);
    // A pitch of 2 on a 48000 Hz clip gives 96000 Hz. The factor applies to the clip's own rate.
    EXPECT_EQ(frequency, 2.0f * (float)kRate);

    TestLogCapture log;
    source->SetPitch(std::numeric_limits<float>::quiet_NaN());
    source->SetPitch(std::numeric_limits<float>::infinity());
    // Both values are refused before anything is stored, so the earlier pitch of 2 remains and
    // each refusal logs one message.
    EXPECT_EQ(source->GetPitch(), 2.0f);
    EXPECT_EQ(log.Count("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"), 1) << log.Text();
    EXPECT_EQ(log.Count("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"), 1) << log.Text();
}

TEST_F(AudioSourceTest, PositionWithoutAChannelIsTheNextStartSample)
{
    // The clip's rate differs from the device's 48000 Hz, which shows that seconds are converted
    // with the clip's rate: 2.5 × 44100 = 110250.
    AudioClip* clip = Clip(std::vector<int16_t>(44100 * 3, 1000), false, 44100);
    AudioSource* source = Source(clip);
    source->SetSecPosition(2.5f);
    EXPECT_EQ(source->GetStartSample(), 110250u);
    EXPECT_FLOAT_EQ(source->GetSecPosition(), 2.5f);
    source->Play();
    // The start sample set before there was a channel becomes the channel's position once Play
    // makes one.
    EXPECT_EQ(source->GetSamplePosition(), 110250u);
    EXPECT_EQ(source->GetSecPosition(), 2.5f);
}

// A script's time that is NaN, negative or past what the clock and the sample count hold is
// truncated into them: 0 or the largest count, never an undefined conversion, and a start past
// the clock's range stays the latest instead of wrapping into the past.
TEST_F(AudioSourceTest, TimesOutsideTheCountsAreTruncatedIntoThem)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        double time;
        uint32_t startSample;
        bool largestDelay;
    };
    // The last row is the ordinary case: 1.5 × 44100 = 66150 samples. NaN and both negative values
    // become 0, while infinity and 1e30 become the largest 32-bit count.
    const Case cases[] = {
        { nan, 0u, false },
        { -2.0, 0u, false },
        { -inf, 0u, false },
        { inf, 0xFFFFFFFFu, true },
        { 1e30, 0xFFFFFFFFu, true },
        { 1.5, 66150u, false },
    };
    AudioClip* clip = Clip(std::vector<int16_t>(44100 * 3, 1000), false, 44100);
    for (const Case& row : cases)
    {
        AudioSource* source = Source(clip);
        source->SetSecPosition((float)row.time);
        EXPECT_EQ(source->GetStartSample(), row.startSample) << row.time;
        source->Play();
        // The same time is set again now that a channel exists, so the conversion for a live
        // channel runs with the extreme values too.
        source->SetSecPosition((float)row.time);
        source->SetScheduledStartTime(row.time);
        unsigned int high = 0, low = 0;
        ASSERT_EQ(source->GetChannel()->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &high, &low), FMOD_OK);
        // The kit splits its 64-bit clock value into two 32-bit halves, joined here before
        // comparing.
        const uint64_t delay = ((uint64_t)high << 32) | low;
        // A scheduled time is counted from the ticks spent in pause, so a time truncated to 0
        // yields exactly this value and not necessarily 0.
        const uint64_t paused = GetAudioManager().GetAccumulatedPauseTicks();
        if (row.largestDelay)
            EXPECT_EQ(delay, UINT64_MAX) << row.time;
        else if (row.time > 0.0)
            EXPECT_GT(delay, paused) << row.time;
        else
            EXPECT_EQ(delay, paused) << row.time;
        source->Stop(true);
    }
}

TEST_F(AudioSourceTest, DisabledSourcesDoNotPlayAndDisablingStopsEverything)
{
    AudioClip* clip = Level();
    AudioSource* source = Source(clip);
    source->SetEnabled(false);
    {
        TestLogCapture log;
        source->Play();
        source->PlayOneShot(*clip, 1.0f);
        // Play and PlayOneShot each log the message once, and neither leaves a channel behind.
        EXPECT_EQ(log.Count("Can not play a disabled audio source"), 2) << log.Text();
        EXPECT_EQ(source->GetChannel(), nullptr);
        EXPECT_EQ(source->GetOneShotCount(), 0u);
    }
    source->SetEnabled(true);
    source->SetLoop(true);
    source->Play();
    source->PlayOneShot(*clip, 0.5f);
    source->PlayOneShot(*clip, 0.5f);
    // One channel belongs to the looping clip and two to the one-shots; disabling has to stop all
    // three and take the source off the manager's lists.
    EXPECT_EQ(ChannelsPlaying(), 3);
    source->SetEnabled(false);
    EXPECT_EQ(source->GetChannel(), nullptr);
    EXPECT_EQ(source->GetOneShotCount(), 0u);
    EXPECT_EQ(ChannelsPlaying(), 0);
    EXPECT_TRUE(m_Manager->GetActiveSources().empty());
    EXPECT_TRUE(m_Manager->GetPausedSources().empty());
}

TEST_F(AudioSourceTest, DestroyedSourceLeavesNoChannelThatNamesIt)
{
    PlaceListener();
    AudioClip* clip = Level(4096, true);
    AudioSource* source = Source(clip, Vector3f(0.0f, 0.0f, 2.0f));
    source->SetLoop(true);
    source->Play();
    source->PlayOneShot(*clip, 1.0f);
    // The pointer is kept past the source's destruction on purpose. A kit channel is a handle, so
    // asking a stopped one returns an error code.
    FMOD::Channel* channel = source->GetChannel();
    EXPECT_EQ(ChannelsPlaying(), 2);
    DestroySingleObject(source);
    EXPECT_EQ(ChannelsPlaying(), 0);
    void* owner = nullptr;
    EXPECT_EQ(channel->getUserData(&owner), FMOD_ERR_INVALID_HANDLE);
    // The kit's next 3D pass asks no roll-off of the source that is gone.
    m_Manager->Update();
    m_Device.Advance(1);
}

TEST_F(AudioSourceTest, RolloffModesAsRenderedGain)
{
    // Expected gains follow from the row. Logarithmic is min / (min + scale × (distance - min)),
    // so scale 2 at distance 2 gives 1 / (1 + 2 × 1) = 1/3. Linear is (max - distance) / (max -
    // min), so (11 - 6) / 10 = 0.5. Custom reads the default curve at distance / max, so 250 / 500
    // gives 0.5.
    struct Case
    {
        const char* name;
        int mode;
        float minDistance;
        float maxDistance;
        float rolloffScale;
        float distance;
        float gain;
    };
    const Case cases[] = {
        { "logarithmic inside the minimum", 0, 1, 500, 1, 0.5f, 1.0f },
        { "logarithmic at the minimum", 0, 1, 500, 1, 1, 1.0f },
        { "logarithmic at 2", 0, 1, 500, 1, 2, 0.5f },
        { "logarithmic at 10", 0, 1, 500, 1, 10, 0.1f },
        { "logarithmic scaled by 2", 0, 1, 500, 2, 2, 1.0f / 3.0f },
        { "linear at the minimum", 1, 1, 11, 1, 1, 1.0f },
        { "linear halfway", 1, 1, 11, 1, 6, 0.5f },
        { "linear at the maximum", 1, 1, 11, 1, 11, 0.0f },
        { "linear beyond", 1, 1, 11, 1, 20, 0.0f },
        { "linear without a range", 1, 5, 5, 1, 20, 1.0f },
        { "custom at 0", 2, 1, 500, 1, 0, 1.0f },
        { "custom halfway", 2, 1, 500, 1, 250, 0.5f },
        { "custom at the maximum", 2, 1, 500, 1, 500, 0.0f },
    };
    for (const Case& test : cases)
    {
        StoredAudioSettings settings;
        settings.rolloffScale = test.rolloffScale;
        // The roll-off scale is part of the manager's stored settings, so each row starts a new
        // manager. That also clears the capture; listener, clip and source are then made for the
        // new one.
        StartManager(settings);
        PlaceListener();
        AudioSource* source = Source(Level(4096, true), Vector3f(0.0f, 0.0f, test.distance));
        source->SetRolloffMode(test.mode);
        source->SetMinDistance(test.minDistance);
        source->SetMaxDistance(test.maxDistance);
        source->SetLoop(true);
        const uint64_t start = Clock();
        source->Play();
        m_Device.Advance(1);
        EXPECT_NEAR(LeftFrom(start)[512] / kLevel, test.gain, 1e-4f) << test.name;
        // The gain is checked twice: as mixed by the kit, and as computed by the source directly,
        // where a tighter tolerance holds.
        EXPECT_NEAR(source->CalculateVolumeModifierForDistance(test.distance), test.gain, 1e-6f) << test.name;
    }
}

TEST_F(AudioSourceTest, ChannelNamingNoSourceIsSilent)
{
    PlaceListener();
    AudioClip* clip = Level(4096, true);
    // This channel is taken straight from the manager, so no source has put itself on it as owner.
    // The roll-off callback then finds none and must answer 0.
    FMOD::Channel* channel = m_Manager->GetFreeFMODChannel(clip->GetSound(), true);
    ASSERT_NE(channel, nullptr);
    // At 0.5 units a source with the default minimum distance would be at full gain, so silence
    // here can't come from distance.
    const FMOD_VECTOR ahead = { 0.0f, 0.0f, 0.5f };
    channel->set3DAttributes(&ahead, nullptr);
    channel->setPaused(false);
    const uint64_t start = Clock();
    m_Device.Advance(1);
    EXPECT_EQ(FirstSound(start), -1);
    EXPECT_EQ(AudioSource::rolloffCallback(reinterpret_cast<FMOD_CHANNEL*>(channel), 0.5f), 0.0f);
}

TEST_F(AudioSourceTest, PanLevelAndSpreadAreOneKeyCurves)
{
    AudioSource* source = Source(nullptr);
    source->SetPanLevel(2.0f);
    ASSERT_EQ(source->GetCustomPanLevelCurve().GetKeyCount(), 1);
    // The level is clamped to 0 to 1 before it becomes the curve's single key.
    EXPECT_EQ(source->GetCustomPanLevelCurve().GetKey(0).value, 1.0f);
    source->SetSpread(720.0f);
    ASSERT_EQ(source->GetCustomSpreadCurve().GetKeyCount(), 1);
    // Spread is clamped to 360 degrees and kept in the curve as a fraction of it: 720 becomes 360,
    // stored as 1.
    EXPECT_EQ(source->GetCustomSpreadCurve().GetKey(0).value, 1.0f);
    EXPECT_EQ(source->GetSpread(), 360.0f);
    source->SetSpread(90.0f);
    EXPECT_EQ(source->GetSpread(), 90.0f);

    // On a playing channel both reach the kit at the next update.
    PlaceListener();
    source->SetAudioClip(Level(4096, true));
    source->SetPanLevel(0.25f);
    source->Play();
    // -1 is outside both ranges, so the checks below can't pass on values the kit never wrote.
    float level = -1.0f, spread = -1.0f;
    source->GetChannel()->get3DPanLevel(&level);
    source->GetChannel()->get3DSpread(&spread);
    EXPECT_EQ(level, 0.25f);
    EXPECT_EQ(spread, 90.0f);
}

TEST_F(AudioSourceTest, LowPassFilterFollowsDistanceWithACurveOfTwoKeys)
{
    PlaceListener();
    AudioSource* source = Source(Level(4096, true), Vector3f(0.0f, 0.0f, 0.0f));
    AudioLowPassFilter* filter = Make<AudioLowPassFilter>(kAudioLowPassFilterClassID);
    source->GetGameObjectPtr()->AddComponentInternal(filter);
    Transform* transform = source->GetGameObjectPtr()->GetComponentT<Transform>();
    source->SetLoop(true);
    source->Play();
    // One key: not driven.
    filter->GetCustomLowpassLevelCurve().AddKey(KeyframeFloat(0.0f, 0.5f));
    source->DoUpdate();
    EXPECT_EQ(filter->GetCutoffFrequency(), 5000.0f);
    filter->GetCustomLowpassLevelCurve().RemoveKeys(0, 1);
    filter->GetCustomLowpassLevelCurve().AddKey(KeyframeFloat(0.0f, 0.0f));
    filter->GetCustomLowpassLevelCurve().AddKey(KeyframeFloat(1.0f, 1.0f));
    source->DoUpdate();
    // Distance 0 reads the curve at 0, which is fully open at 22000 Hz; at the maximum distance of
    // 500 it reads 1 and closes to 10 Hz.
    EXPECT_EQ(filter->GetCutoffFrequency(), 22000.0f);
    transform->SetPosition(Vector3f(0.0f, 0.0f, 500.0f));
    source->DoUpdate();
    EXPECT_EQ(filter->GetCutoffFrequency(), 10.0f);
    // Half the maximum distance: half closed, and the unit hears it.
    transform->SetPosition(Vector3f(0.0f, 0.0f, 250.0f));
    source->DoUpdate();
    // Halfway between the two ends: 22000 - 0.5 × (22000 - 10) = 11005.
    EXPECT_EQ(filter->GetCutoffFrequency(), 11005.0f);
    float cutoff = 0.0f;
    ASSERT_NE(filter->GetDSP(), nullptr);
    filter->GetDSP()->getParameter(0, &cutoff, nullptr, 0);
    EXPECT_EQ(cutoff, 11005.0f);
}

TEST_F(AudioSourceTest, StepOfNoTimeGivesNoVelocity)
{
    TimeManager* time = InstallGameManagerForTest<TimeManager>(ManagerContext::kTimeManager, kTimeManagerClassID);
    // A frame in which game time did not move: fixed frames at a time scale of 0.
    time->SetCaptureFramerate(30);
    time->SetTimeScale(0.0f);
    time->Update();
    ASSERT_EQ(time->GetDeltaTime(), 0.0f);
    AudioSource* source = Source(Level(4096, true));
    source->SetLoop(true);
    source->Play();
    // Moving 3 units in a step of zero seconds would divide by zero when working out a velocity.
    // The new position must still reach the channel.
    source->GetGameObjectPtr()->GetComponentT<Transform>()->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    source->DoUpdate();
    // The velocity starts at 9 so that a zero read back proves the kit reported it.
    FMOD_VECTOR position = {}, velocity = { 9.0f, 9.0f, 9.0f };
    source->GetChannel()->get3DAttributes(&position, &velocity);
    EXPECT_EQ(position.x, 3.0f);
    EXPECT_EQ(velocity.x, 0.0f);
    EXPECT_EQ(velocity.y, 0.0f);
    EXPECT_EQ(velocity.z, 0.0f);
    // The manager is taken out of the context again before the test ends, so later tests don't run
    // with its time settings.
    RemoveGameManagerForTest(ManagerContext::kTimeManager, time);
}

// The kit would make NaN of the distance, the Doppler shift and the resampling rate: the channel
// stays where it was last placed, and a jump whose velocity overflows gives none.
TEST_F(AudioSourceTest, APlaceThatIsNotFiniteLeavesTheChannelWhereItWasWithoutVelocity)
{
    TimeManager* time = InstallGameManagerForTest<TimeManager>(ManagerContext::kTimeManager, kTimeManagerClassID);
    time->SetCaptureFramerate(30);
    time->Update();
    // The step must be positive here; otherwise the velocity would be zero for the reason tested
    // above and the overflow row would prove nothing.
    ASSERT_GT(time->GetDeltaTime(), 0.0f);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        // The channel is expected at the third position. It equals the start when the target isn't
        // finite, and the target when it is.
        Vector3f from, to, placed;
    };
    const Case cases[] = {
        { "to +inf x", Vector3f(1.0f, 2.0f, 3.0f), Vector3f(inf, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 3.0f) },
        { "to -inf y", Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.0f, -inf, 0.0f), Vector3f(1.0f, 2.0f, 3.0f) },
        { "to NaN z", Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()), Vector3f(1.0f, 2.0f, 3.0f) },
        { "across the whole float range", Vector3f(3e38f, 0.0f, 0.0f), Vector3f(-3e38f, 0.0f, 0.0f), Vector3f(-3e38f, 0.0f, 0.0f) },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        AudioSource* source = Source(Level(4096, true), test.from);
        source->SetLoop(true);
        source->Play();
        source->GetGameObjectPtr()->GetComponentT<Transform>()->SetLocalPosition(test.to);
        source->DoUpdate();
        FMOD_VECTOR position = {}, velocity = { 9.0f, 9.0f, 9.0f };
        ASSERT_EQ(source->GetChannel()->get3DAttributes(&position, &velocity), FMOD_OK);
        EXPECT_EQ(position.x, test.placed.x);
        EXPECT_EQ(position.y, test.placed.y);
        EXPECT_EQ(position.z, test.placed.z);
        EXPECT_EQ(velocity.x, 0.0f);
        EXPECT_EQ(velocity.y, 0.0f);
        EXPECT_EQ(velocity.z, 0.0f);
        source->Stop(true);
    }
    RemoveGameManagerForTest(ManagerContext::kTimeManager, time);
}

namespace
{
// The layout of version 1, for its type tree.
struct StoredSourceVersion1
{
    uint8_t m_Enabled = 1;
    PPtr<AudioClip> m_audioClip;
    bool m_PlayOnAwake = true;
    float m_Volume = 1.0f, m_Pitch = 1.0f, m_MinVolume = 0.0f, m_MaxVolume = 1.0f, m_RolloffFactor = 1.0f;
    bool Loop = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        PPtr<Korva::GameObject> gameObject;
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(m_Enabled, "m_Enabled");
        // Aligning after each of these single-byte fields pads the stream to four bytes, which the
        // hand-built record has to reproduce.
        transfer.Align();
        transfer.Transfer(m_audioClip, "m_audioClip");
        transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(m_Volume, "m_Volume");
        transfer.Transfer(m_Pitch, "m_Pitch");
        transfer.Transfer(m_MinVolume, "m_MinVolume");
        transfer.Transfer(m_MaxVolume, "m_MaxVolume");
        transfer.Transfer(m_RolloffFactor, "m_RolloffFactor");
        transfer.Transfer(Loop, "Loop");
    }
};
}

TEST_F(AudioSourceTest, VersionOneRolloffBecomesACustomCurve)
{
    StoredSourceVersion1 layout;
    const TypeTree tree = ObjectTransferTest::DescribeStored(layout, "AudioSource");
    std::vector<uint8_t> bytes;
    // Five ints make 20 bytes: two for the empty game object reference, one for the enabled byte
    // with its three bytes of padding, two for the empty clip reference.
    for (int value : { 0, 0, 1, 0, 0 })
        ObjectTransferTest::AppendInt(bytes, value);
    bytes.push_back(1);
    // The play-on-awake byte is the 21st; growing to 24 adds its padding.
    bytes.resize(24, 0);
    // In stored order: volume 0.8, pitch 1, minimum volume 0.05, maximum volume 1, roll-off factor
    // 2.
    const float floats[] = { 0.8f, 1.0f, 0.05f, 1.0f, 2.0f };
    for (float value : floats)
    {
        int32_t bits;
        memcpy(&bits, &value, 4);
        ObjectTransferTest::AppendInt(bytes, bits);
    }
    bytes.push_back(1);
    AudioSource* source = Make<AudioSource>(kAudioSourceClassID);
    source->Reset();
    ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*source, tree, bytes));
    EXPECT_EQ(source->GetVolume(), 0.8f);
    EXPECT_TRUE(source->GetLoop());
    EXPECT_EQ(source->GetRolloffMode(), AudioSource::kRolloffCustom);
    EXPECT_EQ(source->GetMaxDistance(), 500.0f);
    const AnimationCurve& curve = source->GetCustomRolloffCurve();
    // After 0 the distances double from 0.1 to 409.6, which makes 13 keys, and the maximum
    // distance closes the curve as the 15th. Key times are stored divided by 500.
    const float times[] = { 0, 0.1f, 0.2f, 0.4f, 0.8f, 1.6f, 3.2f, 6.4f, 12.8f, 25.6f, 51.2f, 102.4f, 204.8f, 409.6f, 500 };
    ASSERT_EQ(curve.GetKeyCount(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_NEAR(curve.GetKey(i).time * 500.0f, times[i], times[i] * 1e-5f) << i;
    // Volume 0.8 over (x - 1) × 2 + 1, between 0.05 and 1.
    auto gain = [](float x) { return std::max(std::min(0.8f / ((x - 1.0f) * 2.0f + 1.0f), 1.0f), 0.05f); };
    // The formula isn't used for the first key: at 0 its divisor is -1 and the result would end at
    // the floor of 0.05. The key holds the plain volume instead.
    EXPECT_FLOAT_EQ(curve.GetKey(0).value, 0.8f);
    // At 12.8 the quotient is 0.8 / 24.6, about 0.033, so the minimum volume of 0.05 applies.
    EXPECT_FLOAT_EQ(curve.GetKey(8).value, gain(12.8f));
    EXPECT_FLOAT_EQ(curve.GetKey(14).value, 0.05f);
    // Slopes measured in distance, then stretched with the times.
    EXPECT_NEAR(curve.GetKey(8).inSlope, (gain(12.8f) - gain(0.9f * 12.8f)) / 1.28f * 500.0f, 1e-3f);
}
