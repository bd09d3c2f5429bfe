// Tests of the cooking stream: how stores grow the buffer, values in the machine's byte order,
// reads that never pass the bytes stored, and streams over bytes handed in.
#include "Runtime/Dynamics/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(MemoryStream, StoresGrowTheBufferByAPageOrByTwiceALargerStoreAndAStoreThatFillsTheRoomGrows)
{
    const struct
    {
        const char* name;
        std::vector<NxU32> stores;
        NxU32 capacity;
    } rows[] = {
        { "a page into an empty stream", { 4096 }, 4096 },
        { "more than a page grows by twice the store", { 5000 }, 10000 },
        { "a store short of the room keeps the buffer", { 4000, 95 }, 4096 },
        { "a store that exactly fills the room grows", { 4000, 96 }, 8192 },
        { "a small store after a large one", { 5000, 4999 }, 10000 },
        { "a store that reaches the end grows by its own rule", { 5000, 5000 }, 20000 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        MemoryStream stream;
        NxU32 stored = 0;
        for (NxU32 size : row.stores)
        {
            std::vector<NxU8> bytes(size, (NxU8)(size & 0xFF));
            stream.storeBuffer(bytes.data(), size);
            stored += size;
        }
        EXPECT_EQ(stream.GetCapacity(), row.capacity);
        EXPECT_EQ(stream.GetLength(), stored);
        // What was stored before the buffer grew is still there.
        EXPECT_EQ(stream.GetData()[0], (NxU8)(row.stores[0] & 0xFF));
        EXPECT_EQ(stream.GetData()[stored - 1], (NxU8)(row.stores.back() & 0xFF));
    }
}

TEST(MemoryStream, ValuesAreStoredInTheMachinesOrderWithoutHeaderAndReadBackInTurn)
{
    MemoryStream stream;
    stream.storeByte(0xAB).storeWord(0x1234).storeDword(0x01020304u).storeFloat(1.0f).storeDouble(-2.0);
    ASSERT_EQ(stream.GetLength(), 1u + 2u + 4u + 4u + 8u);
    // Little-endian machine: the low byte first; 1.0f is 0x3F800000.
    const NxU8 expected[] = { 0xAB, 0x34, 0x12, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F };
    EXPECT_EQ(std::memcmp(stream.GetData(), expected, sizeof(expected)), 0);

    // Reading starts from the beginning, whatever was stored.
    EXPECT_EQ(stream.readByte(), 0xAB);
    EXPECT_EQ(stream.readWord(), 0x1234);
    EXPECT_EQ(stream.readDword(), 0x01020304u);
    EXPECT_EQ(stream.readFloat(), 1.0f);
    EXPECT_EQ(stream.readDouble(), -2.0);
    EXPECT_EQ(stream.getRemainingBytes(), 0u);
}

TEST(MemoryStream, AReadPastTheStoredBytesYieldsZeroAndKeepsThePosition)
{
    MemoryStream stream;
    stream.storeDword(7).storeByte(1).storeByte(2).storeByte(3);
    ASSERT_EQ(stream.readDword(), 7u);
    ASSERT_EQ(stream.getRemainingBytes(), 3u);
    // Three bytes left: the buffer behind them was never written, whatever its capacity.
    EXPECT_EQ(stream.readDword(), 0u);
    EXPECT_EQ(stream.GetReadPosition(), 4u);
    EXPECT_EQ(stream.readDouble(), 0.0);
    EXPECT_EQ(stream.readByte(), 1);
    EXPECT_EQ(stream.GetReadPosition(), 5u);

    // A count whose sum with the position wraps 32 bits copies nothing.
    NxU8 guard[4] = { 9, 9, 9, 9 };
    stream.readBuffer(guard, 0xFFFFFFFEu);
    EXPECT_EQ(guard[0], 9);
    EXPECT_EQ(stream.GetReadPosition(), 5u);
}

TEST(MemoryStream, BytesHandedInAreReadWithoutBeingOwnedAndAStoreMovesThemIntoItsOwnBuffer)
{
    NxU8 bytes[6] = { 0x04, 0x03, 0x02, 0x01, 0x66, 0x77 };
    MemoryStream stream(bytes, sizeof(bytes));
    EXPECT_EQ(stream.GetLength(), 6u);
    EXPECT_EQ(stream.readDword(), 0x01020304u);
    EXPECT_EQ(stream.readDword(), 0u);
    EXPECT_EQ(stream.readWord(), 0x7766);

    stream.storeByte(0x55);
    EXPECT_NE(stream.GetData(), bytes);
    EXPECT_EQ(stream.GetLength(), 7u);
    EXPECT_EQ(stream.GetData()[6], 0x55);
    EXPECT_EQ(stream.GetData()[0], 0x04);
    // The caller's bytes are untouched.
    EXPECT_EQ(bytes[5], 0x77);

    // An empty stream given a size owns that much room and holds nothing yet.
    MemoryStream room(nullptr, 64);
    EXPECT_EQ(room.GetCapacity(), 64u);
    EXPECT_EQ(room.GetLength(), 0u);
    EXPECT_EQ(room.readByte(), 0);
}
