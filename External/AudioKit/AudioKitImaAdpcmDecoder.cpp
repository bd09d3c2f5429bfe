// The IMA ADPCM of WAV files (format tag 0x11), decoded to 16-bit samples. The data is blocks of
// the format's block-align bytes: per channel a four-byte header (the block's first sample, the
// step index, a reserved byte), then the channels' codes in turns of four bytes (eight samples
// each), the low nibble of a byte first. A block whose bytes have not all arrived waits; the last
// block of a file may be short and gives the samples it holds.
#include "External/AudioKit/AudioKitDecoder.h"

#include <algorithm>
#include <cstring>

#include "External/AudioKit/AudioKitFile.h"
#include "External/AudioKit/AudioKitMemory.h"

namespace
{
const int kImaIndexChange[16] = { -1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8 };
const int kImaLastIndex = 88;
const int kImaSteps[kImaLastIndex + 1] = { 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88,
    97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282,
    1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767 };

struct ImaChannel
{
    int predictor = 0;
    int index = 0;

    // The difference is built from the code's bits by shifts, as the IMA's reference decoder
    // does, which rounds differently from multiplying by the code.
    int16_t Next(int code)
    {
        const int step = kImaSteps[index];
        int difference = step >> 3;
        if ((code & 4) != 0)
            difference += step;
        if ((code & 2) != 0)
            difference += step >> 1;
        if ((code & 1) != 0)
            difference += step >> 2;
        predictor = std::clamp((code & 8) != 0 ? predictor - difference : predictor + difference, -32768, 32767);
        index = std::clamp(index + kImaIndexChange[code], 0, kImaLastIndex);
        return (int16_t)predictor;
    }
};

// A block's headers, and one turn of codes, are four bytes per channel.
uint32_t ImaHeaderBytes(int channels)
{
    return 4u * (uint32_t)channels;
}

uint32_t ImaTurnBytes(int channels)
{
    return 4u * (uint32_t)channels;
}

// The samples per channel that this many bytes of a block hold: the header's sample, and eight
// for each whole turn.
uint32_t ImaSamplesIn(uint32_t blockBytes, int channels)
{
    if (blockBytes < ImaHeaderBytes(channels))
        return 0;
    return 1 + (blockBytes - ImaHeaderBytes(channels)) / ImaTurnBytes(channels) * 8;
}

class ImaAdpcmDecoder : public AudioKit::Decoder
{
public:
    ImaAdpcmDecoder(AudioKit::SoundFile& file, uint32_t dataBytes, uint32_t blockAlign, uint32_t samplesPerBlock)
        : m_File(file), m_DataOffset(file.Tell()), m_DataBytes(dataBytes), m_BlockAlign(blockAlign), m_SamplesPerBlock(samplesPerBlock) {}
    ~ImaAdpcmDecoder() override
    {
        AudioKit::Free(m_Block);
        AudioKit::Free(m_Samples);
    }

    bool Start(const AudioKit::DecodedFormat& format)
    {
        m_Format = format;
        m_Block = static_cast<uint8_t*>(AudioKit::Allocate(m_BlockAlign));
        m_Samples = static_cast<int16_t*>(AudioKit::Allocate((size_t)m_SamplesPerBlock * (size_t)format.channels * sizeof(int16_t)));
        return m_Block != nullptr && m_Samples != nullptr;
    }

    FMOD_RESULT Read(void* out, uint32_t frames, uint32_t& framesRead) override
    {
        framesRead = 0;
        int16_t* samples = static_cast<int16_t*>(out);
        const size_t channels = (size_t)m_Format.channels;
        while (framesRead < frames)
        {
            if (m_Next == m_Decoded)
            {
                const FMOD_RESULT result = LoadBlock();
                if (result != FMOD_OK)
                    return result;
                if (m_Decoded == 0)
                    break;
            }
            const uint32_t count = std::min(frames - framesRead, m_Decoded - m_Next);
            memcpy(samples + framesRead * channels, m_Samples + m_Next * channels, count * channels * sizeof(int16_t));
            m_Next += count;
            framesRead += count;
        }
        return FMOD_OK;
    }

