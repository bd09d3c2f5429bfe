// Tests of the kit's decoders against stored layouts built byte by byte here (RIFF WAVE, AIFF
// and AIFF-C, raw data), Ogg Vorbis files made by Debian's encoder, a tracker module assembled by
// hand, and damaged or unsupported data, which must fail with FMOD_ERR_FORMAT and nothing worse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Tests/Framework/RunTool.h"
#include "Tests/Framework/TemporaryEnvironment.h"

namespace
{
// Builds sound files as byte strings and feeds them to the kit through its public interface, from
// memory, from disk or through file callbacks. DecoderSystem owns a silent system for one test,
// and SampleBytes locks a finished sound so that its decoded bytes can be compared exactly. The
// download tests go through one global pointer to an ArrivingFile, which must be set before a
// sound is created and must stay valid until that sound is released. Growing its arrived count
// between calls plays the part of the network.
std::string DecoderLE16(uint32_t value)
{
    return std::string{ (char)(value & 0xFF), (char)((value >> 8) & 0xFF) };
}

// The low half goes first: 0x12345678 becomes the bytes 78 56 34 12.
std::string DecoderLE32(uint32_t value)
{
    return DecoderLE16(value & 0xFFFF) + DecoderLE16(value >> 16);
}

std::string DecoderBE16(uint32_t value)
{
    return std::string{ (char)((value >> 8) & 0xFF), (char)(value & 0xFF) };
}

// The high half goes first, the order of AIFF's fields: 0x12345678 stays 12 34 56 78.
std::string DecoderBE32(uint32_t value)
{
    return DecoderBE16(value >> 16) + DecoderBE16(value & 0xFFFF);
}

// A RIFF-style chunk: id, size, body and the pad byte of an odd body.
std::string LittleChunk(const char* id, const std::string& body)
{
    // The size field counts the body without its pad byte: "abc" gives a size of 3 in a chunk of
    // 12 bytes.
    return std::string(id, 4) + DecoderLE32((uint32_t)body.size()) + body + (body.size() % 2 != 0 ? std::string(1, '\0') : "");
}

std::string BigChunk(const char* id, const std::string& body)
{
    return std::string(id, 4) + DecoderBE32((uint32_t)body.size()) + body + (body.size() % 2 != 0 ? std::string(1, '\0') : "");
}

// The RIFF size covers the "WAVE" tag and the chunks but not the eight bytes before them, so a
// whole file is eight bytes longer than it says.
std::string Wave(const std::string& chunks)
{
    return "RIFF" + DecoderLE32((uint32_t)(4 + chunks.size())) + "WAVE" + chunks;
}

std::string WaveFormat(int tag, int channels, int rate, int bits)
{
    // A frame of 16-bit stereo is 2 * 16 / 8 = 4 bytes, which at 44100 Hz makes a byte rate of
    // 176400. For odd depths the division rounds down, so mono with 4 bits gets an alignment of 0.
    const int align = channels * bits / 8;
    return LittleChunk("fmt ", DecoderLE16(tag) + DecoderLE16(channels) + DecoderLE32(rate) + DecoderLE32(rate * align) + DecoderLE16(align) + DecoderLE16(bits));
}

// Takes ints so that values from 0x80 to 0xFF can be listed without a narrowing error where char
// is signed.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes += (char)value;
    return bytes;
}

// Negative values are stored in two's complement: -8 becomes F8 FF.
std::string Samples16(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes += DecoderLE16((uint16_t)(int16_t)value);
    return bytes;
}

// The format of IMA ADPCM: 4 bits, and the samples of a block in its two extra bytes.
std::string ImaFormat(int channels, int rate, int blockAlign, int samplesPerBlock)
{
    // A mono block of 8 bytes has a 4-byte header with one sample and 4 bytes of two codes each,
    // so 9 samples; the byte rate is then 8000 * 8 / 9 = 7111. The bits field lies 22 bytes into
    // the chunk, after 8 bytes of chunk header and 14 of other fields, where the damaged-data test
    // overwrites it.
    return LittleChunk("fmt ", DecoderLE16(0x11) + DecoderLE16(channels) + DecoderLE32(rate) + DecoderLE32(rate * blockAlign / samplesPerBlock) + DecoderLE16(blockAlign)
        + DecoderLE16(4) + DecoderLE16(2) + DecoderLE16(samplesPerBlock));
}

// A block's header for one channel: the first sample, the step index and a reserved byte.
std::string ImaHeader(int sample, int index)
{
    return DecoderLE16((uint16_t)(int16_t)sample) + Bytes({ index, 0 });
}

// 44100 as an 80-bit extended float: exponent 16383 + 15, mantissa 0xAC44 << 48.
const std::string kAiff44100 = Bytes({ 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 });

// Writes COMM before SSND, with SSND's offset and block size both zero. The compression text is
// empty for plain AIFF; for AIFF-C it is the four-letter code and an empty name. With an 18-byte
// COMM body the SSND offset field is at byte 46 of the file: 12 for the form, 26 for COMM and 8
// for the SSND header.
std::string Aiff(const char* form, int channels, uint32_t frames, int bits, const std::string& rate, const std::string& compression, const std::string& samples)
{
    const std::string comm = BigChunk("COMM", DecoderBE16(channels) + DecoderBE32(frames) + DecoderBE16(bits) + rate + compression);
    const std::string ssnd = BigChunk("SSND", DecoderBE32(0) + DecoderBE32(0) + samples);
    const std::string body = std::string(form, 4) + comm + ssnd;
    return "FORM" + DecoderBE32((uint32_t)body.size()) + body;
}

