// DXT1, DXT3 and DXT5 decoding, and the dispatch over every software-decoded format. Pixels are
// RGBA32: as a little-endian word, red in bits 0-7 and alpha in bits 24-31.
#include "Runtime/Graphics/TextureDecompression.h"

#include <cstring>

namespace
{
// Each argument must be at most 255, because a larger one would spill into the next channel's
// bits. Opaque red (255, 0, 0, 255) gives 0xFF0000FF.
inline uint32_t PackRGBA(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | g << 8 | b << 16 | a << 24;
}

inline uint32_t PackColor(const Color8888& c)
{
    return PackRGBA(c.r, c.g, c.b, c.a);
}

// Builds the word from single bytes, so the result depends neither on the host's byte order nor on
// the alignment of the pointer. Bytes 0x00, 0xF8 give 0xF800.
inline uint16_t LoadBlockWord(const uint8_t* bytes)
{
    return (uint16_t)(bytes[0] | bytes[1] << 8);
}

// Reads eight bytes: two 16-bit end colours, then one byte of palette indices for each of the four
// rows.
DXTColBlock LoadColorBlock(const uint8_t* bytes)
{
    DXTColBlock block;
    block.col0 = LoadBlockWord(bytes);
    block.col1 = LoadBlockWord(bytes + 2);
    memcpy(block.row, bytes + 4, 4);
    return block;
}

// The colour part of every DXT block: palette index per pixel, into 4 x 4 pixels. DXT3 and
// DXT5 colour blocks always have four colours, as the device decodes them; only DXT1 blocks
// with col0 <= col1 have three and transparent black.
void DecodeColorBlock(const uint8_t* bytes, uint32_t* pixels, int destinationWidth, bool alwaysFourColors)
{
    DXTColBlock block = LoadColorBlock(bytes);
    Color8888 colors[4];
    // Only col0 <= col1 needs the forced palette; with col0 > col1 the other branch yields four
    // colours as well.
    if (alwaysFourColors && block.col0 <= block.col1)
        GetFourColorBlockColors(&block, colors);
    else
        GetColorBlockColors(&block, colors);
    uint32_t packed[4];
    for (int i = 0; i < 4; ++i)
        packed[i] = PackColor(colors[i]);
    for (int y = 0; y < 4; ++y)
    {
        // The leftmost pixel has the lowest two bits: a row byte of 0xE4 selects colours 0, 1, 2,
        // 3 from left to right.
        for (int x = 0; x < 4; ++x)
            pixels[y * destinationWidth + x] = packed[(block.row[y] >> (2 * x)) & 3];
    }
}

// Replaces the alpha of pixels whose colour is already decoded. Each row is a 16-bit word with
// four bits per pixel, leftmost lowest; times 17 stretches 0..15 to exactly 0..255, so 8 becomes
// 136.
void DecodeExplicitAlpha(const uint8_t* bytes, uint32_t* pixels, int destinationWidth)
{
    for (int y = 0; y < 4; ++y)
    {
        const uint16_t word = LoadBlockWord(bytes + 2 * y);
        for (int x = 0; x < 4; ++x)
        {
            uint32_t& pixel = pixels[y * destinationWidth + x];
            pixel = (pixel & 0x00FFFFFFu) | ((uint32_t)((word >> (4 * x)) & 0xF) * 17) << 24;
        }
    }
}

// Writes whole 4 x 4 blocks without clipping, so the destination needs destinationWidth of at
// least blocksWide * 4 and blocksHigh * 4 rows.
template<int kBlockBytes, bool kExplicitAlpha, bool kInterpolatedAlpha>
void DecompressDXTBlocks(int blocksWide, int blocksHigh, int destinationWidth, const uint32_t* source, uint32_t* destination)
{
    const uint8_t* block = (const uint8_t*)source;
    for (int blockY = 0; blockY < blocksHigh; ++blockY)
    {
        for (int blockX = 0; blockX < blocksWide; ++blockX, block += kBlockBytes)
        {
            // The casts make the offset arithmetic size_t, so it does not overflow int on large
            // images.
            uint32_t* pixels = destination + (size_t)blockY * 4 * destinationWidth + (size_t)blockX * 4;
            // The colour part is the last eight bytes: offset 0 in an 8-byte block, 8 in a 16-byte
            // one. It must be decoded before alpha, since it overwrites whole pixels, alpha
            // included.
            DecodeColorBlock(block + kBlockBytes - 8, pixels, destinationWidth, kBlockBytes == 16);
            if (kExplicitAlpha)
                DecodeExplicitAlpha(block, pixels, destinationWidth);
            if (kInterpolatedAlpha)
            {
                DXTAlphaBlock3BitLinear alpha;
                memcpy(&alpha, block, sizeof(alpha));
                DecodeAlpha3BitLinear(pixels, alpha, destinationWidth, 0x00FFFFFFu);
            }
        }
    }
}
}

namespace
{
// Widens 5:6:5 colours to eight bits by repeating the top bits at the bottom, so that full
// intensity reaches 255: red 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
void GetEndColors(const DXTColBlock* block, Color8888 colors[4])
{
    const uint16_t ends[2] = { block->col0, block->col1 };
    for (int i = 0; i < 2; ++i)
    {
        const uint32_t r = ends[i] >> 11, g = (ends[i] >> 5) & 0x3F, b = ends[i] & 0x1F;
        colors[i] = { (uint8_t)(r << 3 | r >> 2), (uint8_t)(g << 2 | g >> 4), (uint8_t)(b << 3 | b >> 2), 255 };
    }
}

// Needs entries 0 and 1 filled in first. Division truncates; ends of 255 and 0 give 170 and 85.
void InterpolateThirds(Color8888 colors[4])
{
    const Color8888& c0 = colors[0];
    const Color8888& c1 = colors[1];
    colors[2] = { (uint8_t)((2 * c0.r + c1.r) / 3), (uint8_t)((2 * c0.g + c1.g) / 3), (uint8_t)((2 * c0.b + c1.b) / 3), 255 };
    colors[3] = { (uint8_t)((c0.r + 2 * c1.r) / 3), (uint8_t)((c0.g + 2 * c1.g) / 3), (uint8_t)((c0.b + 2 * c1.b) / 3), 255 };
}
}

