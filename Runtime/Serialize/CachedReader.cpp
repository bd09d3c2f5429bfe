// The slow paths of CachedReader: block changes, large reads that bypass the cache, and the
// bounds checks that turn a corrupt position into one report and zeros.
#include "Runtime/Serialize/CachedReader.h"

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Stands in for a block the source could not hand out (a position at or past its end), so
// that the read pointers never derive from null.
alignas(16) static uint8_t s_EmptyBlock[16];

// Sets the readable range to start up to start + size, in absolute positions, and places the
// cursor at start. The range and block size are set before LockBlock because it uses both. No
// earlier block is released here, so a reader still holding one has to go through End first.
void CachedReader::InitRead(CacheReaderBase& source, size_t start, size_t size)
{
    m_Cacher = &source;
    m_CacheSize = source.GetCacheSize();
    m_MinimumPosition = start;
    m_MaximumPosition = start + size;
    m_OutOfBoundsRead = false;
    m_Block = -1;
    LockBlock((int)(start / m_CacheSize), true);
    // With 64-byte blocks, start 100 lies in block 1, at 100 - 64 = 36 bytes into it.
    m_CacheCurrent = m_CacheStart + (start - (size_t)m_Block * m_CacheSize);
}

void CachedReader::InitResourceImages(ResourceImageGroup& group)
{
    m_ResourceImageGroup = group;
}

// Makes block the current window without releasing the one held before, which is up to the caller,
// and leaves m_CacheCurrent for the caller to set.
void CachedReader::LockBlock(int block, bool boundedToRange)
{
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    m_Cacher->LockCacheBlock(block, &start, &end);
    if (start == nullptr || end < start)
        start = end = s_EmptyBlock;
    m_Block = block;
    m_CacheStart = start;
    m_CacheEnd = end;
    m_SourceLengthAtLock = m_Cacher->GetFileLength();
    // Clipping the window to the range lets a plain comparison with m_CacheEnd also enforce the
    // range. With 64-byte blocks and a maximum of 100, block 1 keeps 100 - 64 = 36 bytes; a block
    // that begins at or after the maximum keeps none.
    if (boundedToRange)
    {
        const size_t blockBegin = (size_t)block * m_CacheSize;
        const size_t validBytes = (size_t)(end - start);
        if (blockBegin + validBytes > m_MaximumPosition)
            m_CacheEnd = start + (m_MaximumPosition > blockBegin ? m_MaximumPosition - blockBegin : 0);
    }
}

void CachedReader::LockCacheBlockBounded()
{
    // The position is taken before the window changes, because it follows from the block and
    // cursor being replaced.
    const size_t position = GetPosition();
    if (m_Block != -1)
        m_Cacher->UnlockCacheBlock(m_Block);
    LockBlock((int)(position / m_CacheSize), true);
    m_CacheCurrent = m_CacheStart + (position - (size_t)m_Block * m_CacheSize);
}

// Sets m_OutOfBoundsRead, which stays set until the next InitRead and makes later reads return
// zeros without another message. A size of 0 at exactly the maximum passes, so a cursor may rest
// at the end of the range.
void CachedReader::OutOfBoundsError(size_t position, size_t size)
{
    if (m_OutOfBoundsRead)
        return;
    const size_t end = position + size;
    const size_t fileLength = m_Cacher->GetFileLength();
    // Every object read ends here: the path is fetched only for a read that is out of bounds.
    if (end <= fileLength && end <= m_MaximumPosition && position >= m_MinimumPosition)
        return;
    const char* kMessage = "The file '%s' is corrupted! Remove it and launch korva again!\n[Position out of bounds! %zu %s %zu]";
    const std::string path = m_Cacher->GetPathName();
    if (end > fileLength)
    {
        ErrorString(Format(kMessage, path.c_str(), end, ">", fileLength));
        m_OutOfBoundsRead = true;
    }
    if (end > m_MaximumPosition)
    {
        ErrorString(Format(kMessage, path.c_str(), end, ">", m_MaximumPosition));
        m_OutOfBoundsRead = true;
    }
    if (position < m_MinimumPosition)
    {
        ErrorString(Format(kMessage, path.c_str(), end, "<", m_MinimumPosition));
        m_OutOfBoundsRead = true;
    }
}

