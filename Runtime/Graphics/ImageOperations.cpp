// Mip chains, border padding, compressed block copies, 32-bit recodings and swizzles.
#include "Runtime/Graphics/ImageOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "External/PixelKit/PixelFormat.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Image.h"

// Works directly on caller-owned pixel memory and reports nothing back: routines that reject their
// input return with the buffer untouched. The mip, padding and block-copy functions compute their
// own offsets from extents and bytes per pixel or block. The 32-bit recodings instead share
// ForEachPixel, which walks rows and hands each loaded pixel to a lambda that uses the
// PixelFormat's masks and shifts. The byte swizzles need no format, only a byte count. Callers
// must size buffers beforehand; for mip generation that means room for the whole chain after the
// base level, packed without row padding.
void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format)
{
    // The largest extent sets the chain length; shorter extents stay at 1 once they get there. An
    // 8x2 image goes through 4x1, 2x1 and 1x1.
    const int levels = std::max({ HighestBit(width), HighestBit(height), HighestBit(depth) });
    if (levels <= 0 || !IsImageFormat(format))
        return;
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    uint8_t* slice = nullptr;
    uint8_t* level = data;
    for (int step = 0; step < levels; ++step)
    {
        const int nextWidth = std::max(width / 2, 1);
        const int nextHeight = std::max(height / 2, 1);
        const int nextDepth = std::max(depth / 2, 1);
        const size_t sliceBytes = (size_t)width * height * bytesPerPixel;
        const size_t nextSliceBytes = (size_t)nextWidth * nextHeight * bytesPerPixel;
        // Each level starts right after the last slice of the one before and becomes the source of
        // the next step, so levels must be built in descending size.
        uint8_t* next = level + sliceBytes * depth;
        if (depth < 2)
        {
            ImageReference destination(nextWidth, nextHeight, nextWidth * bytesPerPixel, format, next);
            destination.BlitImage(ImageReference(width, height, width * bytesPerPixel, format, level), ImageReference::kBlitBilinearScale);
        }
        else
        {
            // Allocated once, at the first step that still has depth. Later levels are never
            // larger, so the same scratch slice serves them, and it is freed after the loop.
            if (slice == nullptr)
                slice = (uint8_t*)KORVA_MALLOC(kMemTempAlloc, ((size_t)nextWidth * nextHeight + 1) * bytesPerPixel);
            ImageReference average(nextWidth, nextHeight, nextWidth * bytesPerPixel, format, slice);
            // Every output slice blends two neighbouring input slices: the first is scaled
            // straight into place, the second into scratch. With an odd depth the last slice is
            // not read: depth 5 gives two slices, from 0 and 1, then 2 and 3.
            for (int z = 0; z < nextDepth; ++z)
            {
                uint8_t* destinationSlice = next + nextSliceBytes * z;
                ImageReference destination(nextWidth, nextHeight, nextWidth * bytesPerPixel, format, destinationSlice);
                destination.BlitImage(ImageReference(width, height, width * bytesPerPixel, format, level + sliceBytes * (2 * z)), ImageReference::kBlitBilinearScale);
                average.BlitImage(ImageReference(width, height, width * bytesPerPixel, format, level + sliceBytes * (2 * z + 1)), ImageReference::kBlitBilinearScale);
                // Byte by byte whatever the format, as stored volume chains were made.
                for (size_t i = 0; i < nextSliceBytes; ++i)
                    destinationSlice[i] = (uint8_t)((destinationSlice[i] + slice[i]) >> 1);
            }
        }
        level = next;
        width = nextWidth;
        height = nextHeight;
        depth = nextDepth;
    }
    if (slice != nullptr)
        KORVA_FREE(kMemTempAlloc, slice);
}

// Repeats the last used column to the right and the last used row downwards, so filtering at the
// edge of the used area picks up matching colours. For a 4x4 image with 3x2 used, column 3 copies
// column 2 in rows 0 and 1, rows 2 and 3 copy row 1, and their last pixel copies (2,1).
void PadImageBorder(ImageReference& image, int usedWidth, int usedHeight)
{
    uint8_t* pixels = image.GetImageData();
    const int width = image.GetWidth(), height = image.GetHeight();
    if (pixels == nullptr || usedWidth < 1 || usedHeight < 1)
        return;
    // Clamping keeps the edge reads inside the image; a used size equal to the full size leaves
    // that direction with nothing to pad.
    usedWidth = std::min(usedWidth, width);
    usedHeight = std::min(usedHeight, height);
    const size_t bytesPerPixel = GetBytesFromTextureFormat(image.GetFormat());
    // Goes through GetRowPtr rather than multiplying by width, so row padding in the image is
    // respected.
    auto pixelAt = [&](int x, int y) { return image.GetRowPtr(y) + x * bytesPerPixel; };
    for (int y = 0; y < usedHeight; ++y)
    {
        for (int x = usedWidth; x < width; ++x)
            memcpy(pixelAt(x, y), pixelAt(usedWidth - 1, y), bytesPerPixel);
    }
    const uint8_t* corner = pixelAt(usedWidth - 1, usedHeight - 1);
    for (int y = usedHeight; y < height; ++y)
    {
        memcpy(pixelAt(0, y), pixelAt(0, usedHeight - 1), usedWidth * bytesPerPixel);
        for (int x = usedWidth; x < width; ++x)
            memcpy(pixelAt(x, y), corner, bytesPerPixel);
    }
}

