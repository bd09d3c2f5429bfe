// Mip chains, border padding, compressed block copies, the 32-bit recodings and the swizzles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "External/PixelKit/PixelFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/TextureDecompression.h"

namespace
{
// The tests run the whole-image operations on small hand-made buffers and compare the resulting
// bytes with values worked out by hand. Many buffers are filled with 0xEE beforehand, or end in
// some 0xEE bytes, so that a write outside the expected range shows up as a changed byte. This
// helper copies a range into a vector, which lets gtest compare and print a whole run of bytes at
// once. The tests share no state and can run in any order.
std::vector<uint8_t> BytesAt(const uint8_t* data, size_t count)
{
    return std::vector<uint8_t>(data, data + count);
}
}

TEST(CreateMipMap, EachLevelHalvesThePreviousOne)
{
    // 4 x 4 RGBA32, red channel only; the rest stays 0.
    const uint8_t reds[16] = { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150 };
    // The levels take 16, 4 and 1 pixels of 4 bytes, 84 bytes in all; the last 4 bytes are a guard
    // that must stay 0xEE.
    std::vector<uint8_t> chain((16 + 4 + 1) * 4 + 4, 0xEE);
    for (int i = 0; i < 16; ++i)
    {
        chain[i * 4] = reds[i];
        chain[i * 4 + 1] = chain[i * 4 + 2] = 0;
        chain[i * 4 + 3] = 255;
    }
    CreateMipMap(chain.data(), 4, 4, 1, kTexFormatRGBA32);
    // Level 0 takes 16 * 4 = 64 bytes, so the 2 x 2 level starts right behind it. Its first red is
    // (0 + 10 + 40 + 50) / 4 = 25 and its second (20 + 30 + 60 + 70) / 4 = 45.
    const uint8_t* level1 = chain.data() + 64;
    // Each 2 x 2 pixel is the rounded mean of its 2 x 2 block.
    EXPECT_EQ(level1[0], 25);
    EXPECT_EQ(level1[4], 45);
    EXPECT_EQ(level1[8], 105);
    EXPECT_EQ(level1[12], 125);
    EXPECT_EQ(level1[3], 255);
    const uint8_t* level2 = level1 + 16;
    // (25 + 45 + 105 + 125) / 4 = 75.
    EXPECT_EQ(level2[0], 75) << "made from the 2 x 2 level";
    EXPECT_EQ(BytesAt(level2 + 4, 4), std::vector<uint8_t>(4, 0xEE)) << "nothing past the chain";
}

TEST(CreateMipMap, VolumesAverageSlicePairsAndIgnoreAnOddLastSlice)
{
    // 4 x 4 x 3 Alpha8: slices of 10, 30 and 200.
    std::vector<uint8_t> chain(48 + 4 + 1 + 1, 0xEE);
    // Each slice is 16 bytes of one value, so averaging inside a slice changes nothing and the
    // results depend on which slices were mixed.
    memset(chain.data(), 10, 16);
    memset(chain.data() + 16, 30, 16);
    memset(chain.data() + 32, 200, 16);
    CreateMipMap(chain.data(), 4, 4, 3, kTexFormatAlpha8);
    // (10 + 30) / 2 = 20. Had the third slice counted too, the mean would be 80.
    EXPECT_EQ(BytesAt(chain.data() + 48, 4), std::vector<uint8_t>(4, 20)) << "2 x 2 x 1 from slices 0 and 1";
    EXPECT_EQ(chain[52], 20) << "1 x 1 x 1 by a 2D blit of that slice";
    EXPECT_EQ(chain[53], 0xEE);
}

