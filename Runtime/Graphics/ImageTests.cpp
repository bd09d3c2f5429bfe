// Image views and owned images: size arithmetic of formats and mip chains, clipping, equality,
// resizing an owned buffer, and pixel access with wrap modes, float blocks, bilinear reads
// and DXT block reads, with nothing read or written outside the image.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using SerializeTest::LogCapture;

namespace
{
// The tests cover size arithmetic, image views, owned images and pixel access, mostly through
// tables of inputs with results worked out by hand. Where hand-written values would be
// impractical, as for DXT data, random blocks are decoded whole and the pixel functions must agree
// with that decoding. Refused calls are checked through a LogCapture, which counts the expected
// message, and often through buffers that must stay unchanged. This helper writes a colour as
// text, so a failed comparison prints its four channels as numbers.
std::string Text(const ColorRGBA32& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

// The generator's sequence is fixed by the standard, so a seed gives the same bytes on each run
// and a failure can be repeated.
std::vector<uint8_t> RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes)
        byte = (uint8_t)random();
    return bytes;
}

// The RGBA32 pixels of a whole DXT image, decoded block by block.
std::vector<ColorRGBA32> DecodeWhole(TextureFormat format, int width, int height, const std::vector<uint8_t>& blocks)
{
    // The result covers whole blocks, so its rows are gridWidth pixels apart and not width: a 6 x
    // 6 image comes back as 8 x 8, and callers must index with y * 8 + x.
    const int gridWidth = (width + 3) / 4 * 4, gridHeight = (height + 3) / 4 * 4;
    std::vector<ColorRGBA32> pixels((size_t)gridWidth * gridHeight);
    // The blocks are copied into words because the decoder takes a word pointer, and a byte vector
    // is not the right type to read through it.
    std::vector<uint32_t> source((blocks.size() + 3) / 4);
    memcpy(source.data(), blocks.data(), blocks.size());
    DecompressNativeTextureFormat(format, width, height, source.data(), gridWidth, gridHeight, (uint32_t*)pixels.data());
    return pixels;
}
}

TEST(ImageSize, FormatsAndMipChainsHaveTheirStoredSizes)
{
    // Block formats round up to whole blocks: 5 x 5 DXT1 is 2 * 2 * 8 = 32 bytes. PVRTC has a
    // smallest stored size of 32 bytes, which is why 2 x 2 and 3 x 3 give the same. In this table
    // ETC2_RGB at 6 x 6 counts half a byte per pixel, 18 bytes, without rounding up to blocks.
    const struct
    {
        int width, height;
        TextureFormat format;
        int bytes;
    } cases[] = {
        { 1, 1, kTexFormatDXT5, 16 }, { 5, 5, kTexFormatDXT1, 32 }, { 2, 2, kTexFormatPVRTC_RGB4, 32 }, { 3, 3, kTexFormatPVRTC_RGBA2, 32 },
        { 7, 7, kTexFormatASTC_RGB_6x6, 64 }, { 13, 1, kTexFormatASTC_RGB_12x12, 32 },
        // Single-precision rounding counts one block more at exact multiples; stored data has that layout.
        { 12, 12, kTexFormatASTC_RGBA_12x12, 64 }, { 4, 8, kTexFormatASTC_RGB_4x4, 6 * 16 },
        { 3, 5, kTexFormatRGB24, 45 }, { 6, 6, kTexFormatETC2_RGB, 18 }, { 1, 1, kTexFormatETC_RGB4, 8 }, { 4, 4, kTexFormatETC2_RGBA8, 16 },
        { 4, 4, kTexFormatATC_RGBA8, 16 }, { 64, 64, kTexFormatPackedJPG_RGB, 0 }, { 2, 3, kTexFormatARGBFloat, 96 }, { 3, 2, kTexFormatBGRA32, 24 },
    };
    for (const auto& row : cases)
        EXPECT_EQ(CalculateImageSize(row.width, row.height, row.format), row.bytes) << row.width << "x" << row.height << " format " << row.format;

    // A chain adds up its levels down to 1 x 1, here 4 x 4, 2 x 2 and 1 x 1 pixels of 4 bytes.
    EXPECT_EQ(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32), 64 + 16 + 4);
    // The levels are 8 x 2, 4 x 1, 2 x 1 and 1 x 1. The first takes two blocks and each of the
    // other three still takes a whole one, 40 bytes together.
    EXPECT_EQ(CalculateImageMipMapSize(8, 2, kTexFormatDXT1), 2 * 8 + 3 * 8);
    EXPECT_EQ(CalculateImageMipMapSize(0, 4, kTexFormatRGBA32), 0);
    // The offset of level 2 is the size of the two levels before it, 64 and 16 bytes.
    EXPECT_EQ(CalculateMipMapOffset(8, 8, kTexFormatAlpha8, 2), 64 + 16);
    EXPECT_EQ(CalculateMipMapOffset(8, 8, kTexFormatAlpha8, 0), 0);
    // The longest side decides the count: 256 halves eight times to reach 1, which makes nine
    // levels.
    EXPECT_EQ(CalculateMipMapCount3D(256, 1, 1), 9);
    // 17 is the longest side and gives 17, 8, 4, 2, 1; an odd size rounds down at each step.
    EXPECT_EQ(CalculateMipMapCount3D(3, 17, 5), 5);
    EXPECT_EQ(CalculateMipMapCount3D(0, 0, 0), 0);
}

