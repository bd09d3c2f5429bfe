// Tests of the dynamic glyph atlas on DejaVu Sans through a recording device: where glyphs are
// packed and what is uploaded for them against FreeType's own bitmaps, the glyphs a text caches,
// the rebuilds and growth of a full atlas up to the largest texture, and the fonts that cannot
// keep an atlas.
#include "Runtime/Filters/Misc/Font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/FontAtlasTestSupport.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/IMGUI/TextFormatting.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
using FontTest::DejaVuFile;
using FontTest::GlyphImage;

const char kAtlasFull[] = "Failed to generate dynamic font texture, because all the needed characters do not fit onto a single texture. Try using less text or a smaller font size.";

using FontAtlasTest::Cache;
using FontAtlasTest::FreeTypeGlyph;

class FontAtlas : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        atlas.SetUp(MaxTextureSize());
    }
    void TearDown() override
    {
        atlas.TearDown();
        ObjectRegistryFixture::TearDown();
    }
    virtual int MaxTextureSize() const { return 4096; }

    FontAtlasTestSupport atlas;
    TestLogCapture log;
};

class FontAtlasOnASmallDevice : public FontAtlas
{
protected:
    int MaxTextureSize() const override { return 1024; }
};
}

// A stored size of 0 (or one no int holds, read as 0) would make tiles of one pixel, each tried
// by every glyph: tiles keep a minimum size whatever the font's size.
TEST_F(FontAtlas, AFontOfSizeZeroPacksItsGlyphsIntoTilesOfTheMinimumSize)
{
    Font* font = atlas.MakeDynamic(0);
    ASSERT_TRUE(Cache(*font, "The developer console's box"));
    EXPECT_GE(font->GetTileSize(), 64u);
    EXPECT_EQ(font->GetTileIndex(), 0u) << "every glyph in the first tile";
}

TEST_F(FontAtlas, TheFirstGlyphTakesTheTileCornerAndLeavesTheCornersBesideIt)
{
    // Padding 1 and spacing 1: the slot is 3 pixels wider and taller than the glyph.
    Font* font = atlas.MakeDynamic(16, 1, 1);
    const GlyphImage a = FreeTypeGlyph('A', 16);
    ASSERT_LE(a.width, a.rows) << "a glyph taller than wide";
    ASSERT_TRUE(Cache(*font, "A"));

    const int slotWidth = (int)a.width + 3;
    const int slotHeight = (int)a.rows + 3;
    ASSERT_EQ(font->GetPlacedRects().size(), 1u);
    const Font::IntRect& slot = font->GetPlacedRects()[0];
    EXPECT_EQ(std::make_tuple(slot.x, slot.y, slot.width, slot.height), std::make_tuple(0, 0, slotWidth, slotHeight));
    EXPECT_EQ(font->GetTileIndex(), 0u);
    EXPECT_EQ(font->GetTileSize(), 128u) << "nextPow2(8 x 16)";
    std::vector<std::pair<int, int> > candidates;
    for (const Font::TexturePosition& position : font->GetTexturePositions())
        candidates.push_back(std::make_pair(position.x, position.y));
    const std::vector<std::pair<int, int> > expected = slotWidth < slotHeight
        ? std::vector<std::pair<int, int> > { { slotWidth, 0 }, { 0, slotHeight } }
        : std::vector<std::pair<int, int> > { { 0, slotHeight }, { slotWidth, 0 } };
    EXPECT_EQ(candidates, expected);

    // The image lands one pixel right and down of the slot, as FreeType drew it.
    const std::vector<FontAtlasTestSupport::SubUpload> uploads = atlas.GlyphUploads(*font);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(std::make_tuple(uploads[0].x, uploads[0].y, uploads[0].width, uploads[0].height, uploads[0].mipLevel, uploads[0].format),
        std::make_tuple(1, 1, (int)a.width, (int)a.rows, 0, (unsigned int)kTexFormatAlpha8));
    EXPECT_EQ(uploads[0].pixels, a.pixels);

    // The texture rectangle covers the image and its padding (not the spacing), v downward; the
    // quad grows by the padding on every side.
    Rectf vert;
    Rectf uv;
    bool flipped = true;
    font->GetCharacterRenderInfo('A', 0, 0, vert, uv, flipped);
    EXPECT_EQ(uv, Rectf(0.0f, (float)(a.rows + 2) / 256.0f, (float)(a.width + 2) / 256.0f, -(float)(a.rows + 2) / 256.0f));
    EXPECT_EQ(vert, Rectf((float)a.left - 1.0f, (float)a.top - font->GetAscent() + 1.0f, (float)a.width + 2.0f, -(float)(a.rows + 2)));
    EXPECT_FALSE(flipped);
    EXPECT_EQ(font->GetCharacterWidth('A'), a.advance);

    // The next glyph takes the candidate nearest the corner.
    ASSERT_TRUE(Cache(*font, "B"));
    ASSERT_EQ(atlas.GlyphUploads(*font).size(), 2u);
    const FontAtlasTestSupport::SubUpload b = atlas.GlyphUploads(*font)[1];
    EXPECT_EQ(std::make_pair(b.x - 1, b.y - 1), expected[0]);
}

