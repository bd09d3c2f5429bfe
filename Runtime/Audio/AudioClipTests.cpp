// Tests of the audio clip over the audio kit: the stored layouts (hand-built bytes, the tolerant
// reader for the old versions), the kit mode and creation record, what becomes of the bytes, the
// decoded samples against sox and libvorbisfile, streamed-resource files, sample access, the
// channel cache of streamed clips and the clip across a kit restart.
#include "Runtime/Audio/AudioClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <vorbis/vorbisfile.h>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioTestSupport.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Tests/Framework/RunTool.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// The Ogg Vorbis tests read their input from this installed sound theme, so some expected numbers,
// such as a frame count or a channel count, belong to those very files.
const char* const kSoundTheme = "/usr/share/sounds/freedesktop/stereo/";

// Reads in binary mode to the end of the file. A file that cannot be opened gives an empty vector
// rather than an error, which is why tests check for emptiness where a missing file would mislead
// them.
std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Little-endian (or, for a byte-swapped file, big-endian) stored values.
struct StoredBytes
{
    std::vector<uint8_t> bytes;
    bool bigEndian = false;

    // Emits the highest byte first for big-endian and the lowest first otherwise: 22050 is 0x5622,
    // so it is stored as 22 56 00 00, or as 00 00 56 22 when swapped.
    void Int(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back((uint8_t)(value >> (bigEndian ? 24 - 8 * i : 8 * i)));
    }
    void Bool(bool value) { bytes.push_back(value ? 1 : 0); }
    // Padding is counted from the start of the buffer, so it matches the reader's alignment as
    // long as the record begins at offset 0.
    void Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    // A length, the characters without a terminator, then padding: "clip" takes 4 + 4 bytes and
    // needs none, while "old" takes 4 + 3 and gets one zero byte.
    void String(const std::string& text)
    {
        Int((uint32_t)text.size());
        for (char c : text)
            bytes.push_back((uint8_t)c);
        Align();
    }
    // Has the same shape as a string: a byte count, the bytes, and padding to the next multiple of
    // four. The bytes are written in the order given even when bigEndian is set, since the element
    // width is not known here.
    void Data(const std::vector<uint8_t>& data)
    {
        Int((uint32_t)data.size());
        for (uint8_t byte : data)
            bytes.push_back(byte);
        Align();
    }
};

// The current stored record: name, format, type, 3D, hardware, (align), load type, data.
std::vector<uint8_t> StoredClip(const std::vector<uint8_t>& data, int loadType, int type, bool threeD, int format = 0)
{
    StoredBytes stored;
    stored.String("clip");
    stored.Int((uint32_t)format);
    stored.Int((uint32_t)type);
    // The two flags take one byte each, so the alignment after them adds two zero bytes before the
    // load type.
    stored.Bool(threeD);
    stored.Bool(false);
    stored.Align();
    stored.Int((uint32_t)loadType);
    stored.Data(data);
    return stored.bytes;
}

// The layouts of versions 1 to 3, for their type trees.
struct OldStoredClip
{
    // Selects which fields Transfer describes, and is also the version recorded in the type tree.
    // Set it before the tree is generated.
    int version = 1;
    KorvaStr m_Name;
    int32_t m_Format = 0;
    int32_t m_Frequency = 0;
    uint32_t m_Size = 0;
    int32_t m_Type = 0;
    bool m_3D = false;
    dynamic_array<uint8_t> m_AudioData { kMemTempAlloc };
    bool m_DecompressOnLoad = false;

    // Describes a layout rather than holding a real clip: DescribeStored runs it to get the type
    // tree by which hand-built old bytes are read. Field order and names must therefore match the
    // bytes the tests write.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Format, "m_Format");
        if (version == 3)
        {
            // Version 3 stores the type and the 3D flag itself and keeps its audio as an ordinary
            // byte array. It has no frequency or separate size field.
            transfer.Transfer(m_Type, "m_Type");
            transfer.Transfer(m_3D, "m_3D");
            transfer.Align();
            transfer.Transfer(m_AudioData, "m_AudioData");
        }
        else
        {
            // Versions 1 and 2 differ here just in the name of the frequency field, so a reader
            // that matches fields by name has to know both.
            transfer.Transfer(m_Frequency, version == 1 ? "m_Freq" : "m_Frequency");
            transfer.Transfer(m_Size, "m_Size");
            // The typeless block carries its own count after m_Size, so the data length is stored
            // twice in these layouts. The two can disagree, which the size-bounding test makes use
            // of.
            uint32_t count = (uint32_t)m_AudioData.size();
            transfer.TransferTypeless(&count, "audio data");
            transfer.TransferTypelessData(count, m_AudioData.data());
        }
        transfer.Transfer(m_DecompressOnLoad, "m_DecompressOnLoad");
    }
};

// Builds a record of version 1 or 2, whose bytes are laid out alike. The data length appears once
// as m_Size and again as the count Data writes, and the final flag asks for decompression on load.
// With bigEndian set, the integers are swapped but the audio bytes stay as passed.
std::vector<uint8_t> OldClipBytes(int format, int frequency, const std::vector<uint8_t>& data, bool bigEndian = false)
{
    StoredBytes stored;
    stored.bigEndian = bigEndian;
    stored.String("old");
    stored.Int((uint32_t)format);
    stored.Int((uint32_t)frequency);
    stored.Int((uint32_t)data.size());
    stored.Data(data);
    stored.Bool(true);
    return stored.bytes;
}

