// Tests of the kit's outputs: the non-real-time WAV writer against the WAV layout (and sox's
// reading of it), an installed output with its drivers, the fallback to silence, the speaker
// modes on an OpenAL device, and the settings that only hold before init.
#include "External/AudioKit/AudioKitTestSystem.h"

#include <alsa/asoundlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "Tests/Framework/RunTool.h"
#include "Tests/Framework/TemporaryEnvironment.h"

namespace
{
// Returns the file's bytes as they are. A file that cannot be opened gives an empty string, so a
// missing file shows up as a failed size or text check.
std::string OutputFileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Each byte goes through uint8_t first, because a plain char may be signed and a byte of 0x80 or
// more would then smear ones over the higher bytes. The bytes 22 56 00 00 (hex) give 0x5622 =
// 22050. Nothing checks that at + 3 lies inside the string; the caller has to know the size.
uint32_t OutputLittle32(const std::string& bytes, size_t at)
{
    return (uint32_t)(uint8_t)bytes[at] | (uint32_t)(uint8_t)bytes[at + 1] << 8 | (uint32_t)(uint8_t)bytes[at + 2] << 16 | (uint32_t)(uint8_t)bytes[at + 3] << 24;
}

uint16_t OutputLittle16(const std::string& bytes, size_t at)
{
    return (uint16_t)((uint8_t)bytes[at] | (uint8_t)bytes[at + 1] << 8);
}

// An installed output standing in for a device with two drivers: it records what the kit asks.
struct RecordingOutput
{
    // -1 means that no init has succeeded yet, since 0 is a valid driver.
    int initialisedDriver = -1;
    int rate = 0;
    int channels = 0;
    int blockLength = 0;
    int closes = 0;
    // What the init callback returns. Anything but FMOD_OK makes it return before it records its
    // arguments.
    FMOD_RESULT initResult = FMOD_OK;
    // Interleaved samples of all writes, one after another: channel c of frame f is at f *
    // channels + c.
    std::vector<float> written;

    // The callbacks are plain function pointers and capture nothing, so they find their recorder
    // here. This relies on plugindata holding the pointer that Description() puts in userdata.
    static RecordingOutput& Of(FMOD_OUTPUT_STATE* state) { return *static_cast<RecordingOutput*>(state->plugindata); }

