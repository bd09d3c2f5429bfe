// Tests of the view ID's wire encoding and text form and of the batch allocator's hand-out,
// reserve and ownership rules.
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/NetworkViewIDAllocator.h"

#include "Runtime/Network/BitStreamTestSupport.h"
#include "Tests/Framework/TestLogCapture.h"

#include <gtest/gtest.h>
#include <string>

// The leading 01 selects the short allocated form; the 14 zeros after it are the ID.
TEST(NetworkViewID, UnassignedWritesShortAllocatedFormOfZero)
{
    UDPTransport::BitStream stream;
    ASSERT_TRUE(NetworkViewID::GetUnassignedViewID().Write(stream));
    EXPECT_EQ("0100000000000000", StreamBits(stream));
}

TEST(NetworkViewID, EncodesEachFormWithItsBitsAndReadsItBack)
{
    struct Case { const char* name; NetworkViewID id; const char* bits; };
    // The adjacent literals split the expected bits into form bits, prefix and ID, with a further
    // split where a field crosses a byte. A field's low byte comes first, and its last partial
    // byte contributes only its low bits.
    const Case cases[] = {
        // 0, 0, prefix 15 in 4 bits, 1023 in 10 bits
        { "short scene at its limits", Scene(1023, 15), "0011111111111111" },
        // 1, 0, 0, prefix 0 in 15 bits, 1024 in 14 bits (low byte 00, then low 6 bits of 04)
        { "scene ID past 10 bits", Scene(1024, 0), "100" "000000000000000" "00000000000100" },
        // prefix 16: low byte 0x10 then 7 zero bits; ID 5: low byte 0x05 then 6 zero bits
        { "prefix past 4 bits", Scene(5, 16), "100" "00010000" "0000000" "00000101" "000000" },
        { "short allocated at its limit", Allocated(16383), "01" "11111111" "111111" },
        // 16384 = 0x4000: low byte 00, 40, then zero third byte and five zero bits of the fourth
        { "allocated past 14 bits", Allocated(16384), "101" "00000000" "01000000" "00000000" "00000" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UDPTransport::BitStream stream;
        ASSERT_TRUE(c.id.Write(stream));
        EXPECT_EQ(std::string(c.bits), StreamBits(stream));
        NetworkViewID read;
        // A stale value in the target shows that Read replaces what was there rather than adding
        // to it.
        read.m_ID = 99;
        ASSERT_TRUE(read.Read(stream));
        EXPECT_EQ(c.id, read);
        // Nothing may be left over: a reader that consumed fewer bits than were written would
        // misplace whatever follows the ID in a message.
        EXPECT_EQ(0u, stream.GetNumberOfUnreadBits());
    }
}

TEST(NetworkViewID, WriteRefusesIDsBeyondTheEncoding)
{
    TestLogCapture log;
    // Each value is one past a long-form limit: scene ID 16383, prefix 32767 and allocated ID
    // 536870911. The limits themselves are written successfully at the end of the test.
    const NetworkViewID tooLarge[] = { Scene(16384, 0), Scene(1, 32768), Allocated(536870912) };
    for (const NetworkViewID& id : tooLarge)
    {
        UDPTransport::BitStream stream;
        EXPECT_FALSE(id.Write(stream)) << id.ToString();
        EXPECT_EQ(0u, stream.GetNumberOfBitsUsed());
    }
    UDPTransport::BitStream stream;
    EXPECT_TRUE(Allocated(536870911).Write(stream));
    EXPECT_TRUE(Scene(16383, 32767).Write(stream));
}

TEST(NetworkViewID, ReadFailsForLackOfBitsAndLeavesUnassigned)
{
    struct Case { const char* name; std::string bits; };
    // The first case fails the opening 16-bit check. The other two pass it and fail the second
    // one, which wants 30 more bits for the long form and 62 for the 64-bit form.
    const Case cases[] = {
        { "15 bits", "010000000000001" },
        { "long form cut short", "1010000000000000" "0000000000000" },
        { "64-bit form cut short", "1100000000000000" "00000000000000000000000000000000" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UDPTransport::BitStream stream;
        WriteBitText(stream, c.bits);
        // Starting from a non-zero ID and prefix proves that a failed read clears the fields.
        NetworkViewID id = Scene(3, 4);
        EXPECT_FALSE(id.Read(stream));
        EXPECT_EQ(NetworkViewID::GetUnassignedViewID(), id);
    }
}

TEST(NetworkViewID, SixtyFourBitFormYieldsIDZeroOfItsKind)
{
    UDPTransport::BitStream stream;
    // The three leading ones mean long, 64-bit and allocated. The payload is all ones too, so an
    // ID taken from it would not compare equal to zero. Read stops after the three form bits,
    // hence 61 unread.
    const std::string bits = "111" + std::string(61, '1');
    WriteBitText(stream, bits);
    NetworkViewID id;
    ASSERT_TRUE(id.Read(stream));
    EXPECT_EQ(Allocated(0), id);
    EXPECT_EQ(61u, stream.GetNumberOfUnreadBits());
}

TEST(NetworkViewID, ToStringFormatsUnsignedFields)
{
    EXPECT_EQ("SceneID: 7 Level Prefix: 2", Scene(7, 2).ToString());
    EXPECT_EQ("AllocatedID: 51", Allocated(51).ToString());
    EXPECT_EQ("AllocatedID: 0", NetworkViewID::GetUnassignedViewID().ToString());
    // The largest 32-bit values would print as -1 if the format treated them as signed.
    EXPECT_EQ("SceneID: 4294967295 Level Prefix: 4294967295", Scene(0xFFFFFFFFu, 0xFFFFFFFFu).ToString());
    EXPECT_EQ("AllocatedID: 4294967295", Allocated(0xFFFFFFFFu).ToString());
}

TEST(NetworkViewID, OrdersByIDThenPrefixThenType)
{
    // The ID decides first, so 1 sorts before 2 despite the larger prefix and type. With equal IDs
    // the prefix decides, and with equal prefixes an allocated ID (type 0) precedes a scene ID
    // (type 1).
    EXPECT_LT(Scene(1, 9), Allocated(2));
    EXPECT_LT(Scene(2, 1), Scene(2, 3));
    EXPECT_LT(Allocated(2), Scene(2, 0));
    EXPECT_NE(Allocated(2), Scene(2, 0));
}

// Batch 0 gives 49 IDs, 1 to 49, and batch 1 gives 50 to 99. The call after those 99 finds nothing
// left and returns the unassigned ID.
TEST(NetworkViewIDAllocator, ServerHandsOutOneToFortyNineThenFiftyOn)
{
    NetworkViewIDAllocator allocator;
    ASSERT_TRUE(allocator.Clear(50, 100, 0, -1));
    allocator.FeedAvailableBatchOnServer(allocator.AllocateBatch(0));
    allocator.FeedAvailableBatchOnServer(allocator.AllocateBatch(0));
    for (uint32_t expected = 1; expected < 100; ++expected)
        ASSERT_EQ(Allocated(expected), allocator.AllocateViewID());
    EXPECT_EQ(NetworkViewID::GetUnassignedViewID(), allocator.AllocateViewID());
}

TEST(NetworkViewIDAllocator, RequestsEnoughBatchesToRefillTheReserve)
{
    NetworkViewIDAllocator allocator;
    ASSERT_TRUE(allocator.Clear(50, 100, 0, 1));
    // Nothing is available yet, so the full reserve of 100 takes two batches of 50.
    EXPECT_EQ(2, allocator.ShouldRequestMoreBatches());

    allocator.FeedAvailableBatchOnClient(4);
    for (int i = 0; i < 20; ++i)
        allocator.AllocateViewID();
    allocator.AddRequestedBatches(1); // 30 left + 50 requested = 80
    EXPECT_EQ(1, allocator.ShouldRequestMoreBatches());
    // 30 left and two requested batches make 130, which is above the minimum of 100, so no more
    // are wanted.
    allocator.AddRequestedBatches(1);
    EXPECT_EQ(0, allocator.ShouldRequestMoreBatches());
}

// Batch 3 covers IDs 150 to 199 and batch 7 covers 350 to 399, so 160 and 399 are this client's.
// ID 200 falls in batch 4, which it never received. Scene ID 160 goes to the server although the
// number alone would fall in batch 3.
TEST(NetworkViewIDAllocator, ClientOwnsItsBatchesAndTheServerTheRest)
{
    NetworkViewIDAllocator allocator;
    ASSERT_TRUE(allocator.Clear(50, 100, 0, 3));
    allocator.FeedAvailableBatchOnClient(3);
    allocator.FeedAvailableBatchOnClient(7);
    EXPECT_EQ(3, allocator.FindOwner(Allocated(160)));
    EXPECT_EQ(3, allocator.FindOwner(Allocated(399)));
    EXPECT_EQ(0, allocator.FindOwner(Allocated(200)));
    EXPECT_EQ(0, allocator.FindOwner(Scene(160, 0)));
    // A client's batch 0 is not trimmed: ID 0 comes out first.
    EXPECT_EQ(Allocated(150), allocator.AllocateViewID());
}

// Batches 0, 1 and 2 go to players 0, 2 and 5. IDs 99 and 149 are the last of batches 1 and 2,
// while 150 opens batch 3, which lies past the end of the table. No batch was fed as received, so
// lookups use that table.
TEST(NetworkViewIDAllocator, ServerOwnerOfAnUnhandedBatchIsMinusOne)
{
    NetworkViewIDAllocator allocator;
    ASSERT_TRUE(allocator.Clear(50, 100, 0, -1));
    allocator.AllocateBatch(0);
    allocator.AllocateBatch(2);
    allocator.AllocateBatch(5);
    EXPECT_EQ(2, allocator.FindOwner(Allocated(99)));
    EXPECT_EQ(5, allocator.FindOwner(Allocated(149)));
    EXPECT_EQ(-1, allocator.FindOwner(Allocated(150)));
    EXPECT_EQ(0, allocator.FindOwner(Scene(150, 1)));
}

TEST(NetworkViewIDAllocator, ClearRefusesBatchSizeZeroAndKeepsItsSize)
{
    TestLogCapture log;
    NetworkViewIDAllocator allocator;
    EXPECT_FALSE(allocator.Clear(0, 100, 0, -1));
    EXPECT_EQ(50u, allocator.GetBatchSize());
    EXPECT_TRUE(log.Contains("batch size of 0"));
    // The lookup divides by the retained size of 50, giving batch 246. The owner table is empty,
    // so the answer is -1.
    EXPECT_EQ(-1, allocator.FindOwner(Allocated(12345)));
}
