// Tests of the text layout and its cache on static fonts whose glyph tables are made here (so that
// every width is known): lines, wrapping, tabs, alignment and snapping, the quads and triangles
// of each character, rich-text materials, the placement by anchor, the cursor queries, the cache
// keys and the collection by rendered frames; and the text utilities on the built-in font.
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/BuiltinFontTestSupport.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FontAtlasTestSupport.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/TimeManager.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
const ColorRGBA32 kWhite(255, 255, 255, 255);
// The line spacing given to the static font, so a layout's height is 20 times its number of lines.
const float kLineHeight = 20.0f;

// Gives each test a static font with round advances, so expected positions can be worked out by
// hand and compared exactly.
class TextLayout : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        atlas.SetUp();
        // Advances: a 10, b 8, space 5, x 11, p 16; b has a quad and texture rectangle of its own.
        Font::CharacterInfos glyphs(kMemTempAlloc);
        // The rectangles have negative heights: a glyph's y runs upwards, while the layout's y
        // runs downwards.
        glyphs.push_back(FontAtlasTestSupport::Glyph('a', 10.0f, Rectf(0, 0, 10, -14)));
        glyphs.push_back(FontAtlasTestSupport::Glyph('b', 8.0f, Rectf(1, -2, 6, -15), Rectf(0.5f, 0.25f, 0.125f, -0.25f)));
        // The space has an advance but no rectangle, so it moves the pen and draws nothing.
        glyphs.push_back(FontAtlasTestSupport::Glyph(' ', 5.0f));
        glyphs.push_back(FontAtlasTestSupport::Glyph('x', 11.0f, Rectf(0, 0, 11, -14)));
        glyphs.push_back(FontAtlasTestSupport::Glyph('p', 16.0f, Rectf(0, 0, 16, -14)));
        font = atlas.MakeStatic(glyphs, kLineHeight);
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp, as the atlas objects live in the registry of
        // the base fixture.
        atlas.TearDown();
        ObjectRegistryFixture::TearDown();
    }

    // Lays text out through the cache: a second call with equal arguments returns the same object,
    // which the cache tests check by address.
    TextMeshGenerator2& Lay(const char* text, float wrapWidth = 0.0f, TextAlignment alignment = kTextAlignmentLeft, bool pixelCorrect = false,
        float tabSize = 16.0f, bool richText = false, TextAnchor anchor = kTextAnchorUpperLeft)
    {
        return TextMeshGenerator2::Get(UTF16String(text), font, anchor, alignment, wrapWidth, tabSize, 1.0f, richText, pixelCorrect, kWhite);
    }

    // Copies the vertices out in text order: character i owns 4 * i to 4 * i + 3, and four more
    // follow the last character.
    static std::vector<Vector3f> Vertices(const TextMeshGenerator2& layout)
    {
        std::vector<Vector3f> vertices(layout.GetMesh()->GetVertexCount());
        layout.GetMesh()->ExtractVertexArray(vertices.data());
        return vertices;
    }

    FontAtlasTestSupport atlas;
    Font* font = nullptr;
    TestLogCapture log;
};
}

