// KorvaWebStream: turns the bytes of a stream file, as a producer hands them over, into a file
// stream whose packed files load level by level. The producer copies the bytes into 128 KiB
// download buffers; the stream's own thread decodes them in order; the main thread counts the
// levels that have become loadable once per frame. Streams are reference-counted.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <utility>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Serialize/StreamFileFormat.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

class FileStream;

enum { kDownloadBufferSize = 0x20000 };

// Guards the list of live streams, every stream's reference count and the creation of its
// file stream.
extern Mutex gKorvaWebStreamsMutex;

class KorvaWebStream
{
public:
    // An empty cache path: the stream is kept in memory only. An expected CRC of 0: no check.
    KorvaWebStream(const char* cachePath, int cacheValue, uint32_t expectedCRC);

    void Retain();
    // Destroys the stream when the count drops to 0; a running decode is stopped first.
    void Release();

    // On the producer's thread; with last set the download is complete after these bytes.
    void FeedDownloadData(const uint8_t* data, size_t size, bool last);

    // Main thread, once per frame for every live stream.
    static void UpdateAllKorvaWebStreams();
    void UpdateProgress();
    void WaitForThreadDecompression();
    void AbortThreadDecompression();
    void SetThreadPriority(ThreadPriority priority) { m_DecompressionThread.SetPriority(priority); }

    bool CanLevelBeLoaded(int level) const { return level != -1 && level < m_LoadableLevels.load(std::memory_order_acquire); }
    bool IsReadyToPlay() const;
    bool IsFinished() const;
    float GetProgressForLevel(int level) const;
    float GetProgressUntilLoadable() const;
    uint32_t GetTotalBytesUntilLoadable() const;

    bool HasError() const { return m_Error.load(std::memory_order_acquire); }
    KorvaStr GetError();
    bool IsHeaderParsed() const { return m_HeaderParsed.load(std::memory_order_acquire); }
    bool IsDecompressionFinished() const { return m_DecompressionFinished.load(std::memory_order_acquire); }
    int GetLoadableLevels() const { return m_LoadableLevels.load(std::memory_order_acquire); }
    uint32_t GetPayloadBytes() const { return m_PayloadBytes.load(std::memory_order_acquire); }
    // How many download buffers the decode thread has taken, to show that it waits for full ones.
    int GetDecodedBufferCount() const { return m_DecodedBufferCount.load(std::memory_order_acquire); }
    // Valid once the header is parsed.
    const KorvaWebStreamHeader& GetHeader() const { return m_Header; }
    // Null until the header is parsed; take gKorvaWebStreamsMutex while using it off the decode
    // thread.
    FileStream* GetFileStream() { return m_FileStream; }
    // Cleared on the decode thread when the stream falls back to memory.
    bool HasCachePath() const;
    int GetAssetBundleID() const { return m_AssetBundleID; }
    void SetAssetBundleID(int instanceID) { m_AssetBundleID = instanceID; }

    // The count of live streams, for tests that check a stream left.
    static size_t GetLiveStreamCount();

    // Reached through Release only; public for the allocation macros.
    ~KorvaWebStream();

private:
    KorvaWebStream(const KorvaWebStream&) = delete;
    KorvaWebStream& operator=(const KorvaWebStream&) = delete;

    static void* DecompressionThreadEntry(void* stream);
    void RunDecompression();
    bool DecompressBuffer(const uint8_t* bytes, size_t size);
    bool CreateCompressedStream();
    bool CheckCompletedStreamForError();
    void FinishDecompression();
    void SetError(const KorvaStr& text);
    void LeaveLiveStreams();

    typedef std::pair<size_t, uint8_t*> QueuedBuffer;
    typedef std::list<QueuedBuffer, stl_allocator<QueuedBuffer, kMemFileId> > BufferQueue;

    std::atomic<int> m_BuffersOut;
    KorvaStr m_CachePath;
    int m_CacheValue;
    std::atomic<int> m_LoadableLevels;
    int m_ReferenceCount;
    std::atomic<uint32_t> m_PayloadBytes;
    int m_AssetBundleID;
    uint32_t m_ExpectedCRC;
    std::atomic<bool> m_ReadyToPlay;
    std::atomic<bool> m_HeaderParsed;
    std::atomic<bool> m_Abort;
    std::atomic<bool> m_DownloadComplete;
    std::atomic<bool> m_DecompressionFinished;
    std::atomic<bool> m_Error;
    std::atomic<int> m_DecodedBufferCount;
    KorvaStr m_ErrorText;
    KorvaWebStreamHeader m_Header;
    Thread m_DecompressionThread;
    FileStream* m_FileStream;
    BufferQueue m_Buffers;
    // Guards the buffer queue and the error text.
    Mutex m_Mutex;
};

// The process's pool of free 128 KiB download buffers, at most 4 kept.
class CacheDownloadBuffers
{
public:
    // Waits while 9 buffers of the stream are out; null once the stream has failed.
    static uint8_t* AllocateBuffer(std::atomic<int>& buffersOut, const std::atomic<bool>& error);
    static void DeallocateBuffer(std::atomic<int>& buffersOut, uint8_t* buffer);
    static void FreePooledBuffers();
};