// Owns a system for the length of a test. Sounds made from it have to be finished with before it
// goes out of scope.
class DecoderSystem
{
public:
    DecoderSystem()
    {
        FMOD_System_Create(&m_System);
        // This output needs no sound device and mixes when update is called, not in real time, so
        // the tests control when the kit works.
        m_System->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT);
        m_System->init(16, FMOD_INIT_NORMAL, nullptr);
    }
    ~DecoderSystem() { m_System->release(); }
    FMOD::System* operator->() const { return m_System; }

    FMOD_RESULT FromMemory(const std::string& bytes, FMOD::Sound** sound, FMOD_MODE mode = FMOD_DEFAULT, FMOD_CREATESOUNDEXINFO* extra = nullptr)
    {
        FMOD_CREATESOUNDEXINFO info;
        memset(&info, 0, sizeof(info));
        if (extra != nullptr)
            info = *extra;
        // The size and length are written after the caller's record is copied in, so a test fills
        // in just the fields it is about. A memory source needs the length because the pointer
        // does not carry one.
        info.cbsize = sizeof(info);
        info.length = (unsigned int)bytes.size();
        return m_System->createSound(bytes.data(), FMOD_OPENMEMORY | FMOD_SOFTWARE | mode, &info, sound);
    }

private:
    FMOD::System* m_System = nullptr;
};

// The bytes of a sample in memory, in the kit's little-endian signed form.
std::string SampleBytes(FMOD::Sound* sound)
{
    unsigned int length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_PCMBYTES);
    if (length == 0)
        return std::string();
    void* first = nullptr;
    void* second = nullptr;
    unsigned int firstLength = 0, secondLength = 0;
    // Locking the whole sound from offset 0 leaves nothing to wrap around, so the bytes are all in
    // the first part.
    if (sound->lock(0, length, &first, &second, &firstLength, &secondLength) != FMOD_OK)
        return std::string();
    // The copy has to be made before unlock, after which the pointer is no longer to be used.
    std::string bytes(static_cast<const char*>(first), firstLength);
    sound->unlock(first, second, firstLength, secondLength);
    return bytes;
}

void WriteDecoderFile(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be opened by another program straight away.
    std::ofstream(path, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
}

// A tracker module of the four-channel kind: one sample of a square wave, one pattern whose first
// row plays it.
std::string TrackerModule()
{
    // The sizes have to add up for the module to be recognised: 20 bytes of title, 31 headers of
    // 30 bytes, 2 bytes and 128 bytes of order table put the "M.K." tag at byte 1080.
    std::string module(20, '\0');
    memcpy(&module[0], "square", 6);
    for (int sample = 0; sample < 31; ++sample)
    {
        std::string header(22, '\0');
        const bool used = sample == 0;
        // Lengths are counted in 16-bit words, so 500 stands for the 1000 bytes appended at the
        // end. After it come finetune 0, full volume 64, loop start 0 and a loop length of one
        // word, which means no loop. The 30 unused headers have no length and no volume.
        header += DecoderBE16(used ? 500 : 0) + Bytes({ 0, used ? 64 : 0 }) + DecoderBE16(0) + DecoderBE16(1);
        module += header;
    }
    // The song is one pattern long. The order table after it is all zeros, so that position plays
    // pattern 0.
    module += Bytes({ 1, 127 });
    module += std::string(128, '\0');
    module += "M.K.";
    // A pattern is 64 rows of 4 channels with 4 bytes to a cell, 1024 bytes in all.
    std::string pattern(64 * 4 * 4, '\0');
    // Sample 1 at period 428 on the first channel of the first row.
    pattern[0] = 0x01;
    // The period is split over two bytes: 0x01 and 0xAC make 0x1AC, which is 428. The upper half
    // of the third byte holds the sample number, 1.
    pattern[1] = (char)0xAC;
    pattern[2] = 0x10;
    module += pattern;
    // Eight bytes high and eight bytes low make a cycle of 16, repeated until the 1000 bytes
    // promised by the sample's header are there.
    for (int i = 0; i < 1000; ++i)
        module += (char)((i / 8) % 2 == 0 ? 64 : -64);
    return module;
}

class AudioKitDecoderFileTest : public TemporaryEnvironmentTest
{
protected:
    AudioKitDecoderFileTest() : TemporaryEnvironmentTest("audiokit-decoder", {}) {}
};
}

