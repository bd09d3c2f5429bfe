// Texture uploads and readback on Mesa's software renderer: what GL holds after each upload path
// is read back with glGetTexImage and compared with the CPU's own decoding of the same data.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "External/PixelKit/Surface.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Shared by the capture handler, which appends, and UploadLogHas, which searches. The fixture
// empties it before each test, and a test may clear it to look at later messages only.
std::vector<std::string> gUploadLog;

// Formats into a fixed buffer, so a message longer than 1023 characters is cut there; text
// expected by a test has to come before that point.
bool CaptureUploadLog(LogType, const char* format, va_list args)
{
    char line[1024];
    vsnprintf(line, sizeof(line), format, args);
    gUploadLog.push_back(line);
    return true;
}

// Matches part of a line, so callers can leave out the rest of a message. An expected false is
// therefore strict: the text may not appear anywhere in the captured lines.
bool UploadLogHas(const std::string& text)
{
    for (const std::string& line : gUploadLog)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Deterministic block bytes; DXT1 colour blocks keep col0 > col1 so that they have no
// transparent texel (an RGB internal format reads those back opaque).
std::vector<uint8_t> MakeBlocks(TextureFormat format, int width, int height, uint32_t seed)
{
    // DXT1 stores a 4 x 4 block in 8 bytes, DXT3 and DXT5 in 16. Any other format passed here
    // would be treated as 16.
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    // Partial blocks count as whole ones: 8 x 8 gives 4 blocks, while 2 x 2 and 1 x 1 still give
    // one.
    const int blocks = ((width + 3) / 4) * ((height + 3) / 4);
    std::vector<uint8_t> bytes((size_t)blocks * blockBytes);
    for (uint8_t& byte : bytes)
    {
        // A linear congruential step that wraps at 32 bits. The top byte is used because the low
        // bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        byte = (uint8_t)(seed >> 24);
    }
    for (int block = 0; block < blocks; ++block)
    {
        // The colour part is the last 8 bytes of a block: offset 0 for DXT1, offset 8 for the
        // other two, whose first half holds alpha.
        uint8_t* colour = &bytes[(size_t)block * blockBytes + (blockBytes - 8)];
        // Endpoints are stored low byte first, so they are put together by hand and do not depend
        // on the machine's byte order.
        uint16_t col0 = (uint16_t)(colour[0] | (colour[1] << 8));
        uint16_t col1 = (uint16_t)(colour[2] | (colour[3] << 8));
        if (col0 <= col1)
        {
            std::swap(col0, col1);
            // Swapping equal endpoints changes nothing, so the first is raised by one: 100 and 100
            // become 101 and 100.
            if (col0 == col1)
                col0 = (uint16_t)(col1 + 1);
        }
        colour[0] = (uint8_t)col0;
        colour[1] = (uint8_t)(col0 >> 8);
        colour[2] = (uint8_t)col1;
        colour[3] = (uint8_t)(col1 >> 8);
    }
    return bytes;
}

class TextureUploadGL : public GfxDeviceGLTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        gUploadLog.clear();
        // Installed after the base set-up, so messages from creating the device are not in the log
        // a test searches.
        SetLogEntryHandler(CaptureUploadLog);
    }
    void TearDown() override
    {
        // Removed before the base tear-down, so its messages do not reach the log either.
        SetLogEntryHandler(nullptr);
        GfxDeviceGLTest::TearDown();
    }

    // Turns the engine's texture id into the GL name. An id without a GL texture gives 0, and
    // binding that selects GL's default texture, so check the upload before trusting what is read.
    // The binding stays in place for the calls that follow.
    GLuint Bind(TextureID texture, GLenum target = GL_TEXTURE_2D)
    {
        const GLuint name = (GLuint)TextureIdMap::QueryNativeTexture(texture);
        glBindTexture(target, name);
        return name;
    }

    // Cube faces are queried by their own target but bound through GL_TEXTURE_CUBE_MAP. Any target
    // other than 2D is taken for a cube face, so volume textures cannot use this. A level that was
    // not specified reports width 0, which several tests use to show that a level is absent.
    GLint LevelParameter(TextureID texture, int level, GLenum parameter, GLenum target = GL_TEXTURE_2D)
    {
        Bind(texture, target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP);
        GLint value = 0;
        glGetTexLevelParameteriv(target, level, parameter, &value);
        return value;
    }

    std::vector<uint8_t> ReadLevel(TextureID texture, int level, GLenum target = GL_TEXTURE_2D)
    {
        // The size comes from GL, so the buffer fits the level that is really there. These calls
        // also leave the texture bound, which glGetTexImage below relies on.
        const int width = LevelParameter(texture, level, GL_TEXTURE_WIDTH, target);
        const int height = LevelParameter(texture, level, GL_TEXTURE_HEIGHT, target);
        std::vector<uint8_t> pixels((size_t)width * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // GL decodes compressed levels here, so compressed and plain textures come back in the
        // same RGBA layout.
        glGetTexImage(target, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    void ExpectSamePixels(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, int tolerance, const char* what)
    {
        // Guards the loop from reading past the shorter vector. A failure leaves only this helper;
        // the calling test goes on.
        ASSERT_EQ(actual.size(), expected.size()) << what;
        // Only the largest difference is reported, which gives one failure per image and not one
        // per byte.
        int worst = 0;
        for (size_t i = 0; i < actual.size(); ++i)
            worst = std::max(worst, std::abs((int)actual[i] - (int)expected[i]));
        EXPECT_LE(worst, tolerance) << what;
    }

    // `limit` is the number of top levels the device is asked to skip. The byte count is that of
    // the vector, so a test controls how complete the chain is by the data it passes.
    TextureID Upload(std::vector<uint8_t>& data, int width, int height, TextureFormat format, int mipCount, int limit = 0, TextureColorSpace colorSpace = kTexColorSpaceLinear, unsigned int flags = 0)
    {
        const TextureID texture = device->CreateTextureID();
        device->UploadTexture2D(texture, kTexDim2D, data.data(), (int)data.size(), width, height, format, mipCount, flags, limit, kTexUsageNone, colorSpace);
        return texture;
    }
};
}

// The same blocks go up twice, once compressed and once decoded to RGBA by the CPU, and both are
// read back through GL. Comparing two read-backs keeps GL's own conversion equal on both sides.
TEST_F(TextureUploadGL, CompressedUploadsEqualTheSameBlocksDecodedOnTheCPU)
{
    ASSERT_TRUE(GetGraphicsCaps().hasS3TCCompression);
    const TextureFormat formats[] = { kTexFormatDXT1, kTexFormatDXT3, kTexFormatDXT5 };
    for (TextureFormat format : formats)
    {
        SCOPED_TRACE(GetTextureFormatString(format));
        // Seeding with the format gives each one its own blocks while keeping every run the same.
        std::vector<uint8_t> blocks = MakeBlocks(format, 8, 8, 7 + format);
        const TextureID compressed = Upload(blocks, 8, 8, format, 1);
        EXPECT_EQ(LevelParameter(compressed, 0, GL_TEXTURE_COMPRESSED), GL_TRUE);
        EXPECT_EQ((GLenum)LevelParameter(compressed, 0, GL_TEXTURE_INTERNAL_FORMAT), kTextureFormatTable[format].internalFormat);

        std::vector<uint8_t> decoded(8 * 8 * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(format, 8, 8, (const uint32_t*)blocks.data(), 8, 8, (uint32_t*)decoded.data()));
        const TextureID plain = Upload(decoded, 8, 8, kTexFormatRGBA32, 1);
        // Makes sure the reference really took the uncompressed path; otherwise the comparison
        // would prove nothing.
        EXPECT_EQ(LevelParameter(plain, 0, GL_TEXTURE_COMPRESSED), GL_FALSE);

        // One step of tolerance leaves room for different rounding of the interpolated colours.
        ExpectSamePixels(ReadLevel(compressed, 0), ReadLevel(plain, 0), 1, "compressed against CPU-decoded");
        // An 8 x 8 image is four blocks: 32 bytes for DXT1 and 64 for DXT3 and DXT5.
        EXPECT_EQ(GetUploadedTextureBytesGL(compressed), (int64_t)blocks.size());
    }
}

// The same DXT5 blocks go up in each row and only the colour space differs. The first two must
// stay compressed; the third must arrive as plain sRGB RGBA, which means it was decoded on the
// way.
TEST_F(TextureUploadGL, ColourSpacesChooseTheSRGBFormatOrTheDecompressedPath)
{
    const struct
    {
        const char* name;
        TextureColorSpace colorSpace;
        GLenum internalFormat;
        bool compressed;
    } cases[] = {
        { "linear", kTexColorSpaceLinear, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, true },
        { "sRGB", kTexColorSpaceSRGB, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, true },
        { "second sRGB kind", kTexColorSpaceSRGBXenon, GL_SRGB8_ALPHA8, false },
    };
    for (const auto& row : cases)
    {
        std::vector<uint8_t> blocks = MakeBlocks(kTexFormatDXT5, 8, 8, 3);
        const TextureID texture = Upload(blocks, 8, 8, kTexFormatDXT5, 1, 0, row.colorSpace);
        EXPECT_EQ((GLenum)LevelParameter(texture, 0, GL_TEXTURE_INTERNAL_FORMAT), row.internalFormat) << row.name;
        EXPECT_EQ(LevelParameter(texture, 0, GL_TEXTURE_COMPRESSED) == GL_TRUE, row.compressed) << row.name;
    }
}

TEST_F(TextureUploadGL, SmallDXTLevelsAreDecodedFromWholeBlocks)
{
    // Without S3TC on the device every DXT level goes up as RGBA; the 2 x 2 and 1 x 1 levels
    // come from the top-left pixels of their 4 x 4 block images.
    GetGraphicsCaps().hasS3TCCompression = false;
    std::vector<uint8_t> chain;
    const int sizes[] = { 4, 2, 1 };
    std::vector<std::vector<uint8_t>> levels;
    for (int level = 0; level < 3; ++level)
    {
        // All three levels are a single 8-byte block, so the chain is 24 bytes; sizing the small
        // levels by their pixels would put the later blocks at wrong offsets.
        levels.push_back(MakeBlocks(kTexFormatDXT1, sizes[level], sizes[level], 20 + level));
        chain.insert(chain.end(), levels.back().begin(), levels.back().end());
    }
    const TextureID texture = Upload(chain, 4, 4, kTexFormatDXT1, 3);
    for (int level = 0; level < 3; ++level)
    {
        SCOPED_TRACE(level);
        const int size = sizes[level];
        std::vector<uint8_t> blockImage(4 * 4 * 4);
        DecompressNativeTextureFormat(kTexFormatDXT1, 4, 4, (const uint32_t*)levels[level].data(), 4, 4, (uint32_t*)blockImage.data());
        std::vector<uint8_t> expected;
        // Rows of the decoded block are 16 bytes apart. For the 2 x 2 level this takes 8 bytes at
        // offset 0 and 8 at offset 16, and skips the right and lower parts.
        for (int y = 0; y < size; ++y)
            expected.insert(expected.end(), blockImage.begin() + y * 16, blockImage.begin() + y * 16 + size * 4);
        ASSERT_EQ(LevelParameter(texture, level, GL_TEXTURE_WIDTH), size);
        // No tolerance, because with S3TC off both sides are CPU-decoded pixels.
        ExpectSamePixels(ReadLevel(texture, level), expected, 0, "level from its block image");
    }
}

TEST_F(TextureUploadGL, CompressedLevelsBelowFourPixelsAreRespecifiedOnReupload)
{
    std::vector<uint8_t> chain = MakeBlocks(kTexFormatDXT5, 4, 4, 1);
    const std::vector<uint8_t> small = MakeBlocks(kTexFormatDXT5, 2, 2, 2);
    // Both levels take one 16-byte block, so the 2 x 2 level starts at byte 16 although it has a
    // quarter of the pixels.
    chain.insert(chain.end(), small.begin(), small.end());
    const TextureID texture = Upload(chain, 4, 4, kTexFormatDXT5, 2);
    ASSERT_EQ(LevelParameter(texture, 1, GL_TEXTURE_WIDTH), 2);
    // The same size again replaces in place; the 2 x 2 level is specified whole, which GL accepts.
    device->UploadTexture2D(texture, kTexDim2D, chain.data(), (int)chain.size(), 4, 4, kTexFormatDXT5, 2, 0, 0, kTexUsageNone, kTexColorSpaceLinear);
    // GL keeps an error until it is asked for, so this covers the first upload as well as the
    // second.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(LevelParameter(texture, 1, GL_TEXTURE_WIDTH), 2);
}

// In the first row 256 halves twice to 64 and 9 - 2 = 7 levels remain. The DXT5 row asks for 2 but
// skips only 1, since skipping 2 would start at 2 x 2, smaller than a block: it starts at 4 with 3
// levels. In the last row a limit of 5 on 3 levels skips 2 and leaves the 1 x 1 level.
TEST_F(TextureUploadGL, MasterTextureLimitSkipsLevels)
{
    const struct
    {
        const char* name;
        TextureFormat format;
        int size;
        int mipCount;
        int limit;
        int level0Size;
        int glLevels;
    } cases[] = {
        { "RGBA 256 with limit 2", kTexFormatRGBA32, 256, 9, 2, 64, 7 },
        { "DXT5 8 x 8 limit lowered to 1", kTexFormatDXT5, 8, 4, 2, 4, 3 },
        { "limit past the chain keeps the last level", kTexFormatRGBA32, 4, 3, 5, 1, 1 },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Room for the full chain down to 1 x 1, which is also what each row's mipCount announces.
        std::vector<uint8_t> data((size_t)CalculateImageMipMapSize(row.size, row.size, row.format), 0x40);
        const TextureID texture = Upload(data, row.size, row.size, row.format, row.mipCount, row.limit);
        EXPECT_EQ(LevelParameter(texture, 0, GL_TEXTURE_WIDTH), row.level0Size);
        // The last expected level must exist and the one after it must not, which fixes the exact
        // number of levels.
        EXPECT_GT(LevelParameter(texture, row.glLevels - 1, GL_TEXTURE_WIDTH), 0);
        EXPECT_EQ(LevelParameter(texture, row.glLevels, GL_TEXTURE_WIDTH), 0);
    }
}

TEST_F(TextureUploadGL, SkippedLevelsUploadTheirOwnPixels)
{
    // Each level of a 16 x 16 chain has its own grey value; limit 2 puts level 2 at GL level 0.
    std::vector<uint8_t> chain;
    // The levels are filled with 10, 20, 30, 40 and 50, so a read-back value tells which source
    // level it came from.
    for (int level = 0, size = 16; level < 5; ++level, size /= 2)
        chain.insert(chain.end(), (size_t)size * size * 4, (uint8_t)(10 * (level + 1)));
    const TextureID texture = Upload(chain, 16, 16, kTexFormatRGBA32, 5, 2);
    const std::vector<uint8_t> level0 = ReadLevel(texture, 0);
    ASSERT_EQ(level0.size(), 4u * 4u * 4u);
    // Level 2 holds 30 and is 4 x 4, hence the 64 bytes above. GL level 2 is then source level 4,
    // filled with 50.
    EXPECT_EQ(level0[0], 30);
    EXPECT_EQ(ReadLevel(texture, 2)[0], 50);
}

TEST_F(TextureUploadGL, TexturesOverTheMemoryBudgetAreHalvedWithALineEach)
{
    // 1 MB of video memory allows 409 KB; a 512 x 512 RGBA level needs 1024 KB.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.videoMemoryMB = 1.0f;
    device->GetFrameStats().SetScreenParams(0, 0, 0, 0, 0, 1);
    // One value throughout, so averaging while halving cannot change it and the reduced picture
    // must still read 0x80.
    std::vector<uint8_t> data(512 * 512 * 4, 0x80);
    const TextureID texture = Upload(data, 512, 512, kTexFormatRGBA32, 1);
    EXPECT_TRUE(UploadLogHas("Texture2D 512x512 won't fit, reducing size (needed mem=1024 used mem=0 allowedmem=409)\n"));
    // At 256 x 256 the level needs 256 KB, which fits into 409, so there is one halving and one
    // message.
    EXPECT_FALSE(UploadLogHas("Texture2D 256x256 won't fit"));
    EXPECT_EQ(LevelParameter(texture, 0, GL_TEXTURE_WIDTH), 256);
    EXPECT_EQ(ReadLevel(texture, 0)[0], 0x80);

    // "Alpha 8" is reduced only for the maximum texture size.
    gUploadLog.clear();
    // At one byte per pixel this also needs 1024 KB, the amount that was too much above, yet no
    // message may appear.
    std::vector<uint8_t> alpha(1024 * 1024, 0x11);
    const TextureID alphaTexture = Upload(alpha, 1024, 1024, kTexFormatAlpha8, 1);
    EXPECT_TRUE(gUploadLog.empty());
    EXPECT_EQ(LevelParameter(alphaTexture, 0, GL_TEXTURE_WIDTH), 1024);
    // Now the size limit and not the budget forces the reduction, and it applies to this format
    // too.
    caps.maxTextureSize = 512;
    const TextureID limited = Upload(alpha, 1024, 1024, kTexFormatAlpha8, 1);
    EXPECT_TRUE(UploadLogHas("Texture2D 1024x1024 won't fit"));
    EXPECT_EQ(LevelParameter(limited, 0, GL_TEXTURE_WIDTH), 512);
}

TEST_F(TextureUploadGL, TruncatedChainsUploadOnlyTheLevelsTheyHold)
{
    // Nine levels announced, the data ends inside level 2.
    std::vector<uint8_t> data(256 * 4 + 64 * 4 + 10, 0x22);
    // The call announces 5 levels. Level 0 takes 16 * 16 * 4 = 1024 bytes and level 1 takes 256;
    // level 2 needs 64 but only 10 are left.
    const TextureID texture = device->CreateTextureID();
    device->UploadTexture2D(texture, kTexDim2D, data.data(), (int)data.size(), 16, 16, kTexFormatRGBA32, 5, 0, 0, kTexUsageNone, kTexColorSpaceLinear);
    EXPECT_TRUE(UploadLogHas("data ends before mip level 2"));
    EXPECT_EQ(LevelParameter(texture, 1, GL_TEXTURE_WIDTH), 8);
    EXPECT_EQ(LevelParameter(texture, 2, GL_TEXTURE_WIDTH), 0);
    // Only complete levels are counted: 1280 bytes, without the 10 left over.
    EXPECT_EQ(GetUploadedTextureBytesGL(texture), 256 * 4 + 64 * 4);

    // A cube whose faces do not all fit uploads the ones that do.
    std::vector<uint8_t> faces(3 * 16, 0x33);
    // Each 2 x 2 face takes 16 bytes, so the data covers positive X, negative X and positive Y;
    // negative Y is the first that must be missing.
    const TextureID cube = device->CreateTextureID();
    device->UploadTextureCube(cube, faces.data(), (int)faces.size(), 16, 2, kTexFormatRGBA32, 1, 0, kTexColorSpaceLinear);
    EXPECT_TRUE(UploadLogHas("less than six faces"));
    EXPECT_EQ(LevelParameter(cube, 0, GL_TEXTURE_WIDTH, GL_TEXTURE_CUBE_MAP_POSITIVE_Y), 2);
    EXPECT_EQ(LevelParameter(cube, 0, GL_TEXTURE_WIDTH, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y), 0);
}

TEST_F(TextureUploadGL, WrongDimensionAndUnknownFormatsUploadNothing)
{
    // Exactly the 64 bytes a 4 x 4 RGBA image needs, so in the first call only the dimension can
    // be the reason for refusing.
    std::vector<uint8_t> data(64, 1);
    const TextureID texture = device->CreateTextureID();
    device->UploadTexture2D(texture, kTexDimCUBE, data.data(), (int)data.size(), 4, 4, kTexFormatRGBA32, 1, 0, 0, kTexUsageNone, kTexColorSpaceLinear);
    EXPECT_TRUE(UploadLogHas("Incorrect texture dimension!"));
    // The refusal comes before a GL texture is made for the id.
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(texture), 0u);
    device->UploadTexture2D(texture, kTexDim2D, data.data(), (int)data.size(), 4, 4, kTexFormatARGBFloat, 1, 0, 0, kTexUsageNone, kTexColorSpaceLinear);
    EXPECT_TRUE(UploadLogHas("which OpenGL cannot take"));
}

