// Parsing of stream file headers and directories; every field is checked against the bytes
// that are there before it is read.
#include "Runtime/Serialize/StreamFileFormat.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/Word.h"

// Turns the bytes of a stream file into a KorvaWebStreamHeader and a list of packed files, and
// hashes byte ranges. ParseStreamHeader keeps nothing between calls: each call starts at begin
// again, and its three results separate waiting for more bytes from giving up.
// ParseStreamDirectory has no such middle result, so it needs the complete directory at once. Both
// read through a StreamHeaderCursor, and ParseUncompressedFileHeader builds its list from the
// directory parse.
const char* const kCompressedStreamSignature = "KorvaWeb";
const char* const kUncompressedStreamSignature = "KorvaRaw";

namespace
{
// A cursor over [position, end) that fails once a field does not fit.
struct StreamHeaderCursor
{
    const uint8_t* position;
    const uint8_t* end;

    // On failure neither value nor position changes.
    bool ReadUInt32(uint32_t& value)
    {
        // Comparing the distance avoids forming a pointer beyond end.
        if (end - position < 4)
            return false;
        // Most significant byte first: 00 01 90 00 gives 102400. The casts come before the shifts
        // because a byte would otherwise be promoted to a signed int, which a shift by 24 can
        // overflow.
        value = ((uint32_t)position[0] << 24) | ((uint32_t)position[1] << 16) | ((uint32_t)position[2] << 8) | (uint32_t)position[3];
        position += 4;
        return true;
    }

    bool ReadString(KorvaStr& value)
    {
        // The search stops at end, so a string whose zero byte has not arrived fails instead of
        // running on.
        const void* terminator = std::memchr(position, 0, (size_t)(end - position));
        if (terminator == nullptr)
            return false;
        const uint8_t* stop = static_cast<const uint8_t*>(terminator);
        value.assign(reinterpret_cast<const char*>(position), (size_t)(stop - position));
        position = stop + 1;
        return true;
    }
};
}

int ParseStreamHeader(KorvaWebStreamHeader& header, const uint8_t* begin, const uint8_t* end)
{
    // Bytes that already differ from both signatures are no stream file, however many follow:
    // a long body without a zero byte is not searched again for every chunk that arrives.
    if (begin == end)
        return kStreamHeaderIncomplete;
    // Both signatures have eight letters, so one length serves both; the extra one takes in the
    // closing zero. With seven bytes, "KorvaRa" is compared as a prefix and still matches.
    const size_t signatureBytes = std::min<size_t>((size_t)(end - begin), strlen(kCompressedStreamSignature) + 1);
    if (memcmp(begin, kCompressedStreamSignature, signatureBytes) != 0 && memcmp(begin, kUncompressedStreamSignature, signatureBytes) != 0)
        return kStreamHeaderInvalid;
    StreamHeaderCursor cursor { begin, end };
    KorvaStr signature;
    if (!cursor.ReadString(signature))
        return kStreamHeaderIncomplete;
    if (signature == kCompressedStreamSignature)
        header.compressed = true;
    else if (signature == kUncompressedStreamSignature)
        header.compressed = false;
    else
        return kStreamHeaderInvalid;

    if (!cursor.ReadUInt32(header.streamVersion) || !cursor.ReadString(header.playerVersion) || !cursor.ReadString(header.engineVersion))
        return kStreamHeaderIncomplete;
    if (!cursor.ReadUInt32(header.sizeWord) || !cursor.ReadUInt32(header.headerSize))
        return kStreamHeaderIncomplete;
    // The fields after this are read once the whole header is there. A header size equal to the
    // bytes given passes.
    if (header.headerSize > (uint64_t)(end - begin))
        return kStreamHeaderIncomplete;

    uint32_t levelCount = 0;
    if (!cursor.ReadUInt32(header.levelsBeforeReady) || !cursor.ReadUInt32(levelCount))
        return kStreamHeaderIncomplete;
    if (header.levelsBeforeReady > levelCount)
        return kStreamHeaderInvalid;
    // Bounded by the bytes given before anything is reserved.
    if ((uint64_t)levelCount * 8 > (uint64_t)(cursor.end - cursor.position))
        return kStreamHeaderIncomplete;
    header.levels.clear();
    header.levels.reserve(levelCount);
    for (uint32_t i = 0; i < levelCount; ++i)
    {
        KorvaWebStreamHeader::LevelInfo level;
        // The results can be ignored: the check above proved that eight bytes per level remain.
        cursor.ReadUInt32(level.first);
        cursor.ReadUInt32(level.second);
        header.levels.push_back(level);
    }

    // Cleared first, so a reused header does not keep the value of an earlier parse when the
    // version lacks the field.
    header.completeFileSize = 0;
    if (header.streamVersion >= 2 && !cursor.ReadUInt32(header.completeFileSize))
        return kStreamHeaderIncomplete;
    header.directorySize = 0;
    if (header.streamVersion >= 3 && !cursor.ReadUInt32(header.directorySize))
        return kStreamHeaderIncomplete;

    // Set after the last field has been read; an early return can leave other fields already
    // filled.
    header.parsed = true;
    return kStreamHeaderParsed;
}

bool ParseStreamDirectory(const uint8_t* begin, const uint8_t* end, StreamDirectory& entries)
{
    entries.clear();
    StreamHeaderCursor cursor { begin, end };
    uint32_t count = 0;
    if (!cursor.ReadUInt32(count))
        return false;
    // Each entry takes at least 9 bytes: the name's zero byte, the offset and the size.
    if ((uint64_t)count * 9 > (uint64_t)(cursor.end - cursor.position))
        return false;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        StreamDirectoryEntry entry;
        // The check on the count covers empty names; longer ones can still run out of bytes here.
        if (!cursor.ReadString(entry.name) || !cursor.ReadUInt32(entry.offset) || !cursor.ReadUInt32(entry.size))
            return false;
        entries.push_back(entry);
    }
    return true;
}

bool ParseUncompressedFileHeader(UncompressedFileList& files, const uint8_t* begin, const uint8_t* end, int32_t baseOffset)
{
    StreamDirectory entries;
    // The caller's list is untouched when the directory fails to parse.
    if (!ParseStreamDirectory(begin, end, entries))
        return false;
    files.clear();
    files.reserve(entries.size());
    for (const StreamDirectoryEntry& entry : entries)
    {
        UncompressedFileInfo file;
        file.fileName = entry.name;
        file.offset = (int32_t)(entry.offset + (uint32_t)baseOffset);
        file.size = (int32_t)entry.size;
        files.push_back(file);
    }
    return true;
}

std::string GenerateHash(const void* bytes, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // SHA1ToString gets a pointer without a length, so the digest must be 20 bytes. A failed
    // digest gives an empty string.
    if (EVP_Digest(bytes, length, digest, &size, EVP_sha1(), nullptr) != 1 || size != 20)
        return std::string();
    return SHA1ToString(digest);
}
