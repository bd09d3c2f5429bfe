// MemoryCacherReadBlocks: a block source over an array of equally sized memory blocks (the
// decoded payload of a stream file) and their total length.
#pragma once

#include "Runtime/Serialize/CacheReaderBase.h"

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    // The blocks are not owned; each holds blockSize bytes except the last.
    MemoryCacherReadBlocks(uint8_t** blocks, size_t length, size_t blockSize);

    void DirectRead(uint8_t* destination, size_t position, size_t size) override;
    void LockCacheBlock(int block, uint8_t** startPos, uint8_t** endPos) override;
    void UnlockCacheBlock(int) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "none"; }
    size_t GetFileLength() const override { return m_Length; }
    uint8_t* GetAddressOfMemory() override { return m_Memory != nullptr ? m_Memory[0] : nullptr; }

private:
    uint8_t** m_Memory;
    size_t m_Length;
    size_t m_BlockSize;
};
