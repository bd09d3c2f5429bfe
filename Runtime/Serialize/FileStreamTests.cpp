// File streams: the LZMA header checks, block counts, files listed once complete, the CRC
// check, the uncompressed stream's overflow, the shared dictionary buffer, and payloads that
// Python's lzma module compressed, so the writer and the reader are not only checked together.
#include "Runtime/Serialize/FileStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/DownloadSizeLimit.h"
#include "Tools/DataFolderBuilder/StreamFileWriter.h"

#include <unistd.h>

namespace
{
// Feeds the file stream classes payloads built in memory and compares the blocks, error texts and
// file lists that come out. Pattern and PatternStream give repeatable input, ReadBack gathers a
// file's bytes from the blocks, and RunPython sets the writer and the reader against separate LZMA
// and CRC code. Some tests rely on state of the whole process: the download size limit, the memory
// counted under kMemFile and the shared dictionary buffer. That is why the limit is put back and
// the buffer's use is checked at the start.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
    {
        // Unsigned overflow wraps, so a seed gives the same bytes in each run. The seed advances
        // for each byte, though only every seventh one uses it.
        seed = seed * 1103515245u + 12345u;
        // Bytes 0, 7, 14 and so on come from the seed; the others are the index's low six bits, so
        // byte 65 is 1. The mix compresses well but still gives the decoder literals to read.
        bytes[i] = (uint8_t)((i % 7 == 0) ? (seed >> 16) : (i & 0x3F));
    }
    return bytes;
}

// The two seeds differ, so files of equal size hold different bytes and swapped positions would
// show. A size of 0 gives an empty file that is still an entry.
StreamFileDescription PatternStream(size_t firstSize, size_t secondSize)
{
    StreamFileDescription description;
    description.files = { { "mainData", Pattern(firstSize, 1) }, { "level1", Pattern(secondSize, 2) } };
    return description;
}

// Positions count from the start of the payload and the end is exclusive. With blocks of 102400
// bytes, position 204704 is byte 102304 of block 1. The entry must be complete, since the blocks
// are read without a null check.
std::vector<uint8_t> ReadBack(const FileStreamEntry& entry)
{
    std::vector<uint8_t> bytes;
    for (uint64_t position = entry.start; position < entry.end; ++position)
        bytes.push_back(entry.blocks[position / kFileStreamBlockSize][position % kFileStreamBlockSize]);
    return bytes;
}

