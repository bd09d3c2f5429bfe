// GUI text elements on a recording device: the stored form against hand-built bytes, the screen
// rectangle of pixel-correct and scaled texts (a flipped one stays positive), empty texts, tab
// stops, and the font and material they fall back to.
#include "Runtime/Camera/RenderLayers/GUIText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLayers/GUIElementsTestSupport.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
using GUIElementsTest::kCameraRect;

// Shifts put the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void AppendWord(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back((uint8_t)(value >> (8 * i)));
}

// Copies the bit pattern rather than converting the value: 1.5 is 0x3FC00000 and is stored as 00
// 00 C0 3F.
void AppendFloat(std::vector<uint8_t>& bytes, float value)
{
    uint32_t word;
    memcpy(&word, &value, sizeof(word));
    AppendWord(bytes, word);
}

void AppendShort(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back((uint8_t)value);
    bytes.push_back((uint8_t)(value >> 8));
}

// The element's own fields as a little-endian stream holds them: the text with its length and
// padding to 4, anchor and alignment in 16 bits, the offset, spacing and tab size, two references
// of no object, size and style, the colour as one word and the two flags.
std::vector<uint8_t> StoredTextFields(const char* text, uint16_t anchor, uint16_t alignment, float offsetX, float offsetY, float lineSpacing, float tabSize, uint32_t size,
    uint32_t style, const uint8_t rgba[4], uint8_t pixelCorrect, uint8_t richText)
{
    std::vector<uint8_t> bytes;
    // The length counts bytes without the terminator. "Hi" gives 02 00 00 00, then 48 69 and two
    // zero bytes of padding.
    AppendWord(bytes, (uint32_t)strlen(text));
    bytes.insert(bytes.end(), text, text + strlen(text));
    // Padding is counted from the start of these bytes, so it agrees with the whole stream only if
    // the fields before them end on a multiple of 4.
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    // The two 16-bit values fill one word together, which keeps the floats after them aligned
    // without padding.
    AppendShort(bytes, anchor);
    AppendShort(bytes, alignment);
    AppendFloat(bytes, offsetX);
    AppendFloat(bytes, offsetY);
    AppendFloat(bytes, lineSpacing);
    AppendFloat(bytes, tabSize);
    // Each reference takes 8 bytes, so two of them make four zero words.
    for (int word = 0; word < 4; ++word)
        AppendWord(bytes, 0);
    AppendWord(bytes, size);
    AppendWord(bytes, style);
    bytes.insert(bytes.end(), rgba, rgba + 4);
    // One byte per flag and no padding after them: the fields of "Hi" come to 58 bytes in all.
    bytes.push_back(pixelCorrect);
    bytes.push_back(richText);
    return bytes;
}

// As a vector, a rectangle is compared exactly, value by value, and a failed check prints all four
// numbers.
std::vector<float> Values(const Rectf& rect)
{
    return { rect.x, rect.y, rect.width, rect.height };
}

class GUITextTest : public GUIElementsFixture
{
protected:
    // A static font whose 'A' and 'a' fill their 10 and 6 pixel advances from the pen to a line of
    // 16 pixels, one font pixel a text-mesh unit.
    Font* MakeBoxFont()
    {
        Font* font = Make<Font>(kFontClassID);
        font->Reset();
        // With a pixel scale of 1, the expected sizes of scaled texts follow from the glyph sizes
        // and the Transform's scale alone.
        font->SetPixelScale(1.0f);
        GUIResourcesTest::SetBoxGlyphs(*font, 16.0f, { { 'A', 10.0f }, { 'a', 6.0f } });
        return font;
    }

    // The font is set on the element but no material is, so a test that draws has to supply one.
    GUIText* MakeText(const char* text, Font* font, const Vector3f& position, const Vector3f& scale = Vector3f(1.0f, 1.0f, 1.0f))
    {
        GUIText* element = MakeElement<GUIText>("Text", position, scale);
        element->SetText(KorvaStr(text));
        element->SetFont(PPtr<Font>(font));
        return element;
    }
};

class GUITextWithBuiltinFontTest : public GUITextTest
{
protected:
    // Set in the constructor because gtest runs it before SetUp.
    GUITextWithBuiltinFontTest() { loadsFont = true; }
};
}

