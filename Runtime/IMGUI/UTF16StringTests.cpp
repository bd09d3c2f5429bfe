// Tests of the GUI's text strings: UTF-8 conversion into owned buffers, borrowing script strings
// in place, deep copies, adopting buffers, and script strings made from the units.
#include "Runtime/IMGUI/UTF16String.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoUtility.h"

// Checks UTF16String by its fields and by the memory manager's figures for kMemUTF16String, so
// that a buffer kept too long or allocated needlessly shows as a changed count. Tests that look at
// memory take a figure first and compare against it, so other buffers alive under the label do not
// matter. Several tests also create Mono strings, to check borrowing in place and the way back to
// a script string.
KORVA_REGISTER_MONO_TEST_ENVIRONMENT();

namespace
{
// Takes exactly length units, as there is no terminator to stop at. An empty string with null text
// gives an empty vector.
std::vector<uint16_t> Units(const UTF16String& string)
{
    return std::vector<uint16_t>(string.text, string.text + string.length);
}

size_t StringBytes()
{
    return GetMemoryManager().GetAllocatedMemory(kMemUTF16String);
}

// Replacing one buffer by another leaves this count unchanged, while a copy raises it by one.
int StringBlocks()
{
    return GetMemoryManager().GetAllocCount(kMemUTF16String);
}
}

TEST(UTF16String, ConvertsUTF8IntoABufferSizedByTheByteCount)
{
    // The buffer is sized before conversion at two bytes per input byte: the four-byte character
    // reserves 8 although its surrogate pair fills 4. The ill-formed literal is split because 'b'
    // is a hex digit and would otherwise extend the escape.
    const struct
    {
        const char* name;
        const char* utf8;
        std::vector<uint16_t> units;
        // Bytes of the owned buffer: one unit per input byte.
        size_t bufferBytes;
    } cases[] = {
        { "ascii", "abc", { 'a', 'b', 'c' }, 6 },
        { "two-byte character", "\xc3\xa9", { 0xE9 }, 4 },
        { "four-byte character becomes a surrogate pair", "\xf0\x9f\x98\x80", { 0xD83D, 0xDE00 }, 8 },
        { "ill-formed sequence", "a\xff" "b", {}, 6 },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        const size_t before = StringBytes();
        {
            UTF16String string(row.utf8);
            EXPECT_EQ(string.length, (int32_t)row.units.size());
            EXPECT_EQ(Units(string), row.units);
            EXPECT_TRUE(string.owns);
            EXPECT_EQ(StringBytes() - before, row.bufferBytes);
        }
        // The string has left its scope, so its buffer must be freed, also in the ill-formed row
        // where the length is 0.
        EXPECT_EQ(StringBytes(), before);
    }
    UTF16String empty("");
    EXPECT_EQ(empty.text, nullptr);
    EXPECT_EQ(empty.length, 0);
    EXPECT_FALSE(empty.owns);
}

TEST(UTF16String, ConversionIntoAStringReplacesItsBufferAndOwnsEvenWhenEmpty)
{
    UTF16String string("first");
    const int blocks = StringBlocks();
    UTF8ToUTF16String("second", string);
    // One buffer was allocated and the old one freed, so the number of blocks is the same.
    EXPECT_EQ(StringBlocks(), blocks);
    EXPECT_EQ(Units(string), (std::vector<uint16_t> { 's', 'e', 'c', 'o', 'n', 'd' }));
    UTF8ToUTF16String("", string);
    // Empty input allocates nothing, yet the old buffer still goes.
    EXPECT_EQ(StringBlocks(), blocks - 1);
    EXPECT_EQ(string.text, nullptr);
    EXPECT_EQ(string.length, 0);
    // Unlike the constructor, which leaves owns false for "", this conversion sets it.
    // FreeOwnedBuffer also tests the pointer, so owning null frees nothing.
    EXPECT_TRUE(string.owns);
}

TEST(UTF16String, NullAndEmptyScriptStringsBorrowNothing)
{
    // The cast picks the script string constructor; a bare nullptr would fit the const char* one
    // equally well.
    UTF16String fromNull((ScriptingStringPtr) nullptr);
    UTF16String fromEmpty(MonoStringNew(""));
    for (const UTF16String* string : { &fromNull, &fromEmpty })
    {
        EXPECT_EQ(string->text, nullptr);
        EXPECT_EQ(string->length, 0);
        EXPECT_FALSE(string->owns);
    }
}