TEST(ImageReference, ViewsKeepPixelsOnlyForImageFormatsOfPositiveSize)
{
    uint8_t pixels[64] = {};
    EXPECT_TRUE(ImageReference(2, 2, 8, kTexFormatRGBA32, pixels).IsValidImage());
    // A view refuses its pixels in three ways here: a compressed format, a format that is not an
    // image format, and a width of 0. The pointer passed in is good each time, so the null comes
    // from the check.
    EXPECT_EQ(ImageReference(2, 2, 8, kTexFormatDXT1, pixels).GetImageData(), nullptr);
    EXPECT_EQ(ImageReference(2, 2, 4, kTexFormatAlpha16, pixels).GetImageData(), nullptr);
    EXPECT_EQ(ImageReference(0, 2, 8, kTexFormatRGBA32, pixels).GetImageData(), nullptr);
    // Without a row size the rows are tight, 3 pixels of 3 bytes.
    EXPECT_EQ(ImageReference(3, 2, kTexFormatRGB24).GetRowBytes(), 9);
    EXPECT_FALSE(CheckImageFormatValid(4, 4, kTexFormatAlpha16));
    EXPECT_TRUE(CheckImageFormatValid(4, 4, kTexFormatBGRA32));
    // The size and the bytes per pixel agree here; the different channel order alone asks for a
    // reformat.
    EXPECT_TRUE(ImageReference(2, 2, 8, kTexFormatRGBA32, pixels).NeedsReformat(2, 2, kTexFormatARGB32));
    EXPECT_FALSE(ImageReference(2, 2, 8, kTexFormatRGBA32, pixels).NeedsReformat(2, 2, kTexFormatRGBA32));
}

TEST(ImageReference, ClipImageClipsTheOriginAndAddsTheSize)
{
    uint8_t pixels[8 * 8 * 4] = {};
    const ImageReference image(8, 8, 32, kTexFormatRGBA32, pixels);
    // The origin is clipped first and the size then counts from the clipped origin. With x = -5
    // and width 10 the result is 8 wide: the origin moves to 0 and the width of 10 is cut at the
    // image's edge, not reduced by the 5 columns outside.
    const struct
    {
        int x, y, width, height;
        int expectedX, expectedY, expectedWidth, expectedHeight;
    } cases[] = {
        { -5, 0, 10, 10, 0, 0, 8, 8 },
        { 6, 6, 10, 10, 6, 6, 2, 2 },
        { 2, 3, 4, 1, 2, 3, 4, 1 },
        { 9, 0, 4, 4, 8, 0, 0, 4 },
        { 3, 3, INT_MAX, INT_MAX, 3, 3, 5, 5 },
        { 1, 1, -4, 2, 1, 1, 0, 2 },
    };
    for (const auto& row : cases)
    {
        const ImageReference clipped = image.ClipImage(row.x, row.y, row.width, row.height);
        EXPECT_EQ(clipped.GetWidth(), row.expectedWidth) << row.x << "," << row.y;
        EXPECT_EQ(clipped.GetHeight(), row.expectedHeight) << row.x << "," << row.y;
        // A clipped view still steps through the parent's rows, so its row size is the parent's 32
        // bytes even when it is narrower.
        EXPECT_EQ(clipped.GetRowBytes(), 32);
        const bool empty = row.expectedWidth == 0 || row.expectedHeight == 0;
        // An empty result has no pixel pointer. Otherwise the pointer moves to the clipped origin:
        // (6, 6) is 6 * 4 + 6 * 32 = 216 bytes in.
        EXPECT_EQ(clipped.GetImageData(), empty ? nullptr : pixels + row.expectedX * 4 + row.expectedY * 32);
    }
    // Clipping a view without pixels gives an empty view of size 0, not a 2 x 2 one with a null
    // pointer.
    const ImageReference none = ImageReference(4, 4, kTexFormatRGBA32).ClipImage(0, 0, 2, 2);
    EXPECT_EQ(none.GetWidth(), 0);
    EXPECT_EQ(none.GetRowBytes(), 0);
    EXPECT_EQ(none.GetImageData(), nullptr);
}

