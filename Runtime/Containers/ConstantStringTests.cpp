// Tests of constant strings: table entries, shared counted copies, the holder limit and threads.
#include "Runtime/Containers/ConstantString.h"

#include "Runtime/Containers/ConstantStringManager.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
class ConstantStringTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A manager that already exists is used and left alone; TearDown destroys only one that
        // SetUp made.
        m_OwnsManager = GetConstantStringManagerPtr() == nullptr;
        if (m_OwnsManager)
            ConstantStringManager::StaticInitialize();
    }
    void TearDown() override
    {
        if (m_OwnsManager)
            ConstantStringManager::StaticCleanup();
    }

    static int RefCount(const ConstantString& text)
    {
        // Valid only for a heap copy, whose header ends where its characters begin. A table entry
        // has no header there.
        return GetRefCount(*reinterpret_cast<const AllocatedStringHeader*>(text.c_str() - sizeof(AllocatedStringHeader)));
    }

    bool m_OwnsManager = false;
};
}

TEST_F(ConstantStringTest, CommonStringsPointIntoTheTable)
{
    ConstantString text("TextMesh", kMemString);
    EXPECT_FALSE(text.owns_string());
    // Compares addresses, not contents: the string must point at the entry itself.
    EXPECT_EQ(text.c_str(), GetConstantStringManagerPtr()->GetConstantString("TextMesh"));

    ConstantString empty("", kMemString);
    EXPECT_FALSE(empty.owns_string());
    EXPECT_EQ(empty.c_str(), GetConstantStringManagerPtr()->GetEmptyString());

    ConstantString created;
    created.create_empty();
    EXPECT_EQ(created.c_str(), GetConstantStringManagerPtr()->GetEmptyString());
    EXPECT_EQ(GetConstantStringManagerPtr()->GetConstantString("Missing"), nullptr);
}

TEST_F(ConstantStringTest, OtherTextsShareOneCountedCopy)
{
    ConstantString name("Player Ship", kMemBaseObject);
    ASSERT_TRUE(name.owns_string());
    EXPECT_EQ(RefCount(name), 1);
    // The 4 is the header's size, one 32-bit word.
    EXPECT_EQ(GetLabel(*reinterpret_cast<const AllocatedStringHeader*>(name.c_str() - 4)).label, kMemBaseObjectId);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(name.c_str() - 4) % 16, 0u);
    {
        ConstantString copy(name);
        ConstantString assigned;
        assigned = copy;
        EXPECT_EQ(copy.c_str(), name.c_str());
        EXPECT_EQ(assigned.c_str(), name.c_str());
        // The holders are name, copy and assigned; the last two release theirs at the end of the
        // block, which brings the count back to 1.
        EXPECT_EQ(RefCount(name), 3);
    }
    EXPECT_EQ(RefCount(name), 1);
    EXPECT_TRUE(name == "Player Ship");
    name.cleanup();
    EXPECT_STREQ(name.c_str(), "");
}

TEST_F(ConstantStringTest, AssigningToItselfOrFromItsOwnTextKeepsIt)
{
    ConstantString name("Self", kMemString);
    const ConstantString& alias = name;
    // Both sides hold the same word, so assign returns at once and neither releases nor counts.
    name = alias;
    EXPECT_EQ(RefCount(name), 1);
    EXPECT_TRUE(name == "Self");

    // The source text lies in the very block being replaced, so this works only because the new
    // copy is made before the old one is released.
    name.assign(name.c_str(), kMemString);
    EXPECT_TRUE(name == "Self");
    EXPECT_EQ(RefCount(name), 1);
}

TEST_F(ConstantStringTest, ACopyPastTheCountLimitGetsItsOwnBlock)
{
    ConstantString original("Many holders", kMemString);
    // 65534 holders and the original make 65535, the most that 16 bits can count.
    std::vector<ConstantString> holders(ConstantString::kMaxRefCount - 1);
    for (ConstantString& holder : holders)
        holder = original;
    EXPECT_EQ(RefCount(original), ConstantString::kMaxRefCount);

    // Finds the count at its limit, so it gets a block of its own with one holder and leaves the
    // full count unchanged.
    ConstantString extra(original);
    EXPECT_NE(extra.c_str(), original.c_str());
    EXPECT_TRUE(extra == "Many holders");
    EXPECT_EQ(RefCount(original), ConstantString::kMaxRefCount);
    EXPECT_EQ(RefCount(extra), 1);

    // Drops all 65535 holders, which frees the first block; extra must still read correctly from
    // its own.
    holders.clear();
    original.cleanup();
    EXPECT_TRUE(extra == "Many holders");
}

TEST_F(ConstantStringTest, CopiesAreSharedAndReleasedFromManyThreads)
{
    ConstantString shared("Threaded", kMemString);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 10000; ++i)
            {
                // Each round adds two holders and drops both at its end. The outer string keeps
                // its own throughout, so the count stays between 1 and 9 with four threads and the
                // block is never freed here.
                ConstantString copy(shared);
                ConstantString second;
                second = copy;
            }
        });
    }
    // The count is settled only once all threads have ended; before that their temporary copies
    // would be included.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(RefCount(shared), 1);
}

TEST_F(ConstantStringTest, TableEntriesCanBeAdded)
{
    // A separate table beside the global one, already holding the constructor's two entries.
    ConstantStringManager manager;
    const char* names[] = { "Main Camera", "Directional Light" };
    manager.AddConstantStrings(names, 2);
    ASSERT_NE(manager.GetConstantString("Main Camera"), nullptr);
    // The address differs from the array's because the table stores a copy.
    EXPECT_NE(manager.GetConstantString("Main Camera"), names[0]);
    EXPECT_STREQ(manager.GetEmptyString(), "");
    EXPECT_NE(manager.GetConstantString("TextMesh"), nullptr);
}
