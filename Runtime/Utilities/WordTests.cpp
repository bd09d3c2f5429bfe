// Tests of the string utilities: formatting, comparisons, parsing and splitting.
#include "Runtime/Utilities/Word.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

// The expected size is 20002: 20000 letters and the two brackets. The size check is an ASSERT
// because front() and back() must not be called on an empty string. Finding '>' at the end shows
// that the tail of the long argument arrived.
TEST(Word, FormatIsNotCutAtTenThousandCharacters)
{
    const std::string long_text(20000, 'x');
    const std::string result = Format("<%s>", long_text.c_str());
    ASSERT_EQ(result.size(), long_text.size() + 2);
    EXPECT_EQ(result.front(), '<');
    EXPECT_EQ(result.back(), '>');
    EXPECT_EQ(Format("%d-%s", 7, "a"), "7-a");
}

// The expected values read digit by digit in hexadecimal. "5.1.2d123" becomes 05, 1, 2, then 2 for
// the letter d, then 123, so decimal digits are stored as hexadecimal ones. "12.0.0b5" gives 0x12
// in the top byte, not 0x0C. A text without a letter, such as "4.3", gets the same 8 as the letter
// f, with a number of 0.
TEST(Word, NumericVersionPacksVersionTexts)
{
    struct Case { const char* text; uint32_t expected; } cases[] = {
        { "4.3.3f1", 0x04338001 },
        { "4.3", 0x04308000 },
        { "3.0.0.a1", 0x03000491 },
        { "3.2.0a1", 0x03204001 },
        { "12.0.0b5", 0x12006005 },
        { "", 0 },
        { "5.1.2d123", 0x05122123 },
        { "2.6.1c3", 0x02610003 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetNumericVersion(c.text), c.expected) << c.text;
}

TEST(Word, CaseInsensitiveComparisonFoldsOnlyAsciiLetters)
{
    EXPECT_LT(StrICmp("abc", "ABD"), 0);
    EXPECT_EQ(StrICmp("Abc", "aBC"), 0);
    EXPECT_GT(StrICmp("abcd", "ABC"), 0);
    // These two bytes differ by 0x20, just as 'A' and 'a' do, so folding by that bit alone would
    // wrongly make them equal.
    EXPECT_NE(StrICmp("\xC4", "\xE4"), 0);
    EXPECT_EQ(StrNICmp("abcX", "ABCy", 3), 0);
    EXPECT_NE(StrNICmp("abcX", "ABCy", 4), 0);
    // A count of 0 compares nothing, so even different texts are equal.
    EXPECT_EQ(StrNICmp("a", "b", 0), 0);
    EXPECT_NE(StrCmp("abc", "ABC"), 0);
    EXPECT_TRUE(BeginsWithCaseInsensitive("HeLLo world", "hello"));
    // A prefix longer than the text must fail rather than match on the part that is there.
    EXPECT_FALSE(BeginsWithCaseInsensitive("he", "hello"));
    EXPECT_TRUE(BeginsWith("hello", "he"));
    EXPECT_FALSE(BeginsWith("hello", "He"));
}

// "1,000" passes with its one separator while "1.000,5" fails with two. Exponents, inner spaces
// and a separator without digits are refused as well.
TEST(Word, IsStringNumberAcceptsOneSignAndOneSeparator)
{
    struct Case { const char* text; bool expected; } cases[] = {
        { "-1.5", true }, { "+3", true }, { "1,000", true }, { "42", true },
        { "1.000,5", false }, { "1-2", false }, { ".", false }, { "", false },
        { "1 2", false }, { "1e5", false }, { "--1", false }, { "\xB2", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsStringNumber(c.text), c.expected) << c.text;
}

// Units change at half of the next one: 511 stays in bytes and 512 is already 0.5 KB. 0x7FFFF is
// one byte short of half a megabyte, so it is still shown in KB and rounds up to 512.0.
TEST(Word, FormatBytesUsesTheUnitOfEachRange)
{
    struct Case { int64_t count; const char* expected; } cases[] = {
        { 511, "511 B" }, { 512, "0.5 KB" }, { 1048576, "1.0 MB" }, { 536870912, "0.50 GB" },
        { -1, "Unknown" }, { 0, "0 B" }, { 0x7FFFF, "512.0 KB" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatBytes(c.count), c.expected) << c.count;
}

TEST(Word, FloatToStringNamesSpecialValues)
{
    EXPECT_EQ(FloatToString(std::numeric_limits<float>::quiet_NaN(), "%.2f"), "NaN");
    EXPECT_EQ(FloatToString(std::numeric_limits<float>::quiet_NaN(), "%g"), "NaN");
    EXPECT_EQ(FloatToString(-std::numeric_limits<float>::infinity(), "%f"), "-Infinity");
    EXPECT_EQ(FloatToString(std::numeric_limits<float>::infinity(), "%f"), "Infinity");
    EXPECT_EQ(FloatToString(1.5f, "%.1f"), "1.5");
    EXPECT_EQ(IntToString(-3), "-3");
    // The largest 64-bit value would come out as -1 if it passed through a signed type.
    EXPECT_EQ(UnsignedInt64ToString(18446744073709551615ULL), "18446744073709551615");
}

TEST(Word, SplitLeavesOutEmptyPieces)
{
    std::vector<std::string> pieces;
    Split(",,a,,b,", ',', pieces);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], "a");
    EXPECT_EQ(pieces[1], "b");

    // Emptied first, so the next check holds whether Split appends or replaces.
    pieces.clear();
    Split("a b;c", " ;", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{ "a", "b", "c" }));
}

