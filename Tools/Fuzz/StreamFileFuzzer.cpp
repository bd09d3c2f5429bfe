// libFuzzer target of stream files: every input is a whole stream file. The header is parsed
// from growing prefixes (a longer prefix never turns a parsed header invalid), then the payload
// goes, in pieces, into the file stream its signature names, with the sizes the stream states:
// once into memory, with the directory read quietly after each piece as the main thread reads
// it while a stream downloads and once more when the stream is finished, and once into the
// download cache, which must write only plain files of one entry folder and list them in the
// entry's info file. Memory is bounded by the download size limit and by what arrived, not by
// capping what the stream states: the memory stream may hold no more blocks than its data fill.
// The uncompressed-file directory parse runs over the payload too.
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Serialize/DownloadSizeLimit.h"
#include "Runtime/Serialize/FileStream.h"
#include "Runtime/Serialize/FileStreamDiskCache.h"
#include "Runtime/Serialize/StreamFileFormat.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Decoded payloads above this are refused by the streams themselves, as a player refuses
// those above its limit.
const uint64_t kFuzzDownloadSizeLimit = 16u << 20;
const size_t kPieceBytes = 4096;
const char kFuzzUrl[] = "http://127.0.0.1/fuzzed.korva3d";

std::string gHome;

bool DropLogEntry(LogType, const char*, va_list)
{
    return false;
}

void CheckFilesComplete(FileStream& stream)
{
    FileStreamEntry entry;
    for (const KorvaStr& name : stream.GetFileNames())
    {
        if (!stream.Find(name, entry) || entry.end > stream.GetTotalSize() || entry.start > entry.end)
            abort();
    }
}

// Every path below the folder, files and folders.
void ListBelow(const std::string& folder, std::set<std::string>& paths)
{
    std::set<std::string> contents;
    GetFolderContentsAtPath(folder, contents);
    for (const std::string& path : contents)
    {
        paths.insert(path);
        if (IsDirectoryCreated(path))
            ListBelow(path, paths);
    }
}

// The memory stream's bytes: at most the blocks that its data reached and their array, the
// directory's names, and for LZMA the decoder's output buffer, its dictionary (no larger than
// the limit) and its probability tables (6 MB at the most literal bits).
void CheckMemoryFollowsData(size_t before, uint64_t processed, bool compressed)
{
    const uint64_t blocks = processed / kFileStreamBlockSize + 2;
    const uint64_t decoder = compressed ? kFuzzDownloadSizeLimit + (8u << 20) : 0;
    const uint64_t allowed = blocks * kFileStreamBlockSize + (kFuzzDownloadSizeLimit / kFileStreamBlockSize + 1) * sizeof(void*) + (256u << 10) + decoder;
    if (GetMemoryManager().GetAllocatedMemory(kMemFile) > before + allowed)
        abort();
}

void FeedIntoMemory(const KorvaWebStreamHeader& header, const uint8_t* data, size_t size, const uint8_t* payload, size_t payloadSize)
{
    const size_t before = GetMemoryManager().GetAllocatedMemory(kMemFile);
    FileStream* stream = nullptr;
    if (header.compressed)
    {
        uint64_t sizeLimit = 0;
        for (const KorvaWebStreamHeader::LevelInfo& level : header.levels)
            sizeLimit = std::max<uint64_t>(sizeLimit, level.second);
        stream = KORVA_NEW(CompressedFileStreamMemory, kMemFile)(sizeLimit);
    }
    else
    {
        UncompressedFileStream* uncompressed = KORVA_NEW(UncompressedFileStream, kMemFile)();
        uncompressed->SetTotalSize(header.completeFileSize - header.headerSize);
        stream = uncompressed;
    }
    stream->SetExpectedCRC(size > 4 ? data[size - 1] : 0);
    for (size_t offset = 0; offset < payloadSize; offset += kPieceBytes)
    {
        stream->Feed(payload + offset, std::min(kPieceBytes, payloadSize - offset));
        stream->LoadFiles(true);
        CheckMemoryFollowsData(before, stream->GetProcessedBytes(), header.compressed);
    }
    stream->Finish();
    FileStreamEntry entry;
    for (const KorvaStr& name : stream->GetFileNames())
    {
        if (!stream->Find(name, entry) || entry.end > stream->GetProcessedBytes() || entry.start > entry.end)
            abort();
    }
    KORVA_DELETE(stream, kMemFile);
}

