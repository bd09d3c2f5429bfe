// Software decoding of DXT and ETC2 blocks: the hand-made blocks whose colours follow from the
// block formats' rules, and hand-made and random blocks against Mesa's decoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Graphics/GLDecodeTestUtility.h"
#include "Runtime/Graphics/TextureDecompression.h"

namespace
{
// Checks the software block decoder in two ways. The first tests decode small hand-made blocks and
// compare them with colours worked out from the format rules, and also check cropping at image
// edges and the refusal of other formats. The fixture tests then decode the same bytes here and
// through Mesa and compare pixel by pixel. Block builders produce the raw bytes, DecodeOurs turns
// them into pixels, and ExpectSameAsMesa does the comparison. Random data comes from generators
// with fixed seeds, so a failing block is the same on every run.
struct Rgba
{
    // The member order must match the byte order the decoder writes, because pixel arrays are
    // passed to it as uint32_t and read back through this struct.
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Lets gtest print a pixel in a failure message. The casts are needed because a uint8_t streams as
// a character, not as a number.
std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << (int)c.r << ", " << (int)c.g << ", " << (int)c.b << ", " << (int)c.a << ")";
}

// Decodes blocks into a fresh image and returns it. For DXT the destination must cover whole
// blocks, so a 6 x 6 image needs an 8 x 8 destination; ETC2 accepts the exact image size.
std::vector<Rgba> DecodeOurs(TextureFormat format, int width, int height, const std::vector<uint8_t>& blocks, int destinationWidth, int destinationHeight)
{
    // The fill is a sentinel: a pixel the decoder misses keeps (1, 2, 3, 4) and shows up in the
    // comparison.
    std::vector<Rgba> pixels((size_t)destinationWidth * destinationHeight, Rgba { 1, 2, 3, 4 });
    // The decoder takes 32-bit words, so the bytes are copied into storage aligned for them. The
    // count rounds up so that the copy fits even if the byte count is not a multiple of four.
    std::vector<uint32_t> source((blocks.size() + 3) / 4);
    memcpy(source.data(), blocks.data(), blocks.size());
    // A refusal does not stop the test here; the sentinel pixels are returned and the caller's
    // comparisons fail too.
    EXPECT_TRUE(DecompressNativeTextureFormat(format, width, height, source.data(), destinationWidth, destinationHeight, (uint32_t*)pixels.data()));
    return pixels;
}

// Builds an 8-byte colour block: both RGB565 colours low byte first, then the same index byte for
// all four rows. The lowest two bits belong to the left column, so 0xE4 (binary 11 10 01 00) gives
// columns 0 to 3 the indices 0, 1, 2 and 3.
std::vector<uint8_t> DXTColorBlock(uint16_t c0, uint16_t c1, uint8_t indexByte)
{
    return { (uint8_t)c0, (uint8_t)(c0 >> 8), (uint8_t)c1, (uint8_t)(c1 >> 8), indexByte, indexByte, indexByte, indexByte };
}

// Puts the alpha half in front of the colour half, the order of a 16-byte block. The first
// argument is taken by value because it is extended and returned.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An 8-byte ETC block from its 64-bit big-endian value.
std::vector<uint8_t> ETCBlock(uint64_t value)
{
    std::vector<uint8_t> bytes(8);
    for (int i = 0; i < 8; ++i)
        bytes[i] = (uint8_t)(value >> (56 - 8 * i));
    return bytes;
}
}