TEST(Word, TrimRemovesTheSetAtBothEnds)
{
    EXPECT_EQ(Trim("  \tab c\t ", " \t"), "ab c");
    EXPECT_EQ(Trim("xxxx", "x"), "");
    EXPECT_EQ(Trim("", "x"), "");
}

TEST(Word, SimpleStringToFloatReadsSignDigitsAndFraction)
{
    int consumed = 0;
    EXPECT_FLOAT_EQ(SimpleStringToFloat("-12.25xyz", &consumed), -12.25f);
    // Six characters belong to the number: the sign, two digits, the point and two digits.
    EXPECT_EQ(consumed, 6);
    EXPECT_FLOAT_EQ(SimpleStringToFloat("3e5", &consumed), 3.0f);
    EXPECT_EQ(consumed, 1);
    EXPECT_EQ(StringToInt("  -42abc"), -42);
    EXPECT_EQ(StringToInt("abc"), 0);
}

TEST(Word, HexTextsOfBytes)
{
    const unsigned char bytes[] = { 0x00, 0x1f, 0xa0, 0xff };
    EXPECT_EQ(BytesToHexString(bytes, 4), "001fa0ff");
    unsigned char parsed[4] = {};
    HexStringToBytes("001fa0ff", 4, parsed);
    EXPECT_EQ(memcmp(parsed, bytes, 4), 0);
    HexStringToBytes("A0Fz", 2, parsed);
    // 'F' gives the high four bits and 'z' counts as 0, hence 0xf0 for the second byte.
    EXPECT_EQ(parsed[0], 0xa0);
    EXPECT_EQ(parsed[1], 0xf0);

    unsigned char digest[20];
    // The products run from 0 to 247, so they fit a byte. The first three are 0, 13 and 26, which
    // read 00, 0d and 1a.
    for (int i = 0; i < 20; ++i)
        digest[i] = static_cast<unsigned char>(i * 13);
    EXPECT_EQ(MD5ToString(digest).size(), 32u);
    EXPECT_EQ(SHA1ToString(digest).substr(0, 6), "000d1a");
}

TEST(Word, AppendJoinsEveryPairing)
{
    EXPECT_EQ(Append("ab", std::string("cd")), "abcd");
    EXPECT_EQ(Append(std::string("ab"), "cd"), "abcd");
    EXPECT_EQ(Append(std::string("ab"), std::string("")), "ab");
}
