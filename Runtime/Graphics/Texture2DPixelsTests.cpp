// Tests of Texture2D's pixel operations: which image and level they address, their checks and
// messages, the read-back rectangle's clipping and resizing.
#include "Runtime/Graphics/TextureTestFixture.h"

#include <functional>

#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using SerializeTest::LogCapture;

namespace
{
// The class adds no members. NewTexture and the recording device come from TextureTest, and the
// empty subclass gives these tests a suite name of their own.
class Texture2DPixels : public TextureTest
{
};
}

// Six images make 0 to 5 the valid indices, so -1 and 6 test both ends of the range. A bad index
// must do more than log: the single-pixel readers still answer opaque white, GetPixels answers
// false, and the setters only report.
TEST_F(Texture2DPixels, ImageIndexOutsideTheImagesIsReportedAndAnswersWhite)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 6));
    const ColorRGBAf white(1, 1, 1, 1);
    ColorRGBAf block[4];
    // Lambdas let one loop run functions with different signatures. They capture by reference, so
    // texture, white and block must outlive the loop. block holds 4 colours, enough for the 2 x 2
    // rectangles. The last row has a valid image but a bad level: without mipmaps, level 0 is the
    // only one.
    const struct { const char* name; std::function<void()> call; const char* message; } cases[] = {
        { "GetPixel face 6", [&] { EXPECT_EQ(texture->GetPixel(6, 0, 0), white); }, "GetPixel called on an undefined image (valid values are 0 - 5" },
        { "GetPixel face -1", [&] { EXPECT_EQ(texture->GetPixel(-1, 0, 0), white); }, "GetPixel called on an undefined image (valid values are 0 - 5" },
        { "GetPixelBilinear face 6", [&] { EXPECT_EQ(texture->GetPixelBilinear(6, 0.5f, 0.5f), white); }, "GetPixelBilinear called on an undefined image (valid values are 0 - 5" },
        { "SetPixel face 6", [&] { texture->SetPixel(6, 0, 0, white); }, "SetPixel called on an undefined image (valid values are 0 - 5" },
        { "GetPixels face 6", [&] { EXPECT_FALSE(texture->GetPixels(0, 0, 2, 2, 0, block, 6)); }, "GetPixels called on an undefined image (valid values are 0 - 5" },
        { "SetPixels face 7", [&] { texture->SetPixels(0, 0, 2, 2, 4, block, 0, 7); }, "SetPixels called on an undefined image (valid values are 0 - 5" },
        { "GetPixels level 1", [&] { EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 1, block, 0)); }, "Invalid mip level" },
    };
    for (const auto& row : cases)
    {
        // The capture lives for one row, so the count of 1 below cannot include a message from the
        // row before.
        LogCapture log;
        row.call();
        EXPECT_EQ(log.Count(row.message), 1) << row.name;
    }
    // Face 5 is there: a write reads back.
    texture->SetPixel(5, 1, 2, ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(texture->GetPixel(5, 1, 2), ColorRGBAf(0, 1, 0, 1));
    // Face 4 was not written, so it still holds the 0xCD fill. An image offset that was one face
    // too low would show up here.
    EXPECT_EQ(texture->GetPixel(4, 1, 2).r, 0xCD / 255.0f);
}

// The texture is named but never initialised, so it has no pixels. The same lack of data gives two
// different messages, chosen by the readable flag: first "has no data", then, once the flag is
// off, "is not readable".
TEST_F(Texture2DPixels, MissingDataIsReportedByWhetherTheTextureIsReadable)
{
    Texture2D* texture = NewTexture();
    texture->SetName("empty");
    ColorRGBAf colors[1];
    {
        LogCapture log;
        EXPECT_EQ(texture->GetPixel(0, 0, 0), ColorRGBAf(1, 1, 1, 1));
        EXPECT_EQ(log.Count("Texture 'empty' has no data"), 1);
    }
    // A zero-wide block needs no data.
    EXPECT_TRUE(texture->GetPixels(0, 0, 0, 4, 0, colors, 0));
    texture->SetIsReadable(false);
    LogCapture log;
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 0, colors, 0));
    EXPECT_EQ(log.Count("Texture 'empty' is not readable, the texture memory can not be accessed from scripts."), 1);
}