TEST(CreateMipMap, NothingIsWrittenForOnePixelOrACompressedFormat)
{
    // A 1 x 1 image has no lower level, so the four bytes behind its pixel must stay as they are.
    uint8_t single[8] = { 1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE };
    CreateMipMap(single, 1, 1, 1, kTexFormatRGBA32);
    EXPECT_EQ(BytesAt(single + 4, 4), std::vector<uint8_t>(4, 0xEE));
    // 8 x 8 DXT1 is four blocks of 8 bytes, which fill this buffer; a change anywhere in it fails
    // the comparison below.
    std::vector<uint8_t> blocks(16 * 2, 0xEE);
    CreateMipMap(blocks.data(), 8, 8, 1, kTexFormatDXT1);
    EXPECT_EQ(blocks, std::vector<uint8_t>(32, 0xEE));
}

TEST(PadImageBorder, RepeatsTheLastUsedColumnAndRow)
{
    // 8 x 8 Alpha8 whose used 5 x 3 area holds 10 * row + column.
    std::vector<uint8_t> pixels(64, 0);
    for (int y = 0; y < 3; ++y)
    {
        for (int x = 0; x < 5; ++x)
            pixels[y * 8 + x] = (uint8_t)(10 * y + x);
    }
    // Rows are 8 bytes apart, the full width, while the used area covers 5 bytes of the first
    // three rows.
    ImageReference image(8, 8, 8, kTexFormatAlpha8, pixels.data());
    PadImageBorder(image, 5, 3);
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            // Clamping to the last used column and row gives the expected source: pixel (7, 7)
            // must equal pixel (4, 2), which holds 24.
            const int sourceY = std::min(y, 2), sourceX = std::min(x, 4);
            EXPECT_EQ(pixels[y * 8 + x], 10 * sourceY + sourceX) << x << "," << y;
        }
    }

    // Whole pixels are copied whatever their size.
    std::vector<uint8_t> wide(2 * 2 * 16);
    for (size_t i = 0; i < 16; ++i)
        wide[i] = (uint8_t)i;
    ImageReference floats(2, 2, 32, kTexFormatARGBFloat, wide.data());
    // With one used pixel, the pixel at (1, 1) lies outside in both directions, so it is right
    // only if the padding of columns and rows builds on each other.
    PadImageBorder(floats, 1, 1);
    for (int p = 1; p < 4; ++p)
        EXPECT_EQ(BytesAt(wide.data() + p * 16, 16), BytesAt(wide.data(), 16)) << p;
}

TEST(BlitCopyCompressedImage, CopiesBlockRowsAndClearsTheRest)
{
    // 6 x 6 DXT1: two block rows of two blocks.
    std::vector<uint8_t> source(32);
    // The bytes run from 1 to 32, all different and none 0, so a misplaced or cleared block cannot
    // pass for a copied one.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = (uint8_t)(i + 1);
    std::vector<uint8_t> destination(2 * 3 * 8 + 8, 0xEE);
    // 6 pixels round up to two blocks, as many as the 8-pixel destination has per row, so the two
    // source rows land as 32 unbroken bytes. The 12-pixel height adds a third block row.
    BlitCopyCompressedImage(kTexFormatDXT1, source.data(), 6, 6, destination.data(), 8, 12, true);
    EXPECT_EQ(BytesAt(destination.data(), 32), source);
    EXPECT_EQ(BytesAt(destination.data() + 32, 16), std::vector<uint8_t>(16, 0)) << "the third block row is zeroed";
    EXPECT_EQ(BytesAt(destination.data() + 48, 8), std::vector<uint8_t>(8, 0xEE));

    // Into a wider image, keeping the rest.
    std::vector<uint8_t> wider(3 * 2 * 16, 0xEE);
    std::vector<uint8_t> dxt5(16 * 2, 7);
    // 5 x 4 pixels are two blocks in one row, while the destination has three per row. Bytes 32 to
    // 47 are therefore the uncovered third block of the first row.
    BlitCopyCompressedImage(kTexFormatDXT5, dxt5.data(), 5, 4, wider.data(), 12, 8, false);
    EXPECT_EQ(BytesAt(wider.data(), 32), dxt5);
    EXPECT_EQ(BytesAt(wider.data() + 32, 16), std::vector<uint8_t>(16, 0xEE));

    // A destination smaller than the source is refused.
    std::vector<uint8_t> small(8, 0xEE);
    // The refusal comes before any clearing: clearRest is true here and the block still keeps its
    // 0xEE.
    BlitCopyCompressedImage(kTexFormatETC2_RGB, source.data(), 8, 8, small.data(), 4, 4, true);
    EXPECT_EQ(small, std::vector<uint8_t>(8, 0xEE));
}