TEST_F(TextureUploadGL, CubeFacesAndVolumeLevelsGoToTheirTargets)
{
    std::vector<uint8_t> faces;
    // Each face holds a 2 x 2 level of 16 bytes and a 1 x 1 level of 4, which is the distance of
    // 20 passed to the upload. The fill values 0, 40 up to 200 differ per face.
    for (int face = 0; face < 6; ++face)
        faces.insert(faces.end(), 2 * 2 * 4 + 4, (uint8_t)(face * 40));
    const TextureID cube = device->CreateTextureID();
    device->UploadTextureCube(cube, faces.data(), (int)faces.size(), 20, 2, kTexFormatRGBA32, 2, 0, kTexColorSpaceSRGB);
    for (int face = 0; face < 6; ++face)
    {
        // Reading level 1 checks both the step from face to face and the offset of the second
        // level inside a face.
        EXPECT_EQ(ReadLevel(cube, 1, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face)[0], face * 40) << face;
        EXPECT_EQ((GLenum)LevelParameter(cube, 0, GL_TEXTURE_INTERNAL_FORMAT, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), (GLenum)GL_SRGB8_ALPHA8) << face;
    }

    ASSERT_TRUE(GetGraphicsCaps().has3DTexture);
    // The levels take 4 * 4 * 4 * 4 = 256 and 2 * 2 * 2 * 4 = 32 bytes, 288 in all; the depth
    // halves along with the width and height.
    std::vector<uint8_t> volume(4 * 4 * 4 * 4 + 2 * 2 * 2 * 4, 0x55);
    const TextureID texture3D = device->CreateTextureID();
    device->UploadTexture3D(texture3D, volume.data(), (int)volume.size(), 4, 4, 4, kTexFormatRGBA32, 2, 0);
    // Bound by hand because LevelParameter would bind a 3D target as a cube map.
    glBindTexture(GL_TEXTURE_3D, (GLuint)TextureIdMap::QueryNativeTexture(texture3D));
    GLint depth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 1, GL_TEXTURE_DEPTH, &depth);
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(GetUploadedTextureBytesGL(texture3D), (int64_t)volume.size());
}