// Bytes per 4x4 block. Anything not listed counts as 16, so callers must pass a block-compressed
// format.
static int CompressedBlockBytes(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatDXT1: case kTexFormatETC_RGB4: case kTexFormatATC_RGB4: case kTexFormatEAC_R:
        case kTexFormatEAC_R_SIGNED: case kTexFormatETC2_RGB: case kTexFormatETC2_RGBA1:
            return 8;
        default:
            return 16;
    }
}

// Copies whole block rows into the top-left of an equal or larger destination. A 4x4 DXT1 image
// put into 16x16 copies 8 bytes; with clearRest the other 24 bytes of that row and the three rows
// below, 96 bytes, become zero. Without clearRest, they keep their old contents.
void BlitCopyCompressedImage(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination, int destinationWidth, int destinationHeight, bool clearRest)
{
    const size_t blockBytes = CompressedBlockBytes(format);
    // Partial blocks still occupy a full block, hence the rounding up: a width of 5 takes two
    // blocks.
    const size_t sourceRowBytes = (size_t)((sourceWidth + 3) / 4) * blockBytes;
    const size_t destinationRowBytes = (size_t)((destinationWidth + 3) / 4) * blockBytes;
    const int sourceRows = std::max(1, (sourceHeight + 3) / 4);
    const int destinationRows = std::max(1, (destinationHeight + 3) / 4);
    // A smaller destination would be written past its end.
    if (destinationRowBytes < sourceRowBytes || destinationRows < sourceRows)
        return;
    for (int row = 0; row < sourceRows; ++row)
    {
        uint8_t* to = destination + row * destinationRowBytes;
        memcpy(to, source + row * sourceRowBytes, sourceRowBytes);
        if (clearRest)
            memset(to + sourceRowBytes, 0, destinationRowBytes - sourceRowBytes);
    }
    if (clearRest)
        memset(destination + sourceRows * destinationRowBytes, 0, (destinationRows - sourceRows) * destinationRowBytes);
}

// Widens each 8-byte block to 16 by putting an opaque alpha block before the unchanged colour
// bits, so nothing is decoded or recompressed. The destination height is not consulted: the buffer
// must hold at least as many block rows as the source.
void BlitCopyCompressedDXT1ToDXT5(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination, int destinationWidth, int)
{
    if (sourceWidth < 1 || sourceHeight < 1)
        return;
    const int blocksWide = (sourceWidth + 3) / 4;
    const int destinationBlocksWide = (destinationWidth + 3) / 4;
    if (destinationBlocksWide < blocksWide)
        return;
    const int rows = std::max(1, (sourceHeight + 3) / 4);
    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < blocksWide; ++column)
        {
            // DXT5 stores alpha in the first 8 bytes. With both endpoints equal, index 7 means a
            // fixed 255, and all-ones bits select index 7 everywhere.
            uint8_t* block = destination + ((size_t)row * destinationBlocksWide + column) * 16;
            // An alpha block that decodes to 255 in every pixel.
            memset(block, 0xFF, 8);
            memcpy(block + 8, source + ((size_t)row * blocksWide + column) * 8, 8);
        }
    }
}

namespace
{
// memcpy permits any alignment. The value is in native byte order, which is what the format's
// masks and shifts are applied to.
inline uint32_t LoadPixel(const uint8_t* pixel)
{
    uint32_t value;
    memcpy(&value, pixel, 4);
    return value;
}

inline void StorePixel(uint8_t* pixel, uint32_t value)
{
    memcpy(pixel, &value, 4);
}

// The result is moved down to bit 0 but not rescaled, so a channel narrower than 8 bits keeps its
// own range.
inline uint32_t Channel(uint32_t pixel, const prcore::PixelFormat& format, prcore::PixelChannel channel)
{
    return (pixel & format.GetMask(channel)) >> format.GetShift(channel);
}

template<class Recode>
void ForEachPixel(int width, int height, uint8_t* data, int rowBytes, Recode recode)
{
    if (width <= 0 || height <= 0 || data == nullptr)
        return;
    for (int y = 0; y < height; ++y)
    {
        // Each row is located from rowBytes, so padding after the last pixel of a row is neither
        // read nor changed.
        uint8_t* pixel = data + (size_t)y * rowBytes;
        for (int x = 0; x < width; ++x, pixel += 4)
            StorePixel(pixel, recode(LoadPixel(pixel)));
    }
}
}

