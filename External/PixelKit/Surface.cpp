// Blits, clears and flips of the pixel kit. Pixels of one layout are copied or filtered byte
// by byte; pixels that change layout pass through four float channels, where a colour the
// source lacks is 0 and a missing alpha is opaque.
#include "External/PixelKit/Surface.h"

#include <algorithm>
#include <cstring>

namespace prcore
{
namespace
{
// Joins at most four bytes with the first as the lowest, so the result depends on neither the
// host's byte order nor the pointer's alignment. Bytes 0x34, 0x12 with a count of 2 give 0x1234.
uint32_t LoadLittleEndian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count && i < 4; ++i)
        value |= (uint32_t)bytes[i] << (8 * i);
    return value;
}

// The inverse of LoadLittleEndian. Bits of value above the count are dropped, and nothing past the
// fourth byte is touched.
void StoreLittleEndian(uint8_t* bytes, int count, uint32_t value)
{
    for (int i = 0; i < count && i < 4; ++i)
        bytes[i] = (uint8_t)(value >> (8 * i));
}

// A channel of `width` bits becomes 8 bits by repeating its bits from the top, so that the
// largest value stays the largest (4 bits: v * 17; 5 bits: v << 3 | v >> 2).
uint32_t WidenTo8Bits(uint32_t raw, int width)
{
    if (width <= 0)
        return 0;
    // Wide channels keep their top 8 bits.
    if (width >= 8)
        return raw >> (width - 8);
    int shift = 8 - width;
    uint32_t result = raw << shift;
    // Each pass puts another copy of the bits below the last, and the final copy is cut off by a
    // right shift. For 3 bits and raw 5: 160, then 20, then 5 >> 1 = 2, together 182.
    while (shift > 0)
    {
        shift -= width;
        result |= shift >= 0 ? raw << shift : raw >> -shift;
    }
    return result & 0xFF;
}

// A float in 0 to 1 becomes the nearest value of a channel of `width` bits.
uint32_t NarrowFromFloat(float value, int width)
{
    // The comparisons are ordered so that a NaN fails the first one and becomes 0.
    const float clamped = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    // Shifting a 32-bit value by 32 is undefined, so the full width has its own case.
    const uint32_t largest = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
    // Double holds every 32-bit integer exactly, which float does not. Half a step is added before
    // truncation: 0.5 in 5 bits is 15.5 + 0.5, so 16.
    return (uint32_t)((double)clamped * largest + 0.5);
}

// Indexed by PixelChannel. Values read from float pixels may lie outside 0 to 1; they are clamped
// only when written to a packed or intensity layout.
struct Rgba
{
    float channel[4];
};

// Packed and intensity channels come out as multiples of 1/255 whatever their width, while float
// channels come out unchanged.
Rgba ReadPixel(const PixelFormat& format, const uint8_t* pixel)
{
    Rgba result = { { 0.0f, 0.0f, 0.0f, 1.0f } };
    if (format.GetKind() == kPixelFloat)
    {
        float slots[4];
        // The copy avoids reading floats through a pointer that may not be aligned for them.
        memcpy(slots, pixel, sizeof(slots));
        for (int channel = 0; channel < 4; ++channel)
            result.channel[channel] = slots[format.GetMask((PixelChannel)channel) & 3];
        return result;
    }
    const uint32_t value = LoadLittleEndian(pixel, format.GetBytes());
    for (int channel = 0; channel < 4; ++channel)
    {
        const PixelChannel which = (PixelChannel)channel;
        // Intensity-alpha keeps its intensity in the red slot and hands it to all three colours.
        const PixelChannel source = format.GetKind() == kPixelIntensityAlpha && channel < 3 ? kChannelRed : which;
        const uint32_t mask = format.GetMask(source);
        // An absent channel keeps its default from the initializer: 0 for a colour, 1 for alpha.
        if (mask == 0)
            continue;
        const uint32_t raw = (value & mask) >> format.GetShift(source);
        result.channel[channel] = WidenTo8Bits(raw, format.GetWidth(source)) / 255.0f;
    }
    return result;
}

