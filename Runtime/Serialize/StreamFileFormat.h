// The stream file: a big-endian header (signature "KorvaWeb" for an LZMA payload or "KorvaRaw"
// for a stored one, versions, the bytes each level needs), then the payload, which begins with
// a directory of the packed files. Parsing of the header and of the directory, and the hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"

struct KorvaWebStreamHeader
{
    // Per level: payload bytes that must have arrived, decompressed bytes that must exist.
    typedef std::pair<uint32_t, uint32_t> LevelInfo;

    uint32_t streamVersion = 0;
    KorvaStr playerVersion;
    KorvaStr engineVersion;
    // Kept as stored; nothing reads it.
    uint32_t sizeWord = 0;
    uint32_t headerSize = 0;
    uint32_t completeFileSize = 0;
    uint32_t levelsBeforeReady = 0;
    // From stream version 3 on: the directory's size, the word after the complete file size.
    uint32_t directorySize = 0;
    std::vector<LevelInfo, stl_allocator<LevelInfo, kMemFileId> > levels;
    bool parsed = false;
    bool compressed = false;
};

enum StreamHeaderResult
{
    kStreamHeaderParsed = 0,
    kStreamHeaderIncomplete = 1,
    kStreamHeaderInvalid = 2
};

extern const char* const kCompressedStreamSignature;
extern const char* const kUncompressedStreamSignature;

// The directory lies within the first block of the payload.
enum { kStreamDirectoryLimit = 102400 };

// 0 when the whole header (header size bytes) lies in [begin, end); 1 when more bytes are
// needed; 2 for another signature or more levels before ready than levels.
int ParseStreamHeader(KorvaWebStreamHeader& header, const uint8_t* begin, const uint8_t* end);

// One packed file of an uncompressed stream.
struct UncompressedFileInfo
{
    KorvaStr fileName;
    int32_t offset = 0;
    int32_t size = 0;
};

// One directory entry as stored: the file's bytes are [offset, offset + size) of the payload.
struct StreamDirectoryEntry
{
    KorvaStr name;
    uint32_t offset = 0;
    uint32_t size = 0;
};
typedef std::vector<StreamDirectoryEntry, stl_allocator<StreamDirectoryEntry, kMemFileId> > StreamDirectory;
typedef std::vector<UncompressedFileInfo, stl_allocator<UncompressedFileInfo, kMemFileId> > UncompressedFileList;

// The directory at begin; false when the data ends before the count or inside an entry.
bool ParseStreamDirectory(const uint8_t* begin, const uint8_t* end, StreamDirectory& entries);
// The same, each offset moved by baseOffset (the header size gives positions in the file).
bool ParseUncompressedFileHeader(UncompressedFileList& files, const uint8_t* begin, const uint8_t* end, int32_t baseOffset);

// The SHA-1 digest of the bytes as 40 lower-case hexadecimal digits.
std::string GenerateHash(const void* bytes, size_t length);
