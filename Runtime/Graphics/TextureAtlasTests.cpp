// Tests of atlas packing: the placements and atlas formats of the documented examples, checked
// by decoding the atlas against its sources level by level; repeated and empty entries; the
// rectangle packer's scaling; and the inputs that cannot be packed.
#include "Runtime/Graphics/TextureAtlas.h"

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using SerializeTest::LogCapture;

namespace
{
class TextureAtlas : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        m_SavedMaxTextureSize = GetGraphicsCaps().maxTextureSize;
        GetGraphicsCaps().maxTextureSize = 4096;
    }
    void TearDown() override
    {
        GetGraphicsCaps().maxTextureSize = m_SavedMaxTextureSize;
        TextureTest::TearDown();
    }

    // Pixels that differ per texture and per place: red from x, green from y, blue the seed,
    // in blocks of 4 x 4 so that compression keeps them nearly as they are.
    Texture2D* Patterned(int width, int height, TextureFormat format, bool mips, uint8_t seed)
    {
        Texture2D* texture = NewTexture();
        // Block formats are made by compressing RGB24 (DXT1) or RGBA32 (DXT5) pixels.
        TextureFormat pixelFormat = format;
        if (format == kTexFormatDXT1)
            pixelFormat = kTexFormatRGB24;
        else if (format == kTexFormatDXT5)
            pixelFormat = kTexFormatRGBA32;
        EXPECT_TRUE(texture->InitTexture(width, height, pixelFormat, mips ? (int)Texture2D::kMipmapMask : 0, 1));
        std::vector<ColorRGBA32> pixels((size_t)width * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[(size_t)y * width + x] = ColorRGBA32((uint8_t)(x / 4 * 8), (uint8_t)(y / 4 * 8), seed, (uint8_t)(255 - seed));
        texture->SetPixels32(0, pixels.data(), (int)pixels.size());
        if (mips)
            texture->RebuildMipMap();
        if (format == kTexFormatDXT1 || format == kTexFormatDXT5)
            texture->Compress(false);
        EXPECT_EQ(texture->GetTextureFormat(), format);
        return texture;
    }

    static std::vector<ColorRGBA32> Decoded(const Texture2D& texture, int level)
    {
        std::vector<ColorRGBA32> pixels((size_t)texture.GetPixels32ColorCount(level));
        EXPECT_TRUE(texture.GetPixels32(level, pixels.data(), (int)pixels.size()));
        return pixels;
    }

    // The atlas's decoded level holds the texture's decoded level at its rectangle; alpha is
    // compared only where the texture has it.
    static void ExpectRegion(const Texture2D& atlas, const Texture2D& texture, const Rectf& rect, int level, bool compareAlpha, const std::string& what)
    {
        const int atlasWidth = std::max(1, atlas.GetDataWidth() >> level);
        const int width = std::max(1, texture.GetDataWidth() >> level);
        const int height = std::max(1, texture.GetDataHeight() >> level);
        const int x0 = (int)(rect.x * atlas.GetDataWidth()) >> level;
        const int y0 = (int)(rect.y * atlas.GetDataHeight()) >> level;
        const std::vector<ColorRGBA32> atlasPixels = Decoded(atlas, level);
        const std::vector<ColorRGBA32> pixels = Decoded(texture, level);
        const int rowLength = (int)pixels.size() / std::max(height, GetMinimumTextureMipSizeForFormat(texture.GetTextureFormat()));
        const int atlasRowLength = (int)atlasPixels.size() / std::max(std::max(1, atlas.GetDataHeight() >> level), GetMinimumTextureMipSizeForFormat(atlas.GetTextureFormat()));
        ASSERT_GE(atlasRowLength, atlasWidth);
        int mismatches = 0;
        for (int y = 0; y < height && mismatches < 3; ++y)
            for (int x = 0; x < width && mismatches < 3; ++x)
            {
                ColorRGBA32 expected = pixels[(size_t)y * rowLength + x];
                const ColorRGBA32 actual = atlasPixels[(size_t)(y0 + y) * atlasRowLength + x0 + x];
                if (!compareAlpha)
                    expected.a = actual.a;
                if (!(expected == actual))
                {
                    ++mismatches;
                    ADD_FAILURE() << what << " level " << level << " pixel " << x << ", " << y;
                }
            }
    }

private:
    int m_SavedMaxTextureSize = 0;
};
}

