// The pixel kit's surface: a view of pixels in memory (size, pitch, layout, pointer) that blits
// another surface into itself with format conversion and point or bilinear scaling, clears
// channels and flips rows. Channels widen by repeating their top bits and narrow by rounding
// to the nearest value.
#pragma once

#include <cstdint>

#include "External/PixelKit/PixelFormat.h"

namespace prcore
{
enum BlitMode
{
    BLIT_COPY = 0,
    BLIT_SCALE = 1,
    BLIT_BILINEAR_SCALE = 2
};

enum ClearMode
{
    CLEAR_COLOR = 1,
    CLEAR_ALPHA = 2
};

class Surface
{
public:
    Surface(int width, int height, int pitch, const PixelFormat& format, void* image)
        : m_Width(width), m_Height(height), m_Pitch(pitch), m_Format(format), m_Image((uint8_t*)image) {}

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetPitch() const { return m_Pitch; }
    const PixelFormat& GetPixelFormat() const { return m_Format; }
    uint8_t* GetImage() const { return m_Image; }
    bool HasPixels() const { return m_Image != nullptr && m_Width > 0 && m_Height > 0 && m_Format.IsValid(); }

    // Copy (the common top-left region), point scale or bilinear scale to this surface's size.
    void BlitImage(const Surface& source, BlitMode mode);
    // Copies the source with its first pixel at (x, y); what falls outside is cut off.
    void BlitImage(int x, int y, const Surface& source);
    // Sets the channels chosen by clearMode from a colour given as 0xAARRGGBB.
    void ClearImage(uint32_t color, uint32_t clearMode);
    void FlipImageY();

private:
    int m_Width;
    int m_Height;
    int m_Pitch;
    PixelFormat m_Format;
    uint8_t* m_Image;
};
}
