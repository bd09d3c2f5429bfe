// Web streams fed by a test as a download would feed them: full buffers decoded while the
// download runs and the rest after it, levels becoming loadable and the stream ready to play,
// the CRC holding readiness back, header and length errors, and release during decoding.
#include "Runtime/Serialize/KorvaWebStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/FileStream.h"
#include "Tools/DataFolderBuilder/StreamFileWriter.h"

namespace
{
// The state is a 32-bit linear congruential generator that wraps modulo 2^32, and each byte is its
// top eight bits. Equal seeds give equal bytes, and a longer result begins with the bytes of a
// shorter one, so a caller can resize a file's contents without changing the part that stays.
std::vector<uint8_t> Noise(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes)
    {
        seed = seed * 1664525u + 1013904223u;
        byte = (uint8_t)(seed >> 24);
    }
    return bytes;
}

// Waits on the condition for at most 20 s, running the per-frame update meanwhile.
bool WaitFor(const std::function<bool()>& condition)
{
    // The steady clock keeps the limit right when the system time is changed during a test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Levels are counted by this update and not by the decode thread, so a condition on
        // loadable levels would run into the timeout without it. A condition that already holds
        // returns before an update has run.
        KorvaWebStream::UpdateAllKorvaWebStreams();
        std::this_thread::yield();
    }
    return true;
}

// The stream comes back with one reference, which the test gives up with Release. The null cache
// path keeps the tests off the disk.
KorvaWebStream* MakeStream(uint32_t expectedCRC = 0)
{
    KorvaWebStream* stream = KORVA_NEW(KorvaWebStream, kMemFile)(nullptr, 0, expectedCRC);
    stream->Retain();
    return stream;
}

// Feeds the half-open range from begin to end. The last flag goes with the piece that reaches end,
// so an empty range feeds nothing and never completes the download; a test that needs that calls
// FeedDownloadData itself.
void FeedInPieces(KorvaWebStream& stream, const std::vector<uint8_t>& bytes, size_t begin, size_t end, size_t piece, bool last)
{
    for (size_t offset = begin; offset < end; offset += piece)
    {
        const size_t size = std::min(piece, end - offset);
        stream.FeedDownloadData(bytes.data() + offset, size, last && offset + size == end);
    }
}

// Two levels of two files each in a compressed stream of about 200 KiB.
StreamFileDescription TwoLevelStream(bool compressed)
{
    StreamFileDescription description;
    description.compressed = compressed;
    description.files = { { "mainData", Noise(60000, 1) }, { "sharedassets0.assets", Noise(40000, 2) },
        { "level1", Noise(60000, 3) }, { "sharedassets1.assets", Noise(44000, 4) } };
    // The counts are cumulative: level 0 needs the first two files, level 1 the first four.
    description.levelFileCounts = { 2, 4 };
    description.levelsBeforeReady = 2;
    return description;
}
}

TEST(KorvaWebStream, DecodesFullBuffersWhileDownloadingAndTheRestAfter)
{
    std::vector<uint8_t> file;
    StreamFileLayout layout;
    StreamFileDescription description = TwoLevelStream(true);
    // Noise hardly compresses: the last file's size is adjusted until the file is 200 KiB.
    for (int attempt = 0; attempt < 20 && file.size() != 200 * 1024; ++attempt)
    {
        ASSERT_TRUE(WriteStreamFile(description, file, &layout));
        const long difference = 200 * 1024 - (long)file.size();
        // The difference may be negative; the unsigned addition then wraps to the smaller size.
        // Once the file has the wanted size the difference is 0, so the description still matches
        // the bytes written when the loop ends.
        description.files[3].second = Noise(description.files[3].second.size() + difference, 4);
    }
    // The numbers below rest on this size: 204800 bytes are one full buffer of 131072 and a
    // partial one of 73728.
    ASSERT_EQ(200u * 1024, file.size());
    KorvaWebStream* stream = MakeStream();
    // Feeds 203776 bytes in 199 pieces. The second buffer then holds 72704 bytes and is not full,
    // so the thread can take just the first.
    FeedInPieces(*stream, file, 0, file.size() - 1024, 1024, false);
    ASSERT_TRUE(WaitFor([&] { return stream->GetDecodedBufferCount() == 1; }));
    EXPECT_TRUE(stream->IsHeaderParsed()) << stream->GetError().c_str();
    // The payload count leaves out the header, which lies at the start of the first buffer.
    EXPECT_EQ(kDownloadBufferSize - layout.headerSize, stream->GetPayloadBytes());
    EXPECT_FALSE(stream->CanLevelBeLoaded(1));
    FeedInPieces(*stream, file, file.size() - 1024, file.size(), 1024, true);
    // No per-frame update runs between this wait and the checks on levels and readiness, so the
    // wait itself has to leave the levels counted.
    stream->WaitForThreadDecompression();
    EXPECT_EQ(2, stream->GetDecodedBufferCount()) << "the partial buffer waited for the end";
    EXPECT_EQ(200u * 1024 - layout.headerSize, stream->GetPayloadBytes());
    EXPECT_FALSE(stream->HasError()) << stream->GetError().c_str();
    EXPECT_TRUE(stream->IsDecompressionFinished());
    EXPECT_EQ(2, stream->GetLoadableLevels());
    EXPECT_TRUE(stream->IsReadyToPlay());
    FileStreamEntry entry;
    ASSERT_TRUE(stream->GetFileStream()->Find("sharedassets1.assets", entry));
    EXPECT_EQ(description.files[3].second.size(), entry.end - entry.start);
    stream->Release();
}

