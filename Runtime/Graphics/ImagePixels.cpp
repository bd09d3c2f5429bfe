// Per-pixel and per-block reads and writes of images, with wrap modes and DXT block decoding.
#include "Runtime/Graphics/ImagePixels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"

// Pixels are located by row and column arithmetic on tight rows, or through the row pointer of an
// ImageReference, then converted between their stored layout and bytes or floats. Coordinates of
// single and bilinear accesses first pass through the wrap mode, while block accesses refuse a
// rectangle that leaves the image. DXT reads find the 4 x 4 blocks involved, decode them into a
// scratch buffer and pick out the wanted pixels. Failures are logged with shared messages and
// reported as white or false. The code keeps no state between calls.
const char* const kUnsupportedSetPixelOpFormatMessage = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
const char* const kUnsupportedGetPixelOpFormatMessage = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";

namespace
{
// Stands in for a pixel that cannot be read, so callers of the single-pixel read get a colour even
// on failure.
const ColorRGBA32 kOpaqueWhite(255, 255, 255, 255);

inline uint8_t FloatToByte(float value, float scale = 255.0f)
{
    // Also maps NaN to 0.
    if (!(value > 0.0f))
        return 0;
    // Clamping before scaling keeps the cast in range, and adding 0.5 turns its truncation into
    // rounding: 0.5 gives 127.5 + 0.5 = 128, or 16 with a scale of 31.
    return (uint8_t)(std::min(value, 1.0f) * scale + 0.5f);
}

inline float ByteToFloat(uint8_t value)
{
    return value / 255.0f;
}

inline ColorRGBAf ToFloat(const ColorRGBA32& color)
{
    return ColorRGBAf(ByteToFloat(color.r), ByteToFloat(color.g), ByteToFloat(color.b), ByteToFloat(color.a));
}

// Callers pass DXT formats here, so whatever is not DXT1 has the 16-byte block with separate
// alpha.
inline int DXTBlockBytes(TextureFormat format)
{
    return format == kTexFormatDXT1 ? 8 : 16;
}

// Puts the word together low byte first, which works at odd addresses and on either host byte
// order: bytes 0x00, 0xF8 give 0xF800.
inline uint16_t LoadWord(const uint8_t* bytes)
{
    return (uint16_t)(bytes[0] | bytes[1] << 8);
}

// Repeats the top bits in the freed low bits so that the full value reaches 255: red 31 gives 248
// | 7 = 255, where a plain shift would stop at 248. Red 16 gives 128 | 4 = 132.
inline ColorRGBA32 WidenRGB565(uint16_t word)
{
    const uint32_t r = word >> 11, g = (word >> 5) & 0x3F, b = word & 0x1F;
    return ColorRGBA32((uint8_t)(r << 3 | r >> 2), (uint8_t)(g << 2 | g >> 4), (uint8_t)(b << 3 | b >> 2), 255);
}

// Both coordinates are wrapped as soon as either lies outside the image.
void WrapCoordinates(int& x, int& y, int width, int height, int wrapMode)
{
    if (x >= 0 && x < width && y >= 0 && y < height)
        return;
    // Repeat is the one mode singled out; all other values clamp.
    if (wrapMode == kTexWrapRepeat)
    {
        x = RepeatCoordinate(x, width);
        y = RepeatCoordinate(y, height);
    }
    else
    {
        x = ClampCoordinate(x, width);
        y = ClampCoordinate(y, height);
    }
}

// Expects coordinates already wrapped into the image. It decodes the one block that holds the
// pixel and picks the pixel from the 16 results.
ColorRGBA32 ReadDXTPixel(const uint8_t* data, int width, TextureFormat format, int x, int y)
{
    const int blocksWide = (width + 3) / 4;
    // Blocks lie row by row, with partial blocks counted as whole. In a DXT1 image 6 wide, pixel
    // (5, 5) is in block column 1 of block row 1, at byte (1 * 2 + 1) * 8 = 24.
    const uint8_t* block = data + ((size_t)(y / 4) * blocksWide + (size_t)(x / 4)) * DXTBlockBytes(format);
    uint32_t decoded[16];
    DecompressNativeTextureFormat(format, 4, 4, (const uint32_t*)block, 4, 4, decoded);
    ColorRGBA32 color;
    // The position inside the block is the remainder by 4: (5, 5) is entry 1 * 4 + 1 = 5. The
    // decoded word is copied byte for byte because its bytes are already in r, g, b, a order.
    memcpy(&color, &decoded[(y % 4) * 4 + (x % 4)], sizeof(color));
    return color;
}

// The uncompressed formats the block and bilinear reads accept; false for the others.
bool ReadPixelAsFloat(const uint8_t* pixel, TextureFormat format, ColorRGBAf& color)
{
    switch (format)
    {
        // Alpha8 stores no colour and reads as white; RGB24 stores no alpha and reads as opaque.
        case kTexFormatAlpha8: color = ColorRGBAf(1.0f, 1.0f, 1.0f, ByteToFloat(pixel[0])); return true;
        case kTexFormatRGB24: color = ColorRGBAf(ByteToFloat(pixel[0]), ByteToFloat(pixel[1]), ByteToFloat(pixel[2]), 1.0f); return true;
        case kTexFormatRGBA32: color = ColorRGBAf(ByteToFloat(pixel[0]), ByteToFloat(pixel[1]), ByteToFloat(pixel[2]), ByteToFloat(pixel[3])); return true;
        case kTexFormatARGB32: color = ColorRGBAf(ByteToFloat(pixel[1]), ByteToFloat(pixel[2]), ByteToFloat(pixel[3]), ByteToFloat(pixel[0])); return true;
        case kTexFormatBGRA32: color = ColorRGBAf(ByteToFloat(pixel[2]), ByteToFloat(pixel[1]), ByteToFloat(pixel[0]), ByteToFloat(pixel[3])); return true;
        // The colour is left untouched, so the caller must act on the result before using it.
        default: return false;
    }
}

// The formats pixels can be written in; false for the others.
bool WritePixelFromFloat(uint8_t* pixel, TextureFormat format, const ColorRGBAf& color)
{
    switch (format)
    {
        case kTexFormatAlpha8:
            pixel[0] = FloatToByte(color.a);
            return true;
        case kTexFormatRGB24:
            pixel[0] = FloatToByte(color.r); pixel[1] = FloatToByte(color.g); pixel[2] = FloatToByte(color.b);
            return true;
        case kTexFormatRGBA32:
            pixel[0] = FloatToByte(color.r); pixel[1] = FloatToByte(color.g); pixel[2] = FloatToByte(color.b); pixel[3] = FloatToByte(color.a);
            return true;
        case kTexFormatARGB32:
            pixel[0] = FloatToByte(color.a); pixel[1] = FloatToByte(color.r); pixel[2] = FloatToByte(color.g); pixel[3] = FloatToByte(color.b);
            return true;
        case kTexFormatRGB565:
        {
            // Each channel is rounded to its own width, 5, 6 or 5 bits. Red 1, green 0 and blue
            // 0.5 give 31 << 11 | 16 = 0xF810, stored as 0x10, 0xF8 to match LoadWord.
            const uint16_t word = (uint16_t)(FloatToByte(color.r, 31.0f) << 11 | FloatToByte(color.g, 63.0f) << 5 | FloatToByte(color.b, 31.0f));
            pixel[0] = (uint8_t)word;
            pixel[1] = (uint8_t)(word >> 8);
            return true;
        }
        default:
            return false;
    }
}

// The rectangle must lie inside the image; sums are taken in 64 bits so that huge sizes
// cannot wrap around into range.
bool IsRectangleInside(int x, int y, int blockWidth, int blockHeight, int width, int height)
{
    return x >= 0 && y >= 0 && (int64_t)x + blockWidth <= width && (int64_t)y + blockHeight <= height;
}

// Decodes the rectangle widened to whole blocks into a scratch buffer, one block row at a time,
// then converts the requested pixels to floats. The caller must have checked that the rectangle
// has a positive size and lies inside the image.
bool GetDXTPixelBlock(const uint8_t* data, int width, TextureFormat format, int x, int y, int blockWidth, int blockHeight, ColorRGBAf* colors)
{
    const int columnInBlock = x % 4, rowInBlock = y % 4;
    // The pixels skipped at the left of the first block count too: x = 5 and width 33 give 1 + 33
    // = 34 columns, rounded up to 36.
    const size_t bufferWidth = ((size_t)columnInBlock + blockWidth + 3) / 4 * 4;
    const size_t bufferHeight = ((size_t)rowInBlock + blockHeight + 3) / 4 * 4;
    const size_t bufferBytes = bufferWidth * bufferHeight * 4;
    // Small reads decode on the stack.
    alignas(16) uint8_t stackBuffer[1999];
    // The 15 spare bytes limit the stack buffer to 1984 bytes of pixels, which is 31 decoded
    // blocks of 64 bytes. A larger read takes heap memory.
    uint32_t* buffer = bufferBytes + 15 <= sizeof(stackBuffer) ? (uint32_t*)stackBuffer : (uint32_t*)KORVA_MALLOC_NULL(kMemTempAlloc, bufferBytes);
    if (buffer == nullptr)
    {
        ErrorString("Out of memory decoding the texture rectangle");
        return false;
    }
    const int blocksWide = (width + 3) / 4;
    const int blockBytes = DXTBlockBytes(format);
    // The decoder is given the buffer's width as the image width, so it expects block rows to
    // follow each other at that width. Source rows are blocksWide blocks apart; one call for the
    // whole rectangle would read wrong blocks from the second row on.
    for (size_t k = 0; k < bufferHeight; k += 4)
    {
        const size_t blockRow = (size_t)(y / 4) + k / 4;
        const uint8_t* firstBlock = data + (blockRow * blocksWide + (size_t)(x / 4)) * blockBytes;
        // k counts pixel rows and the buffer holds one word per pixel, so k * bufferWidth is the
        // first pixel of this block row.
        DecompressNativeTextureFormat(format, (int)bufferWidth, 4, (const uint32_t*)firstBlock, (int)bufferWidth, 4, buffer + k * bufferWidth);
    }
    for (int row = 0; row < blockHeight; ++row)
    {
        for (int column = 0; column < blockWidth; ++column)
        {
            ColorRGBA32 color;
            // Adding rowInBlock and columnInBlock skips the decoded pixels that lie before the
            // rectangle.
            memcpy(&color, &buffer[(size_t)(rowInBlock + row) * bufferWidth + columnInBlock + column], sizeof(color));
            colors[(size_t)row * blockWidth + column] = ToFloat(color);
        }
    }
    // The pointer shows which buffer was chosen above; the stack buffer must not reach the
    // allocator.
    if ((uint8_t*)buffer != stackBuffer)
        KORVA_FREE(kMemTempAlloc, buffer);
    return true;
}
}