TEST(BlitCopyCompressedDXT1ToDXT5, BlocksGainAnOpaqueAlphaBlock)
{
    std::vector<uint8_t> dxt1(8 * 2);
    for (size_t i = 0; i < dxt1.size(); ++i)
        dxt1[i] = (uint8_t)(0x10 + i);
    std::vector<uint8_t> dxt5(16 * 2 * 2, 0);
    // 5 x 3 pixels make one row of two blocks; the 8 x 8 destination holds two such rows of
    // 16-byte blocks.
    BlitCopyCompressedDXT1ToDXT5(dxt1.data(), 5, 3, dxt5.data(), 8, 8);
    for (int block = 0; block < 2; ++block)
    {
        // With all eight bytes 0xFF both alpha endpoints are 255 and each index is 7, which this
        // DXT5 mode reads as 255.
        EXPECT_EQ(BytesAt(dxt5.data() + block * 16, 8), std::vector<uint8_t>(8, 0xFF));
        EXPECT_EQ(BytesAt(dxt5.data() + block * 16 + 8, 8), BytesAt(dxt1.data() + block * 8, 8));
    }
    uint32_t decoded[16];
    // Decoding the first block checks the meaning as well as the bytes: the top byte of each pixel
    // is its alpha.
    DecompressNativeTextureFormat(kTexFormatDXT5, 4, 4, (const uint32_t*)dxt5.data(), 4, 4, decoded);
    for (uint32_t pixel : decoded)
        EXPECT_EQ(pixel >> 24, 255u);
    EXPECT_EQ(BytesAt(dxt5.data() + 32, 32), std::vector<uint8_t>(32, 0)) << "one block row only";

    std::vector<uint8_t> narrow(16, 0xEE);
    BlitCopyCompressedDXT1ToDXT5(dxt1.data(), 8, 4, narrow.data(), 4, 4);
    EXPECT_EQ(narrow, std::vector<uint8_t>(16, 0xEE)) << "a destination narrower than the source is refused";
}

TEST(Recoding, RGBMDecodesToOpaqueColour)
{
    const prcore::PixelFormat rgba = GetProphecyPixelFormat(kTexFormatRGBA32);
    // At alpha 255 colour is multiplied by 4: 32 gives 128, 63 gives 252, and 64 would give 256
    // but stops at 255. Alpha 0 gives black, and the result is opaque in each case.
    const struct
    {
        std::vector<uint8_t> pixel, expected;
    } cases[] = {
        { { 32, 16, 0, 255 }, { 128, 64, 0, 255 } },
        { { 64, 0, 0, 255 }, { 255, 0, 0, 255 } },
        { { 63, 1, 0, 255 }, { 252, 4, 0, 255 } },
        { { 10, 20, 30, 0 }, { 0, 0, 0, 255 } },
    };
    for (const auto& row : cases)
    {
        std::vector<uint8_t> pixel = row.pixel;
        DecodeRGBM(1, 1, pixel.data(), 4, rgba);
        EXPECT_EQ(pixel, row.expected);
    }
    // In ARGB32 the alpha is the first byte.
    uint8_t argb[4] = { 255, 32, 16, 0 };
    DecodeRGBM(1, 1, argb, 4, GetProphecyPixelFormat(kTexFormatARGB32));
    EXPECT_EQ(BytesAt(argb, 4), std::vector<uint8_t>({ 255, 128, 64, 0 }));
}

