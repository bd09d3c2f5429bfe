// The developer console drawn by the GUI manager on the OpenGL device and read back: entries in
// red stacked up from the bottom edge, newest lowest, the hovered one alone in black, a click
// that shows and hides the stack trace, the "Clear" and "Close" buttons, and its three styles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "Runtime/IMGUI/GUIDrawingGLTestFixture.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/DeveloperConsole.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The box font: every glyph fills its 4-pixel advance down a whole 8-pixel line.
const float kLine = 8.0f;
const float kAdvance = 4.0f;
// The message style's padding above and below a line.
const float kEntryPadding = 6.0f;

// A press and a release carry a click count of 1; a move keeps the event's default count, so
// callers never set it themselves.
InputEvent MakeEvent(InputEvent::Type type, float x, float y)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    if (type == InputEvent::kMouseDown || type == InputEvent::kMouseUp)
        event.clickCount = 1;
    return event;
}

// The thresholds leave room for rounding in the read-back. The cleared background (0, 0, 255)
// fails on its red and blue, and the box's grey title (about 204 in each channel) fails on green
// and blue, so a red texel can only be entry text.
bool IsRed(const std::array<int, 4>& texel)
{
    return texel[0] > 200 && texel[1] < 40 && texel[2] < 40;
}

// All three channels must be dark: the cleared background has no red or green either, and only its
// blue of 255 keeps it from passing as black text.
bool IsBlack(const std::array<int, 4>& texel)
{
    return texel[0] < 20 && texel[1] < 20 && texel[2] < 20;
}

class DeveloperConsoleGL : public GUIDrawingGLTest
{
protected:
    DeveloperConsoleGL() : GUIDrawingGLTest(false, true) {}

    // The world starts before the base fixture, because built-in resources load through it. When
    // the base fixture skips or fails, this returns early with m_Font still null, so each test
    // checks m_Skipped before it touches the console.
    void SetUp() override
    {
        // The classes and the persistent manager the built-in resources load through.
        m_World.Start();
        GUIDrawingGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        m_Font = Make<Font>(kFontClassID);
        // These are the characters the tests draw in entries: letters, the space, and the ">" that
        // leads the stack trace. An entry text with digits would find no glyph here.
        std::string characters = " >";
        for (char c = 'A'; c <= 'Z'; ++c)
            characters += c;
        for (char c = 'a'; c <= 'z'; ++c)
            characters += c;
        Font::CharacterInfos glyphs(kMemTempAlloc);
        for (char c : characters)
        {
            Font::CharacterInfo glyph;
            glyph.index = (uint32_t)c;
            glyph.width = kAdvance;
            // The negative height runs the glyph from the line's top down 8 pixels. Together with
            // the advance of 4 this makes text positions plain sums: letter n of a line covers x 3
            // + 4n to 7 + 4n, counting from 0, after the left padding of 3.
            glyph.vert = Rectf(0.0f, 0.0f, kAdvance, -kLine);
            glyph.uv = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
            glyphs.push_back(glyph);
        }
        m_Font->SetLineSpacing(kLine);
        m_Font->SetCharacterRects(glyphs);
        m_Font->AwakeFromLoad(kAwakeLoadedFromDisk);
        // With a plain white texture, a glyph is drawn as a solid rectangle in the text colour.
        // That is why one texel in the middle of a letter is enough to tell an entry's colour.
        m_Font->SetTexture(PPtr<Texture>(MakeTexture(2, 2, [](int, int) { return ColorRGBAf(1, 1, 1, 1); })));
        // The font is in place before the GUI manager starts and before the console makes its
        // styles on the first draw, so every position in these tests is measured with the box
        // font.
        GUIStyle::SetDefaultFont(m_Font);
        InitGUIManager();
        // No control may hold the mouse when a test starts; a hot control left by earlier GUI work
        // could take the first click.
        GetEternalGUIState()->m_HotControl = 0;
        ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
    }

    // The GUI manager and the default font are undone only if SetUp got past the skip, while the
    // world is finished in either case, since it was started before the skip was known. It goes
    // last because it was started first.
    void TearDown() override
    {
        if (!m_Skipped)
        {
            CleanupGUIManager();
            GUIStyle::SetDefaultFont(nullptr);
        }
        GUIDrawingGLTest::TearDown();
        m_World.Finish();
    }

    // Queues one event and delivers it at once, without painting; a test has to call Repaint to
    // see what the event changed.
    static void Send(InputEvent::Type type, float x, float y)
    {
        GetGUIManager().QueueEvent(MakeEvent(type, x, y));
        GetGUIManager().SendQueuedEvents();
    }

    // Press and release land on the same point, so both reach the same entry or button.
    static void Click(float x, float y)
    {
        Send(InputEvent::kMouseDown, x, y);
        Send(InputEvent::kMouseUp, x, y);
    }