TEST(KorvaWebStream, ReadyToPlayOnlyOnceTheLevelsBeforeReadyAreLoadable)
{
    std::vector<uint8_t> file;
    StreamFileLayout layout;
    ASSERT_TRUE(WriteStreamFile(TwoLevelStream(false), file, &layout));
    KorvaWebStream* stream = MakeStream();
    // Up to level 0's last byte, in full buffers only so that the thread takes them.
    const size_t levelZeroEnd = layout.headerSize + layout.levels[0].second;
    // Rounds up to whole buffers: an end at 110000 gives 131072. An end exactly on a buffer
    // boundary gives one buffer more than needed.
    const size_t fullBuffers = (levelZeroEnd / kDownloadBufferSize + 1) * kDownloadBufferSize;
    // Bytes must be left over, or level 1 could become loadable in the first half of the test.
    ASSERT_LT(fullBuffers, file.size());
    FeedInPieces(*stream, file, 0, fullBuffers, 1024, false);
    ASSERT_TRUE(WaitFor([&] { return stream->GetLoadableLevels() == 1; }));
    EXPECT_TRUE(stream->CanLevelBeLoaded(0));
    EXPECT_FALSE(stream->CanLevelBeLoaded(1));
    // -1 is below the loadable count, so it takes its own test in CanLevelBeLoaded to refuse it.
    EXPECT_FALSE(stream->CanLevelBeLoaded(-1));
    EXPECT_FALSE(stream->IsReadyToPlay());
    EXPECT_FALSE(stream->IsFinished());
    EXPECT_EQ(1.0f, stream->GetProgressForLevel(0));
    EXPECT_LT(stream->GetProgressForLevel(1), 1.0f);
    EXPECT_EQ(0.0f, stream->GetProgressForLevel(-1));
    // With two levels before ready, the total is the one of the level at index 1.
    EXPECT_EQ(layout.levels[1].first, stream->GetTotalBytesUntilLoadable());
    FeedInPieces(*stream, file, fullBuffers, file.size(), 1024, true);
    ASSERT_TRUE(WaitFor([&] { return stream->GetLoadableLevels() == 2; }));
    EXPECT_TRUE(stream->IsReadyToPlay());
    EXPECT_EQ(1.0f, stream->GetProgressUntilLoadable());
    stream->Release();
}

TEST(KorvaWebStream, NoLevelsBeforeReadyIsLoadableFromTheStart)
{
    StreamFileDescription description = TwoLevelStream(false);
    description.levelsBeforeReady = 0;
    std::vector<uint8_t> file;
    ASSERT_TRUE(WriteStreamFile(description, file));
    KorvaWebStream* stream = MakeStream();
    // Until the header is parsed the total is unknown and reads as the largest 32-bit value, which
    // keeps it apart from the real total of 0 checked below.
    EXPECT_EQ(0xFFFFFFFFu, stream->GetTotalBytesUntilLoadable());
    EXPECT_EQ(0.0f, stream->GetProgressUntilLoadable());
    // Exactly one full buffer, 32 pieces of 4096 bytes, is enough for the thread to parse the
    // header while the download stays open.
    FeedInPieces(*stream, file, 0, kDownloadBufferSize, 4096, false);
    ASSERT_TRUE(WaitFor([&] { return stream->IsReadyToPlay(); }));
    EXPECT_EQ(0u, stream->GetTotalBytesUntilLoadable());
    EXPECT_EQ(1.0f, stream->GetProgressUntilLoadable());
    stream->Release();
}

