/*
 * Checks the writer together with its memory sink: blocks are locked as data arrives, the array
 * grows to hold them, and completion cuts it to the writer's position. Results are compared byte
 * by byte or through positions and sizes. A zero lock count at the end shows that the blocks were
 * given back.
 */
#include "Runtime/Serialize/CachedWriter.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using namespace SerializeTest;

TEST(MemoryCacheWriter, GrowsToTheLockedBlockAndTrimsOnCompletion)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    uint8_t* start;
    uint8_t* end;
    // Locking block 3 first makes room for blocks 0 to 3, 4 * 256 = 1024 bytes.
    sink.LockCacheBlock(3, &start, &end);
    EXPECT_EQ(bytes.size(), 1024u);
    EXPECT_EQ(start, bytes.data() + 768);
    EXPECT_EQ(end, start + 256);
    sink.UnlockCacheBlock(3);
    // 700 lies before the locked block, so completion must drop that block entirely and shrink the
    // capacity too.
    EXPECT_TRUE(sink.CompleteWriting(700));
    EXPECT_EQ(bytes.size(), 700u);
    EXPECT_EQ(bytes.capacity(), 700u);
    EXPECT_EQ(sink.GetLockedBlockCount(), 0);
}

TEST(CachedWriter, WritesAcrossBlockBoundariesInOrder)
{
    // Sizes just below, at and above the 256-byte block, plus one spanning several blocks. The
    // first boundary is crossed by the 255-byte piece, which runs from 4 to 259.
    const size_t pieceSizes[] = { 1, 3, 255, 256, 257, 1000, 4, 2 };
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    CachedWriter writer;
    writer.InitWrite(sink);
    std::vector<uint8_t> expected;
    uint8_t next = 0;
    for (size_t size : pieceSizes)
    {
        std::vector<uint8_t> piece(size);
        for (uint8_t& value : piece)
            value = next++;
        writer.Write(piece.data(), piece.size());
        expected.insert(expected.end(), piece.begin(), piece.end());
        ASSERT_EQ(writer.GetPosition(), expected.size());
    }
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(ToVector(bytes), expected);
    EXPECT_EQ(sink.GetLockedBlockCount(), 0);
}

TEST(CachedWriter, AlignWritesZerosAndSetPositionOverwrites)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    CachedWriter writer;
    writer.InitWrite(sink);
    for (int i = 0; i < 254; ++i)
        writer.Write((uint8_t)0xAA);
    writer.Align4Write();
    EXPECT_EQ(writer.GetPosition(), 256u);
    writer.Align4Write();
    EXPECT_EQ(writer.GetPosition(), 256u);
    // Ends at 260. The writer then goes back to overwrite byte 10 and must return to 260, or
    // completion would cut the array to 11 bytes.
    writer.Write((uint32_t)0x01020304);
    writer.SetPosition(10);
    writer.Write((uint8_t)0x55);
    writer.SetPosition(260);
    EXPECT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(bytes.size(), 260u);
    EXPECT_EQ(bytes[10], 0x55);
    EXPECT_EQ(bytes[253], 0xAA);
    EXPECT_EQ(bytes[254], 0);
    EXPECT_EQ(bytes[255], 0);
    // The low byte of 0x01020304 comes first: values are copied in the machine's own byte order,
    // here little-endian.
    EXPECT_EQ(bytes[256], 4);
}

TEST(CachedWriter, ActiveWriterReportsItsOwnPosition)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    CachedWriter writer;
    CachedWriter::ActiveWriter active;
    writer.InitActiveWriter(active, sink);
    EXPECT_EQ(active.GetPosition(), 0u);
    // Moves the cursor by hand as a 12-byte write would. The writer itself had no InitWrite, as
    // the active position relies on none of its state.
    active.cacheCurrent += 12;
    EXPECT_EQ(active.GetPosition(), 12u);
}
