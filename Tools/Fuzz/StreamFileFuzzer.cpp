// libFuzzer target of stream files: every input is a whole stream file. The header is parsed
// from growing prefixes (a longer prefix never turns a parsed header invalid), then the payload
// goes into the file stream its signature names, in pieces, with the directory read quietly
// after each piece as the main thread reads it while a stream downloads, and once more when the
// stream is finished. The uncompressed-file directory parse runs over the payload too.
#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/FileStream.h"
#include "Runtime/Serialize/StreamFileFormat.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Decoded payloads are kept small so that a run stays inside its memory limit.
const uint64_t kMaximumDecodedBytes = 4 * 1024 * 1024;
const size_t kPieceBytes = 4096;

bool DropLogEntry(LogType, const char*, va_list)
{
    return false;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    SetLogEntryHandler(&DropLogEntry);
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

    FileStream* stream = nullptr;
    if (header.compressed)
    {
        uint64_t sizeLimit = 0;
        for (const KorvaWebStreamHeader::LevelInfo& level : header.levels)
            sizeLimit = std::max<uint64_t>(sizeLimit, level.second);
        stream = KORVA_NEW(CompressedFileStreamMemory, kMemFile)(std::min(sizeLimit, kMaximumDecodedBytes));
    }
    else
    {
        if (header.completeFileSize < header.headerSize)
            return 0;
        UncompressedFileStream* uncompressed = KORVA_NEW(UncompressedFileStream, kMemFile)();
        uncompressed->SetTotalSize(std::min<uint64_t>(header.completeFileSize - header.headerSize, kMaximumDecodedBytes));
        stream = uncompressed;
    }
    stream->SetExpectedCRC(size > 4 ? data[size - 1] : 0);
    for (size_t offset = 0; offset < payloadSize; offset += kPieceBytes)
    {
        stream->Feed(payload + offset, std::min(kPieceBytes, payloadSize - offset));
        stream->LoadFiles(true);
    }
    stream->Finish();
    FileStreamEntry entry;
    for (const KorvaStr& name : stream->GetFileNames())
    {
        if (!stream->Find(name, entry) || entry.end > stream->GetProcessedBytes() || entry.start > entry.end)
            abort();
    }
    KORVA_DELETE(stream, kMemFile);
    return 0;
}
