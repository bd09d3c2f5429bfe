// Growing, trimming and freeing the in-memory blocks of a BlockMemoryCacheWriter.
#include "Runtime/Misc/BlockMemoryCacheWriter.h"

#include "Runtime/Allocator/MemoryMacros.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(const MemLabelId& blockLabel)
    : m_WrittenLength(0)
    , m_LockCount(0)
    , m_BlockLabel(blockLabel)
    , m_BlockPointers(MemLabelId(kMemTempAllocId, get_current_allocation_root_header_internal()))
{
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    // Shrinking to 0 frees the blocks while the array that holds their addresses still exists.
    ResizeBlocks(0);
    m_BlockPointers.clear_dealloc();
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    const size_t oldCount = m_BlockPointers.size();
    // Surplus blocks are freed before the resize below drops their pointers.
    for (size_t i = oldCount; i > count; --i)
        KORVA_FREE(m_BlockLabel, m_BlockPointers[i - 1]);
    // Capacity at least doubles when it grows: with room for 4, a request for 5 reserves 8.
    if (m_BlockPointers.capacity() < count)
        m_BlockPointers.reserve(m_BlockPointers.capacity() * 2 > count ? m_BlockPointers.capacity() * 2 : count);
    m_BlockPointers.resize_initialized(count, nullptr);
    // Only new slots get memory, so existing blocks keep their addresses and contents.
    for (size_t i = oldCount; i < count; ++i)
        m_BlockPointers[i] = static_cast<uint8_t*>(KORVA_MALLOC_ALIGNED(m_BlockLabel, kBlockSize, 16));
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_WrittenLength = size;
    // This trims as well as grows: 1000 bytes keep 1000 / 256 + 1 = 4 blocks, and 0 bytes keep 1.
    ResizeBlocks(size / kBlockSize + 1);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(int block, uint8_t** startPos, uint8_t** endPos)
{
    const size_t needed = (size_t)block + 1;
    // Taking the larger count means locking an early block never frees later ones.
    ResizeBlocks(needed > m_BlockPointers.size() ? needed : m_BlockPointers.size());
    *startPos = m_BlockPointers[(size_t)block];
    *endPos = *startPos + kBlockSize;
    ++m_LockCount;
}

void BlockMemoryCacheWriter::UnlockCacheBlock(int)
{
    --m_LockCount;
}
