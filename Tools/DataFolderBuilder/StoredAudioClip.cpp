// Sounds made in code for stored audio clips.
#include "Tools/DataFolderBuilder/StoredAudioClip.h"

#include <cmath>

namespace
{
// Builds a 16-bit mono PCM wave in memory: MakeFadingToneWave writes the header and then one
// sample at a time through the two helpers, which append to the same vector, so the order of the
// calls is the layout of the file.
void PutLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back((uint8_t)(value >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& bytes, const char* tag)
{
    // Byte by byte: g++ 12 takes a range insert after a reserve for an overflow.
    for (int i = 0; i < 4; ++i)
        bytes.push_back((uint8_t)tag[i]);
}
}

std::vector<uint8_t> MakeFadingToneWave(float toneHertz, float seconds, int sampleRate)
{
    const uint32_t frames = (uint32_t)(seconds * sampleRate);
    const uint32_t dataSize = frames * 2;
    std::vector<uint8_t> wave;
    wave.reserve(44 + dataSize);
    PutTag(wave, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the "fmt " chunk and 8
    // for the "data" header make 36.
    PutLittleEndian(wave, 36 + dataSize, 4);
    PutTag(wave, "WAVE");
    PutTag(wave, "fmt ");
    PutLittleEndian(wave, 16, 4);
    PutLittleEndian(wave, 1, 2); // PCM
    PutLittleEndian(wave, 1, 2); // mono
    PutLittleEndian(wave, (uint32_t)sampleRate, 4);
    PutLittleEndian(wave, (uint32_t)sampleRate * 2, 4);
    PutLittleEndian(wave, 2, 2);
    PutLittleEndian(wave, 16, 2);
    PutTag(wave, "data");
    PutLittleEndian(wave, dataSize, 4);
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float fade = 1.0f - (float)i / (float)frames;
        const float value = 0.5f * fade * std::sin(6.2831853f * toneHertz * (float)i / (float)sampleRate);
        // Rounded to int16_t first, so that a negative sample keeps its two's complement bits: -1
        // is stored as FF FF.
        PutLittleEndian(wave, (uint32_t)(uint16_t)(int16_t)std::lround(value * 32767.0f), 2);
    }
    return wave;
}