// Opens each layout from memory and checks both the reported format and the decoded bytes. The
// reported depth is that of the decoded samples, so A-law stored in 8 bits and a 12-bit AIFF both
// report 16.
TEST(AudioKitDecoder, StoredLayoutsDecodeToTheKitsSamples)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        FMOD_SOUND_TYPE type;
        FMOD_SOUND_FORMAT format;
        int channels;
        int bits;
        unsigned int frames;
        // The decoded bytes: little-endian, signed.
        std::string samples;
    };
    // The values include both ends of the 16-bit range, 32767 and -32768 (0x8000), where a mistake
    // in sign or byte order shows.
    const std::string stereo16 = DecoderLE16(1000) + DecoderLE16((uint16_t)-1000) + DecoderLE16(32767) + DecoderLE16(0x8000);
    // Two little-endian floats: 0x3F000000 is 0.5 and 0xBE800000 is -0.25.
    const std::string floats = Bytes({ 0, 0, 0, 0x3F, 0, 0, 0x80, 0xBE });
    // The tag 0xFFFE says that the real format is in the extension of 22 bytes: 2 for the valid
    // bits, 4 for the speaker mask and 16 for an identifier whose first two bytes hold the usual
    // tag, here 1 for PCM.
    const std::string extensible = LittleChunk("fmt ", DecoderLE16(0xFFFE) + DecoderLE16(1) + DecoderLE32(22050) + DecoderLE32(44100) + DecoderLE16(2) + DecoderLE16(16)
        + DecoderLE16(22) + DecoderLE16(16) + DecoderLE32(4) + DecoderLE16(1) + Bytes({ 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71 }));
    // Unsigned 8-bit samples lose 128, so 0x80, 0xFF and 0x00 become 0, 127 and -128. The mono IMA
    // block starts at sample 0 with step 7. Its first code, 7, adds 0 + 7 + 3 + 1 = 11 and raises
    // the step index by 8, to step 16. Code 0 then adds 16 / 8 = 2, giving 13, and lowers the
    // index by one. Later code 0xF at step 10 subtracts 1 + 10 + 5 + 2 = 18, taking 15 to -3.
    const Case cases[] = {
        { "16-bit stereo WAV", Wave(WaveFormat(1, 2, 44100, 16) + LittleChunk("data", stereo16)), FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16, 2, 16, 2, stereo16 },
        { "unsigned 8-bit WAV", Wave(WaveFormat(1, 1, 8000, 8) + LittleChunk("data", Bytes({ 0x80, 0xFF, 0x00 }))), FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM8, 1, 8, 3,
            Bytes({ 0x00, 0x7F, 0x80 }) },
        { "24-bit WAV", Wave(WaveFormat(1, 1, 48000, 24) + LittleChunk("data", Bytes({ 0x01, 0x02, 0x83 }))), FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM24, 1, 24, 1,
            Bytes({ 0x01, 0x02, 0x83 }) },
        { "float WAV", Wave(WaveFormat(3, 2, 44100, 32) + LittleChunk("data", floats)), FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCMFLOAT, 2, 32, 1, floats },
        { "extensible WAV", Wave(extensible + LittleChunk("data", DecoderLE16(1234))), FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16, 1, 16, 1, DecoderLE16(1234) },
        // An odd-sized chunk before the format is padded to an even size.
        { "WAV with an odd chunk", Wave(LittleChunk("LIST", "abc") + WaveFormat(1, 1, 44100, 16) + LittleChunk("data", DecoderLE16(77))), FMOD_SOUND_TYPE_WAV,
            FMOD_SOUND_FORMAT_PCM16, 1, 16, 1, DecoderLE16(77) },
        // A data chunk that promises more than the file holds plays what is there.
        { "cut WAV", Wave(WaveFormat(1, 1, 44100, 16) + "data" + DecoderLE32(200) + DecoderLE16(5) + DecoderLE16(6)), FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16, 1, 16, 2,
            DecoderLE16(5) + DecoderLE16(6) },
        { "16-bit AIFF", Aiff("AIFF", 2, 1, 16, kAiff44100, "", DecoderBE16(1000) + DecoderBE16((uint16_t)-2)), FMOD_SOUND_TYPE_AIFF, FMOD_SOUND_FORMAT_PCM16, 2, 16, 1,
            DecoderLE16(1000) + DecoderLE16((uint16_t)-2) },
        // Twelve bits are stored left-aligned in two bytes.
        { "12-bit AIFF", Aiff("AIFF", 1, 1, 12, kAiff44100, "", DecoderBE16(0x7FF0)), FMOD_SOUND_TYPE_AIFF, FMOD_SOUND_FORMAT_PCM16, 1, 16, 1, DecoderLE16(0x7FF0) },
        { "8-bit AIFF", Aiff("AIFF", 1, 2, 8, kAiff44100, "", Bytes({ 0x7F, 0x80 })), FMOD_SOUND_TYPE_AIFF, FMOD_SOUND_FORMAT_PCM8, 1, 8, 2, Bytes({ 0x7F, 0x80 }) },
        { "little-endian AIFF-C", Aiff("AIFC", 1, 1, 16, kAiff44100, "sowt" + std::string(1, '\0'), DecoderLE16(4321)), FMOD_SOUND_TYPE_AIFF, FMOD_SOUND_FORMAT_PCM16, 1,
            16, 1, DecoderLE16(4321) },
        // The frame count of COMM, not the chunk's size, says where the samples end.
        { "AIFF with trailing bytes", Aiff("AIFF", 1, 1, 16, kAiff44100, "", DecoderBE16(9) + DecoderBE16(10)), FMOD_SOUND_TYPE_AIFF, FMOD_SOUND_FORMAT_PCM16, 1, 16, 1,
            DecoderLE16(9) },
        // G.711's tables: A-law's smallest and largest values of each sign, µ-law's largest and
        // its two zeros.
        { "A-law WAV", Wave(WaveFormat(6, 1, 8000, 8) + LittleChunk("data", Bytes({ 0xD5, 0x55, 0xAA, 0x2A }))), FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16, 1, 16, 4,
            Samples16({ 8, -8, 32256, -32256 }) },
        { "µ-law WAV", Wave(WaveFormat(7, 2, 8000, 8) + LittleChunk("data", Bytes({ 0x00, 0x80, 0x7F, 0xFF }))), FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16, 2, 16, 2,
            Samples16({ -32124, 32124, 0, 0 }) },
        // The IMA's steps worked by hand: a block's header holds its first sample, and each byte
        // holds two codes, the low nibble first.
        { "IMA ADPCM WAV", Wave(ImaFormat(1, 8000, 8, 9) + LittleChunk("data", ImaHeader(0, 0) + Bytes({ 0x07, 0x80, 0x00, 0x0F }))), FMOD_SOUND_TYPE_WAV,
            FMOD_SOUND_FORMAT_PCM16, 1, 16, 9, Samples16({ 0, 11, 13, 14, 13, 14, 15, -3, -1 }) },
        // Two channels take turns of four bytes after both headers; the largest step index.
        { "stereo IMA ADPCM WAV",
            Wave(ImaFormat(2, 8000, 16, 9)
                + LittleChunk("data", ImaHeader(1000, 0) + ImaHeader(-1000, 88) + Bytes({ 0x07, 0x80, 0x00, 0x0F }) + Bytes({ 0x00, 0x00, 0x00, 0x00 }))),
            FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16, 2, 16, 9,
            Samples16({ 1000, -1000, 1011, 3095, 1013, 6819, 1014, 10204, 1013, 13281, 1014, 16079, 1015, 18622, 997, 20934, 999, 23036 }) },
        // A last block cut after its header gives its first sample; the fact chunk's frames end
        // the sound before the padding of a last block.
        { "IMA ADPCM with a short last block", Wave(ImaFormat(1, 8000, 8, 9) + LittleChunk("data", ImaHeader(0, 0) + Bytes({ 0x07, 0x80, 0x00, 0x0F }) + ImaHeader(500, 3))),
            FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16, 1, 16, 10, Samples16({ 0, 11, 13, 14, 13, 14, 15, -3, -1, 500 }) },
        { "IMA ADPCM with a fact chunk",
            Wave(ImaFormat(1, 8000, 8, 9) + LittleChunk("fact", DecoderLE32(5)) + LittleChunk("data", ImaHeader(0, 0) + Bytes({ 0x07, 0x80, 0x00, 0x0F }))),
            FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16, 1, 16, 5, Samples16({ 0, 11, 13, 14, 13 }) },
    };
    DecoderSystem system;
    for (const Case& test : cases)
    {
        FMOD::Sound* sound = nullptr;
        // A failed creation ends the test here, since the checks that follow call methods on the
        // sound.
        ASSERT_EQ(system.FromMemory(test.bytes, &sound), FMOD_OK) << test.name;
        FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
        FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
        int channels = 0, bits = 0;
        sound->getFormat(&type, &format, &channels, &bits);
        EXPECT_EQ(type, test.type) << test.name;
        EXPECT_EQ(format, test.format) << test.name;
        EXPECT_EQ(channels, test.channels) << test.name;
        EXPECT_EQ(bits, test.bits) << test.name;
        unsigned int frames = 0;
        sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
        EXPECT_EQ(frames, test.frames) << test.name;
        EXPECT_EQ(SampleBytes(sound), test.samples) << test.name;
        // One system serves all the cases, so each sound is released before the next is made.
        sound->release();
    }
}

