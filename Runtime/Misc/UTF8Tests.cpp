// Tests of the UTF-8 and UTF-16 conversions against iconv, over every code point and over
// ill-formed, surrogate and cut-off input.
#include "Runtime/Misc/UTF8.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <iconv.h>
#include <vector>

namespace
{
// Converts with the C library's iconv; answers false when iconv refuses the input.
bool IconvConvert(const char* to, const char* from, const void* input, size_t inputSize, std::vector<unsigned char>& output)
{
    // Both encoding names come from the caller. The tests pass the LE forms, for which iconv
    // writes no byte order mark, so the result holds nothing but the converted text.
    iconv_t converter = iconv_open(to, from);
    // iconv_open reports failure as the pointer value -1 and not as null, so a null check would
    // miss it.
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    // Four bytes per input byte is more than these conversions need: UTF-8 to UTF-16 at most
    // doubles the size. The extra 16 keep the buffer non-empty for empty input.
    output.resize(inputSize * 4 + 16);
    char* in = const_cast<char*>(static_cast<const char*>(input));
    size_t inLeft = inputSize;
    char* out = reinterpret_cast<char*>(output.data());
    size_t outLeft = output.size();
    // iconv moves both pointers and counts both sizes down as it works. It answers -1 for
    // ill-formed input and also for a sequence cut off at the end, so the caller can't tell these
    // two apart.
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1))
        return false;
    // What is left in outLeft was not written, so the difference is the length of the result.
    output.resize(output.size() - outLeft);
    return true;
}

// Starts at 1, so the zero character is not covered, and leaves out the 2048 surrogates, which are
// no characters of their own. That gives 1,112,063 values.
std::vector<UTF32> AllScalarValues()
{
    std::vector<UTF32> values;
    for (UTF32 c = 1; c <= 0x10FFFF; ++c)
    {
        if (c < 0xD800 || c > 0xDFFF)
            values.push_back(c);
    }
    return values;
}

// Runs the cursor-based conversion over a whole vector. The optional `consumed` tells how many
// input bytes lie before the point where it stopped.
ConversionResult Utf8ToUtf16(const std::vector<unsigned char>& input, std::vector<UTF16>& output, ConversionFlags flags, size_t* consumed = nullptr)
{
    // A UTF-8 byte yields at most one unit (four bytes make a pair, two units), so this room can't
    // run out and targetExhausted can't hide the result under test.
    output.assign(input.size() + 2, 0);
    const UTF8* source = input.data();
    UTF16* target = output.data();
    const ConversionResult result = ConvertUTF8toUTF16(&source, input.data() + input.size(), &target, output.data() + output.size(), flags);
    // Cut to what was written, after a failure too, so the tests can check the text converted
    // before the stop.
    output.resize(target - output.data());
    if (consumed != nullptr)
        *consumed = source - input.data();
    return result;
}

ConversionResult Utf16ToUtf8(const std::vector<UTF16>& input, std::vector<unsigned char>& output, ConversionFlags flags)
{
    // A unit needs at most three bytes, and a pair needs four for its two units, so the target is
    // large enough for any input.
    output.assign(input.size() * 4 + 4, 0);
    const UTF16* source = input.data();
    UTF8* target = output.data();
    const ConversionResult result = ConvertUTF16toUTF8(&source, input.data() + input.size(), &target, output.data() + output.size(), flags);
    output.resize(target - output.data());
    return result;
}
}

TEST(UTF8, EveryCodePointAgreesWithIconv)
{
    const std::vector<UTF32> scalars = AllScalarValues();
    std::vector<unsigned char> utf8;
    std::vector<unsigned char> utf16Bytes;
    // The code points are handed over as raw memory, four bytes each, and named UTF-32LE, which
    // matches the vector's layout on a little-endian machine.
    ASSERT_TRUE(IconvConvert("UTF-8", "UTF-32LE", scalars.data(), scalars.size() * 4, utf8));
    ASSERT_TRUE(IconvConvert("UTF-16LE", "UTF-32LE", scalars.data(), scalars.size() * 4, utf16Bytes));
    std::vector<UTF16> utf16(utf16Bytes.size() / 2);
    // The bytes are UTF-16LE, so copying them straight into units gives the right values on a
    // little-endian machine.
    memcpy(utf16.data(), utf16Bytes.data(), utf16Bytes.size());

    std::vector<UTF16> ours16;
    EXPECT_EQ(Utf8ToUtf16(utf8, ours16, strictConversion), conversionOK);
    EXPECT_TRUE(ours16 == utf16);

    std::vector<unsigned char> ours8;
    EXPECT_EQ(Utf16ToUtf8(utf16, ours8, strictConversion), conversionOK);
    EXPECT_TRUE(ours8 == utf8);
}