TEST_F(TextLayout, LinesWrappingTabsAndAlignment)
{
    // An expected pen position before the character at index; the index equal to the text's length
    // is the end of the text.
    struct Cursor
    {
        int index;
        float x, y;
    };
    // "aaa bbb" is 30 + 5 + 24 = 59 wide, over 50, so bbb starts a second line and the width is
    // 30. With a wrap width of 5 even the first glyph moves down, leaving an empty first line and
    // a height of 60. Trailing spaces move the pen to 28 but leave the width at 18. A tab goes to
    // the next multiple of 16: from 10 to 16, and from 16, already a stop, to 32.
    const struct
    {
        const char* name;
        const char* text;
        float wrapWidth;
        TextAlignment alignment;
        bool pixelCorrect;
        float tabSize;
        Vector2f size;
        std::vector<Cursor> cursors;
    } cases[] = {
        { "empty text", "", 0, kTextAlignmentLeft, false, 16, { 0, 20 }, { { 0, 0, 0 } } },
        { "a line feed", "a\nb", 0, kTextAlignmentLeft, false, 16, { 10, 40 }, { { 1, 10, 0 }, { 2, 0, 20 }, { 3, 8, 20 } } },
        { "wrapped between the word widths", "aaa bbb", 50, kTextAlignmentLeft, false, 16, { 30, 40 }, { { 3, 30, 0 }, { 4, 0, 20 }, { 5, 8, 20 }, { 7, 24, 20 } } },
        // The first line is aligned by the width of aaa: the space is not counted.
        { "wrapped and right aligned", "aaa bbb", 50, kTextAlignmentRight, false, 16, { 30, 40 }, { { 0, -30, 0 }, { 4, -24, 20 } } },
        { "a wrap width below every glyph", "ab", 5, kTextAlignmentLeft, false, 16, { 10, 60 }, { { 0, 0, 20 }, { 1, 0, 40 }, { 2, 8, 40 } } },
        { "trailing spaces", "ab  ", 0, kTextAlignmentLeft, false, 16, { 18, 20 }, { { 4, 28, 0 } } },
        { "a tab", "a\tb", 0, kTextAlignmentLeft, false, 16, { 24, 20 }, { { 2, 16, 0 } } },
        { "a tab met on a stop", "p\tb", 0, kTextAlignmentLeft, false, 16, { 40, 20 }, { { 2, 32, 0 } } },
        // snap(-5.5) is -5 for the line, floor(5.5 + 0.5) is 6 for the offset.
        { "centred pixel-correct text of width 11", "x", 0, kTextAlignmentCenter, true, 16, { 11, 20 }, { { 0, -5, 0 }, { 1, 6, 0 } } },
        { "no tab size keeps the pen", "a\tb", 0, kTextAlignmentLeft, false, 0, { 18, 20 }, { { 2, 10, 0 } } },
        { "a negative tab size keeps the pen", "a\tb", 0, kTextAlignmentLeft, false, -4, { 18, 20 }, { { 2, 10, 0 } } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        const TextMeshGenerator2& layout = Lay(row.text, row.wrapWidth, row.alignment, row.pixelCorrect, row.tabSize);
        EXPECT_EQ(layout.m_Size, row.size);
        const size_t length = strlen(row.text);
        // There is one position more than characters. This is an assert because the loop below
        // indexes the array.
        ASSERT_EQ(layout.GetCursorPositions().size(), length + 1);
        // The four extra vertices are there for empty text too, which therefore has a mesh of 4.
        EXPECT_EQ(layout.GetMesh()->GetVertexCount(), 4 * length + 4);
        for (const Cursor& cursor : row.cursors)
            EXPECT_EQ(layout.GetCursorPositions()[(size_t)cursor.index], Vector2f(cursor.x, cursor.y)) << "index " << cursor.index;
    }
    // The offset is minus the rounded half width, -6, although the line itself starts at -5; right
    // alignment takes the whole width of 11.
    EXPECT_EQ(Lay("x", 0, kTextAlignmentCenter, true).m_Offset, Vector2f(-6, 0));
    EXPECT_EQ(Lay("x", 0, kTextAlignmentRight, true).m_Offset, Vector2f(-11, 0));
}

TEST_F(TextLayout, EachCharacterOwnsFourVerticesAndItsTwoTriangles)
{
    // The kerning is set before the text is laid out, because the pen positions in the mesh are
    // fixed at that point.
    Font::KerningValues kerning(kMemTempAlloc);
    kerning.push_back(Font::KerningValue(Font::KerningPair('a', 'b'), 2.0f));
    font->SetKerningValues(kerning);
    const TextMeshGenerator2& layout = Lay("a b");
    const std::vector<Vector3f> vertices = Vertices(layout);
    ASSERT_EQ(vertices.size(), 16u);
    // b (index 2) starts at the pen, 10 + 5, moved by the kerning of (a, b) across the space; its
    // quad (1, -2, 6, -15) hangs from the pen with y growing downward.
    const float pen = 15.0f + 2.0f;
    // The corners run top left, top right, bottom right, bottom left. With the pen at 17, x goes
    // from 18 to 24 and y from 2 to 2 + 15 = 17.
    EXPECT_EQ(vertices[8], Vector3f(pen + 1, 2, 0));
    EXPECT_EQ(vertices[9], Vector3f(pen + 7, 2, 0));
    EXPECT_EQ(vertices[10], Vector3f(pen + 7, 17, 0));
    EXPECT_EQ(vertices[11], Vector3f(pen + 1, 17, 0));
    std::vector<Vector2f> uvs(16);
    layout.GetMesh()->ExtractUvArray(0, uvs.data());
    // The texture rectangle has a negative height as well: the top corners read v = 0.25 - 0.25 =
    // 0 and the bottom ones 0.25.
    EXPECT_EQ(uvs[8], Vector2f(0.5f, 0.0f));
    EXPECT_EQ(uvs[9], Vector2f(0.625f, 0.0f));
    EXPECT_EQ(uvs[10], Vector2f(0.625f, 0.25f));
    EXPECT_EQ(uvs[11], Vector2f(0.5f, 0.25f));
    // The space's quad has no size, at the pen after a.
    for (int corner = 4; corner < 8; ++corner)
        EXPECT_EQ(vertices[(size_t)corner], Vector3f(10, 0, 0));
    std::vector<uint16_t> triangles(layout.GetMesh()->GetSubMeshBuffer16(0), layout.GetMesh()->GetSubMeshBuffer16(0) + layout.GetMesh()->GetSubMeshFast(0).indexCount);
    // Only a (vertices 0 to 3) and b (8 to 11) have triangles. The space's vertices 4 to 7 and the
    // last four are in the mesh but no index uses them.
    EXPECT_EQ(triangles, (std::vector<uint16_t> { 1, 2, 0, 2, 3, 0, 9, 10, 8, 10, 11, 8 }));
    EXPECT_EQ(layout.GetMesh()->GetHideFlags(), 13);

    // A glyph stored turned reads its image from the opposite corners.
    Font::CharacterInfos turned(font->GetCharacterRects());
    for (Font::CharacterInfo& glyph : turned)
        glyph.flipped = glyph.index == 'b';
    // The next text differs from "a b", so the cache cannot answer with the layout made from the
    // old glyphs.
    font->SetCharacterRects(turned);
    const TextMeshGenerator2& flipped = Lay("b");
    std::vector<Vector2f> flippedUvs(8);
    flipped.GetMesh()->ExtractUvArray(0, flippedUvs.data());
    // Corners 0 and 2 have exchanged the coordinates they had in the unturned glyph.
    EXPECT_EQ(flippedUvs[0], Vector2f(0.625f, 0.25f));
    EXPECT_EQ(flippedUvs[2], Vector2f(0.5f, 0.0f));
}

TEST_F(TextLayout, MaterialsOutsideTheEightSubmeshesGoToTheFirst)
{
    // Material 9 lies outside the eight allowed, so b is drawn with submesh 0 and the layout
    // reports it once.
    const TextMeshGenerator2& outside = Lay("<material=9>b</material>", 0, kTextAlignmentLeft, false, 16, true);
    EXPECT_EQ(log.Count("Only 8 materials are allowed per TextMesh."), 1);
    EXPECT_EQ(outside.GetMesh()->GetSubMeshCount(), 1u);
    // The tag's units keep their quads of no size: b is character 12.
    EXPECT_EQ(outside.GetMesh()->GetSubMeshFast(0).indexCount, 6u);
    // The third index of a quad's first triangle is its first vertex. The tag takes 12 characters,
    // so b starts at 4 * 12 = 48.
    EXPECT_EQ(outside.GetMesh()->GetSubMeshBuffer16(0)[2], 48);

    log.Clear();
    // Using material 2 makes three submeshes, and the unused one between them stays empty, so that
    // a submesh's index is still its material's.
    const TextMeshGenerator2& inside = Lay("a<material=2>b</material>", 0, kTextAlignmentLeft, false, 16, true);
    EXPECT_EQ(log.GetLines().size(), 0u);
    ASSERT_EQ(inside.GetMesh()->GetSubMeshCount(), 3u);
    EXPECT_EQ(inside.GetMesh()->GetSubMeshFast(0).indexCount, 6u);
    EXPECT_EQ(inside.GetMesh()->GetSubMeshFast(1).indexCount, 0u);
    EXPECT_EQ(inside.GetMesh()->GetSubMeshFast(2).indexCount, 6u);
    // The tag takes no room: b follows a.
    EXPECT_EQ(inside.GetCursorPositions()[13], Vector2f(10, 0));
}

TEST_F(TextLayout, TextPastTheLongestLayoutIsCut)
{
    // One character more than a layout holds: 16382 are kept, giving 16383 cursor positions and
    // 65532 vertices, which 16-bit indices can still address. The width is 16382 * 10.
    const std::string text(16383, 'a');
    const TextMeshGenerator2& layout = Lay(text.c_str());
    EXPECT_EQ(layout.GetCursorPositions().size(), 16383u);
    EXPECT_EQ(layout.GetMesh()->GetVertexCount(), 4u * 16382u + 4u);
    EXPECT_EQ(layout.m_Size.x, 163820.0f);
}

TEST_F(TextLayout, TheBlockIsPlacedInItsRectangleByAnchor)
{
    // A block of 10 x 20 in the rectangle (100, 200, 50, 60).
    const struct
    {
        // Vertically the spare height is shared out: the middle is 200 + (60 - 20) / 2 = 220 and
        // the bottom 200 + 60 - 20 = 240. Horizontally the result is the rectangle's left, centre
        // or right edge, and the block's width plays no part. A value outside the nine anchors
        // gives (0, 0), without even the rectangle's origin.
        TextAnchor anchor;
        float x, y;
    } cases[] = {
        { kTextAnchorUpperLeft, 100, 200 }, { kTextAnchorUpperCenter, 125, 200 }, { kTextAnchorUpperRight, 150, 200 },
        { kTextAnchorMiddleLeft, 100, 220 }, { kTextAnchorMiddleCenter, 125, 220 }, { kTextAnchorMiddleRight, 150, 220 },
        { kTextAnchorLowerLeft, 100, 240 }, { kTextAnchorLowerCenter, 125, 240 }, { kTextAnchorLowerRight, 150, 240 },
        { (TextAnchor)12, 0, 0 },
    };
    for (const auto& row : cases)
    {
        const TextMeshGenerator2& layout = Lay("a", 0, kTextAlignmentLeft, false, 16, false, row.anchor);
        EXPECT_EQ(layout.GetTextOffset(Rectf(100, 200, 50, 60)), Vector2f(row.x, row.y)) << "anchor " << (int)row.anchor;
    }
    // Pixel correction snaps the offset.
    EXPECT_EQ(Lay("a", 0, kTextAlignmentLeft, true, 16, false, kTextAnchorMiddleCenter).GetTextOffset(Rectf(0.25f, 0, 51, 61)), Vector2f(26, 21));
    // The cursor position is the offset plus the pen before the character, the index clamped.
    const TextMeshGenerator2& layout = Lay("ab", 0, kTextAlignmentLeft, false, 16, false, kTextAnchorUpperRight);
    // The anchor puts the offset at x = 100. Index 1 adds the 10 of a, index 9 is clamped to the
    // end at 18, and -3 to the start.
    EXPECT_EQ(layout.GetCursorPosition(Rectf(0, 0, 100, 50), 1), Vector2f(110, 0));
    EXPECT_EQ(layout.GetCursorPosition(Rectf(0, 0, 100, 50), 9), Vector2f(118, 0));
    EXPECT_EQ(layout.GetCursorPosition(Rectf(0, 0, 100, 50), -3), Vector2f(100, 0));
}

TEST_F(TextLayout, TheCursorIndexIsTheNearestBoundaryOnThePointsLine)
{
    // Boundaries at x 0, 10, 20 on line 0 (y 0) and line 1 (y 20); the rectangle moves them by
    // (5, 100).
    const TextMeshGenerator2& layout = Lay("aa\naa");
    const Rectf rect(5, 100, 200, 100);
    const struct
    {
        // The line feed is a character too: indices 0 to 2 lie on the first line and 3 to 5 on the
        // second. Above or below the text x no longer matters: at x = 14 the answers are 0 and 5,
        // the ends of the whole text, not the nearest boundary of a line.
        const char* name;
        float x, y;
        int index;
    } cases[] = {
        { "before the first line's start", -20, 5, 0 },
        { "nearer the start", 4, 5, 0 },
        { "nearer the first boundary", 6, 5, 1 },
        { "just before the second boundary", 14, 5, 1 },
        { "just after the middle to the line end", 16, 5, 2 },
        { "far right of the first line", 500, 5, 2 },
        { "the second line's start", -20, 25, 3 },
        { "the second line's middle", 9, 25, 4 },
        { "the second line's end", 300, 25, 5 },
        { "above the text", 14, -50, 0 },
        { "below the text", 14, 300, 5 },
    };
    // The points are written relative to the text and moved by the rectangle's origin here.
    for (const auto& row : cases)
        EXPECT_EQ(layout.GetCursorIndexAtPosition(rect, Vector2f(row.x + 5, row.y + 100)), row.index) << row.name;
}

TEST_F(TextLayout, AnyAnchorMatchesEveryCachedAnchorAndAlignment)
{
    // The alignment taken from the anchor is resolved before the layout is stored, so later
    // requests compare with right, not with "from anchor".
    TextMeshGenerator2& placed = Lay("ab", 0, kTextAlignmentFromAnchor, false, 16, false, kTextAnchorMiddleRight);
    EXPECT_EQ(placed.GetAlignment(), kTextAlignmentRight) << "the anchor's column";
    // With any anchor asked for, the alignment is not compared either: centre is requested and the
    // right-aligned layout comes back.
    EXPECT_EQ(&Lay("ab", 0, kTextAlignmentCenter, false, 16, false, kTextAnchorAny), &placed);
    EXPECT_EQ(&Lay("ab", 0, kTextAlignmentRight, false, 16, false, kTextAnchorMiddleRight), &placed);
    // Once a definite anchor is named, the alignment counts again.
    EXPECT_NE(&Lay("ab", 0, kTextAlignmentLeft, false, 16, false, kTextAnchorMiddleRight), &placed);
    // Any other argument makes a layout of its own; a NaN never matches.
    EXPECT_NE(&Lay("ab", 1, kTextAlignmentRight, false, 16, false, kTextAnchorAny), &placed);
    // NaN is unequal to itself, so a request with a NaN width misses even the layout made for the
    // same request, and a new one is made each time.
    TextMeshGenerator2& nan = Lay("ab", std::nanf(""));
    EXPECT_NE(&Lay("ab", std::nanf("")), &nan);
    // A layout made for any anchor is kept as upper left.
    EXPECT_EQ(Lay("ba", 0, kTextAlignmentFromAnchor, false, 16, false, kTextAnchorAny).GetAnchor(), kTextAnchorUpperLeft);
}

TEST_F(TextLayout, AStaticFontWithASizeOrStyleOverrideWarnsOnceWhenTheLayoutIsMade)
{
    const UTF16String text("ab");
    // The last two arguments are the size and style overrides, 30 and 1.
    TextMeshGenerator2& first = TextMeshGenerator2::Get(text, font, kTextAnchorUpperLeft, kTextAlignmentLeft, 0, 16, 1, false, false, kWhite, 30, 1);
    TextMeshGenerator2& again = TextMeshGenerator2::Get(text, font, kTextAnchorUpperLeft, kTextAlignmentLeft, 0, 16, 1, false, false, kWhite, 30, 1);
    EXPECT_EQ(&first, &again);
    // The second request is answered from the cache, so it adds no further warning.
    EXPECT_EQ(log.Count("Font size and style overrides are only supported for dynamic fonts."), 1);
    // The overrides are dropped: the layout is the one of the font's own size.
    EXPECT_EQ(&TextMeshGenerator2::Get(text, font, kTextAnchorUpperLeft, kTextAlignmentLeft, 0, 16, 1, false, false, kWhite), &first);
    EXPECT_EQ(first.m_Size, Vector2f(18, 20));
}

TEST_F(TextLayout, ALayoutUnusedForSixRenderedFramesIsFreedAtTheNextCollection)
{
    // The collection measures age in rendered frames, so the time manager has to be in the context
    // before GetTimeManager is called.
    SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
    TimeManager& time = GetTimeManager();
    const int start = time.GetRenderFrameCount();
    // Instance IDs are kept rather than pointers, because the mesh is going to be freed; looking
    // up its ID then gives null.
    const int unusedMesh = Lay("a").GetMesh()->GetInstanceID();
    const int askedMesh = Lay("b").GetMesh()->GetInstanceID();
    for (int frame = 1; frame <= 6; ++frame)
    {
        // The order matters: the frame advances, b is used in the new frame, and only then are old
        // layouts collected. The layout of a, never asked for again, survives ages 1 to 5 and goes
        // at 6.
        time.Update();
        Lay("b");
        TextMeshGenerator2::GarbageCollect();
        EXPECT_EQ(Object::IDToPointer(unusedMesh) != nullptr, time.GetRenderFrameCount() - start < 6) << "frame " << frame;
    }
    EXPECT_NE(Object::IDToPointer(askedMesh), nullptr);
    // Drawing counts as a use as well.
    TextMeshGenerator2& drawn = Lay("ab");
    const ChannelAssigns channels;
    // Eight frames are more than the limit of six, and only RenderRaw touches the layout in them,
    // so it survives by being drawn.
    for (int frame = 1; frame <= 8; ++frame)
    {
        time.Update();
        drawn.RenderRaw(channels);
        TextMeshGenerator2::GarbageCollect();
    }
    EXPECT_EQ(&Lay("ab"), &drawn);
    // Flushing frees layouts whatever their age, including the recently used one of b.
    TextMeshGenerator2::Flush();
    EXPECT_EQ(Object::IDToPointer(askedMesh), nullptr);
    DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kTimeManager));
}