// What libvorbisfile decodes from an Ogg Vorbis file, as 16-bit samples.
std::vector<int16_t> VorbisDecode(const std::string& path)
{
    // Stays empty if the file cannot be opened, so the caller has to check before comparing
    // against it.
    std::vector<int16_t> samples;
    OggVorbis_File vorbis;
    if (ov_fopen(path.c_str(), &vorbis) != 0)
        return samples;
    char buffer[8192];
    int section = 0;
    long got = 0;
    // The arguments after the buffer size ask for little-endian, 2-byte, signed samples. ov_read
    // returns the number of bytes decoded, 0 at the end and a negative value on error, so the loop
    // ends on either. Channels come interleaved, in the order the clip's own samples are compared
    // in.
    while ((got = ov_read(&vorbis, buffer, sizeof(buffer), 0, 2, 1, &section)) > 0)
        for (long i = 0; i + 1 < got; i += 2)
            samples.push_back((int16_t)((uint8_t)buffer[i] | ((uint8_t)buffer[i + 1] << 8)));
    // Also closes the file that ov_fopen opened.
    ov_clear(&vorbis);
    return samples;
}

// Adds a temporary folder to the audio kit fixture, along with helpers that take a clip through
// the same steps as a load: read a stored record, then wake it.
class AudioClipTest : public AudioKitFixture
{
protected:
    void SetUp() override
    {
        AudioKitFixture::SetUp();
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/korva-audio-clip-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
    }

    void TearDown() override
    {
        RunTool({ "rm", "-rf", m_Folder });
        AudioKitFixture::TearDown();
    }

    AudioClip* NewClip() { return Make<AudioClip>(kAudioClipClassID); }

    // A clip read from the current stored record and woken.
    AudioClip* LoadedClip(const std::vector<uint8_t>& data, int loadType, int type, bool threeD)
    {
        AudioClip* clip = NewClip();
        // An EXPECT is used because the fatal ASSERT macros return without a value and cannot be
        // used in a function that returns a clip.
        EXPECT_TRUE(ObjectTransferTest::ReadObject<false>(*clip, StoredClip(data, loadType, type, threeD)));
        // Reading just fills the stored fields. The kit sound is made on waking, so tests of the
        // fields alone leave this call out.
        clip->AwakeFromLoad(kAwakeLoadedFromDisk);
        return clip;
    }

    // A 16-bit clip in memory of the given frames.
    AudioClip* PcmClip(const std::vector<int16_t>& samples, int channels, int rate = 44100)
    {
        return LoadedClip(MakeWav16(samples, channels, rate), AudioClip::kDecompressOnLoad, FMOD_SOUND_TYPE_WAV, false);
    }

    // Frames are counted per channel, so the buffer holds frames × channels values. The filler -9
    // lies outside the sample range, so a value GetData did not write cannot pass for audio.
    std::vector<float> Data(AudioClip& clip, uint32_t frames, uint32_t offset = 0)
    {
        std::vector<float> values((size_t)frames * clip.GetChannelCount(), -9.0f);
        clip.GetData(values.data(), frames, offset);
        return values;
    }

    std::string m_Folder;
};
}

// The expected mode is a base part, which differs between 2D and 3D, combined with a part chosen
// by load type and sound type. With load type 1, Ogg Vorbis becomes a stream, while the other
// types stay compressed samples. MPEG and tracker files also ask for accurate time, which WAV does
// not.
TEST_F(AudioClipTest, KitModeIsTheBaseModeAndTheLoadPart)
{
    struct Case
    {
        const char* name;
        int loadType;
        int type;
        bool threeD;
        FMOD_MODE mode;
    };
    const Case cases[] = {
        { "2D sample", 0, FMOD_SOUND_TYPE_WAV, false, 0x400804Au | FMOD_OPENMEMORY },
        { "3D sample", 0, FMOD_SOUND_TYPE_OGGVORBIS, true, 0x4008052u | FMOD_OPENMEMORY },
        { "compressed WAV", 1, FMOD_SOUND_TYPE_WAV, false, 0x400804Au | FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE },
        { "Ogg in memory", 1, FMOD_SOUND_TYPE_OGGVORBIS, true, 0x4008052u | FMOD_OPENMEMORY | FMOD_CREATESTREAM },
        { "MP3 in memory", 1, FMOD_SOUND_TYPE_MPEG, false, 0x400804Au | FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE | FMOD_ACCURATETIME },
        { "tracker in memory", 1, FMOD_SOUND_TYPE_XM, false, 0x400804Au | FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE | FMOD_ACCURATETIME },
    };
    for (const Case& test : cases)
    {
        AudioClip* clip = NewClip();
        // Bytes no decoder reads: the mode is that of the stored fields alone.
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*clip, StoredClip({ 1, 2, 3, 4 }, test.loadType, test.type, test.threeD)));
        EXPECT_EQ(clip->GetMode(), test.mode) << test.name;
        const FMOD_CREATESOUNDEXINFO info = clip->GetExInfo();
        // The structure size is written as a literal, so a change in the layout of the kit's
        // structure shows up here instead of passing along with sizeof.
        EXPECT_EQ(info.cbsize, 216) << test.name;
        // The length handed to the kit is that of the four stored bytes, since the clip is opened
        // from memory.
        EXPECT_EQ(info.length, 4u) << test.name;
        EXPECT_EQ(info.suggestedsoundtype, test.type) << test.name;
        // The sound carries a pointer back to its clip, so whoever holds just the kit's sound can
        // find the clip.
        EXPECT_EQ(info.userdata, clip) << test.name;
    }
}

