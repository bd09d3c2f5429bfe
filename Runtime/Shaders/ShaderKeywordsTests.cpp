// Tests of the keyword table: the predefined numbers, case, the full table and its one
// warning, and keyword sets.
#include "Runtime/Shaders/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Serialize/SerializeTestUtility.h"

namespace
{
// Runs the keyword table through its numbering, its limit and its reset. The table is shared by
// the whole process, so the fixture resets it before and after each test; names entered by one
// test would otherwise shift the numbers the next one expects. The last test checks
// ShaderKeywordSet by itself and needs no fixture.
class ShaderKeywordsTest : public testing::Test
{
protected:
    void SetUp() override { keywords::Cleanup(); }
    void TearDown() override { keywords::Cleanup(); }
};
}

TEST_F(ShaderKeywordsTest, PredefinedKeywordsOwnTheirNumbersWhateverIsAskedFirst)
{
    EXPECT_EQ(keywords::Create("MY_OWN_KEYWORD"), 19);
    struct Case
    {
        const char* name;
        int expected;
    };
    // Row order matters, because an unknown name takes the next free number: "Spot" differs from
    // "SPOT" in case alone, yet is new and gets 20 after 19.
    const Case cases[] = {
        { "SPOT", 0 },
        { "SHADOWS_SCREEN", 7 },
        { "HDR_LIGHT_PREPASS_ON", 18 },
        { "MY_OWN_KEYWORD", 19 },
        { "Spot", 20 },
        { "SPOT", 0 },
    };
    for (const Case& row : cases)
        EXPECT_EQ(keywords::Create(row.name), row.expected) << row.name;
}

TEST_F(ShaderKeywordsTest, AFullTableAnswers64AndWarnsOnce)
{
    // 45 names take 19 to 63, which leaves no free number.
    for (int i = 19; i < 64; ++i)
        ASSERT_EQ(keywords::Create(("KEYWORD_" + std::to_string(i)).c_str()), i);
    SerializeTest::LogCapture log;
    EXPECT_EQ(keywords::Create("ONE_TOO_MANY"), 64);
    EXPECT_EQ(keywords::Create("ONE_TOO_MANY"), 64);
    EXPECT_EQ(keywords::Create("ANOTHER_TOO_MANY"), 64);
    EXPECT_EQ(keywords::Create("KEYWORD_63"), 63);
    EXPECT_EQ(log.Count("shader keywords exceeded"), 1);

    ShaderKeywordSet set;
    set.Enable(5);
    // Without the range test, 64 would shift a 64-bit value by its full width, which C++ leaves
    // undefined.
    set.Enable(64);
    set.Disable(64);
    EXPECT_EQ(set.GetMask(), (uint64_t)1 << 5);
    EXPECT_FALSE(set.IsEnabled(64));
}

TEST_F(ShaderKeywordsTest, CleanupRebuildsThePredefinedTable)
{
    EXPECT_EQ(keywords::Create("FIRST_CUSTOM"), 19);
    keywords::Cleanup();
    // 19 is handed out again, so a number or mask kept across Cleanup can come to mean another
    // keyword.
    EXPECT_EQ(keywords::Create("SECOND_CUSTOM"), 19);
    EXPECT_EQ(keywords::Create("LIGHTMAP_ON"), 13);
}

TEST(ShaderKeywordSet, BitsAndOrdering)
{
    ShaderKeywordSet a;
    a.Enable(0);
    a.Enable(63);
    EXPECT_TRUE(a.IsEnabled(63));
    EXPECT_EQ(a.GetMask(), 0x8000000000000001ull);
    a.Disable(0);
    ShaderKeywordSet b;
    b.Enable(1);
    // Unsigned order: the set with bit 63 sorts after the one with bit 1.
    EXPECT_TRUE(CompareKeywordSets()(b, a));
    EXPECT_FALSE(CompareKeywordSets()(a, b));
    a.Reset();
    EXPECT_EQ(a, ShaderKeywordSet());
}