// Sizes below 1 give 0, so the result is never negative.
int ClampCoordinate(int coordinate, int size)
{
    if (size < 1 || coordinate < 0)
        return 0;
    return std::min(coordinate, size - 1);
}

int RepeatCoordinate(int coordinate, int size)
{
    if (size <= 0)
        return 0;
    // 64-bit: the shift into the positive range overflows 32 bits near INT_MIN.
    int64_t c = coordinate;
    // Adds enough whole sizes to make the value positive; the modulo below removes any surplus.
    // For -5 in 4: -5 / 4 is -1, so 2 * 4 is added, giving 3. For -4 the sum is 4, which the
    // modulo turns into 0.
    if (c < 0)
        c += (1 - c / size) * (int64_t)size;
    return (int)(c % size);
}

ColorRGBA32 GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode, int x, int y)
{
    if (data == nullptr || width <= 0 || height <= 0)
        return kOpaqueWhite;
    // Wrapping must come before any address is formed, since both the DXT and the plain reads
    // below index with x and y unchecked.
    WrapCoordinates(x, y, width, height, wrapMode);
    if (IsCompressedDXTTextureFormat(format))
        return ReadDXTPixel(data, width, format, x, y);
    // DXT formats have already returned, so this turns away the remaining block formats, whose
    // pixels have no address of their own.
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        return kOpaqueWhite;
    }
    const uint8_t* pixel = data + (size_t)y * GetRowBytesFromWidthAndFormat(width, format) + (size_t)x * GetBytesFromTextureFormat(format);
    switch (format)
    {
        case kTexFormatAlpha8: return ColorRGBA32(255, 255, 255, pixel[0]);
        case kTexFormatARGB4444:
        {
            // Multiplying by 17 repeats the four bits, so 15 becomes 255 and 8 becomes 136. The
            // word 0xF84C reads as alpha 255, red 136, green 68 and blue 204.
            const uint16_t word = LoadWord(pixel);
            return ColorRGBA32((uint8_t)(((word >> 8) & 0xF) * 17), (uint8_t)(((word >> 4) & 0xF) * 17), (uint8_t)((word & 0xF) * 17), (uint8_t)((word >> 12) * 17));
        }
        case kTexFormatRGBA4444:
        {
            const uint16_t word = LoadWord(pixel);
            return ColorRGBA32((uint8_t)((word >> 12) * 17), (uint8_t)(((word >> 8) & 0xF) * 17), (uint8_t)(((word >> 4) & 0xF) * 17), (uint8_t)((word & 0xF) * 17));
        }
        case kTexFormatRGB24: return ColorRGBA32(pixel[0], pixel[1], pixel[2], 255);
        case kTexFormatRGBA32: return ColorRGBA32(pixel[0], pixel[1], pixel[2], pixel[3]);
        case kTexFormatARGB32: return ColorRGBA32(pixel[1], pixel[2], pixel[3], pixel[0]);
        case kTexFormatBGRA32: return ColorRGBA32(pixel[2], pixel[1], pixel[0], pixel[3]);
        case kTexFormatRGB565: return WidenRGB565(LoadWord(pixel));
        default:
            ErrorString(kUnsupportedGetPixelOpFormatMessage);
            return kOpaqueWhite;
    }
}