// The counterpart of ReadPixel. It replaces the whole pixel, so bits that belong to no channel
// become 0.
void WritePixel(const PixelFormat& format, uint8_t* pixel, const Rgba& color)
{
    if (format.GetKind() == kPixelFloat)
    {
        // A slot that no channel names is stored as 0. If two channels name one slot, the later
        // channel wins.
        float slots[4] = {};
        for (int channel = 0; channel < 4; ++channel)
            slots[format.GetMask((PixelChannel)channel) & 3] = color.channel[channel];
        memcpy(pixel, slots, sizeof(slots));
        return;
    }
    uint32_t value = 0;
    for (int channel = 0; channel < 4; ++channel)
    {
        const PixelChannel which = (PixelChannel)channel;
        const uint32_t mask = format.GetMask(which);
        // Intensity is taken from red alone, not from a mix of the three colours, so green and
        // blue are skipped here.
        if (mask == 0 || (format.GetKind() == kPixelIntensityAlpha && channel != kChannelRed && channel != kChannelAlpha))
            continue;
        value |= (NarrowFromFloat(color.channel[channel], format.GetWidth(which)) << format.GetShift(which)) & mask;
    }
    StoreLittleEndian(pixel, format.GetBytes(), value);
}

// Converts count pixels that lie next to each other. The two rows must not overlap when the
// layouts are equal, since memcpy does not allow it.
void ConvertRow(const PixelFormat& destinationFormat, uint8_t* destination, const PixelFormat& sourceFormat, const uint8_t* source, int count)
{
    if (destinationFormat == sourceFormat)
    {
        // A plain copy keeps the full precision of wide channels and the bits outside the masks,
        // both of which a trip through Rgba would lose.
        memcpy(destination, source, (size_t)count * sourceFormat.GetBytes());
        return;
    }
    const int sourceBytes = sourceFormat.GetBytes();
    const int destinationBytes = destinationFormat.GetBytes();
    for (int i = 0; i < count; ++i)
        WritePixel(destinationFormat, destination + (size_t)i * destinationBytes, ReadPixel(sourceFormat, source + (size_t)i * sourceBytes));
}

// Where destination pixel i samples the source along one axis, in 16.16 fixed point.
struct AxisStepping
{
    int64_t start;
    int64_t step;
};

// Samples at the centre of each destination pixel, hence the start at half a step. From 4 to 2
// pixels the step is 2.0 and the start 1.0, which picks pixels 1 and 3; from 2 to 4 it picks 0, 0,
// 1, 1. The destination size must not be 0, which BlitImage ensures through HasPixels.
AxisStepping PointStepping(int sourceSize, int destinationSize)
{
    const int64_t step = ((int64_t)sourceSize << 16) / destinationSize;
    return { step / 2, step };
}

AxisStepping BilinearStepping(int sourceSize, int destinationSize)
{
    // When shrinking, centres are aligned. The 32768 taken off is half a pixel, because a whole
    // position here means the centre of a source pixel. From 4 to 2 the positions are 0.5 and 2.5,
    // so each result mixes two neighbours equally.
    if (destinationSize < sourceSize)
    {
        const int64_t step = ((int64_t)sourceSize << 16) / destinationSize;
        return { step / 2 - 32768, step };
    }
    // When the size grows or stays, the first and last pixels of both sides are aligned instead,
    // so the step spans the gaps between pixels. From 2 to 4 it is 65536 / 3 = 21845. A
    // destination of one pixel has no gap, and the divisor 1 avoids a division by zero.
    const int divisor = destinationSize > 1 ? destinationSize - 1 : 1;
    return { 0, ((int64_t)(sourceSize - 1) << 16) / divisor };
}

// Two neighbouring source pixels along one axis and how to mix them.
struct AxisSample
{
    int first;
    int second;
    uint32_t fraction; // weight of `second`, 0 to 65535
};

// Turns a destination index into source pixels. PointScale uses only the first; the bilinear
// filters use both and the fraction.
AxisSample SampleAt(const AxisStepping& stepping, int index, int sourceSize)
{
    int64_t position = stepping.start + stepping.step * index;
    if (position < 0)
        position = 0;
    const int64_t whole = position >> 16;
    AxisSample sample;
    sample.first = (int)std::min<int64_t>(whole, sourceSize - 1);
    // At the far edge both indices name the last pixel, so the fraction no longer matters and
    // nothing is read past the end.
    sample.second = std::min(sample.first + 1, sourceSize - 1);
    sample.fraction = (uint32_t)(position & 0xFFFF);
    return sample;
}

