/*
 * Checks block-wise reading against sources whose bytes are known in advance, comparing the values
 * read, the position reached, the messages logged and the locks still held. The reader tests
 * follow one order: InitRead sets the source and range, then come moves and reads, and End
 * releases the block before the lock count is compared with zero. Failures are sticky in a reader,
 * so tests that provoke one look at the log and the error flag afterwards. The last tests call the
 * block sources and ReadFileCache directly.
 */
#include "Runtime/Serialize/CachedReader.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using namespace SerializeTest;

namespace
{
// A block source over a byte pattern that records how its bytes were handed out.
class RecordingSource : public CacheReaderBase
{
public:
    RecordingSource(size_t length, size_t blockSize) : m_Bytes(length), m_BlockSize(blockSize)
    {
        // The i / 256 term keeps 256-byte blocks apart: i * 7 alone repeats after 256 bytes, but
        // with it byte 0 is 0 and byte 256 is 1. A read from the wrong block therefore shows up as
        // a wrong value.
        for (size_t i = 0; i < length; ++i)
            m_Bytes[i] = (uint8_t)(i * 7 + i / 256);
    }

    // Copies without clamping, so the whole range must lie inside the pattern.
    void DirectRead(uint8_t* destination, size_t position, size_t size) override
    {
        directReads.push_back({ position, size });
        memcpy(destination, m_Bytes.data() + position, size);
    }
    // Hands out pointers into the pattern itself, with the end cut to the bytes that exist. With
    // 1000 bytes in blocks of 256, block 3 starts at 768 and holds 232 bytes; block 4 gives two
    // null pointers but still counts as locked.
    void LockCacheBlock(int block, uint8_t** startPos, uint8_t** endPos) override
    {
        ++lockedNow;
        lockedBlocks.push_back(block);
        const size_t begin = (size_t)block * m_BlockSize;
        // The comparison comes first because the unsigned subtraction would wrap for a block that
        // starts past the end.
        const size_t valid = begin < m_Bytes.size() ? std::min(m_BlockSize, m_Bytes.size() - begin) : 0;
        *startPos = valid > 0 ? m_Bytes.data() + begin : nullptr;
        *endPos = valid > 0 ? *startPos + valid : nullptr;
    }
    void UnlockCacheBlock(int) override { --lockedNow; }
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "/data/level0"; }
    size_t GetFileLength() const override { return m_Bytes.size(); }

    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

    struct Range
    {
        size_t position;
        size_t size;
        // Lets EXPECT_EQ compare whole vectors of ranges.
        bool operator==(const Range&) const = default;
    };
    std::vector<Range> directReads;
    std::vector<int> lockedBlocks;
    // Locks minus unlocks; 0 after End means that no block is left held.
    int lockedNow = 0;

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_BlockSize;
};

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t position, size_t size)
{
    return std::vector<uint8_t>(bytes.begin() + position, bytes.begin() + position + size);
}
}

// Starting at 100 puts the read off a block boundary at both ends, so it has a head, one whole
// block and a tail. Just the whole block, 7168 to 14335, may reach DirectRead.
TEST(CachedReader, LargeReadBypassesTheCacheForWholeBlocks)
{
    RecordingSource source(30000, 7168);
    CachedReader reader;
    reader.InitRead(source, 0, source.GetFileLength());
    reader.SetPosition(100);
    std::vector<uint8_t> read(20000);
    reader.Read(read.data(), read.size());
    // 7068 bytes up to the first boundary and 5764 after the direct block come through the cache.
    EXPECT_EQ(source.directReads, (std::vector<RecordingSource::Range> { { 7168, 7168 } }));
    EXPECT_EQ(read, Slice(source.Bytes(), 100, 20000));
    EXPECT_EQ(reader.GetPosition(), 20100u);
    reader.End();
    EXPECT_EQ(source.lockedNow, 0);
}

TEST(CachedReader, ValuesStraddlingBlockBoundariesReadWhole)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (int i = 0; i < 2000; ++i)
        bytes.push_back((uint8_t)i);
    MemoryCacheReader source(bytes);
    // The blocks are 256 bytes, so the start decides how an 8-byte value is split. From 0 no value
    // straddles a boundary; from 1 the value at 249 splits 7 + 1, from 253 the first splits 3 + 5,
    // and from 255 it splits 1 + 7.
    for (size_t start : { 0u, 1u, 253u, 255u })
    {
        SCOPED_TRACE(start);
        CachedReader reader;
        reader.InitRead(source, start, bytes.size() - start);
        // Stops before a tail shorter than 8 bytes, so the range end is not crossed: from 1, 249
        // values are read and 7 bytes are left.
        for (size_t position = start; position + 8 <= bytes.size(); position += 8)
        {
            uint64_t value = 0;
            reader.Read(value);
            uint64_t expected;
            memcpy(&expected, bytes.data() + position, 8);
            ASSERT_EQ(value, expected) << "at " << position;
        }
        reader.End();
        EXPECT_EQ(source.GetLockedBlockCount(), 0);
    }
}

