// The kit's own decoder of uncompressed sample data: RIFF WAVE (8, 16, 24 and 32-bit integer,
// 32-bit float and G.711 A-law and µ-law, plain or extensible; its IMA ADPCM goes to that
// decoder), AIFF and AIFF-C (big-endian, "sowt" little-endian and "fl32" float), and raw data
// described by the creation record. Every chunk size is checked against the bytes that remain
// before it is used; the sample data is cut to what the file holds.
#include "External/AudioKit/AudioKitDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "External/AudioKit/AudioKitFile.h"
#include "External/AudioKit/AudioKitMemory.h"

namespace
{
uint16_t PcmReadLE16(const uint8_t* bytes) { return (uint16_t)(bytes[0] | (bytes[1] << 8)); }
uint32_t PcmReadLE32(const uint8_t* bytes) { return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) | ((uint32_t)bytes[3] << 24); }
uint16_t PcmReadBE16(const uint8_t* bytes) { return (uint16_t)((bytes[0] << 8) | bytes[1]); }
uint32_t PcmReadBE32(const uint8_t* bytes) { return ((uint32_t)bytes[0] << 24) | ((uint32_t)bytes[1] << 16) | ((uint32_t)bytes[2] << 8) | (uint32_t)bytes[3]; }

const int kPcmMaxFrequency = 768000;
const uint32_t kPcmMaxHeaderChunk = 4096;

// How stored samples become the kit's little-endian signed form.
enum PcmConversion
{
    kPcmAsStored,
    kPcmUnsigned8,
    kPcmSwapBytes,
    // One byte stored, two decoded.
    kPcmALaw,
    kPcmMuLaw
};

bool PcmExpands(PcmConversion conversion)
{
    return conversion == kPcmALaw || conversion == kPcmMuLaw;
}

class PcmDecoder : public AudioKit::Decoder
{
public:
    PcmDecoder(AudioKit::SoundFile& file, uint32_t dataOffset, uint32_t dataBytes, PcmConversion conversion)
        : m_File(file), m_DataOffset(dataOffset), m_DataBytes(dataBytes), m_Conversion(conversion) {}

    void SetFormat(const AudioKit::DecodedFormat& format)
    {
        m_Format = format;
        m_StoredFrameBytes = PcmExpands(m_Conversion) ? (uint32_t)format.channels : FrameBytes();
        m_Format.lengthFrames = m_DataBytes / m_StoredFrameBytes;
        m_DataBytes = (uint32_t)(m_Format.lengthFrames * m_StoredFrameBytes);
    }

    FMOD_RESULT Read(void* out, uint32_t frames, uint32_t& framesRead) override
    {
        framesRead = 0;
        const uint32_t frameBytes = m_StoredFrameBytes;
        const uint32_t remaining = m_DataBytes - m_Consumed;
        const uint64_t wanted = std::min<uint64_t>((uint64_t)frames * frameBytes, remaining);
        // Samples that widen as they are decoded are read into the end of the buffer, so that
        // decoding them front to back overwrites none not yet decoded.
        const size_t storedAt = PcmExpands(m_Conversion) ? (size_t)frames * FrameBytes() - (size_t)wanted : 0;
        uint8_t* bytes = static_cast<uint8_t*>(out) + storedAt;
        // A frame split by bytes that have not arrived yet waits in m_Carry.
        uint32_t have = m_CarryBytes;
        memcpy(bytes, m_Carry, m_CarryBytes);
        m_CarryBytes = 0;
        FMOD_RESULT result = FMOD_OK;
        if (wanted > have)
        {
            uint32_t got = 0;
            result = m_File.Read(bytes + have, (uint32_t)wanted - have, got);
            have += got;
            if (result == FMOD_ERR_FILE_EOF)
                result = FMOD_OK;
        }
        const uint32_t whole = have / frameBytes * frameBytes;
        m_CarryBytes = have - whole;
        memcpy(m_Carry, bytes + whole, m_CarryBytes);
        m_Consumed += whole;
        Convert(bytes, whole, out);
        framesRead = whole / frameBytes;
        if (result != FMOD_OK)
            return result;
        // Fewer bytes than the header promised: the file is cut short, and the sound ends here,
        // without the part of a frame it ends in.
        if (have < wanted)
        {
            m_DataBytes = m_Consumed;
            m_CarryBytes = 0;
        }
        return FMOD_OK;
    }

