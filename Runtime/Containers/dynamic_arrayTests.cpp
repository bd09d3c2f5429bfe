/*
 * Checks dynamic_array through its public members, mostly with std::string, whose elements need
 * real construction, moves and destruction. The int and float cases cover external buffers and
 * over-aligned blocks.
 */
#include "Runtime/Containers/dynamic_array.h"

#include <gtest/gtest.h>

#include <string>

TEST(dynamic_array, KeepsOrderThroughGrowthInsertAndErase)
{
    dynamic_array<std::string> names(kMemDynamicArray);
    for (int i = 0; i < 100; ++i)
        names.push_back(std::to_string(i));
    // Gives 0, inserted, 1, 2, 3, 4 and so on, 101 elements. Erasing indices 2 to 4 then removes
    // 1, 2 and 3, which leaves 98 with 4 at index 2.
    names.insert(names.begin() + 1, "inserted");
    names.erase(names.begin() + 2, names.begin() + 5);
    ASSERT_EQ(names.size(), 98u);
    EXPECT_EQ(names[0], "0");
    EXPECT_EQ(names[1], "inserted");
    EXPECT_EQ(names[2], "4");
    EXPECT_EQ(names.back(), "99");
}

TEST(dynamic_array, PushBackOfOwnElementSurvivesGrowth)
{
    dynamic_array<std::string> values(kMemDynamicArray);
    values.push_back("first element that is long enough to live on the heap");
    // The argument refers into the array's own block, which is reallocated on the way at sizes 1,
    // 2, 4 and 8.
    for (int i = 0; i < 10; ++i)
        values.push_back(values[0]);
    for (const std::string& value : values)
        EXPECT_EQ(value, values[0]);
}

TEST(dynamic_array, ExternalBufferIsCopiedBeforeItChanges)
{
    int external[3] = { 1, 2, 3 };
    dynamic_array<int> values(kMemDynamicArray);
    values.assign_external(external, external + 3);
    EXPECT_FALSE(values.owns_data());
    EXPECT_EQ(values.data(), external);
    values.push_back(4);
    EXPECT_TRUE(values.owns_data());
    EXPECT_NE(values.data(), external);
    EXPECT_EQ(external[2], 3);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[3], 4);
    values.assign_external(external, external + 3);
    // The erase shifts elements down, so external[0] keeps its 1 only if the copy is made before
    // the shift.
    values.erase(values.begin());
    EXPECT_EQ(external[0], 1);
    EXPECT_EQ(values[0], 2);
}

TEST(dynamic_array, HonoursElementAlignment)
{
    dynamic_array<float, 64> values(kMemDynamicArray);
    // The 33rd push outgrows capacity 32, so the check covers seven blocks, of capacities 1 to 64.
    for (int i = 0; i < 33; ++i)
    {
        values.push_back((float)i);
        EXPECT_EQ((reinterpret_cast<uintptr_t>(values.data()) & 63u), 0u);
    }
}

// A caller whose index went stale (the list shrank under it) must not wrap the size around.
TEST(dynamic_array, EraseOfARangePastTheEndTakesOnlyWhatIsThere)
{
    dynamic_array<std::string> values(kMemDynamicArray);
    values.push_back("a");
    values.push_back("b");
    // Starts at index 1 and asks for 3 elements where only 1 is left, so the count is cut to 1.
    values.erase(values.begin() + 1, values.begin() + 4);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], "a");
    values.clear();
    EXPECT_EQ(values.erase(values.begin()), values.end());
    EXPECT_EQ(values.size(), 0u);
}