// The two headers store the rate differently, WAV as a 32-bit integer and AIFF as an 80-bit float,
// and both must arrive as the same kind of default frequency.
TEST(AudioKitDecoder, SampleRatesOfTheHeaderAreTheSoundsDefaultFrequency)
{
    DecoderSystem system;
    FMOD::Sound* wave = nullptr;
    ASSERT_EQ(system.FromMemory(Wave(WaveFormat(1, 1, 22050, 16) + LittleChunk("data", DecoderLE16(1))), &wave), FMOD_OK);
    FMOD::Sound* aiff = nullptr;
    ASSERT_EQ(system.FromMemory(Aiff("AIFF", 1, 1, 16, kAiff44100, "", DecoderBE16(1)), &aiff), FMOD_OK);
    float frequency = 0.0f;
    wave->getDefaults(&frequency, nullptr, nullptr, nullptr);
    EXPECT_EQ(frequency, 22050.0f);
    aiff->getDefaults(&frequency, nullptr, nullptr, nullptr);
    EXPECT_EQ(frequency, 44100.0f);
}

TEST(AudioKitDecoder, RawDataTakesItsLayoutFromTheCreationRecord)
{
    DecoderSystem system;
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    // Raw data has no header, so channels, rate and sample format have to come from this record.
    info.numchannels = 2;
    info.defaultfrequency = 8000;
    info.format = FMOD_SOUND_FORMAT_PCM16;
    const std::string samples = DecoderLE16(1) + DecoderLE16(2) + DecoderLE16(3) + DecoderLE16(4) + DecoderLE16(5) + DecoderLE16(6);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(system.FromMemory(samples, &sound, FMOD_OPENRAW, &info), FMOD_OK);
    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    sound->getFormat(&type, nullptr, nullptr, nullptr);
    EXPECT_EQ(type, FMOD_SOUND_TYPE_RAW);
    unsigned int frames = 0;
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    // Twelve bytes at two channels of two bytes each are three frames.
    EXPECT_EQ(frames, 3u);
    unsigned int milliseconds = 0;
    sound->getLength(&milliseconds, FMOD_TIMEUNIT_MS);
    // Three frames at 8000 Hz last 0.375 ms, which is rounded down to 0.
    EXPECT_EQ(milliseconds, 0u);
    EXPECT_EQ(SampleBytes(sound), samples);
    // Without a channel count the same bytes have no usable layout, and the creation fails as a
    // format error.
    info.numchannels = 0;
    EXPECT_EQ(system.FromMemory(samples, &sound, FMOD_OPENRAW, &info), FMOD_ERR_FORMAT);
}