TEST(UTF8, IllFormedSequencesStopAsIllegalLikeIconvRefusesThem)
{
    // Each overlong form spells a value that fits in fewer bytes: C1 BF gives 0x7F, which one byte
    // holds. F4 90 80 80 gives 0x110000, one past the last code point. The last two cases are cut
    // off, yet no further byte could make them valid: 0x41 is no continuation byte, and ED A0
    // already leads into the surrogates. They must count as illegal, not as exhausted.
    struct Case { const char* name; std::vector<unsigned char> bytes; } cases[] = {
        { "lone continuation byte", { 'a', 0x80 , 'b' } },
        { "overlong two bytes C0", { 0xC0, 0x80 } },
        { "overlong two bytes C1", { 0xC1, 0xBF } },
        { "overlong three bytes", { 0xE0, 0x80, 0x80 } },
        { "encoded surrogate", { 0xED, 0xA0, 0x80 } },
        { "overlong four bytes", { 0xF0, 0x80, 0x80, 0x80 } },
        { "above U+10FFFF", { 0xF4, 0x90, 0x80, 0x80 } },
        { "first byte F5", { 0xF5, 0x80, 0x80, 0x80 } },
        { "five-byte form", { 0xF8, 0x88, 0x80, 0x80, 0x80 } },
        { "missing continuation", { 0xE2, 0x41, 0x42 } },
        { "FE byte at the end", { 'a', 0xFE } },
        { "cut-off sequence already ill-formed", { 'a', 0xE2, 0x41 } },
        { "cut-off encoded surrogate", { 0xED, 0xA0 } },
    };
    for (const auto& c : cases)
    {
        std::vector<unsigned char> iconvOutput;
        EXPECT_FALSE(IconvConvert("UTF-16LE", "UTF-8", c.bytes.data(), c.bytes.size(), iconvOutput)) << c.name;
        std::vector<UTF16> output;
        // The lenient flag does not let ill-formed UTF-8 through, so both modes must give the same
        // answer.
        EXPECT_EQ(Utf8ToUtf16(c.bytes, output, lenientConversion), sourceIllegal) << c.name;
        EXPECT_EQ(Utf8ToUtf16(c.bytes, output, strictConversion), sourceIllegal) << c.name;
        UTF16 units[16];
        // Starts at a value no case could produce, so the 0 expected below proves that the wrapper
        // sets the length on failure. That holds even where a valid 'a' comes first.
        int written = 7;
        EXPECT_FALSE(ConvertUTF8toUTF16(reinterpret_cast<const char*>(c.bytes.data()), static_cast<int>(c.bytes.size()), units, written)) << c.name;
        EXPECT_EQ(written, 0) << c.name;
    }
}

TEST(UTF8, TruncatedLastSequenceConvertsWhatCameBefore)
{
    // The last three bytes begin a four-byte sequence, such as F0 9F 98 80 for U+1F600, and are
    // valid as far as they go. The source cursor must stay before them, at 2, so that a caller can
    // go on once the rest arrives.
    const std::vector<unsigned char> bytes = { 'a', 'b', 0xF0, 0x9F, 0x98 };
    std::vector<UTF16> output;
    size_t consumed = 0;
    EXPECT_EQ(Utf8ToUtf16(bytes, output, strictConversion, &consumed), sourceExhausted);
    EXPECT_EQ(consumed, 2u);
    EXPECT_EQ(output, (std::vector<UTF16>{ 'a', 'b' }));

    std::string text(bytes.begin(), bytes.end());
    dynamic_array<UTF16> units(kMemUTF16String);
    // The wrapper counts a cut-off end as success and leaves the unfinished character out.
    EXPECT_TRUE(ConvertUTF8toUTF16(text, units));
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[1], 'b');
}

