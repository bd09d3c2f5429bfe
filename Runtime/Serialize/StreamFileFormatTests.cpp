// Stream header and directory parsing: every cut of a header asks for more bytes, another
// signature is invalid, the fields of versions 1 to 3, the levels-before-ready bound, and
// directories that end exactly at or one byte past the data.
#include "Runtime/Serialize/StreamFileFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tools/DataFolderBuilder/StreamFileWriter.h"

namespace
{
// Feeds whole stream files from WriteStreamFile, and buffers put together by hand, to the parsers
// and compares results and fields. TwoFileStream is the shared starting point: files of 300 and
// 200 bytes and two levels that need the first one and then both, which fixes the offsets expected
// later. PutWord supplies the big-endian words of the hand-made buffers. Several tests cut their
// input at one length after another, so that the ends of fields and the bytes inside them are both
// tried.
StreamFileDescription TwoFileStream(uint32_t version)
{
    StreamFileDescription description;
    description.compressed = false;
    description.streamVersion = version;
    description.files = { { "mainData", std::vector<uint8_t>(300, 1) }, { "level1", std::vector<uint8_t>(200, 2) } };
    description.levelFileCounts = { 1, 2 };
    description.levelsBeforeReady = 2;
    return description;
}

void PutWord(std::vector<uint8_t>& out, uint32_t value)
{
    // The shift must be signed: the loop ends when it reaches -8. The value 30 comes out as 00 00
    // 00 1E.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((uint8_t)(value >> shift));
}
}

TEST(StreamFileFormat, HeaderCutShortAnywhereNeedsMoreAndAnotherSignatureIsInvalid)
{
    std::vector<uint8_t> file;
    StreamFileLayout layout;
    ASSERT_TRUE(WriteStreamFile(TwoFileStream(3), file, &layout));
    // Length 0 covers the empty range; the full header size is left out because it would parse.
    for (uint32_t length = 0; length < layout.headerSize; ++length)
    {
        // A new header for each cut, so that parsed cannot be left over from another pass.
        KorvaWebStreamHeader header;
        EXPECT_EQ(kStreamHeaderIncomplete, ParseStreamHeader(header, file.data(), file.data() + length)) << "cut at " << length;
        EXPECT_FALSE(header.parsed);
    }
    std::vector<uint8_t> other = file;
    // Index 5 is the first letter in which the signatures differ, W or R; X fits neither.
    other[5] = 'X';
    // Nine bytes hold the complete signature with its zero. However many fields follow, the answer
    // must stay invalid and not turn into a request for more.
    for (uint32_t length = 9; length <= layout.headerSize; ++length)
    {
        KorvaWebStreamHeader header;
        EXPECT_EQ(kStreamHeaderInvalid, ParseStreamHeader(header, other.data(), other.data() + length)) << "cut at " << length;
    }
}

// The answer has to come from the leading bytes alone. "Korva" fits both signatures and "KorvaRa"
// fits one, so they wait, while the sixth byte of "KorvaX" settles it without a terminator.
TEST(StreamFileFormat, BytesThatLeaveBothSignaturesAreInvalidAtOnce)
{
    const struct
    {
        const char* name;
        std::string bytes;
        int result;
    } cases[] = {
        { "a text without a zero byte", std::string(5000, 'x'), kStreamHeaderInvalid },
        { "differs in its sixth byte", "KorvaX", kStreamHeaderInvalid },
        { "a prefix of both signatures", "Korva", kStreamHeaderIncomplete },
        { "a prefix of one signature", "KorvaRa", kStreamHeaderIncomplete },
        { "nothing yet", "", kStreamHeaderIncomplete },
    };
    for (const auto& row : cases)
    {
        KorvaWebStreamHeader header;
        const uint8_t* begin = reinterpret_cast<const uint8_t*>(row.bytes.data());
        // The range ends at size(), so the zero that std::string keeps behind its text is not part
        // of the input.
        EXPECT_EQ(row.result, ParseStreamHeader(header, begin, begin + row.bytes.size())) << row.name;
    }
}

