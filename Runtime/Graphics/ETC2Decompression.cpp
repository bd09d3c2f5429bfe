// ETC2 decoding (OpenGL ES 3.0's ETC2 and EAC block formats): RGB in the individual,
// differential, T, H and planar modes, RGB with punch-through alpha, and RGBA with an EAC alpha
// block. Blocks are big-endian 64-bit numbers whose pixels are numbered column by column.
#include "Runtime/Graphics/TextureDecompression.h"

#include <algorithm>

namespace
{
// Turns ETC2 blocks into RGBA bytes, one block at a time. The public functions only choose a block
// kind; DecompressBlocks walks the source, loads each 8-byte half as one number and has the colour
// decoder fill a 4 x 4 texel array. For RGBA blocks the alpha decoder then replaces the alpha, so
// it must run second. The texels are finally copied out, cropped at the destination's edges. Bit
// fields index the tables directly, so the order of their entries is part of the format.
const int kIntensityModifiers[8][2] = {
    { 2, 8 }, { 5, 17 }, { 9, 29 }, { 13, 42 }, { 18, 60 }, { 24, 80 }, { 33, 106 }, { 47, 183 },
};

// Indexed by three bits. T mode stores all three; H mode stores two and takes the lowest from the
// order of its two colours.
const int kDistances[8] = { 3, 6, 11, 16, 23, 32, 41, 64 };

// The row is the block's 4-bit table number, the column a pixel's 3-bit index. Columns 0 to 3
// lower the alpha; columns 4 to 7 raise it, or leave it alone where the entry is 0.
const int kAlphaModifiers[16][8] = {
    { -3, -6, -9, -15, 2, 5, 8, 14 }, { -3, -7, -10, -13, 2, 6, 9, 12 }, { -2, -5, -8, -13, 1, 4, 7, 12 },
    { -2, -4, -6, -13, 1, 3, 5, 12 }, { -3, -6, -8, -12, 2, 5, 7, 11 }, { -3, -7, -9, -11, 2, 6, 8, 10 },
    { -4, -7, -8, -11, 3, 6, 7, 10 }, { -3, -5, -8, -11, 2, 4, 7, 10 }, { -2, -6, -8, -10, 1, 5, 7, 9 },
    { -2, -5, -8, -10, 1, 4, 7, 9 }, { -2, -4, -8, -10, 1, 3, 7, 9 }, { -2, -5, -7, -10, 1, 4, 6, 9 },
    { -3, -4, -7, -10, 2, 3, 6, 9 }, { -1, -2, -3, -10, 0, 1, 2, 9 }, { -4, -6, -8, -9, 3, 5, 7, 8 },
    { -3, -5, -7, -9, 2, 4, 6, 8 },
};

// Built byte by byte, so the host's byte order and the alignment of the source do not matter. The
// first byte lands in bits 56 to 63.
inline uint64_t LoadBigEndian64(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// Bits(block, 59, 5) is bits 59 to 63. The count must stay below 32 for the shift of 1u; callers
// here use 1 to 8.
inline int Bits(uint64_t value, int lowest, int count)
{
    return (int)((value >> lowest) & ((1u << count) - 1));
}

// Clamping has to come before the narrowing: 263 would otherwise wrap to 7.
inline uint8_t Clamp255(int value)
{
    return (uint8_t)std::clamp(value, 0, 255);
}

// These widen a value to 8 bits by repeating its top bits below it, so that 0 stays 0 and the
// maximum reaches 255: Extend5(31) is 248 | 7 = 255, Extend5(16) is 128 | 4 = 132.
inline int Extend4(int v) { return v << 4 | v; }
inline int Extend5(int v) { return v << 3 | v >> 2; }
inline int Extend6(int v) { return v << 2 | v >> 4; }
inline int Extend7(int v) { return v << 1 | v >> 6; }

// 3-bit two's complement.
inline int SignedDelta(int v) { return v >= 4 ? v - 8 : v; }

struct Texel
{
    uint8_t r, g, b, a;
};

// Decodes one colour block into 16 texels indexed [y][x]. With punchThrough the differential
// bit is the opaque bit; a clear opaque bit makes index 2 transparent.
void DecodeColorBlock(uint64_t block, bool punchThrough, Texel out[4][4])
{
    const bool differential = Bits(block, 33, 1) != 0;
    const bool transparentAllowed = punchThrough && !differential;
    const bool flip = Bits(block, 32, 1) != 0;
    // Pixel index of (x, y): most significant bit at 16 + i, least at i, i = x * 4 + y.
    auto pixelIndex = [block](int x, int y) {
        // Pixel (1, 2) has i = 6, so its index bits are 22 and 6.
        const int i = x * 4 + y;
        return Bits(block, 16 + i, 1) << 1 | Bits(block, i, 1);
    };

    // Punch-through blocks skip this branch even with bit 33 clear, because there the bit speaks
    // of transparency and the colours are still a base and a delta.
    if (!punchThrough && !differential)
    {
        const int base[2][3] = {
            { Extend4(Bits(block, 60, 4)), Extend4(Bits(block, 52, 4)), Extend4(Bits(block, 44, 4)) },
            { Extend4(Bits(block, 56, 4)), Extend4(Bits(block, 48, 4)), Extend4(Bits(block, 40, 4)) },
        };
        const int tables[2] = { Bits(block, 37, 3), Bits(block, 34, 3) };
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 4; ++x)
            {
                // With flip set the halves are the top and bottom two rows, otherwise the left and
                // right two columns. Each half has its own base colour and modifier table.
                const int sub = flip ? (y >= 2) : (x >= 2);
                const int index = pixelIndex(x, y);
                // The low index bit picks the small or large modifier and the high bit makes it
                // negative: index 3 with table 0 takes 8 from every channel.
                const int magnitude = kIntensityModifiers[tables[sub]][index & 1];
                const int modifier = index & 2 ? -magnitude : magnitude;
                out[y][x] = { Clamp255(base[sub][0] + modifier), Clamp255(base[sub][1] + modifier), Clamp255(base[sub][2] + modifier), 255 };
            }
        }
        return;
    }