// Takes one source pixel for each destination pixel, without filtering.
void PointScale(const Surface& destination, const Surface& source)
{
    const PixelFormat& sourceFormat = source.GetPixelFormat();
    const PixelFormat& destinationFormat = destination.GetPixelFormat();
    const bool sameFormat = sourceFormat == destinationFormat;
    const int sourceBytes = sourceFormat.GetBytes();
    const int destinationBytes = destinationFormat.GetBytes();
    const AxisStepping columns = PointStepping(source.GetWidth(), destination.GetWidth());
    const AxisStepping rows = PointStepping(source.GetHeight(), destination.GetHeight());
    for (int y = 0; y < destination.GetHeight(); ++y)
    {
        // The source row depends on y alone, so it is found once per row.
        const int sourceY = SampleAt(rows, y, source.GetHeight()).first;
        const uint8_t* sourceRow = source.GetImage() + (size_t)sourceY * source.GetPitch();
        uint8_t* destinationRow = destination.GetImage() + (size_t)y * destination.GetPitch();
        for (int x = 0; x < destination.GetWidth(); ++x)
        {
            const uint8_t* sourcePixel = sourceRow + (size_t)SampleAt(columns, x, source.GetWidth()).first * sourceBytes;
            uint8_t* destinationPixel = destinationRow + (size_t)x * destinationBytes;
            // Equal layouts skip the conversion and keep the pixel's exact bytes.
            if (sameFormat)
                memcpy(destinationPixel, sourcePixel, sourceBytes);
            else
                WritePixel(destinationFormat, destinationPixel, ReadPixel(sourceFormat, sourcePixel));
        }
    }
}

// Exact halving in both directions: each destination byte is the rounded mean of a 2 x 2 block.
void HalveBytes(const Surface& destination, const Surface& source)
{
    // Needs a shared layout with whole-byte channels, because neighbouring bytes are averaged
    // without carrying between them. BlitImage checks this and the exact 2 to 1 sizes, which keep
    // row 2y + 1 and column 2x + 1 inside the source.
    const int bytes = source.GetPixelFormat().GetBytes();
    for (int y = 0; y < destination.GetHeight(); ++y)
    {
        const uint8_t* top = source.GetImage() + (size_t)(2 * y) * source.GetPitch();
        const uint8_t* bottom = top + source.GetPitch();
        uint8_t* out = destination.GetImage() + (size_t)y * destination.GetPitch();
        for (int x = 0; x < destination.GetWidth(); ++x)
        {
            for (int b = 0; b < bytes; ++b)
            {
                const int left = 2 * x * bytes + b;
                // The 2 rounds to nearest: 1, 2, 2, 2 sum to 7, and 9 >> 2 is 2.
                // BilinearScaleBytes would give the same byte, as both its fractions are 32768 at
                // this ratio.
                out[x * bytes + b] = (uint8_t)((top[left] + top[left + bytes] + bottom[left] + bottom[left + bytes] + 2) >> 2);
            }
        }
    }
}

// Visits every destination pixel with the two source rows and the column and row samples of
// its bilinear footprint.
template<class Visit>
void ForEachBilinearSample(const Surface& destination, const Surface& source, Visit visit)
{
    const AxisStepping columns = BilinearStepping(source.GetWidth(), destination.GetWidth());
    const AxisStepping rows = BilinearStepping(source.GetHeight(), destination.GetHeight());
    for (int y = 0; y < destination.GetHeight(); ++y)
    {
        const AxisSample row = SampleAt(rows, y, source.GetHeight());
        const uint8_t* top = source.GetImage() + (size_t)row.first * source.GetPitch();
        const uint8_t* bottom = source.GetImage() + (size_t)row.second * source.GetPitch();
        uint8_t* out = destination.GetImage() + (size_t)y * destination.GetPitch();
        // The visitor gets the start of the output row and must add the offset of x itself, since
        // pixel size is unknown here.
        for (int x = 0; x < destination.GetWidth(); ++x)
            visit(out, x, top, bottom, SampleAt(columns, x, source.GetWidth()), row);
    }
}

// Bilinear filter of pixels that keep their layout and hold whole-byte channels, rounded once
// from the exact weighted sum.
void BilinearScaleBytes(const Surface& destination, const Surface& source)
{
    const int bytes = source.GetPixelFormat().GetBytes();
    ForEachBilinearSample(destination, source, [bytes](uint8_t* out, int x, const uint8_t* top, const uint8_t* bottom, const AxisSample& column, const AxisSample& row) {
        // The weights of each axis sum to 65536, so the four combined weights sum to 2^32 and the
        // total needs 64 bits.
        const uint64_t fx = column.fraction, fy = row.fraction;
        const int left = column.first * bytes;
        const int right = column.second * bytes;
        for (int b = 0; b < bytes; ++b)
        {
            const uint64_t upper = top[left + b] * (65536 - fx) + top[right + b] * fx;
            const uint64_t lower = bottom[left + b] * (65536 - fx) + bottom[right + b] * fx;
            // Adding 2^31, half of the divisor 2^32, rounds to nearest. Midway between 0 and 255
            // the sum is 127.5 * 2^32, which becomes 128; four bytes of 255 stay 255.
            out[x * bytes + b] = (uint8_t)((upper * (65536 - fy) + lower * fy + (1ull << 31)) >> 32);
        }
    });
}

