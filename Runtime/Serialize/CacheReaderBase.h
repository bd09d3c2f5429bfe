// CacheReaderBase: a block source that hands out fixed-size blocks of a file, of memory blocks
// or of a byte array to a CachedReader; CacheWriterBase is the matching block sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;

    // Copies bytes at an absolute position, bypassing the blocks.
    virtual void DirectRead(uint8_t* destination, size_t position, size_t size) = 0;
    // Makes block n available; end is the end of its valid bytes.
    virtual void LockCacheBlock(int block, uint8_t** startPos, uint8_t** endPos) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    virtual uint8_t* GetAddressOfMemory();
};

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;

    virtual bool CompleteWriting(size_t size) = 0;
    virtual bool WriteHeaderAndCloseFile(void* header, size_t offset, size_t size);
    virtual void LockCacheBlock(int block, uint8_t** startPos, uint8_t** endPos) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    virtual uint8_t* GetAddressOfMemory();
};

// Reads a range of any source through its blocks.
void ReadFileCache(CacheReaderBase& source, void* destination, size_t position, size_t size);
// The source's name for messages.
std::string GetNicePath(const CacheReaderBase& source);