// Rejects an element count that the remaining bytes cannot hold, before a caller allocates for it.
// With 100 bytes left and at least 8 per element the limit is 12, so 13 fails. Elements of zero
// size have no such bound and use a fixed cap. A failure marks the whole read as bad.
bool CachedReader::CheckStoredCount(int64_t count, size_t minimumElementBytes)
{
    if (m_OutOfBoundsRead)
        return false;
    const size_t bytesLeft = GetBytesLeft();
    const uint64_t limit = minimumElementBytes > 0 ? bytesLeft / minimumElementBytes : (uint64_t)kMaximumZeroSizeArrayElements;
    // The sign is tested first, since a negative count would turn into a huge unsigned one.
    if (count >= 0 && (uint64_t)count <= limit)
        return true;
    ErrorString(Format("The file '%s' is corrupted! Remove it and launch korva again!\n[Stored count out of bounds! %lld elements of at least %zu bytes, %zu bytes left]",
        m_Cacher->GetPathName().c_str(), (long long)count, minimumElementBytes, bytesLeft));
    m_OutOfBoundsRead = true;
    return false;
}

// Counts to the end of the range, not of the file. The cursor can stand past that end, where a
// plain subtraction would wrap, so the result is then 0.
size_t CachedReader::GetBytesLeft() const
{
    const size_t position = GetPosition();
    return position < m_MaximumPosition ? m_MaximumPosition - position : 0;
}

// Splits the read into a piece up to the next block boundary, whole blocks copied straight to the
// destination, and a remainder through the cache. With 64-byte blocks, 200 bytes at position 50
// become 14, 128 and 58. The full range is checked first, so a bad read zeroes the whole
// destination.
void CachedReader::ReadSlow(void* destination, size_t size)
{
    size_t position = GetPosition();
    OutOfBoundsError(position, size);
    if (m_OutOfBoundsRead)
    {
        memset(destination, 0, size);
        return;
    }

    uint8_t* output = static_cast<uint8_t*>(destination);
    const size_t offsetInBlock = position % m_CacheSize;
    if (offsetInBlock != 0)
    {
        const size_t piece = size < m_CacheSize - offsetInBlock ? size : m_CacheSize - offsetInBlock;
        UpdateReadCache(output, piece);
        output += piece;
        position += piece;
        size -= piece;
    }

    const size_t fileLength = m_Cacher->GetFileLength();
    const size_t directEnd = position + size < fileLength ? position + size : fileLength;
    if (directEnd > position)
    {
        const size_t directBytes = (directEnd - position) / m_CacheSize * m_CacheSize;
        if (directBytes > 0)
        {
            m_Cacher->DirectRead(output, position, directBytes);
            output += directBytes;
            position += directBytes;
            size -= directBytes;
            // DirectRead bypasses the window, so the cursor has to be moved past the copied bytes
            // before the remainder is read.
            SetPosition(position);
        }
    }

    while (size > 0)
    {
        const size_t piece = size < m_CacheSize ? size : m_CacheSize;
        UpdateReadCache(output, piece);
        output += piece;
        size -= piece;
    }
}

// Copies from the current window and then at most one more, so size must not exceed one block;
// ReadSlow cuts its pieces to fit.
void CachedReader::UpdateReadCache(void* destination, size_t size)
{
    const size_t position = GetPosition();
    OutOfBoundsError(position, size);
    if (m_OutOfBoundsRead)
    {
        memset(destination, 0, size);
        return;
    }
    uint8_t* output = static_cast<uint8_t*>(destination);
    SetPosition(position);
    // The cursor may lie past m_CacheEnd, for example after Align4Read, and the negative
    // difference would become a huge size.
    size_t available = m_CacheEnd > m_CacheCurrent ? (size_t)(m_CacheEnd - m_CacheCurrent) : 0;
    const size_t first = size < available ? size : available;
    memcpy(output, m_CacheCurrent, first);
    m_CacheCurrent += first;
    if (first < size)
    {
        // The rest lies in the following block, so moving the position brings that block in before
        // the second copy.
        SetPosition(position + first);
        available = m_CacheEnd > m_CacheCurrent ? (size_t)(m_CacheEnd - m_CacheCurrent) : 0;
        const size_t rest = size - first < available ? size - first : available;
        memcpy(output + first, m_CacheCurrent, rest);
        m_CacheCurrent += rest;
        // Only a source shorter than it claims leaves bytes unread; they read as zeros.
        if (first + rest < size)
            memset(output + first + rest, 0, size - first - rest);
    }
}