TEST_F(TextLayout, ADynamicFontWithoutANominalSizeDividesNothingByZero)
{
    // The nominal size is 0, so any scale worked out as requested size over nominal size would
    // divide by zero.
    Font* dynamic = atlas.MakeDynamic(0);
    const TextMeshGenerator2& layout = TextMeshGenerator2::Get(UTF16String("<size=20>A</size><quad>"), dynamic, kTextAnchorUpperLeft, kTextAlignmentLeft,
        0, 16, 1, true, false, kWhite);
    // isfinite rejects infinities and NaN alike, the two results a floating-point division by zero
    // can leave.
    EXPECT_TRUE(std::isfinite(layout.m_Size.x) && std::isfinite(layout.m_Size.y));
    const std::vector<Vector3f> vertices = Vertices(layout);
    for (const Vector3f& vertex : vertices)
        EXPECT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y));
    // The image of the quad tag (its '>' is character 22) stands as tall as the ascent.
    EXPECT_FLOAT_EQ(vertices[4 * 22 + 3].y - vertices[4 * 22].y, dynamic->GetAscent());
}

TEST_F(TextLayout, AnImageOfNoHeightTakesNoWidth)
{
    // The tag takes characters 0 to 14 and a is 15, so there are 16 characters and 4 * 16 + 4 = 68
    // vertices.
    const TextMeshGenerator2& layout = Lay("<quad height=0>a", 0, kTextAlignmentLeft, false, 16, true);
    const std::vector<Vector3f> vertices = Vertices(layout);
    // The tag's '>' is character 14; the a after it starts where the image began.
    ASSERT_EQ(vertices.size(), 4u * 17u);
    for (const Vector3f& vertex : vertices)
        EXPECT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y));
    // The image's top right corner has the same x as its top left one.
    EXPECT_EQ(vertices[4 * 14 + 1].x, vertices[4 * 14].x);
    EXPECT_EQ(layout.GetCursorPositions()[15], Vector2f(0, 0));
}