TEST(CachedReader, ReadEndingAtTheRangeEndSucceedsAndOneByteMoreYieldsZeros)
{
    RecordingSource source(1024, 256);
    CachedReader reader;
    // The range is [100, 400): 156 bytes come from block 0 and 144 from block 1, and the read ends
    // exactly on the bound.
    reader.InitRead(source, 100, 300);
    std::vector<uint8_t> read(300);
    {
        LogCapture log;
        reader.Read(read.data(), read.size());
        EXPECT_EQ(log.Count("corrupted"), 0);
    }
    EXPECT_EQ(read, Slice(source.Bytes(), 100, 300));
    EXPECT_FALSE(reader.HasError());

    // Byte 399 is the last one in range, so a two-byte read ends at 401. The result is 0 as a
    // whole: the one byte that was in range is not delivered either.
    reader.SetPosition(399);
    uint16_t pastEnd = 0xFFFF;
    {
        LogCapture log;
        reader.Read(pastEnd);
        EXPECT_EQ(log.Count("The file '/data/level0' is corrupted! Remove it and launch korva again!\n[Position out of bounds! 401 > 400]"), 1);
        EXPECT_EQ(log.Count("corrupted"), 1);
    }
    EXPECT_EQ(pastEnd, 0);
    EXPECT_TRUE(reader.HasError());

    // Reported once: later reads out of bounds log nothing and still give zeros.
    uint32_t again = 0xFFFFFFFF;
    {
        LogCapture log;
        reader.SetPosition(1000);
        reader.Read(again);
        EXPECT_EQ(log.Count("corrupted"), 0);
    }
    EXPECT_EQ(again, 0u);
}