TEST(UTF8, UnpairedSurrogatesFromUTF16)
{
    std::vector<unsigned char> output;
    // Strict mode stops before the lone surrogate and keeps the 'x'. Lenient mode encodes it like
    // any other three-byte value: 0xDC00 becomes ED B0 80.
    const std::vector<UTF16> loneLow = { 'x', 0xDC00, 'y' };
    EXPECT_EQ(Utf16ToUtf8(loneLow, output, strictConversion), sourceIllegal);
    EXPECT_EQ(output, (std::vector<unsigned char>{ 'x' }));
    EXPECT_EQ(Utf16ToUtf8(loneLow, output, lenientConversion), conversionOK);
    EXPECT_EQ(output, (std::vector<unsigned char>{ 'x', 0xED, 0xB0, 0x80, 'y' }));

    const std::vector<UTF16> highThenLetter = { 0xD800, 'y' };
    EXPECT_EQ(Utf16ToUtf8(highThenLetter, output, strictConversion), sourceIllegal);
    EXPECT_EQ(Utf16ToUtf8(highThenLetter, output, lenientConversion), conversionOK);
    EXPECT_EQ(output, (std::vector<unsigned char>{ 0xED, 0xA0, 0x80, 'y' }));

    // A high surrogate at the end may be completed by the next buffer.
    const std::vector<UTF16> highAtEnd = { 'z', 0xD83D };
    EXPECT_EQ(Utf16ToUtf8(highAtEnd, output, lenientConversion), sourceExhausted);
    // Even lenient mode does not write the high surrogate here, since its other half may still
    // follow.
    EXPECT_EQ(output, (std::vector<unsigned char>{ 'z' }));

    // 0x10000 + (0x3D << 10) + 0x200 is 0x1F600, which takes four bytes. Encoding each half alone
    // would give six.
    const std::vector<UTF16> pair = { 0xD83D, 0xDE00 };
    EXPECT_EQ(Utf16ToUtf8(pair, output, strictConversion), conversionOK);
    EXPECT_EQ(output, (std::vector<unsigned char>{ 0xF0, 0x9F, 0x98, 0x80 }));
}

TEST(UTF8, TargetExhaustedLeavesTheCursorsAtTheUnwrittenCharacter)
{
    // After 'a' one unit is free, but the second character needs a surrogate pair. Neither half
    // may be written, and both cursors stay where the character begins.
    const unsigned char bytes[] = { 'a', 0xF0, 0x9F, 0x98, 0x80 };
    UTF16 units[2];
    const UTF8* source = bytes;
    UTF16* target = units;
    EXPECT_EQ(ConvertUTF8toUTF16(&source, bytes + sizeof(bytes), &target, units + 2, strictConversion), targetExhausted);
    EXPECT_EQ(source, bytes + 1);
    EXPECT_EQ(target, units + 1);

    // 0x20AC takes three bytes and the target has two, so the source cursor must not move at all.
    const UTF16 wide[] = { 0x20AC };
    UTF8 out[2];
    const UTF16* wideSource = wide;
    UTF8* outTarget = out;
    EXPECT_EQ(ConvertUTF16toUTF8(&wideSource, wide + 1, &outTarget, out + 2, strictConversion), targetExhausted);
    EXPECT_EQ(wideSource, wide);
}

TEST(UTF8, WrappersSizeAndCutTheirOutput)
{
    dynamic_array<UTF16> units(kMemUTF16String);
    // Six bytes become three units: 'h', C3 A9 for 0xE9 and E2 82 AC for 0x20AC.
    ASSERT_TRUE(ConvertUTF8toUTF16(std::string("h\xC3\xA9\xE2\x82\xAC"), units));
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[1], 0xE9);
    EXPECT_EQ(units[2], 0x20AC);

    // The old content shows that the wrapper replaces the string and does not append to it.
    std::string text = "old";
    ASSERT_TRUE(ConvertUTF16toUTF8(units, text));
    EXPECT_EQ(text, "h\xC3\xA9\xE2\x82\xAC");

    ASSERT_TRUE(ConvertUTF16toUTF8(static_cast<UTF16>(0x20AC), text));
    EXPECT_EQ(text, "\xE2\x82\xAC");

    char buffer[16];
    int written = 0;
    const UTF16 raw[] = { 'o', 'k' };
    ASSERT_TRUE(ConvertUTF16toUTF8(raw, 2, buffer, written));
    EXPECT_EQ(written, 2);

    // The array still holds three units from above, so size 0 shows that a failure empties it and
    // that the valid "ok" is not kept.
    EXPECT_FALSE(ConvertUTF8toUTF16(std::string("ok\xC0\x80"), units));
    EXPECT_EQ(units.size(), 0u);
}
