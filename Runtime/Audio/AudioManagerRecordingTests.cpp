// Tests of the audio manager's recording over the kit with simulated record drivers: the device
// names and their indices, the microphone right, the refusals of a start, the sample format a
// driver's caps give and the recorded signal in the clip, and name lookups from another thread.
#include "Runtime/Audio/AudioManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioTestSupport.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Puts simulated record drivers under the kit, a single one named "Sim" unless a test says
// otherwise. Tests change m_Drivers while the manager is up, and what they set holds for the next
// call that asks the drivers.
class AudioRecordingTest : public AudioKitFixture
{
protected:
    void SetUp() override
    {
        m_Drivers.names = { "Sim" };
        // Installed before the base SetUp and removed after the base TearDown, so the simulated
        // drivers are present for as long as the base fixture is up.
        m_Drivers.Install();
        AudioKitFixture::SetUp();
    }

    void TearDown() override
    {
        // The clips hold sounds of the kit, so they are destroyed first, while the base fixture is
        // still up.
        for (AudioClip* clip : m_Clips)
            DestroySingleObject(clip);
        AudioKitFixture::TearDown();
        m_Drivers.Remove();
        // The authorization manager outlives the test; without this a withdrawn right would reach
        // the next one.
        GetUserAuthorizationManager().Reset();
    }

    // Starts a recording and notes its clip for TearDown. A refused start gives null and leaves
    // nothing to destroy.
    AudioClip* Start(int device, bool loop, int seconds, int frequency)
    {
        AudioClip* clip = m_Manager->StartRecord(device, loop, seconds, frequency);
        if (clip != nullptr)
            m_Clips.push_back(clip);
        return clip;
    }

    // Measured in bytes rather than frames, so that the result also shows the sample size taken
    // from the driver's caps.
    static unsigned int SoundBytes(AudioClip& clip)
    {
        unsigned int length = 0;
        clip.GetSound()->getLength(&length, FMOD_TIMEUNIT_PCMBYTES);
        return length;
    }

    // The first frames of the clip hold the driver's signal from its start.
    static void ExpectSignal(const AudioClip& clip, unsigned int frames)
    {
        // Filled with 2, outside the -1 to 1 range of the samples, so that a frame GetData did not
        // write fails the comparison.
        std::vector<float> samples(frames, 2.0f);
        clip.GetData(samples.data(), frames, 0);
        // The assertion stops at the first wrong frame instead of reporting thousands. It leaves
        // only this helper; the calling test goes on.
        for (unsigned int i = 0; i < frames; ++i)
            ASSERT_EQ(samples[i], (float)SimulatedRecordDrivers::Signal(i) / 32768.0f) << i;
    }

    // The same text as LogRecordError makes, built separately so that a change of the log's form
    // is noticed.
    static std::string RecordError(const char* what, FMOD_RESULT result)
    {
        return std::string(what) + ". result=" + std::to_string((int)result) + " (" + FMOD_ErrorString(result) + ")";
    }

    SimulatedRecordDrivers m_Drivers;
    // Destroyed in TearDown. A test that destroys its clip itself calls StartRecord directly, so
    // the clip is not noted here.
    std::vector<AudioClip*> m_Clips;
};
}

TEST_F(AudioRecordingTest, DriversOfOneNameAreNumberedInIndexOrder)
{
    // The expected names stand in driver index order, so a name's place in the list is also the
    // index its lookup must give.
    const struct { std::vector<std::string> drivers; std::vector<std::string> listed; } cases[] = {
        { { "Sim", "Sim", "Sim", "Line In" }, { "Sim", "Sim 1", "Sim 2", "Line In" } },
        // A driver already named like a numbered one pushes the number on.
        { { "Sim", "Sim 1", "Sim" }, { "Sim", "Sim 1", "Sim 2" } },
        { {}, {} },
    };
    for (const auto& row : cases)
    {
        m_Drivers.names = row.drivers;
        // Listed explicitly for each row, because a lookup alone would keep using the table filled
        // by the row before.
        EXPECT_EQ(m_Manager->GetRecordDevices(), row.listed);
        for (size_t index = 0; index < row.listed.size(); ++index)
            EXPECT_EQ(m_Manager->GetMicrophoneDeviceIDFromName(row.listed[index]), (int)index) << row.listed[index];
        EXPECT_EQ(m_Manager->GetMicrophoneDeviceIDFromName("Nobody"), 0) << "an unlisted name selects the first device";
        EXPECT_EQ(m_Manager->GetMicrophoneDeviceIDFromName(""), 0);
    }
}

TEST_F(AudioRecordingTest, WithoutTheMicrophoneRightNothingIsListedOrRecordedOrLogged)
{
    m_Drivers.names = { "Sim", "Sim" };
    GetUserAuthorizationManager().WithdrawUserAuthorization(UserAuthorizationManager::kMicrophone);
    TestLogCapture log;
    EXPECT_TRUE(m_Manager->GetRecordDevices().empty());
    // With the right, "Sim 1" would be index 1; the 0 shows that the lookup's own attempt to list
    // found nothing.
    EXPECT_EQ(m_Manager->GetMicrophoneDeviceIDFromName("Sim 1"), 0);
    EXPECT_EQ(Start(0, false, 10, 44100), nullptr);
    EXPECT_EQ(m_Drivers.startedFrequency.load(), 0) << "the driver never started";
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
    GetUserAuthorizationManager().Reset();
    EXPECT_EQ(m_Manager->GetRecordDevices().size(), 2u) << "Reset grants the right again";
}