TEST(TextureDecompression, DXTBlocksDecodeToTheirPaletteAndAlpha)
{
    // Each array repeats one 3-bit index for 16 pixels. The bits are packed from the lowest up, so
    // eight times 010 is 0x492492, stored low byte first as 92 24 49, and the second half of the
    // block repeats it.
    const uint8_t kAlphaIndex2[6] = { 0x92, 0x24, 0x49, 0x92, 0x24, 0x49 };
    const uint8_t kAlphaIndex6[6] = { 0xB6, 0x6D, 0xDB, 0xB6, 0x6D, 0xDB };
    const uint8_t kAlphaIndex7[6] = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
    // The order of the two end values selects the alpha mode: a0 > a1 gives eight interpolated
    // values, otherwise six plus fixed 0 and 255. With 255 and 0, index 2 is (6 * 255 + 0) / 7 =
    // 218.6, which must round to 219.
    auto dxt5Alpha = [](uint8_t a0, uint8_t a1, const uint8_t* indices) {
        std::vector<uint8_t> block = { a0, a1 };
        block.insert(block.end(), indices, indices + 6);
        return block;
    };
    const struct
    {
        const char* name;
        TextureFormat format;
        std::vector<uint8_t> block;
        // The expected values follow from the end colours. Red 0xF800 and blue 0x001F at index 2
        // give (2 * red + blue) / 3 = (170, 0, 85). In the DXT3 row each alpha byte 0x0F holds two
        // pixels, low nibble first, so even columns get 15 * 17 = 255 and odd columns 0.
        Rgba expected[4]; // one per column, the same in every row
    } cases[] = {
        { "four-colour mode, colour 2", kTexFormatDXT1, DXTColorBlock(0xF800, 0x001F, 0xAA), { { 170, 0, 85, 255 }, { 170, 0, 85, 255 }, { 170, 0, 85, 255 }, { 170, 0, 85, 255 } } },
        { "three-colour mode, index 3 is transparent black", kTexFormatDXT1, DXTColorBlock(0x001F, 0xF800, 0xFF), { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
        { "equal colours, the midpoint", kTexFormatDXT1, DXTColorBlock(0xFFFF, 0xFFFF, 0xAA), { { 255, 255, 255, 255 }, { 255, 255, 255, 255 }, { 255, 255, 255, 255 }, { 255, 255, 255, 255 } } },
        { "columns take their own index", kTexFormatDXT1, DXTColorBlock(0xF800, 0x07E0, 0xE4), { { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 170, 85, 0, 255 }, { 85, 170, 0, 255 } } },
        { "explicit alpha 0x0F0F", kTexFormatDXT3, Concat({ 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F }, DXTColorBlock(0xFFFF, 0x0000, 0x00)), { { 255, 255, 255, 255 }, { 255, 255, 255, 0 }, { 255, 255, 255, 255 }, { 255, 255, 255, 0 } } },
        { "eight alphas, index 2", kTexFormatDXT5, Concat(dxt5Alpha(255, 0, kAlphaIndex2), DXTColorBlock(0, 0, 0)), { { 0, 0, 0, 219 }, { 0, 0, 0, 219 }, { 0, 0, 0, 219 }, { 0, 0, 0, 219 } } },
        { "six alphas, index 6 is 0", kTexFormatDXT5, Concat(dxt5Alpha(0, 255, kAlphaIndex6), DXTColorBlock(0, 0, 0)), { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
        { "six alphas, index 7 is 255", kTexFormatDXT5, Concat(dxt5Alpha(0, 255, kAlphaIndex7), DXTColorBlock(0, 0, 0)), { { 0, 0, 0, 255 }, { 0, 0, 0, 255 }, { 0, 0, 0, 255 }, { 0, 0, 0, 255 } } },
        { "DXT5 colour blocks always have four colours", kTexFormatDXT5, Concat({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, DXTColorBlock(0x001F, 0xF800, 0xFF)), { { 170, 0, 85, 255 }, { 170, 0, 85, 255 }, { 170, 0, 85, 255 }, { 170, 0, 85, 255 } } },
        { "an all-0xFF alpha block is opaque", kTexFormatDXT5, Concat({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, DXTColorBlock(0, 0, 0)), { { 0, 0, 0, 255 }, { 0, 0, 0, 255 }, { 0, 0, 0, 255 }, { 0, 0, 0, 255 } } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        const std::vector<Rgba> pixels = DecodeOurs(row.format, 4, 4, row.block, 4, 4);
        // Pixels are stored row by row, so i % 4 is the column.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(pixels[i], row.expected[i % 4]) << "pixel " << i;
    }
}

TEST(TextureDecompression, PunchThroughWithoutTheOpaqueBitMakesIndexTwoTransparent)
{
    // Differential mode with the opaque bit clear; pixels (x, y) with x = 1 have index 2.
    uint64_t block = (uint64_t)16 << 59 | (uint64_t)16 << 51 | (uint64_t)16 << 43;
    // The upper index bits sit in bits 31 to 16 and the lower ones in bits 15 to 0, with pixels
    // numbered down the columns. Setting only the upper bits of pixels 4 to 7 therefore gives
    // column 1 index 2 and leaves the others at 0. The 5-bit base value 16 expands to 16 * 8 + 16
    // / 4 = 132.
    block |= (uint64_t)0x00F0 << 16; // most significant index bits of pixels 4 to 7 (column 1)
    const std::vector<Rgba> pixels = DecodeOurs(kTexFormatETC2_RGBA1, 4, 4, ETCBlock(block), 4, 4);
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            const Rgba& pixel = pixels[y * 4 + x];
            if (x == 1)
                EXPECT_EQ(pixel, (Rgba { 0, 0, 0, 0 })) << x << "," << y;
            else
                EXPECT_EQ(pixel, (Rgba { 132, 132, 132, 255 })) << x << "," << y; // modifier of index 0 is 0
        }
    }
}

TEST(TextureDecompression, ETC2EdgeBlocksAreCroppedToTheDestination)
{
    std::mt19937 random(6);
    // Four 8-byte blocks make a 2 x 2 grid. Both 8 x 8 and 6 x 6 round up to that grid, so the two
    // decodes below read the same data.
    std::vector<uint8_t> blocks(4 * 8);
    for (uint8_t& byte : blocks)
        byte = (uint8_t)random();
    const std::vector<Rgba> whole = DecodeOurs(kTexFormatETC2_RGB, 8, 8, blocks, 8, 8);
    // RGB blocks decode with alpha 255, so the sentinel with its alpha of 4 cannot turn up as a
    // decoded colour.
    for (const Rgba& pixel : whole)
        EXPECT_NE(pixel, (Rgba { 1, 2, 3, 4 })) << "all 64 pixels are written";

    // Six by six, with a guard row after the 36 pixels.
    std::vector<Rgba> cropped(6 * 6 + 6, Rgba { 1, 2, 3, 4 });
    // The decoder is called directly here because DecodeOurs allocates exactly the destination
    // size and would leave no room for a guard row.
    std::vector<uint32_t> source(blocks.size() / 4);
    memcpy(source.data(), blocks.data(), blocks.size());
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, 6, 6, source.data(), 6, 6, (uint32_t*)cropped.data()));
    for (int y = 0; y < 6; ++y)
    {
        // The rows have different strides, 6 and 8, so a decoder that stepped by the block grid
        // instead of the destination width would put the second row in the wrong place.
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(cropped[y * 6 + x], whole[y * 8 + x]) << x << "," << y;
    }
    for (int i = 36; i < 42; ++i)
        EXPECT_EQ(cropped[i], (Rgba { 1, 2, 3, 4 })) << "nothing past the image";
}

TEST(TextureDecompression, OtherCompressedFormatsAreRefusedWithNothingWritten)
{
    const TextureFormat refused[] = { kTexFormatETC_RGB4, kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA4, kTexFormatATC_RGB4, kTexFormatATC_RGBA8,
        kTexFormatEAC_R, kTexFormatEAC_RG_SIGNED, kTexFormatASTC_RGB_4x4, kTexFormatASTC_RGBA_12x12, kTexFormatRGBA32 };
    // The source is all ones and the destination all zeros, so even a plain copy of the RGBA32
    // data would be noticed.
    const uint32_t source[4] = { 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF };
    for (TextureFormat format : refused)
    {
        uint32_t destination[16] = {};
        EXPECT_FALSE(DecompressNativeTextureFormat(format, 4, 4, source, 4, 4, destination)) << format;
        for (uint32_t pixel : destination)
            EXPECT_EQ(pixel, 0u) << format;
    }
}

namespace
{
// Brings in Mesa's decoder as the reference. Tests that need it use this fixture, while the tests
// above run without it.
class TextureDecompressionGL : public GLDecodeTest::MesaDecoder
{
protected:
    // Decodes the same bytes with both decoders and reports the differing pixels. The size
    // assertion returns from this helper only, so a caller goes on to its next block.
    void ExpectSameAsMesa(TextureFormat format, int width, int height, const std::vector<uint8_t>& blocks, const char* what)
    {
        SCOPED_TRACE(what);
        const std::vector<uint8_t> reference = Decode(format, width, height, blocks);
        ASSERT_EQ(reference.size(), (size_t)width * height * 4);
        // Rounds up to whole blocks: 6 becomes 9 / 4 * 4 = 8.
        const int gridWidth = (width + 3) / 4 * 4, gridHeight = (height + 3) / 4 * 4;
        // DXT decodes whole blocks; ETC2 is cropped to the destination.
        const bool whole = IsCompressedDXTTextureFormat(format);
        const std::vector<Rgba> ours = whole ? DecodeOurs(format, width, height, blocks, gridWidth, gridHeight) : DecodeOurs(format, width, height, blocks, width, height);
        // Our DXT rows are gridWidth pixels apart while Mesa's are width apart, so each image is
        // indexed with its own stride. Only the width x height part is compared.
        const int oursWidth = whole ? gridWidth : width;
        // Mesa rounds the DXT interpolations its own way (170, 0, 84 where the format's integer
        // rule gives 170, 0, 85); ETC2 decodes exactly.
        const int tolerance = whole ? 1 : 0;
        int mismatches = 0;
        // Both loops stop at eight mismatches, so a wholly wrong decode does not flood the log.
        for (int y = 0; y < height && mismatches < 8; ++y)
        {
            for (int x = 0; x < width && mismatches < 8; ++x)
            {
                const uint8_t* mesa = &reference[((size_t)y * width + x) * 4];
                const Rgba expected = { mesa[0], mesa[1], mesa[2], mesa[3] };
                const Rgba& actual = ours[(size_t)y * oursWidth + x];
                // The subtractions are done in int, so a negative difference does not wrap around
                // before std::abs.
                if (std::abs(actual.r - expected.r) > tolerance || std::abs(actual.g - expected.g) > tolerance
                    || std::abs(actual.b - expected.b) > tolerance || std::abs(actual.a - expected.a) > tolerance)
                {
                    ++mismatches;
                    // The block number counts along the block rows: in a 6 x 6 image pixel (5, 4)
                    // is in block 1 * 2 + 1 = 3.
                    ADD_FAILURE() << "pixel " << x << "," << y << " of block " << (y / 4) * ((width + 3) / 4) + x / 4 << ": ours " << actual << ", Mesa " << expected;
                }
            }
        }
    }

    // Returns random bytes for the whole blocks that cover the image: 6 x 6 takes 2 x 2 blocks,
    // which is 32 or 64 bytes. The generator is passed by reference, so successive calls get
    // different data.
    static std::vector<uint8_t> RandomBlocks(std::mt19937& random, TextureFormat format, int width, int height)
    {
        // Any format not named here is taken to have 16-byte blocks, so a new 8-byte format must
        // be added to this test.
        const int blockBytes = format == kTexFormatDXT1 || format == kTexFormatETC2_RGB || format == kTexFormatETC2_RGBA1 ? 8 : 16;
        std::vector<uint8_t> blocks((size_t)((width + 3) / 4) * ((height + 3) / 4) * blockBytes);
        for (uint8_t& byte : blocks)
            byte = (uint8_t)random();
        return blocks;
    }
};
}

TEST_F(TextureDecompressionGL, HandMadeBlocksDecodeAsMesaDecodes)
{
    // ETC2 blocks of each mode: individual, differential, T (red overflows), H (green overflows)
    // and planar (blue overflows), with and without flip and with mixed pixel indices.
    const uint64_t kIndices = 0x1B2D4E87u;
    const struct
    {
        const char* name;
        TextureFormat format;
        // Each entry is one block for a 4 x 4 image. In the six-alpha DXT5 block the bytes 88 C6
        // FA hold the indices 0 to 7 in order, so every alpha value is used once before the rest
        // repeat index 6. In the clamping EAC block, base 248 with multiplier 15 goes far above
        // 255 for pixels with index 7.
        std::vector<uint8_t> block;
    } cases[] = {
        { "DXT1 four colours", kTexFormatDXT1, DXTColorBlock(0xF800, 0x001F, 0xE4) },
        { "DXT1 three colours", kTexFormatDXT1, DXTColorBlock(0x001F, 0xF800, 0xE4) },
        { "DXT1 equal colours", kTexFormatDXT1, DXTColorBlock(0xFFFF, 0xFFFF, 0xAA) },
        { "DXT3 explicit alpha", kTexFormatDXT3, Concat({ 0x0F, 0x0F, 0x3C, 0xA5, 0xFF, 0x00, 0x12, 0xEF }, DXTColorBlock(0x7BEF, 0x0841, 0x1B)) },
        { "DXT5 all 0xFF alpha", kTexFormatDXT5, Concat({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, DXTColorBlock(0xF800, 0x001F, 0xE4)) },
        { "DXT5 six alphas", kTexFormatDXT5, Concat({ 0, 255, 0x88, 0xC6, 0xFA, 0xB6, 0x6D, 0xDB }, DXTColorBlock(0xF800, 0x001F, 0xE4)) },
        { "ETC2 individual", kTexFormatETC2_RGB, ETCBlock(0x8F3C5A0000000000ull | 0x5ull << 37 | 0x2ull << 34 | kIndices) },
        { "ETC2 individual flipped", kTexFormatETC2_RGB, ETCBlock(0x8F3C5A0000000000ull | 0x7ull << 37 | 1ull << 32 | kIndices) },
        { "ETC2 differential", kTexFormatETC2_RGB, ETCBlock((uint64_t)20 << 59 | 3ull << 56 | (uint64_t)10 << 51 | 5ull << 48 | (uint64_t)28 << 43 | 1ull << 40 | 0x3ull << 37 | 0x6ull << 34 | 1ull << 33 | kIndices) },
        { "ETC2 T mode", kTexFormatETC2_RGB, ETCBlock((uint64_t)30 << 59 | 3ull << 56 | 0xA5ull << 48 | 0x3C9ull << 36 | 3ull << 34 | 1ull << 33 | 1ull << 32 | kIndices) },
        { "ETC2 H mode", kTexFormatETC2_RGB, ETCBlock((uint64_t)0 << 59 | (uint64_t)0x1F << 51 | 4ull << 48 | 0x2D6ull << 35 | 1ull << 34 | 1ull << 33 | kIndices) },
        { "ETC2 planar", kTexFormatETC2_RGB, ETCBlock((uint64_t)5 << 59 | (uint64_t)0 << 51 | (uint64_t)0x1F << 43 | 3ull << 40 | 1ull << 33 | 0x1234ABCDull) },
        { "ETC2 punch-through transparent", kTexFormatETC2_RGBA1, ETCBlock((uint64_t)16 << 59 | (uint64_t)9 << 51 | (uint64_t)22 << 43 | 0x2ull << 37 | kIndices) },
        { "ETC2 punch-through opaque", kTexFormatETC2_RGBA1, ETCBlock((uint64_t)16 << 59 | (uint64_t)9 << 51 | (uint64_t)22 << 43 | 0x2ull << 37 | 1ull << 33 | kIndices) },
        { "ETC2 punch-through T mode transparent", kTexFormatETC2_RGBA1, ETCBlock((uint64_t)30 << 59 | 3ull << 56 | 0xA5ull << 48 | 0x3C9ull << 36 | 3ull << 34 | kIndices) },
        { "ETC2 EAC alpha", kTexFormatETC2_RGBA8, Concat(ETCBlock(0x80ull << 56 | 0x3ull << 52 | 0x7ull << 48 | 0x123456789ABCull), ETCBlock(0x8F3C5A0000000000ull | kIndices)) },
        { "ETC2 EAC alpha clamps", kTexFormatETC2_RGBA8, Concat(ETCBlock(0xF8ull << 56 | 0xFull << 52 | 0x0ull << 48 | 0xFFFFFF000000ull), ETCBlock(0x8F3C5A0000000000ull | kIndices)) },
    };
    for (const auto& row : cases)
        ExpectSameAsMesa(row.format, 4, 4, row.block, row.name);
}

TEST_F(TextureDecompressionGL, RandomBlocksDecodeAsMesaDecodes)
{
    // One generator serves all formats in list order, so adding or moving a format changes the
    // random blocks of those after it.
    std::mt19937 random(36);
    for (TextureFormat format : { kTexFormatDXT1, kTexFormatDXT3, kTexFormatDXT5, kTexFormatETC2_RGB, kTexFormatETC2_RGBA1, kTexFormatETC2_RGBA8 })
    {
        SCOPED_TRACE(GetTextureFormatString(format));
        // 64 x 64 covers 256 blocks per format; 6 x 6 then covers images whose edge blocks are
        // only partly visible.
        ExpectSameAsMesa(format, 64, 64, RandomBlocks(random, format, 64, 64), "64 x 64");
        ExpectSameAsMesa(format, 6, 6, RandomBlocks(random, format, 6, 6), "6 x 6");
    }
}