// An enumeration holds no value past its range: a stored type or format that names no kit value
// is logged once as the clip wakes and handed to the kit as unknown.
TEST_F(AudioClipTest, AStoredTypeOrFormatOutOfRangeIsLoggedAndUnknown)
{
    // Covers values far above the range, a single high bit, the largest int and a negative one.
    // The value 1 is small but names no sound type either, so a plain upper and lower bound would
    // not be enough.
    for (const int type : { 99, 1 << 28, 2147483647, -1, 1 })
    {
        AudioClip* clip = NewClip();
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*clip, StoredClip({ 1, 2, 3, 4 }, 0, type, false)));
        // Capture starts after the read, so the one message counted comes from waking the clip.
        TestLogCapture log;
        clip->AwakeFromLoad(kAwakeLoadedFromDisk);
        EXPECT_EQ(log.Count("m_Type is " + std::to_string(type) + ", no sound type"), 1) << type;
        EXPECT_EQ(clip->GetExInfo().suggestedsoundtype, FMOD_SOUND_TYPE_UNKNOWN) << type;
        EXPECT_EQ(clip->GetType(), FMOD_SOUND_TYPE_UNKNOWN) << type;
    }
}

TEST_F(AudioClipTest, DecompressedWavBecomesASampleAndFreesItsBytes)
{
    std::vector<int16_t> samples(2000);
    // The largest value is 1999 × 16 = 31984, which still fits in 16 bits, so the ramp does not
    // wrap.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (int16_t)(i * 16);
    AudioClip* clip = PcmClip(samples, 2, 22050);
    ASSERT_NE(clip->GetSound(), nullptr);
    EXPECT_FALSE(clip->IsFMODStream());
    // Once the kit holds the decoded sample, the clip gives up the file bytes. The price is that
    // the sound can later be rebuilt only from the clip's file on disk, as the kit restart tests
    // show.
    EXPECT_EQ(clip->GetAudioDataSize(), 0u);
    EXPECT_EQ(clip->GetChannelCount(), 2);
    EXPECT_EQ(clip->GetFrequency(), 22050);
    EXPECT_EQ(clip->GetBitsPerSample(), 16);
    // The 2000 values are interleaved over two channels, which makes 1000 frames.
    EXPECT_EQ(clip->GetSampleCount(), 1000u);
    unsigned int kitMemory = 0;
    clip->GetSound()->getMemoryInfo(FMOD_MEMBITS_ALL, 0, &kitMemory, nullptr);
    // 1000 frames × 2 channels × 2 bytes is 4000 bytes of samples; the kit's own bookkeeping may
    // add to that.
    EXPECT_GE(kitMemory, 4000u);
    // With its own bytes freed, the clip reports just what the kit uses.
    EXPECT_EQ(clip->GetSize(), kitMemory);
}

TEST_F(AudioClipTest, CompressedOggKeepsItsBytesAsAStreamFromMemory)
{
    const std::vector<uint8_t> ogg = ReadFileBytes(std::string(kSoundTheme) + "bell.oga");
    ASSERT_FALSE(ogg.empty());
    AudioClip* clip = LoadedClip(ogg, AudioClip::kCompressedInMemory, FMOD_SOUND_TYPE_OGGVORBIS, false);
    ASSERT_NE(clip->GetSound(), nullptr);
    EXPECT_TRUE(clip->IsFMODStream());
    // The kit keeps decoding from the clip's buffer, so these bytes have to stay for as long as
    // the stream exists.
    EXPECT_EQ(clip->GetAudioDataSize(), ogg.size());
    EXPECT_EQ(clip->GetChannelCount(), 2);
    EXPECT_EQ(clip->GetSampleCount(), 6151u);
    unsigned int kitMemory = 0;
    clip->GetSound()->getMemoryInfo(FMOD_MEMBITS_ALL, 0, &kitMemory, nullptr);
    // Unlike a decompressed sample, this clip counts both its encoded bytes and the kit's memory.
    EXPECT_EQ(clip->GetSize(), ogg.size() + kitMemory);
    // A stream gives no sample access.
    TestLogCapture log;
    // Ten frames of two channels. The filler must come through unchanged, which shows that a
    // refused GetData leaves the caller's buffer alone.
    std::vector<float> values(20, 7.0f);
    clip->GetData(values.data(), 10, 0);
    clip->SetData(values.data(), 10, 0);
    EXPECT_EQ(log.Count("Cannot get data from streamed sample"), 1) << log.Text();
    EXPECT_EQ(log.Count("Cannot set data on streamed sample"), 1) << log.Text();
    EXPECT_EQ(values, std::vector<float>(20, 7.0f));
}