TEST(ImageReference, EqualityComparesShapeAndPixelBytes)
{
    // Two separate arrays with equal content show that the bytes are compared and not the
    // pointers.
    uint8_t a[16] = { 1, 2, 3, 4 }, b[16] = { 1, 2, 3, 4 };
    // Two views without pixels are equal when their shapes agree.
    EXPECT_TRUE(ImageReference(2, 2, kTexFormatRGBA32) == ImageReference(2, 2, kTexFormatRGBA32));
    EXPECT_TRUE(ImageReference(2, 2, 8, kTexFormatRGBA32, a) == ImageReference(2, 2, 8, kTexFormatRGBA32, b));
    // Changes the last byte of the last pixel, so a comparison that stops early would miss it.
    b[15] = 9;
    EXPECT_FALSE(ImageReference(2, 2, 8, kTexFormatRGBA32, a) == ImageReference(2, 2, 8, kTexFormatRGBA32, b));
    // Both views share one buffer and differ in format alone, which is enough to make them
    // unequal.
    EXPECT_FALSE(ImageReference(2, 2, 8, kTexFormatRGBA32, a) == ImageReference(2, 2, 8, kTexFormatARGB32, a));
    EXPECT_FALSE(ImageReference(2, 2, 8, kTexFormatRGBA32, a) == ImageReference(2, 2, kTexFormatRGBA32));
}

TEST(Image, OwnsTightRowsAndReusesItsBufferWhenItFits)
{
    Image image(8, 8, kTexFormatRGBA32);
    ASSERT_NE(image.GetImageData(), nullptr);
    // The owned buffer starts on a 16-byte boundary.
    EXPECT_EQ((uintptr_t)image.GetImageData() % 16, 0u);
    uint8_t* buffer = image.GetImageData();
    // 8 x 8 RGB24 needs 192 bytes and the RGBA32 image before it had 256, so the buffer still
    // fits.
    image.SetImage(8, 8, kTexFormatRGB24, false);
    EXPECT_EQ(image.GetImageData(), buffer) << "a smaller image keeps the buffer";
    EXPECT_EQ(image.GetRowBytes(), 24);
    // With true as the last argument the pointer is not compared, as the test leaves open whether
    // the buffer moves. Filling the image afterwards shows that its full size can be written.
    image.SetImage(8, 8, kTexFormatRGB24, true);
    ASSERT_NE(image.GetImageData(), nullptr);
    memset(image.GetImageData(), 0xAB, image.GetImageByteCount());
    // 32 * 32 pixels of 16 bytes are 16384 bytes, far more than before, so the buffer has to grow
    // even though false is passed.
    image.SetImage(32, 32, kTexFormatARGBFloat, false);
    ASSERT_NE(image.GetImageData(), nullptr);
    // Writes 16 bytes beyond the counted size on purpose, which relies on the owned buffer being
    // allocated one float pixel larger than its image.
    memset(image.GetImageData(), 0xCD, image.GetImageByteCount() + 16) /* the slack pixel is ours too */;
    image.SetImage(4, 4, kTexFormatDXT5, false);
    EXPECT_EQ(image.GetImageData(), nullptr) << "a compressed format has no pixels";
    // A refused format does not spoil the object; the next valid one gives it pixels again.
    image.SetImage(2, 2, kTexFormatAlpha8, false);
    EXPECT_NE(image.GetImageData(), nullptr);

    EXPECT_EQ(Image(4, 4, kTexFormatETC2_RGB).GetImageData(), nullptr);
    EXPECT_EQ(Image(-1, 4, kTexFormatRGBA32).GetImageData(), nullptr);
}

TEST(Image, CopiesAViewWithPaddedRowsAndReformatsOnlyWhenNeeded)
{
    // A 2 x 2 RGB24 view with rows 8 bytes apart.
    const uint8_t padded[16] = { 1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE };
    // The source rows are 8 bytes apart but carry 6 bytes of pixels. The owned copy has tight
    // rows, so the 0xEE padding must not turn up in it.
    Image image(2, 2, 8, kTexFormatRGB24, padded);
    ASSERT_NE(image.GetImageData(), nullptr);
    EXPECT_EQ(image.GetRowBytes(), 6);
    EXPECT_EQ(std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + 12), std::vector<uint8_t>({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }));

    uint8_t* buffer = image.GetImageData();
    image.ReformatImage(2, 2, kTexFormatRGB24, ImageReference::kBlitBilinearScale);
    EXPECT_EQ(image.GetImageData(), buffer) << "same size and format does nothing";

    // The format changes while the size stays, so the pixels are converted and kept; RGB24 has no
    // alpha, and each pixel gains 255.
    image.ReformatImage(2, 2, kTexFormatRGBA32);
    ASSERT_EQ(image.GetFormat(), kTexFormatRGBA32);
    EXPECT_EQ(image.GetRowBytes(), 8);
    EXPECT_EQ(std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + 8), std::vector<uint8_t>({ 1, 2, 3, 255, 4, 5, 6, 255 }));

    Image copy;
    copy.SetImage(image);
    EXPECT_TRUE(copy == image);
    // Here the source is the target's own buffer, which must not be freed or overwritten before it
    // has been read.
    copy.SetImage(copy);
    EXPECT_TRUE(copy == image) << "setting an image from itself keeps it";
}