    FMOD_RESULT Seek(uint64_t frame) override
    {
        const uint64_t byte = std::min<uint64_t>(frame * m_StoredFrameBytes, m_DataBytes);
        const FMOD_RESULT result = m_File.Seek(m_DataOffset + (uint32_t)byte);
        if (result != FMOD_OK)
            return result;
        m_Consumed = (uint32_t)byte;
        m_CarryBytes = 0;
        return FMOD_OK;
    }

private:
    void Convert(uint8_t* bytes, uint32_t count, void* out) const
    {
        if (PcmExpands(m_Conversion))
            AudioKit::ExpandG711(m_Conversion == kPcmALaw ? AudioKit::kG711ALaw : AudioKit::kG711MuLaw, bytes, static_cast<int16_t*>(out), count);
        else if (m_Conversion == kPcmUnsigned8)
        {
            for (uint32_t i = 0; i < count; ++i)
                bytes[i] ^= 0x80;
        }
        else if (m_Conversion == kPcmSwapBytes)
        {
            const int width = AudioKit::BytesPerSample(m_Format.format);
            for (uint32_t i = 0; i + width <= count; i += width)
                std::reverse(bytes + i, bytes + i + width);
        }
    }

    AudioKit::SoundFile& m_File;
    uint32_t m_DataOffset;
    uint32_t m_DataBytes;
    uint32_t m_Consumed = 0;
    PcmConversion m_Conversion;
    uint32_t m_StoredFrameBytes = 0;
    uint8_t m_Carry[AudioKit::kMaxSoundChannels * 4];
    uint32_t m_CarryBytes = 0;
};

// Reads exactly size bytes of a header; a source that ends first is a bad file, one whose bytes
// have not arrived yet is not ready.
FMOD_RESULT PcmReadHeader(AudioKit::SoundFile& file, void* buffer, uint32_t size)
{
    uint32_t got = 0;
    const FMOD_RESULT result = file.Read(buffer, size, got);
    if (got == size)
        return FMOD_OK;
    return result == FMOD_ERR_NOTREADY ? FMOD_ERR_NOTREADY : FMOD_ERR_FORMAT;
}

FMOD_RESULT PcmSkip(AudioKit::SoundFile& file, uint32_t size)
{
    if (file.IsSeekable())
        return file.Seek(file.Tell() + size) == FMOD_OK ? FMOD_OK : FMOD_ERR_FORMAT;
    uint8_t scratch[256];
    while (size > 0)
    {
        const uint32_t step = std::min<uint32_t>(size, sizeof(scratch));
        const FMOD_RESULT result = PcmReadHeader(file, scratch, step);
        if (result != FMOD_OK)
            return result;
        size -= step;
    }
    return FMOD_OK;
}

// A source that cannot seek is a download still arriving, whose size is an estimate that may
// fall short by a few bytes: its chunks are bounded by the bytes that do arrive.
uint32_t PcmRemaining(const AudioKit::SoundFile& file)
{
    if (!file.IsSeekable())
        return 0xFFFFFFFFu - file.Tell();
    return file.Tell() < file.Size() ? file.Size() - file.Tell() : 0;
}

FMOD_SOUND_FORMAT PcmIntegerFormat(int bits)
{
    switch (bits)
    {
    case 8: return FMOD_SOUND_FORMAT_PCM8;
    case 16: return FMOD_SOUND_FORMAT_PCM16;
    case 24: return FMOD_SOUND_FORMAT_PCM24;
    case 32: return FMOD_SOUND_FORMAT_PCM32;
    default: return FMOD_SOUND_FORMAT_NONE;
    }
}

bool PcmValidLayout(int channels, int frequency)
{
    return channels >= 1 && channels <= AudioKit::kMaxSoundChannels && frequency >= 1 && frequency <= kPcmMaxFrequency;
}