// Serves differing layouts and also equal ones whose channels are not whole bytes, such as 5-6-5
// or floats, where filtering raw bytes would mix channels.
void BilinearScaleConverting(const Surface& destination, const Surface& source)
{
    const PixelFormat& sourceFormat = source.GetPixelFormat();
    const PixelFormat& destinationFormat = destination.GetPixelFormat();
    const int sourceBytes = sourceFormat.GetBytes();
    const int destinationBytes = destinationFormat.GetBytes();
    ForEachBilinearSample(destination, source, [&](uint8_t* out, int x, const uint8_t* top, const uint8_t* bottom, const AxisSample& column, const AxisSample& row) {
        const float fx = column.fraction / 65536.0f, fy = row.fraction / 65536.0f;
        const Rgba s0 = ReadPixel(sourceFormat, top + (size_t)column.first * sourceBytes);
        const Rgba s1 = ReadPixel(sourceFormat, top + (size_t)column.second * sourceBytes);
        const Rgba s2 = ReadPixel(sourceFormat, bottom + (size_t)column.first * sourceBytes);
        const Rgba s3 = ReadPixel(sourceFormat, bottom + (size_t)column.second * sourceBytes);
        Rgba filtered;
        for (int c = 0; c < 4; ++c)
        {
            // Each channel is filtered on its own; colours are not weighted by alpha.
            const float upper = s0.channel[c] * (1.0f - fx) + s1.channel[c] * fx;
            const float lower = s2.channel[c] * (1.0f - fx) + s3.channel[c] * fx;
            filtered.channel[c] = upper * (1.0f - fy) + lower * fy;
        }
        WritePixel(destinationFormat, out + (size_t)x * destinationBytes, filtered);
    });
}

// Copies count columns and rows from the source at (sourceX, sourceY) to the destination at
// (destinationX, destinationY); the caller has clipped all four to both surfaces.
void CopyRegion(const Surface& destination, int destinationX, int destinationY, const Surface& source, int sourceX, int sourceY, int columns, int rows)
{
    const PixelFormat& sourceFormat = source.GetPixelFormat();
    const PixelFormat& destinationFormat = destination.GetPixelFormat();
    for (int row = 0; row < rows; ++row)
    {
        // Offsets are computed in size_t so that large images do not overflow int. Rows advance by
        // pitch, which may exceed the bytes of a row's pixels.
        const uint8_t* from = source.GetImage() + (size_t)(sourceY + row) * source.GetPitch() + (size_t)sourceX * sourceFormat.GetBytes();
        uint8_t* to = destination.GetImage() + (size_t)(destinationY + row) * destination.GetPitch() + (size_t)destinationX * destinationFormat.GetBytes();
        ConvertRow(destinationFormat, to, sourceFormat, from, columns);
    }
}
}

void Surface::BlitImage(const Surface& source, BlitMode mode)
{
    if (!HasPixels() || !source.HasPixels())
        return;
    const bool sameSize = m_Width == source.m_Width && m_Height == source.m_Height;
    // Equal sizes need no filter, and an unknown mode is treated as a copy. Destination pixels
    // outside the common region keep their contents.
    if (mode == BLIT_COPY || sameSize || (mode != BLIT_SCALE && mode != BLIT_BILINEAR_SCALE))
    {
        CopyRegion(*this, 0, 0, source, 0, 0, std::min(m_Width, source.m_Width), std::min(m_Height, source.m_Height));
        return;
    }
    if (mode == BLIT_SCALE)
    {
        PointScale(*this, source);
        return;
    }
    // Byte filtering works only if source and destination bytes mean the same thing and no channel
    // crosses a byte boundary.
    if (m_Format == source.m_Format && m_Format.HasByteChannels())
    {
        if (source.m_Width == 2 * m_Width && source.m_Height == 2 * m_Height)
            HalveBytes(*this, source);
        else
            BilinearScaleBytes(*this, source);
        return;
    }
    BilinearScaleConverting(*this, source);
}