TEST_F(TextureAtlas, FourRGB24TexturesMakeAnARGB32Atlas)
{
    std::vector<Texture2D*> textures;
    for (int i = 0; i < 4; ++i)
        textures.push_back(Patterned(256, 256, kTexFormatRGB24, false, (uint8_t)(40 * i)));
    Texture2D* atlas = NewTexture();
    Rectf rects[4];
    ASSERT_TRUE(PackTextureAtlas(atlas, 2048, 4, textures.data(), rects, 0, 0));
    EXPECT_EQ(atlas->GetDataWidth(), 512);
    EXPECT_EQ(atlas->GetDataHeight(), 512);
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_FALSE(atlas->HasMipMap());
    const Rectf expected[4] = { Rectf(0, 0, 0.5f, 0.5f), Rectf(0.5f, 0, 0.5f, 0.5f), Rectf(0, 0.5f, 0.5f, 0.5f), Rectf(0.5f, 0.5f, 0.5f, 0.5f) };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(rects[i], expected[i]) << i;
        ExpectRegion(*atlas, *textures[i], rects[i], 0, true, "texture " + std::to_string(i));
    }
    // The atlas is filled in but not uploaded.
    EXPECT_FALSE(atlas->IsUploaded());
}

TEST_F(TextureAtlas, AlikeBlockTexturesKeepTheirBlocksLevelByLevel)
{
    const struct { const char* name; TextureFormat third; TextureFormat atlasFormat; } cases[] = {
        { "all DXT1", kTexFormatDXT1, kTexFormatDXT1 },
        { "one DXT5 among them", kTexFormatDXT5, kTexFormatDXT5 },
    };
    for (const auto& row : cases)
    {
        std::vector<Texture2D*> textures = { Patterned(512, 512, kTexFormatDXT1, true, 10), Patterned(512, 512, kTexFormatDXT1, true, 90), Patterned(512, 512, row.third, true, 170) };
        Texture2D* atlas = NewTexture();
        Rectf rects[3];
        ASSERT_TRUE(PackTextureAtlas(atlas, 1024, 3, textures.data(), rects, 0, 0)) << row.name;
        // 3 x 512 x 512 pixels: the root of 786,432 truncates to 886, so 1024 x 1024.
        EXPECT_EQ(atlas->GetDataWidth(), 1024) << row.name;
        EXPECT_EQ(atlas->GetDataHeight(), 1024) << row.name;
        EXPECT_EQ(atlas->GetTextureFormat(), row.atlasFormat) << row.name;
        EXPECT_TRUE(atlas->HasMipMap()) << row.name;
        EXPECT_EQ(rects[0], Rectf(0, 0, 0.5f, 0.5f)) << row.name;
        EXPECT_EQ(rects[1], Rectf(0.5f, 0, 0.5f, 0.5f)) << row.name;
        EXPECT_EQ(rects[2], Rectf(0, 0.5f, 0.5f, 0.5f)) << row.name;
        // Blocks are copied for every level whose texture side is 8 or more.
        for (int level = 0; level <= 6; ++level)
            for (int i = 0; i < 3; ++i)
                ExpectRegion(*atlas, *textures[i], rects[i], level, textures[i]->GetTextureFormat() == kTexFormatDXT5, std::string(row.name) + " texture " + std::to_string(i));
    }
}