FMOD_RESULT FinishPcmDecoder(AudioKit::SoundFile& file, AudioKit::DecodedFormat format, uint32_t dataBytes, PcmConversion conversion, AudioKit::Decoder*& decoder)
{
    PcmDecoder* pcm = AudioKit::New<PcmDecoder>(file, file.Tell(), dataBytes, conversion);
    if (pcm == nullptr)
        return FMOD_ERR_MEMORY;
    pcm->SetFormat(format);
    decoder = pcm;
    return FMOD_OK;
}

// Reads a chunk of header fields of `size` bytes (at least `minimum`, at most what `fields`
// holds) and steps over its pad byte.
FMOD_RESULT PcmReadFieldChunk(AudioKit::SoundFile& file, uint32_t size, uint32_t minimum, uint8_t* fields)
{
    if (size < minimum || size > kPcmMaxHeaderChunk || size > PcmRemaining(file))
        return FMOD_ERR_FORMAT;
    const FMOD_RESULT result = PcmReadHeader(file, fields, size);
    if (result != FMOD_OK)
        return result;
    if ((size & 1) != 0 && PcmSkip(file, 1) != FMOD_OK)
        return FMOD_ERR_FORMAT;
    return FMOD_OK;
}

// Steps over a chunk the decoder does not read, with its pad byte.
FMOD_RESULT PcmSkipChunk(AudioKit::SoundFile& file, uint32_t size)
{
    const uint64_t skip = (uint64_t)size + (size & 1);
    if (skip > PcmRemaining(file))
        return FMOD_ERR_FORMAT;
    return PcmSkip(file, (uint32_t)skip);
}

const uint16_t kWavePcm = 1;
const uint16_t kWaveFloat = 3;
const uint16_t kWaveALaw = 6;
const uint16_t kWaveMuLaw = 7;
const uint16_t kWaveImaAdpcm = 0x11;
const uint16_t kWaveExtensible = 0xFFFE;