void Surface::BlitImage(int x, int y, const Surface& source)
{
    if (!HasPixels() || !source.HasPixels())
        return;
    // 64-bit so that positions near the ends of the int range clip instead of wrapping.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t bottom = std::max<int64_t>(y, 0);
    // Right and top are exclusive ends. With x = -3, a source 10 wide and a destination 8 wide,
    // columns 0 to 6 are filled from source column 3 on.
    const int64_t right = std::min<int64_t>((int64_t)x + source.m_Width, m_Width);
    const int64_t top = std::min<int64_t>((int64_t)y + source.m_Height, m_Height);
    if (right <= left || top <= bottom)
        return;
    CopyRegion(*this, (int)left, (int)bottom, source, (int)(left - x), (int)(bottom - y), (int)(right - left), (int)(top - bottom));
}

void Surface::ClearImage(uint32_t color, uint32_t clearMode)
{
    if (!HasPixels())
        return;
    const Rgba rgba = { { ((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f, (color >> 24) / 255.0f } };
    const int bytes = m_Format.GetBytes();
    // A float pixel is 16 bytes and does not fit the 32-bit path below, so its slots are replaced
    // one by one.
    if (m_Format.GetKind() == kPixelFloat)
    {
        for (int y = 0; y < m_Height; ++y)
        {
            for (int x = 0; x < m_Width; ++x)
            {
                float slots[4];
                uint8_t* pixel = m_Image + (size_t)y * m_Pitch + (size_t)x * bytes;
                // The pixel is read first so that channels not chosen keep their values.
                memcpy(slots, pixel, sizeof(slots));
                for (int channel = 0; channel < 4; ++channel)
                {
                    const bool chosen = channel == kChannelAlpha ? (clearMode & CLEAR_ALPHA) != 0 : (clearMode & CLEAR_COLOR) != 0;
                    if (chosen)
                        slots[m_Format.GetMask((PixelChannel)channel) & 3] = rgba.channel[channel];
                }
                memcpy(pixel, slots, sizeof(slots));
            }
        }
        return;
    }
    uint8_t encoded[4] = {};
    // The colour is encoded once for all pixels. Four bytes suffice because StoreLittleEndian
    // writes no more.
    WritePixel(m_Format, encoded, rgba);
    const uint32_t colorBits = LoadLittleEndian(encoded, bytes);
    uint32_t chosenBits = 0;
    if (clearMode & CLEAR_COLOR)
        chosenBits |= m_Format.GetRedMask() | m_Format.GetGreenMask() | m_Format.GetBlueMask();
    if (clearMode & CLEAR_ALPHA)
        chosenBits |= m_Format.GetAlphaMask();
    // Nothing to do when no channel was chosen or the layout lacks the chosen ones.
    if (chosenBits == 0)
        return;
    for (int y = 0; y < m_Height; ++y)
    {
        uint8_t* pixel = m_Image + (size_t)y * m_Pitch;
        // Only chosen bits are replaced. With alpha mask 0xFF000000 and CLEAR_ALPHA alone, pixel
        // 0x80112233 cleared to 0xFF000000 becomes 0xFF112233.
        for (int x = 0; x < m_Width; ++x, pixel += bytes)
            StoreLittleEndian(pixel, bytes, (LoadLittleEndian(pixel, bytes) & ~chosenBits) | (colorBits & chosenBits));
    }
}

// Swaps rows in place from the outside in. Padding between the end of a row and the pitch is left
// alone.
void Surface::FlipImageY()
{
    if (!HasPixels())
        return;
    const size_t rowBytes = (size_t)m_Width * m_Format.GetBytes();
    // A fixed buffer serves rows of any length without allocating; a row of 600 bytes is swapped
    // in parts of 256, 256 and 88.
    uint8_t chunk[256];
    // With an odd height the middle row stays where it is: of 5 rows, 0 swaps with 4 and 1 with 3.
    for (int y = 0; y < m_Height / 2; ++y)
    {
        uint8_t* lower = m_Image + (size_t)y * m_Pitch;
        uint8_t* upper = m_Image + (size_t)(m_Height - 1 - y) * m_Pitch;
        for (size_t done = 0; done < rowBytes; done += sizeof(chunk))
        {
            const size_t count = std::min(sizeof(chunk), rowBytes - done);
            memcpy(chunk, lower + done, count);
            memcpy(lower + done, upper + done, count);
            memcpy(upper + done, chunk, count);
        }
    }
}
}
