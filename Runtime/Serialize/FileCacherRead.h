// FileCacherRead: a block source over a file on disk, read in blocks of which at most a given
// number stay cached beyond those locked; the least recently used unlocked block goes first.
#pragma once

#include <map>

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Serialize/CacheReaderBase.h"

class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const std::string& path, size_t cacheSize, size_t maximumCachedBlocks);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void DirectRead(uint8_t* destination, size_t position, size_t size) override;
    void LockCacheBlock(int block, uint8_t** startPos, uint8_t** endPos) override;
    void UnlockCacheBlock(int block) override;
    size_t GetCacheSize() const override { return m_CacheSize; }
    std::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileSize; }

    bool IsOpen() const { return m_File >= 0; }
    size_t GetCachedBlockCount() const { return m_CachedBlocks.size(); }
    bool IsBlockCached(int block) const { return m_CachedBlocks.find(block) != m_CachedBlocks.end(); }

    // Frees the least recently used unlocked block; false when every cached block is locked.
    bool FreeSingleCache();

private:
    struct CacheBlock
    {
        uint8_t* data = nullptr;
        int block = 0;
        int lockCount = 0;
        int lastUsed = 0;
    };
    typedef std::map<int, CacheBlock, std::less<int>, stl_allocator<std::pair<const int, CacheBlock>, kMemFileId> > CacheBlocks;

    // Reads from the file; bytes it cannot deliver are zeros.
    void ReadFromFile(uint8_t* destination, size_t position, size_t size);

    CacheBlocks m_CachedBlocks;
    size_t m_CacheSize;
    size_t m_MaximumCachedBlocks;
    size_t m_FileSize = 0;
    int m_UseCounter = 0;
    std::string m_Path;
    int m_File = -1;
};
