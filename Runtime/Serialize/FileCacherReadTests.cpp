/*
 * Exercises the block cache against a real temporary file of three full blocks and a short tail,
 * which the fixture writes before each test and removes after it. The tests compare what comes
 * back, through a CachedReader, a locked block or a direct read, with the bytes kept in memory.
 * They also check which blocks stay cached under locking, that a missing file or a pipe is logged
 * and refused, and that bytes lost by truncation read as zeros.
 */
#include "Runtime/Serialize/FileCacherRead.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using namespace SerializeTest;

namespace
{
class FileCacherReadFile : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process ID keeps test processes running at the same time from sharing a file.
        m_Path = testing::TempDir() + "korva_file_cacher_test_" + std::to_string(getpid()) + ".bin";
        // 3172 bytes: blocks 0 to 2 are full and block 3 holds 100.
        m_Bytes.resize(3 * kBlock + 100);
        // Mixing in the higher byte makes the blocks differ. With i alone the pattern would repeat
        // every 256 bytes, and a read from the wrong block would still compare equal.
        for (size_t i = 0; i < m_Bytes.size(); ++i)
            m_Bytes[i] = (uint8_t)(i ^ (i >> 8));
        FILE* file = fopen(m_Path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(m_Bytes.data(), 1, m_Bytes.size(), file);
        fclose(file);
    }
    void TearDown() override { remove(m_Path.c_str()); }

    static constexpr size_t kBlock = 1024;
    std::string m_Path;
    std::vector<uint8_t> m_Bytes;
};
}

TEST_F(FileCacherReadFile, ReadsTheFileThroughItsBlocks)
{
    FileCacherRead source(m_Path, kBlock, 2);
    ASSERT_TRUE(source.IsOpen());
    EXPECT_EQ(source.GetFileLength(), m_Bytes.size());
    EXPECT_EQ(source.GetPathName(), m_Path);

    CachedReader reader;
    // Starting at 10 and reading 333 bytes at a time makes some reads cross a block boundary: the
    // fourth covers 1009 to 1341 and so spans blocks 0 and 1.
    reader.InitRead(source, 10, m_Bytes.size() - 10);
    std::vector<uint8_t> read(m_Bytes.size() - 10);
    for (size_t at = 0; at < read.size(); at += 333)
        reader.Read(read.data() + at, std::min<size_t>(333, read.size() - at));
    EXPECT_EQ(reader.End(), m_Bytes.size());
    EXPECT_EQ(read, std::vector<uint8_t>(m_Bytes.begin() + 10, m_Bytes.end()));
    EXPECT_LE(source.GetCachedBlockCount(), 2u);
}

TEST_F(FileCacherReadFile, KeepsLockedBlocksAndFreesTheLeastRecentlyUsed)
{
    FileCacherRead source(m_Path, kBlock, 2);
    uint8_t* start;
    uint8_t* end;
    source.LockCacheBlock(0, &start, &end);
    source.LockCacheBlock(1, &start, &end);
    // Blocks 0 and 1 are both locked, so this third lock finds nothing to free and exceeds the
    // maximum of 2.
    source.LockCacheBlock(2, &start, &end);
    EXPECT_EQ(source.GetCachedBlockCount(), 3u);

    // Block 1 goes although block 0 is older, because block 0 is still locked.
    source.UnlockCacheBlock(1);
    EXPECT_EQ(source.GetCachedBlockCount(), 2u);
    EXPECT_FALSE(source.IsBlockCached(1));

    // With two blocks cached the count is not above the maximum, so these unlocks free nothing.
    source.UnlockCacheBlock(0);
    source.UnlockCacheBlock(2);
    EXPECT_EQ(source.GetCachedBlockCount(), 2u);
    // Block 0 was used longest ago: locking a new block frees it.
    source.LockCacheBlock(3, &start, &end);
    EXPECT_FALSE(source.IsBlockCached(0));
    EXPECT_TRUE(source.IsBlockCached(2));
    EXPECT_EQ(end - start, 100);
    EXPECT_EQ(memcmp(start, m_Bytes.data() + 3 * kBlock, 100), 0);
    source.UnlockCacheBlock(3);
}

TEST_F(FileCacherReadFile, FileThatFailsToOpenIsReportedAndYieldsNoData)
{
    LogCapture log;
    FileCacherRead missing(m_Path + ".missing", kBlock, 2);
    EXPECT_EQ(log.Count("Could not open file"), 1);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.GetFileLength(), 0u);
}

TEST_F(FileCacherReadFile, PipeIsRefusedWithoutWaitingForAWriter)
{
    const std::string pipePath = m_Path + ".pipe";
    // Nobody opens this pipe for writing, so a blocking open for reading would hang the test here.
    ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
    LogCapture log;
    FileCacherRead pipe(pipePath, kBlock, 2);
    EXPECT_EQ(log.Count("it is not a regular file"), 1);
    EXPECT_FALSE(pipe.IsOpen());
    EXPECT_EQ(pipe.GetFileLength(), 0u);
    remove(pipePath.c_str());
}

TEST_F(FileCacherReadFile, BytesTheFileNoLongerHoldsReadAsZeros)
{
    FileCacherRead source(m_Path, kBlock, 2);
    // The file shrinks after its size was taken: the block must not keep stale memory.
    ASSERT_EQ(truncate(m_Path.c_str(), 10), 0);
    uint8_t* start;
    uint8_t* end;
    // Block 1 begins at 1024, past the 10 bytes left, so the read delivers nothing. Its end still
    // follows the length taken at open, hence a full block.
    source.LockCacheBlock(1, &start, &end);
    ASSERT_EQ((size_t)(end - start), kBlock);
    for (size_t i = 0; i < kBlock; ++i)
        ASSERT_EQ(start[i], 0) << i;
    source.UnlockCacheBlock(1);

    // The filler is nonzero so that the zeros checked below can only come from the read.
    std::vector<uint8_t> direct(kBlock, 0xEE);
    source.DirectRead(direct.data(), 0, kBlock);
    EXPECT_EQ(memcmp(direct.data(), m_Bytes.data(), 10), 0);
    for (size_t i = 10; i < kBlock; ++i)
        ASSERT_EQ(direct[i], 0) << i;
}