// Calls the check directly, without reading. The file length, range end and range start are tested
// independently, so one call can log more than one message, and the total count below rules out
// extra ones.
TEST(CachedReader, EachBoundIsCheckedInOneCall)
{
    const struct
    {
        const char* name;
        size_t rangeStart;
        size_t rangeSize;
        size_t position;
        size_t size;
        // The number on the left is the end of the read, also in the check against the range
        // start: 150 + 4 = 154 is compared with 200.
        std::vector<std::string> messages;
    } cases[] = {
        { "past the range end", 0, 100, 96, 8, { "104 > 100" } },
        { "past the file and the range", 0, 600, 510, 100, { "610 > 512", "610 > 600" } },
        { "before the range start", 200, 100, 150, 4, { "154 < 200" } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        RecordingSource source(512, 256);
        CachedReader reader;
        reader.InitRead(source, row.rangeStart, row.rangeSize);
        LogCapture log;
        reader.OutOfBoundsError(row.position, row.size);
        for (const std::string& message : row.messages)
            EXPECT_EQ(log.Count("[Position out of bounds! " + message + "]"), 1) << message;
        EXPECT_EQ(log.Count("corrupted"), (int)row.messages.size());
        EXPECT_TRUE(reader.HasError());
    }
}

TEST(CachedReader, SkipAlignAndEndReportThePosition)
{
    RecordingSource source(1024, 256);
    CachedReader reader;
    reader.InitRead(source, 0, 1024);
    uint8_t byte;
    reader.Read(byte);
    // Position 1 is rounded up to 4; the second call finds it already aligned and must not move
    // it.
    reader.Align4Read();
    EXPECT_EQ(reader.GetPosition(), 4u);
    reader.Align4Read();
    EXPECT_EQ(reader.GetPosition(), 4u);
    // Goes from block 0 over block 1 into block 2, which starts at 512.
    reader.Skip(600);
    EXPECT_EQ(reader.GetPosition(), 604u);
    uint32_t value;
    reader.Read(value);
    uint32_t expected;
    memcpy(&expected, source.Bytes().data() + 604, 4);
    EXPECT_EQ(value, expected);
    EXPECT_EQ(reader.End(), 608u);
    EXPECT_EQ(source.lockedNow, 0);
}

TEST(CachedReader, BlockEndIsLimitedToTheRangeAfterEveryBlockChange)
{
    // The range ends inside block 1; reaching that block through SetPosition must not let a
    // read run past the range end unnoticed.
    RecordingSource source(1024, 256);
    CachedReader reader;
    reader.InitRead(source, 0, 300);
    // Block 1 holds bytes up to 511 in the source, so nothing but the range limit can stop the
    // second read, which would end at 304.
    reader.SetPosition(296);
    uint32_t last;
    reader.Read(last);
    EXPECT_FALSE(reader.HasError());
    LogCapture log;
    uint32_t past = 0xFFFFFFFF;
    reader.Read(past);
    EXPECT_EQ(log.Count("304 > 300"), 1);
    EXPECT_EQ(past, 0u);
}

TEST(CachedReader, StoredCountsAreCheckedAgainstTheBytesLeft)
{
    RecordingSource source(1024, 256);
    CachedReader reader;
    reader.InitRead(source, 0, 100);
    reader.Skip(20);
    // After the skip 80 bytes are left: 20 elements of 4 bytes fill them exactly, while 21 would
    // need 84.
    EXPECT_TRUE(reader.CheckStoredCount(20, 4));
    EXPECT_TRUE(reader.CheckStoredCount(0, 4));
    LogCapture log;
    EXPECT_FALSE(reader.CheckStoredCount(21, 4));
    EXPECT_EQ(log.Count("[Stored count out of bounds! 21 elements of at least 4 bytes, 80 bytes left]"), 1);
    // One byte would fit, but the earlier failure is sticky: the answer stays false and nothing
    // more is logged.
    EXPECT_FALSE(reader.CheckStoredCount(1, 1));
    EXPECT_EQ(log.Count("corrupted"), 1);
}

TEST(CachedReader, ResourceImageDataNeedsAnActiveImage)
{
    RecordingSource source(64, 256);
    CachedReader reader;
    reader.InitRead(source, 0, 64);
    {
        LogCapture log;
        EXPECT_EQ(reader.FetchResourceImageData(0, 4), nullptr);
        EXPECT_EQ(log.Count("Resource image for '/data/level0' couldn't be loaded!"), 1);
    }
    // An index alone is not enough: InitResourceImages was not called, so the group has no image
    // to fetch from and the result is again null with one message.
    reader.SetActiveResourceImage(kGPUResourceImage);
    {
        LogCapture log;
        EXPECT_EQ(reader.FetchResourceImageData(0, 4), nullptr);
        EXPECT_EQ(log.Count("couldn't be loaded!"), 1);
    }
}

TEST(MemoryCacherReadBlocks, ReadsAcrossItsMemoryBlocks)
{
    const size_t kBlockSize = 64;
    std::vector<std::vector<uint8_t> > storage(4, std::vector<uint8_t>(kBlockSize));
    std::vector<uint8_t*> blocks;
    for (size_t block = 0; block < storage.size(); ++block)
    {
        // The values run on from block to block, so byte i of the source is simply i; the 256
        // bytes of storage just fit in a uint8_t.
        std::iota(storage[block].begin(), storage[block].end(), (uint8_t)(block * kBlockSize));
        blocks.push_back(storage[block].data());
    }
    // 202 bytes: the fourth block has 64 bytes of storage, but 10 of them belong to the source.
    const size_t length = 3 * kBlockSize + 10;
    MemoryCacherReadBlocks source(blocks.data(), length, kBlockSize);
    EXPECT_EQ(source.GetAddressOfMemory(), storage[0].data());

    CachedReader reader;
    reader.InitRead(source, 0, length);
    reader.SetPosition(5);
    std::vector<uint8_t> read(length - 5);
    reader.Read(read.data(), read.size());
    for (size_t i = 0; i < read.size(); ++i)
        ASSERT_EQ(read[i], (uint8_t)(i + 5)) << i;
    EXPECT_EQ(reader.End(), length);

    // The fill value shows that the zeros past the end are written, not left over. Of the 100
    // bytes asked for at 150, 202 - 150 = 52 exist.
    std::vector<uint8_t> direct(100, 0xEE);
    source.DirectRead(direct.data(), 150, 100);
    for (size_t i = 0; i < 52; ++i)
        ASSERT_EQ(direct[i], (uint8_t)(150 + i));
    // The 48 bytes past the source's end read as zeros.
    for (size_t i = 52; i < 100; ++i)
        ASSERT_EQ(direct[i], 0);
}

TEST(ReadFileCache, CopiesARangeThroughTheBlocks)
{
    RecordingSource source(1000, 256);
    std::vector<uint8_t> read(600);
    ReadFileCache(source, read.data(), 200, read.size());
    EXPECT_EQ(read, Slice(source.Bytes(), 200, 600));
    // Bytes 200 to 799 take 56 from block 0, 256 each from blocks 1 and 2, and 32 from block 3,
    // locked in ascending order.
    EXPECT_EQ(source.lockedBlocks, (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ(source.lockedNow, 0);
    source.lockedBlocks.clear();
    // An empty range must not lock a block, not even the one its position falls in.
    ReadFileCache(source, read.data(), 200, 0);
    EXPECT_TRUE(source.lockedBlocks.empty());
}

TEST(MemoryCacheReader, HandsOutBlocksOfTheArray)
{
    dynamic_array<uint8_t> bytes(600, (uint8_t)1, kMemTempAlloc);
    MemoryCacheReader source(bytes);
    uint8_t* start;
    uint8_t* end;
    // Block 2 starts at 2 * 256 = 512 and is cut to the 88 bytes left. Block 3 would start at 768,
    // past the array, so its start is null, yet the lock is counted.
    source.LockCacheBlock(2, &start, &end);
    EXPECT_EQ(start, bytes.data() + 512);
    EXPECT_EQ(end, bytes.data() + 600);
    source.LockCacheBlock(3, &start, &end);
    EXPECT_EQ(start, nullptr);
    EXPECT_EQ(source.GetLockedBlockCount(), 2);
    EXPECT_EQ(source.GetPathName(), "MemoryStream");
}
