// BlockMemoryCacheWriter: a block sink that keeps every block in memory, 256 bytes each, so that
// an object written through it can be read back from the same blocks (cloning does this for
// every object it copies, reusing the blocks from one object to the next).
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Serialize/CacheReaderBase.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(const MemLabelId& blockLabel);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(int block, uint8_t** startPos, uint8_t** endPos) override;
    void UnlockCacheBlock(int block) override;
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_WrittenLength; }

    void ReserveBlockPointers(size_t count) { m_BlockPointers.reserve(count); }
    // What a block reader over the same memory is built from; null while there is no block.
    uint8_t** GetBlocks() { return m_BlockPointers.empty() ? nullptr : m_BlockPointers.data(); }
    size_t GetBlockCount() const { return m_BlockPointers.size(); }
    int GetLockCount() const { return m_LockCount; }

private:
    void ResizeBlocks(size_t count);

    size_t m_WrittenLength;
    int32_t m_LockCount;
    MemLabelId m_BlockLabel;
    dynamic_array<uint8_t*> m_BlockPointers;
};