TEST_F(Texture2DPixels, GetPixels32OfASmallCompressedLevelGivesAWholeBlock)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatDXT1, Texture2D::kMipmapMask, 1));
    // Level 3 (1 x 1) is one block of solid blue.
    uint8_t* level3 = texture->GetRawImageData() + CalculateMipMapOffset(8, 8, kTexFormatDXT1, 3);
    const uint8_t blueBlock[8] = { 0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0 };
    memcpy(level3, blueBlock, 8);
    // Level 3 is 1 x 1, but a DXT1 block decodes to 4 x 4 colours, so the count is 16 and not 1.
    // Callers must size their buffers from this function, not from the level's width and height.
    EXPECT_EQ(texture->GetPixels32ColorCount(3), 16);
    // One entry more than the 16 that are asked for. The last one keeps 1, 2, 3, 4 as a marker
    // that shows a write past the stated size.
    std::vector<ColorRGBA32> colors(17, ColorRGBA32(1, 2, 3, 4));
    ASSERT_TRUE(texture->GetPixels32(3, colors.data(), 16));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(colors[i], ColorRGBA32(0, 0, 255, 255)) << i;
    // Nothing past the colours the destination holds.
    EXPECT_EQ(colors[16], ColorRGBA32(1, 2, 3, 4));
    LogCapture log;
    EXPECT_FALSE(texture->GetPixels32(3, colors.data(), 1));
    EXPECT_EQ(log.Count("GetPixels32 needs room for 16 colours, the destination holds 1"), 1);
    EXPECT_EQ(colors[1], ColorRGBA32(0, 0, 255, 255));
    // An 8 x 8 texture has the levels 8, 4, 2 and 1, numbered 0 to 3, so level 4 is the first that
    // does not exist.
    EXPECT_FALSE(texture->GetPixels32(4, colors.data(), 16));
}

TEST_F(Texture2DPixels, SetPixels32NeedsExactlyTheLevelsColourCount)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatARGB32, 0, 1));
    const std::vector<ColorRGBA32> colors(4, ColorRGBA32(10, 20, 30, 40));
    // A 2 x 2 level has 4 colours, so 3 is refused as a whole. The first byte still holding 0xCD
    // below shows that not even the colours that were given are written.
    texture->SetPixels32(0, colors.data(), 3);
    EXPECT_EQ(texture->GetRawImageData()[0], 0xCD);
    texture->SetPixels32(0, colors.data(), 4);
    std::vector<ColorRGBA32> back(4);
    ASSERT_TRUE(texture->GetPixels32(0, back.data(), 4));
    EXPECT_EQ(back[3], ColorRGBA32(10, 20, 30, 40));
    // ARGB32 bytes: alpha first.
    EXPECT_EQ(texture->GetRawImageData()[0], 40);
}