TEST_F(AudioClipTest, DecodedSamplesEqualSoxAndLibvorbisfile)
{
    // WAV files written by sox and spoken by espeak-ng, read back by sox as floats.
    const std::string tone = m_Folder + "/tone.wav";
    const std::string speech = m_Folder + "/speech.wav";
    // Generates 0.3 seconds with a different tone in each channel, so swapped channels would not
    // compare equal. The reference is later decoded from this written file, so any rounding or
    // dither sox applies while writing is in both sides.
    ASSERT_EQ(RunTool({ "sox", "-n", "-r", "22050", "-c", "2", "-b", "16", tone, "synth", "0.3", "sine", "440", "sine", "660" }), 0);
    ASSERT_EQ(RunTool({ "espeak-ng", "-w", speech, "audio clip" }), 0);
    for (const std::string& path : { tone, speech })
    {
        const std::string floats = path + ".f32";
        // The f32 type is raw 32-bit floats without a header. Sox writes them to its standard
        // output, which ends up in the file read back below.
        ASSERT_EQ(RunTool({ "sox", path, "-t", "f32", "-" }, floats), 0) << path;
        const std::vector<uint8_t> reference = ReadFileBytes(floats);
        const std::vector<uint8_t> wave = ReadFileBytes(path);
        AudioClip* clip = LoadedClip(wave, AudioClip::kDecompressOnLoad, FMOD_SOUND_TYPE_WAV, false);
        ASSERT_NE(clip->GetSound(), nullptr) << path;
        const uint32_t frames = clip->GetSampleCount();
        // Each value is a 4-byte float, so frames × channels × 4 must be the exact reference size.
        // This also keeps the memcmp below within both buffers.
        ASSERT_EQ(frames * clip->GetChannelCount() * 4u, reference.size()) << path;
        const std::vector<float> values = Data(*clip, frames);
        // The comparison is bit for bit, so the clip must scale 16-bit samples exactly as sox
        // does, with no tolerance.
        EXPECT_EQ(memcmp(values.data(), reference.data(), reference.size()), 0) << path;
    }
    // The sound theme's Ogg Vorbis, decoded on load, against libvorbisfile.
    for (const char* name : { "bell.oga", "message.oga", "audio-channel-front-left.oga" })
    {
        const std::string path = std::string(kSoundTheme) + name;
        const std::vector<int16_t> reference = VorbisDecode(path);
        ASSERT_FALSE(reference.empty()) << name;
        AudioClip* clip = LoadedClip(ReadFileBytes(path), AudioClip::kDecompressOnLoad, FMOD_SOUND_TYPE_OGGVORBIS, false);
        ASSERT_NE(clip->GetSound(), nullptr) << name;
        const uint32_t frames = clip->GetSampleCount();
        ASSERT_EQ((size_t)frames * clip->GetChannelCount(), reference.size()) << name;
        const std::vector<float> values = Data(*clip, frames);
        // Mismatches are counted and checked once, so a wrong decoder gives one failure per file
        // rather than one for each sample. The comparison divides by 32768, the same scale GetData
        // uses.
        size_t mismatches = 0;
        for (size_t i = 0; i < reference.size(); ++i)
            mismatches += values[i] != (float)reference[i] / 32768.0f ? 1 : 0;
        EXPECT_EQ(mismatches, 0u) << name;
    }
}

TEST_F(AudioClipTest, StreamedResourceClipOpensAtItsOffsetAndLength)
{
    std::vector<int16_t> samples(3000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (int16_t)(1000 + i);
    const std::vector<uint8_t> wave = MakeWav16(samples, 1, 44100);
    // The clip's bytes sit between others in the resource file.
    std::vector<uint8_t> resource(4096 + wave.size() + 512, 0xCD);
    // The filler before the clip differs from the filler after it, and neither is a WAV header, so
    // opening at the wrong offset cannot succeed by chance.
    std::fill(resource.begin(), resource.begin() + 4096, 0xAB);
    std::copy(wave.begin(), wave.end(), resource.begin() + 4096);
    const std::string path = m_Folder + "/level0.resS";
    {
        // The inner scope closes the stream, so all bytes are on disk before the resource image
        // opens the file.
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(resource.data()), (std::streamsize)resource.size());
    }
    StoredBytes stored;
    stored.String("music");
    stored.Int(0);
    stored.Int(FMOD_SOUND_TYPE_WAV);
    stored.Bool(false);
    stored.Bool(false);
    stored.Align();
    stored.Int(AudioClip::kStreamFromDisc);
    // For a clip streamed from disc, the record ends with a size and an offset into the resource
    // file, where other load types hold a count and the bytes themselves.
    stored.Int((uint32_t)wave.size());
    stored.Int(4096);

    ResourceImage image(path.c_str(), true);
    ResourceImageGroup group;
    // The record stores no path. The clip takes it from the image in this slot, so the group must
    // be filled and handed to the reader before the transfer.
    group.resourceImages[kStreamingResourceImage] = &image;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stored.bytes.begin(), stored.bytes.end());
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> read;
    read.Init(0);
    read.GetCache().InitRead(source, 0, bytes.size());
    read.GetCache().InitResourceImages(group);
    AudioClip* clip = NewClip();
    clip->VirtualRedirectTransfer(read);
    // The reader must stop exactly at the end of the record. Treating the size as the count of an
    // inline array would run past it.
    EXPECT_EQ(read.GetCache().End(), bytes.size());
    EXPECT_EQ(clip->GetStreamingInfo().offset, 4096u);
    EXPECT_EQ(clip->GetStreamingInfo().size, (uint32_t)wave.size());
    EXPECT_EQ(std::string(clip->GetStreamingInfo().path.c_str()), path);
    EXPECT_EQ(clip->GetExInfo().fileoffset, 4096u);
    EXPECT_EQ(clip->GetExInfo().length, (uint32_t)wave.size());

    clip->AwakeFromLoad(kAwakeLoadedFromDisk);
    ASSERT_NE(clip->GetSound(), nullptr);
    EXPECT_TRUE(clip->IsFMODStream());
    EXPECT_EQ(clip->GetSampleCount(), 3000u);
    unsigned int buffer = 0;
    m_Manager->GetFMODSystem()->getStreamBufferSize(&buffer, nullptr);
    // Nothing of the file is held in memory, so the clip's size is the kit's stream buffer alone.
    EXPECT_EQ(clip->GetSize(), buffer);

    // Played, the stream gives the clip's own samples: the bytes around it are not heard.
    AudioSource* source2D = MakeSource("player");
    source2D->SetAudioClip(clip);
    // The clock is read before Play, so that LeftFrom can cut the output at the moment the sound
    // starts and index 0 is the first sample.
    const uint64_t start = Clock();
    source2D->Play();
    m_Device.Advance(3);
    const std::vector<float> left = LeftFrom(start);
    ASSERT_GE(left.size(), 2000u);
    // 44100 Hz played at 48000 Hz: frame f sounds sample f × 44100 / 48000.
    EXPECT_NEAR(left[0], 1000.0f / 32768.0f, 1e-6f);
    // Frame 480 falls on 480 × 44100 / 48000 = 441, a whole source sample, so the expected value
    // is 1000 + 441 without any interpolation.
    EXPECT_NEAR(left[480], (1000.0f + 441.0f) / 32768.0f, 1e-5f);
}