    // The frame repainted with the mouse at the point.
    std::vector<Texel> Repaint(float mouseX = -100.0f, float mouseY = -100.0f)
    {
        // Clearing first means that pixels of an earlier frame cannot pass for this one; a hidden
        // console then leaves plain blue. The default mouse position (-100, -100) is off the
        // screen, so nothing is hovered unless a test asks for it.
        ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
        GetGUIManager().QueueEvent(MakeEvent(InputEvent::kMouseMove, mouseX, mouseY));
        GetGUIManager().Repaint();
        return Frame();
    }

    ShaderAssetWorld m_World;
    Font* m_Font = nullptr;
};

TEST_F(DeveloperConsoleGL, EntriesStackUpFromTheBottomInRedAndOnlyTheHoveredOneTurnsBlack)
{
    if (m_Skipped)
        GTEST_SKIP();
    DeveloperConsole& console = GetDeveloperConsole();
    console.HandleLog("A", "B", LogType_Error);
    console.HandleLog("AAA", "B", LogType_Exception);
    // The warning must leave no entry: if it did, the count below would be 3 and both expected
    // rows would move up by 14 pixels.
    console.HandleLog("a warning stays out", "", LogType_Warning);

    // Newest lowest: "AAA" on y 50 .. 64, its text from x 3 to 15; "A" on y 36 .. 50.
    std::vector<Texel> frame = Repaint();
    const DeveloperConsole::EntryList entries = console.CopyEntries();
    ASSERT_EQ(2u, entries.size());
    // A one-line entry is 8 + 6 = 14 high. On the 64-pixel screen the newest therefore starts at
    // 64 - 14 = 50 and the older one at 50 - 14 = 36.
    EXPECT_FLOAT_EQ(kLine + kEntryPadding, entries[0].m_Height);
    EXPECT_TRUE(IsRed(At(frame, 5, 57))) << "the newest entry at the bottom";
    // x 13 falls in the third letter, which covers x 11 to 15. The single "A" of the older entry
    // ends at x 7, so the same column tells the two messages apart.
    EXPECT_TRUE(IsRed(At(frame, 13, 57))) << "its whole message";
    EXPECT_TRUE(IsRed(At(frame, 5, 43))) << "the older entry above it";
    EXPECT_FALSE(IsRed(At(frame, 13, 43))) << "the older message is one letter";
    EXPECT_FALSE(IsRed(At(frame, 5, 30))) << "nothing above the entries but the box";

    // x 20 lies right of both texts, which end at x 15 and x 7, so the hover belongs to the
    // entry's whole row and not just to its letters.
    frame = Repaint(20.0f, 57.0f);
    EXPECT_TRUE(IsBlack(At(frame, 5, 57))) << "the hovered entry";
    EXPECT_TRUE(IsRed(At(frame, 5, 43))) << "the other entry keeps its colour";
    frame = Repaint(20.0f, 43.0f);
    EXPECT_TRUE(IsRed(At(frame, 5, 57)));
    EXPECT_TRUE(IsBlack(At(frame, 5, 43)));
}

TEST_F(DeveloperConsoleGL, ClickingAnEntryShowsItsStackTraceAndClickingAgainHidesIt)
{
    if (m_Skipped)
        GTEST_SKIP();
    DeveloperConsole& console = GetDeveloperConsole();
    console.HandleLog("A", "B", LogType_Error);
    Repaint();

    Click(20.0f, 57.0f);
    std::vector<Texel> frame = Repaint();
    DeveloperConsole::EntryList entries = console.CopyEntries();
    ASSERT_EQ(1u, entries.size());
    // A length of -1 marks an entry whose whole text is shown, trace included. The second click
    // below brings back 1, the length of "A".
    EXPECT_EQ(-1, entries[0].m_MessageLength);
    // Two lines make 2 * 8 + 6 = 22, so the entry now starts at y 42 and its text, after 3 pixels
    // of padding, at y 45.
    EXPECT_FLOAT_EQ(2.0f * kLine + kEntryPadding, entries[0].m_Height);
    // "A" on the first line at y 45, "> B" on the second at y 53, "B" from x 11.
    EXPECT_TRUE(IsRed(At(frame, 5, 49))) << "the message";
    EXPECT_TRUE(IsRed(At(frame, 13, 57))) << "the trace below it";

    // The same point still hits the entry, which has grown upwards to y 42 .. 64 and keeps its
    // bottom edge.
    Click(20.0f, 57.0f);
    frame = Repaint();
    EXPECT_EQ(1, console.CopyEntries()[0].m_MessageLength);
    EXPECT_FALSE(IsRed(At(frame, 13, 57))) << "the trace hidden again";
    // Folded again, the message is back on the only line, y 53 .. 61, where the trace was a moment
    // ago; x 5 is its single letter and x 13 is empty.
    EXPECT_TRUE(IsRed(At(frame, 5, 57)));
}