TEST_F(TextureAtlas, HalvedOrMixedTexturesMakeAnARGB32Atlas)
{
    // 4096 x 64 with a maximum of 1024: halved twice, and no longer blocks to copy.
    Texture2D* wide = Patterned(4096, 64, kTexFormatDXT1, false, 60);
    Texture2D* atlas = NewTexture();
    Rectf rect;
    ASSERT_TRUE(PackTextureAtlas(atlas, 1024, 1, &wide, &rect, 0, 0));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(atlas->GetDataWidth(), 1024);
    EXPECT_EQ(rect.width, 1.0f);
    EXPECT_EQ(rect.height * atlas->GetDataHeight(), 64.0f);
    // The decoded texture, scaled to a quarter of its width: compare where the pattern is
    // flat over the four source columns each atlas column stands for.
    const std::vector<ColorRGBA32> source = Decoded(*wide, 0);
    const std::vector<ColorRGBA32> packed = Decoded(*atlas, 0);
    for (int y = 2; y < 62; y += 4)
        for (int x = 8; x < 1000; x += 37)
        {
            const ColorRGBA32 s = source[(size_t)y * 4096 + x * 4 + 1];
            const ColorRGBA32 p = packed[(size_t)y * 1024 + x];
            EXPECT_NEAR(p.g, s.g, 2) << x << ", " << y;
            EXPECT_NEAR(p.b, s.b, 2) << x << ", " << y;
            EXPECT_EQ(p.a, 255) << x << ", " << y;
        }

    // DXT1 with and without mips: pixels.
    std::vector<Texture2D*> mixed = { Patterned(64, 64, kTexFormatDXT1, true, 1), Patterned(64, 64, kTexFormatDXT1, false, 2) };
    Rectf rects[2];
    ASSERT_TRUE(PackTextureAtlas(atlas, 1024, 2, mixed.data(), rects, 0, 0));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_TRUE(atlas->HasMipMap());
    ExpectRegion(*atlas, *mixed[0], rects[0], 0, false, "with mips");
    ExpectRegion(*atlas, *mixed[1], rects[1], 0, false, "without mips");
}

TEST_F(TextureAtlas, SimplePackingTakesRepeatsOnceAndEmptyEntries)
{
    Texture2D* a = Patterned(128, 128, kTexFormatRGB24, false, 30);
    Texture2D* b = Patterned(64, 64, kTexFormatRGB24, false, 80);
    Texture2D* entries[4] = { a, nullptr, b, a };
    Rectf rects[4];
    Texture2D* atlas = NewTexture();
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 2048, 4, entries, rects, 0, false, false));
    EXPECT_EQ(rects[0], rects[3]);
    EXPECT_EQ(rects[1], Rectf(0, 0, 0, 0));
    // Packed as the two distinct textures: 128 x 128 and 64 x 64 fit 256 x 128.
    EXPECT_EQ(atlas->GetDataWidth(), 256);
    EXPECT_EQ(atlas->GetDataHeight(), 128);
    EXPECT_EQ(rects[0], Rectf(0, 0, 0.5f, 1));
    ExpectRegion(*atlas, *b, rects[2], 0, true, "second");
    EXPECT_FALSE(atlas->IsUploaded());

    // The device's maximum size bounds the atlas.
    GetGraphicsCaps().maxTextureSize = 128;
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 2048, 4, entries, rects, 0, false, false));
    EXPECT_EQ(atlas->GetDataWidth(), 128);
    EXPECT_EQ(atlas->GetDataHeight(), 128);
}

TEST_F(TextureAtlas, AtlasMadeNoLongerReadableSurvivesDeviceResets)
{
    Texture2D* entries[2] = { Patterned(32, 32, kTexFormatRGB24, true, 5), Patterned(32, 32, kTexFormatRGB24, true, 6) };
    Rectf rects[2];
    Texture2D* atlas = NewTexture();
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 512, 2, entries, rects, 2, true, true));
    EXPECT_TRUE(atlas->IsUploaded());
    EXPECT_EQ(device.CountUploadsOf(atlas->GetTextureID()), 1);
    EXPECT_FALSE(atlas->GetIsReadable());
    // Made in code, it has no file to be read again from: it must keep its device texture.
    EXPECT_TRUE(atlas->GetIsUnreloadable());
    device.deleted.clear();
    Texture::ReloadAll(true, true, false);
    EXPECT_TRUE(std::find(device.deleted.begin(), device.deleted.end(), atlas->GetTextureID()) == device.deleted.end());
    EXPECT_EQ(device.CountUploadsOf(atlas->GetTextureID()), 1);
    EXPECT_TRUE(atlas->IsUploaded());
}