// Goes through the image's own row pointer, so views with padded rows are written correctly. A
// view without pixels is skipped silently.
void SetImagePixel(ImageReference& image, int x, int y, int wrapMode, const ColorRGBAf& color)
{
    if (image.GetImageData() == nullptr)
        return;
    WrapCoordinates(x, y, image.GetWidth(), image.GetHeight(), wrapMode);
    uint8_t* pixel = image.GetRowPtr(y) + (size_t)x * GetBytesFromTextureFormat(image.GetFormat());
    // This list has to agree with the formats WritePixelFromFloat accepts, because its result is
    // not looked at. BGRA32 is absent: it can be read but not written.
    if (image.GetFormat() == kTexFormatRGB565 || image.GetFormat() == kTexFormatAlpha8 || image.GetFormat() == kTexFormatRGB24
        || image.GetFormat() == kTexFormatRGBA32 || image.GetFormat() == kTexFormatARGB32)
        WritePixelFromFloat(pixel, image.GetFormat(), color);
    else
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
}

// The size is tested before the rectangle, the rectangle before the pointer and the format last. A
// null pointer gives false without a message. The colours array must have room for blockWidth *
// blockHeight entries.
bool GetImagePixelBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth, int blockHeight, ColorRGBAf* colors)
{
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    if (!IsRectangleInside(x, y, blockWidth, blockHeight, width, height))
    {
        // The last failing test names the rectangle's fault.
        char message[256] = "Texture rectangle is out of bounds";
        if (x < 0)
            snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
        if (y < 0)
            snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
        // Both edge tests add in 64 bits, so an origin near INT_MAX is still reported as outside.
        if ((int64_t)x + blockWidth > width)
            snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
        if ((int64_t)y + blockHeight > height)
            snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
        ErrorString(message);
        return false;
    }
    if (data == nullptr)
        return false;
    if (IsCompressedDXTTextureFormat(format))
        return GetDXTPixelBlock(data, width, format, x, y, blockWidth, blockHeight, colors);

    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    const size_t rowBytes = (size_t)width * bytesPerPixel;
    for (int row = 0; row < blockHeight; ++row)
    {
        const uint8_t* pixel = data + (size_t)(y + row) * rowBytes + (size_t)x * bytesPerPixel;
        for (int column = 0; column < blockWidth; ++column, pixel += bytesPerPixel)
        {
            ColorRGBAf& color = colors[(size_t)row * blockWidth + column];
            // RGB565 is handled here and not in ReadPixelAsFloat, which the bilinear read also
            // uses; that read therefore refuses RGB565 while block reads accept it.
            if (format == kTexFormatRGB565)
                color = ToFloat(WidenRGB565(LoadWord(pixel)));
            else if (!ReadPixelAsFloat(pixel, format, color))
            {
                ErrorString(kUnsupportedGetPixelOpFormatMessage);
                return false;
            }
        }
    }
    return true;
}

