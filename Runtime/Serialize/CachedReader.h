// CachedReader: walks a byte range of a block source, copying from the locked block and moving
// to the next block when needed. A position outside the range or the source is reported once;
// after that every read outside the current block yields zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/ResourceImage.h"

// Elements that take no stored bytes (a class without serialized fields) cannot be bounded by the
// bytes left: an array holds at most this many of them.
const int64_t kMaximumZeroSizeArrayElements = 1 << 16;

class CacheReaderBase;
struct StreamingInfo;

class CachedReader
{
public:
    CachedReader() = default;

    void InitRead(CacheReaderBase& source, size_t start, size_t size);
    void InitResourceImages(ResourceImageGroup& group);

    void Read(void* destination, size_t size)
    {
        if (m_CacheCurrent + size <= m_CacheEnd)
        {
            memcpy(destination, m_CacheCurrent, size);
            m_CacheCurrent += size;
        }
        else
            ReadSlow(destination, size);
    }

    template<class T>
    void Read(T& data)
    {
        if (m_CacheCurrent + sizeof(T) <= m_CacheEnd)
        {
            memcpy(&data, m_CacheCurrent, sizeof(T));
            m_CacheCurrent += sizeof(T);
        }
        else
            UpdateReadCache(&data, sizeof(T));
    }

    void SetPosition(size_t position)
    {
        // Inside the locked block and the range, where no bound can be crossed, only the cursor
        // moves: the tolerant reader sets the position for every field it reads.
        const size_t blockStart = (size_t)m_Block * m_CacheSize;
        if (!m_OutOfBoundsRead && m_Block >= 0 && position >= m_MinimumPosition && position <= m_MaximumPosition && position <= m_SourceLengthAtLock
            && position >= blockStart && position - blockStart < m_CacheSize)
            m_CacheCurrent = m_CacheStart + (position - blockStart);
        else
            MoveToPosition(position);
    }
    size_t GetPosition() const { return (size_t)m_Block * m_CacheSize + (size_t)(m_CacheCurrent - m_CacheStart); }
    void Skip(size_t bytes);
    void Align4Read();
    // Releases the block and returns the position reached.
    size_t End();

    // The slow path of a read of at most one block.
    void UpdateReadCache(void* destination, size_t size);
    // Bounds check of [position, position + size); logs and sets the error flag once.
    void OutOfBoundsError(size_t position, size_t size);
    // Checks a stored element count against the bytes left in the range (elements of no stored
    // bytes against kMaximumZeroSizeArrayElements); a count that cannot fit is reported like a
    // position out of bounds and answers false.
    bool CheckStoredCount(int64_t count, size_t minimumElementBytes);
    void LockCacheBlockBounded();

    bool HasError() const { return m_OutOfBoundsRead; }
    // Marks the read failed for a cause the caller has reported.
    void FailRead() { m_OutOfBoundsRead = true; }
    size_t GetRangeStart() const { return m_MinimumPosition; }
    size_t GetRangeEnd() const { return m_MaximumPosition; }
    size_t GetBytesLeft() const;
    CacheReaderBase* GetCacher() const { return m_Cacher; }

    // Class code makes an image active just before the one sequence or streaming-info read
    // that is stored in it; the transfer function clears it after that read.
    void SetActiveResourceImage(ResourceImageGroupIndex index) { m_ActiveResourceImage = index; }
    void ClearActiveResourceImage() { m_ActiveResourceImage = kNoActiveResourceImage; }
    bool HasActiveResourceImage() const { return m_ActiveResourceImage != kNoActiveResourceImage; }
    // The active image itself; null when it is not part of the file.
    ResourceImage* GetActiveResourceImage() const;
    // Address of the active image's bytes at offset, or null (logged) when the image is missing
    // or the range does not lie inside its data.
    void* FetchResourceImageData(size_t offset, size_t size);
    void GetStreamingInfo(size_t offset, size_t size, StreamingInfo& info);

private:
    void ReadSlow(void* destination, size_t size);
    void LockBlock(int block, bool boundedToRange);
    // SetPosition with the bounds check and the block change.
    void MoveToPosition(size_t position);

    uint8_t* m_CacheCurrent = nullptr;
    uint8_t* m_CacheStart = nullptr;
    uint8_t* m_CacheEnd = nullptr;
    CacheReaderBase* m_Cacher = nullptr;
    int m_Block = -1;
    size_t m_CacheSize = 0;
    size_t m_MinimumPosition = 0;
    size_t m_MaximumPosition = 0;
    // The source's length when the block was locked; it never shrinks.
    size_t m_SourceLengthAtLock = 0;
    bool m_OutOfBoundsRead = false;
    static constexpr int kNoActiveResourceImage = -1;
    int m_ActiveResourceImage = kNoActiveResourceImage;
    ResourceImageGroup m_ResourceImageGroup;
};