// Runs python3 and gives its standard output as bytes.
bool RunPython(const std::string& script, const std::vector<uint8_t>& input, std::vector<uint8_t>& output)
{
    // The process ID keeps test processes that run side by side from overwriting each other's
    // input.
    const std::string inputPath = testing::TempDir() + "FileStreamPythonInput_" + std::to_string(getpid()) + ".bin";
    FILE* file = std::fopen(inputPath.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::fwrite(input.data(), 1, input.size(), file);
    std::fclose(file);
    // The shell gets the script in single quotes, so a script must not contain one; the scripts
    // here use double quotes for Python's strings.
    const std::string command = "python3 -c '" + script + "' '" + inputPath + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    output.clear();
    uint8_t chunk[65536];
    size_t got = 0;
    // The output is binary and may hold zero bytes, so it is gathered by count and not as text.
    // Reading to its end also lets Python write everything before pclose.
    while ((got = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0)
        output.insert(output.end(), chunk, chunk + got);
    std::remove(inputPath.c_str());
    // pclose gives the exit status, so a Python exception or a missing python3 makes the helper
    // return false.
    return pclose(pipe) == 0;
}
}

TEST(FileStream, LZMAHeaderOfTwelveBytesIsTooShortAndThirteenDecodeNothing)
{
    std::vector<uint8_t> compressed;
    ASSERT_TRUE(CompressStreamPayload(Pattern(1000, 3), compressed));
    CompressedFileStreamMemory shortStream(1000);
    // The header is 5 bytes of properties and 8 of size. Twelve bytes fail at once instead of
    // waiting for more, so a caller must pass the whole header in its first Feed.
    shortStream.Feed(compressed.data(), 12);
    EXPECT_EQ("Invalid Korva Web File (LZMA header to short, got 12, needed 13).", std::string(shortStream.GetError().c_str()));

    CompressedFileStreamMemory stream(1000);
    stream.Feed(compressed.data(), 13);
    EXPECT_FALSE(stream.HasError());
    EXPECT_EQ(1000u, stream.GetTotalSize());
    EXPECT_EQ(0u, stream.GetProcessedBytes());
    // The total is known from the header alone, but there are no blocks before data is decoded, so
    // readers must expect null here.
    EXPECT_EQ(nullptr, stream.GetBlocks());
    stream.Feed(compressed.data() + 13, compressed.size() - 13);
    EXPECT_EQ(1000u, stream.GetProcessedBytes());
    stream.Finish();
}

TEST(FileStream, RefusesAnLZMASizeAboveWhatTheStreamHeaderStatesAndBadProperties)
{
    std::vector<uint8_t> compressed;
    ASSERT_TRUE(CompressStreamPayload(Pattern(1000, 3), compressed));
    // The constructor's argument is the most the LZMA header may state: 1000 against 999 is
    // refused.
    CompressedFileStreamMemory bounded(999);
    bounded.Feed(compressed.data(), compressed.size());
    EXPECT_TRUE(bounded.HasError());
    EXPECT_EQ(nullptr, bounded.GetBlocks());

    // The first byte packs three LZMA settings and is valid only up to 224 (9 * 5 * 5 - 1), so 255
    // fails before any data is decoded.
    compressed[0] = 0xFF;
    CompressedFileStreamMemory badProperties(1000);
    badProperties.Feed(compressed.data(), compressed.size());
    // A find result of 0 means that the message begins with this text; the error number behind it
    // is left open.
    EXPECT_EQ(0u, std::string(badProperties.GetError().c_str()).find("Invalid Korva Web File (Couldn't Decode LZMA Header, Error "));
    EXPECT_NE(std::string::npos, std::string(badProperties.GetError().c_str()).find("props: ff"));

    std::vector<uint8_t> corrupt;
    ASSERT_TRUE(CompressStreamPayload(Pattern(300000, 3), corrupt));
    // Damage starts at byte 40, behind the 13 header bytes, so the header is accepted and the
    // failure has to come from the decoder.
    for (size_t i = 40; i < corrupt.size(); i += 3)
        corrupt[i] ^= 0x5A;
    CompressedFileStreamMemory broken(300000);
    broken.Feed(corrupt.data(), corrupt.size());
    EXPECT_EQ("Invalid Korva Web File (Decompression Failure).", std::string(broken.GetError().c_str()));
}

// A match cannot reach back before the payload's first byte, so 20000 bytes never need a larger
// dictionary than that, whatever the header states.
TEST(FileStream, DictionaryStatedFarBeyondThePayloadIsCutAndStillDecodes)
{
    const std::vector<uint8_t> payload = Pattern(20000, 5);
    std::vector<uint8_t> compressed;
    ASSERT_TRUE(CompressStreamPayload(payload, compressed));
    // 2 GiB - 1 in the properties' little-endian dictionary size.
    compressed[1] = 0xFF;
    compressed[2] = 0xFF;
    compressed[3] = 0xFF;
    compressed[4] = 0x7F;
    CompressedFileStreamMemory stream(payload.size());
    stream.Feed(compressed.data(), compressed.size());
    ASSERT_FALSE(stream.HasError()) << stream.GetError().c_str();
    ASSERT_EQ(payload.size(), stream.GetProcessedBytes());
    // The 20000 bytes fit into the first block of 102400, so one comparison covers them all.
    EXPECT_EQ(0, std::memcmp(payload.data(), stream.GetBlocks()[0], payload.size()));
    stream.Finish();
}

TEST(FileStream, TotalOf204800BytesTakesThreeBlocksAndFilesAreListedOnceComplete)
{
    // Directory 4 + (9 + 8) + (7 + 8) = 36 bytes, then the files at 48 and 204704.
    StreamFileDescription description = PatternStream(204656, 96);
    uint32_t directorySize = 0;
    const std::vector<uint8_t> payload = BuildStreamPayload(description, directorySize);
    ASSERT_EQ(204800u, payload.size());

    UncompressedFileStream stream;
    stream.SetTotalSize(payload.size());
    // One byte is held back: mainData ends at 48 + 204656 = 204704 and is complete, while level1
    // would end at 204800 and only 204799 bytes are there.
    stream.Feed(payload.data(), payload.size() - 1);
    ASSERT_NE(nullptr, stream.GetBlocks());
    ASSERT_TRUE(stream.LoadFiles(true));
    EXPECT_EQ(1u, stream.GetFileCount()) << "the last file lacks its last byte";
    FileStreamEntry entry;
    EXPECT_FALSE(stream.Find("level1", entry));
    stream.Feed(payload.data() + payload.size() - 1, 1);
    ASSERT_TRUE(stream.LoadFiles(true));
    ASSERT_TRUE(stream.Find("level1", entry));
    EXPECT_EQ(description.files[1].second, ReadBack(entry));
    ASSERT_TRUE(stream.Find("mainData", entry));
    EXPECT_EQ(description.files[0].second, ReadBack(entry));
    // 204800 / 102400 + 1 places for blocks; the third is made only when data reaches it.
    EXPECT_EQ(nullptr, stream.GetBlocks()[2]);
    stream.Finish();
    EXPECT_FALSE(stream.HasError());
}

TEST(FileStream, MemoryFollowsTheBytesThatArrivedNotTheStatedSize)
{
    // 512 MB stated, a few bytes given: only the blocks the bytes reach are made.
    const std::vector<uint8_t> piece = Pattern(125, 6);
    // The count covers the whole process, so only the growth from this point on says something
    // about the stream.
    const size_t before = GetMemoryManager().GetAllocatedMemory(kMemFile);
    UncompressedFileStream uncompressed;
    uncompressed.SetTotalSize(512u << 20);
    uncompressed.Feed(piece.data(), piece.size());
    EXPECT_FALSE(uncompressed.HasError());
    // 536870912 / 102400 + 1 gives 5243 places for blocks, about 42 KB of 8-byte pointers. With
    // one block of 102400 bytes that stays far below the 1 MiB allowed.
    EXPECT_LT(GetMemoryManager().GetAllocatedMemory(kMemFile), before + (1u << 20));
    EXPECT_EQ(nullptr, uncompressed.GetBlocks()[1]);
    uncompressed.Finish();

    // The same for a compressed payload whose LZMA header states 512 MB, of which the first half
    // of the data arrives.
    std::vector<uint8_t> compressed;
    ASSERT_TRUE(CompressStreamPayload(Pattern(600000, 7), compressed));
    const uint32_t stated = 512u << 20;
    // Overwrites the low four bytes of the little-endian size: 512 MiB is 0x20000000, so bytes 5
    // to 8 become 00 00 00 20.
    for (int i = 0; i < 4; ++i)
        compressed[5 + i] = (uint8_t)(stated >> (8 * i));
    const size_t beforeCompressed = GetMemoryManager().GetAllocatedMemory(kMemFile);
    // The limit equals the stated size, so the size check passes and the test gets as far as the
    // memory use.
    CompressedFileStreamMemory decoded(stated);
    decoded.Feed(compressed.data(), compressed.size() / 2);
    EXPECT_FALSE(decoded.HasError()) << decoded.GetError().c_str();
    // More than 200000 bytes reach into the second block, so the memory is measured while real
    // output is held.
    EXPECT_GT(decoded.GetProcessedBytes(), 200000u);
    // The decoded bytes, the output buffer and a dictionary no larger than the shared one.
    EXPECT_LT(GetMemoryManager().GetAllocatedMemory(kMemFile), beforeCompressed + (12u << 20));
    decoded.Finish();
}

TEST(FileStream, PayloadAboveTheDownloadSizeLimitIsRefusedBeforeAnyIsKept)
{
    // The limit holds for the whole process, so the old value is kept here and set again as the
    // last step.
    const uint64_t previousLimit = GetDownloadSizeLimit();
    SetDownloadSizeLimit(100000);
    std::vector<uint8_t> compressed;
    ASSERT_TRUE(CompressStreamPayload(Pattern(100001, 8), compressed));
    // The stream's own limit equals the stated size, which leaves the download limit as the only
    // reason to refuse it.
    CompressedFileStreamMemory overCompressed(100001);
    overCompressed.Feed(compressed.data(), compressed.size());
    UncompressedFileStream overStored;
    overStored.SetTotalSize(100001);
    // The content does not matter here: the total of 100001 set before is enough for the refusal.
    overStored.Feed(compressed.data(), 1000);
    // The casts give both pointers the base type, since the elements of a braced list must share
    // one type.
    for (FileStream* stream : { (FileStream*)&overCompressed, (FileStream*)&overStored })
    {
        EXPECT_EQ("Invalid Korva Web File (its payload of 100001 bytes is above the download size limit of 100000 bytes).", std::string(stream->GetError().c_str()));
        EXPECT_EQ(0u, stream->GetProcessedBytes());
    }
    EXPECT_EQ(nullptr, overCompressed.GetBlocks());
    EXPECT_EQ(nullptr, overStored.GetBlocks());

    // At the limit the payload is decoded.
    std::vector<uint8_t> atLimit;
    ASSERT_TRUE(CompressStreamPayload(Pattern(100000, 8), atLimit));
    CompressedFileStreamMemory fits(100000);
    fits.Feed(atLimit.data(), atLimit.size());
    EXPECT_FALSE(fits.HasError());
    EXPECT_EQ(100000u, fits.GetProcessedBytes());
    fits.Finish();
    SetDownloadSizeLimit(previousLimit);
}

TEST(FileStream, UncompressedOverflowKeepsTheBytesUpToTheTotalAndFails)
{
    StreamFileDescription description = PatternStream(500, 500);
    uint32_t directorySize = 0;
    std::vector<uint8_t> payload = BuildStreamPayload(description, directorySize);
    UncompressedFileStream stream;
    // The total is taken before the extra byte is added, so Feed gets exactly one byte too many.
    stream.SetTotalSize(payload.size());
    payload.push_back(0xEE);
    stream.Feed(payload.data(), payload.size());
    EXPECT_EQ(payload.size() - 1, stream.GetProcessedBytes());
    EXPECT_EQ(0u, std::string(stream.GetError().c_str()).find("Processing more than expected"));
    stream.Finish();
    FileStreamEntry entry;
    // The test makes no LoadFiles call of its own; after Finish the files must be listed all the
    // same, even though the stream has an error.
    ASSERT_TRUE(stream.Find("level1", entry)) << "the valid bytes stay";
    EXPECT_EQ(description.files[1].second, ReadBack(entry));
}

TEST(FileStream, CRCMatchesOrFailsWithTheExpectedAndComputedValues)
{
    std::vector<uint8_t> file;
    StreamFileLayout layout;
    // The second file is empty and must still count, which makes three files with level2.
    StreamFileDescription description = PatternStream(3000, 0);
    description.files.push_back({ "level2", Pattern(40, 4) });
    ASSERT_TRUE(WriteStreamFile(description, file, &layout));
    struct Row { const char* name; uint32_t expected; const char* error; };
    char mismatch[128];
    std::snprintf(mismatch, sizeof(mismatch), "CRC Mismatch. Expected %lx, got %lx. Will not load AssetBundle", (unsigned long)(layout.crc ^ 1), (unsigned long)layout.crc);
    // An expected CRC of 0 turns the check off. Flipping the lowest bit gives a value that is sure
    // to differ from the computed one.
    const Row rows[] = { { "none expected", 0, "" }, { "matching", layout.crc, "" }, { "mismatch", layout.crc ^ 1, mismatch } };
    for (const Row& row : rows)
    {
        CompressedFileStreamMemory stream(layout.decompressedSize);
        stream.SetExpectedCRC(row.expected);
        // The file stream takes the payload only, so the stream file's own header is skipped.
        stream.Feed(file.data() + layout.headerSize, file.size() - layout.headerSize);
        // Even the mismatch row has no error yet, because the CRC is compared in Finish.
        EXPECT_FALSE(stream.HasError()) << row.name;
        stream.Finish();
        EXPECT_EQ(row.error, std::string(stream.GetError().c_str())) << row.name;
        // A mismatch does not empty the file list, so callers have to look at the error and not at
        // the count.
        EXPECT_EQ(3u, stream.GetFileCount()) << row.name;
    }
}

TEST(FileStream, DirectoryBeyondTheFirstBlockNeverParses)
{
    StreamFileDescription description;
    // An entry takes one byte more than its name plus 8, here at least 23 + 1 + 8 = 32 bytes. 5000
    // entries therefore need at least 160000 bytes, more than the 102400 of one block.
    for (int i = 0; i < 5000; ++i)
        description.files.push_back({ "file-with-a-long-name-" + std::to_string(i), { (uint8_t)i } });
    uint32_t directorySize = 0;
    const std::vector<uint8_t> payload = BuildStreamPayload(description, directorySize);
    ASSERT_GT(directorySize, (uint32_t)kFileStreamBlockSize);
    UncompressedFileStream stream;
    stream.SetTotalSize(payload.size());
    stream.Feed(payload.data(), payload.size());
    // LoadFiles only returns false, since an unreadable directory may simply not have arrived yet;
    // Finish turns the same state into an error.
    EXPECT_FALSE(stream.LoadFiles(true));
    EXPECT_FALSE(stream.HasError()) << "quiet while streaming";
    stream.Finish();
    EXPECT_EQ("Invalid Korva Web File (Can't read Directory).", std::string(stream.GetError().c_str()));
}

TEST(FileStream, SecondDecoderGetsItsOwnDictionaryAndAThirdTakesTheSharedOneAgain)
{
    std::vector<uint8_t> compressed[3];
    std::vector<uint8_t> payloads[3];
    for (int i = 0; i < 3; ++i)
    {
        // The seeds 10, 11 and 12 give different payloads, so output decoded with another stream's
        // dictionary would not match.
        payloads[i] = Pattern(150000, (uint32_t)i + 10);
        ASSERT_TRUE(CompressStreamPayload(payloads[i], compressed[i]));
    }
    ASSERT_FALSE(IsLZMASharedBufferInUse());
    CompressedFileStreamMemory first(150000), second(150000), third(150000);
    // 200 bytes hold the header and some data, enough to take the shared buffer and stop in the
    // middle of decoding.
    first.Feed(compressed[0].data(), 200);
    EXPECT_TRUE(IsLZMASharedBufferInUse());
    // The second stream runs from start to end between the two halves of the first. Had it written
    // into the shared buffer, the first one's later matches would copy wrong bytes.
    second.Feed(compressed[1].data(), compressed[1].size());
    second.Finish();
    EXPECT_TRUE(IsLZMASharedBufferInUse()) << "the second decoder's dictionary was its own";
    first.Feed(compressed[0].data() + 200, compressed[0].size() - 200);
    first.Finish();
    // Finish gives the buffer back, not the destructor: the first stream is still alive and its
    // blocks are read below.
    EXPECT_FALSE(IsLZMASharedBufferInUse());
    third.Feed(compressed[2].data(), compressed[2].size());
    EXPECT_TRUE(IsLZMASharedBufferInUse());
    third.Finish();
    EXPECT_FALSE(IsLZMASharedBufferInUse());
    CompressedFileStreamMemory* streams[] = { &first, &second, &third };
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(150000u, streams[i]->GetProcessedBytes()) << i;
        std::vector<uint8_t> decoded;
        for (size_t p = 0; p < payloads[i].size(); ++p)
            decoded.push_back(streams[i]->GetBlocks()[p / kFileStreamBlockSize][p % kFileStreamBlockSize]);
        EXPECT_EQ(payloads[i], decoded) << i;
    }
}

