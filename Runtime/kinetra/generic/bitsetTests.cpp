// The bit set and the human pose mask: where each bit lives, the bits past the set's size that
// stay 0 whatever is done or read, and the mask's stored form, pinned to hand-built bytes.
#include "Runtime/kinetra/generic/bitset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TypeTree.h"

using kinetra::HumanPoseMask;

TEST(KinetraBitset, BitIIsBitIModulo32OfWordIOver32)
{
    const struct
    {
        const char* name;
        size_t bit;
        uint32_t word0;
        uint32_t word1;
    } cases[] = {
        { "the root", kinetra::kMaskRootIndex, 0x1u, 0 },
        { "the first muscle", kinetra::kMaskDoFStartIndex, 0x2u, 0 },
        { "the last bit of word 0", 31, 0x80000000u, 0 },
        { "the first bit of word 1", 32, 0, 0x1u },
        { "the first goal", kinetra::kMaskGoalStartIndex, 0, 1u << 21 },
        { "the right hand, the last bit", kinetra::kMaskRightHand, 0, 1u << 26 },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        HumanPoseMask mask;
        mask.set(row.bit);
        EXPECT_TRUE(mask.test(row.bit));
        EXPECT_EQ(mask.word(0), row.word0);
        EXPECT_EQ(mask.word(1), row.word1);
        mask.reset(row.bit);
        EXPECT_EQ(mask, HumanPoseMask());
    }
}

TEST(KinetraBitset, BitsPastTheSizeStayZero)
{
    HumanPoseMask full;
    full.set();
    EXPECT_EQ(full.word(0), 0xFFFFFFFFu);
    EXPECT_EQ(full.word(1), 0x07FFFFFFu);
    EXPECT_EQ(full.size(), 59u);

    HumanPoseMask none;
    none.set(59);
    none.set(63);
    EXPECT_EQ(none, HumanPoseMask()) << "an index past the set changes nothing";
    EXPECT_FALSE(full.test(59));
    EXPECT_EQ(~HumanPoseMask(), full);
    EXPECT_EQ(~full, HumanPoseMask());

    HumanPoseMask hands;
    hands.set(kinetra::kMaskLeftHand);
    hands.set(kinetra::kMaskRightHand);
    HumanPoseMask root;
    root.set(kinetra::kMaskRootIndex);
    EXPECT_EQ((hands | root).word(1), 0x06000000u);
    EXPECT_EQ((hands | root).word(0), 0x1u);
    EXPECT_EQ(hands & root, HumanPoseMask());
    EXPECT_EQ((full & hands), hands);
}

// Two 32-bit words named "word0" and "word1" under the type "HumanPoseMask"; high bits in the
// data are dropped on reading.
TEST(KinetraBitset, TheHumanPoseMaskIsStoredAsTwoWords)
{
    HumanPoseMask mask;
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &mask, (int)sizeof(mask));
    proxy.Transfer(mask, "m_Mask");
    EXPECT_STREQ(tree.m_Type.c_str(), "HumanPoseMask");
    std::vector<std::string> children;
    for (TypeTree::const_iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child)
        children.push_back(std::string(child->m_Name.c_str()) + ":" + child->m_Type.c_str());
    EXPECT_EQ(children, (std::vector<std::string> { "word0:unsigned int", "word1:unsigned int" }));

    dynamic_array<uint8_t> bytes = SerializeTest::Bytes({ 0x01, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0xFC });
    HumanPoseMask read;
    ASSERT_TRUE(SerializeTest::ReadFromBytes<false>(read, bytes));
    EXPECT_TRUE(read.test(0));
    EXPECT_TRUE(read.test(31));
    EXPECT_EQ(read.word(1), 0x04000000u) << "only bit 58 of the stored high bits is a bit of the mask";
    EXPECT_TRUE(read.test(kinetra::kMaskRightHand));

    HumanPoseMask full;
    full.set();
    EXPECT_EQ(SerializeTest::ToVector(SerializeTest::WriteToBytes<false>(full)),
        (std::vector<uint8_t> { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x07 }));
}
