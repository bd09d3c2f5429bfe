// Pixel layouts of the pixel kit and the shifts and widths derived from their masks.
#include "External/PixelKit/PixelFormat.h"

namespace prcore
{
PixelFormat::PixelFormat(int bits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask)
    : m_Kind(kPixelPacked), m_Bits(bits), m_Masks { redMask, greenMask, blueMask, alphaMask }
{
    DeriveShifts();
}

PixelFormat PixelFormat::IntensityAlpha(int bits, uint32_t intensityMask, uint32_t alphaMask)
{
    PixelFormat format(bits, intensityMask, 0, 0, alphaMask);
    format.m_Kind = kPixelIntensityAlpha;
    return format;
}

PixelFormat PixelFormat::FloatChannels(int redSlot, int greenSlot, int blueSlot, int alphaSlot)
{
    PixelFormat format;
    format.m_Kind = kPixelFloat;
    format.m_Bits = 128;
    const int slots[4] = { redSlot, greenSlot, blueSlot, alphaSlot };
    for (int channel = 0; channel < 4; ++channel)
    {
        format.m_Masks[channel] = (uint32_t)slots[channel];
        format.m_Shifts[channel] = slots[channel] * 32;
        format.m_Widths[channel] = 32;
    }
    return format;
}

void PixelFormat::DeriveShifts()
{
    for (int channel = 0; channel < 4; ++channel)
    {
        const uint32_t mask = m_Masks[channel];
        m_Shifts[channel] = mask != 0 ? __builtin_ctz(mask) : 0;
        m_Widths[channel] = __builtin_popcount(mask);
    }
}

bool PixelFormat::HasByteChannels() const
{
    if (m_Kind != kPixelPacked && m_Kind != kPixelIntensityAlpha)
        return false;
    for (int channel = 0; channel < 4; ++channel)
    {
        if (m_Masks[channel] != 0 && (m_Widths[channel] != 8 || (m_Shifts[channel] & 7) != 0))
            return false;
    }
    return true;
}

bool PixelFormat::operator==(const PixelFormat& other) const
{
    if (m_Kind != other.m_Kind || m_Bits != other.m_Bits)
        return false;
    for (int channel = 0; channel < 4; ++channel)
    {
        if (m_Masks[channel] != other.m_Masks[channel])
            return false;
    }
    return true;
}
}