TEST(ImagePixels, ReadsEachFormatByItsLayout)
{
    // Words are stored low byte first. 0x8421 in RGB565 has red 16, green 33 and blue 1, which
    // widen to 132, 134 and 8. 0x4321 in RGBA4444 has 4, 3, 2 and 1, each times 17.
    const struct
    {
        const char* name;
        TextureFormat format;
        std::vector<uint8_t> pixel;
        ColorRGBA32 expected;
    } cases[] = {
        { "RGB565 red", kTexFormatRGB565, { 0x00, 0xF8 }, ColorRGBA32(255, 0, 0, 255) },
        { "RGB565 green", kTexFormatRGB565, { 0xE0, 0x07 }, ColorRGBA32(0, 255, 0, 255) },
        { "RGB565 widened by repetition", kTexFormatRGB565, { 0x21, 0x84 }, ColorRGBA32(132, 134, 8, 255) },
        { "ARGB4444", kTexFormatARGB4444, { 0x4C, 0xF8 }, ColorRGBA32(136, 68, 204, 255) },
        { "RGBA4444 white", kTexFormatRGBA4444, { 0xFF, 0xFF }, ColorRGBA32(255, 255, 255, 255) },
        { "RGBA4444", kTexFormatRGBA4444, { 0x21, 0x43 }, ColorRGBA32(68, 51, 34, 17) },
        { "Alpha8", kTexFormatAlpha8, { 77 }, ColorRGBA32(255, 255, 255, 77) },
        { "RGB24", kTexFormatRGB24, { 1, 2, 3 }, ColorRGBA32(1, 2, 3, 255) },
        { "RGBA32", kTexFormatRGBA32, { 1, 2, 3, 4 }, ColorRGBA32(1, 2, 3, 4) },
        { "ARGB32", kTexFormatARGB32, { 4, 1, 2, 3 }, ColorRGBA32(1, 2, 3, 4) },
        { "BGRA32", kTexFormatBGRA32, { 3, 2, 1, 4 }, ColorRGBA32(1, 2, 3, 4) },
    };
    for (const auto& row : cases)
        EXPECT_EQ(Text(GetImagePixel(row.pixel.data(), 1, 1, row.format, kTexWrapClamp, 0, 0)), Text(row.expected)) << row.name;

    // One format of each refused kind follows: a float format, an uncompressed byte order that is
    // not handled, and a compressed format other than DXT. Each returns white and logs once, hence
    // the count of 3.
    LogCapture log;
    const uint8_t floats[16] = {};
    EXPECT_EQ(Text(GetImagePixel(floats, 1, 1, kTexFormatARGBFloat, kTexWrapClamp, 0, 0)), "255,255,255,255");
    EXPECT_EQ(Text(GetImagePixel(floats, 1, 1, kTexFormatBGR24, kTexWrapClamp, 0, 0)), "255,255,255,255");
    EXPECT_EQ(Text(GetImagePixel(floats, 4, 4, kTexFormatETC2_RGB, kTexWrapClamp, 0, 0)), "255,255,255,255");
    EXPECT_EQ(log.Count(kUnsupportedGetPixelOpFormatMessage), 3);
}