TEST_F(GUITextTest, TheStoredFormIsVersion3WithTheColourAsOneWord)
{
    GUIText* text = MakeElement<GUIText>("Stored", Vector3f(0.0f, 0.0f, 0.0f));
    // Pins the order, names, types and sizes of the fields. The material's type reads
    // PPtr<Material> because the transfer passes that string explicitly.
    EXPECT_EQ(StoredFields(*text, 2),
        (std::vector<std::string> { "m_Text string -1 strong", "m_Anchor SInt16 2 strong", "m_Alignment SInt16 2 strong", "m_PixelOffset Vector2f 8", "m_LineSpacing float 4",
            "m_TabSize float 4", "m_Font PPtr<Font> 8", "m_Material PPtr<Material> 8", "m_FontSize int 4", "m_FontStyle int 4", "m_Color ColorRGBA 4 v2",
            "m_PixelCorrect bool 1", "m_RichText bool 1" }));

    // Behaviour's fields come first, as a GUI layer (a Behaviour of no fields of its own) has them.
    GUILayer* layer = Make<GUILayer>(kGUILayerClassID);
    dynamic_array<uint8_t> prefix(kMemTempAlloc);
    // Writing a layer measures the inherited part instead of assuming its size, so the checks
    // below start exactly where the text's own fields do.
    WriteObjectToVector(*layer, &prefix);

    text->SetText(KorvaStr("Hi"));
    text->SetAnchor(4);
    text->SetAlignment(1);
    text->SetPixelOffset(Vector2f(1.5f, -2.0f));
    text->SetLineSpacing(1.25f);
    text->SetFontSize(20);
    text->SetFontStyle(1);
    text->SetColor(ColorRGBA32(1, 2, 3, 4));
    text->SetPixelCorrect(false);
    const uint8_t rgba[4] = { 1, 2, 3, 4 };
    // Tab size and rich text are left at their defaults, 4 and on. The two flags differ, as do
    // anchor and alignment, so swapping either pair would show.
    const std::vector<uint8_t> expected = StoredTextFields("Hi", 4, 1, 1.5f, -2.0f, 1.25f, 4.0f, 20, 1, rgba, 0, 1);
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToVector(*text, &written);
    // More bytes may follow the last flag, so only a minimum is asked for. It must be an ASSERT:
    // the iterators below would run past the end of a shorter stream.
    ASSERT_GE(written.size(), prefix.size() + expected.size());
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + prefix.size(), written.begin() + prefix.size() + expected.size()), expected);

    // Other values read back from bytes made by hand.
    const uint8_t otherRGBA[4] = { 200, 100, 50, 25 };
    // Four characters need no padding, unlike "Hi", and both flags are the opposite of the first
    // case, so reading covers the other side of each.
    const std::vector<uint8_t> other = StoredTextFields("Tab\t", 8, 2, -3.0f, 7.0f, 2.0f, 8.0f, 12, 2, otherRGBA, 1, 0);
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    stored.assign(prefix.begin(), prefix.end());
    for (uint8_t byte : other)
        stored.push_back(byte);
    // A fresh object, so the values checked below can't be left over from the element that was
    // written.
    GUIText* read = Make<GUIText>(kGUITextClassID);
    ReadObjectFromVector(read, stored);
    EXPECT_EQ(std::string(read->GetText().c_str()), "Tab\t");
    EXPECT_EQ(read->GetAnchor(), 8);
    EXPECT_EQ(read->GetAlignment(), 2);
    EXPECT_EQ(read->GetPixelOffset(), Vector2f(-3.0f, 7.0f));
    EXPECT_EQ(read->GetLineSpacing(), 2.0f);
    EXPECT_EQ(read->GetTabSize(), 8.0f);
    EXPECT_EQ(read->GetFontSize(), 12);
    EXPECT_EQ(read->GetFontStyle(), 2);
    EXPECT_EQ(read->GetColor(), ColorRGBA32(200, 100, 50, 25));
    EXPECT_TRUE(read->GetPixelCorrect());
    EXPECT_FALSE(read->GetRichText());
}

