// Growing and trimming the byte array behind a MemoryCacheWriter.
#include "Runtime/Serialize/MemoryCacheWriter.h"

bool MemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Data.resize_uninitialized(size);
    if (m_Data.owns_data())
        m_Data.shrink_to_fit();
    return true;
}

void MemoryCacheWriter::LockCacheBlock(int block, uint8_t** startPos, uint8_t** endPos)
{
    const size_t needed = ((size_t)block + 1) * kCacheSize;
    if (m_Data.size() < needed)
    {
        // Doubling keeps a long write linear; the array grows to at least what this block needs.
        if (needed > m_Data.capacity())
            m_Data.reserve(needed > m_Data.capacity() * 2 ? needed : m_Data.capacity() * 2);
        m_Data.resize_uninitialized(needed);
    }
    ++m_LockCount;
    *startPos = m_Data.data() + (size_t)block * kCacheSize;
    *endPos = *startPos + kCacheSize;
}

void MemoryCacheWriter::UnlockCacheBlock(int)
{
    --m_LockCount;
}