TEST(ImagePixels, CoordinatesOutsideWrapOrClamp)
{
    // Sizes of 0 must give 0 and not divide by zero. INT_MIN in 1000 checks the 64-bit shift:
    // 2147484 * 1000 is added to -2147483648, leaving 352.
    const struct
    {
        int wrap, coordinate, size, expected;
    } cases[] = {
        { kTexWrapRepeat, -1, 4, 3 }, { kTexWrapRepeat, -4, 4, 0 }, { kTexWrapRepeat, -5, 4, 3 }, { kTexWrapRepeat, 9, 4, 1 },
        { kTexWrapRepeat, INT_MIN, 3, 1 }, { kTexWrapRepeat, INT_MIN, 1000, 352 }, { kTexWrapRepeat, INT_MIN + 1, 7, 6 },
        { kTexWrapRepeat, INT_MAX, 3, 1 }, { kTexWrapRepeat, 5, 0, 0 },
        { kTexWrapClamp, 7, 4, 3 }, { kTexWrapClamp, -7, 4, 0 }, { kTexWrapClamp, INT_MIN, 4, 0 }, { kTexWrapClamp, 2, 0, 0 },
    };
    for (const auto& row : cases)
    {
        const int wrapped = row.wrap == kTexWrapRepeat ? RepeatCoordinate(row.coordinate, row.size) : ClampCoordinate(row.coordinate, row.size);
        EXPECT_EQ(wrapped, row.expected) << (row.wrap == kTexWrapRepeat ? "repeat " : "clamp ") << row.coordinate << " in " << row.size;
    }

    // A 4 x 1 Alpha8 row whose alpha is the column; rows wrap with the columns.
    const uint8_t row[4] = { 0, 1, 2, 3 };
    // Column -1 is the last column, 3, in Repeat mode.
    EXPECT_EQ(GetImagePixel(row, 4, 1, kTexFormatAlpha8, kTexWrapRepeat, -1, 0).a, 3);
    // Row 5 lies outside a height of 1 and wraps to 0, and column -4 wraps to 0 as well.
    EXPECT_EQ(GetImagePixel(row, 4, 1, kTexFormatAlpha8, kTexWrapRepeat, -4, 5).a, 0);
    EXPECT_EQ(GetImagePixel(row, 4, 1, kTexFormatAlpha8, kTexWrapClamp, 7, 0).a, 3);
    // The column is already inside and stays 2; row -9 clamps to 0. The wrap mode 5 is neither
    // named constant.
    EXPECT_EQ(GetImagePixel(row, 4, 1, kTexFormatAlpha8, 5, 2, -9).a, 2) << "any other wrap mode clamps";
    EXPECT_EQ(GetImagePixel(row, 4, 1, kTexFormatAlpha8, kTexWrapRepeat, INT_MIN, INT_MIN).a, 0);
}

TEST(ImagePixels, WritesRoundFloatsIntoTheWritableFormats)
{
    // Red lies above the range and is cut to 1, green lies below it and is cut to 0, and blue 0.5
    // checks the rounding up to 128.
    const ColorRGBAf color(1.2f, -0.5f, 0.5f, 1.0f);
    const struct
    {
        TextureFormat format;
        std::vector<uint8_t> expected;
    } cases[] = {
        { kTexFormatRGBA32, { 255, 0, 128, 255 } },
        { kTexFormatARGB32, { 255, 255, 0, 128 } },
        { kTexFormatRGB24, { 255, 0, 128 } },
        { kTexFormatAlpha8, { 255 } },
        { kTexFormatRGB565, { 0x10, 0xF8 } }, // r 31, g 0, b round(0.5 * 31) = 16
    };
    for (const auto& row : cases)
    {
        uint8_t pixels[2 * 4 * 4];
        // A fill that differs from the expected bytes lets a missed or misplaced write show.
        memset(pixels, 0x5A, sizeof(pixels));
        ImageReference image(2, 2, 2 * GetBytesFromTextureFormat(row.format), row.format, pixels);
        SetImagePixel(image, -1, -2, kTexWrapRepeat, color); // wraps to (1, 0)
        const int bytes = GetBytesFromTextureFormat(row.format);
        // Pixel (1, 0) is the second one in memory, so its bytes follow directly after those of
        // the first.
        EXPECT_EQ(std::vector<uint8_t>(pixels + bytes, pixels + 2 * bytes), row.expected) << row.format;
        EXPECT_EQ(pixels[0], 0x5A) << "the other pixels stay";
    }

    uint8_t nan[4] = { 9, 9, 9, 9 };
    ImageReference nanImage(1, 1, 4, kTexFormatRGBA32, nan);
    // The infinities are clamped like any value outside the range, and NaN fails the comparison
    // with 0, which sends it to 0.
    SetImagePixel(nanImage, 0, 0, kTexWrapClamp, ColorRGBAf(NAN, 2.0f, -INFINITY, INFINITY));
    EXPECT_EQ(std::vector<uint8_t>(nan, nan + 4), std::vector<uint8_t>({ 0, 255, 0, 255 })) << "NaN writes 0";

    LogCapture log;
    uint8_t bgra[4] = { 9, 9, 9, 9 };
    ImageReference image(1, 1, 4, kTexFormatBGRA32, bgra);
    // BGRA32 is refused for writing: one message, and the four bytes stay 9.
    SetImagePixel(image, 0, 0, kTexWrapClamp, color);
    EXPECT_EQ(log.Count(kUnsupportedSetPixelOpFormatMessage), 1);
    EXPECT_EQ(std::vector<uint8_t>(bgra, bgra + 4), std::vector<uint8_t>({ 9, 9, 9, 9 }));
    EXPECT_EQ(GetImagePixel(bgra, 1, 1, kTexFormatBGRA32, kTexWrapClamp, 0, 0).a, 9) << "although BGRA32 reads";
}