TEST_F(DeveloperConsoleGL, ClearEmptiesTheListAndCloseHidesItUntilTheNextError)
{
    if (m_Skipped)
        GTEST_SKIP();
    DeveloperConsole& console = GetDeveloperConsole();
    console.HandleLog("A", "", LogType_Error);
    Repaint();
    // "Clear" at (32, 14) and "Close" at (32, 39) on the 64-pixel screen, each 70 x 20.
    Click(40.0f, 20.0f);
    // An emptied console is not visible either, although nobody closed it: visibility needs
    // entries as well as an open console.
    EXPECT_FALSE(console.HasLogMessages());
    EXPECT_FALSE(console.IsVisible());
    EXPECT_FALSE(IsRed(At(Repaint(), 5, 57)));

    console.HandleLog("A", "", LogType_Error);
    // After a clear, one new error is enough to bring the console back.
    EXPECT_TRUE(IsRed(At(Repaint(), 5, 57)));
    // y 45 is inside "Close", which spans y 39 .. 59, and clear of "Clear", which ends at y 34.
    Click(40.0f, 45.0f);
    EXPECT_FALSE(console.IsVisible());
    EXPECT_TRUE(console.HasLogMessages()) << "closing keeps the entries";
    EXPECT_FALSE(IsRed(At(Repaint(), 5, 57)));

    console.HandleLog("AAA", "", LogType_Assert);
    // Painted before IsVisible is asked, so the new entry has gone through a frame by then.
    const std::vector<Texel> frame = Repaint();
    EXPECT_TRUE(console.IsVisible()) << "the next error reopens it";
    // x 13 is in the third letter of "AAA"; the kept entry "A", now one row higher, could not
    // colour it.
    EXPECT_TRUE(IsRed(At(frame, 13, 57))) << "with the new entry at the bottom";
}

// The box spans from H - (title + entries) with the box style's look and its title; "Clear" and
// "Close" sit at (w, H - 50) and (w, H - 25), 70 x 20, beside it.
TEST_F(DeveloperConsoleGL, TheBoxAndTheButtonsSitWhereTheLayoutPutsThem)
{
    if (m_Skipped)
        GTEST_SKIP();
    GetDeveloperConsole().HandleLog("A", "", LogType_Error);
    const std::vector<Texel> frame = Repaint();
    // One entry of 14 and the title's line of 8 within the box's padding of 4 and 4: the box from
    // y 34, its title on y 38 .. 46; w is 32 on the 64-pixel screen, and the buttons reach past
    // its right edge.
    const auto isClear = [](const Texel& t) { return t[0] == 0 && t[1] == 0 && t[2] == 255; };
    // The box's text colour is 0.8 in each channel, and 0.8 * 255 = 204; the tolerance of 8 covers
    // rounding.
    const auto isTitle = [](const Texel& t) { return std::abs(t[0] - 204) < 8 && std::abs(t[1] - 204) < 8 && std::abs(t[2] - 204) < 8; };
    // Any neutral mid grey counts as button background: the three channels must be equal, which
    // the blue clear colour can never be.
    const auto isButton = [](const Texel& t) { return t[0] > 60 && t[0] < 130 && t[0] == t[1] && t[1] == t[2]; };
    const struct
    {
        const char* what;
        int x, y;
        // A std::function, because some rows bring a lambda of their own that negates or combines
        // the shared ones. Those capture by reference, so the table must not outlive this test.
        std::function<bool(const Texel&)> holds;
    } points[] = {
        { "above the box", 20, 32, isClear },
        { "the box's background at its top", 20, 36, [&](const Texel& t) { return !isClear(t) && !isTitle(t); } },
        { "the title, in the box's text colour", 20, 42, isTitle },
        { "left of the buttons, above the box", 31, 24, isClear },
        { "above Clear", 40, 13, isClear },
        { "Clear's top row", 40, 14, [&](const Texel& t) { return !isClear(t); } },
        { "Clear's background", 40, 24, isButton },
        { "between Clear and Close", 40, 36, isClear },
        { "Close's top row", 40, 39, [&](const Texel& t) { return !isClear(t); } },
        { "Close's background", 40, 52, isButton },
    };
    // The failure message prints the three channels read, since a named point alone would not show
    // which colour was there instead. The points at x 40 lie beyond the box's width of 32, so the
    // gap at y 36 is clear even though the box starts at y 34.
    for (const auto& point : points)
        EXPECT_TRUE(point.holds(At(frame, point.x, point.y))) << point.what << ": " << At(frame, point.x, point.y)[0] << ","
                                                              << At(frame, point.x, point.y)[1] << "," << At(frame, point.x, point.y)[2];
}