TEST_F(FontAtlas, ASpaceGetsItsAdvanceAQuadOfNoSizeAndNoUpload)
{
    Font* font = atlas.MakeDynamic(16);
    ASSERT_TRUE(Cache(*font, " "));
    EXPECT_TRUE(atlas.GlyphUploads(*font).empty());
    EXPECT_TRUE(font->HasCharacterInTexture(' ', 0, 0));
    EXPECT_EQ(font->GetCharacterWidth(' '), FreeTypeGlyph(' ', 16).advance);
    Rectf vert;
    Rectf uv;
    bool flipped = true;
    font->GetCharacterRenderInfo(' ', 0, 0, vert, uv, flipped);
    EXPECT_EQ(std::make_pair(vert.width, vert.height), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(std::make_pair(uv.width, uv.height), std::make_pair(0.0f, 0.0f));
    EXPECT_FALSE(flipped);
}

TEST_F(FontAtlas, AGlyphWiderThanTallIsStoredTurnedAQuarter)
{
    const struct
    {
        const char* name;
        const char* text;
        uint32_t character;
        bool turned;
    } cases[] = {
        { "taller than wide", "A", 'A', false },
        { "an em dash", "\xE2\x80\x94", 0x2014, true },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        atlas.device.subUploads.clear();
        Font* font = atlas.MakeDynamic(16);
        const GlyphImage glyph = FreeTypeGlyph(row.character, 16);
        ASSERT_EQ(glyph.width > glyph.rows, row.turned);
        ASSERT_TRUE(Cache(*font, row.text));
        const std::vector<FontAtlasTestSupport::SubUpload> uploads = atlas.GlyphUploads(*font);
        ASSERT_EQ(uploads.size(), 1u);
        const uint32_t width = row.turned ? glyph.rows : glyph.width;
        const uint32_t height = row.turned ? glyph.width : glyph.rows;
        EXPECT_EQ(std::make_pair(uploads[0].width, uploads[0].height), std::make_pair((int)width, (int)height));
        // Stored pixel (x, y) is the glyph's (w - 1 - y, h - 1 - x).
        std::vector<uint8_t> expected(glyph.pixels);
        if (row.turned)
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x)
                    expected[y * width + x] = glyph.pixels[(glyph.rows - 1 - x) * glyph.width + (glyph.width - 1 - y)];
        EXPECT_EQ(uploads[0].pixels, expected);
        Rectf vert;
        Rectf uv;
        bool flipped = false;
        font->GetCharacterRenderInfo(row.character, 0, 0, vert, uv, flipped);
        EXPECT_EQ(flipped, row.turned);
        EXPECT_EQ(std::make_pair(uv.width, uv.height), std::make_pair((float)width / 256.0f, -(float)height / 256.0f));
        // The quad is the glyph's own, upright.
        EXPECT_EQ(std::make_pair(vert.width, vert.height), std::make_pair((float)glyph.width, -(float)glyph.rows));
    }
}