TEST(ImagePixels, BlockReadsAndWritesRefuseBadRectangles)
{
    // With a negative x and y the message names y, because the later test overwrites the text of
    // the earlier one. In the INT_MAX row a 32-bit sum would wrap to a negative number and seem to
    // fit, so the message must show the refusal instead.
    const struct
    {
        const char* name;
        int x, y, blockWidth, blockHeight;
        const char* message;
    } cases[] = {
        { "negative origin, y tested last", -1, -2, 1, 1, "Texture rectangle is out of bounds (-2 < 0)" },
        { "negative x", -3, 0, 1, 1, "Texture rectangle is out of bounds (-3 < 0)" },
        { "past the right edge", 6, 0, 3, 1, "Texture rectangle is out of bounds (6 + 3 > 8)" },
        { "past the top edge", 0, 7, 1, 2, "Texture rectangle is out of bounds (7 + 2 > 8)" },
        { "x + width overflows 32 bits", INT_MAX - 1, 0, 10, 1, "Texture rectangle is out of bounds (2147483646 + 10 > 8)" },
        { "zero width", 0, 0, 0, 1, "Width and height must be positive" },
        { "negative height", 0, 0, 1, -1, "Width and height must be positive" },
    };
    std::vector<uint8_t> pixels(8 * 8 * 4, 7);
    for (const auto& row : cases)
    {
        // A new capture for each row keeps the messages of earlier rows out of the count.
        LogCapture log;
        // Four entries are enough, since each rectangle in the table is refused before a colour is
        // stored.
        ColorRGBAf out[4] = {};
        EXPECT_FALSE(GetImagePixelBlock(pixels.data(), 8, 8, kTexFormatRGBA32, row.x, row.y, row.blockWidth, row.blockHeight, out)) << row.name;
        EXPECT_EQ(log.Count(row.message), 1) << row.name << ": " << log.Stop();
    }

    // A snapshot taken before the refused writes, compared once after all of them.
    const std::vector<uint8_t> before = pixels;
    const ColorRGBAf colors[9] = {};
    // Nine colours are at hand, so 3 x 3 with a count of 8 is short by one. 70000 x 70000 cut to
    // 32 bits would be 605032704, less than INT_MAX, and would pass the count test; the true
    // product of 4900000000 must be used.
    const struct
    {
        const char* name;
        TextureFormat format;
        int x, y, blockWidth, blockHeight, count;
        const char* message;
    } writes[] = {
        { "too few colours", kTexFormatRGBA32, 0, 0, 3, 3, 8, "Array size must be at least width*height" },
        { "size overflows 32 bits", kTexFormatRGBA32, 0, 0, 70000, 70000, INT_MAX, "Array size must be at least width*height" },
        { "outside", kTexFormatRGBA32, 7, 7, 2, 2, 9, "Texture rectangle is out of bounds" },
        { "overflowing origin", kTexFormatRGBA32, INT_MAX, 0, 1, 1, 9, "Texture rectangle is out of bounds" },
        { "compressed", kTexFormatDXT5, 0, 0, 1, 1, 9, kUnsupportedSetPixelOpFormatMessage },
        { "not writable", kTexFormatBGRA32, 0, 0, 1, 1, 9, kUnsupportedSetPixelOpFormatMessage },
        { "empty", kTexFormatRGBA32, 0, 0, 0, 3, 9, "Width and height must be positive" },
    };
    for (const auto& row : writes)
    {
        LogCapture log;
        EXPECT_FALSE(SetImagePixelBlock(pixels.data(), 8, 8, row.format, row.x, row.y, row.blockWidth, row.blockHeight, row.count, colors)) << row.name;
        EXPECT_EQ(log.Count(row.message), 1) << row.name << ": " << log.Stop();
    }
    EXPECT_EQ(pixels, before) << "nothing written";
}

