// CachedWriter: fills the blocks of a block sink, appending in place while the current block has
// room and moving to the next block at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CacheWriterBase;

class CachedWriter
{
public:
    // A second writing position into a sink of its own, able to report where it stands.
    struct ActiveWriter
    {
        uint8_t* cacheCurrent = nullptr;
        uint8_t* cacheStart = nullptr;
        uint8_t* cacheEnd = nullptr;
        int block = -1;
        CacheWriterBase* cacheWriter = nullptr;

        size_t GetPosition() const;
    };

    void InitWrite(CacheWriterBase& sink);
    void InitActiveWriter(ActiveWriter& activeWriter, CacheWriterBase& sink);

    void Write(const void* source, size_t size)
    {
        if (m_CacheCurrent + size < m_CacheEnd)
        {
            memcpy(m_CacheCurrent, source, size);
            m_CacheCurrent += size;
        }
        else
            WriteSlow(source, size);
    }

    template<class T>
    void Write(const T& data) { Write(&data, sizeof(T)); }

    // Copies what fits in the current block and the rest, at most one block, into the next.
    void UpdateWriteCache(const void* source, size_t size);
    void Align4Write();
    void SetPosition(size_t position);
    size_t GetPosition() const;
    // Releases the block and tells the sink the final size; its answer is returned.
    bool CompleteWriting();
    CacheWriterBase* GetCacheWriter() const { return m_CacheWriter; }

private:
    void WriteSlow(const void* source, size_t size);
    void LockBlock(int block);

    uint8_t* m_CacheCurrent = nullptr;
    uint8_t* m_CacheStart = nullptr;
    uint8_t* m_CacheEnd = nullptr;
    int m_Block = -1;
    CacheWriterBase* m_CacheWriter = nullptr;
};
