// Tests of streams read back through OpenAL's loopback device: a stream plays its file exactly
// past the end of its decode buffer, loops, seeks, starts over when played again, takes samples
// from the engine's callback, and may be made on another thread while the mixer runs.
#include "External/AudioKit/AudioKitTestSystem.h"

#include <atomic>
#include <string>
#include <thread>

namespace
{
// Low byte first, whatever the machine's own byte order: 0x1234 gives the bytes 34 12. Bits above
// the low 16 are dropped. The braces build the string from a list of characters, so zero bytes
// stay in it, which a C string would end at.
std::string StreamLE16(uint32_t value)
{
    return std::string{ (char)(value & 0xFF), (char)((value >> 8) & 0xFF) };
}

// The low half comes first, then the high half, so 44100 (0x0000AC44) gives 44 AC 00 00.
std::string StreamLE32(uint32_t value)
{
    return StreamLE16(value & 0xFFFF) + StreamLE16(value >> 16);
}

// A ramp from -15000 to 14999 that starts again every 30000 frames, so frame 50000 holds 5000.
// Neighbouring frames always differ, which makes a skipped or repeated frame fail a comparison.
int16_t StreamValue(int frame)
{
    return (int16_t)(frame % 30000 - 15000);
}

// A 16-bit mono WAV of frames frames at 44100 Hz.
std::string StreamWave(int frames)
{
    std::string data;
    for (int f = 0; f < frames; ++f)
        data += StreamLE16((uint16_t)StreamValue(f));
    // The fields are the PCM tag, one channel, the rate, 88200 bytes a second (44100 frames of 2
    // bytes), 2 bytes a frame and 16 bits. They take the 16 bytes that the "fmt " size below
    // announces.
    const std::string format = StreamLE16(1) + StreamLE16(1) + StreamLE32(44100) + StreamLE32(88200) + StreamLE16(2) + StreamLE16(16);
    const std::string chunks = "fmt " + StreamLE32(16) + format + "data" + StreamLE32((uint32_t)data.size()) + data;
    // The RIFF size counts what follows it, the four letters of "WAVE" and the chunks, but not its
    // own 8 byte header.
    return "RIFF" + StreamLE32((uint32_t)(4 + chunks.size())) + "WAVE" + chunks;
}

// Dividing by a power of two is exact in a float, so the tests can compare with equality and need
// no tolerance.
float StreamSample(int frame)
{
    return (float)StreamValue(frame) / 32768.0f;
}

// Gives null when the stream cannot be made, so callers check the pointer before they play it. The
// length in info is needed because a bare memory pointer does not tell where the file ends.
FMOD::Sound* MemoryStream(AudioKitTestSystem& system, const std::string& bytes, FMOD_MODE mode = FMOD_LOOP_OFF)
{
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.length = (unsigned int)bytes.size();
    FMOD::Sound* sound = nullptr;
    return system->createStream(bytes.data(), FMOD_OPENMEMORY | FMOD_SOFTWARE | FMOD_2D | mode, &info, &sound) == FMOD_OK ? sound : nullptr;
}

// The engine's side of a user stream: a count that goes on across the calls.
std::atomic<int> gStreamCounter { 0 };

// The length is in bytes, hence the division by the size of a float. Counts wrap at 4096, and as
// that is a power of two each value is exact: count 4097 gives 1/4096.
FMOD_RESULT CountingRead(FMOD_SOUND*, void* data, unsigned int length)
{
    float* values = static_cast<float*>(data);
    for (unsigned int i = 0; i < length / sizeof(float); ++i)
        values[i] = (float)(gStreamCounter++ % 4096) / 4096.0f;
    return FMOD_OK;
}
}