// All tests come before the first write, so a false result means that no pixel has changed.
bool SetImagePixelBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth, int blockHeight, int pixelCount, const ColorRGBAf* colors)
{
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The product is taken in 64 bits: 70000 * 70000 is 4900000000, which 32 bits would cut to
    // 605032704 and might let through.
    const int64_t needed = (int64_t)blockWidth * blockHeight;
    if (needed > INT32_MAX || pixelCount < needed)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (!IsRectangleInside(x, y, blockWidth, blockHeight, width, height))
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    // Testing the format once up front allows the loop below to ignore the result of
    // WritePixelFromFloat.
    if (format != kTexFormatAlpha8 && format != kTexFormatRGB24 && format != kTexFormatRGBA32 && format != kTexFormatARGB32 && format != kTexFormatRGB565)
    {
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return false;
    }
    if (data == nullptr)
        return false;
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    const size_t rowBytes = (size_t)width * bytesPerPixel;
    for (int row = 0; row < blockHeight; ++row)
    {
        uint8_t* pixel = data + (size_t)(y + row) * rowBytes + (size_t)x * bytesPerPixel;
        for (int column = 0; column < blockWidth; ++column, pixel += bytesPerPixel)
            WritePixelFromFloat(pixel, format, colors[(size_t)row * blockWidth + column]);
    }
    return true;
}