// Multiplies each colour by the alpha multiplier, with a total gain of 4, and makes the pixel
// opaque. Colour 128 with multiplier 64 gives 128 * 64 * 8 = 65536, and 65536 / 510 truncates to
// 128.
void DecodeRGBM(int width, int height, uint8_t* data, int rowBytes, const prcore::PixelFormat& format)
{
    using namespace prcore;
    ForEachPixel(width, height, data, rowBytes, [&format](uint32_t pixel) {
        const uint32_t multiplier = Channel(pixel, format, kChannelAlpha) & 0xFF;
        uint32_t result = 255u << format.GetAlphaShift();
        for (PixelChannel channel : { kChannelRed, kChannelGreen, kChannelBlue })
        {
            const uint32_t v = (Channel(pixel, format, channel) & 0xFF) * multiplier * 8;
            // 130560 is 256 * 510, the first value whose quotient would no longer fit in 8 bits
            // and would spill into a neighbouring channel.
            result |= (v >= 130560 ? 255u : v / 510) << format.GetShift(channel);
        }
        return result;
    });
}

void SetAlphaChannel(int width, int height, uint8_t* data, int rowBytes, const prcore::PixelFormat& format, uint8_t alpha)
{
    const uint32_t mask = format.GetAlphaMask();
    // Masking after the shift keeps the value inside the alpha field. A format with an empty alpha
    // mask leaves pixels unchanged.
    const uint32_t bits = ((uint32_t)alpha << format.GetAlphaShift()) & mask;
    ForEachPixel(width, height, data, rowBytes, [mask, bits](uint32_t pixel) { return (pixel & ~mask) | bits; });
}

void SetAlphaToRedChannel(int width, int height, uint8_t* data, int rowBytes, const prcore::PixelFormat& format)
{
    const uint32_t mask = format.GetAlphaMask();
    ForEachPixel(width, height, data, rowBytes, [&format, mask](uint32_t pixel) {
        const uint32_t red = Channel(pixel, format, prcore::kChannelRed);
        return (pixel & ~mask) | ((red << format.GetAlphaShift()) & mask);
    });
}

namespace
{
// The piecewise-linear gamma curve of build target 11, expanded to linear light.
double XenonCurveToLinear(double x)
{
    if (x < 0.0)
        return 0.0;
    if (x < 0.25)
        return x * 0.25;
    if (x < 0.375)
        return (x - 0.25) * 0.5 + 0.0625;
    if (x < 0.75)
        return x - 0.375 + 0.125;
    if (x < 1.0)
        return (x - 0.75) * 2.0 + 0.5;
    return 1.0;
}

// Expects linear light and returns the sRGB-encoded value: a straight line near black, a power
// curve above it.
double LinearToSRGB(double linear)
{
    if (linear <= 0.0)
        return 0.0;
    if (linear <= 0.0031308)
        return linear * 12.92;
    return 1.055 * std::pow(linear, 0.41666) - 0.055;
}
}

// Re-encodes colour in two steps, curve to linear and linear to sRGB, and carries alpha over as it
// is. A byte of 128 becomes about 0.252 linear, then about 0.539, and is stored as 137.
void XenonToNormalSRGBTexture(int width, int height, uint8_t* data, int rowBytes, const prcore::PixelFormat& format)
{
    using namespace prcore;
    ForEachPixel(width, height, data, rowBytes, [&format](uint32_t pixel) {
        uint32_t result = pixel & format.GetAlphaMask();
        for (PixelChannel channel : { kChannelRed, kChannelGreen, kChannelBlue })
        {
            const double srgb = LinearToSRGB(XenonCurveToLinear((Channel(pixel, format, channel) & 0xFF) / 255.0));
            // Truncated, not rounded; the small bias keeps 1.055 - 0.055 from truncating 255 to 254.
            const uint32_t value = std::min<uint32_t>((uint32_t)(srgb * 255.0 + 1e-6), 255);
            result |= (value << format.GetShift(channel)) & format.GetMask(channel);
        }
        return result;
    });
}

// Only whole groups are swizzled: a group cut off by byteCount would reach past it.
void SwizzleRGB24ToBGR24(uint8_t* data, int byteCount)
{
    // The middle byte stays put, so swapping the outer two is enough, and a second call restores
    // the data. With 7 bytes, two groups are swapped and the last byte is left alone.
    for (int i = 0; i + 3 <= byteCount; i += 3)
        std::swap(data[i], data[i + 2]);
}

void SwizzleBGRAToRGBA32(uint8_t* data, int byteCount)
{
    for (int i = 0; i + 4 <= byteCount; i += 4)
        std::swap(data[i], data[i + 2]);
}

void SwizzleRGBA32ToBGRA32(uint8_t* data, int byteCount)
{
    // Exchanging bytes 0 and 2 is its own inverse, so both directions share one loop.
    SwizzleBGRAToRGBA32(data, byteCount);
}

void SwizzleARGB32ToBGRA32(uint8_t* data, int byteCount)
{
    // Two swaps reverse the four bytes, turning A, R, G, B into B, G, R, A. Trailing bytes short
    // of a full pixel stay as they are.
    for (int i = 0; i + 4 <= byteCount; i += 4)
    {
        std::swap(data[i], data[i + 3]);
        std::swap(data[i + 1], data[i + 2]);
    }
}