TEST_F(TextureUploadGL, SubRectanglesReplaceTheirPixelsOnly)
{
    std::vector<uint8_t> data(4 * 4 * 4, 0);
    const TextureID texture = Upload(data, 4, 4, kTexFormatRGBA32, 1);
    std::vector<uint8_t> patch(2 * 1 * 4, 0xEE);
    // Level 0, x 1, y 2, size 2 x 1: the patch covers pixels 1 and 2 of row 2.
    device->UploadTextureSubData2D(texture, patch.data(), (int)patch.size(), 0, 1, 2, 2, 1, kTexFormatRGBA32, kTexColorSpaceLinear);
    const std::vector<uint8_t> pixels = ReadLevel(texture, 0);
    EXPECT_EQ(pixels[(2 * 4 + 1) * 4], 0xEE);
    EXPECT_EQ(pixels[(2 * 4 + 2) * 4], 0xEE);
    // The pixel to the right of the patch and the one in the neighbouring row must keep their
    // zero, which catches a wrong width or row.
    EXPECT_EQ(pixels[(2 * 4 + 3) * 4], 0);
    EXPECT_EQ(pixels[(1 * 4 + 1) * 4], 0);
    // A rectangle larger than the data is refused.
    device->UploadTextureSubData2D(texture, patch.data(), (int)patch.size(), 0, 0, 0, 4, 4, kTexFormatRGBA32, kTexColorSpaceLinear);
    EXPECT_EQ(ReadLevel(texture, 0)[0], 0);
}