TEST(ImagePixels, BlocksRoundTripThroughFloats)
{
    // These are the formats that blocks can be both read from and written to.
    for (TextureFormat format : { kTexFormatRGBA32, kTexFormatARGB32, kTexFormatRGB24, kTexFormatAlpha8, kTexFormatRGB565 })
    {
        const int bytes = GetBytesFromTextureFormat(format);
        // The format number serves as the seed, so each format gets its own repeatable bytes.
        std::vector<uint8_t> pixels = RandomBytes(5 * 4 * bytes, format);
        const std::vector<uint8_t> original = pixels;
        std::vector<ColorRGBAf> block(3 * 2);
        // The rectangle covers columns 1 to 3 and rows 2 and 3, which leaves untouched pixels on
        // its left, its right and in the rows before it.
        ASSERT_TRUE(GetImagePixelBlock(pixels.data(), 5, 4, format, 1, 2, 3, 2, block.data())) << format;
        // The first colour is pixel (1, 2) as GetImagePixel reads it.
        const ColorRGBA32 single = GetImagePixel(pixels.data(), 5, 4, format, kTexWrapClamp, 1, 2);
        if (format != kTexFormatAlpha8)
        {
            EXPECT_FLOAT_EQ(block[0].r, single.r / 255.0f) << format;
        }
        // RGB24 and RGB565 store no alpha, so the block read must report 1 for them.
        EXPECT_FLOAT_EQ(block[0].a, format == kTexFormatRGB24 || format == kTexFormatRGB565 ? 1.0f : single.a / 255.0f) << format;
        // Clearing the image first means that the original bytes can come back only through the
        // write.
        memset(pixels.data(), 0, pixels.size());
        // The round trip is exact even for RGB565: red 16 reads as 132 / 255, and 132 / 255 * 31
        // is about 16.05, which rounds back to 16.
        ASSERT_TRUE(SetImagePixelBlock(pixels.data(), 5, 4, format, 1, 2, 3, 2, 6, block.data())) << format;
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 5; ++x)
            {
                // Rows need no upper test, because the rectangle reaches the last row.
                const bool inside = x >= 1 && x < 4 && y >= 2;
                for (int b = 0; b < bytes; ++b)
                    EXPECT_EQ(pixels[(y * 5 + x) * bytes + b], inside ? original[(y * 5 + x) * bytes + b] : 0) << format << " at " << x << "," << y;
            }
        }
    }
}

TEST(ImagePixels, DXTReadsDecodeTheBlocksTheyTouch)
{
    for (TextureFormat format : { kTexFormatDXT1, kTexFormatDXT3, kTexFormatDXT5 })
    {
        SCOPED_TRACE(format);
        const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
        // A 6 x 6 level: rows of two blocks.
        const std::vector<uint8_t> small = RandomBytes(2 * 2 * blockBytes, 10 + format);
        // This reference decoding has rows of 8 pixels, which explains the y * 8 + x in the
        // comparisons below.
        const std::vector<ColorRGBA32> smallDecoded = DecodeWhole(format, 6, 6, small);
        // Goes over all 36 pixels, including those in the partly used blocks at the right and in
        // the last rows.
        for (int y = 0; y < 6; ++y)
        {
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(Text(GetImagePixel(small.data(), 6, 6, format, kTexWrapClamp, x, y)), Text(smallDecoded[y * 8 + x])) << x << "," << y;
        }
        // In Repeat mode column -1 becomes 5 and row 6 becomes 0. Wrapping uses the image size of
        // 6 and not the 8 pixels of the block grid.
        EXPECT_EQ(Text(GetImagePixel(small.data(), 6, 6, format, kTexWrapRepeat, -1, 6)), Text(smallDecoded[0 * 8 + 5]));

        // One pixel of an 8 x 8 image, and a large block read that decodes on the heap.
        const std::vector<uint8_t> large = RandomBytes(10 * 10 * blockBytes, 20 + format);
        // 40 x 40 pixels are exactly ten blocks each way, so here the decoded rows are as long as
        // the image's.
        const std::vector<ColorRGBA32> decoded = DecodeWhole(format, 40, 40, large);
        ColorRGBAf one;
        // Pixel (5, 6) lies at column 1 and row 2 of its block, so an error in the offsets inside
        // the block shows up.
        ASSERT_TRUE(GetImagePixelBlock(large.data(), 40, 40, format, 5, 6, 1, 1, &one));
        EXPECT_FLOAT_EQ(one.g, decoded[6 * 40 + 5].g / 255.0f);
        // From (5, 3) the read covers 1 + 33 columns and 3 + 30 rows, both widened to 36. That is
        // 36 * 36 * 4 = 5184 bytes, more than the stack buffer in GetDXTPixelBlock takes.
        std::vector<ColorRGBAf> block(33 * 30);
        ASSERT_TRUE(GetImagePixelBlock(large.data(), 40, 40, format, 5, 3, 33, 30, block.data()));
        for (int y = 0; y < 30; ++y)
        {
            for (int x = 0; x < 33; ++x)
            {
                // The block's own index starts at 0, so the rectangle's origin (5, 3) is added to
                // find the reference pixel.
                const ColorRGBA32& expected = decoded[(y + 3) * 40 + x + 5];
                ASSERT_FLOAT_EQ(block[y * 33 + x].r, expected.r / 255.0f) << x << "," << y;
                ASSERT_FLOAT_EQ(block[y * 33 + x].a, expected.a / 255.0f) << x << "," << y;
            }
        }
    }
}