    FMOD_RESULT Seek(uint64_t frame) override
    {
        frame = std::min(frame, m_Format.lengthFrames);
        const uint64_t block = frame / m_SamplesPerBlock;
        const uint64_t byte = std::min<uint64_t>(block * m_BlockAlign, m_DataBytes);
        if (m_DataOffset + byte > 0xFFFFFFFFu)
            return FMOD_ERR_INVALID_POSITION;
        const FMOD_RESULT result = m_File.Seek((uint32_t)(m_DataOffset + byte));
        if (result != FMOD_OK)
            return result;
        m_Consumed = (uint32_t)byte;
        m_BlockIndex = block;
        m_BlockFill = 0;
        m_Next = m_Decoded = 0;
        m_Skip = (uint32_t)(frame - block * m_SamplesPerBlock);
        return FMOD_OK;
    }

private:
    // Reads the next block (what is left of it when the last read stopped short) and decodes it;
    // m_Decoded 0 is the end of the sound.
    FMOD_RESULT LoadBlock()
    {
        m_Next = m_Decoded = 0;
        uint32_t blockBytes = std::min(m_BlockAlign, m_DataBytes - m_Consumed);
        if (blockBytes == 0)
            return FMOD_OK;
        if (blockBytes > m_BlockFill)
        {
            uint32_t got = 0;
            const FMOD_RESULT result = m_File.Read(m_Block + m_BlockFill, blockBytes - m_BlockFill, got);
            m_BlockFill += got;
            if (m_BlockFill < blockBytes)
            {
                if (result == FMOD_ERR_NOTREADY)
                    return FMOD_ERR_NOTREADY;
                // Fewer bytes than the header promised: the file is cut short, and the sound ends
                // with what this block holds.
                blockBytes = m_BlockFill;
                m_DataBytes = m_Consumed + m_BlockFill;
            }
        }
        m_Consumed += blockBytes;
        m_BlockFill = 0;
        const uint64_t blockStart = m_BlockIndex * m_SamplesPerBlock;
        ++m_BlockIndex;
        const uint64_t left = m_Format.lengthFrames > blockStart ? m_Format.lengthFrames - blockStart : 0;
        const uint32_t count = (uint32_t)std::min<uint64_t>(std::min(ImaSamplesIn(blockBytes, m_Format.channels), m_SamplesPerBlock), left);
        if (count == 0)
            return FMOD_OK;
        DecodeBlock(count);
        m_Decoded = count;
        m_Next = std::min(m_Skip, count);
        m_Skip = 0;
        return FMOD_OK;
    }

    void DecodeBlock(uint32_t count)
    {
        const int channels = m_Format.channels;
        for (int c = 0; c < channels; ++c)
        {
            const uint8_t* header = m_Block + 4 * c;
            ImaChannel state;
            state.predictor = (int16_t)(header[0] | (header[1] << 8));
            // A damaged index is held to the table rather than read past it.
            state.index = std::min<int>(header[2], kImaLastIndex);
            int16_t* out = m_Samples + c;
            out[0] = (int16_t)state.predictor;
            const uint8_t* codes = m_Block + ImaHeaderBytes(channels) + 4 * c;
            for (uint32_t sample = 1; sample < count; ++sample)
            {
                const uint32_t inTurn = (sample - 1) % 8;
                const uint32_t turn = (sample - 1) / 8;
                const uint8_t byte = codes[turn * ImaTurnBytes(channels) + inTurn / 2];
                out[(size_t)sample * channels] = state.Next((inTurn & 1) != 0 ? byte >> 4 : byte & 0x0F);
            }
        }
    }

    AudioKit::SoundFile& m_File;
    const uint32_t m_DataOffset;
    uint32_t m_DataBytes;
    const uint32_t m_BlockAlign;
    const uint32_t m_SamplesPerBlock;
    uint8_t* m_Block = nullptr;
    int16_t* m_Samples = nullptr;
    // Bytes of the data read into whole blocks, and of the block being read.
    uint32_t m_Consumed = 0;
    uint32_t m_BlockFill = 0;
    uint64_t m_BlockIndex = 0;
    // Frames of m_Samples decoded and handed out; frames of the next block a seek skips.
    uint32_t m_Decoded = 0;
    uint32_t m_Next = 0;
    uint32_t m_Skip = 0;
};
}

namespace AudioKit
{
FMOD_RESULT OpenImaAdpcmDecoder(SoundFile& file, const DecodedFormat& stored, uint32_t dataBytes, uint32_t blockAlign, uint32_t samplesPerBlock,
    uint64_t factFrames, Decoder*& decoder)
{
    decoder = nullptr;
    const int channels = stored.channels;
    // Whole turns of four bytes per channel after the headers.
    if (stored.bits != 4 || blockAlign <= ImaHeaderBytes(channels) || (blockAlign - ImaHeaderBytes(channels)) % ImaTurnBytes(channels) != 0)
        return FMOD_ERR_FORMAT;
    const uint32_t blockSamples = ImaSamplesIn(blockAlign, channels);
    // A format that does not say how many samples a block holds holds all it can.
    if (samplesPerBlock == 0)
        samplesPerBlock = blockSamples;
    if (samplesPerBlock > blockSamples)
        return FMOD_ERR_FORMAT;
    DecodedFormat format = stored;
    format.format = FMOD_SOUND_FORMAT_PCM16;
    format.bits = 16;
    const uint64_t wholeBlocks = dataBytes / blockAlign;
    format.lengthFrames = wholeBlocks * samplesPerBlock + std::min(ImaSamplesIn(dataBytes % blockAlign, channels), samplesPerBlock);
    // The last block is padded to its size; the fact chunk tells the frames the file holds.
    if (factFrames != kUnknownLength)
        format.lengthFrames = std::min(format.lengthFrames, factFrames);
    ImaAdpcmDecoder* ima = New<ImaAdpcmDecoder>(file, dataBytes, blockAlign, samplesPerBlock);
    if (ima == nullptr)
        return FMOD_ERR_MEMORY;
    if (!ima->Start(format))
    {
        Delete(ima);
        return FMOD_ERR_MEMORY;
    }
    decoder = ima;
    return FMOD_OK;
}
}
