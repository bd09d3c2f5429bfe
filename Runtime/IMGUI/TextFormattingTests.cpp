// Tests of the rich-text parser: the changes found for tags, their positions and skip counts, the
// values they carry, the texts left plain because their tags are not well nested, and the format
// stack.
#include "Runtime/IMGUI/TextFormatting.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/IMGUI/UTF16String.h"

namespace
{
// Runs short tagged texts through GetFormatString and compares the resulting changes with literal
// values, then plays one such list into a FormatStack. Expected starts and skips count code units,
// and flags are written as raw bits, where 0x8000 marks a closing change. Parse is the common
// entry for the tests. Table rows name themselves in a failure through SCOPED_TRACE or a streamed
// message.
struct ExpectedChange
{
    int start;
    int skip;
    uint32_t flags;
};

// The converted text is gone when this returns; the changes hold positions and values, not
// pointers into it.
TextFormatChanges Parse(const char* text)
{
    TextFormatChanges changes(kMemTempAlloc);
    GetFormatString(UTF16String(text), changes);
    return changes;
}

// Alpha counts as well, so "#ff000080" is not accepted as plain red.
bool SameColor(const ColorRGBA32& a, const ColorRGBA32& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
}

TEST(TextFormatting, TagsBecomeChangesAtTheirPositions)
{
    // In "<i><b>x</b></i>" the tags start at 0, 3, 7 and 11 and take 3, 3, 4 and 4 units; the x at
    // 6 is the only text. The long quad runs over all 56 units, and its twin repeats start 0 with
    // nothing to skip.
    const struct
    {
        const char* text;
        std::vector<ExpectedChange> changes;
    } cases[] = {
        { "a<b>b</b>c", { { 1, 3, 0x1 }, { 5, 4, 0x8001 } } },
        { "<B>x</B>", { { 0, 3, 0x1 }, { 4, 4, 0x8001 } } },
        { "<i><b>x</b></i>", { { 0, 3, 0x2 }, { 3, 3, 0x1 }, { 7, 4, 0x8001 }, { 11, 4, 0x8002 } } },
        { "<color=red>x</color>", { { 0, 11, 0x4 }, { 12, 8, 0x8004 } } },
        { "<size=30>x</size>", { { 0, 9, 0x8 }, { 10, 7, 0x8008 } } },
        { "<material=2>x</material>", { { 0, 12, 0x10 }, { 13, 11, 0x8010 } } },
        // The tag of b ends at the '=': "x>" stays text.
        { "<b=x>y</b>", { { 0, 3, 0x1 }, { 6, 4, 0x8001 } } },
        { "<quad>", { { 0, 6, 0x20 }, { 0, 0, 0x8020 } } },
        { "<quad material=1 size=20 x=0.5 y=0 width=0.5 height=1 />", { { 0, 56, 0x38 }, { 0, 0, 0x8038 } } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.text);
        const TextFormatChanges changes = Parse(row.text);
        // This has to stop the test on a mismatch, because the loop indexes the expected row by
        // the actual count.
        ASSERT_EQ(changes.size(), row.changes.size());
        for (size_t i = 0; i < changes.size(); ++i)
        {
            EXPECT_EQ(changes[i].startPosition, row.changes[i].start) << i;
            EXPECT_EQ(changes[i].skipCharacters, row.changes[i].skip) << i;
            EXPECT_EQ(changes[i].flags, row.changes[i].flags) << i;
        }
    }
}

TEST(TextFormatting, BadlyNestedOrUnknownTagsLeaveTheWholeTextPlain)
{
    // Each of these holds at least one recognised tag, so the list is empty because the nesting
    // check dropped it. "</quad>" fails as a quad closes itself and leaves nothing open, and x and
    // width fail for having no flag.
    const char* const cases[] = {
        "<size=30>x",
        "<b><i>x</b></i>",
        "x</b>",
        "<x>",
        "<x>a</x>",
        "a<b>b</b><width>",
        "</quad>",
    };
    for (const char* text : cases)
        EXPECT_TRUE(Parse(text).empty()) << text;
    // A '<' before anything but a tag name is text.
    const char* const noTags[] = { "1 < 2", "<br>", "<", "a<", "<bold>", "<colour=red>" };
    // Here GetTag finds nothing in the first place: in "<br>" an 'r' follows b, and "<colour=red>"
    // departs from color at the 'u'.
    for (const char* text : noTags)
        EXPECT_TRUE(Parse(text).empty()) << text;
}

TEST(TextFormatting, ColourValues)
{
    const ColorRGBA32 red(255, 0, 0, 255);
    const ColorRGBA32 white(255, 255, 255, 255);
    // "#1234" widens to "#11223344", and the 80 in "#ff000080" is alpha 128. A wrong digit count,
    // a trailing space and an empty value all end in the white fallback.
    const struct
    {
        const char* text;
        ColorRGBA32 color;
    } cases[] = {
        { "<color=#f00>x</color>", red },
        { "<color='#ff0000'>x</color>", red },
        { "<color=\"#FF0000\">x</color>", red },
        { "<color=RED>x</color>", red },
        { "<color=#ff000080>x</color>", ColorRGBA32(255, 0, 0, 128) },
        { "<color=#1234>x</color>", ColorRGBA32(0x11, 0x22, 0x33, 0x44) },
        { "<color=#12345>x</color>", white },
        { "<color=red >x</color>", white },
        { "<color=lightblue>x</color>", ColorRGBA32(173, 216, 230, 255) },
        { "<color=Magenta>x</color>", ColorRGBA32(255, 0, 255, 255) },
        { "<color=>x</color>", white },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.text);
        const TextFormatChanges changes = Parse(row.text);
        // Two changes are expected in the white rows too: an unreadable colour does not make the
        // tag invalid.
        ASSERT_EQ(changes.size(), 2u);
        // The colour sits on the opening change. The int casts make the channels print as numbers.
        EXPECT_TRUE(SameColor(changes[0].format.color, row.color))
            << (int)changes[0].format.color.r << " " << (int)changes[0].format.color.g << " " << (int)changes[0].format.color.b << " " << (int)changes[0].format.color.a;
    }
}