TEST_F(GUITextTest, ResetKeepsTextFontAndColour)
{
    GUIText* text = MakeText("Kept", MakeBoxFont(), Vector3f(0.0f, 0.0f, 0.0f));
    text->SetColor(ColorRGBA32(1, 2, 3, 4));
    text->SetPixelCorrect(false);
    text->SetTabSize(9.0f);
    text->SetAnchor(5);
    // Pixel correctness, tab size and anchor were all moved off their defaults above, so a reset
    // that did nothing would fail.
    text->Reset();
    EXPECT_TRUE(text->GetPixelCorrect());
    EXPECT_EQ(text->GetTabSize(), 4.0f);
    EXPECT_EQ(text->GetAnchor(), 0);
    EXPECT_EQ(std::string(text->GetText().c_str()), "Kept");
    EXPECT_EQ(text->GetColor(), ColorRGBA32(1, 2, 3, 4));
}

TEST_F(GUITextTest, AnEmptyTextDrawsNothingAndHasAnEmptyRectangle)
{
    GUIText* text = MakeText("", MakeBoxFont(), Vector3f(0.5f, 0.5f, 0.0f));
    // The box font has no material of its own. Without this one, the draw of "AA" below would have
    // nothing to render with.
    text->SetMaterial(NewMaterial(ColourShader("Test/Text")));
    EXPECT_EQ(Values(text->GetScreenRect(kCameraRect)), (std::vector<float> { 0, 0, 0, 0 }));
    // Making the element and shader may already have left entries in the trace.
    effects.trace.clear();
    text->RenderGUIElement(kCameraRect);
    EXPECT_TRUE(effects.trace.empty());
    // The same element now draws, which shows that the empty string alone held it back before.
    text->SetText(KorvaStr("AA"));
    text->RenderGUIElement(kCameraRect);
    EXPECT_FALSE(effects.trace.empty()) << "a text is drawn";
}

// The block is 20 x 16 pixels ("AA"); the window is 640 x 480.
TEST_F(GUITextTest, APixelCorrectRectangleIsTheBlockAroundItsAnchorInWindowPixels)
{
    Font* font = MakeBoxFont();
    // Middle centre: x is 320 - 10 and y is 240 + 8 - 16. Upper left: x is 160 + 3 and y is 244 -
    // 16. Lower right: 0.501 of 480 is 240.48, rounded to 240, and the offset of 16 cancels the
    // height.
    const struct { const char* name; int anchor; Vector3f position; Vector2f offset; Rectf expected; } rows[] = {
        { "middle centre at the centre", 4, Vector3f(0.5f, 0.5f, 0.0f), Vector2f(0, 0), Rectf(310, 232, 20, 16) },
        { "upper left, moved by the pixel offset", 0, Vector3f(0.25f, 0.5f, 0.0f), Vector2f(3, 4), Rectf(163, 228, 20, 16) },
        { "lower right, the position rounded", 8, Vector3f(0.5f, 0.501f, 0.0f), Vector2f(0, 0), Rectf(300, 240, 20, 16) },
    };
    for (const auto& row : rows)
    {
        GUIText* text = MakeText("AA", font, row.position);
        text->SetAnchor((int16_t)row.anchor);
        text->SetPixelOffset(row.offset);
        EXPECT_EQ(Values(text->GetScreenRect(kCameraRect)), Values(row.expected)) << row.name;
    }
}

// A font pixel is a twentieth of the view at scale 1: "AA" at (0.25, 0.75), anchored at its upper
// left, is 640 x 384 window pixels below that point.
TEST_F(GUITextTest, AScaledTextFollowsTheTransformAndAFlipKeepsItsRectanglePositive)
{
    Font* font = MakeBoxFont();
    // Width is 20 * 0.05 * 640 = 640 and height 16 * 0.05 * 480 = 384, measured from a top at 0.75
    // * 480 = 360. Halving the height lifts the bottom to 360 - 192 = 168; the flipped text starts
    // at 360 and goes up.
    const struct { const char* name; Vector3f scale; Rectf expected; } rows[] = {
        { "unscaled", Vector3f(1, 1, 1), Rectf(160, -24, 640, 384) },
        { "twice as wide", Vector3f(2, 1, 1), Rectf(160, -24, 1280, 384) },
        { "half as tall", Vector3f(1, 0.5f, 1), Rectf(160, 168, 640, 192) },
        { "flipped upward", Vector3f(1, -1, 1), Rectf(160, 360, 640, 384) },
    };
    for (const auto& row : rows)
    {
        GUIText* text = MakeText("AA", font, Vector3f(0.25f, 0.75f, 0.0f), row.scale);
        text->SetPixelCorrect(false);
        EXPECT_EQ(Values(text->GetScreenRect(kCameraRect)), Values(row.expected)) << row.name;
    }
}