TEST_F(TextureUploadGL, ReadbackWritesAtTheDestinationWithinTheImage)
{
    ClearTo(1.0f, 0.0f, 0.0f, 1.0f);
    // Rows are 16 bytes for 15 bytes of pixels. The odd byte shows whether the row distance of the
    // image is used and not the width.
    const int width = 5, height = 4, rowBytes = width * 3 + 1;
    // 0x7F is neither 0 nor 255, so bytes written from the red screen can be told from untouched
    // ones.
    std::vector<uint8_t> pixels((size_t)rowBytes * height, 0x7F);
    ImageReference image(width, height, rowBytes, kTexFormatRGB24, pixels.data());
    ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 2, 2, 2, 1));
    // Destination pixel x 2, y 1 is byte 2 * 3 + 16 = 22. Two pixels of 3 bytes follow, so bytes
    // 22 to 27 are written, and 21 and 28 must keep the fill.
    const size_t first = 2 * 3 + 1 * rowBytes;
    EXPECT_EQ(pixels[first - 1], 0x7F);
    EXPECT_EQ(pixels[first], 255);
    EXPECT_EQ(pixels[first + 1], 0);
    EXPECT_EQ(pixels[first + 5], 0);
    EXPECT_EQ(pixels[first + 6], 0x7F);
    EXPECT_EQ(pixels[first + rowBytes], 255);

    // A rectangle that reaches past the image is cut at its edge; one outside it reads nothing.
    std::fill(pixels.begin(), pixels.end(), 0x7F);
    // The image is 5 x 4, so from x 3, y 2 only a 2 x 2 part fits. The checks look at the last
    // pixel of row 2, the one left of the rectangle and the padding of row 0.
    ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 64, 64, 3, 2));
    EXPECT_EQ(pixels[2 * rowBytes + 4 * 3], 255);
    EXPECT_EQ(pixels[2 * rowBytes + 2 * 3], 0x7F);
    EXPECT_EQ(pixels[rowBytes - 1], 0x7F);
    // Column 5 is one past the last, so nothing is left after cutting, and the call reports false.
    EXPECT_FALSE(device->ReadbackImage(image, 0, 0, 1, 1, 5, 0));

    std::vector<uint8_t> rgba(16);
    // The size and row distance fit the buffer, so the format is what gets refused.
    ImageReference unsupported(2, 2, 8, kTexFormatRGBA32, rgba.data());
    EXPECT_FALSE(device->ReadbackImage(unsupported, 0, 0, 2, 2, 0, 0));
}