TEST(AudioKitDecoder, DamagedAndUnsupportedDataFailAsFormatErrors)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // A valid data chunk, so that the cases built with it are refused for the flaw in their format
    // or chunk order and not for missing samples.
    const std::string samples = LittleChunk("data", DecoderLE16(1));
    // Each entry breaks one rule. An IMA block of 7 bytes leaves 3 after its header, not a whole
    // turn of 4, and a block of 8 holds 9 samples, not 10. The negative AIFF rate differs from the
    // valid one in its sign bit. Byte 22 of the IMA format chunk is its bits field, and byte 46 of
    // the AIFF file is the SSND offset.
    const Case cases[] = {
        { "four bytes of RIFF", "RIFF" },
        { "a RIFF header alone", "RIFF" + DecoderLE32(4) + "WAVE" },
        { "WAV without a format", Wave(samples) },
        { "short format chunk", Wave(LittleChunk("fmt ", DecoderLE16(1) + DecoderLE16(1) + DecoderLE32(44100)) + samples) },
        { "no channels", Wave(WaveFormat(1, 0, 44100, 16) + samples) },
        { "no sample rate", Wave(WaveFormat(1, 1, 0, 16) + samples) },
        { "12-bit WAV", Wave(WaveFormat(1, 1, 44100, 12) + samples) },
        { "MPEG in WAV", Wave(WaveFormat(0x55, 2, 44100, 0) + samples) },
        { "ADPCM in WAV", Wave(WaveFormat(2, 1, 44100, 4) + samples) },
        { "16-bit A-law", Wave(WaveFormat(6, 1, 8000, 16) + samples) },
        { "3-bit IMA ADPCM", Wave(ImaFormat(1, 8000, 8, 9).replace(22, 2, DecoderLE16(3)) + samples) },
        { "IMA block of no whole turns", Wave(ImaFormat(1, 8000, 7, 7) + samples) },
        { "IMA block of more samples than it holds", Wave(ImaFormat(1, 8000, 8, 10) + samples) },
        { "chunk larger than the file", Wave("fmt " + DecoderLE32(0xFFFFFFF0u) + DecoderLE16(1)) },
        { "skipped chunk larger than the file", Wave("JUNK" + DecoderLE32(0x7FFFFFFFu) + samples) },
        { "AIFF with no rate", Aiff("AIFF", 1, 1, 16, std::string(10, '\0'), "", DecoderBE16(1)) },
        { "AIFF with a negative rate", Aiff("AIFF", 1, 1, 16, Bytes({ 0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 }), "", DecoderBE16(1)) },
        { "AIFF-C of another codec", Aiff("AIFC", 1, 1, 16, kAiff44100, "ima4" + std::string(1, '\0'), DecoderBE16(1)) },
        { "AIFF samples before their format", "FORM" + DecoderBE32(20) + "AIFF" + BigChunk("SSND", std::string(8, '\0')) },
        { "SSND offset past its chunk", Aiff("AIFF", 1, 1, 16, kAiff44100, "", "") .replace(46, 4, DecoderBE32(100)) },
        // An MPEG audio frame header (layer III, 128 kbit/s, 44100 Hz) and an ID3 tag.
        { "MPEG frame", Bytes({ 0xFF, 0xFB, 0x90, 0x64 }) + std::string(413, '\0') },
        { "ID3 tag", "ID3" + Bytes({ 4, 0, 0, 0, 0, 0, 0 }) + std::string(100, '\0') },
        { "text", "This is not a sound at all, only some words." },
    };
    DecoderSystem system;
    for (const Case& test : cases)
    {
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(system.FromMemory(test.bytes, &sound), FMOD_ERR_FORMAT) << test.name;
        // The out pointer must not be left pointing at a sound that was abandoned half made.
        EXPECT_EQ(sound, nullptr) << test.name;
        // A stream must be refused as it is opened, with the same error, and not later when it is
        // first played.
        EXPECT_EQ(system.FromMemory(test.bytes, &sound, FMOD_CREATESTREAM), FMOD_ERR_FORMAT) << test.name;
    }
    FMOD::Sound* empty = nullptr;
    // A length of zero is a bad argument, not bad data, so the error differs from that of the
    // cases above.
    EXPECT_EQ(system.FromMemory(std::string(), &empty), FMOD_ERR_INVALID_PARAM);
    // Told that the data is MPEG, the kit says it cannot decode it rather than guessing.
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    // This suggestion is refused before any byte is looked at.
    info.suggestedsoundtype = FMOD_SOUND_TYPE_MPEG;
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(system.FromMemory(Bytes({ 0xFF, 0xFB, 0x90, 0x64 }) + std::string(413, '\0'), &sound, FMOD_MPEGSEARCH, &info), FMOD_ERR_FORMAT);
}

