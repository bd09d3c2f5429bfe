// Run-time DXT compression: block completion at the image's edges (seen through blocks whose
// colours the compressor can hold exactly), block sizes and alpha, and the quality of smooth
// and edge images decoded by our decoder and by Mesa.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/GLDecodeTestUtility.h"
#include "Runtime/Graphics/TextureDecompression.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

const uint8_t kBlack[4] = { 0, 0, 0, 255 };
const uint8_t kWhite[4] = { 255, 255, 255, 255 };

Bytes Compress(int width, int height, const Bytes& rgba, bool dxt5)
{
    const size_t size = (size_t)((width + 3) / 4) * ((height + 3) / 4) * (dxt5 ? 16 : 8);
    Bytes blocks(size + 16, 0xEE);
    FastCompressImage(width, height, rgba.data(), blocks.data(), dxt5, false);
    for (size_t i = size; i < blocks.size(); ++i)
        EXPECT_EQ(blocks[i], 0xEE) << "written past the blocks";
    blocks.resize(size);
    return blocks;
}

// The decoded RGBA of a whole-block image.
Bytes Decode(int width, int height, const Bytes& blocks, bool dxt5)
{
    const int gridWidth = (width + 3) / 4 * 4, gridHeight = (height + 3) / 4 * 4;
    Bytes pixels((size_t)gridWidth * gridHeight * 4);
    std::vector<uint32_t> source((blocks.size() + 3) / 4);
    memcpy(source.data(), blocks.data(), blocks.size());
    DecompressNativeTextureFormat(dxt5 ? kTexFormatDXT5 : kTexFormatDXT1, width, height, source.data(), gridWidth, gridHeight, (uint32_t*)pixels.data());
    return pixels;
}

Bytes PixelAt(const Bytes& pixels, int rowPixels, int x, int y)
{
    return Bytes(pixels.begin() + ((size_t)y * rowPixels + x) * 4, pixels.begin() + ((size_t)y * rowPixels + x) * 4 + 4);
}

// Peak signal-to-noise ratio over the width x height pixels (rows rowPixels apart in decoded).
double PSNR(const Bytes& original, int width, int height, const Bytes& decoded, int rowPixels, int channels)
{
    double squared = 0.0;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            for (int c = 0; c < channels; ++c)
            {
                const double d = (double)original[((size_t)y * width + x) * 4 + c] - decoded[((size_t)y * rowPixels + x) * 4 + c];
                squared += d * d;
            }
        }
    }
    const double mean = squared / ((double)width * height * channels);
    return mean == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

// A smooth image: gradients of a few steps per pixel in each channel, alpha included.
Bytes SmoothImage(int width, int height)
{
    Bytes rgba((size_t)width * height * 4);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &rgba[((size_t)y * width + x) * 4];
            p[0] = (uint8_t)(30 + 3 * x);
            p[1] = (uint8_t)(20 + 3 * y);
            p[2] = (uint8_t)(220 - 2 * x - y);
            p[3] = (uint8_t)(255 - 3 * x);
        }
    }
    return rgba;
}
}

TEST(FastCompressImage, EdgeBlocksRepeatTheirOwnColumnsAndRows)
{
    // 7 x 7: the last block column has three pixels (black, white, black) and the last block
    // row three rows (black, white, white); a block of black and white is stored exactly.
    Bytes rgba(7 * 7 * 4);
    for (int y = 0; y < 7; ++y)
    {
        for (int x = 0; x < 7; ++x)
        {
            const bool white = y >= 4 ? (y == 4 ? x == 5 : true) : (x == 5);
            memcpy(&rgba[(y * 7 + x) * 4], white ? kWhite : kBlack, 4);
        }
    }
    for (bool dxt5 : { false, true })
    {
        const Bytes decoded = Decode(8, 8, Compress(7, 7, rgba, dxt5), dxt5);
        // Block (4, 0): columns a, b, c, b.
        for (int y = 0; y < 4; ++y)
        {
            EXPECT_EQ(PixelAt(decoded, 8, 7, y), PixelAt(decoded, 8, 5, y)) << "column 3 repeats column 1, row " << y;
            EXPECT_EQ(PixelAt(decoded, 8, 7, y), Bytes(kWhite, kWhite + 4));
        }
        // Block (0, 4): rows r0, r1, r2, r0.
        EXPECT_EQ(PixelAt(decoded, 8, 0, 7), Bytes(kBlack, kBlack + 4)) << "row 3 repeats row 0";
        EXPECT_EQ(PixelAt(decoded, 8, 0, 6), Bytes(kWhite, kWhite + 4));
    }

    // 6 x 5: the block at (4, 4) is pixels (4, 4) and (5, 4) in every row, alternating.
    Bytes sixByFive(6 * 5 * 4, 128);
    memcpy(&sixByFive[(4 * 6 + 4) * 4], kBlack, 4);
    memcpy(&sixByFive[(4 * 6 + 5) * 4], kWhite, 4);
    const Bytes blocks = Compress(6, 5, sixByFive, false);
    EXPECT_EQ(blocks.size(), 4u * 8);
    const Bytes decoded = Decode(6, 5, blocks, false);
    for (int y = 4; y < 8; ++y)
    {
        for (int x = 4; x < 8; ++x)
            EXPECT_EQ(PixelAt(decoded, 8, x, y), Bytes(x % 2 == 0 ? kBlack : kWhite, (x % 2 == 0 ? kBlack : kWhite) + 4)) << x << "," << y;
    }
}

