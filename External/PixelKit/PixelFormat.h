// The pixel kit's description of a pixel layout: packed integers read little-endian with a mask
// per channel, an intensity-alpha layout, or 32-bit float channels in named slots. The kit
// derives each mask's shift and width; converters and recoders use them.
#pragma once

#include <cstdint>

namespace prcore
{
enum PixelKind
{
    kPixelNone = 0,
    kPixelPacked = 1,
    kPixelIntensityAlpha = 2,
    kPixelFloat = 3
};

enum PixelChannel
{
    kChannelRed = 0,
    kChannelGreen = 1,
    kChannelBlue = 2,
    kChannelAlpha = 3
};

class PixelFormat
{
public:
    // The empty format: no pixels can be read or written through it.
    PixelFormat() = default;
    PixelFormat(int bits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask);
    // Intensity (copied to red, green and blue when read) and alpha.
    static PixelFormat IntensityAlpha(int bits, uint32_t intensityMask, uint32_t alphaMask);
    // Four 32-bit floats; each argument is the slot (0 to 3) of that channel.
    static PixelFormat FloatChannels(int redSlot, int greenSlot, int blueSlot, int alphaSlot);

    PixelKind GetKind() const { return m_Kind; }
    bool IsValid() const { return m_Kind != kPixelNone; }
    int GetBits() const { return m_Bits; }
    int GetBytes() const { return m_Bits / 8; }
    // For float channels the mask is the channel's slot number.
    uint32_t GetMask(PixelChannel channel) const { return m_Masks[channel]; }
    int GetShift(PixelChannel channel) const { return m_Shifts[channel]; }
    int GetWidth(PixelChannel channel) const { return m_Widths[channel]; }
    uint32_t GetIntensityMask() const { return m_Kind == kPixelIntensityAlpha ? m_Masks[kChannelRed] : 0; }

    uint32_t GetRedMask() const { return m_Masks[kChannelRed]; }
    uint32_t GetGreenMask() const { return m_Masks[kChannelGreen]; }
    uint32_t GetBlueMask() const { return m_Masks[kChannelBlue]; }
    uint32_t GetAlphaMask() const { return m_Masks[kChannelAlpha]; }
    int GetRedShift() const { return m_Shifts[kChannelRed]; }
    int GetGreenShift() const { return m_Shifts[kChannelGreen]; }
    int GetBlueShift() const { return m_Shifts[kChannelBlue]; }
    int GetAlphaShift() const { return m_Shifts[kChannelAlpha]; }

    // True when every channel is absent or one whole byte of the pixel, so that pixels of
    // this layout can be filtered byte by byte.
    bool HasByteChannels() const;

    bool operator==(const PixelFormat& other) const;
    bool operator!=(const PixelFormat& other) const { return !(*this == other); }

private:
    void DeriveShifts();

    PixelKind m_Kind = kPixelNone;
    int m_Bits = 0;
    uint32_t m_Masks[4] = {};
    int m_Shifts[4] = {};
    int m_Widths[4] = {};
};
}
