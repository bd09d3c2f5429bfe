// The non-real-time WAV writer: each System::update mixes one block and appends it to the file
// named by the init's driver data, in the software format (8-bit unsigned, 16, 24 or 32-bit
// integer, or float). The header's sizes are brought up to date after every block, so the file
// is whole at any time.
#include "External/AudioKit/AudioKitInternal.h"

#include <cstdio>
#include <cstring>

namespace
{
// Shifting the bytes out keeps the file little-endian on any host: 0x1234 is stored as 34 12.
void WavPut16(uint8_t* at, uint16_t value)
{
    at[0] = (uint8_t)value;
    at[1] = (uint8_t)(value >> 8);
}

void WavPut32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (uint8_t)(value >> (8 * i));
}

// Init opens the file and writes a header for zero data, Write appends blocks, and Close finishes.
// Header and samples share one file position, so each write seeks first.
class WavWriterOutput : public AudioKit::Output
{
public:
    ~WavWriterOutput() override { Close(); }

    FMOD_RESULT GetNumDrivers(int& count) override
    {
        count = 1;
        return FMOD_OK;
    }

    FMOD_RESULT GetDriverInfo(int, char* name, int length) override
    {
        AudioKit::CopyName("WAV writer", name, length);
        return FMOD_OK;
    }

    FMOD_RESULT GetDriverCaps(int, FMOD_CAPS& caps, int& rate, FMOD_SPEAKERMODE& mode) override
    {
        caps = FMOD_CAPS_OUTPUT_MULTICHANNEL | FMOD_CAPS_OUTPUT_FORMAT_PCM8 | FMOD_CAPS_OUTPUT_FORMAT_PCM16 | FMOD_CAPS_OUTPUT_FORMAT_PCM24
            | FMOD_CAPS_OUTPUT_FORMAT_PCM32 | FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT;
        rate = 48000;
        mode = FMOD_SPEAKERMODE_STEREO;
        return FMOD_OK;
    }

    FMOD_RESULT Init(int, FMOD_INITFLAGS, int rate, int channels, FMOD_SOUND_FORMAT format, unsigned int blockFrames, int, void* extraDriverData) override
    {
        const char* path = static_cast<const char*>(extraDriverData);
        if (path == nullptr || path[0] == 0)
            return FMOD_ERR_INVALID_PARAM;
        // Mode "wb" empties a file that already exists at this path.
        m_File = fopen(path, "wb");
        if (m_File == nullptr)
            return FMOD_ERR_FILE_NOTFOUND;
        // These fields must be set before WriteHeader, which builds the header from them.
        m_Format = format;
        m_Channels = channels;
        m_Rate = rate;
        m_DataBytes = 0;
        // Sized in floats for four bytes a sample, the widest format: 1024 stereo frames need 2048
        // floats. Write must therefore not be given more than blockFrames frames.
        if (!m_Block.Resize(((size_t)blockFrames * channels * 4 + 3) / 4))
            return FMOD_ERR_MEMORY;
        return WriteHeader() ? FMOD_OK : FMOD_ERR_FILE_BAD;
    }

    void Close() override
    {
        if (m_File == nullptr)
            return;
        WriteHeader();
        fclose(m_File);
        // Cleared so that a second Close, such as the destructor's, does nothing.
        m_File = nullptr;
    }

    bool IsRealTime() const override { return false; }
    int BlocksWanted() override { return 1; }

    void Write(const float* block, unsigned int frames) override
    {
        if (m_File == nullptr)
            return;
        const size_t samples = (size_t)frames * m_Channels;
        const int width = AudioKit::BytesPerSample(m_Format);
        uint8_t* bytes = reinterpret_cast<uint8_t*>(m_Block.Data());
        // An 8-bit result comes out signed and has its top bit flipped below, so silence goes from
        // 0 to 0x80.
        AudioKit::ConvertFromFloat(block, m_Format, bytes, samples);
        // WAV keeps 8-bit samples unsigned.
        if (m_Format == FMOD_SOUND_FORMAT_PCM8)
            for (size_t i = 0; i < samples; ++i)
                bytes[i] ^= 0x80;
        const size_t size = samples * width;
        // Header and data together must fit the 32-bit size fields; a block that would pass the
        // limit is dropped and the file keeps its last size.
        if (m_DataBytes + size > 0xFFFFFFFFull - 44)
            return;
        // The count grows only after a full write, so the next block overwrites a partial one.
        if (fseek(m_File, 44 + (long)m_DataBytes, SEEK_SET) == 0 && fwrite(bytes, 1, size, m_File) == size)
            m_DataBytes += size;
        WriteHeader();
    }

private:
    bool WriteHeader()
    {
        const int width = AudioKit::BytesPerSample(m_Format);
        uint8_t header[44];
        memcpy(header, "RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
        WavPut32(header + 4, (uint32_t)(36 + m_DataBytes));
        memcpy(header + 8, "WAVEfmt ", 8);
        WavPut32(header + 16, 16);
        // Format tag 3 is IEEE float, 1 is integer PCM.
        WavPut16(header + 20, m_Format == FMOD_SOUND_FORMAT_PCMFLOAT ? 3 : 1);
        WavPut16(header + 22, (uint16_t)m_Channels);
        WavPut32(header + 24, (uint32_t)m_Rate);
        // Bytes per second: 48000 Hz, 2 channels and 2 bytes give 192000.
        WavPut32(header + 28, (uint32_t)(m_Rate * m_Channels * width));
        WavPut16(header + 32, (uint16_t)(m_Channels * width));
        WavPut16(header + 34, (uint16_t)(width * 8));
        memcpy(header + 36, "data", 4);
        WavPut32(header + 40, (uint32_t)m_DataBytes);
        // The position is left just past the header, which is why Write seeks to the end of the
        // data every time.
        return fseek(m_File, 0, SEEK_SET) == 0 && fwrite(header, 1, sizeof(header), m_File) == sizeof(header) && fflush(m_File) == 0;
    }

    FILE* m_File = nullptr;
    FMOD_SOUND_FORMAT m_Format = FMOD_SOUND_FORMAT_PCM16;
    int m_Channels = 2;
    int m_Rate = 48000;
    // Kept in 64 bits so that the limit check in Write cannot wrap.
    uint64_t m_DataBytes = 0;
    AudioKit::FloatBuffer m_Block;
};
}

namespace AudioKit
{
Output* CreateWavWriterOutput()
{
    return New<WavWriterOutput>();
}
}