TEST_F(DeveloperConsoleGL, StylesHoldTheirLooks)
{
    if (m_Skipped)
        GTEST_SKIP();
    DeveloperConsole& console = GetDeveloperConsole();
    // The styles do not exist until a frame with an entry has been painted, so the references
    // below are taken after Repaint.
    EXPECT_EQ(nullptr, console.GetMessageStyle()) << "made on the first draw";
    console.HandleLog("A", "", LogType_Error);
    Repaint();
    ASSERT_NE(nullptr, console.GetMessageStyle());
    const GUIStyle& message = *console.GetMessageStyle();
    const GUIStyle& button = *console.GetButtonStyle();
    const GUIStyle& box = *console.GetBoxStyle();
    BuiltinResourceManager& builtins = GetBuiltinResourceManager();
    const auto texture = [&builtins](const char* name) { return builtins.GetResource(kTexture2DClassID, name); };
    // Checks that the lookup by name works at all: if it gave null for every name, a missing
    // background would compare equal to a missing texture and the rows below would prove nothing.
    ASSERT_NE(nullptr, texture("GameSkin/button.png"));

    const ColorRGBAf white(1, 1, 1, 1), black(0, 0, 0, 1), light(0.902f, 0.902f, 0.902f, 1);
    // Each row refers to the style's own state instead of copying it; a null background means that
    // the state must have none.
    const struct { const char* name; const GUIStyleState& state; ColorRGBAf color; const char* background; } states[] = {
        { "message hover", message.m_Hover, black, nullptr },
        { "message on normal", message.m_OnNormal, black, nullptr },
        { "button normal", button.m_Normal, light, "GameSkin/button.png" },
        { "button hover", button.m_Hover, white, "GameSkin/button hover.png" },
        { "button active", button.m_Active, light, "GameSkin/button active.png" },
        { "button focused", button.m_Focused, white, nullptr },
        { "button on normal", button.m_OnNormal, light, "GameSkin/button on.png" },
        { "button on hover", button.m_OnHover, white, "GameSkin/button on hover.png" },
        { "button on active", button.m_OnActive, light, "GameSkin/button active.png" },
        { "box normal", box.m_Normal, ColorRGBAf(0.8f, 0.8f, 0.8f, 1), "GameSkin/box.png" },
    };
    for (const auto& row : states)
    {
        // The expected colours are greys with equal red, green and blue, so the red channel stands
        // for the colour.
        EXPECT_NEAR(row.color.r, row.state.m_TextColor.r, 1e-4f) << row.name;
        EXPECT_NEAR(row.color.a, row.state.m_TextColor.a, 1e-4f) << row.name;
        // The cast resolves the stored reference to the texture object, and the comparison is by
        // identity: the state must hold the very object that the built-in resources give for that
        // name.
        Object* background = (Texture2D*)row.state.m_Background;
        EXPECT_EQ(row.background != nullptr ? texture(row.background) : nullptr, background) << row.name;
    }
    // The sides are listed as left, right, top, bottom. The message padding gives the other tests
    // their numbers: text starts at x 3, and 3 + 3 above and below make up kEntryPadding.
    const struct { const char* name; const RectOffset& offset; int left, right, top, bottom; } offsets[] = {
        { "message padding", message.m_Padding, 3, 0, 3, 3 },
        { "button border", button.m_Border, 6, 6, 6, 4 },
        { "button margin", button.m_Margin, 4, 4, 4, 4 },
        { "button padding", button.m_Padding, 6, 6, 3, 3 },
        { "box border", box.m_Border, 6, 6, 6, 6 },
        { "box margin", box.m_Margin, 4, 4, 4, 4 },
        { "box padding", box.m_Padding, 4, 4, 4, 4 },
    };
    for (const auto& row : offsets)
    {
        EXPECT_EQ(row.left, row.offset.m_Left) << row.name;
        EXPECT_EQ(row.right, row.offset.m_Right) << row.name;
        EXPECT_EQ(row.top, row.offset.m_Top) << row.name;
        EXPECT_EQ(row.bottom, row.offset.m_Bottom) << row.name;
    }
    EXPECT_TRUE(message.m_WordWrap && message.m_RichText);
    EXPECT_EQ(0, message.m_Alignment);
    EXPECT_EQ(0, message.m_TextClipping);
    EXPECT_EQ(3, message.m_ImagePosition);
    EXPECT_FALSE(button.m_RichText);
    EXPECT_EQ(10, button.m_FontSize);
    EXPECT_EQ(4, button.m_Alignment);
    EXPECT_TRUE(button.m_StretchWidth && !button.m_StretchHeight);
    EXPECT_FALSE(box.m_RichText);
    EXPECT_EQ(1, box.m_FontStyle);
    EXPECT_EQ(1, box.m_Alignment);
    EXPECT_TRUE(box.m_StretchWidth && !box.m_StretchHeight);
}
}