TEST_F(AudioRecordingTest, TheLengthIsRefusedBeforeTheFrequency)
{
    // The first row breaks both rules and expects the length message alone, which fixes the order
    // of the checks.
    const struct { int seconds; int frequency; const char* error; } cases[] = {
        { 0, 0, "Length of the recording must be greater than zero (0)" },
        { -3, 44100, "Length of the recording must be greater than zero (0)" },
        { 10, 0, "Frequency must be greater than zero (0)" },
        { 10, -8000, "Frequency must be greater than zero (0)" },
    };
    for (const auto& row : cases)
    {
        // A new capture for each row, so the count of one line covers just this start.
        TestLogCapture log;
        EXPECT_EQ(Start(0, false, row.seconds, row.frequency), nullptr);
        ASSERT_EQ(log.GetLines().size(), 1u) << log.Text();
        EXPECT_TRUE(log.HasLineStartingWith(row.error)) << row.seconds << " s at " << row.frequency << " Hz: " << log.Text();
    }
    EXPECT_EQ(m_Drivers.startedFrequency.load(), 0);
}

TEST_F(AudioRecordingTest, TenSecondsAt44100HzOnA16BitDriverRecordTheDriversSignalIntoANewClip)
{
    AudioClip* clip = Start(0, false, 10, 44100);
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetName(), "Microphone");
    // 10 s x 44100 Hz x 2 bytes, in one channel.
    EXPECT_EQ(SoundBytes(*clip), 882000u);
    EXPECT_EQ(clip->GetChannelCount(), 1);
    EXPECT_EQ(clip->GetFrequency(), 44100);
    EXPECT_EQ(m_Drivers.startedFrequency.load(), 44100);
    EXPECT_TRUE(m_Manager->IsRecording(0));

    // The kit takes what has arrived at its update.
    m_Drivers.arriving = 5000;
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetRecordPosition(0), 5000u);
    ExpectSignal(*clip, 5000);

    EXPECT_TRUE(m_Manager->EndRecord(0));
    EXPECT_FALSE(m_Manager->IsRecording(0));
    // These frames are offered after the stop and must still be waiting once the update has run.
    m_Drivers.arriving = 1000;
    m_Manager->Update();
    EXPECT_EQ(m_Drivers.arriving.load(), 1000u) << "nothing is read after the end";
    ExpectSignal(*clip, 5000);

    // One second at 8000 Hz in 16 bits gives 16000 bytes in a sound of its own; the first clip
    // must keep its signal while the driver records into the second.
    AudioClip* second = Start(0, true, 1, 8000);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->GetInstanceID(), clip->GetInstanceID());
    EXPECT_EQ(SoundBytes(*second), 16000u);
    ExpectSignal(*clip, 5000);
}

TEST_F(AudioRecordingTest, ALoopingRecordingWrapsToItsStart)
{
    AudioClip* clip = Start(0, true, 1, 8000);
    ASSERT_NE(clip, nullptr);
    // The clip holds 8000 frames, so frame 8000 of the signal lands on frame 0 and the last of the
    // 300 extra frames on 299. The first sample is therefore Signal(8000), no longer Signal(0).
    m_Drivers.arriving = 8000 + 300;
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->IsRecording(0));
    EXPECT_EQ(m_Manager->GetRecordPosition(0), 300u);
    float first = 0.0f;
    clip->GetData(&first, 1, 0);
    EXPECT_EQ(first, (float)SimulatedRecordDrivers::Signal(8000) / 32768.0f);
}

TEST_F(AudioRecordingTest, TheDriversCapsChooseTheSampleFormat)
{
    // One second at 8000 Hz makes the byte count 8000 times the sample size, so 24 bits give
    // 24000. Rows with one cap check the mapping, rows with two the order of preference, and the
    // row with none the 16-bit default.
    const struct { FMOD_CAPS caps; unsigned int bytesPerSecond; int bits; } cases[] = {
        { FMOD_CAPS_OUTPUT_FORMAT_PCM16, 16000, 16 },
        { FMOD_CAPS_OUTPUT_FORMAT_PCM8, 8000, 8 },
        { FMOD_CAPS_OUTPUT_FORMAT_PCM24, 24000, 24 },
        { FMOD_CAPS_OUTPUT_FORMAT_PCM32, 32000, 32 },
        { FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT, 32000, 32 },
        { FMOD_CAPS_OUTPUT_FORMAT_PCM8 | FMOD_CAPS_OUTPUT_FORMAT_PCM16, 16000, 16 },
        { FMOD_CAPS_OUTPUT_FORMAT_PCM24 | FMOD_CAPS_OUTPUT_FORMAT_PCM8, 8000, 8 },
        { FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT | FMOD_CAPS_OUTPUT_FORMAT_PCM32, 32000, 32 },
        { 0, 16000, 16 },
    };
    for (const auto& row : cases)
    {
        m_Drivers.caps = row.caps;
        // Each row starts on device 0 again without ending the recording of the row before.
        AudioClip* clip = Start(0, false, 1, 8000);
        ASSERT_NE(clip, nullptr) << row.caps;
        EXPECT_EQ(SoundBytes(*clip), row.bytesPerSecond) << row.caps;
        EXPECT_EQ(clip->GetBitsPerSample(), row.bits) << row.caps;
    }
}