// Clipping at the source's left or bottom shrinks the rectangle but leaves the destination where
// it was: left -10 with width 100 reads 90 columns from column 0, still to x 5. Clipping at the
// texture's far edges only cuts the size: x 100 of 128 leaves 28 columns, and row 2 of 4 leaves 2
// rows.
TEST_F(Texture2DPixels, ReadPixelsClipsTheSourceRectangleAndTheDestination)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(128, 4, kTexFormatRGB24, 0, 1));
    // Needed before the reads, because ReadPixels refuses to read the system frame buffer outside
    // a frame.
    device.SetInsideFrame(true);
    const struct { const char* name; int left, bottom, width, height, destX, destY; TextureRecordingDevice::Readback expected; } cases[] = {
        { "left -10", -10, 0, 100, 2, 5, 0, { 0, 0, 90, 2, 5, 0 } },
        { "bottom -1", 3, -1, 10, 3, 0, 1, { 3, 0, 10, 2, 0, 1 } },
        { "past the right edge", 0, 0, 100, 1, 100, 0, { 0, 0, 28, 1, 100, 0 } },
        { "past the top edge", 0, 0, 4, 10, 0, 2, { 0, 0, 4, 2, 0, 2 } },
    };
    for (const auto& row : cases)
    {
        device.readbacks.clear();
        texture->ReadPixels(0, row.left, row.bottom, row.width, row.height, row.destX, row.destY, false, false);
        ASSERT_EQ(device.readbacks.size(), 1u) << row.name;
        const TextureRecordingDevice::Readback& got = device.readbacks[0];
        EXPECT_EQ(got.left, row.expected.left) << row.name;
        EXPECT_EQ(got.bottom, row.expected.bottom) << row.name;
        EXPECT_EQ(got.width, row.expected.width) << row.name;
        EXPECT_EQ(got.height, row.expected.height) << row.name;
        EXPECT_EQ(got.destX, row.expected.destX) << row.name;
        EXPECT_EQ(got.destY, row.expected.destY) << row.name;
    }
    // The first case wrote source column 0 at x 5.
    EXPECT_EQ(texture->GetPixel(0, 5, 0).r, 0.0f);
    // Row 3 is written only by the last case, and there only in columns 0 to 3, so column 4 must
    // still hold the fill.
    EXPECT_EQ(texture->GetPixel(0, 4, 3).r, 0xCD / 255.0f);

    // Flipped: the rectangle's rows change places, the rest of the texture stays.
    texture->ReadPixels(0, 2, 0, 3, 2, 10, 1, true, false);
    EXPECT_EQ(texture->GetPixel(0, 10, 1).r, (2 + 16) / 255.0f);
    EXPECT_EQ(texture->GetPixel(0, 10, 2).r, 2 / 255.0f);
    EXPECT_EQ(texture->GetPixel(0, 12, 1).r, (4 + 16) / 255.0f);
}

TEST_F(Texture2DPixels, ReadPixelsRefusesBadRequestsWithTheirMessages)
{
    Texture2D* rgb = NewTexture();
    ASSERT_TRUE(rgb->InitTexture(8, 8, kTexFormatRGB24, 0, 1));
    Texture2D* rgba = NewTexture();
    ASSERT_TRUE(rgba->InitTexture(8, 8, kTexFormatRGBA32, 0, 1));
    // Each row breaks one rule and keeps the others, so its message can come only from that rule.
    // Column 8 of an 8-wide texture is the first one outside it, and image 1 is the first missing
    // image of a texture that has one.
    const struct { const char* name; Texture2D* texture; int image; int width; int destX; bool inFrame; const char* message; } cases[] = {
        { "destination out of bounds", rgb, 0, 4, 8, true, "Trying to read pixels out of bounds" },
        { "negative width", rgb, 0, -1, 0, true, "Negative read pixels rectangle width|height" },
        { "outside a frame", rgb, 0, 4, 0, false, "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame." },
        { "undefined image", rgb, 1, 4, 0, true, "ReadPixels called on undefined image 1 (valid values are 0 - 0" },
        { "RGBA32", rgba, 0, 4, 0, true, "Unsupported image format - the texture needs to be ARGB32 or RGB24" },
    };
    for (const auto& row : cases)
    {
        // Set again for each row because the device is shared; otherwise the row outside a frame
        // would decide the result of the rows after it.
        device.SetInsideFrame(row.inFrame);
        LogCapture log;
        row.texture->ReadPixels(row.image, 0, 0, row.width, 4, row.destX, 0, false, false);
        EXPECT_EQ(log.Count(row.message), 1) << row.name;
    }
}

TEST_F(Texture2DPixels, ResizeWithFormatRefusesCompressedFormats)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGB24, 0, 1));
    {
        LogCapture log;
        EXPECT_FALSE(texture->ResizeWithFormat(4, 4, kTexFormatDXT5, 0));
        EXPECT_EQ(log.Count("Can't resize to a compressed texture format"), 1);
    }
    ASSERT_TRUE(texture->ResizeWithFormat(2, 3, kTexFormatRGBA32, 0));
    EXPECT_EQ(texture->GetDataWidth(), 2);
    // 2 x 3 pixels of 4 bytes take 24 bytes, so index 23 is the last one: the resized data is
    // filled to its very end.
    EXPECT_EQ(texture->GetRawImageData()[23], 0xCD);
    texture->SetIsReadable(false);
    LogCapture log;
    EXPECT_FALSE(texture->ResizeWithFormat(4, 4, kTexFormatRGBA32, 0));
    EXPECT_EQ(log.Count("Texture is not readable."), 1);
}
