// Tests of GUI styles without drawing: the state a control draws in, the layout of an image and a
// text inside the padding, and the measuring of contents (one empty line, unwrapped text of a
// wrapping style, the minimum and maximum widths, the characters that fit), the default and
// built-in fonts, and the built-in skin table's bounds.
#include "Runtime/IMGUI/GUIStyle.h"

#include <gtest/gtest.h>

#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIResourcesTestSupport.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
using GUIResourcesTest::Produce;

// A style whose font is a static font of box glyphs: 'A' 10 wide, 'W' 20, a space 10, lines of 16.
class StyleMeasuring : public testing::Test
{
protected:
    // The padding is left 2, right 3, top 4, bottom 5. That is where the 5 added to widths and the
    // 9 added to heights in the tests below come from.
    void SetUp() override
    {
        font = Produce<Font>(kFontClassID);
        GUIResourcesTest::SetBoxGlyphs(*font, 16.0f, { { 'A', 10.0f }, { 'W', 20.0f }, { ' ', 10.0f } });
        style.m_Font = PPtr<Font>(font);
        style.m_Padding = RectOffset { 2, 3, 4, 5 };
    }

    void TearDown() override
    {
        // Measuring makes text generators from this font, so they are flushed before the font is
        // destroyed.
        TextMeshGenerator2::Flush();
        DestroySingleObject(font);
    }

    static GUIContent Content(const char* text)
    {
        GUIContent content;
        content.m_Text = UTF16String(text);
        return content;
    }

    Font* font = nullptr;
    GUIStyle style;
};
}

TEST(GUIStyleState, OnlyStatesWithABackgroundAreDrawnAndAFocusedControlFallsBackToTheHoverLook)
{
    Texture2D* texture = Produce<Texture2D>(kTexture2DClassID);
    GUIState state;
    // Each look is named by its text colour's red component.
    auto Look = [](GUIStyle& style, int index, bool withBackground, Texture2D* texture) {
        style.SetStyleState(index, ColorRGBAf((float)index / 10.0f, 0, 0, 1), withBackground ? texture : nullptr);
    };
    // The order must match the style's state indices, because the same number picks the bit in the
    // background mask and the state passed to GetStyleState.
    enum { kNormal, kHover, kActive, kFocused, kOnNormal, kOnHover, kOnActive, kOnFocused };
    const struct
    {
        const char* name;
        // Bit i set means state i has a background. Without the hover bit, 0xFF becomes 0xFD; the
        // last case has just bits 4 and 5.
        unsigned backgrounds;
        bool hover, active, on, focus, disabled;
        int expected;
    } cases[] = {
        { "hover with a background", 0xFF, true, false, false, false, false, kHover },
        { "hover with only a text colour draws normal", 0xFF & ~(1u << kHover), true, false, false, false, false, kNormal },
        { "active needs the mouse over the control", 0xFF, false, true, false, false, false, kNormal },
        { "active over the control", 0xFF, true, true, false, false, false, kActive },
        { "focus with a focused background", 0xFF, false, false, false, true, false, kFocused },
        { "focus without one shows the hover look", 0xFF & ~(1u << kFocused), false, false, false, true, false, kHover },
        { "focus with neither draws normal", 0xFF & ~(1u << kFocused) & ~(1u << kHover), false, false, false, true, false, kNormal },
        { "a disabled GUI draws normal", 0xFF, true, true, false, true, true, kNormal },
        { "on and hovered", 0xFF, true, false, true, false, false, kOnHover },
        { "on without any look", 0xFF, false, false, true, false, false, kOnNormal },
        { "on without an on-normal background draws normal", 0xFF & ~(1u << kOnNormal), false, false, true, false, false, kNormal },
        { "on and disabled draws on-normal", 0xFF, true, true, true, false, true, kOnNormal },
        { "on, focused, with only the on-hover look", (1u << kOnNormal) | (1u << kOnHover), false, false, true, true, false, kOnHover },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIStyle style;
        // Every state is set, those without their bit with a null background, so a case depends on
        // nothing but its mask and flags.
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
            Look(style, i, (c.backgrounds & (1u << i)) != 0, texture);
        // The GUI state is shared by the cases, so the flag is written for each of them.
        state.m_OnGUIState.m_Enabled = c.disabled ? 0 : 1;
        const GUIStyleState& drawn = style.GetGUIStyleState(state, c.hover, c.active, c.on, c.focus);
        // Addresses are compared: the style must return its own state object, not an equal one.
        EXPECT_EQ(&style.GetStyleState(c.expected), &drawn);
    }
    DestroySingleObject(texture);
}