TEST_F(TextureUploadGL, RGBMLightmapsAreDecodedOnTheCPUWithTwoUnits)
{
    // "ARGB 32 bit" bytes a, r, g, b per pixel.
    std::vector<uint8_t> source = { 64, 200, 100, 20, 255, 10, 20, 30, 128, 255, 255, 255, 0, 90, 90, 90 };
    std::vector<uint8_t> decoded = source;
    DecodeRGBM(2, 2, decoded.data(), 8, GetProphecyPixelFormat(kTexFormatARGB32));
    // If decoding changed nothing, the two rows below would expect the same pixels and could not
    // tell the paths apart.
    ASSERT_NE(decoded, source);
    const struct
    {
        const char* name;
        int units;
        bool cpuDecoded;
    } cases[] = { { "two units", 2, true }, { "four units", 4, false } };
    for (const auto& row : cases)
    {
        // The number of texture units is the only difference between the rows: with 2 the decoded
        // pixels are expected, with 4 the source as it is.
        GetGraphicsCaps().maxTexUnits = row.units;
        std::vector<uint8_t> data = source;
        const TextureID texture = device->CreateTextureID();
        device->UploadTexture2D(texture, kTexDim2D, data.data(), (int)data.size(), 2, 2, kTexFormatARGB32, 1, 0, 0, kTexUsageLightmapRGBM, kTexColorSpaceLinear);
        const std::vector<uint8_t> pixels = ReadLevel(texture, 0);
        const std::vector<uint8_t>& expected = row.cpuDecoded ? decoded : source;
        // The source is ordered a, r, g, b and the read-back r, g, b, a, so channel c is found at
        // (c + 1) % 4: red at 1 and alpha at 0. With four units the first pixel reads 200, 100,
        // 20, 64.
        for (int p = 0; p < 4; ++p)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(pixels[p * 4 + c], expected[p * 4 + (c + 1) % 4]) << row.name << " pixel " << p << " channel " << c;
        // The decoded pixels must come from a copy; decoding in place would change the buffer the
        // caller still owns.
        EXPECT_EQ(data, source) << "the caller's data is not changed";
    }
}