void GetFourColorBlockColors(const DXTColBlock* block, Color8888 colors[4])
{
    GetEndColors(block, colors);
    InterpolateThirds(colors);
}

// The order of the raw 16-bit end colours selects the mode, and equal ones take the three-colour
// branch: their average, then transparent black.
void GetColorBlockColors(const DXTColBlock* block, Color8888 colors[4])
{
    GetEndColors(block, colors);
    if (block->col0 > block->col1)
        InterpolateThirds(colors);
    else
    {
        const Color8888& c0 = colors[0];
        const Color8888& c1 = colors[1];
        colors[2] = { (uint8_t)((c0.r + c1.r) / 2), (uint8_t)((c0.g + c1.g) / 2), (uint8_t)((c0.b + c1.b) / 2), 255 };
        colors[3] = { 0, 0, 0, 0 };
    }
}

// Bits set in keepMask stay as they are in the pixel; the rest come from the decoded alpha, which
// sits in the top byte.
void DecodeAlpha3BitLinear(uint32_t* pixels, const DXTAlphaBlock3BitLinear& block, int destinationWidth, uint32_t keepMask)
{
    const uint32_t a0 = block.alpha0, a1 = block.alpha1;
    uint32_t alphas[8] = { a0, a1 };
    if (a0 > a1)
    {
        // Six steps between the ends, rounded to nearest: for 255 and 0 the first is (6 * 255 + 3)
        // / 7 = 219.
        for (int i = 1; i <= 6; ++i)
            alphas[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    }
    else
    {
        // With a0 <= a1 there are only four steps, leaving the last two entries for exact 0 and
        // 255.
        for (int i = 1; i <= 4; ++i)
            alphas[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
    }
    // Two 24-bit groups of eight 3-bit indices, pixels numbered row by row.
    const uint32_t low = block.stuff[0] | block.stuff[1] << 8 | block.stuff[2] << 16;
    const uint32_t high = block.stuff[3] | block.stuff[4] << 8 | block.stuff[5] << 16;
    for (int k = 0; k < 16; ++k)
    {
        // Eight indices fill 24 bits exactly, so none straddles the groups. Pixel 9 is read from
        // high >> 3 and lands in row 2, column 1.
        const uint32_t bits = k < 8 ? low >> (3 * k) : high >> (3 * (k - 8));
        uint32_t& pixel = pixels[(k / 4) * destinationWidth + (k % 4)];
        pixel = (pixel & keepMask) | ((alphas[bits & 7] << 24) & ~keepMask);
    }
}

void DecompressDXT1(int blocksWide, int blocksHigh, int destinationWidth, const uint32_t* source, uint32_t* destination)
{
    DecompressDXTBlocks<8, false, false>(blocksWide, blocksHigh, destinationWidth, source, destination);
}

void DecompressDXT3(int blocksWide, int blocksHigh, int destinationWidth, const uint32_t* source, uint32_t* destination)
{
    DecompressDXTBlocks<16, true, false>(blocksWide, blocksHigh, destinationWidth, source, destination);
}

void DecompressDXT5(int blocksWide, int blocksHigh, int destinationWidth, const uint32_t* source, uint32_t* destination)
{
    DecompressDXTBlocks<16, false, true>(blocksWide, blocksHigh, destinationWidth, source, destination);
}

// Returns false, with the destination untouched, for a format not listed. The DXT cases size their
// work by width and height, the ETC2 cases by the destination's dimensions.
bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const uint32_t* source, int destinationWidth, int destinationHeight, uint32_t* destination)
{
    // Rounds up so that a partial block counts: width 5 takes two blocks, and a 1 x 1 level still
    // takes one.
    const int blocksWide = (width + 3) / 4;
    const int blocksHigh = (height + 3) / 4;
    switch (format)
    {
        case kTexFormatDXT1: DecompressDXT1(blocksWide, blocksHigh, destinationWidth, source, destination); return true;
        case kTexFormatDXT3: DecompressDXT3(blocksWide, blocksHigh, destinationWidth, source, destination); return true;
        case kTexFormatDXT5: DecompressDXT5(blocksWide, blocksHigh, destinationWidth, source, destination); return true;
        case kTexFormatETC2_RGB: DecompressETC2_RGB8((uint8_t*)destination, (const uint8_t*)source, destinationWidth, destinationHeight); return true;
        case kTexFormatETC2_RGBA1: DecompressETC2_RGB8_A1((uint8_t*)destination, (const uint8_t*)source, destinationWidth, destinationHeight); return true;
        case kTexFormatETC2_RGBA8: DecompressETC2_RGBA8((uint8_t*)destination, (const uint8_t*)source, destinationWidth, destinationHeight); return true;
        default: return false;
    }
}

// The level number is ignored, so width, height and source must already be those of the wanted
// level.
bool DecompressNativeTextureFormatWithMipLevel(TextureFormat format, int width, int height, int, const uint32_t* source, int destinationWidth, int destinationHeight, uint32_t* destination)
{
    return DecompressNativeTextureFormat(format, width, height, source, destinationWidth, destinationHeight, destination);
}
