// The block changes of CachedWriter.
#include "Runtime/Serialize/CachedWriter.h"

#include "Runtime/Serialize/CacheReaderBase.h"

void CachedWriter::InitWrite(CacheWriterBase& sink)
{
    m_CacheWriter = &sink;
    m_Block = -1;
    LockBlock(0);
}

// Does not release the block held before: UpdateWriteCache and SetPosition unlock it first. The
// cursor lands on the block's first byte.
void CachedWriter::LockBlock(int block)
{
    m_Block = block;
    m_CacheWriter->LockCacheBlock(block, &m_CacheStart, &m_CacheEnd);
    m_CacheCurrent = m_CacheStart;
}

// Touches just activeWriter and its sink; this writer's own block and cursor stay as they are.
void CachedWriter::InitActiveWriter(ActiveWriter& activeWriter, CacheWriterBase& sink)
{
    activeWriter.cacheWriter = &sink;
    activeWriter.block = 0;
    sink.LockCacheBlock(0, &activeWriter.cacheStart, &activeWriter.cacheEnd);
    activeWriter.cacheCurrent = activeWriter.cacheStart;
}

size_t CachedWriter::ActiveWriter::GetPosition() const
{
    return (size_t)block * cacheWriter->GetCacheSize() + (size_t)(cacheCurrent - cacheStart);
}

// UpdateWriteCache can cross one block boundary per call, so the input is cut into pieces of at
// most a block: 1000 bytes with blocks of 256 go as 256, 256, 256 and 232.
void CachedWriter::WriteSlow(const void* source, size_t size)
{
    const size_t blockSize = m_CacheWriter->GetCacheSize();
    const uint8_t* input = static_cast<const uint8_t*>(source);
    while (size > 0)
    {
        const size_t piece = size < blockSize ? size : blockSize;
        UpdateWriteCache(input, piece);
        input += piece;
        size -= piece;
    }
}

void CachedWriter::UpdateWriteCache(const void* source, size_t size)
{
    const size_t blockSize = m_CacheWriter->GetCacheSize();
    // Taken before the cursor moves. With blocks of 256, 10 bytes at 250 end at 260: 6 fill block
    // 0 and 4 go to block 1.
    const size_t positionAfter = GetPosition() + size;
    const size_t room = (size_t)(m_CacheEnd - m_CacheCurrent);
    const size_t first = size < room ? size : room;
    memcpy(m_CacheCurrent, source, first);
    m_CacheCurrent += first;
    const int blockAfter = (int)(positionAfter / blockSize);
    // Also true when the data exactly fills the block. The next block is then locked with nothing
    // to copy, which keeps the cursor below the block's end.
    if (blockAfter != m_Block)
    {
        m_CacheWriter->UnlockCacheBlock(m_Block);
        LockBlock(blockAfter);
        memcpy(m_CacheCurrent, static_cast<const uint8_t*>(source) + first, size - first);
        m_CacheCurrent += size - first;
    }
}

// Pads by the offset in the block, which matches the position's alignment when the block size is a
// multiple of 4. Offset 254 gives 256 - 254 = 2 zeros; an aligned offset gives none.
void CachedWriter::Align4Write()
{
    static const uint8_t kZeros[4] = { 0, 0, 0, 0 };
    const size_t offset = (size_t)(m_CacheCurrent - m_CacheStart);
    const size_t padding = ((offset + 3) & ~(size_t)3) - offset;
    if (padding > 0)
        Write(kZeros, padding);
}

void CachedWriter::SetPosition(size_t position)
{
    const size_t blockSize = m_CacheWriter->GetCacheSize();
    const int block = (int)(position / blockSize);
    if (block != m_Block)
    {
        m_CacheWriter->UnlockCacheBlock(m_Block);
        LockBlock(block);
    }
    m_CacheCurrent = m_CacheStart + (position - (size_t)block * blockSize);
}

size_t CachedWriter::GetPosition() const
{
    return (size_t)m_Block * m_CacheWriter->GetCacheSize() + (size_t)(m_CacheCurrent - m_CacheStart);
}

bool CachedWriter::CompleteWriting()
{
    // Read first, since it depends on the block and cursor reset below. The cursor decides the
    // final size, so after moving back, return to the end before completing.
    const size_t position = GetPosition();
    m_CacheWriter->UnlockCacheBlock(m_Block);
    m_Block = -1;
    m_CacheStart = m_CacheEnd = m_CacheCurrent = nullptr;
    return m_CacheWriter->CompleteWriting(position);
}
