// The in-memory block sink: block counts and lengths after writes of several sizes, trimming a
// longer earlier image while keeping its first blocks, and the interface defaults it keeps.
#include "Runtime/Misc/BlockMemoryCacheWriter.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

namespace
{
// Byte i holds seed + i, wrapped to 8 bits, so images written with different seeds can be told
// apart.
size_t WriteBytes(BlockMemoryCacheWriter& sink, size_t count, uint8_t seed)
{
    CachedWriter writer;
    writer.InitWrite(sink);
    for (size_t i = 0; i < count; ++i)
        writer.Write((uint8_t)(seed + i));
    writer.CompleteWriting();
    // The length is read from the sink, so callers check what the writer reported and not the
    // count they passed in.
    return sink.GetFileLength();
}
}

TEST(BlockMemoryCacheWriter, KeepsOneBlockMoreThanAFullLengthFills)
{
    // The block count is bytes / 256 + 1 in whole numbers: 256 gives 1 + 1 = 2, and 3000 gives 11
    // + 1 = 12.
    const struct { const char* name; size_t bytes; size_t blocks; } cases[] = {
        { "empty", 0, 1 }, { "one byte", 1, 1 }, { "exactly one block", 256, 2 }, { "one past a block", 257, 2 }, { "three thousand", 3000, 12 },
    };
    for (const auto& row : cases)
    {
        BlockMemoryCacheWriter sink { MemLabelId(kMemTempAllocId) };
        EXPECT_EQ(WriteBytes(sink, row.bytes, 0), row.bytes) << row.name;
        EXPECT_EQ(sink.GetBlockCount(), row.blocks) << row.name;
        // Zero shows that the writer matched each lock with an unlock.
        EXPECT_EQ(sink.GetLockCount(), 0) << row.name;
    }
}

TEST(BlockMemoryCacheWriter, ShorterImageTrimsAndReusesTheFirstBlocks)
{
    BlockMemoryCacheWriter sink { MemLabelId(kMemTempAllocId) };
    WriteBytes(sink, 3000, 0);
    ASSERT_EQ(sink.GetBlockCount(), 12u);
    // The addresses are copied out because the next write works on the sink's own pointer array.
    const std::vector<uint8_t*> before(sink.GetBlocks(), sink.GetBlocks() + 4);

    // 1000 bytes need 3 + 1 = 4 blocks, so eight of the twelve are freed. The new seed shows that
    // the kept blocks were overwritten.
    WriteBytes(sink, 1000, 7);
    ASSERT_EQ(sink.GetBlockCount(), 4u);
    EXPECT_EQ(std::vector<uint8_t*>(sink.GetBlocks(), sink.GetBlocks() + 4), before);

    // The second image reads back through a block reader over the same memory.
    MemoryCacherReadBlocks reader(sink.GetBlocks(), sink.GetFileLength(), BlockMemoryCacheWriter::kBlockSize);
    std::vector<uint8_t> image(1000);
    reader.DirectRead(image.data(), 0, image.size());
    // The expected value wraps as the written one did: at i = 249, 7 + 249 = 256 becomes 0.
    for (size_t i = 0; i < image.size(); ++i)
        ASSERT_EQ(image[i], (uint8_t)(7 + i)) << i;
}

TEST(BlockMemoryCacheWriter, KeepsTheSinkDefaults)
{
    BlockMemoryCacheWriter sink { MemLabelId(kMemTempAllocId) };
    EXPECT_EQ(sink.GetPathName(), "MemoryStream");
    EXPECT_EQ(sink.GetCacheSize(), 256u);
    // The sink does not override these last two calls, so the base class answers them.
    EXPECT_FALSE(sink.WriteHeaderAndCloseFile(nullptr, 0, 0));
    EXPECT_EQ(sink.GetAddressOfMemory(), nullptr);
}