TEST(ImagePixels, BilinearReadsWeighTheFourNeighbours)
{
    // 2 x 2 RGBA32: red grows to the right, green upwards.
    const uint8_t pixels[16] = { 0, 0, 0, 255, 200, 0, 0, 255, 0, 100, 0, 255, 200, 100, 0, 255 };
    // 0.5 * 2 gives position 1 with no fraction, so the wrapped neighbours have weight 0.
    ColorRGBAf exact = GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGBA32, kTexWrapRepeat, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(exact.r, 200 / 255.0f) << "samples (1, 1) with weight 1";
    EXPECT_FLOAT_EQ(exact.g, 100 / 255.0f);
    // 0.25 * 2 = 0.5 lies halfway between red 0 and red 200, giving 100; v = 0 keeps the first
    // row, where green is 0.
    ColorRGBAf quarter = GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGBA32, kTexWrapClamp, 0.25f, 0.0f);
    EXPECT_FLOAT_EQ(quarter.r, 100 / 255.0f);
    EXPECT_FLOAT_EQ(quarter.g, 0.0f);
    // The position is negative and must round down to -1. Cutting towards zero would give column 0
    // and a fraction of -0.5.
    ColorRGBAf wrapped = GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGBA32, kTexWrapRepeat, -0.25f, 0.0f);
    EXPECT_FLOAT_EQ(wrapped.r, 100 / 255.0f) << "x = -0.5 mixes column 1 and column 0";

    // DXT bilinear reads inside and at the edge agree with the decoded pixels.
    const std::vector<uint8_t> blocks = RandomBytes(4 * 16, 3);
    const std::vector<ColorRGBA32> decoded = DecodeWhole(kTexFormatDXT5, 8, 8, blocks);
    // u = 0.3 gives columns 2 and 3, which are read together as one block. u = 0.95 gives 7.6,
    // whose right neighbour 8 is outside, so the pixels are read one by one. v = 0.4 gives rows 3
    // and 4, which lie in different block rows.
    for (float u : { 0.3f, 0.95f })
    {
        const ColorRGBAf sampled = GetImagePixelBilinear(blocks.data(), 8, 8, kTexFormatDXT5, kTexWrapClamp, u, 0.4f);
        const float px = 8 * u, py = 8 * 0.4f;
        const int x0 = (int)px, y0 = (int)py;
        const float fx = px - x0, fy = py - y0;
        // Limiting the indices to 7 repeats what the clamp mode does at the edge.
        auto at = [&](int x, int y) { return decoded[std::min(y, 7) * 8 + std::min(x, 7)].b / 255.0f; };
        const float expected = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) + (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
        EXPECT_NEAR(sampled.b, expected, 1e-5f) << u;
    }

    // Far outside or undefined coordinates still land on pixels of the image.
    const ColorRGBAf far = GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGBA32, kTexWrapRepeat, 1e30f, -1e30f);
    // Which pixel is hit does not matter: all four have alpha 255, so the mix is 1 wherever the
    // coordinates land.
    EXPECT_EQ(far.a, 1.0f);
    const ColorRGBAf undefined = GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGBA32, kTexWrapClamp, NAN, NAN);
    // Pixel (0, 0) has red 0, while white, the answer to a failed read, would have red 1.
    EXPECT_EQ(undefined.r, 0.0f) << "read as (0, 0)";

    LogCapture log;
    // RGB565 is readable by pixel and by block but not by bilinear sampling, which returns white
    // and logs once, not once per neighbour.
    const ColorRGBAf refused = GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGB565, kTexWrapClamp, 0.5f, 0.5f);
    EXPECT_EQ(refused, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(log.Count(kUnsupportedGetPixelOpFormatMessage), 1);
}

TEST(ImagePixels, PremultiplyScalesColourByAlpha)
{
    uint8_t rgba[8] = { 200, 100, 50, 128, 255, 255, 255, 0 };
    ImageReference image(2, 1, 8, kTexFormatRGBA32, rgba);
    // 200 * 128 / 255 is 100.39 and is cut to 100; 50 becomes 25. The second pixel has alpha 0 and
    // loses its colour.
    Premultiply(image);
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 8), std::vector<uint8_t>({ 100, 50, 25, 128, 0, 0, 0, 0 }));
    // The same colour with alpha stored first: the first byte must stay and the other three must
    // be scaled.
    uint8_t argb[4] = { 128, 200, 100, 50 };
    ImageReference alphaFirst(1, 1, 4, kTexFormatARGB32, argb);
    Premultiply(alphaFirst);
    EXPECT_EQ(std::vector<uint8_t>(argb, argb + 4), std::vector<uint8_t>({ 128, 100, 50, 25 }));

    LogCapture log;
    uint8_t bgra[4] = { 200, 100, 50, 128 };
    ImageReference other(1, 1, 4, kTexFormatBGRA32, bgra);
    // BGRA32 also has its alpha in the last byte, yet it is refused, and the colour must not be
    // scaled.
    Premultiply(other);
    EXPECT_EQ(log.Count("Unsupported"), 1);
    EXPECT_EQ(bgra[0], 200);
}