FMOD_RESULT OpenWave(AudioKit::SoundFile& file, AudioKit::Decoder*& decoder)
{
    uint8_t header[12];
    FMOD_RESULT result = PcmReadHeader(file, header, sizeof(header));
    if (result != FMOD_OK)
        return result;
    if (memcmp(header, "RIFF", 4) != 0 || memcmp(header + 8, "WAVE", 4) != 0)
        return FMOD_ERR_FORMAT;
    AudioKit::DecodedFormat format;
    format.type = FMOD_SOUND_TYPE_WAV;
    PcmConversion conversion = kPcmAsStored;
    bool haveFormat = false;
    uint16_t tag = 0;
    uint32_t blockAlign = 0;
    uint32_t samplesPerBlock = 0;
    uint64_t factFrames = AudioKit::kUnknownLength;
    for (;;)
    {
        uint8_t chunk[8];
        result = PcmReadHeader(file, chunk, sizeof(chunk));
        if (result != FMOD_OK)
            return result;
        const uint32_t size = PcmReadLE32(chunk + 4);
        if (memcmp(chunk, "fmt ", 4) == 0)
        {
            uint8_t fields[kPcmMaxHeaderChunk];
            result = PcmReadFieldChunk(file, size, 16, fields);
            if (result != FMOD_OK)
                return result;
            tag = PcmReadLE16(fields);
            const int channels = PcmReadLE16(fields + 2);
            const uint32_t frequency = PcmReadLE32(fields + 4);
            blockAlign = PcmReadLE16(fields + 12);
            const int bits = PcmReadLE16(fields + 14);
            // The extensible form names its encoding in the first two bytes of its sub-format.
            if (tag == kWaveExtensible)
            {
                if (size < 40)
                    return FMOD_ERR_FORMAT;
                tag = PcmReadLE16(fields + 24);
            }
            // IMA ADPCM's extra field after its size: the samples of a block.
            samplesPerBlock = tag == kWaveImaAdpcm && size >= 20 ? PcmReadLE16(fields + 18) : 0;
            if (frequency > (uint32_t)kPcmMaxFrequency || !PcmValidLayout(channels, (int)frequency))
                return FMOD_ERR_FORMAT;
            format.channels = channels;
            format.frequency = (int)frequency;
            format.bits = bits;
            if (tag == kWavePcm)
            {
                format.format = PcmIntegerFormat(bits);
                // Stored 8-bit WAV samples are unsigned.
                conversion = bits == 8 ? kPcmUnsigned8 : kPcmAsStored;
            }
            else if (tag == kWaveFloat && bits == 32)
                format.format = FMOD_SOUND_FORMAT_PCMFLOAT;
            else if ((tag == kWaveALaw || tag == kWaveMuLaw) && bits == 8)
            {
                format.format = FMOD_SOUND_FORMAT_PCM16;
                format.bits = 16;
                conversion = tag == kWaveALaw ? kPcmALaw : kPcmMuLaw;
            }
            // The ADPCM decoder checks its own layout.
            else if (tag == kWaveImaAdpcm)
                format.format = FMOD_SOUND_FORMAT_PCM16;
            else
                return FMOD_ERR_FORMAT;
            if (format.format == FMOD_SOUND_FORMAT_NONE)
                return FMOD_ERR_FORMAT;
            haveFormat = true;
        }
        else if (memcmp(chunk, "fact", 4) == 0 && size >= 4 && size <= kPcmMaxHeaderChunk)
        {
            uint8_t fields[kPcmMaxHeaderChunk];
            result = PcmReadFieldChunk(file, size, 4, fields);
            if (result != FMOD_OK)
                return result;
            factFrames = PcmReadLE32(fields);
        }
        else if (memcmp(chunk, "data", 4) == 0)
        {
            if (!haveFormat)
                return FMOD_ERR_FORMAT;
            // Data cut short by the end of the file plays what is there.
            const uint32_t dataBytes = std::min(size, PcmRemaining(file));
            if (tag == kWaveImaAdpcm)
                return AudioKit::OpenImaAdpcmDecoder(file, format, dataBytes, blockAlign, samplesPerBlock, factFrames, decoder);
            return FinishPcmDecoder(file, format, dataBytes, conversion, decoder);
        }
        else
        {
            result = PcmSkipChunk(file, size);
            if (result != FMOD_OK)
                return result;
        }
    }
}

// The 80-bit extended float of AIFF sample rates; 0 for values outside 1 .. 2^31.
double PcmExtendedToDouble(const uint8_t* bytes)
{
    const int exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa = (mantissa << 8) | bytes[2 + i];
    if ((bytes[0] & 0x80) != 0 || exponent < 16383 || exponent > 16383 + 31)
        return 0.0;
    return std::ldexp((double)mantissa, exponent - 16383 - 63);
}