    const int r = Bits(block, 59, 5), g = Bits(block, 51, 5), b = Bits(block, 43, 5);
    // The sums stay unclamped, because one outside 0 to 31 is no colour but the sign of another
    // mode. A base of 30 with a stored delta of 3 gives 33; a stored 5 means -3.
    const int r2 = r + SignedDelta(Bits(block, 56, 3));
    const int g2 = g + SignedDelta(Bits(block, 48, 3));
    const int b2 = b + SignedDelta(Bits(block, 40, 3));

    // Red is tested before green, and both before blue, so a block whose red overflows is T mode
    // whatever the other sums are.
    if (r2 < 0 || r2 > 31 || g2 < 0 || g2 > 31)
    {
        // T mode (red overflows) or H mode (green overflows): four paint colours.
        int paint[4][3];
        if (r2 < 0 || r2 > 31)
        {
            // Red's four bits lie on either side of bit 58. That bit and bits 61 to 63 are not
            // read as colour, which leaves them free to push the red sum out of range.
            const int c1[3] = { Extend4(Bits(block, 59, 2) << 2 | Bits(block, 56, 2)), Extend4(Bits(block, 52, 4)), Extend4(Bits(block, 48, 4)) };
            const int c2[3] = { Extend4(Bits(block, 44, 4)), Extend4(Bits(block, 40, 4)), Extend4(Bits(block, 36, 4)) };
            // The distance bits are 35, 34 and 32; bit 33 between them is the differential or
            // opaque bit.
            const int distance = kDistances[Bits(block, 34, 2) << 1 | Bits(block, 32, 1)];
            for (int c = 0; c < 3; ++c)
            {
                paint[0][c] = c1[c];
                paint[1][c] = Clamp255(c2[c] + distance);
                paint[2][c] = c2[c];
                paint[3][c] = Clamp255(c2[c] - distance);
            }
        }
        else
        {
            const int r1 = Bits(block, 59, 4);
            const int g1 = Bits(block, 56, 3) << 1 | Bits(block, 52, 1);
            const int b1 = Bits(block, 51, 1) << 3 | Bits(block, 47, 3);
            const int rB = Bits(block, 43, 4), gB = Bits(block, 39, 4), bB = Bits(block, 35, 4);
            // The order of the two colours carries the lowest distance bit, compared by red, then
            // green, then blue, with equal colours counting as 1. If bit 34 is set, bit 32 is
            // clear and the first colour is not smaller, the index is 4 + 0 + 1 = 5 and the
            // distance 32.
            const int order = (r1 << 16 | g1 << 8 | b1) >= (rB << 16 | gB << 8 | bB) ? 1 : 0;
            const int distance = kDistances[Bits(block, 34, 1) << 2 | Bits(block, 32, 1) << 1 | order];
            const int c1[3] = { Extend4(r1), Extend4(g1), Extend4(b1) };
            const int c2[3] = { Extend4(rB), Extend4(gB), Extend4(bB) };
            for (int c = 0; c < 3; ++c)
            {
                paint[0][c] = Clamp255(c1[c] + distance);
                paint[1][c] = Clamp255(c1[c] - distance);
                paint[2][c] = Clamp255(c2[c] + distance);
                paint[3][c] = Clamp255(c2[c] - distance);
            }
        }
        // The pixel index picks a paint colour directly; halves and modifier tables play no part,
        // and bit 32 has already served as a distance bit instead of flip.
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 4; ++x)
            {
                const int index = pixelIndex(x, y);
                if (transparentAllowed && index == 2)
                    out[y][x] = { 0, 0, 0, 0 };
                else
                    out[y][x] = { (uint8_t)paint[index][0], (uint8_t)paint[index][1], (uint8_t)paint[index][2], 255 };
            }
        }
        return;
    }

    // Reached only with red and green in range, so a blue overflow alone selects this mode.
    if (b2 < 0 || b2 > 31)
    {
        // Planar mode: origin, horizontal and vertical colours, always opaque.
        const int origin[3] = { Extend6(Bits(block, 57, 6)), Extend7(Bits(block, 56, 1) << 6 | Bits(block, 49, 6)),
            Extend6(Bits(block, 48, 1) << 5 | Bits(block, 43, 2) << 3 | Bits(block, 39, 3)) };
        const int horizontal[3] = { Extend6(Bits(block, 34, 5) << 1 | Bits(block, 32, 1)), Extend7(Bits(block, 25, 7)), Extend6(Bits(block, 19, 6)) };
        const int vertical[3] = { Extend6(Bits(block, 13, 6)), Extend7(Bits(block, 6, 7)), Extend6(Bits(block, 0, 6)) };
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 4; ++x)
            {
                uint8_t channel[3];
                // The horizontal and vertical colours belong to x = 4 and y = 4, just outside the
                // block; adding 2 rounds the division by 4. With origin 100, horizontal 120 and
                // vertical 100, x = 3 gives (60 + 400 + 2) >> 2 = 115. Extrapolation can leave 0
                // to 255, hence the clamp.
                for (int c = 0; c < 3; ++c)
                    channel[c] = Clamp255((x * (horizontal[c] - origin[c]) + y * (vertical[c] - origin[c]) + 4 * origin[c] + 2) >> 2);
                out[y][x] = { channel[0], channel[1], channel[2], 255 };
            }
        }
        return;
    }

    // Differential mode.
    const int base[2][3] = { { Extend5(r), Extend5(g), Extend5(b) }, { Extend5(r2), Extend5(g2), Extend5(b2) } };
    const int tables[2] = { Bits(block, 37, 3), Bits(block, 34, 3) };
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int index = pixelIndex(x, y);
            // With the opaque bit clear, indices 0 to 3 mean the base colour, base plus the large
            // modifier, transparent, and base minus the large modifier.
            if (transparentAllowed && index == 2)
            {
                out[y][x] = { 0, 0, 0, 0 };
                continue;
            }
            // Without the opaque bit the small modifier (index 0) is zero.
            const int magnitude = transparentAllowed && index == 0 ? 0 : kIntensityModifiers[tables[sub]][index & 1];
            const int modifier = index & 2 ? -magnitude : magnitude;
            out[y][x] = { Clamp255(base[sub][0] + modifier), Clamp255(base[sub][1] + modifier), Clamp255(base[sub][2] + modifier), 255 };
        }
    }
}