TEST(AudioKitStream, PlaysItsFileExactlyPastItsDecodeBuffer)
{
    AudioKitTestSystem system;
    ASSERT_TRUE(system.IsReady());
    const int frames = 3 * 44100;
    FMOD::Sound* sound = nullptr;
    {
        // The data given for FMOD_OPENMEMORY may go once the stream exists.
        const std::string bytes = StreamWave(frames);
        sound = MemoryStream(system, bytes);
        ASSERT_NE(sound, nullptr);
    }
    unsigned int length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(length, (unsigned int)frames);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    // The division rounds down and two blocks are added, so the render runs past the end. With
    // 1024 frames a block, 132300 frames give 129 + 2 = 131 blocks, which leaves 1844 frames of
    // silence to check.
    const int blocks = frames / AudioKitTestSystem::kBlockFrames + 2;
    const std::vector<float> out = system.Render(blocks);
    for (int f = 0; f < frames; ++f)
        ASSERT_EQ(out[(size_t)f * 2], StreamSample(f)) << f;
    for (size_t i = (size_t)frames * 2; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    bool playing = true;
    // The sound has run out, so its channel has ended and the old handle must no longer find it.
    EXPECT_EQ(channel->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
}

TEST(AudioKitStream, LoopingStreamGoesOnFromItsStart)
{
    // The shorter sound makes more passes through its decode buffer than the stream keeps track
    // of, so it decodes less far ahead.
    for (int length : { 1000, 100 })
    {
        AudioKitTestSystem system;
        ASSERT_TRUE(system.IsReady());
        FMOD::Sound* sound = MemoryStream(system, StreamWave(length), FMOD_LOOP_NORMAL);
        ASSERT_NE(sound, nullptr);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
        const int frames = 40 * AudioKitTestSystem::kBlockFrames;
        const std::vector<float> out = system.Render(40);
        // With a length of 1000, output frame 2500 must hold frame 500 of the file, with no gap or
        // repeat where the passes meet.
        for (int f = 0; f < frames; ++f)
            ASSERT_EQ(out[(size_t)f * 2], StreamSample(f % length)) << length << " frame " << f;
        // The position is counted within the file, not across the passes: 40 blocks of 1024 frames
        // are 40960, which leaves 960 for the longer sound and 60 for the shorter.
        unsigned int position = 0;
        channel->getPosition(&position, FMOD_TIMEUNIT_PCM);
        EXPECT_EQ(position, (unsigned int)(frames % length)) << length;
    }
}

TEST(AudioKitStream, PositionMovesTheStreamAndPlayingAgainStartsItOver)
{
    AudioKitTestSystem system;
    ASSERT_TRUE(system.IsReady());
    FMOD::Sound* sound = MemoryStream(system, StreamWave(100000));
    ASSERT_NE(sound, nullptr);
    FMOD::Channel* first = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &first), FMOD_OK);
    system.Render(1);
    // The seek must show in the very next block, with nothing left over of what was decoded for
    // the old position.
    ASSERT_EQ(first->setPosition(50000, FMOD_TIMEUNIT_PCM), FMOD_OK);
    std::vector<float> out = system.Render(1);
    EXPECT_EQ(out[0], StreamSample(50000));
    EXPECT_EQ(out[2 * 1023], StreamSample(51023));
    unsigned int position = 0;
    first->getPosition(&position, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(position, 51024u);
    // Frame 99999 is the last one, so a position equal to the length is already refused.
    EXPECT_EQ(first->setPosition(100000, FMOD_TIMEUNIT_PCM), FMOD_ERR_INVALID_POSITION);

    // A stream plays on one channel at a time.
    FMOD::Channel* second = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &second), FMOD_OK);
    bool playing = false;
    EXPECT_EQ(first->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
    out = system.Render(1);
    EXPECT_EQ(out[2 * 10], StreamSample(10));
}

TEST(AudioKitStream, UserStreamPlaysWhatItsCallbackGives)
{
    AudioKitTestSystem system;
    ASSERT_TRUE(system.IsReady());
    // The count is shared by the whole program, so it goes back to zero before the stream exists
    // and the callback can take from it.
    gStreamCounter = 0;
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.defaultfrequency = 44100;
    info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    // In bytes: ten seconds of mono float, 1764000 in all.
    info.length = 44100 * sizeof(float) * 10;
    info.decodebuffersize = 2048;
    info.pcmreadcallback = &CountingRead;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(system->createStream(nullptr, FMOD_OPENUSER | FMOD_LOOP_NORMAL | FMOD_SOFTWARE, &info, &sound), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    const std::vector<float> out = system.Render(8);
    for (int f = 0; f < 8 * AudioKitTestSystem::kBlockFrames; ++f)
        ASSERT_EQ(out[(size_t)f * 2], (float)(f % 4096) / 4096.0f) << f;
    // The stream may decode ahead of what was heard, so the callback can have given more values
    // than the blocks held, but not fewer.
    EXPECT_GE(gStreamCounter.load(), 8 * AudioKitTestSystem::kBlockFrames);
}

TEST(AudioKitStream, StreamsMadeOnAnotherThreadWhileTheMixerRuns)
{
    AudioKitTestSystem::Options options;
    options.mixerThread = true;
    AudioKitTestSystem system(options);
    ASSERT_TRUE(system.IsReady());
    const std::string bytes = StreamWave(20000);
    std::atomic<bool> done { false };
    std::atomic<int> failures { 0 };
    std::thread loader([&] {
        for (int i = 0; i < 40; ++i)
        {
            FMOD::Sound* sound = MemoryStream(system, bytes);
            FMOD::Channel* channel = nullptr;
            if (sound == nullptr || system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel) != FMOD_OK)
                ++failures;
            // The even passes release their sound at once, possibly while the mixer plays it; the
            // odd ones leave theirs to the system.
            if (i % 2 == 0 && sound != nullptr)
                sound->release();
        }
        done = true;
    });
    std::vector<float> out(AudioKitTestSystem::kBlockFrames * 2);
    // The device takes blocks as a sound card would, until the loader is done.
    for (int rendered = 0; rendered < 100000 && !done; ++rendered)
        system.RenderOnly(out.data(), AudioKitTestSystem::kBlockFrames);
    // The loader uses the system, the bytes and the counters by reference, so it has to end before
    // they go and before the results are read.
    loader.join();
    EXPECT_EQ(failures.load(), 0);
    int playing = 0;
    system->getChannelsPlaying(&playing);
    // Of 40 sounds 20 were released, which ends their channels. The other 20 may have played out
    // by now, so this is an upper limit.
    EXPECT_LE(playing, 20);
}