TEST_F(FontAtlas, ControlCharactersAndTagsAreNotCachedTheSizesAndStylesOfTheTagsAre)
{
    Font* font = atlas.MakeDynamic(16);
    ASSERT_TRUE(Cache(*font, "a\tb\n<size=30>c</size><b>d</b>\x01", true));
    std::vector<std::tuple<uint32_t, int, uint32_t> > cached;
    for (const Font::CharacterInfo& glyph : font->GetCharacterRects())
        cached.push_back(std::make_tuple(glyph.index, glyph.size, glyph.style));
    std::sort(cached.begin(), cached.end());
    const std::vector<std::tuple<uint32_t, int, uint32_t> > expected = {
        { 'a', 0, 0 }, { 'b', 0, 0 }, { 'c', 30, 0 }, { 'd', 0, Font::kStyleBold } };
    EXPECT_EQ(cached, expected);
    EXPECT_TRUE(font->HasCharacterInTexture('c', 30, 0));

    // The style and size arguments are those of the text outside the tags; the font's own size
    // is size 0.
    ASSERT_TRUE(Cache(*font, "e", false, 16, Font::kStyleItalic));
    EXPECT_TRUE(font->HasCharacterInTexture('e', 0, Font::kStyleItalic));
}

TEST_F(FontAtlas, AGlyphNoFaceHasIsCachedOnce)
{
    Font* font = atlas.MakeDynamic(16);
    // A C1 control: no face maps it, so its glyph has no advance and no image.
    ASSERT_TRUE(Cache(*font, "\xC2\x85"));
    ASSERT_TRUE(Cache(*font, "\xC2\x85\xC2\x85"));
    EXPECT_EQ(font->GetCharacterRects().size(), 1u);
    EXPECT_EQ(font->GetCharacterWidth(0x85), 0.0f);
}

TEST_F(FontAtlasOnASmallDevice, AFullAtlasIsRebuiltWithThisFramesGlyphsThenGrownUpToTheLargestTexture)
{
    Font* font = atlas.MakeDynamic(16);
    ASSERT_TRUE(Cache(*font, "Q"));
    Font::s_FrameCount = 1;
    // A layout made before: its mesh goes with the next rebuild.
    const UTF16String laidOut("xyz");
    Mesh* layoutMesh = TextMeshGenerator2::Get(laidOut, font, kTextAnchorUpperLeft, kTextAlignmentLeft, 0, 16, 1, false, false, ColorRGBA32(255, 255, 255, 255)).GetMesh();
    ASSERT_NE(layoutMesh, nullptr);
    const int layoutMeshID = layoutMesh->GetInstanceID();

    // Far more than 1024 x 1024 pixels of glyphs.
    std::string text;
    for (const char* style : { "", "<b>", "<i>", "<b><i>" })
    {
        text += "<size=100>";
        text += style;
        for (char character = 33; character < 127; ++character)
            if (character != '<' && character != '>')
                text += character;
        text += strcmp(style, "<b>") == 0 ? "</b>" : strcmp(style, "<i>") == 0 ? "</i>" : strcmp(style, "<b><i>") == 0 ? "</i></b>" : "";
        text += "</size>";
    }
    log.Clear();
    EXPECT_FALSE(Cache(*font, text.c_str(), true));
    EXPECT_EQ(log.Count(kAtlasFull), 1) << log.GetLines().size();
    // Made once at wake-up, then emptied: at the same size first, then one side doubled at a time.
    const std::vector<std::pair<int, int> > clears = {
        { 256, 256 }, { 256, 256 }, { 256, 512 }, { 512, 512 }, { 512, 1024 }, { 1024, 1024 } };
    EXPECT_EQ(atlas.Clears(*font), clears);
    // The texture is made again only for a new size.
    EXPECT_EQ(atlas.device.CountUploadsOf(atlas.Atlas(*font)->GetTextureID()), 5);
    EXPECT_EQ(std::make_pair(font->GetTexWidth(), font->GetTexHeight()), std::make_pair(1024u, 1024u));
    EXPECT_TRUE(font->GetCharacterRects().empty());
    // The glyphs it used are gone even though the call failed.
    EXPECT_EQ(Object::IDToPointer(layoutMeshID), nullptr) << "the layouts are flushed";

    // The next text finds no glyphs and goes on at the largest size.
    log.Clear();
    EXPECT_TRUE(Cache(*font, "Q"));
    EXPECT_EQ(log.GetLines().size(), 0u);
    EXPECT_EQ(std::make_pair(font->GetTexWidth(), font->GetTexHeight()), std::make_pair(1024u, 1024u));
    EXPECT_TRUE(font->HasCharacterInTexture('Q', 0, 0));
}