TEST_F(TextLayout, TheTextUtilitiesMeasureInTheBuiltinFontAndReportItMissing)
{
    const UTF16String text("ab");
    // This has to come before the built-in resources are loaded: with no font to measure in, the
    // size is zero and the error is logged.
    EXPECT_EQ(CalcTextSize(text), Vector2f(0, 0));
    EXPECT_EQ(log.Count("Couldn't load default font or font material!"), 1);

    BuiltinFontResourcesFile builtin;
    builtin.Load();
    // Cleared so that the count below sees only what is logged once the font is available.
    log.Clear();
    Font* arial = GetTextFont();
    ASSERT_NE(arial, nullptr);
    EXPECT_STREQ(arial->GetName(), "Arial.ttf");
    EXPECT_EQ(log.Count("Couldn't load default font or font material!"), 0) << "the font and its material are there";
    // These arguments, no wrapping and pixel correction on, are the ones that must give the same
    // size as CalcTextSize.
    const TextMeshGenerator2& measured = TextMeshGenerator2::Get(text, arial, kTextAnchorUpperLeft, kTextAlignmentLeft, 0, 16, 1, false, true, kWhite);
    EXPECT_EQ(CalcTextSize(text), measured.m_Size);
    EXPECT_GT(measured.m_Size.x, 0.0f);
    // One pixel more than "ab" lets each word fit, but not the space and a second word, so the
    // text takes exactly two lines.
    EXPECT_EQ(CalcTextHeight(UTF16String("ab ab"), measured.m_Size.x + 1.0f), 2.0f * measured.m_Size.y);

    // A font of its own goes first; null clears it.
    SetTextFont(font);
    EXPECT_EQ(GetTextFont(), font);
    // The fixture's font answers now: 10 + 8 wide and one line of 20.
    EXPECT_EQ(CalcTextSize(text), Vector2f(18, 20));
    // The font set here belongs to the fixture, so it is cleared before the test ends, and the
    // built-in one is used again.
    SetTextFont(nullptr);
    EXPECT_EQ(GetTextFont(), arial);
    // The cached layouts made in the built-in font are dropped before its file is unloaded, so
    // none outlives its font.
    TextMeshGenerator2::Flush();
    builtin.Unload();
}