TEST(AudioKitDecoder, TrackerModuleRendersAsStereoSamples)
{
    DecoderSystem system;
    FMOD::Sound* sound = nullptr;
    // No type is suggested, so the module has to be recognised by its tag at byte 1080.
    ASSERT_EQ(system.FromMemory(TrackerModule(), &sound), FMOD_OK);
    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int channels = 0;
    sound->getFormat(&type, &format, &channels, nullptr);
    EXPECT_EQ(type, FMOD_SOUND_TYPE_MOD);
    EXPECT_EQ(format, FMOD_SOUND_FORMAT_PCM16);
    EXPECT_EQ(channels, 2);
    // One pattern of 64 rows at six ticks of 20 ms: 7.68 seconds, and the last notes' tail.
    unsigned int milliseconds = 0;
    sound->getLength(&milliseconds, FMOD_TIMEUNIT_MS);
    EXPECT_GE(milliseconds, 7680u);
    // The upper bound allows a quarter of a second for the tail and would catch a module that
    // loops or plays its pattern twice.
    EXPECT_LT(milliseconds, 7680u + 250u);
    const std::string samples = SampleBytes(sound);
    // A tenth of a second of 16-bit stereo is 44100 * 4 / 10 = 17640 bytes. The note is on the
    // first row, so it must be heard within that time.
    ASSERT_GE(samples.size(), 44100u * 4 / 10);
    int loudest = 0;
    // Each sample is put together from its low and high byte. The bytes go through uint8_t first,
    // because a negative char would otherwise set all the upper bits.
    for (size_t i = 0; i + 1 < 44100u * 4 / 10; i += 2)
        loudest = std::max(loudest, std::abs((int)(int16_t)((uint8_t)samples[i] | (uint8_t)samples[i + 1] << 8)));
    // This tells a played note from silence and does not pin the level, which depends on the
    // renderer.
    EXPECT_GT(loudest, 1000);
}

TEST_F(AudioKitDecoderFileTest, OggVorbisKeepsItsLengthAndLevel)
{
    // A second of a 441 Hz sine at half scale, encoded by Debian's Vorbis encoder.
    std::string samples;
    // At 44100 Hz a 441 Hz tone repeats after exactly 100 samples, so the second holds 441 whole
    // cycles and reaches its peak of 16384 in each of them.
    for (int i = 0; i < 44100; ++i)
        samples += DecoderLE16((uint16_t)(int16_t)std::lrint(16384.0 * std::sin(2.0 * M_PI * 441.0 * i / 44100.0)));
    const std::string wave = m_Folder + "/tone.wav";
    const std::string ogg = m_Folder + "/tone.ogg";
    WriteDecoderFile(wave, Wave(WaveFormat(1, 1, 44100, 16) + LittleChunk("data", samples)));
    // The test needs oggenc on the machine and stops here without it. The switches keep it quiet
    // and set quality 6.
    ASSERT_EQ(RunTool({ "oggenc", "-Q", "-q", "6", "-o", ogg, wave }), 0);

    DecoderSystem system;
    // The sample is decoded in full as it is created and the stream as it plays, yet both must
    // report the same format, length and name.
    for (FMOD_MODE mode : { FMOD_CREATESAMPLE, FMOD_CREATESTREAM })
    {
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(system->createSound(ogg.c_str(), mode | FMOD_SOFTWARE, nullptr, &sound), FMOD_OK) << mode;
        FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
        FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
        int channels = 0;
        sound->getFormat(&type, &format, &channels, nullptr);
        EXPECT_EQ(type, FMOD_SOUND_TYPE_OGGVORBIS);
        EXPECT_EQ(format, FMOD_SOUND_FORMAT_PCM16);
        EXPECT_EQ(channels, 1);
        unsigned int frames = 0;
        sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
        // Vorbis codes in blocks, but the last page states where the sound ends, so the length
        // must match to the frame.
        EXPECT_EQ(frames, 44100u);
        char name[64] = {};
        sound->getName(name, sizeof(name));
        // The name is that of the file without its folder.
        EXPECT_STREQ(name, "tone.ogg");
        // Only the sample has its whole sound in memory to be locked and compared.
        if (mode == FMOD_CREATESAMPLE)
        {
            const std::string decoded = SampleBytes(sound);
            ASSERT_EQ(decoded.size(), 88200u);
            int loudest = 0;
            for (size_t i = 0; i < decoded.size(); i += 2)
                loudest = std::max(loudest, std::abs((int)(int16_t)((uint8_t)decoded[i] | (uint8_t)decoded[i + 1] << 8)));
            // Vorbis is lossy, so the peak may lie between 15184 and 17584. A wrong scale, such as
            // half or double the level, falls outside.
            EXPECT_NEAR(loudest, 16384, 1200);
        }
        sound->release();
    }
}

TEST_F(AudioKitDecoderFileTest, PathsAndPartsOfFilesOpen)
{
    const std::string sound = Wave(WaveFormat(1, 1, 44100, 16) + LittleChunk("data", DecoderLE16(11) + DecoderLE16(12)));
    const std::string path = m_Folder + "/pack.bin";
    // The sound sits inside a larger file, as it does in a game's data files.
    WriteDecoderFile(path, std::string(100, 'x') + sound + std::string(50, 'y'));
    DecoderSystem system;
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    // Offset and length together cut the sound out of its surroundings. Its own header is then at
    // position 0 of what the decoder sees.
    info.fileoffset = 100;
    info.length = (unsigned int)sound.size();
    FMOD::Sound* part = nullptr;
    ASSERT_EQ(system->createSound(path.c_str(), FMOD_SOFTWARE, &info, &part), FMOD_OK);
    EXPECT_EQ(SampleBytes(part), DecoderLE16(11) + DecoderLE16(12));
    FMOD::Sound* whole = nullptr;
    // Read from its first byte, the file begins with the filler, which matches no signature.
    EXPECT_EQ(system->createSound(path.c_str(), FMOD_SOFTWARE, nullptr, &whole), FMOD_ERR_FORMAT);
    EXPECT_EQ(system->createSound((m_Folder + "/missing.wav").c_str(), FMOD_SOFTWARE, nullptr, &whole), FMOD_ERR_FILE_NOTFOUND);
    // The file has 198 bytes, so this offset lies far past its end. The test asks for a failure
    // but leaves the kind of error open.
    info.fileoffset = 100000;
    EXPECT_NE(system->createSound(path.c_str(), FMOD_SOFTWARE, &info, &whole), FMOD_OK);
}

