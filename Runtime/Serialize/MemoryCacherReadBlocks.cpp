// Blocks of a memory-block array handed out in place.
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, size_t length, size_t blockSize)
    : m_Memory(blocks), m_Length(length), m_BlockSize(blockSize)
{
}

void MemoryCacherReadBlocks::DirectRead(uint8_t* destination, size_t position, size_t size)
{
    ReadFileCache(*this, destination, position, size);
}

void MemoryCacherReadBlocks::LockCacheBlock(int block, uint8_t** startPos, uint8_t** endPos)
{
    const size_t begin = (size_t)block * m_BlockSize;
    // A block outside the data gives two null pointers, an empty range.
    if (block < 0 || begin >= m_Length || m_Memory == nullptr)
    {
        *startPos = *endPos = nullptr;
        return;
    }
    // The last block may be shorter. With a length of 1000 and blocks of 400, block 2 begins at
    // 800 and its end lies 200 bytes after its start.
    const size_t valid = m_Length - begin < m_BlockSize ? m_Length - begin : m_BlockSize;
    *startPos = m_Memory[block];
    *endPos = *startPos + valid;
}