    // The description keeps a pointer to this object, so the recorder must stay at its address for
    // as long as the kit may call it.
    FMOD_OUTPUT_DESCRIPTION Description()
    {
        FMOD_OUTPUT_DESCRIPTION description = {};
        description.name = "recording output";
        description.getnumdrivers = [](FMOD_OUTPUT_STATE*, int* count) {
            *count = 2;
            return FMOD_OK;
        };
        // No range check here: an id other than 0 names the second speakers. Refusing id 2 is
        // therefore left to the kit, which the autodetect test checks.
        description.getdriverinfo = [](FMOD_OUTPUT_STATE*, int id, char* name, int length) {
            snprintf(name, (size_t)length, "%s", id == 0 ? "First speakers" : "Second speakers");
            return FMOD_OK;
        };
        // The two drivers differ in rate and speaker mode, so an answer for the wrong driver is
        // noticed.
        description.getdrivercaps = [](FMOD_OUTPUT_STATE*, int id, FMOD_CAPS* caps, int* rate, FMOD_SPEAKERMODE* mode) {
            *caps = FMOD_CAPS_OUTPUT_MULTICHANNEL | FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT;
            *rate = id == 0 ? 48000 : 32000;
            *mode = id == 0 ? FMOD_SPEAKERMODE_STEREO : FMOD_SPEAKERMODE_5POINT1;
            return FMOD_OK;
        };
        description.init = [](FMOD_OUTPUT_STATE* state, int driver, FMOD_INITFLAGS, int rate, int channels, int blockLength) {
            RecordingOutput& output = Of(state);
            if (output.initResult != FMOD_OK)
                return output.initResult;
            output.initialisedDriver = driver;
            output.rate = rate;
            output.channels = channels;
            output.blockLength = blockLength;
            return FMOD_OK;
        };
        description.close = [](FMOD_OUTPUT_STATE* state) {
            ++Of(state).closes;
            return FMOD_OK;
        };
        description.write = [](FMOD_OUTPUT_STATE* state, const float* buffer, unsigned int frames) {
            RecordingOutput& output = Of(state);
            // The buffer's length is given in frames, so it is multiplied by the channel count
            // that init recorded: 512 frames of 4 channels append 2048 floats.
            output.written.insert(output.written.end(), buffer, buffer + (size_t)frames * output.channels);
            return FMOD_OK;
        };
        description.userdata = this;
        return description;
    }
};

// Installs the output for one test.
class InstalledOutput
{
public:
    // The kit is given the address of the member, which lives as long as this object does. Declare
    // it after its recorder, so that it is destroyed, and the output uninstalled, first.
    explicit InstalledOutput(RecordingOutput& output) : m_Description(output.Description()) { FMOD_Output_SetDefault(&m_Description); }
    // Runs even when a failed ASSERT leaves the test early, so later tests do not meet this
    // output.
    ~InstalledOutput() { FMOD_Output_SetDefault(nullptr); }

private:
    FMOD_OUTPUT_DESCRIPTION m_Description;
};

class AudioKitWavWriterTest : public TemporaryEnvironmentTest
{
protected:
    AudioKitWavWriterTest() : TemporaryEnvironmentTest("audiokit-wav", {}) {}
};
}

TEST_F(AudioKitWavWriterTest, WritesEachUpdatesBlockInTheSoftwareFormat)
{
    const std::string path = m_Folder + "/mix.wav";
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_WAVWRITER_NRT), FMOD_OK);
    // Zero output channels leaves their number to the speaker mode, here the default stereo.
    ASSERT_EQ(system->setSoftwareFormat(22050, FMOD_SOUND_FORMAT_PCM8, 0, 6, FMOD_DSP_RESAMPLER_LINEAR), FMOD_OK);
    ASSERT_EQ(system->setDSPBufferSize(1024, 4), FMOD_OK);
    // For this output type the extra driver data is the path of the file to write.
    ASSERT_EQ(system->init(32, FMOD_INIT_NORMAL, const_cast<char*>(path.c_str())), FMOD_OK);
    FMOD_OUTPUTTYPE type = FMOD_OUTPUTTYPE_UNKNOWN;
    system->getOutput(&type);
    EXPECT_EQ(type, FMOD_OUTPUTTYPE_WAVWRITER_NRT);
    // Left 0.5, right -0.25: stored unsigned, 128 + 64 and 128 - 32.
    FMOD::Channel* channel = nullptr;
    // The sample is a single looping stereo frame at the mix rate, so the same two values are
    // expected in every frame of the file.
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, MakeFloatSample(system, { 0.5f, -0.25f }, 2, 22050, FMOD_LOOP_NORMAL | FMOD_2D), false, &channel), FMOD_OK);
    for (int i = 0; i < 3; ++i)
        system->update();
    unsigned int hi = 0, lo = 0;
    system->getDSPClock(&hi, &lo);
    EXPECT_EQ(lo, 3u * 1024u);
    system->release();

    const std::string bytes = OutputFileText(path);
    // A 44-byte header, then 3 blocks of 1024 frames of 2 one-byte samples: 44 + 6144 = 6188. This
    // is an ASSERT because the checks below index into the string.
    ASSERT_EQ(bytes.size(), 44u + 3 * 1024 * 2);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own 8-byte chunk header: 6188 - 8 = 6180.
    EXPECT_EQ(OutputLittle32(bytes, 4), 36u + 3 * 1024 * 2);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(OutputLittle32(bytes, 16), 16u);
    EXPECT_EQ(OutputLittle16(bytes, 20), 1u);
    EXPECT_EQ(OutputLittle16(bytes, 22), 2u);
    EXPECT_EQ(OutputLittle32(bytes, 24), 22050u);
    // Bytes per second: 22050 frames of 2 bytes.
    EXPECT_EQ(OutputLittle32(bytes, 28), 44100u);
    EXPECT_EQ(OutputLittle16(bytes, 32), 2u);
    EXPECT_EQ(OutputLittle16(bytes, 34), 8u);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(OutputLittle32(bytes, 40), 3u * 1024 * 2);
    EXPECT_EQ((uint8_t)bytes[44], 192);
    EXPECT_EQ((uint8_t)bytes[45], 96);
    // The left sample of the last frame, which shows that the third block was filled to its end.
    EXPECT_EQ((uint8_t)bytes[44 + 3 * 1024 * 2 - 2], 192);

    // Another reader of WAV files agrees.
    const std::string info = m_Folder + "/info.txt";
    ASSERT_EQ(RunTool({ "soxi", "-r", path }, info), 0);
    EXPECT_EQ(OutputFileText(info), "22050\n");
    ASSERT_EQ(RunTool({ "soxi", "-c", path }, info), 0);
    EXPECT_EQ(OutputFileText(info), "2\n");
    ASSERT_EQ(RunTool({ "soxi", "-s", path }, info), 0);
    // soxi counts samples per channel, so 3 * 1024 and not twice that.
    EXPECT_EQ(OutputFileText(info), "3072\n");
    ASSERT_EQ(RunTool({ "soxi", "-e", path }, info), 0);
    EXPECT_EQ(OutputFileText(info), "Unsigned Integer PCM\n");
}