TEST_F(FontAtlas, ARebuildKeepsOnlyThisFramesGlyphsAndLaysTheTextMeshesOutAgain)
{
    Font* font = atlas.MakeDynamic(16);
    TextMesh* textMesh = atlas.Make<TextMesh>(kTextMeshClassID);
    textMesh->SetFont(PPtr<Font>(font->GetInstanceID()));
    textMesh->SetText("Q");
    ASSERT_TRUE(font->HasCharacterInTexture('Q', 0, 0));

    // The next frame's text overfills 256 x 256 alone: Q, not used in this frame, is dropped.
    Font::s_FrameCount = 1;
    ASSERT_TRUE(Cache(*font, "a"));
    std::string text = "<size=60>";
    for (char character = 'A'; character <= 'Z'; ++character)
        if (character != 'Q')
            text += character;
    text += "</size>";
    ASSERT_TRUE(Cache(*font, text.c_str(), true));
    EXPECT_EQ(std::make_pair(font->GetTexWidth(), font->GetTexHeight()), std::make_pair(256u, 512u));
    EXPECT_TRUE(font->HasCharacterInTexture('a', 0, 0)) << "used in this frame";
    EXPECT_TRUE(font->HasCharacterInTexture('A', 60, 0));

    // Q is back, put there by the text mesh's new layout, which draws it from its new place.
    ASSERT_EQ(textMesh->GetMesh()->GetVertexCount(), 8u);
    FontAtlasTestSupport::ExpectFirstQuadDrawsGlyph(*font, *textMesh->GetMesh(), 'Q');
}

TEST_F(FontAtlas, ARebuildKeepsThisFramesGlyphsOfAFontWithAStartOffset)
{
    // The glyph table holds codes less 32: the rebuild must cache 'a' again, not 'A'.
    Font* font = atlas.MakeDynamicWithTexture(atlas.Make<Texture2D>(kTexture2DClassID), 16, 0, 1, "DejaVuSans.ttf", "DejaVu Sans", 32);
    Font::s_FrameCount = 1;
    ASSERT_TRUE(Cache(*font, "a"));
    std::string text = "<size=60>";
    for (char character = 'B'; character <= 'Z'; ++character)
        text += character;
    ASSERT_TRUE(Cache(*font, (text + "</size>").c_str(), true));
    ASSERT_EQ(atlas.Clears(*font).size(), 3u) << "made, rebuilt and grown";
    EXPECT_TRUE(font->HasCharacterInTexture('a', 0, 0));
    EXPECT_FALSE(font->HasCharacterInTexture('A', 0, 0));
}

TEST_F(FontAtlas, AFontWhoseTextureIsNoPlainTexture2DKeepsNoGlyphs)
{
    const struct
    {
        const char* name;
        int classID;
    } cases[] = {
        { "a cube map", kCubemapClassID },
        { "a render texture", kRenderTextureClassID },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Object* texture = atlas.Make<Object>(row.classID);
        Font* font = atlas.MakeDynamicWithTexture(texture, 16);
        log.Clear();
        EXPECT_FALSE(Cache(*font, "A"));
        EXPECT_EQ(log.Count("not a Texture2D"), 1) << (log.GetLines().empty() ? "" : log.GetLines()[0]);
        EXPECT_TRUE(font->GetCharacterRects().empty());
    }
    // Without a texture there is no atlas either, and nothing to report.
    Font* font = atlas.MakeDynamicWithTexture(nullptr, 16);
    log.Clear();
    EXPECT_FALSE(Cache(*font, "A"));
    EXPECT_TRUE(log.GetLines().empty());
}

TEST_F(FontAtlas, AStaticFontCachesNothing)
{
    Font::CharacterInfos glyphs(kMemTempAlloc);
    glyphs.push_back(FontAtlasTestSupport::Glyph('A', 10.0f));
    Font* font = atlas.MakeStatic(glyphs, 20.0f);
    EXPECT_TRUE(Cache(*font, "AB"));
    EXPECT_EQ(font->GetCharacterRects().size(), 1u);
    EXPECT_TRUE(font->ResetCachedTexture());
    EXPECT_EQ(font->GetCharacterRects().size(), 1u);
}