TEST(FileStream, DecodesWhatPythonsLZMACompressedAndAgreesOnTheCRC)
{
    StreamFileDescription description = PatternStream(70000, 50000);
    uint32_t directorySize = 0;
    const std::vector<uint8_t> payload = BuildStreamPayload(description, directorySize);
    // The header form with the size bytes patched, as stream files store it.
    const char* compressScript =
        "import lzma, sys; data = open(sys.argv[1], \"rb\").read(); "
        "out = bytearray(lzma.compress(data, format=lzma.FORMAT_ALONE)); "
        "out[5:13] = len(data).to_bytes(8, \"little\"); sys.stdout.buffer.write(out)";
    std::vector<uint8_t> compressed;
    // Python writes this format with an unknown size and an end marker. The script puts in the
    // real size, so the stream meets a known size and a marker together.
    ASSERT_TRUE(RunPython(compressScript, payload, compressed));
    CompressedFileStreamMemory stream(payload.size());
    // In pieces, the first holding the LZMA header.
    for (size_t offset = 0; offset < compressed.size(); offset += 4099)
        stream.Feed(compressed.data() + offset, std::min<size_t>(4099, compressed.size() - offset));
    ASSERT_FALSE(stream.HasError()) << stream.GetError().c_str();
    ASSERT_EQ(payload.size(), stream.GetProcessedBytes());
    stream.Finish();
    FileStreamEntry entry;
    ASSERT_TRUE(stream.Find("level1", entry));
    EXPECT_EQ(description.files[1].second, ReadBack(entry));

    // The CRC covers the files' bytes joined in directory order, without the directory itself.
    std::vector<uint8_t> files = description.files[0].second;
    files.insert(files.end(), description.files[1].second.begin(), description.files[1].second.end());
    std::vector<uint8_t> crcText;
    ASSERT_TRUE(RunPython("import zlib, sys; print(zlib.crc32(open(sys.argv[1], \"rb\").read()))", files, crcText));
    std::vector<uint8_t> file;
    StreamFileLayout layout;
    ASSERT_TRUE(WriteStreamFile(description, file, &layout));
    // Python prints the CRC as an unsigned decimal number, and print adds the line break.
    EXPECT_EQ(std::to_string(layout.crc) + "\n", std::string(crcText.begin(), crcText.end()));

    // And Python decodes what the writer compressed.
    std::vector<uint8_t> ours;
    ASSERT_TRUE(CompressStreamPayload(payload, ours));
    const char* decompressScript =
        "import lzma, sys; data = bytearray(open(sys.argv[1], \"rb\").read()); data[5:13] = b\"\\xff\" * 8; "
        "sys.stdout.buffer.write(lzma.decompress(bytes(data), format=lzma.FORMAT_ALONE))";
    std::vector<uint8_t> decoded;
    // The script sets the size to unknown, so Python decodes up to an end marker and fails without
    // one; the writer has to end its data with it.
    ASSERT_TRUE(RunPython(decompressScript, ours, decoded));
    EXPECT_EQ(payload, decoded);
}