TEST(KorvaWebStream, ExpectedCRCHoldsReadinessUntilDecodedAndAMismatchFails)
{
    std::vector<uint8_t> file;
    StreamFileLayout layout;
    ASSERT_TRUE(WriteStreamFile(TwoLevelStream(false), file, &layout));
    // The first pass expects the stream's own CRC, the second a value one higher, so the same
    // bytes must pass once and fail once.
    for (uint32_t crc : { layout.crc, layout.crc + 1 })
    {
        KorvaWebStream* stream = MakeStream(crc);
        // The download is left open, so the bytes after the first full buffer stay undecoded and
        // the CRC of the whole stream cannot be known yet.
        FeedInPieces(*stream, file, 0, file.size(), 8192, false);
        // Level 0 is loadable before the end, yet the check has not run.
        ASSERT_TRUE(WaitFor([&] { return stream->GetLoadableLevels() == 1; }));
        EXPECT_FALSE(stream->IsReadyToPlay());
        // An empty feed with the last flag completes the download without adding bytes and lets
        // the thread take the partial buffer.
        stream->FeedDownloadData(nullptr, 0, true);
        stream->WaitForThreadDecompression();
        if (crc == layout.crc)
        {
            EXPECT_FALSE(stream->HasError());
            EXPECT_TRUE(stream->IsReadyToPlay());
        }
        else
        {
            char expected[128];
            // The expected value comes first and the computed one second, both in hexadecimal
            // without leading zeros. The casts match the argument type that %lx requires.
            std::snprintf(expected, sizeof(expected), "CRC Mismatch. Expected %lx, got %lx. Will not load AssetBundle", (unsigned long)crc, (unsigned long)layout.crc);
            EXPECT_EQ(expected, std::string(stream->GetError().c_str()));
            EXPECT_TRUE(stream->IsFinished());
        }
        stream->Release();
    }
}

TEST(KorvaWebStream, RawStreamReadsInPlace)
{
    std::vector<uint8_t> file;
    StreamFileLayout layout;
    StreamFileDescription description = TwoLevelStream(false);
    ASSERT_TRUE(WriteStreamFile(description, file, &layout));
    KorvaWebStream* stream = MakeStream();
    // A single call hands over more than one download buffer holds, so the feed has to split the
    // bytes itself.
    stream->FeedDownloadData(file.data(), file.size(), true);
    stream->WaitForThreadDecompression();
    ASSERT_FALSE(stream->HasError()) << stream->GetError().c_str();
    EXPECT_EQ(FileStream::kUncompressed, stream->GetFileStream()->GetType());
    FileStreamEntry entry;
    ASSERT_TRUE(stream->GetFileStream()->Find("level1", entry));
    ASSERT_EQ(60000u, entry.end - entry.start);
    // The data file's bytes are the stream's bytes, read from the blocks where they lie.
    const uint64_t position = entry.start + 12345;
    // Blocks are indexed from the start of the stream's data, not of the entry, which is why the
    // position includes entry.start. The quotient picks the block and the remainder the byte in
    // it.
    EXPECT_EQ(description.files[2].second[12345], entry.blocks[position / kFileStreamBlockSize][position % kFileStreamBlockSize]);
    stream->Release();
}