// Each alpha is the base plus a table entry times the multiplier. Base 200, multiplier 4, table 0
// and index 7 give 200 + 4 * 14 = 256, clamped to 255; a multiplier of 0 gives the base
// everywhere.
void DecodeAlphaBlock(uint64_t block, Texel out[4][4])
{
    const int base = Bits(block, 56, 8);
    const int multiplier = Bits(block, 52, 4);
    const int* modifiers = kAlphaModifiers[Bits(block, 48, 4)];
    for (int x = 0; x < 4; ++x)
    {
        for (int y = 0; y < 4; ++y)
        {
            const int i = x * 4 + y;
            // Pixel 0 has the highest index bits, 45 to 47, and pixel 15 the lowest, 0 to 2.
            out[y][x].a = Clamp255(base + multiplier * modifiers[Bits(block, 45 - 3 * i, 3)]);
        }
    }
}

enum BlockKind
{
    kETC2Color,
    kETC2PunchThrough,
    kETC2ColorAndAlpha
};

// The source must hold a full block for every started 4 x 4 cell, and destination rows are exactly
// destinationWidth * 4 bytes apart. A width or height of 0 yields no blocks, so nothing is
// written.
void DecompressBlocks(BlockKind kind, uint8_t* destination, const uint8_t* source, int destinationWidth, int destinationHeight)
{
    const int blockBytes = kind == kETC2ColorAndAlpha ? 16 : 8;
    const int blocksWide = (destinationWidth + 3) / 4;
    const int blocksHigh = (destinationHeight + 3) / 4;
    for (int blockY = 0; blockY < blocksHigh; ++blockY)
    {
        for (int blockX = 0; blockX < blocksWide; ++blockX, source += blockBytes)
        {
            Texel texels[4][4];
            // Colour is the last 8 bytes of a block: offset 0 in an 8-byte block, offset 8 in a
            // 16-byte one, where alpha comes first.
            DecodeColorBlock(LoadBigEndian64(source + blockBytes - 8), kind == kETC2PunchThrough, texels);
            if (kind == kETC2ColorAndAlpha)
                DecodeAlphaBlock(LoadBigEndian64(source), texels);
            // Blocks at the right and top edges are cropped to the destination.
            const int columns = std::min(4, destinationWidth - blockX * 4);
            const int rows = std::min(4, destinationHeight - blockY * 4);
            for (int y = 0; y < rows; ++y)
            {
                // For a destination 6 pixels wide, row 1 of the second block starts at pixel 1 * 6
                // + 4 = 10, byte 40.
                uint8_t* row = destination + ((size_t)(blockY * 4 + y) * destinationWidth + (size_t)blockX * 4) * 4;
                for (int x = 0; x < columns; ++x)
                {
                    row[4 * x + 0] = texels[y][x].r;
                    row[4 * x + 1] = texels[y][x].g;
                    row[4 * x + 2] = texels[y][x].b;
                    row[4 * x + 3] = texels[y][x].a;
                }
            }
        }
    }
}
}

void DecompressETC2_RGB8(uint8_t* destination, const uint8_t* source, int destinationWidth, int destinationHeight)
{
    DecompressBlocks(kETC2Color, destination, source, destinationWidth, destinationHeight);
}

void DecompressETC2_RGB8_A1(uint8_t* destination, const uint8_t* source, int destinationWidth, int destinationHeight)
{
    DecompressBlocks(kETC2PunchThrough, destination, source, destinationWidth, destinationHeight);
}

// Consumes 16 source bytes per block, twice what the other two formats take.
void DecompressETC2_RGBA8(uint8_t* destination, const uint8_t* source, int destinationWidth, int destinationHeight)
{
    DecompressBlocks(kETC2ColorAndAlpha, destination, source, destinationWidth, destinationHeight);
}