namespace
{
// IMA ADPCM blocks of 256 bytes (505 frames) whose headers and codes are any bytes, as all are
// valid codes.
std::string StreamImaWave(int blocks)
{
    std::string data;
    // A fixed start value gives the same bytes on each run.
    uint32_t noise = 12345;
    for (int block = 0; block < blocks; ++block)
    {
        // Each block opens with its first sample, here from -8000 in block 0 up in steps of 1000,
        // then a step index kept within 0 to 88 and a zero byte. The 252 code bytes hold two
        // frames each, so a block has 1 + 504 = 505 frames.
        data += StreamLE16((uint16_t)(block * 1000 - 8000));
        data += std::string{ (char)(block * 7 % 89), '\0' };
        for (int i = 0; i < 252; ++i)
        {
            noise = noise * 1103515245u + 12345u;
            // The top byte is taken because the low bits of such a generator repeat after few
            // steps.
            data += (char)(noise >> 24);
        }
    }
    // After the usual 16 bytes come the size of the extra field, 2, and the frames in a block,
    // 505, which makes the 20 bytes given as the chunk's size.
    const std::string format = StreamLE16(0x11) + StreamLE16(1) + StreamLE32(44100) + StreamLE32(22311) + StreamLE16(256) + StreamLE16(4) + StreamLE16(2) + StreamLE16(505);
    const std::string chunks = "fmt " + StreamLE32(20) + format + "data" + StreamLE32((uint32_t)data.size()) + data;
    return "RIFF" + StreamLE32((uint32_t)(4 + chunks.size())) + "WAVE" + chunks;
}
}

TEST(AudioKitStream, AnImaAdpcmStreamPlaysFromAnyFrameAsItsSampleHoldsIt)
{
    AudioKitTestSystem system;
    ASSERT_TRUE(system.IsReady());
    const std::string bytes = StreamImaWave(12);
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.length = (unsigned int)bytes.size();
    FMOD::Sound* sample = nullptr;
    // The same bytes are opened once as a sample, which serves as the reference, and once as a
    // stream.
    ASSERT_EQ(system->createSound(bytes.data(), FMOD_OPENMEMORY | FMOD_SOFTWARE | FMOD_2D, &info, &sample), FMOD_OK);
    void* decoded = nullptr;
    void* wrapped = nullptr;
    unsigned int decodedBytes = 0, wrappedBytes = 0;
    // Twelve blocks of 505 frames of 16 bits, 12120 bytes.
    ASSERT_EQ(sample->lock(0, 12 * 505 * 2, &decoded, &wrapped, &decodedBytes, &wrappedBytes), FMOD_OK);
    const int16_t* frames = static_cast<const int16_t*>(decoded);
    FMOD::Sound* sound = MemoryStream(system, bytes, FMOD_LOOP_NORMAL);
    ASSERT_NE(sound, nullptr);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    // From the start, into the middle of a block, at a block's first frame, and around the end.
    for (int start : { 0, 3 * 505 + 17, 7 * 505, 12 * 505 - 300 })
    {
        // The last start, 5760, leaves 300 frames before the end at 6060, so the rest of that
        // block must come from the start of the file.
        ASSERT_EQ(channel->setPosition((unsigned int)start, FMOD_TIMEUNIT_PCM), FMOD_OK) << start;
        const std::vector<float> out = system.Render(1);
        for (int f = 0; f < AudioKitTestSystem::kBlockFrames; ++f)
            ASSERT_EQ(out[(size_t)f * 2], (float)frames[(start + f) % (12 * 505)] / 32768.0f) << start << " frame " << f;
    }
    // The frames pointer refers to the locked data, so the unlock waits until the last comparison
    // is done.
    sample->unlock(decoded, wrapped, decodedBytes, wrappedBytes);
}