// A position outside the range leaves block and cursor where they were and only sets the error
// flag. A move within the held block changes just the cursor; otherwise the old block is unlocked
// before the new one is locked, so one block is held at a time.
void CachedReader::MoveToPosition(size_t position)
{
    OutOfBoundsError(position, 0);
    if (m_OutOfBoundsRead)
        return;
    const int block = (int)(position / m_CacheSize);
    if (block != m_Block)
    {
        if (m_Block != -1)
            m_Cacher->UnlockCacheBlock(m_Block);
        LockBlock(block, true);
    }
    m_CacheCurrent = m_CacheStart + (position - (size_t)block * m_CacheSize);
}

void CachedReader::Skip(size_t bytes)
{
    // No range check is needed in this branch, because m_CacheEnd never lies beyond the range.
    if (m_CacheCurrent + bytes <= m_CacheEnd)
        m_CacheCurrent += bytes;
    else
        SetPosition(GetPosition() + bytes);
}

// Rounds the offset within the block up to a multiple of 4: 5 becomes 8, and 8 stays. This matches
// alignment in the source as long as the block size is a multiple of 4. The cursor can pass
// m_CacheEnd by up to 3 bytes; the next checked read or End reports it if that leaves the range.
void CachedReader::Align4Read()
{
    const size_t offset = (size_t)(m_CacheCurrent - m_CacheStart);
    m_CacheCurrent = m_CacheStart + ((offset + 3) & ~(size_t)3);
}

// Makes a last bounds check, which catches a cursor that ran past the range without a slow read,
// then releases the block and returns the final position. The reader needs InitRead before it is
// used again.
size_t CachedReader::End()
{
    const size_t position = GetPosition();
    OutOfBoundsError(position, 0);
    if (m_Block != -1)
        m_Cacher->UnlockCacheBlock(m_Block);
    m_Block = -1;
    m_CacheStart = m_CacheEnd = m_CacheCurrent = nullptr;
    return position;
}

// The index is used unchecked, so it must refer to an entry of the group given to
// InitResourceImages.
ResourceImage* CachedReader::GetActiveResourceImage() const
{
    if (m_ActiveResourceImage == kNoActiveResourceImage)
        return nullptr;
    return m_ResourceImageGroup.resourceImages[m_ActiveResourceImage];
}

// Returns a pointer into the image's own data, not a copy, so it is usable only while that data
// stays loaded. Failures give null and leave m_OutOfBoundsRead alone, so callers must test the
// result.
void* CachedReader::FetchResourceImageData(size_t offset, size_t size)
{
    ResourceImage* image = GetActiveResourceImage();
    if (image == nullptr || image->GetData() == nullptr)
    {
        ErrorString(std::string("Resource image for '") + m_Cacher->GetPathName() + "' couldn't be loaded!");
        return nullptr;
    }
    // Comparing with the space left avoids a sum that could wrap: for an image of 100 bytes,
    // offset 90 and size 20 fail because only 10 remain.
    if (offset > image->GetSize() || size > image->GetSize() - offset)
    {
        ErrorString(Format("The resource image '%s' is corrupted! [Range out of bounds! %zu + %zu > %u]",
            image->GetPath().c_str(), offset, size, image->GetSize()));
        return nullptr;
    }
    return image->GetData() + offset;
}

// Describes where the data lies without loading or range-checking it. Offset and size are narrowed
// to 32 bits, so both must fit, and the path is empty when no image is active.
void CachedReader::GetStreamingInfo(size_t offset, size_t size, StreamingInfo& info)
{
    info.offset = (uint32_t)offset;
    info.size = (uint32_t)size;
    ResourceImage* image = GetActiveResourceImage();
    info.path = image != nullptr ? image->GetPath() : KorvaStr();
}