TEST_F(AudioClipTest, VersionOneRawDataBecomesAWavFile)
{
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (uint8_t)(i * 7);
    OldStoredClip layout;
    // The tree is built from the old layout but named for the clip class, so the real clip is read
    // through its conversion for old versions.
    const TypeTree tree = ObjectTransferTest::DescribeStored(layout, "AudioClip");
    AudioClip* clip = NewClip();
    ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*clip, tree, OldClipBytes(2, 22050, data)));
    // A 44-byte WAV header is put before the 1000 raw bytes.
    ASSERT_EQ(clip->GetAudioDataSize(), 1044u);
    const uint8_t* wave = clip->GetAudioData();
    EXPECT_EQ(memcmp(wave, "RIFF", 4), 0);
    // The RIFF size leaves out its own 8-byte chunk header: 1044 - 8 = 1036.
    EXPECT_EQ(wave[4] | (wave[5] << 8) | (wave[6] << 16) | (wave[7] << 24), 1036);
    EXPECT_EQ(memcmp(wave + 8, "WAVEfmt ", 8), 0);
    // Format tag 1, one channel, 22050 Hz, 44100 bytes a second, frames of 2 bytes, 16 bits.
    const uint8_t format[] = { 16, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 0xE8, 0x03, 0, 0 };
    // These 28 bytes cover offsets 16 to 43, from the size of the format chunk to the data size,
    // 0x03E8 = 1000.
    EXPECT_EQ(memcmp(wave + 16, format, sizeof(format)), 0);
    EXPECT_EQ(memcmp(wave + 44, data.data(), data.size()), 0);
    EXPECT_EQ(clip->GetType(), FMOD_SOUND_TYPE_WAV);
    EXPECT_EQ(clip->GetFormat(), FMOD_SOUND_FORMAT_PCM16);
    EXPECT_EQ(clip->GetChannelCount(), 1);
    EXPECT_EQ(clip->GetFrequency(), 22050);
    // The old record holds no 3D flag. It is derived from the channel count: mono becomes 3D, and
    // stereo, as the version 2 test shows, becomes 2D.
    EXPECT_TRUE(clip->Is3D());
    EXPECT_EQ(clip->GetLoadType(), AudioClip::kDecompressOnLoad);
    clip->AwakeFromLoad(kAwakeLoadedFromDisk);
    // 1000 bytes of 16-bit mono are 500 frames, so the kit accepts the header that was built.
    EXPECT_EQ(clip->GetSampleCount(), 500u);
}

TEST_F(AudioClipTest, ByteSwappedVersionOnePcmHasItsSamplesSwapped)
{
    // Big-endian samples 0x0102 and 0x7F80 in a byte-swapped file.
    const std::vector<uint8_t> data = { 0x01, 0x02, 0x7F, 0x80 };
    OldStoredClip layout;
    const TypeTree tree = ObjectTransferTest::DescribeStored(layout, "AudioClip");
    AudioClip* clip = NewClip();
    // The swapping reader puts the integers right, but the audio is a typeless block whose element
    // width it does not know. The clip has to swap the samples itself, using the stored format.
    ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*clip, tree, OldClipBytes(2, 8000, data, true), kTransferSwapEndian));
    ASSERT_EQ(clip->GetAudioDataSize(), 48u);
    EXPECT_EQ(clip->GetFrequency(), 8000);
    // Each pair of bytes is exchanged, giving 0x0102 and 0x7F80 in the little-endian order a WAV
    // file needs.
    const uint8_t swapped[] = { 0x02, 0x01, 0x80, 0x7F };
    EXPECT_EQ(memcmp(clip->GetAudioData() + 44, swapped, 4), 0);
}

TEST_F(AudioClipTest, VersionTwoOggTakesItsChannelsFromTheIdentificationHeader)
{
    const std::vector<uint8_t> ogg = ReadFileBytes(std::string(kSoundTheme) + "complete.oga");
    const std::vector<uint8_t> mono = ReadFileBytes(std::string(kSoundTheme) + "audio-channel-front-left.oga");
    ASSERT_GT(ogg.size(), 40u);
    // In an Ogg Vorbis file, the first page has a 27-byte header and one segment entry, then the
    // packet type, "vorbis" and a 4-byte version: 28 + 1 + 6 + 4 = 39, the offset of the channel
    // count. The check confirms that the installed file is stereo.
    ASSERT_EQ(ogg[39], 2);
    OldStoredClip layout;
    layout.version = 2;
    const TypeTree tree = ObjectTransferTest::DescribeStored(layout, "AudioClip");
    struct Case
    {
        const char* name;
        // A reference avoids copying the file bytes, so both vectors must outlive the case table.
        const std::vector<uint8_t>& data;
        int channels;
        bool threeD;
    };
    const Case cases[] = { { "stereo", ogg, 2, false }, { "mono", mono, 1, true } };
    for (const Case& test : cases)
    {
        AudioClip* clip = NewClip();
        ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*clip, tree, OldClipBytes(5, 44100, test.data))) << test.name;
        EXPECT_EQ(clip->GetType(), FMOD_SOUND_TYPE_OGGVORBIS) << test.name;
        EXPECT_EQ(clip->GetChannelCount(), test.channels) << test.name;
        EXPECT_EQ(clip->Is3D(), test.threeD) << test.name;
        // The Ogg bytes are kept as they are.
        EXPECT_EQ(clip->GetAudioDataSize(), test.data.size()) << test.name;
    }
}

