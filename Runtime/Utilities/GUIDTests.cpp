// Tests of the GUID and Hash128 text forms and of GUID creation.
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"

#include <gtest/gtest.h>
#include <set>

TEST(GUID, TextFormWritesEachWordLowestDigitFirst)
{
    EXPECT_EQ(GUIDToString(KorvaGUID(1, 0, 0, 0)), "10000000000000000000000000000000");
    EXPECT_EQ(GUIDToString(KorvaGUID(0x12345678, 0, 0, 0xABCDEF01)), "87654321000000000000000010fedcba");
    char buffer[33];
    buffer[32] = '#';
    GUIDToString(KorvaGUID(16, 0, 0, 0), buffer);
    EXPECT_EQ(std::string(buffer, 32), "01000000000000000000000000000000");
    EXPECT_EQ(buffer[32], '#');
}

TEST(GUID, TextFormRoundTripsAndRejectsOtherTexts)
{
    for (int i = 0; i < 100; ++i)
    {
        KorvaGUID guid;
        ASSERT_TRUE(guid.Init());
        EXPECT_EQ(StringToGUID(GUIDToString(guid)), guid);
    }
    const std::string valid = "0123456789abcdef0123456789abcdef";
    EXPECT_TRUE(StringToGUID(valid).IsValid());
    const std::string invalid[] = { valid.substr(1), valid + "0", "0123456789Abcdef0123456789abcdef", "0123456789abcdeg0123456789abcdef", "" };
    for (const std::string& text : invalid)
        EXPECT_FALSE(StringToGUID(text).IsValid()) << text;
}

TEST(GUID, NewGUIDsAreRandomVersionFourUUIDs)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        KorvaGUID guid;
        ASSERT_TRUE(guid.Init());
        // UUID byte 6 is bits 16 to 23 of word 1, byte 8 the low byte of word 2.
        EXPECT_EQ((guid.data[1] >> 20) & 0xF, 4u);
        EXPECT_EQ((guid.data[2] >> 6) & 0x3, 2u);
        seen.insert(GUIDToString(guid));
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(GUID, StringOrderFollowsTheTextForm)
{
    EXPECT_TRUE(CompareGUIDStringLess(KorvaGUID(16, 0, 0, 0), KorvaGUID(1, 0, 0, 0)));
    EXPECT_FALSE(CompareGUIDStringLess(KorvaGUID(1, 0, 0, 0), KorvaGUID(16, 0, 0, 0)));
    EXPECT_FALSE(CompareGUIDStringLess(KorvaGUID(1, 0, 0, 0), KorvaGUID(1, 0, 0, 0)));
}

TEST(Hash128, TextFormIsBytesInOrder)
{
    Hash128 hash;
    EXPECT_EQ(Hash128ToString(hash), std::string(32, '0'));
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = static_cast<uint8_t>(i * 17);
    const std::string text = Hash128ToString(hash);
    EXPECT_EQ(text, "00112233445566778899aabbccddeeff");
    EXPECT_EQ(StringToHash128(text), hash);
    EXPECT_EQ(StringToHash128("00112233445566778899AABBCCDDEEFF"), hash);
}

TEST(Hash128, ShortAndOddTextsFillWholeBytesOnly)
{
    Hash128 expected;
    expected.bytes[0] = 0xab;
    expected.bytes[1] = 0xcd;
    EXPECT_EQ(StringToHash128("abcde"), expected);
    EXPECT_EQ(StringToHash128("a"), Hash128());
    EXPECT_EQ(StringToHash128(""), Hash128());
    Hash128 withJunk;
    withJunk.bytes[0] = 0x0f;
    EXPECT_EQ(StringToHash128("zf"), withJunk);
    const Hash128 full = StringToHash128(std::string(40, 'f'));
    EXPECT_EQ(Hash128ToString(full), std::string(32, 'f'));
}