namespace
{
// A download in progress: the file callbacks report the whole size but hand out only the bytes
// that have arrived.
struct ArrivingFile
{
    // The complete file. Its size is reported at open, whatever has arrived.
    std::string bytes;
    // How many bytes from the start can be read. Tests raise it between calls to let the download
    // go on.
    size_t arrived = 0;
    // Counts closes over all handles, so a test can tell whether the kit gave back what it opened.
    int closes = 0;
    // A download played while it arrives refuses every seek.
    bool seekable = true;
    // Each open reads from the start with a position of its own, as a download's cursors do.
    size_t positions[8] = {};
    // Chooses the position slot for the next open, modulo 8, so a ninth open would share the slot
    // of the first.
    int opens = 0;
};

// The open callback is passed no context it could find the file by, so it takes it from here.
ArrivingFile* gArrivingFile = nullptr;

FMOD_RESULT ArrivingOpen(const char*, int, unsigned int* size, void** handle, void** userData)
{
    // All handles share the same file object, but the position travels as user data. Reading ahead
    // through a second open therefore does not move the first one's position.
    size_t& position = gArrivingFile->positions[gArrivingFile->opens++ % 8];
    position = 0;
    *size = (unsigned int)gArrivingFile->bytes.size();
    *handle = gArrivingFile;
    *userData = &position;
    return FMOD_OK;
}

FMOD_RESULT ArrivingClose(void* handle, void*)
{
    ++static_cast<ArrivingFile*>(handle)->closes;
    return FMOD_OK;
}

FMOD_RESULT ArrivingRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void* userData)
{
    const ArrivingFile& file = *static_cast<ArrivingFile*>(handle);
    size_t& position = *static_cast<size_t*>(userData);
    // A position at or beyond what has arrived gives zero bytes. The comparison comes first
    // because the unsigned subtraction would otherwise wrap to a huge count.
    const size_t count = std::min<size_t>(size, file.arrived > position ? file.arrived - position : 0);
    memcpy(buffer, file.bytes.data() + position, count);
    // The position moves by what was handed over even when the result is an error, so a repeated
    // read goes on after those bytes. With 10 of 2044 bytes arrived, a read of 12 gives 10 and
    // FMOD_ERR_NOTREADY.
    position += count;
    *read = (unsigned int)count;
    // As a download does: bytes still to come are not the end of the file.
    if (count < size)
        return file.arrived < file.bytes.size() ? FMOD_ERR_NOTREADY : FMOD_ERR_FILE_EOF;
    return FMOD_OK;
}

// Moves the position without comparing it with what has arrived; a read from there reports that
// the bytes are not ready.
FMOD_RESULT ArrivingSeek(void* handle, unsigned int position, void* userData)
{
    if (!static_cast<ArrivingFile*>(handle)->seekable)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    *static_cast<size_t*>(userData) = position;
    return FMOD_OK;
}

// A record with the four callbacks and nothing else set. The name given to createSound then means
// nothing to the callbacks, as the open callback ignores it.
FMOD_CREATESOUNDEXINFO ArrivingCallbacks()
{
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.useropen = &ArrivingOpen;
    info.userclose = &ArrivingClose;
    info.userread = &ArrivingRead;
    info.userseek = &ArrivingSeek;
    return info;
}
}

TEST(AudioKitDecoder, FileCallbacksShortOfTheirSizeAreNotReadyYet)
{
    ArrivingFile file;
    file.bytes = Wave(WaveFormat(1, 1, 44100, 16) + LittleChunk("data", std::string(2000, '\x01')));
    gArrivingFile = &file;
    DecoderSystem system;
    FMOD_CREATESOUNDEXINFO info = ArrivingCallbacks();
    // The file has 2044 bytes. Ten are too few to recognise it, 40 end inside the header of the
    // data chunk, which runs from byte 36 to 44, and 1000 give the whole header but not all the
    // samples.
    const size_t arrivals[] = { 10, 40, 1000 };
    for (size_t arrived : arrivals)
    {
        file.arrived = arrived;
        FMOD::Sound* sound = nullptr;
        // A creation that is not ready leaves no sound, so the caller simply tries again from the
        // beginning once more has arrived.
        EXPECT_EQ(system->createSound("download", FMOD_SOFTWARE, &info, &sound), FMOD_ERR_NOTREADY) << arrived;
        EXPECT_EQ(sound, nullptr);
    }
    file.arrived = file.bytes.size();
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound("download", FMOD_SOFTWARE, &info, &sound), FMOD_OK);
    unsigned int frames = 0;
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    // The data chunk holds 2000 bytes of 16-bit mono, so 1000 frames.
    EXPECT_EQ(frames, 1000u);
    // Each open was closed again: the sample holds its samples, not the file.
    EXPECT_EQ(file.closes, 4);
    sound->release();
    // The file object is local to the test, so the global must not keep pointing at it.
    gArrivingFile = nullptr;
}