void FeedIntoDiskCache(const KorvaWebStreamHeader& header, const uint8_t* payload, size_t payloadSize)
{
    FileStream* stream = nullptr;
    if (header.compressed)
    {
        uint64_t sizeLimit = 0;
        for (const KorvaWebStreamHeader::LevelInfo& level : header.levels)
            sizeLimit = std::max<uint64_t>(sizeLimit, level.second);
        stream = KORVA_NEW(CompressedFileStreamDiskCache, kMemFile)(kFuzzUrl, 1, sizeLimit);
    }
    else
    {
        UncompressedFileStreamDiskCache* uncompressed = KORVA_NEW(UncompressedFileStreamDiskCache, kMemFile)(kFuzzUrl, 1);
        uncompressed->SetTotalSize(header.completeFileSize - header.headerSize);
        stream = uncompressed;
    }
    for (size_t offset = 0; offset < payloadSize && !stream->HasError(); offset += kPieceBytes)
        stream->Feed(payload + offset, std::min(kPieceBytes, payloadSize - offset));
    stream->Finish();
    CheckFilesComplete(*stream);
    KORVA_DELETE(stream, kMemFile);

    // Nothing but the cache folder with at most the one entry, whose files are plain names it
    // lists; the temporary folder is empty again.
    const std::string root = gHome + "/Library/Caches";
    Cache& cache = GetCachingManager().GetCurrentCache();
    const std::string cacheFolder = cache.GetFolder(KorvaStr(), false);
    const std::string entryFolder = cache.GetFolder(Cache::URLToPath(kFuzzUrl, 1), false);
    std::set<std::string> paths;
    ListBelow(gHome, paths);
    CacheFileNames names;
    time_t time = 0;
    const bool listed = CachingManager::ReadInfoFile(entryFolder, &time, &names);
    // A stream of no files leaves an entry of its info file alone, which the reader does not use.
    std::set<std::string> allowed = { gHome + "/Library", root, root + "/Temp", cacheFolder, cacheFolder + "/__info",
        entryFolder, entryFolder + "/__info" };
    for (const KorvaStr& name : listed ? names : CacheFileNames())
    {
        if (!IsSafeCacheFileName(name))
            abort();
        allowed.insert(entryFolder + "/" + name.c_str());
    }
    for (const std::string& path : paths)
    {
        if (allowed.count(path) == 0)
        {
            std::fprintf(stderr, "the cache writer left %s\n", path.c_str());
            abort();
        }
    }
    cache.CleanCache();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    SetLogEntryHandler(&DropLogEntry);
    SetDownloadSizeLimit(kFuzzDownloadSizeLimit);
    char home[] = "/tmp/korva-stream-fuzz-XXXXXX";
    if (mkdtemp(home) == nullptr)
        abort();
    gHome = home;
    setenv("HOME", home, 1);
    atexit([] { DeleteFileOrDirectory(gHome); });
    GetCachingManager().GetCurrentCache().WaitForIndex();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KorvaWebStreamHeader header;
    const int result = ParseStreamHeader(header, data, data + size);
    for (size_t prefix = 0; prefix < std::min<size_t>(size, 64); ++prefix)
    {
        KorvaWebStreamHeader partial;
        const int partialResult = ParseStreamHeader(partial, data, data + prefix);
        if (partialResult == kStreamHeaderParsed && result != kStreamHeaderParsed)
            abort();
    }
    if (result != kStreamHeaderParsed)
        return 0;

    const uint8_t* payload = data + header.headerSize;
    const size_t payloadSize = size - header.headerSize;
    UncompressedFileList files;
    ParseUncompressedFileHeader(files, payload, payload + payloadSize, (int32_t)header.headerSize);
    if (!header.compressed && header.completeFileSize < header.headerSize)
        return 0;
    FeedIntoMemory(header, data, size, payload, payloadSize);
    FeedIntoDiskCache(header, payload, payloadSize);
    return 0;
}