TEST(StreamFileFormat, ParsesTheFieldsOfEachVersion)
{
    // The complete file size is stored from version 2 on; version 1 must report 0.
    struct Row { uint32_t version; uint32_t extraBytes; bool hasCompleteSize; };
    const Row rows[] = { { 1, 0, false }, { 2, 4, true }, { 3, 8, true } };
    for (const Row& row : rows)
    {
        std::vector<uint8_t> file;
        StreamFileLayout layout;
        ASSERT_TRUE(WriteStreamFile(TwoFileStream(row.version), file, &layout));
        KorvaWebStreamHeader header;
        // The range stops exactly at the header size, so a parser that wanted one byte more would
        // answer incomplete.
        ASSERT_EQ(kStreamHeaderParsed, ParseStreamHeader(header, file.data(), file.data() + layout.headerSize)) << row.version;
        EXPECT_TRUE(header.parsed);
        EXPECT_FALSE(header.compressed);
        EXPECT_EQ(row.version, header.streamVersion);
        EXPECT_EQ("korva-3", std::string(header.playerVersion.c_str()));
        EXPECT_EQ("4.3.3f1", std::string(header.engineVersion.c_str()));
        EXPECT_EQ(layout.headerSize, header.headerSize);
        EXPECT_EQ(2u, header.levelsBeforeReady);
        // Asserted, since the lines below index both levels.
        ASSERT_EQ(2u, header.levels.size());
        // The 36-byte directory, then the files at 48 and 352.
        EXPECT_EQ(36u, layout.directorySize);
        // The second value of a level is the end of the last file it needs: 348 for mainData, 552
        // for level1. The directory's 36 bytes are 4 for the count, 17 for the mainData entry and
        // 15 for the level1 entry.
        EXPECT_EQ(48u + 300, header.levels[0].second);
        EXPECT_EQ(352u + 200, header.levels[1].second);
        EXPECT_EQ(row.hasCompleteSize ? (uint32_t)file.size() : 0u, header.completeFileSize) << row.version;
    }
}

TEST(StreamFileFormat, LevelsBeforeReadyMayEqualTheLevelCountButNotExceedIt)
{
    for (uint32_t ready : { 2u, 3u })
    {
        StreamFileDescription description = TwoFileStream(3);
        // The description has two levels, so 2 is the largest count accepted and 3 the first one
        // refused.
        description.levelsBeforeReady = ready;
        std::vector<uint8_t> file;
        ASSERT_TRUE(WriteStreamFile(description, file));
        KorvaWebStreamHeader header;
        // The whole file is passed, so a lack of bytes cannot be the reason for the refusal.
        EXPECT_EQ(ready == 2 ? kStreamHeaderParsed : kStreamHeaderInvalid, ParseStreamHeader(header, file.data(), file.data() + file.size())) << ready;
    }
}

TEST(StreamFileFormat, LevelCountBeyondTheBytesNeedsMoreInsteadOfReserving)
{
    std::vector<uint8_t> bytes = { 'K', 'o', 'r', 'v', 'a', 'R', 'a', 'w', 0 };
    PutWord(bytes, 1);
    // Two lone zero bytes are an empty player version and an empty engine version.
    bytes.push_back(0);
    bytes.push_back(0);
    PutWord(bytes, 0);
    PutWord(bytes, 30);
    PutWord(bytes, 0);
    PutWord(bytes, 0xFFFFFFFFu);
    bytes.resize(30, 0);
    KorvaWebStreamHeader header;
    EXPECT_EQ(kStreamHeaderIncomplete, ParseStreamHeader(header, bytes.data(), bytes.data() + bytes.size()));
}

TEST(StreamFileFormat, DirectoryEndingAtTheDataEndParsesAndOneByteShortFails)
{
    std::vector<uint8_t> directory;
    PutWord(directory, 2);
    const char* names[] = { "mainData", "sharedassets0.assets" };
    for (int i = 0; i < 2; ++i)
    {
        // The added one copies the name's zero byte, which ends the string for the cursor.
        directory.insert(directory.end(), names[i], names[i] + std::char_traits<char>::length(names[i]) + 1);
        PutWord(directory, 100u + (uint32_t)i);
        PutWord(directory, 7u + (uint32_t)i);
    }
    StreamDirectory entries;
    ASSERT_TRUE(ParseStreamDirectory(directory.data(), directory.data() + directory.size(), entries));
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("sharedassets0.assets", std::string(entries[1].name.c_str()));
    EXPECT_EQ(101u, entries[1].offset);
    EXPECT_EQ(8u, entries[1].size);

    UncompressedFileList files;
    ASSERT_TRUE(ParseUncompressedFileHeader(files, directory.data(), directory.data() + directory.size(), 40));
    // The stored offset 101 moved by the base 40; the size stays as it was.
    EXPECT_EQ(141, files[1].offset);
    EXPECT_EQ(8, files[1].size);

    // The directory has 50 bytes: 4, then 17 and 29 for the entries. Cuts below 4 fail at the
    // count, those below 22 at the minimum of 9 bytes per entry, and the rest inside an entry.
    for (size_t cut = 0; cut < directory.size(); ++cut)
        EXPECT_FALSE(ParseStreamDirectory(directory.data(), directory.data() + cut, entries)) << "cut at " << cut;
    EXPECT_FALSE(ParseUncompressedFileHeader(files, directory.data(), directory.data() + directory.size() - 1, 40));
}

TEST(StreamFileFormat, HashIsTheSHA1InLowerCaseHex)
{
    // The length 3 leaves out the literal's closing zero, which would change the digest.
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", GenerateHash("abc", 3));
    // A length of zero is valid input and still gives 40 digits, unlike a failed digest.
    EXPECT_EQ("da39a3ee5e6b4b0d3255bfef95601890afd80709", GenerateHash("", 0));
}