TEST(TextFormatting, NumbersAndQuadAttributes)
{
    // strtol skips the space before -4, finds no digits in "big", and a size beyond the int range
    // is held at 2147483647. The field a tag does not set stays at its default 0.
    const struct
    {
        const char* text;
        int size;
        int material;
    } numbers[] = {
        { "<size=30>x</size>", 30, 0 },
        { "<size= -4>x</size>", -4, 0 },
        { "<size=big>x</size>", 0, 0 },
        { "<size=99999999999>x</size>", 2147483647, 0 },
        { "<material=3>x</material>", 0, 3 },
    };
    for (const auto& row : numbers)
    {
        SCOPED_TRACE(row.text);
        const TextFormatChanges changes = Parse(row.text);
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[0].format.size, row.size);
        EXPECT_EQ(changes[0].format.material, row.material);
    }

    const TextFormatChanges quad = Parse("ab<quad material=1 size=20 x=0.5 y=0 width=0.5 height=1 color=#00ff00 />c");
    ASSERT_EQ(quad.size(), 2u);
    EXPECT_EQ(quad[0].startPosition, 2);
    // 0x20 image, 0x10 material, 0x8 size and 0x4 colour; the rectangle attributes add no bit.
    EXPECT_EQ(quad[0].flags, 0x3Cu);
    EXPECT_EQ(quad[0].format.material, 1);
    EXPECT_EQ(quad[0].format.size, 20);
    EXPECT_TRUE(SameColor(quad[0].format.color, ColorRGBA32(0, 255, 0, 255)));
    EXPECT_EQ(quad[0].format.imageRect, Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    // The closing twin carries the same values.
    EXPECT_EQ(quad[1].format.imageRect, quad[0].format.imageRect);
    EXPECT_EQ(quad[1].startPosition, 2);

    const TextFormatChanges plain = Parse("<quad>");
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].format.imageRect, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    // A value that holds no number leaves the coordinate as it was.
    const TextFormatChanges unreadable = Parse("<quad x=left width=0.25>");
    ASSERT_EQ(unreadable.size(), 2u);
    // The unreadable x is consumed up to the space, so the width after it is still read.
    EXPECT_EQ(unreadable[0].format.imageRect, Rectf(0.0f, 0.0f, 0.25f, 1.0f));
}

TEST(TextFormatting, TheFormatStackAppliesChangesOverTheInitialFormat)
{
    // Size and colour differ both from the defaults and from what the tags set, so a return to
    // them can be told apart.
    TextFormat initial;
    initial.size = 12;
    initial.color = ColorRGBA32(10, 20, 30, 255);
    FormatStack stack;
    stack.push_back(initial);

    const TextFormatChanges changes = Parse("<i><b><color=red><size=20><material=5>x</material></size></color></b></i>");
    ASSERT_EQ(changes.size(), 10u);
    // The first five changes open and the last five close in reverse order, giving 1 + 5 = 6
    // formats here.
    for (int i = 0; i < 5; ++i)
        stack.PushFormat(changes[i]);
    EXPECT_EQ(stack.size(), 6u);
    // Italic 2 and bold 1 add up, although each came from its own tag.
    EXPECT_EQ(stack.back().style, 3);
    EXPECT_TRUE(SameColor(stack.back().color, ColorRGBA32(255, 0, 0, 255)));
    EXPECT_EQ(stack.back().size, 20);
    EXPECT_EQ(stack.back().material, 5);

    // These close material and size, uncovering the copy pushed for the colour tag: it still has
    // size 12 and material 0, and both style bits.
    stack.PushFormat(changes[5]);
    stack.PushFormat(changes[6]);
    EXPECT_EQ(stack.back().size, 12);
    EXPECT_EQ(stack.back().material, 0);
    EXPECT_EQ(stack.back().style, 3);
    // Colour, bold and italic close here, which leaves the initial format alone on the stack.
    for (int i = 7; i < 10; ++i)
        stack.PushFormat(changes[i]);
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_TRUE(SameColor(stack.back().color, initial.color));
    EXPECT_EQ(stack.back().style, 0);
    // A stray closing change never removes the initial format.
    stack.PushFormat(changes[9]);
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.back().size, 12);
}