TEST_F(AudioClipTest, OldLayoutSizesAreBoundedByTheStoredBytes)
{
    OldStoredClip layout;
    const TypeTree tree = ObjectTransferTest::DescribeStored(layout, "AudioClip");
    // A size field that claims far more than the 8 bytes stored.
    StoredBytes stored;
    stored.String("old");
    stored.Int(1);
    stored.Int(11025);
    // The count that follows in the block is still 8, so this field alone is wrong. Using it to
    // size the buffer would ask for about 2 GB.
    stored.Int(0x7FFFFFF0);
    stored.Data({ 1, 2, 3, 4, 5, 6, 7, 8 });
    stored.Bool(false);
    AudioClip* clip = NewClip();
    ObjectTransferTest::ReadWithTree(*clip, tree, stored.bytes);
    // The 44-byte header plus the 8 bytes really stored.
    EXPECT_EQ(clip->GetAudioDataSize(), 52u);
    // Here the stored decompress flag is false, which maps to keeping the data compressed in
    // memory.
    EXPECT_EQ(clip->GetLoadType(), AudioClip::kCompressedInMemory);
    // A data chunk that claims more than the file holds plays the samples there are.
    std::vector<uint8_t> wave = MakeWav16({ 100, 200, 300 }, 1, 8000);
    // Offsets 40 to 43 hold the data size, lowest byte first. Setting three of them turns 6 into
    // 0x00FFFFFF, about 16 million, while just three 16-bit samples follow.
    wave[40] = 0xFF;
    wave[41] = 0xFF;
    wave[42] = 0xFF;
    AudioClip* cut = LoadedClip(wave, AudioClip::kDecompressOnLoad, FMOD_SOUND_TYPE_WAV, false);
    ASSERT_NE(cut->GetSound(), nullptr);
    EXPECT_EQ(cut->GetSampleCount(), 3u);
}

TEST_F(AudioClipTest, VersionThreeTakesItsLoadTypeFromDecompressOnLoad)
{
    OldStoredClip layout;
    layout.version = 3;
    const TypeTree tree = ObjectTransferTest::DescribeStored(layout, "AudioClip");
    const std::vector<uint8_t> wave = MakeWav16({ 1, 2, 3, 4 }, 1, 8000);
    for (bool decompress : { true, false })
    {
        StoredBytes stored;
        stored.String("three");
        stored.Int(FMOD_SOUND_FORMAT_PCM16);
        stored.Int(FMOD_SOUND_TYPE_WAV);
        // Version 3 has a single flag before the alignment, so three padding bytes follow instead
        // of the current layout's two.
        stored.Bool(false);
        stored.Align();
        stored.Data(wave);
        stored.Bool(decompress);
        AudioClip* clip = NewClip();
        ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*clip, tree, stored.bytes));
        EXPECT_EQ(clip->GetLoadType(), decompress ? AudioClip::kDecompressOnLoad : AudioClip::kCompressedInMemory);
        EXPECT_EQ(clip->GetAudioDataSize(), wave.size());
        EXPECT_FALSE(clip->Is3D());
    }
}

TEST_F(AudioClipTest, StoredRecordIsTheCurrentLayout)
{
    AudioClip* clip = NewClip();
    // Three data bytes need one byte of padding, so the round trip also checks the alignment after
    // the array. The clip is not woken, so its stored bytes are still there to be written.
    const std::vector<uint8_t> stored = StoredClip({ 9, 8, 7 }, 1, FMOD_SOUND_TYPE_WAV, true, FMOD_SOUND_FORMAT_PCM16);
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*clip, stored));
    EXPECT_EQ(ObjectTransferTest::WriteObject<false>(*clip), stored);
    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*clip);
    EXPECT_EQ(tree.m_Version, 4);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name.c_str());
    // Order matters as much as the names, since it is the order of the stored bytes. The load type
    // is stored under the name m_Stream.
    EXPECT_EQ(names, (std::vector<std::string> { "m_Name", "m_Format", "m_Type", "m_3D", "m_UseHardware", "m_Stream", "m_AudioData" }));
}

TEST_F(AudioClipTest, GetDataClampsToTheClipAndWrapsPastItsEnd)
{
    // 100 stereo frames: left = frame, right = -frame.
    std::vector<int16_t> samples;
    for (int frame = 0; frame < 100; ++frame)
    {
        samples.push_back((int16_t)(frame * 100));
        samples.push_back((int16_t)(-frame * 100));
    }
    AudioClip* clip = PcmClip(samples, 2);
    {
        TestLogCapture log;
        // Room for the 150 frames asked for, so what lies beyond the clip's 100 frames can be
        // checked.
        std::vector<float> values(300, -9.0f);
        clip->GetData(values.data(), 150, 0);
        EXPECT_EQ(log.Count("Data longer than the AudioClip: clip. 100 sample(s) copied"), 1) << log.Text();
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(values[i], (float)samples[i] / 32768.0f) << i;
        // The request is cut to 100 frames, or 200 values, and the rest of the caller's buffer is
        // left as it was rather than filled with silence.
        EXPECT_EQ(values[200], -9.0f);
    }
    // From frame 50, the last 50 frames come from the start.
    const std::vector<float> wrapped = Data(*clip, 100, 50);
    EXPECT_EQ(wrapped[0], 5000.0f / 32768.0f);
    // Value 99 is the right channel of the 50th frame read, which is clip frame 50 + 49 = 99, the
    // last one. The next value is the left channel of frame 0.
    EXPECT_EQ(wrapped[99], -9900.0f / 32768.0f);
    EXPECT_EQ(wrapped[100], 0.0f);
    EXPECT_EQ(wrapped[102], 100.0f / 32768.0f);
}

