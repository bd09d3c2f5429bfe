// Blocks of a byte array handed out in place.
#include "Runtime/Serialize/MemoryCacheReader.h"

#include <cstring>

void MemoryCacheReader::DirectRead(uint8_t* destination, size_t position, size_t size)
{
    const size_t length = m_Data.size();
    // Testing the position first keeps the subtraction from wrapping when the read starts past the
    // end. With 300 bytes, a read of 100 at 250 copies 50 and fills the other 50 with zeros.
    const size_t available = position < length ? length - position : 0;
    const size_t copied = size < available ? size : available;
    if (copied > 0)
        memcpy(destination, m_Data.data() + position, copied);
    if (copied < size)
        memset(destination + copied, 0, size - copied);
}

void MemoryCacheReader::LockCacheBlock(int block, uint8_t** startPos, uint8_t** endPos)
{
    const size_t begin = (size_t)block * kCacheSize;
    const size_t length = m_Data.size();
    // The count rises before the range check, so a lock that returns null pointers must be paired
    // with an unlock too.
    ++m_LockCount;
    if (block < 0 || begin >= length)
    {
        *startPos = *endPos = nullptr;
        return;
    }
    const size_t valid = length - begin < kCacheSize ? length - begin : kCacheSize;
    *startPos = m_Data.data() + begin;
    *endPos = *startPos + valid;
}

void MemoryCacheReader::UnlockCacheBlock(int)
{
    --m_LockCount;
}