// Calls the static layout function directly with plain sizes, so neither a font nor a texture is
// needed.
TEST(GUIStyleLayout, ImagesAndTextsAreLaidOutByImagePositionAndAnchor)
{
    // The area runs from 10 to 110 across and from 20 to 60 down. Lower right therefore puts a 16
    // by 16 image at 110 - 16 = 94 and 60 - 16 = 44.
    const Rectf inner(10, 20, 100, 40);
    const struct
    {
        const char* name;
        int position;
        int anchor;
        Vector2f image, text;
        // Beside an image the text is centred on the image's height: 12 in 16 leaves 2 above, so y
        // is 22. An 80 by 80 image shrinks to the area's height of 40, and the text then starts at
        // 10 + 40 + 1 = 51. An empty rectangle stands for a part that isn't laid out, which
        // DrawContent recognises by its width of 0.
        Rectf imageRect, textRect;
        // The pixel between image and text isn't counted: 16 + 30 is 46. With the image above, the
        // heights add up to 28 and the wider part gives the width of 30; centring that block puts
        // its top at 20 + (40 - 28) / 2 = 26.
        Vector2f content;
    } cases[] = {
        // The text starts one pixel right of the image.
        { "image left, upper left", kImageLeft, kTextAnchorUpperLeft, Vector2f(16, 16), Vector2f(30, 12), Rectf(10, 20, 16, 16), Rectf(27, 22, 30, 12),
            Vector2f(46, 16) },
        { "image left, scaled to the height", kImageLeft, kTextAnchorUpperLeft, Vector2f(80, 80), Vector2f(30, 12), Rectf(10, 20, 40, 40),
            Rectf(51, 34, 30, 12), Vector2f(70, 40) },
        { "image above, centred", kImageAbove, kTextAnchorMiddleCenter, Vector2f(16, 16), Vector2f(30, 12), Rectf(52, 26, 16, 16), Rectf(45, 42, 30, 12),
            Vector2f(30, 28) },
        { "image only, lower right", kImageOnly, kTextAnchorLowerRight, Vector2f(16, 16), Vector2f(30, 12), Rectf(94, 44, 16, 16), Rectf(), Vector2f(16, 16) },
        { "text only, middle left", kTextOnly, kTextAnchorMiddleLeft, Vector2f(16, 16), Vector2f(30, 12), Rectf(), Rectf(10, 34, 30, 12), Vector2f(30, 12) },
        { "no image", kImageLeft, kTextAnchorUpperLeft, Vector2f(0, 0), Vector2f(30, 12), Rectf(), Rectf(10, 20, 30, 12), Vector2f(30, 12) },
        { "an unknown position lays out nothing", 7, kTextAnchorUpperLeft, Vector2f(16, 16), Vector2f(30, 12), Rectf(), Rectf(), Vector2f(0, 0) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rectf imageRect, textRect;
        // Starting from -1 shows whether the function writes both results, even for an unknown
        // position, where 0 is expected.
        float width = -1, height = -1;
        GUIStyle::CalcContentRects(inner, c.image, c.text, imageRect, textRect, width, height, c.position, c.anchor, Vector2f(0, 0));
        EXPECT_TRUE(c.imageRect == imageRect) << imageRect.x << ", " << imageRect.y << ", " << imageRect.width << ", " << imageRect.height;
        EXPECT_TRUE(c.textRect == textRect) << textRect.x << ", " << textRect.y << ", " << textRect.width << ", " << textRect.height;
        EXPECT_EQ(c.content, Vector2f(width, height));
    }
}

// Checks sizes with the padding included, first as measured from the content and then with the
// fixed sizes in place.
TEST_F(StyleMeasuring, ContentsMeasureTheirTextAndImageBesidesThePadding)
{
    Texture2D* image = Produce<Texture2D>(kTexture2DClassID);
    // The image is narrower and taller than the text "AA", which is 20 by 16, so each dimension
    // shows which of the two decided it.
    ASSERT_TRUE(image->InitTexture(8, 24, kTexFormatRGBA32, 0, 1));
    GUIContent withImage = Content("AA");
    withImage.m_Image = PPtr<Texture>(image);
    const struct
    {
        const char* name;
        GUIContent content;
        int position;
        bool wordWrap;
        // Side by side the widths add up and the taller part gives the height: 8 + 20 and 24.
        // Stacked, the heights add up and the wider part gives the width: 20 and 24 + 16.
        Vector2f size;
    } cases[] = {
        { "empty text is one line high", Content(""), kTextOnly, false, Vector2f(5, 16 + 9) },
        { "empty image-only content has no height", Content(""), kImageOnly, false, Vector2f(5, 9) },
        { "one line", Content("AWA"), kTextOnly, false, Vector2f(40 + 5, 16 + 9) },
        // Wrapping at the padding alone would put one glyph on each line.
        { "a wrapping style measures unwrapped", Content("AWA"), kTextOnly, true, Vector2f(40 + 5, 16 + 9) },
        { "image left of the text", withImage, kImageLeft, false, Vector2f(8 + 20 + 5, 24 + 9) },
        { "image above the text", withImage, kImageAbove, false, Vector2f(20 + 5, 24 + 16 + 9) },
        { "the image only", withImage, kImageOnly, false, Vector2f(8 + 5, 24 + 9) },
        { "the text only", withImage, kTextOnly, false, Vector2f(20 + 5, 16 + 9) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        style.m_ImagePosition = c.position;
        style.m_WordWrap = c.wordWrap;
        EXPECT_EQ(c.size, style.CalcSize(c.content));
    }
    style.m_ImagePosition = kImageLeft;
    // A fixed size replaces the measured one, padding included: the width is 50, not 50 + 5. The
    // height is still measured until it is fixed as well.
    style.m_FixedWidth = 50;
    EXPECT_EQ(Vector2f(50, 24 + 9), style.CalcSize(withImage));
    style.m_FixedHeight = 7;
    EXPECT_EQ(Vector2f(50, 7), style.CalcSize(withImage));
    // The fixed height also wins over whatever the given width of 10 would lead to.
    EXPECT_EQ(7.0f, style.CalcHeight(withImage, 10.0f));
    DestroySingleObject(image);
}

TEST_F(StyleMeasuring, HeightsWrapAtTheWidthLessThePadding)
{
    style.m_WordWrap = true;
    style.m_ImagePosition = kTextOnly;
    // "AAAA AAAA" is 90 wide: one line in 95 + 5, two in 94 + 5.
    EXPECT_EQ(16.0f + 9.0f, style.CalcHeight(Content("AAAA AAAA"), 100.0f));
    // A width of 94 leaves 89 after the padding, one pixel less than the text needs, so it breaks
    // at the space into two lines of 16. The width of 100 above leaves 95, enough for one line.
    EXPECT_EQ(32.0f + 9.0f, style.CalcHeight(Content("AAAA AAAA"), 94.0f));
    // An empty text's layout is one empty line.
    EXPECT_EQ(16.0f + 9.0f, style.CalcHeight(Content(""), 100.0f));
    // The line height is the font's alone, without the padding.
    EXPECT_EQ(16.0f, style.GetLineHeight());
}

TEST_F(StyleMeasuring, AWrappingStyleMayNarrowTo32PixelsOfItsText)
{
    float minimum = 0, maximum = 0;
    const GUIContent wide = Content("WWWWWWWWWW");
    style.CalcMinMaxWidth(wide, minimum, maximum);
    // Ten glyphs of 20 make 200. Without wrapping the text can't get narrower, so both limits are
    // equal.
    EXPECT_EQ(200.0f + 5.0f, minimum);
    EXPECT_EQ(200.0f + 5.0f, maximum);
    style.m_WordWrap = true;
    style.CalcMinMaxWidth(wide, minimum, maximum);
    // Wrapping lowers the minimum alone; the maximum stays the unwrapped width.
    EXPECT_EQ(32.0f + 5.0f, minimum);
    EXPECT_EQ(200.0f + 5.0f, maximum);
    style.CalcMinMaxWidth(Content("A"), minimum, maximum);
    // Text narrower than 32 keeps its own width as the minimum, so "A" gives 10 and not 32.
    EXPECT_EQ(10.0f + 5.0f, minimum);
    // A fixed width sets both limits, without padding on top, even though the style still wraps.
    style.m_FixedWidth = 60;
    style.CalcMinMaxWidth(wide, minimum, maximum);
    EXPECT_EQ(60.0f, minimum);
    EXPECT_EQ(60.0f, maximum);
}

TEST_F(StyleMeasuring, TheCharactersThatFitAreCountedAndAnUnmeasurableOneGivesMinusOne)
{
    const struct
    {
        const char* text;
        // The width includes the padding. For "AWA", 35 leaves 30, which 10 + 20 fills exactly, so
        // a glyph ending right on the limit still counts.
        float width;
        // The box font has no 'Z', so "AAZ" gives -1 rather than the two characters before it.
        int expected;
    } cases[] = {
        { "AAAA", 100, 4 },
        // 25 less the padding's 5 holds two.
        { "AAAA", 25, 2 },
        { "AWA", 35, 2 },
        { "", 10, 0 },
        { "AAZ", 100, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, style.GetNumCharactersThatFitWithinWidth(UTF16String(c.text), c.width));
    }
}

TEST_F(StyleMeasuring, CursorPositionsAreMovedByTheContentAndClipOffsets)
{
    const Rectf rect(10, 20, 200, 40);
    const GUIContent content = Content("AWA");
    const Vector2f plain = style.GetCursorPixelPosition(rect, content, 2);
    // Index 2 lies after 'A' and 'W', 10 + 20 = 30 into the text, which starts at the rectangle's
    // corner plus the left padding of 2 and the top padding of 4.
    EXPECT_EQ(Vector2f(10 + 2 + 30, 20 + 4), plain);
    style.m_ContentOffset = Vector2f(3, 1);
    style.m_ClipOffset = Vector2f(-20, 0);
    // Both offsets are added: 3 - 20 = -17 across and 1 + 0 = 1 down.
    EXPECT_EQ(Vector2f(plain.x - 17, plain.y + 1), style.GetCursorPixelPosition(rect, content, 2));
    // The same point in the moved text is the same index.
    EXPECT_EQ(2, style.GetCursorStringIndex(rect, content, Vector2f(plain.x - 17, plain.y + 1 + 8)));
}

TEST(GUIStyleFonts, TheCurrentFontIsTheStylesThenTheDefaultThenTheBuiltinOne)
{
    Font* own = Produce<Font>(kFontClassID);
    Font* fallback = Produce<Font>(kFontClassID);
    GUIStyle style;
    // The default font is shared by all styles, so the test clears it again at the end to leave
    // nothing behind for other tests.
    GUIStyle::SetDefaultFont(fallback);
    EXPECT_EQ(fallback, GUIStyle::GetDefaultFont());
    EXPECT_EQ(fallback, style.GetCurrentFont());
    style.m_Font = PPtr<Font>(own);
    EXPECT_EQ(own, style.GetCurrentFont());
    // With both fonts destroyed, the style's font and the default no longer resolve, so the lookup
    // goes on to the built-in font.
    DestroySingleObject(own);
    DestroySingleObject(fallback);
    // Without built-in resources there is no built-in font: said once per ask.
    TestLogCapture log;
    EXPECT_EQ(nullptr, style.GetCurrentFont());
    EXPECT_EQ(1, log.Count("Couldn't load default font or font material!"));
    GUIStyle::SetDefaultFont(nullptr);
    EXPECT_EQ(nullptr, GUIStyle::GetDefaultFont());
}

TEST(GUIStyleSkins, TheBuiltinSkinTableAnswersOnlyItsThreeEntries)
{
    // The last value is the smallest int, written as a subtraction because 2147483648 doesn't fit
    // an int literal. Negative indices must be turned away as well as those past the end.
    for (int index : { -1, 3, 1000, -2147483647 - 1 })
        EXPECT_EQ(nullptr, GUIStyle::GetBuiltinSkin(index)) << index;
    // Without the skin resource every entry is empty.
    for (int index : { 0, 1, 2 })
        EXPECT_EQ(nullptr, GUIStyle::GetBuiltinSkin(index)) << index;
    EXPECT_EQ(nullptr, GUIStyle::GetDefaultSkin(5));
}
