// G.711 companded samples (A-law and µ-law, one byte each) expanded to 16-bit linear samples, as
// the recommendation's decoding tables give them: A-law's 13-bit and µ-law's 14-bit values
// scaled to the 16-bit range.
#include "External/AudioKit/AudioKitDecoder.h"

#include <array>

namespace
{
// Even bits of A-law codes are inverted on the line; the sign bit set is a positive value.
constexpr int16_t ALawToLinear(uint8_t code)
{
    const int value = code ^ 0x55;
    const int segment = (value >> 4) & 7;
    int magnitude = ((value & 0x0F) << 4) + 8;
    if (segment > 0)
        magnitude = (magnitude + 0x100) << (segment - 1);
    return (int16_t)((value & 0x80) != 0 ? magnitude : -magnitude);
}

// µ-law codes are stored inverted; the segment's bias of 33 (132 at this scale) is taken off.
constexpr int16_t MuLawToLinear(uint8_t code)
{
    const int value = ~code & 0xFF;
    const int magnitude = ((((value & 0x0F) << 3) + 0x84) << ((value >> 4) & 7)) - 0x84;
    return (int16_t)((value & 0x80) != 0 ? -magnitude : magnitude);
}

template<int16_t (*Expand)(uint8_t)>
constexpr std::array<int16_t, 256> G711Table()
{
    std::array<int16_t, 256> table {};
    for (int code = 0; code < 256; ++code)
        table[(size_t)code] = Expand((uint8_t)code);
    return table;
}

constexpr std::array<int16_t, 256> kALawTable = G711Table<ALawToLinear>();
constexpr std::array<int16_t, 256> kMuLawTable = G711Table<MuLawToLinear>();
}

namespace AudioKit
{
void ExpandG711(G711Law law, const uint8_t* codes, int16_t* samples, uint32_t count)
{
    const std::array<int16_t, 256>& table = law == kG711ALaw ? kALawTable : kMuLawTable;
    for (uint32_t i = 0; i < count; ++i)
        samples[i] = table[codes[i]];
}
}