TEST_F(AudioKitWavWriterTest, UnwritableFileFailsTheInit)
{
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    system->setOutput(FMOD_OUTPUTTYPE_WAVWRITER_NRT);
    // The folder "missing" is never made, so the file cannot be created.
    const std::string path = m_Folder + "/missing/mix.wav";
    EXPECT_EQ(system->init(32, FMOD_INIT_NORMAL, const_cast<char*>(path.c_str())), FMOD_ERR_FILE_NOTFOUND);
    EXPECT_EQ(system->update(), FMOD_ERR_UNINITIALIZED);
    system->release();
}

TEST(AudioKitOutput, AutodetectPicksTheInstalledOutputWithItsDrivers)
{
    RecordingOutput recorder;
    InstalledOutput installed(recorder);
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    int count = 0;
    ASSERT_EQ(system->getNumDrivers(&count), FMOD_OK);
    EXPECT_EQ(count, 2);
    char name[64] = {};
    ASSERT_EQ(system->getDriverInfo(1, name, sizeof(name), nullptr), FMOD_OK);
    EXPECT_STREQ(name, "Second speakers");
    // Ids start at 0, so with two drivers 2 is the first one out of range.
    EXPECT_EQ(system->getDriverInfo(2, name, sizeof(name), nullptr), FMOD_ERR_INVALID_PARAM);
    FMOD_CAPS caps = 0;
    int rate = 0;
    FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_RAW;
    ASSERT_EQ(system->getDriverCaps(1, &caps, &rate, &mode), FMOD_OK);
    EXPECT_EQ(rate, 32000);
    EXPECT_EQ(mode, FMOD_SPEAKERMODE_5POINT1);

    // A failing device fails the init with its own result, and the next init may succeed.
    recorder.initResult = FMOD_ERR_OUTPUT_INIT;
    EXPECT_EQ(system->init(16, FMOD_INIT_SYNCMIXERWITHUPDATE, nullptr), FMOD_ERR_OUTPUT_INIT);
    recorder.initResult = FMOD_OK;
    system->setSoftwareFormat(32000, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 6, FMOD_DSP_RESAMPLER_LINEAR);
    system->setSpeakerMode(FMOD_SPEAKERMODE_QUAD);
    system->setDSPBufferSize(512, 2);
    ASSERT_EQ(system->setDriver(1), FMOD_OK);
    // With this flag the mixer runs inside update(), so one update writes exactly one block, and
    // the test can read the recorder without a lock.
    ASSERT_EQ(system->init(16, FMOD_INIT_SYNCMIXERWITHUPDATE, nullptr), FMOD_OK);
    FMOD_OUTPUTTYPE type = FMOD_OUTPUTTYPE_UNKNOWN;
    system->getOutput(&type);
    EXPECT_EQ(type, FMOD_OUTPUTTYPE_PLUGIN);
    EXPECT_EQ(recorder.initialisedDriver, 1);
    EXPECT_EQ(recorder.rate, 32000);
    // The four channels come from the quad mode, as the software format named none.
    EXPECT_EQ(recorder.channels, 4);
    EXPECT_EQ(recorder.blockLength, 512);

    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, MakeFloatSample(system, { 0.5f }, 1, 32000, FMOD_LOOP_NORMAL | FMOD_2D), false, &channel), FMOD_OK);
    system->update();
    ASSERT_EQ(recorder.written.size(), 512u * 4);
    // A mono 2D sound plays at full level in both front speakers and leaves the rear pair silent.
    const float frame[4] = { 0.5f, 0.5f, 0.0f, 0.0f };
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(recorder.written[4 * 100 + c], frame[c]) << c;

    // A running output moves to another driver; one that does not exist leaves it where it is.
    ASSERT_EQ(system->setDriver(0), FMOD_OK);
    // The change takes effect inside setDriver: the init callback has run again, with no update in
    // between.
    EXPECT_EQ(recorder.initialisedDriver, 0);
    EXPECT_EQ(system->setDriver(2), FMOD_ERR_INVALID_PARAM);
    int driver = -1;
    system->getDriver(&driver);
    EXPECT_EQ(driver, 0);
    // Changing the driver may already have closed the output, so only the one further close made
    // by release is counted.
    const int closes = recorder.closes;
    system->release();
    EXPECT_EQ(recorder.closes, closes + 1);
}