TEST_F(AudioRecordingTest, ALengthPastThirtyTwoBitsIsRefusedWithTheCreateSoundError)
{
    // 32769 s at 65536 Hz in 16 bits are 2^32 + 131072 bytes: cut to 32 bits, a small sound.
    TestLogCapture log;
    EXPECT_EQ(Start(0, false, 32769, 65536), nullptr);
    EXPECT_TRUE(log.HasLineStartingWith(RecordError("Failed to create sound clip for recording", FMOD_ERR_INVALID_PARAM))) << log.Text();
    // CreateSound refuses the length before recordStart is reached, so the driver hears nothing of
    // it.
    EXPECT_EQ(m_Drivers.startedFrequency.load(), 0);
}

TEST_F(AudioRecordingTest, AStartTheDriverRefusesIsLoggedAndLeavesNoSound)
{
    // A first recording makes the kit's record devices and scratch memory, which it keeps.
    AudioClip* warmUp = m_Manager->StartRecord(0, false, 1, 8000);
    ASSERT_NE(warmUp, nullptr);
    // Destroyed before the figures are taken, so that its sound and its clip are not part of them.
    DestroySingleObject(warmUp);
    // Set only after the first recording, which has to succeed.
    m_Drivers.startResult = FMOD_ERR_RECORD;
    int before = 0;
    FMOD_Memory_GetStats(&before, nullptr, false);
    const int clips = AudioClip::s_AudioClipCount;
    TestLogCapture log;
    EXPECT_EQ(Start(0, false, 10, 44100), nullptr);
    EXPECT_TRUE(log.HasLineStartingWith(RecordError("Starting Microphone failed", FMOD_ERR_RECORD))) << log.Text();
    int after = 0;
    FMOD_Memory_GetStats(&after, nullptr, false);
    EXPECT_EQ(after, before) << "the recording's sound is released";
    // The clip object is made after recordStart has succeeded, so a refused start must leave the
    // count alone.
    EXPECT_EQ(AudioClip::s_AudioClipCount, clips);
}

TEST_F(AudioRecordingTest, DeviceCapsGiveTheDriversRangeAndAnUnknownDeviceIsLogged)
{
    int minimum = -1, maximum = -1;
    m_Manager->GetDeviceCaps(0, &minimum, &maximum);
    EXPECT_EQ(minimum, 8000);
    EXPECT_EQ(maximum, 96000);
    TestLogCapture log;
    // Set back to -1, a value no frequency has, to show that the failed query writes nothing to
    // the minimum.
    minimum = maximum = -1;
    m_Manager->GetDeviceCaps(5, &minimum, &maximum);
    EXPECT_TRUE(log.HasLineStartingWith(RecordError("Failed to get record driver caps", FMOD_ERR_INVALID_PARAM))) << log.Text();
    EXPECT_EQ(minimum, -1);
    // A start asks for the device's caps before it makes a sound, so an unknown index ends there
    // with the same error.
    EXPECT_EQ(Start(5, false, 1, 8000), nullptr);
    EXPECT_TRUE(log.Contains(RecordError("Failed to get record driver caps", FMOD_ERR_INVALID_PARAM)));
}

TEST_F(AudioRecordingTest, AnotherThreadLooksNamesUpButNeverListsTheDevices)
{
    // Changed without listing, so the table is still empty when the other thread looks.
    m_Drivers.names = { "Sim", "Sim" };
    int found = -1;
    // Joined before found is read, since it is a plain int written by the other thread.
    std::thread([&] { found = m_Manager->GetMicrophoneDeviceIDFromName("Sim 1"); }).join();
    EXPECT_EQ(found, 0) << "the table was empty and stays so";
    EXPECT_EQ(m_Manager->GetMicrophoneDeviceIDFromName("Sim 1"), 1) << "the main thread lists the devices";

    // Lookups while the main thread lists the devices again and again.
    std::atomic<bool> done { false };
    std::atomic<int> wrong { 0 };
    std::thread reader([&] {
        while (!done.load())
        {
            const int index = m_Manager->GetMicrophoneDeviceIDFromName("Sim 1");
            // 1 is the listed index and 0 the answer for a name not in the table; another number
            // could only come from a table read while it changed.
            if (index != 0 && index != 1)
                ++wrong;
        }
    });
    // Each call clears and refills the map, so without the lock the reader would search nodes that
    // are being freed.
    for (int i = 0; i < 200; ++i)
        m_Manager->GetRecordDevices();
    done = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
}