TEST_F(AudioClipTest, SetDataStoresClampedSamples)
{
    AudioClip* clip = PcmClip(std::vector<int16_t>(8, 0), 1);
    const std::vector<float> values = { 0.5f, 1.0f, -1.0f, 2.0f, -3.0f, 0.25f };
    // Writes six of the eight frames; the last two must keep their silence.
    clip->SetData(values.data(), 6, 0);
    const std::vector<float> back = Data(*clip, 8);
    // +1.0 and beyond are the largest sample, not the most negative one.
    const float expected[] = { 16384, 32767, -32768, 32767, -32768, 8192, 0, 0 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(back[i], expected[i] / 32768.0f) << i;
    TestLogCapture log;
    std::vector<float> longer(10, 0.1f);
    // Ten frames from offset 0 overrun the eight-frame clip by two, and the message reports just
    // those.
    clip->SetData(longer.data(), 10, 0);
    EXPECT_EQ(log.Count("Data too long to fit the audioclip: clip. 2 sample(s) discarded"), 1) << log.Text();
}

TEST_F(AudioClipTest, UserSoundAsksTheKitForFloatFrames)
{
    AudioClip* clip = NewClip();
    // No script gives the stream a reader here: a sample is filled with silence at creation.
    EXPECT_TRUE(clip->CreateUserSound("generated", 44100, 2, 44100, false, false));
    // The length is in bytes: 44100 frames × 2 channels × 4 bytes a float = 352800.
    EXPECT_EQ(clip->GetExInfo().length, 352800u);
    EXPECT_EQ(clip->GetExInfo().numchannels, 2);
    EXPECT_EQ(clip->GetMode(), 0x400804Au | FMOD_OPENUSER);
    EXPECT_EQ(std::string(clip->GetName()), "generated");
    ASSERT_NE(clip->GetSound(), nullptr);
    EXPECT_EQ(clip->GetSampleCount(), 44100u);
    // A script-filled stream's first playback plays the sound made with it.
    AudioClip* stream = NewClip();
    ASSERT_TRUE(stream->CreateUserSound("stream", 44100, 1, 44100, false, true));
    // Kept to show that the first channel reuses this very sound. Making a second stream would
    // leave the first one idle and ask the script for data twice.
    FMOD::Sound* made = stream->GetSound();
    EXPECT_EQ(stream->GetCachedStreamCount(), 1u);
    FMOD::Channel* channel = stream->CreateChannel();
    ASSERT_NE(channel, nullptr);
    FMOD::Sound* played = nullptr;
    channel->getCurrentSound(&played);
    EXPECT_EQ(played, made);
    EXPECT_EQ(stream->GetCachedStreamCount(), 1u);
    // A sound the kit cannot make is answered false.
    AudioClip* refused = NewClip();
    // A sound with no channels cannot be made.
    EXPECT_FALSE(refused->CreateUserSound("none", 1000, 0, 44100, false, false));
    // 0x40000000 frames × 2 channels × 4 bytes is 2^33, which becomes 0 in a 32-bit length. The
    // request has to be refused, not made with the wrapped size.
    EXPECT_FALSE(refused->CreateUserSound("huge", 0x40000000u, 2, 44100, false, false));
    EXPECT_EQ(refused->GetSound(), nullptr);
}

TEST_F(AudioClipTest, OverlappingPlaysOfAStreamedClipEachHaveAStream)
{
    const std::vector<uint8_t> ogg = ReadFileBytes(std::string(kSoundTheme) + "bell.oga");
    AudioClip* clip = LoadedClip(ogg, AudioClip::kCompressedInMemory, FMOD_SOUND_TYPE_OGGVORBIS, false);
    ASSERT_EQ(clip->GetCachedStreamCount(), 1u);
    FMOD::Channel* first = clip->CreateChannel();
    FMOD::Channel* second = clip->CreateChannel();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A stream has one read position and cannot sound on two channels at once, so the second
    // overlapping play opens a second stream. The first play used the one made on waking.
    EXPECT_EQ(clip->GetCachedStreamCount(), 2u);
    FMOD::Sound* firstSound = nullptr;
    FMOD::Sound* secondSound = nullptr;
    first->getCurrentSound(&firstSound);
    second->getCurrentSound(&secondSound);
    EXPECT_NE(firstSound, secondSound);
    // Stopping both channels makes their streams free for reuse.
    first->stop();
    second->stop();
    FMOD::Channel* third = clip->CreateChannel();
    ASSERT_NE(third, nullptr);
    FMOD::Sound* thirdSound = nullptr;
    third->getCurrentSound(&thirdSound);
    // The search takes the first idle stream in the cache, so repeated plays do not make the cache
    // grow.
    EXPECT_EQ(thirdSound, firstSound);
    EXPECT_EQ(clip->GetCachedStreamCount(), 2u);
}

TEST_F(AudioClipTest, KitRestartRebuildsUserSoundsAndKeepsRecordedSamples)
{
    AudioClip* generated = NewClip();
    ASSERT_TRUE(generated->CreateUserSound("generated", 500, 1, 8000, false, false));
    // A recording's sound, made elsewhere and adopted by the clip.
    FMOD_CREATESOUNDEXINFO info;
    // The kit takes zero in a field as not given, so the whole structure is cleared before the
    // needed fields are set.
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    // In bytes: 100 mono frames of 16 bits.
    info.length = 200;
    info.numchannels = 1;
    info.defaultfrequency = 16000;
    info.format = FMOD_SOUND_FORMAT_PCM16;
    FMOD::Sound* recordingSound = m_Manager->CreateFMODSound(nullptr, info, FMOD_OPENUSER | FMOD_SOFTWARE | FMOD_2D);
    ASSERT_NE(recordingSound, nullptr);
    AudioClip* recorded = NewClip();
    ASSERT_TRUE(recorded->InitWSound(recordingSound));
    std::vector<float> values(100);
    // Steps of 1/64 are exactly 512 in 16-bit samples, and the range stays within -0.79 and 0.77.
    // The values thus survive storing without rounding and can be compared for equality after the
    // restart.
    for (int i = 0; i < 100; ++i)
        values[i] = (float)(i - 50) / 64.0f;
    recorded->SetData(values.data(), 100, 0);
    AudioClip* sample = PcmClip({ 10, 20, 30 }, 1);

    TestLogCapture log;
    // Each clip here comes back its own way: the generated one is created again from its
    // parameters, the recorded one has its samples saved and put back, and the decompressed one
    // needs its file.
    m_Manager->ReloadFMODSounds();
    // Only the decompressed sample below is read again from a file.
    EXPECT_EQ(log.Count("not stored on disk"), 1) << log.Text();
    ASSERT_NE(generated->GetSound(), nullptr);
    EXPECT_EQ(generated->GetSampleCount(), 500u);
    ASSERT_NE(recorded->GetSound(), nullptr);
    // Just the pointer values are compared. The old sound belonged to the kit before the restart
    // and must not be used any more.
    EXPECT_NE(recorded->GetSound(), recordingSound);
    EXPECT_EQ(recorded->GetFrequency(), 16000);
    EXPECT_EQ(Data(*recorded, 100), values);
    // A decompressed sample's bytes were freed: it is read again from its file, which this one has
    // none of.
    EXPECT_EQ(sample->GetSound(), nullptr);
}

TEST_F(AudioClipTest, ClipOfADataFileIsReadAgainFromItAfterAKitRestart)
{
    AudioClip* stored = NewClip();
    std::vector<int16_t> samples(4000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (int16_t)(i * 3);
    // This clip serves as the source for the data file. It is not woken, because waking would free
    // the bytes the builder has to write.
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*stored, StoredClip(MakeWav16(samples, 1, 22050), 0, FMOD_SOUND_TYPE_WAV, false)));
    const std::string pathText = m_Folder + "/clips.assets";
    DataFileBuilder builder;
    builder.AddObject(1, *stored);
    ASSERT_TRUE(builder.WriteToFile(pathText));
    const KorvaStr path(pathText.c_str());
    // Looking up the instance by path and file ID, then casting, loads the object through the
    // persistent manager. This links the clip to its file, which clips built by the other helpers
    // lack.
    AudioClip* read = dynamic_instanceID_cast<AudioClip*>(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 1));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetSound(), nullptr);
    EXPECT_EQ(read->GetAudioDataSize(), 0u);
    EXPECT_EQ(read->GetSampleCount(), 4000u);

    TestLogCapture log;
    m_Manager->ReloadFMODSounds();
    // No message at all is expected: the clip is found on disk, where the unstored sample of the
    // previous test logs that it is not.
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
    ASSERT_NE(read->GetSound(), nullptr);
    EXPECT_EQ(read->GetFrequency(), 22050);
    const std::vector<float> values = Data(*read, 4000);
    // The last sample, 3999 × 3 = 11997, shows that the data was read to its end and not just the
    // header.
    EXPECT_EQ(values[3999], 3999.0f * 3.0f / 32768.0f);
    // The object is unloaded before its stream is closed, and both before TearDown deletes the
    // folder with the file.
    UnloadObject(read);
    GetPersistentManager().UnloadStream(path);
}