// Mixes the pixel at the rounded-down position with its right, next-row and diagonal neighbours.
// With width 2, u = 0.5 gives px = 1, which is exactly column 1 with no share of its neighbour.
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode, float u, float v)
{
    const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);
    if (data == nullptr || width <= 0 || height <= 0)
        return kWhite;
    // Kept inside the int range so that the floor below is defined; wrapping does the rest.
    const float kLimit = 1073741824.0f;
    // NaN counts as 0. The limit is 2 to the power of 30, which leaves room for the steps of 1 on
    // either side.
    const float px = std::isnan(u) ? 0.0f : std::clamp(width * u, -kLimit, kLimit);
    const float py = std::isnan(v) ? 0.0f : std::clamp(height * v, -kLimit, kLimit);
    // The cast cuts towards zero, so negative values are first lowered by almost 1 to round down.
    // For px = -0.5 that is about -1.5, cut to -1, and fx becomes 0.5.
    const int x0 = (int)(px < 0.0f ? px - 0.99999994f : px);
    const int y0 = (int)(py < 0.0f ? py - 0.99999994f : py);
    const float fx = px - x0, fy = py - y0;

    ColorRGBAf samples[4];
    const int offsets[4][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
    if (IsCompressedDXTTextureFormat(format))
    {
        // When all four pixels are inside, one 2 x 2 block read fetches them together, instead of
        // decoding a block for each pixel.
        if (x0 >= 0 && x0 + 1 < width && y0 >= 0 && y0 + 1 < height)
        {
            ColorRGBAf block[4];
            GetImagePixelBlock(data, width, height, format, x0, y0, 2, 2, block);
            samples[0] = block[0];
            samples[1] = block[1];
            samples[2] = block[2];
            samples[3] = block[3];
        }
        else
        {
            // At an edge the neighbours may wrap to the far side, so each is read by itself
            // through the wrap mode.
            for (int i = 0; i < 4; ++i)
                samples[i] = ToFloat(GetImagePixel(data, width, height, format, wrapMode, x0 + offsets[i][0], y0 + offsets[i][1]));
        }
    }
    else
    {
        const int bytesPerPixel = GetBytesFromTextureFormat(format);
        for (int i = 0; i < 4; ++i)
        {
            int x = x0 + offsets[i][0], y = y0 + offsets[i][1];
            // Each neighbour is wrapped separately. In Repeat mode the right neighbour of the last
            // column is column 0; when clamping it is the last column again.
            WrapCoordinates(x, y, width, height, wrapMode);
            const uint8_t* pixel = data + ((size_t)y * width + x) * bytesPerPixel;
            // The compressed test comes first and stops ReadPixelAsFloat from being called for
            // such formats.
            if (IsCompressedTextureFormat(format) || !ReadPixelAsFloat(pixel, format, samples[i]))
            {
                ErrorString(kUnsupportedGetPixelOpFormatMessage);
                return kWhite;
            }
        }
    }
    // s0 and s1 are the pair in row y0, s2 and s3 the pair in the next row. fx mixes within each
    // pair and fy between the two.
    auto mix = [fx, fy](float s0, float s1, float s2, float s3) {
        return (s0 * (1.0f - fx) + s1 * fx) * (1.0f - fy) + (s2 * (1.0f - fx) + s3 * fx) * fy;
    };
    return ColorRGBAf(mix(samples[0].r, samples[1].r, samples[2].r, samples[3].r), mix(samples[0].g, samples[1].g, samples[2].g, samples[3].g),
        mix(samples[0].b, samples[1].b, samples[2].b, samples[3].b), mix(samples[0].a, samples[1].a, samples[2].a, samples[3].a));
}

// Works in place and is not reversible: colour under alpha 0 becomes 0, and a second call would
// scale by alpha again.
void Premultiply(ImageReference& image)
{
    const TextureFormat format = image.GetFormat();
    if (format != kTexFormatARGB32 && format != kTexFormatRGBA32)
    {
        ErrorString("Unsupported");
        return;
    }
    uint8_t* bytes = image.GetImageData();
    if (bytes == nullptr)
        return;
    const int alphaByte = format == kTexFormatARGB32 ? 0 : 3;
    const size_t count = image.GetImageByteCount();
    // Stops before an incomplete group of four bytes at the end.
    for (size_t i = 0; i + 4 <= count; i += 4)
    {
        const uint32_t alpha = bytes[i + alphaByte];
        for (int c = 0; c < 4; ++c)
        {
            // The alpha byte itself must stay as it is. The division cuts downwards: 200 at alpha
            // 128 gives 25600 / 255 = 100, while alpha 255 leaves a colour unchanged.
            if (c != alphaByte)
                bytes[i + c] = (uint8_t)(bytes[i + c] * alpha / 255);
        }
    }
}