TEST_F(GUITextTest, WithTheDefaultTabSizeATabAtSixMovesToEight)
{
    GUIText* text = MakeText("a\ta", MakeBoxFont(), Vector3f(0.0f, 0.0f, 0.0f));
    // The expected 8 below depends on this default, so a changed default stops the test here.
    ASSERT_EQ(text->GetTabSize(), 4.0f);
    const TextMeshGenerator2& layout = text->GetTextMeshGenerator(text->GetFont());
    ASSERT_GE(layout.GetCursorPositions().size(), 3u);
    EXPECT_EQ(layout.GetCursorPositions()[1].x, 6.0f);
    // Stops lie at multiples of 4. The first 'a' ends at 6, past the stop at 4, so the tab goes on
    // to the next one.
    EXPECT_EQ(layout.GetCursorPositions()[2].x, 8.0f);
}

TEST_F(GUITextTest, WithoutTheBuiltinFontATextWithoutAFontIsLoggedAndNotDrawn)
{
    GUIText* text = MakeElement<GUIText>("No font", Vector3f(0.5f, 0.5f, 0.0f));
    text->SetText(KorvaStr("AA"));
    TestLogCapture log;
    const GUIText::FontAndMaterial drawn = text->GetFontAndMaterial();
    EXPECT_EQ(drawn.font, nullptr);
    EXPECT_EQ(drawn.material, nullptr);
    // Counted before drawing, because every failed lookup logs again and the draw below makes
    // another.
    EXPECT_EQ(log.Count("Couldn't load default font!"), 1);
    // The rectangle takes its font by the route that does not log, and is empty because that font
    // is null.
    EXPECT_EQ(Values(text->GetScreenRect(kCameraRect)), (std::vector<float> { 0, 0, 0, 0 }));
    effects.trace.clear();
    text->RenderGUIElement(kCameraRect);
    EXPECT_TRUE(effects.trace.empty());
}

TEST_F(GUITextWithBuiltinFontTest, MissingFontsAndMaterialsFallBackToTheBuiltinFontsOwn)
{
    Font* builtin = GetDefaultFont();
    // Stops here if the built-in font didn't load; otherwise the fallback rows would only compare
    // null with null.
    ASSERT_NE(builtin, nullptr);
    Korva::Material* builtinMaterial = builtin->GetMaterial();
    ASSERT_NE(builtinMaterial, nullptr);
    // Left without a material on purpose, for the row that pairs an element's own font with the
    // built-in material.
    Font* bare = MakeBoxFont();
    Font* withMaterial = MakeBoxFont();
    Korva::Material* fontMaterial = NewMaterial(ColourShader("Test/FontMaterial"));
    withMaterial->SetMaterial(fontMaterial);
    Korva::Material* own = NewMaterial(ColourShader("Test/Own"));
    // The rows cover both values set, each kind of single gap and neither set. The expected pair
    // shows that a missing half never discards the half that was given.
    const struct { const char* name; Font* font; Korva::Material* material; Font* expectedFont; Korva::Material* expectedMaterial; } rows[] = {
        { "both set", bare, own, bare, own },
        { "the font's own material", withMaterial, nullptr, withMaterial, fontMaterial },
        { "a font without one takes the built-in font's", bare, nullptr, bare, builtinMaterial },
        { "no font", nullptr, own, builtin, own },
        { "nothing", nullptr, nullptr, builtin, builtinMaterial },
    };
    TestLogCapture log;
    for (const auto& row : rows)
    {
        GUIText* text = MakeElement<GUIText>(row.name, Vector3f(0.0f, 0.0f, 0.0f));
        text->SetFont(PPtr<Font>(row.font));
        text->SetMaterial(row.material);
        const GUIText::FontAndMaterial drawn = text->GetFontAndMaterial();
        EXPECT_EQ(drawn.font, row.expectedFont) << row.name;
        EXPECT_EQ(drawn.material, row.expectedMaterial) << row.name;
    }
    // A successful fallback is silent: the messages are kept for a built-in font or material that
    // is missing.
    EXPECT_TRUE(log.GetLines().empty());
}
