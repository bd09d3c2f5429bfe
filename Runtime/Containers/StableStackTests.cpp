// The stack's elements stay in place across pushes past the room it holds in itself, and keep
// their values through pops and pushes.
#include "Runtime/Containers/StableStack.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Record
{
    int value;
    int twice;
};
}

TEST(StableStack, ElementsStayInPlaceAsTheStackGrowsPastItsOwnRoom)
{
    StableStack<Record, 4, kMemTempAllocId> stack;
    std::vector<Record*> addresses;
    for (int i = 0; i < 100; ++i)
    {
        addresses.push_back(&stack.push_back(Record{ i, 2 * i }));
        ASSERT_EQ(&stack.back(), addresses.back()) << i;
    }
    EXPECT_EQ(stack.size(), 100u);
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(addresses[(size_t)i]->value, i);
        EXPECT_EQ(addresses[(size_t)i]->twice, 2 * i);
    }
    // Popping back into the room in place and pushing again reuses the same places.
    for (int i = 99; i >= 2; --i)
        stack.pop_back();
    EXPECT_EQ(stack.back().value, 1);
    for (int i = 2; i < 40; ++i)
        EXPECT_EQ(&stack.push_back(Record{ -i, 0 }), addresses[(size_t)i]) << i;
    EXPECT_EQ(addresses[1]->value, 1);
    stack.clear();
    EXPECT_TRUE(stack.empty());
}