FMOD_RESULT OpenAiff(AudioKit::SoundFile& file, AudioKit::Decoder*& decoder)
{
    uint8_t header[12];
    FMOD_RESULT result = PcmReadHeader(file, header, sizeof(header));
    if (result != FMOD_OK)
        return result;
    const bool compressedForm = memcmp(header + 8, "AIFC", 4) == 0;
    if (memcmp(header, "FORM", 4) != 0 || (!compressedForm && memcmp(header + 8, "AIFF", 4) != 0))
        return FMOD_ERR_FORMAT;
    AudioKit::DecodedFormat format;
    format.type = FMOD_SOUND_TYPE_AIFF;
    PcmConversion conversion = kPcmSwapBytes;
    uint32_t frames = 0;
    bool haveFormat = false;
    for (;;)
    {
        uint8_t chunk[8];
        result = PcmReadHeader(file, chunk, sizeof(chunk));
        if (result != FMOD_OK)
            return result;
        const uint32_t size = PcmReadBE32(chunk + 4);
        if (memcmp(chunk, "COMM", 4) == 0)
        {
            uint8_t fields[kPcmMaxHeaderChunk];
            result = PcmReadFieldChunk(file, size, compressedForm ? 22 : 18, fields);
            if (result != FMOD_OK)
                return result;
            const int channels = PcmReadBE16(fields);
            frames = PcmReadBE32(fields + 2);
            const int bits = PcmReadBE16(fields + 6);
            const double frequency = PcmExtendedToDouble(fields + 8);
            if (!(frequency >= 1.0 && frequency <= kPcmMaxFrequency) || !PcmValidLayout(channels, (int)frequency))
                return FMOD_ERR_FORMAT;
            // Sample sizes that are not whole bytes are stored in the next whole byte, left-aligned.
            const int storedBits = (bits + 7) / 8 * 8;
            format.format = PcmIntegerFormat(storedBits);
            conversion = storedBits == 8 ? kPcmAsStored : kPcmSwapBytes;
            if (compressedForm)
            {
                const uint8_t* compression = fields + 18;
                if (memcmp(compression, "sowt", 4) == 0)
                    conversion = kPcmAsStored;
                else if (memcmp(compression, "fl32", 4) == 0 || memcmp(compression, "FL32", 4) == 0)
                {
                    format.format = FMOD_SOUND_FORMAT_PCMFLOAT;
                    conversion = kPcmSwapBytes;
                }
                else if (memcmp(compression, "NONE", 4) != 0)
                    return FMOD_ERR_FORMAT;
            }
            if (format.format == FMOD_SOUND_FORMAT_NONE)
                return FMOD_ERR_FORMAT;
            format.channels = channels;
            format.frequency = (int)frequency;
            format.bits = AudioKit::BytesPerSample(format.format) * 8;
            haveFormat = true;
        }
        else if (memcmp(chunk, "SSND", 4) == 0)
        {
            if (!haveFormat || size < 8 || size > PcmRemaining(file))
                return FMOD_ERR_FORMAT;
            uint8_t fields[8];
            result = PcmReadHeader(file, fields, sizeof(fields));
            if (result != FMOD_OK)
                return result;
            const uint32_t offset = PcmReadBE32(fields);
            if (offset > size - 8)
                return FMOD_ERR_FORMAT;
            result = PcmSkip(file, offset);
            if (result != FMOD_OK)
                return result;
            const uint64_t frameBytes = (uint64_t)AudioKit::BytesPerSample(format.format) * format.channels;
            const uint64_t dataBytes = std::min<uint64_t>(size - 8 - offset, (uint64_t)frames * frameBytes);
            return FinishPcmDecoder(file, format, (uint32_t)dataBytes, conversion, decoder);
        }
        else
        {
            result = PcmSkipChunk(file, size);
            if (result != FMOD_OK)
                return result;
        }
    }
}

FMOD_RESULT OpenRaw(AudioKit::SoundFile& file, const FMOD_CREATESOUNDEXINFO* info, AudioKit::Decoder*& decoder)
{
    if (info == nullptr || !PcmValidLayout(info->numchannels, info->defaultfrequency) || AudioKit::BytesPerSample(info->format) == 0)
        return FMOD_ERR_FORMAT;
    AudioKit::DecodedFormat format;
    format.type = FMOD_SOUND_TYPE_RAW;
    format.format = info->format;
    format.channels = info->numchannels;
    format.frequency = info->defaultfrequency;
    format.bits = AudioKit::BytesPerSample(info->format) * 8;
    // Raw data has no header to tell its length: it is as long as its source says.
    const uint32_t stated = file.Tell() < file.Size() ? file.Size() - file.Tell() : 0;
    return FinishPcmDecoder(file, format, stated, kPcmAsStored, decoder);
}
}

namespace AudioKit
{
FMOD_RESULT OpenPcmDecoder(SoundFile& file, FMOD_SOUND_TYPE type, const FMOD_CREATESOUNDEXINFO* info, Decoder*& decoder)
{
    decoder = nullptr;
    switch (type)
    {
    case FMOD_SOUND_TYPE_WAV: return OpenWave(file, decoder);
    case FMOD_SOUND_TYPE_AIFF: return OpenAiff(file, decoder);
    case FMOD_SOUND_TYPE_RAW: return OpenRaw(file, info, decoder);
    default: return FMOD_ERR_FORMAT;
    }
}
}