TEST(AudioKitOutput, AutodetectWithoutAnOpenALDeviceFallsBackToSilence)
{
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    // Naming OpenAL outright rules out the fallback: without a device, init has to fail.
    // Autodetect is tried afterwards on the same system.
    system->setOutput(FMOD_OUTPUTTYPE_OPENAL);
    int devices = -1;
    // Listing devices keeps libasound's own messages off the standard error, on a machine with a
    // card too: the device that is not there stands for one that cannot open.
    testing::internal::CaptureStderr();
    ASSERT_EQ(system->getNumDrivers(&devices), FMOD_OK);
    if (devices == 0)
    {
        EXPECT_EQ(system->init(16, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_OUTPUT_NODRIVERS);
    }
    snd_pcm_t* missing = nullptr;
    // By default libasound prints an "ALSA lib" line for a failed open like this one, which the
    // captured text must not contain.
    EXPECT_LT(snd_pcm_open(&missing, "korva_no_such_device", SND_PCM_STREAM_PLAYBACK, 0), 0);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
    system->close();
    system->setOutput(FMOD_OUTPUTTYPE_AUTODETECT);
    ASSERT_EQ(system->init(16, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    FMOD_OUTPUTTYPE type = FMOD_OUTPUTTYPE_UNKNOWN;
    system->getOutput(&type);
    // The expected type depends on the machine, so the test holds with or without a sound device.
    EXPECT_EQ(type, devices == 0 ? FMOD_OUTPUTTYPE_NOSOUND : FMOD_OUTPUTTYPE_OPENAL);
    system->release();
}

TEST(AudioKitOutput, FormatSettingsHoldOnlyBeforeInit)
{
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    EXPECT_EQ(system->setSpeakerMode(FMOD_SPEAKERMODE_SRS5_1_MATRIX), FMOD_ERR_UNSUPPORTED);
    // Starts as a mode that is not expected, so a getter that wrote nothing would fail the check.
    FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_RAW;
    system->getSpeakerMode(&mode);
    EXPECT_EQ(mode, FMOD_SPEAKERMODE_STEREO);
    ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT), FMOD_OK);
    ASSERT_EQ(system->init(16, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    EXPECT_EQ(system->setSpeakerMode(FMOD_SPEAKERMODE_QUAD), FMOD_ERR_INITIALIZED);
    EXPECT_EQ(system->setSoftwareFormat(22050, FMOD_SOUND_FORMAT_PCM16, 0, 6, FMOD_DSP_RESAMPLER_LINEAR), FMOD_ERR_INITIALIZED);
    EXPECT_EQ(system->setDSPBufferSize(256, 2), FMOD_ERR_INITIALIZED);
    EXPECT_EQ(system->setOutput(FMOD_OUTPUTTYPE_NOSOUND), FMOD_ERR_INITIALIZED);
    EXPECT_EQ(system->init(16, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_INITIALIZED);
    // The silent output without a clock mixes one block in each update.
    system->update();
    system->update();
    unsigned int hi = 0, lo = 0;
    system->getDSPClock(&hi, &lo);
    // Two blocks of 1024 frames. Had the refused buffer size of 256 taken hold, the clock would
    // read 512.
    EXPECT_EQ(lo, 2048u);
    system->release();
}

TEST(AudioKitOutput, SpeakerModesReachTheDeviceInItsChannelOrder)
{
    struct Case
    {
        FMOD_SPEAKERMODE mode;
        int deviceChannels;
        // One frame in the order of the sound's channels; the next field is the frame expected at
        // the device.
        std::vector<float> sound;
        std::vector<float> device;
    };
    // In mono the two channels are averaged: (0.5 + 0.25) / 2 = 0.375.
    const Case cases[] = {
        { FMOD_SPEAKERMODE_MONO, 1, { 0.5f, 0.25f }, { 0.375f } },
        { FMOD_SPEAKERMODE_QUAD, 4, { 0.1f, 0.2f, 0.3f, 0.4f }, { 0.1f, 0.2f, 0.3f, 0.4f } },
        // Five channels reach a 5.1 device with its low-frequency channel silent.
        { FMOD_SPEAKERMODE_SURROUND, 6, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f }, { 0.1f, 0.2f, 0.3f, 0.0f, 0.4f, 0.5f } },
        { FMOD_SPEAKERMODE_5POINT1, 6, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f }, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f } },
    };
    for (const Case& test : cases)
    {
        // Each case needs a system of its own, as the speaker mode can only be set before init.
        AudioKitTestSystem::Options options;
        options.mode = test.mode;
        options.deviceChannels = test.deviceChannels;
        AudioKitTestSystem system(options);
        ASSERT_TRUE(system.IsReady()) << test.mode << ": " << FMOD_ErrorString(system.InitResult());
        const int channels = (int)test.sound.size();
        std::vector<float> frames;
        // All frames are alike, so the check below can look at any one frame of the output.
        for (int f = 0; f < 2048; ++f)
            frames.insert(frames.end(), test.sound.begin(), test.sound.end());
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, system.MakeSample(frames, channels, 44100), false, &channel), FMOD_OK);
        const std::vector<float> out = system.Render(1);
        // Compares frame 10. For the surround case channel 3 is out[10 * 6 + 3] = out[63], the
        // low-frequency channel, expected to be 0.
        for (int c = 0; c < test.deviceChannels; ++c)
            EXPECT_FLOAT_EQ(out[(size_t)10 * test.deviceChannels + c], test.device[c]) << test.mode << " channel " << c;
    }
}