TEST_F(TextureAtlas, RectanglesFillAtlasesInOrderAndLargeOnesAreScaled)
{
    dynamic_array<Vector2f> sizes(kMemTempAlloc);
    sizes.push_back(Vector2f(100, 100));
    sizes.push_back(Vector2f(1024, 256));
    sizes.push_back(Vector2f(200, 100));
    dynamic_array<Vector2f> offsets(kMemTempAlloc);
    dynamic_array<int> indices(kMemTempAlloc);
    int atlasCount = -1;
    PackAtlases(sizes, 512, 2, offsets, indices, atlasCount);
    EXPECT_EQ(atlasCount, 2);
    EXPECT_EQ(sizes[1], Vector2f(512, 128));
    EXPECT_EQ(std::vector<int>(indices.begin(), indices.end()), (std::vector<int> { 0, 1, 0 }));
    EXPECT_EQ(offsets[0], Vector2f(0, 0));
    EXPECT_EQ(offsets[1], Vector2f(0, 0));
    // Beside or above the first, with the padding between.
    EXPECT_TRUE(offsets[2] == Vector2f(102, 0) || offsets[2] == Vector2f(0, 102)) << offsets[2].x << ", " << offsets[2].y;
}

TEST_F(TextureAtlas, InputsThatCannotBePackedAreRefused)
{
    Texture2D* atlas = NewTexture();
    ASSERT_TRUE(atlas->InitTexture(16, 16, kTexFormatRGB24, 0, 1));
    Texture2D* empty = NewTexture();
    ASSERT_TRUE(empty->InitTexture(0, 0, kTexFormatRGB24, 0, 1));
    Texture2D* small = Patterned(8, 8, kTexFormatRGB24, false, 1);
    std::vector<Texture2D*> tiny;
    for (int i = 0; i < 100; ++i)
        tiny.push_back(Patterned(4, 4, kTexFormatRGB24, false, (uint8_t)i));
    Texture2D* twoEmpty[2] = { empty, empty };
    Texture2D* withMissing[2] = { small, nullptr };
    std::vector<Rectf> rects(100);
    const struct { const char* name; int maxSize; int count; Texture2D* const* textures; int padding; const char* message; } cases[] = {
        // The start width would be 0 and the height divided by it.
        { "nothing but empty textures", 1024, 2, twoEmpty, 0, "the textures have no pixels to pack" },
        { "negative padding", 1024, 1, &small, -1, "the padding -1 is negative" },
        { "a missing texture", 1024, 2, withMissing, 0, "texture 1 is missing" },
        // 4 x 4 textures never shrink: 100 of them never fit 8 x 8. Nothing is logged.
        { "too many to fit", 8, 100, tiny.data(), 0, nullptr },
    };
    for (const auto& row : cases)
    {
        LogCapture log;
        EXPECT_FALSE(PackTextureAtlas(atlas, row.maxSize, row.count, row.textures, rects.data(), row.padding, 0)) << row.name;
        if (row.message != nullptr)
            EXPECT_EQ(log.Count(row.message), 1) << row.name << ": " << log.Stop();
        else
            EXPECT_EQ(log.Stop(), "") << row.name;
        // The atlas is left as it was.
        EXPECT_EQ(atlas->GetDataWidth(), 16) << row.name;
        EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatRGB24) << row.name;
    }

    // A maximum that is not a power of two is grown to, not past.
    Texture2D* bars[2] = { Patterned(600, 100, kTexFormatRGB24, false, 1), Patterned(600, 100, kTexFormatRGB24, false, 2) };
    ASSERT_TRUE(PackTextureAtlas(atlas, 1000, 2, bars, rects.data(), 0, 0));
    EXPECT_EQ(atlas->GetDataWidth(), 1000);
    ExpectRegion(*atlas, *bars[1], rects[1], 0, true, "second bar");
}
