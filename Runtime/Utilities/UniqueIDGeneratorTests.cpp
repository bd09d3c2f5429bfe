// The unique ID generator: IDs from 1, the most recently removed handed out next, and removals of
// IDs that are not in use refused without harm to the free list.
#include "Runtime/Utilities/UniqueIDGenerator.h"

#include <gtest/gtest.h>

#include "Tests/Framework/TestLogCapture.h"

TEST(UniqueIDGenerator, HandsOutTheMostRecentlyRemovedIDFirst)
{
    UniqueIDGenerator generator;
    EXPECT_EQ(generator.AllocateID(), 1u);
    EXPECT_EQ(generator.AllocateID(), 2u);
    EXPECT_EQ(generator.AllocateID(), 3u);
    EXPECT_TRUE(generator.RemoveID(2));
    EXPECT_TRUE(generator.RemoveID(1));
    EXPECT_EQ(generator.AllocateID(), 1u);
    EXPECT_EQ(generator.AllocateID(), 2u);
    EXPECT_EQ(generator.AllocateID(), 4u);
}

TEST(UniqueIDGenerator, RefusesToRemoveAnIDNotInUse)
{
    UniqueIDGenerator generator;
    generator.AllocateID();
    generator.AllocateID();
    TestLogCapture log;
    EXPECT_FALSE(generator.RemoveID(0));
    EXPECT_FALSE(generator.RemoveID(7));
    EXPECT_TRUE(generator.RemoveID(2));
    // A second removal would put 2 on the free list twice and hand it out twice.
    EXPECT_FALSE(generator.RemoveID(2));
    EXPECT_EQ(log.Count("Unique ID 2 is not in use and cannot be removed"), 1);
    EXPECT_EQ(generator.AllocateID(), 2u);
    EXPECT_EQ(generator.AllocateID(), 3u);
    EXPECT_EQ(generator.AllocateID(), 4u);
}