TEST(FastCompressImage, OnePixelFillsItsBlockAndAlphaFollowsTheFormat)
{
    const Bytes pixel = { 200, 40, 90, 77 };
    for (bool dxt5 : { false, true })
    {
        const Bytes blocks = Compress(1, 1, pixel, dxt5);
        ASSERT_EQ(blocks.size(), dxt5 ? 16u : 8u);
        const Bytes decoded = Decode(1, 1, blocks, dxt5);
        for (int i = 0; i < 16; ++i)
        {
            const Bytes p = PixelAt(decoded, 4, i % 4, i / 4);
            EXPECT_EQ(p, PixelAt(decoded, 4, 0, 0)) << "every pixel alike";
            // The single-colour tables find end points that reproduce the colour closely.
            EXPECT_NEAR(p[0], 200, 2);
            EXPECT_NEAR(p[1], 40, 2);
            EXPECT_NEAR(p[2], 90, 2);
            EXPECT_EQ(p[3], dxt5 ? 77 : 255);
        }
    }

    // DXT5's alpha block starts with the largest and smallest alpha of the block.
    Bytes twoAlphas(2 * 1 * 4, 50);
    twoAlphas[3] = 30;
    twoAlphas[7] = 220;
    const Bytes blocks = Compress(2, 1, twoAlphas, true);
    EXPECT_EQ(blocks[0], 220);
    EXPECT_EQ(blocks[1], 30);
}

TEST(FastCompressImage, AnEmptyImageWritesNothing)
{
    const Bytes rgba(16, 9);
    Bytes destination(16, 0xEE);
    FastCompressImage(0, 4, rgba.data(), destination.data(), true, false);
    FastCompressImage(4, -1, rgba.data(), destination.data(), false, true);
    EXPECT_EQ(destination, Bytes(16, 0xEE));
}

TEST(FastCompressImage, SmoothImagesDecodeCloseToTheirPixels)
{
    const struct
    {
        int width, height;
    } sizes[] = { { 64, 64 }, { 6, 5 }, { 1, 1 }, { 37, 19 } };
    for (const auto& size : sizes)
    {
        const Bytes rgba = SmoothImage(size.width, size.height);
        ASSERT_LE(size.width, 64);
        for (bool dxt5 : { false, true })
        {
            const Bytes decoded = Decode(size.width, size.height, Compress(size.width, size.height, rgba, dxt5), dxt5);
            const int gridWidth = (size.width + 3) / 4 * 4;
            EXPECT_GT(PSNR(rgba, size.width, size.height, decoded, gridWidth, dxt5 ? 4 : 3), 36.0) << size.width << "x" << size.height << (dxt5 ? " DXT5" : " DXT1");
        }
    }
}

namespace
{
class FastCompressImageGL : public GLDecodeTest::MesaDecoder
{
};
}

TEST_F(FastCompressImageGL, MesaDecodesOurBlocksCloseToThePixels)
{
    const struct
    {
        int width, height;
    } sizes[] = { { 64, 64 }, { 6, 5 }, { 1, 1 } };
    for (const auto& size : sizes)
    {
        const Bytes rgba = SmoothImage(size.width, size.height);
        ASSERT_LE(size.width, 64);
        for (bool dxt5 : { false, true })
        {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << (dxt5 ? " DXT5" : " DXT1"));
            const Bytes blocks = Compress(size.width, size.height, rgba, dxt5);
            const Bytes mesa = Decode(dxt5 ? kTexFormatDXT5 : kTexFormatDXT1, size.width, size.height, blocks);
            ASSERT_EQ(mesa.size(), (size_t)size.width * size.height * 4);
            EXPECT_GT(PSNR(rgba, size.width, size.height, mesa, size.width, dxt5 ? 4 : 3), 36.0);
        }
    }
}