// The functions under test are static and need no kit, so this is a plain test without the
// fixture.
TEST(AudioClipFormats, ExtensionsMapToKitTypes)
{
    struct Case
    {
        const char* extension;
        FMOD_SOUND_TYPE type;
        bool supported;
    };
    // Extensions are given without a dot and matched in any letter case, as "WAV" and "It" show.
    // Type and support are separate answers: mp3 and mp2 map to the MPEG type and yet count as
    // unsupported, while aiff is neither recognised nor supported.
    const Case cases[] = { { "ogg", FMOD_SOUND_TYPE_OGGVORBIS, true }, { "WAV", FMOD_SOUND_TYPE_WAV, true }, { "It", FMOD_SOUND_TYPE_IT, true },
        { "xm", FMOD_SOUND_TYPE_XM, true }, { "s3m", FMOD_SOUND_TYPE_S3M, true }, { "mod", FMOD_SOUND_TYPE_MOD, true },
        { "mp3", FMOD_SOUND_TYPE_MPEG, false }, { "mp2", FMOD_SOUND_TYPE_MPEG, false }, { "aiff", FMOD_SOUND_TYPE_UNKNOWN, false }, { "", FMOD_SOUND_TYPE_UNKNOWN, false } };
    for (const Case& test : cases)
    {
        EXPECT_EQ(AudioClip::GetFormatFromExtension(test.extension), test.type) << test.extension;
        EXPECT_EQ(AudioClip::IsFormatSupportedByPlatform(test.extension), test.supported) << test.extension;
    }
}