TEST(AudioKitDecoder, ASampleOverASourceThatCannotSeekTakesWhatItHolds)
{
    // Without a seek the source's size bounds nothing: a header that claims 2 GB of samples gets
    // memory for what follows it, and data that ends inside a frame ends before that frame.
    const struct
    {
        const char* name;
        std::string bytes;
        std::string samples;
    } cases[] = {
        { "2 GB claimed", Wave(WaveFormat(1, 1, 44100, 16) + "data" + DecoderLE32(0x7FFFFFF0u) + std::string(2000, '\x02')), std::string(2000, '\x02') },
        { "stereo µ-law cut in a frame", Wave(WaveFormat(7, 2, 8000, 8) + "data" + DecoderLE32(100) + Bytes({ 0x00, 0x80, 0xFF, 0x7F, 0x00 })),
            Samples16({ -32124, 32124, 0, 0 }) },
    };
    // In the second case five bytes of stereo µ-law make two frames of two bytes; the fifth byte
    // is half a frame and is dropped.
    DecoderSystem system;
    FMOD_CREATESOUNDEXINFO info = ArrivingCallbacks();
    for (const auto& test : cases)
    {
        ArrivingFile file;
        file.bytes = test.bytes;
        file.arrived = file.bytes.size();
        // With seeking refused, the probed bytes can only come back through the kit's own unread
        // buffer, so that path is tested here too.
        file.seekable = false;
        gArrivingFile = &file;
        int before = 0;
        // The kit's memory use is taken before and after creation. The system is already running,
        // so the difference comes from making the sound.
        FMOD_Memory_GetStats(&before, nullptr, false);
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(system->createSound("download", FMOD_SOFTWARE, &info, &sound), FMOD_OK) << test.name;
        int after = 0;
        FMOD_Memory_GetStats(&after, nullptr, false);
        // Four megabytes leave ample room for working buffers around 2000 bytes of samples, but
        // not for the 2 GB in the header.
        EXPECT_LT(after - before, 4 << 20) << test.name;
        EXPECT_EQ(SampleBytes(sound), test.samples) << test.name;
        sound->release();
        gArrivingFile = nullptr;
    }
}

// An Ogg stream states its length on its last page, so a source without seeking needs another way
// to reach it. The test covers one link, chained links of the same format, and a chain whose
// second link changes format.
TEST(AudioKitDecoder, AnOggStreamThatCannotSeekLearnsItsLengthFromItsPages)
{
    // Reads a sound of the system's installed theme. A missing file gives an empty string, which
    // the assertion below turns into a clear failure.
    auto themeSound = [](const char* name) {
        std::ifstream stored(std::string("/usr/share/sounds/freedesktop/stereo/") + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stored), std::istreambuf_iterator<char>());
    };
    const std::string bell = themeSound("bell.oga");
    const std::string center = themeSound("audio-channel-front-center.oga");
    ASSERT_FALSE(bell.empty() || center.empty());
    const struct
    {
        const char* name;
        std::string bytes;
        unsigned int frames;
        // Bytes that arrive first, short of the last page.
        size_t firstPart;
    } cases[] = {
        { "one link", center, 68545, 8000 },
        { "two links alike", bell + bell, 2 * 6151, bell.size() + 2000 },
        // 44100 Hz stereo, then 48000 Hz mono: the stream ends with its first link.
        { "a link of another rate", bell + center, 6151, 6000 },
    };
    DecoderSystem system;
    FMOD_CREATESOUNDEXINFO info = ArrivingCallbacks();
    for (const auto& test : cases)
    {
        ArrivingFile file;
        file.bytes = test.bytes;
        file.seekable = false;
        gArrivingFile = &file;
        // Arrived whole: the length is there as the stream is made.
        file.arrived = file.bytes.size();
        FMOD::Sound* whole = nullptr;
        ASSERT_EQ(system->createStream("download", FMOD_SOFTWARE, &info, &whole), FMOD_OK) << test.name;
        unsigned int frames = 0;
        whole->getLength(&frames, FMOD_TIMEUNIT_PCM);
        // Two links alike add up, 2 * 6151 = 12302 frames, while the link of another rate and
        // channel count adds nothing to the 6151 before it.
        EXPECT_EQ(frames, test.frames) << test.name;
        whole->release();

        // Arriving: unknown until the end is there, then found as the streams are serviced.
        file.arrived = test.firstPart;
        // Enough has arrived to open the stream but not its last page, so creation must succeed
        // without knowing the length.
        FMOD::Sound* arriving = nullptr;
        ASSERT_EQ(system->createStream("download", FMOD_SOFTWARE, &info, &arriving), FMOD_OK) << test.name;
        system->update();
        arriving->getLength(&frames, FMOD_TIMEUNIT_PCM);
        // All bits set is how an unknown length is reported. The update before it gave the kit a
        // chance to look ahead, and it must not settle on a length from the pages so far.
        EXPECT_EQ(frames, 0xFFFFFFFFu) << test.name;
        file.arrived = file.bytes.size();
        // The rest is there now, and one update must be enough to find the length without the
        // stream being played.
        system->update();
        arriving->getLength(&frames, FMOD_TIMEUNIT_PCM);
        EXPECT_EQ(frames, test.frames) << test.name;
        // The stream still reads through the callbacks, so it has to be released before the global
        // is cleared and the file object goes out of scope.
        arriving->release();
        gArrivingFile = nullptr;
    }
}
