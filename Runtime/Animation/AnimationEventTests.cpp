// The stored event record against hand-built bytes in both byte orders, and its defaults.
#include "Runtime/Animation/AnimationEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Scripting/ObjectTransferTestUtility.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

namespace
{
// Each 4-byte word of a little-endian record, reversed.
dynamic_array<uint8_t> Swapped(const dynamic_array<uint8_t>& bytes)
{
    dynamic_array<uint8_t> swapped(bytes);
    for (size_t i = 0; i + 4 <= swapped.size(); i += 4)
        std::reverse(swapped.begin() + i, swapped.begin() + i + 4);
    return swapped;
}

// time 1.5, "Step", "ab", the reference word 12345 (an instance ID, read without a file) and 0,
// 2.0, 7, 1; strings padded to 4 bytes.
dynamic_array<uint8_t> StoredStepEvent()
{
    return SerializeTest::Bytes({ 0x00, 0x00, 0xC0, 0x3F, 0x04, 0x00, 0x00, 0x00, 'S', 't', 'e', 'p', 0x02, 0x00, 0x00, 0x00, 'a', 'b', 0x00, 0x00,
        0x39, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00 });
}

void ExpectStepEvent(const AnimationEvent& event, const char* where)
{
    EXPECT_EQ(event.time, 1.5f) << where;
    EXPECT_EQ(event.functionName, "Step") << where;
    EXPECT_EQ(event.data, "ab") << where;
    EXPECT_EQ(event.objectReferenceParameter.GetInstanceID(), 12345) << where;
    EXPECT_EQ(event.floatParameter, 2.0f) << where;
    EXPECT_EQ(event.intParameter, 7) << where;
    EXPECT_EQ(event.messageOptions, 1) << where;
    EXPECT_EQ(event.stateSender, nullptr) << where;
}
}

TEST(AnimationEvent, StoredRecordReadsAlikeInBothByteOrders)
{
    dynamic_array<uint8_t> little = StoredStepEvent();
    dynamic_array<uint8_t> big = Swapped(little);
    // The strings' bytes are no words: put them back in order in the swapped copy.
    std::copy(little.begin() + 8, little.begin() + 12, big.begin() + 8);
    std::copy(little.begin() + 16, little.begin() + 20, big.begin() + 16);

    AnimationEvent plain;
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(plain, little));
    ExpectStepEvent(plain, "file byte order");
    AnimationEvent swapped;
    ASSERT_TRUE(ObjectTransferTest::ReadObject<true>(swapped, big));
    ExpectStepEvent(swapped, "swapped");

    // Written back, the same bytes; the firing state is never stored.
    plain.stateSender = reinterpret_cast<AnimationState*>(&plain);
    EXPECT_EQ(SerializeTest::ToVector(ObjectTransferTest::WriteObject<false>(plain)), SerializeTest::ToVector(little));
    EXPECT_EQ(SerializeTest::ToVector(ObjectTransferTest::WriteObject<true>(plain)), SerializeTest::ToVector(big));
}

TEST(AnimationEvent, DefaultRecordIsEmptyAndStoresIn32Bytes)
{
    AnimationEvent event;
    EXPECT_EQ(event.time, 0.0f);
    EXPECT_TRUE(event.functionName.empty() && event.data.empty());
    EXPECT_EQ(event.objectReferenceParameter.GetInstanceID(), 0);
    EXPECT_EQ(event.floatParameter, 0.0f);
    EXPECT_EQ(event.intParameter, 0);
    EXPECT_EQ(event.messageOptions, 0);
    EXPECT_EQ(SerializeTest::ToVector(ObjectTransferTest::WriteObject<false>(event)), std::vector<uint8_t>(32, 0));
}