TEST(Recoding, AlphaFillAndRedToAlphaKeepTheOtherBits)
{
    // 2 x 2 BGRA32 with a padded row.
    std::vector<uint8_t> pixels = { 1, 2, 3, 4, 5, 6, 7, 8, 0xEE, 0xEE, 0xEE, 0xEE, 9, 10, 11, 12, 13, 14, 15, 16, 0xEE, 0xEE, 0xEE, 0xEE };
    const prcore::PixelFormat bgra = GetProphecyPixelFormat(kTexFormatBGRA32);
    // Two pixels take 8 of the 12 bytes per row, so the 0xEE bytes are padding that the fill must
    // step over.
    SetAlphaChannel(2, 2, pixels.data(), 12, bgra, 0x80);
    EXPECT_EQ(pixels, std::vector<uint8_t>({ 1, 2, 3, 0x80, 5, 6, 7, 0x80, 0xEE, 0xEE, 0xEE, 0xEE, 9, 10, 11, 0x80, 13, 14, 15, 0x80, 0xEE, 0xEE, 0xEE, 0xEE }));
    // In BGRA32 red is the third byte, so the alphas become 3, 7, 11 and 15.
    SetAlphaToRedChannel(2, 2, pixels.data(), 12, bgra);
    EXPECT_EQ(pixels, std::vector<uint8_t>({ 1, 2, 3, 3, 5, 6, 7, 7, 0xEE, 0xEE, 0xEE, 0xEE, 9, 10, 11, 11, 13, 14, 15, 15, 0xEE, 0xEE, 0xEE, 0xEE }));
    SetAlphaChannel(0, 2, pixels.data(), 12, bgra, 0);
    EXPECT_EQ(pixels[3], 3) << "an empty width changes nothing";
}

TEST(Recoding, XenonCurveBecomesSRGB)
{
    const prcore::PixelFormat rgba = GetProphecyPixelFormat(kTexFormatRGBA32);
    uint8_t pixels[8] = { 255, 0, 64, 77, 128, 191, 32, 200 };
    XenonToNormalSRGBTexture(2, 1, pixels, 8, rgba);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(pixels[3], 77) << "alpha stays";
    EXPECT_EQ(pixels[7], 200);
    // 64 / 255 lies on the second segment: (x - 0.25) * 0.5 + 0.0625 in linear light, then sRGB.
    const double x = 64 / 255.0, linear = (x - 0.25) * 0.5 + 0.0625;
    // The formula gives about 70.99, which the cast cuts to 70; the tolerance of 1 also admits a
    // result rounded to 71.
    EXPECT_NEAR(pixels[2], (int)((1.055 * std::pow(linear, 0.41666) - 0.055) * 255), 1);
    EXPECT_GT(pixels[4], 128) << "the curve brightens the middle";
}

TEST(Swizzle, ByteOrdersChangeInWholeGroups)
{
    uint8_t argb[6] = { 1, 2, 3, 4, 5, 6 };
    SwizzleARGB32ToBGRA32(argb, 6);
    EXPECT_EQ(BytesAt(argb, 6), std::vector<uint8_t>({ 4, 3, 2, 1, 5, 6 })) << "a cut-off group is left alone";
    uint8_t rgba[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    SwizzleRGBA32ToBGRA32(rgba, 8);
    EXPECT_EQ(BytesAt(rgba, 8), std::vector<uint8_t>({ 3, 2, 1, 4, 7, 6, 5, 8 }));
    // Both swizzles exchange the first and third byte of a group, so the second call undoes the
    // first.
    SwizzleBGRAToRGBA32(rgba, 8);
    EXPECT_EQ(BytesAt(rgba, 8), std::vector<uint8_t>({ 1, 2, 3, 4, 5, 6, 7, 8 }));
    uint8_t rgb[7] = { 1, 2, 3, 4, 5, 6, 7 };
    // Seven bytes are two whole groups of three and one byte over, which stays.
    SwizzleRGB24ToBGR24(rgb, 7);
    EXPECT_EQ(BytesAt(rgb, 7), std::vector<uint8_t>({ 3, 2, 1, 6, 5, 4, 7 }));
}
