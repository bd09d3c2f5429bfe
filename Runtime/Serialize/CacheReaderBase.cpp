// The shared parts of block sources and sinks: the default memory accessor and reading a range
// of a source through its blocks.
#include "Runtime/Serialize/CacheReaderBase.h"

#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

// Fallback for sources that do not override it: logs an error and returns null, so callers must
// handle null.
uint8_t* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

// Ignores its arguments and reports failure unless a sink overrides it.
bool CacheWriterBase::WriteHeaderAndCloseFile(void*, size_t, size_t)
{
    return false;
}

uint8_t* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

// Copies block by block, one lock at a time. With 8-byte blocks, position 6 and size 6 take bytes
// 6 to 7 from block 0 and 8 to 11 from block 1. Using end - 1 keeps a range that stops on a
// boundary from locking the block after it.
void ReadFileCache(CacheReaderBase& source, void* destination, size_t position, size_t size)
{
    // An empty range at position 0 would make end - 1 wrap around.
    if (size == 0)
        return;
    const size_t blockSize = source.GetCacheSize();
    const size_t end = position + size;
    uint8_t* output = static_cast<uint8_t*>(destination);
    for (size_t block = position / blockSize; block <= (end - 1) / blockSize; ++block)
    {
        uint8_t* start = nullptr;
        uint8_t* blockEnd = nullptr;
        source.LockCacheBlock((int)block, &start, &blockEnd);
        const size_t blockBegin = block * blockSize;
        const size_t validEnd = blockBegin + (size_t)(blockEnd - start);
        const size_t from = position > blockBegin ? position : blockBegin;
        const size_t partEnd = end < blockBegin + blockSize ? end : blockBegin + blockSize;
        size_t to = end < validEnd ? end : validEnd;
        // Without this clamp, a block that ends before the wanted bytes would start the zero fill
        // too early.
        if (start == nullptr || to < from)
            to = from;
        if (to > from)
            memcpy(output + (from - position), start + (from - blockBegin), to - from);
        // Bytes the source does not hold read as zeros.
        if (partEnd > to)
            memset(output + (to - position), 0, partEnd - to);
        source.UnlockCacheBlock((int)block);
    }
}

std::string GetNicePath(const CacheReaderBase& source)
{
    return source.GetPathName();
}