TEST(KorvaWebStream, BadInputsEndWithTheirMessages)
{
    std::vector<uint8_t> compressed, raw;
    ASSERT_TRUE(WriteStreamFile(TwoLevelStream(true), compressed));
    StreamFileLayout layout;
    ASSERT_TRUE(WriteStreamFile(TwoLevelStream(false), raw, &layout));
    std::vector<uint8_t> otherSignature = raw;
    otherSignature[0] = 'X';
    // Twenty bytes end before the header size field at offset 33.
    std::vector<uint8_t> cutHeader(raw.begin(), raw.begin() + 20);
    std::vector<uint8_t> shortPayload(compressed.begin(), compressed.end() - 5000);
    std::vector<uint8_t> bigHeader = raw;
    // A header size beyond the first buffer cannot be parsed from it.
    const uint32_t headerSize = kDownloadBufferSize + 16;
    // The stated header is 131088 bytes and the file is cut to 131104, so the header is complete
    // in the file and fails just because it does not fit the first buffer.
    bigHeader.resize(headerSize + 16, 0);
    // The sum of the field sizes in front of it puts the header size at offset 33.
    const size_t headerSizeAt = 9 + 4 + 8 + 8 + 4;
    // Header numbers are stored with the highest byte first: 131088 becomes 00 02 00 10.
    for (int i = 0; i < 4; ++i)
        bigHeader[headerSizeAt + (size_t)i] = (uint8_t)(headerSize >> (24 - 8 * i));
    // Level 1 states more decompressed bytes than the payload holds: it would never load.
    std::vector<uint8_t> unreachableLevel = raw;
    // This comes to offset 57.
    const size_t levelOneDecompressedAt = headerSizeAt + 4 + 4 + 4 + 8 + 4;
    // 4000000000 fits an unsigned 32-bit number but not a signed one, so the message also shows
    // that the value is handled as unsigned.
    for (int i = 0; i < 4; ++i)
        unreachableLevel[levelOneDecompressedAt + (size_t)i] = (uint8_t)(4000000000u >> (24 - 8 * i));
    char unreachableError[128];
    std::snprintf(unreachableError, sizeof(unreachableError), "Invalid Korva Web File (level 1 needs 4000000000 bytes; the payload holds %u).", (unsigned)(raw.size() - layout.headerSize));
    struct Row { const char* name; const std::vector<uint8_t>* bytes; const char* error; };
    // The rows point at the vectors above, which must stay alive and unchanged until the loop
    // ends.
    const Row rows[] = {
        { "another signature", &otherSignature, "Invalid Korva Web File (Can't parse header)." },
        { "header cut short", &cutHeader, "Invalid Korva Web File (Can't parse header)." },
        { "header beyond the first buffer", &bigHeader, "Invalid Korva Web File (Can't parse header)." },
        { "payload ends early", &shortPayload, "Bad file length." },
        { "a level beyond the payload", &unreachableLevel, unreachableError },
    };
    for (const Row& row : rows)
    {
        KorvaWebStream* stream = MakeStream();
        stream->FeedDownloadData(row.bytes->data(), row.bytes->size(), true);
        stream->WaitForThreadDecompression();
        EXPECT_TRUE(stream->HasError()) << row.name;
        // A failed stream counts as finished, so a caller waiting for the end does not wait
        // forever.
        EXPECT_TRUE(stream->IsFinished()) << row.name;
        EXPECT_EQ(row.error, std::string(stream->GetError().c_str())) << row.name;
        stream->Release();
    }
}

TEST(KorvaWebStream, ReleasingTheLastReferenceWhileDecodingStopsTheThread)
{
    std::vector<uint8_t> file;
    ASSERT_TRUE(WriteStreamFile(TwoLevelStream(true), file));
    // The live count is compared with its value before the test, so streams that exist already do
    // not matter.
    const size_t liveBefore = KorvaWebStream::GetLiveStreamCount();
    KorvaWebStream* stream = MakeStream();
    EXPECT_EQ(liveBefore + 1, KorvaWebStream::GetLiveStreamCount());
    // The download is never completed. The thread would go on waiting for a second buffer, so the
    // last release has to stop it.
    FeedInPieces(*stream, file, 0, kDownloadBufferSize, 1024, false);
    ASSERT_TRUE(WaitFor([&] { return stream->GetDecodedBufferCount() == 1; }));
    stream->Retain();
    stream->Release();
    EXPECT_EQ(liveBefore + 1, KorvaWebStream::GetLiveStreamCount()) << "one reference is left";
    // The thread may be decoding the first buffer; the release waits for it before freeing.
    stream->Release();
    // The stream is gone here; the static count can still be asked without touching the pointer.
    EXPECT_EQ(liveBefore, KorvaWebStream::GetLiveStreamCount());
}