TEST(UTF16String, BorrowsAScriptStringInPlaceAndCopiesOwnTheirUnits)
{
    MonoString* script = MonoStringNew("K\xc3\xb6rva");
    const uint16_t* scriptUnits = reinterpret_cast<const uint16_t*>(mono_string_chars(script));
    const int blocks = StringBlocks();
    UTF16String borrowed(script);
    // The same address shows that the units were not copied.
    EXPECT_EQ(borrowed.text, scriptUnits);
    // Six UTF-8 bytes make five units, since c3 b6 together are 0xF6.
    EXPECT_EQ(borrowed.length, 5);
    EXPECT_FALSE(borrowed.owns);
    EXPECT_EQ(StringBlocks(), blocks);
    {
        UTF16String copy(borrowed);
        EXPECT_TRUE(copy.owns);
        EXPECT_NE(copy.text, scriptUnits);
        EXPECT_EQ(copy, borrowed);
        EXPECT_EQ(StringBlocks(), blocks + 1);
    }
    // The copy freed only its own buffer.
    EXPECT_EQ(StringBlocks(), blocks);
    EXPECT_EQ(Units(borrowed), (std::vector<uint16_t> { 'K', 0xF6, 'r', 'v', 'a' }));

    // Borrowing into a string that owned a buffer frees it.
    UTF16String owned("owned");
    owned.BorrowString(script);
    EXPECT_EQ(StringBlocks(), blocks);
    EXPECT_EQ(owned.text, scriptUnits);
    UTF16String copied("x");
    // The source only borrows here, and the copy still ends up with units of its own.
    copied.CopyString(owned);
    EXPECT_TRUE(copied.owns);
    EXPECT_EQ(copied, borrowed);
}

TEST(UTF16String, AdoptingABufferFreesTheOldOneOnce)
{
    const int blocks = StringBlocks();
    {
        UTF16String string("old text");
        uint16_t* units = AllocateUTF16Memory(3 * (int)sizeof(uint16_t));
        units[0] = 'n';
        units[1] = 'e';
        units[2] = 'w';
        // Two blocks: the string's own buffer and the one not yet adopted.
        EXPECT_EQ(StringBlocks(), blocks + 2);
        string.TakeOverPreAllocatedUTF16Bytes(units, 3);
        EXPECT_EQ(StringBlocks(), blocks + 1);
        // Adoption keeps the very buffer that was passed in; the block that went away is the old
        // text.
        EXPECT_EQ(string.text, units);
        EXPECT_TRUE(string.owns);

        // Allocation counts bytes and adoption counts units: these 2 bytes are the 1 unit passed
        // below.
        uint16_t* more = AllocateUTF16Memory(2);
        more[0] = '!';
        UTF16String_TakeOverPreAllocatedUTF16Bytes(&string, more, 1);
        EXPECT_EQ(StringBlocks(), blocks + 1);
        EXPECT_EQ(Units(string), (std::vector<uint16_t> { '!' }));
    }
    // The destructor frees an adopted buffer just like a converted one.
    EXPECT_EQ(StringBlocks(), blocks);
}

TEST(UTF16String, ScriptStringsComeFromTheUnitsAndTheirLength)
{
    // With length 0 no script string is created, so the result is null and not an empty script
    // string.
    EXPECT_EQ(UTF16String().GetScriptingString(), nullptr);
    EXPECT_EQ(UTF16String("").GetScriptingString(), nullptr);

    UTF16String text("a\xc3\xa9");
    MonoString* script = text.GetScriptingString();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(MonoStringToCpp(script), "a\xc3\xa9");

    // A zero unit stays inside the text.
    uint16_t* units = AllocateUTF16Memory(3 * (int)sizeof(uint16_t));
    units[0] = 'a';
    units[1] = 0;
    units[2] = 'b';
    UTF16String withZero;
    withZero.TakeOverPreAllocatedUTF16Bytes(units, 3);
    MonoString* zeroScript = withZero.GetScriptingString();
    ASSERT_NE(zeroScript, nullptr);
    // Three units show that the count was used; stopping at the zero would give 1.
    ASSERT_EQ(mono_string_length(zeroScript), 3);
    EXPECT_EQ(mono_string_chars(zeroScript)[2], 'b');
}

TEST(UTF16String, EqualityComparesLengthsAndUnits)
{
    EXPECT_EQ(UTF16String("abc"), UTF16String("abc"));
    EXPECT_NE(UTF16String("abc"), UTF16String("abd"));
    // The shared "ab" does not matter, as different lengths settle the comparison before any unit
    // is read.
    EXPECT_NE(UTF16String("abc"), UTF16String("ab"));
    // With both lengths 0 the units are not compared, so null text on both sides is equal.
    EXPECT_EQ(UTF16String(), UTF16String(""));
}
