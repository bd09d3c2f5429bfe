// The web stream decoder: the producer's download buffers, the decode thread that parses the
// header and feeds the file stream, and the main thread's per-frame count of loadable levels.
#include "Runtime/Serialize/KorvaWebStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Serialize/FileStream.h"
#include "Runtime/Serialize/FileStreamDiskCache.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

// Turns a download into a file stream while bytes still arrive. FeedDownloadData queues pooled
// buffers, the decode thread takes them from the front, parses the header and feeds the rest to
// m_FileStream, and UpdateProgress counts levels from the decoded bytes. This mutex guards the
// live list, the reference counts, the cache path and the creation and deletion of m_FileStream;
// m_Mutex guards the queue and the error text. It must be recursive, as Release and
// UpdateAllKorvaWebStreams call methods that lock it again.
Mutex gKorvaWebStreamsMutex;

namespace
{
// Both the waiting producer and the idle decode thread sleep this long between checks, so either
// may react about 50 ms late.
const double kWebStreamPollSeconds = 0.05;
// A producer waits while this many buffers of its stream are queued or being decoded.
const int kMaxBuffersOut = 9;
// The pool is shared by all streams and keeps at most this many unused buffers; further ones are
// freed.
enum { kMaxPooledBuffers = 4 };

typedef std::vector<KorvaWebStream*, stl_allocator<KorvaWebStream*, kMemFileId> > LiveWebStreams;
LiveWebStreams gKorvaWebStreams;

// A plain array, so that nothing frees it behind the clean-up at exit.
Mutex gDownloadBufferPoolMutex;
uint8_t* gDownloadBufferPool[kMaxPooledBuffers] = {};
size_t gDownloadBufferPoolCount = 0;

RegisterRuntimeInitializeAndCleanup s_DownloadBufferPoolCallbacks(nullptr, &CacheDownloadBuffers::FreePooledBuffers);
}

// ---- download buffers ----

uint8_t* CacheDownloadBuffers::AllocateBuffer(std::atomic<int>& buffersOut, const std::atomic<bool>& error)
{
    // The place is claimed first and given back if it is one too many, so two callers cannot both
    // take the last one. With 8 out the count becomes 9 and passes; with 9 out it becomes 10,
    // drops back to 9 and the caller waits.
    while (buffersOut.fetch_add(1) + 1 > kMaxBuffersOut)
    {
        buffersOut.fetch_sub(1);
        // After an error the decode thread stops returning buffers, so without this check the wait
        // might never end.
        if (error.load(std::memory_order_acquire))
            return nullptr;
        Thread::Sleep(kWebStreamPollSeconds);
    }
    {
        Mutex::AutoLock lock(gDownloadBufferPoolMutex);
        if (gDownloadBufferPoolCount > 0)
            return gDownloadBufferPool[--gDownloadBufferPoolCount];
    }
    uint8_t* buffer = static_cast<uint8_t*>(KORVA_MALLOC_NULL(kMemFile, kDownloadBufferSize));
    // The claimed place is given back, since no buffer will be returned for it.
    if (buffer == nullptr)
        buffersOut.fetch_sub(1);
    return buffer;
}

void CacheDownloadBuffers::DeallocateBuffer(std::atomic<int>& buffersOut, uint8_t* buffer)
{
    // The count belongs to the stream that took the buffer, while the memory goes to the pool that
    // all streams share.
    buffersOut.fetch_sub(1);
    Mutex::AutoLock lock(gDownloadBufferPoolMutex);
    if (gDownloadBufferPoolCount >= kMaxPooledBuffers)
        KORVA_FREE(kMemFile, buffer);
    else
        gDownloadBufferPool[gDownloadBufferPoolCount++] = buffer;
}

void CacheDownloadBuffers::FreePooledBuffers()
{
    Mutex::AutoLock lock(gDownloadBufferPoolMutex);
    while (gDownloadBufferPoolCount > 0)
        KORVA_FREE(kMemFile, gDownloadBufferPool[--gDownloadBufferPoolCount]);
}

// ---- life ----

KorvaWebStream::KorvaWebStream(const char* cachePath, int cacheValue, uint32_t expectedCRC)
    : m_BuffersOut(0)
    , m_CachePath(cachePath != nullptr ? cachePath : "")
    , m_CacheValue(cacheValue)
    , m_LoadableLevels(0)
    , m_ReferenceCount(0)
    , m_PayloadBytes(0)
    , m_AssetBundleID(0)
    , m_ExpectedCRC(expectedCRC)
    , m_ReadyToPlay(false)
    , m_HeaderParsed(false)
    , m_Abort(false)
    , m_DownloadComplete(false)
    , m_DecompressionFinished(false)
    , m_Error(false)
    , m_DecodedBufferCount(0)
    , m_FileStream(nullptr)
{
    {
        Mutex::AutoLock lock(gKorvaWebStreamsMutex);
        gKorvaWebStreams.push_back(this);
    }
    // The thread starts last, when the members have their values, because it uses the stream at
    // once. If it cannot start, the stream counts as finished with an error, so nobody waits for
    // it.
    if (!m_DecompressionThread.Run(&KorvaWebStream::DecompressionThreadEntry, this))
    {
        SetError("Invalid Korva Web File (Can't start decompression).");
        m_DecompressionFinished.store(true, std::memory_order_release);
    }
}

KorvaWebStream::~KorvaWebStream()
{
    // The decode thread uses the file stream and the queue, so it must have ended before either is
    // freed.
    AbortThreadDecompression();
    {
        Mutex::AutoLock lock(gKorvaWebStreamsMutex);
        KORVA_DELETE(m_FileStream, kMemFile);
    }
    BufferQueue buffers;
    {
        Mutex::AutoLock lock(m_Mutex);
        // The queue is emptied into a local one, so the buffers are returned without holding
        // m_Mutex.
        buffers.swap(m_Buffers);
    }
    for (const QueuedBuffer& buffer : buffers)
        CacheDownloadBuffers::DeallocateBuffer(m_BuffersOut, buffer.second);
    // Does nothing after Release, which has already taken the stream out; it matters for a stream
    // that is destroyed directly.
    LeaveLiveStreams();
}

void KorvaWebStream::Retain()
{
    Mutex::AutoLock lock(gKorvaWebStreamsMutex);
    // The count starts at 0, so creating a stream does not count as holding it.
    ++m_ReferenceCount;
}

void KorvaWebStream::Release()
{
    {
        Mutex::AutoLock lock(gKorvaWebStreamsMutex);
        if (--m_ReferenceCount > 0)
            return;
        // Out of the list first: the per-frame update no longer sees it, and the destructor
        // waits for the decode thread without holding the lock that thread may need.
        LeaveLiveStreams();
    }
    KorvaWebStream* self = this;
    KORVA_DELETE(self, kMemFile);
}

void KorvaWebStream::LeaveLiveStreams()
{
    Mutex::AutoLock lock(gKorvaWebStreamsMutex);
    // A stream that is no longer in the list is no error, as Release, UpdateProgress and the
    // destructor may all come here for the same stream.
    LiveWebStreams::iterator found = std::find(gKorvaWebStreams.begin(), gKorvaWebStreams.end(), this);
    if (found != gKorvaWebStreams.end())
        gKorvaWebStreams.erase(found);
}

size_t KorvaWebStream::GetLiveStreamCount()
{
    Mutex::AutoLock lock(gKorvaWebStreamsMutex);
    return gKorvaWebStreams.size();
}

void KorvaWebStream::SetError(const KorvaStr& text)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        m_ErrorText = text;
    }
    // The flag is set after the text, so a thread that sees the error also finds its message.
    m_Error.store(true, std::memory_order_release);
}

bool KorvaWebStream::HasCachePath() const
{
    // The decode thread clears the path when it falls back from the cache to memory, so reading it
    // needs the lock.
    Mutex::AutoLock lock(gKorvaWebStreamsMutex);
    return !m_CachePath.empty();
}

KorvaStr KorvaWebStream::GetError()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ErrorText;
}

// ---- producer ----

void KorvaWebStream::FeedDownloadData(const uint8_t* data, size_t size, bool last)
{
    while (size > 0)
    {
        QueuedBuffer buffer(0, nullptr);
        {
            Mutex::AutoLock lock(m_Mutex);
            // A last buffer with room is taken out of the queue while it is topped up, so the
            // decode thread cannot get it during the copy, which runs without the lock. The order
            // holds as long as one producer feeds the stream, since the buffer goes back to the
            // end.
            if (!m_Buffers.empty() && m_Buffers.back().first < kDownloadBufferSize)
            {
                buffer = m_Buffers.back();
                m_Buffers.pop_back();
            }
        }
        if (buffer.second == nullptr)
        {
            buffer.second = CacheDownloadBuffers::AllocateBuffer(m_BuffersOut, m_Error);
            if (buffer.second == nullptr)
                return;
        }
        // No more than the free room is copied; the loop spreads larger data over further buffers.
        const size_t chunk = std::min(size, kDownloadBufferSize - buffer.first);
        std::memcpy(buffer.second + buffer.first, data, chunk);
        buffer.first += chunk;
        data += chunk;
        size -= chunk;
        Mutex::AutoLock lock(m_Mutex);
        m_Buffers.push_back(buffer);
    }
    // Set after the last bytes are queued, so a decode thread that sees the flag also finds all
    // the buffers.
    if (last)
        m_DownloadComplete.store(true, std::memory_order_release);
}

// ---- decode thread ----

void* KorvaWebStream::DecompressionThreadEntry(void* stream)
{
    static_cast<KorvaWebStream*>(stream)->RunDecompression();
    return nullptr;
}

void KorvaWebStream::RunDecompression()
{
    while (!m_Abort.load(std::memory_order_acquire))
    {
        // Read before the queue is emptied. If it were read afterwards, the last buffer could be
        // queued just after the loop found nothing, and the thread would end without decoding it.
        const bool complete = m_DownloadComplete.load(std::memory_order_acquire);
        for (;;)
        {
            QueuedBuffer buffer(0, nullptr);
            {
                Mutex::AutoLock lock(m_Mutex);
                // Before the download is complete only full buffers: the producer may still top
                // up the last one.
                if (m_Buffers.empty() || (!complete && m_Buffers.front().first < kDownloadBufferSize))
                    break;
                buffer = m_Buffers.front();
                m_Buffers.pop_front();
            }
            const bool decoded = DecompressBuffer(buffer.second, buffer.first);
            // Returned after a failure too, or the stream's count would stay too high.
            CacheDownloadBuffers::DeallocateBuffer(m_BuffersOut, buffer.second);
            m_DecodedBufferCount.fetch_add(1, std::memory_order_acq_rel);
            // DecompressBuffer has already set the error. Buffers still in the queue are left for
            // the destructor.
            if (!decoded)
                return;
            if (m_Abort.load(std::memory_order_acquire))
                break;
        }
        if (m_Abort.load(std::memory_order_acquire))
            break;
        if (complete)
        {
            // True means that an error was set and the stream is already closed, so only a good
            // stream goes on to the final step.
            if (!CheckCompletedStreamForError())
                FinishDecompression();
            return;
        }
        Thread::Sleep(kWebStreamPollSeconds);
    }
    // Only an abort leads here: the file stream is closed without the length check, and the stream
    // is not marked as finished.
    if (m_FileStream != nullptr)
        m_FileStream->Finish();
}

bool KorvaWebStream::DecompressBuffer(const uint8_t* bytes, size_t size)
{
    // Relaxed order is enough, since only this thread sets the flag.
    if (!m_HeaderParsed.load(std::memory_order_relaxed))
    {
        // The whole header must lie in the first buffer handed over.
        const int result = ParseStreamHeader(m_Header, bytes, bytes + size);
        if (result != kStreamHeaderParsed)
        {
            SetError("Invalid Korva Web File (Can't parse header).");
            m_Abort.store(true, std::memory_order_release);
            return false;
        }
        // Set once m_Header is filled, because GetProgressForLevel and others read the levels as
        // soon as they see the flag.
        m_HeaderParsed.store(true, std::memory_order_release);
        // The rest of the buffer is the payload's start: 1000 bytes with a header of 60 leave 940
        // to feed.
        bytes += m_Header.headerSize;
        size -= m_Header.headerSize;
    }
    if (m_FileStream == nullptr && !CreateCompressedStream())
        return false;
    // A buffer that held just the header ends here, so the LZMA header check does not get an empty
    // first piece.
    if (size == 0)
        return true;
    // The count grows only after a successful Feed, so 0 means that these bytes are the whole
    // payload so far and can be fed again to another stream. Later on the earlier buffers are gone
    // and a fallback is impossible.
    const bool firstBytes = m_PayloadBytes.load(std::memory_order_acquire) == 0;
    m_FileStream->Feed(bytes, size);
    // A stream that cannot go into the cache from its first bytes on (no space, a name that
    // would leave the entry folder) is kept in memory instead.
    if (firstBytes && m_FileStream->HasError() && m_FileStream->WritesToDiskCache())
    {
        {
            // UpdateProgress uses m_FileStream under this lock, so it must not be deleted without
            // it.
            Mutex::AutoLock lock(gKorvaWebStreamsMutex);
            m_FileStream->Finish();
            KORVA_DELETE(m_FileStream, kMemFile);
            // The empty path makes CreateCompressedStream choose the memory version.
            m_CachePath.clear();
        }
        if (!CreateCompressedStream())
            return false;
        m_FileStream->Feed(bytes, size);
    }
    if (!m_FileStream->HasError())
    {
        // Counts bytes as downloaded, before decoding; GetProcessedBytes of the file stream counts
        // them after it.
        m_PayloadBytes.fetch_add((uint32_t)size, std::memory_order_acq_rel);
        return true;
    }
    SetError(m_FileStream->GetError());
    m_FileStream->Finish();
    m_DecompressionFinished.store(true, std::memory_order_release);
    return false;
}

bool KorvaWebStream::CreateCompressedStream()
{
    Mutex::AutoLock lock(gKorvaWebStreamsMutex);
    FileStream* fileStream = nullptr;
    if (m_Header.compressed)
    {
        // The LZMA header may not state more than the stream header says any level needs.
        uint64_t sizeLimit = 0;
        // The largest need is taken, not the last: levels needing 300, 500 and 400 bytes give a
        // limit of 500.
        for (const KorvaWebStreamHeader::LevelInfo& level : m_Header.levels)
            sizeLimit = std::max<uint64_t>(sizeLimit, level.second);
        if (!m_CachePath.empty())
            fileStream = KORVA_NEW(CompressedFileStreamDiskCache, kMemFile)(m_CachePath.c_str(), m_CacheValue, sizeLimit);
        else
            fileStream = KORVA_NEW(CompressedFileStreamMemory, kMemFile)(sizeLimit);
    }
    else
    {
        // The payload's size comes from the complete file size, which must hold the header.
        if (m_Header.completeFileSize < m_Header.headerSize)
        {
            SetError("Invalid Korva Web File (Can't parse header).");
            m_Abort.store(true, std::memory_order_release);
            return false;
        }
        UncompressedFileStream* uncompressed = !m_CachePath.empty()
            ? KORVA_NEW(UncompressedFileStreamDiskCache, kMemFile)(m_CachePath.c_str(), m_CacheValue)
            : KORVA_NEW(UncompressedFileStream, kMemFile)();
        // The sizes were compared above, so the subtraction cannot wrap below zero. A file of 1000
        // bytes with a header of 60 has a payload of 940.
        uncompressed->SetTotalSize(m_Header.completeFileSize - m_Header.headerSize);
        fileStream = uncompressed;
    }
    fileStream->SetExpectedCRC(m_ExpectedCRC);
    // Assigned last and under the lock, so UpdateProgress sees either null or a stream that is
    // fully set up.
    m_FileStream = fileStream;
    return true;
}

bool KorvaWebStream::CheckCompletedStreamForError()
{
    // There is no file stream if the download ended before any buffer reached the decoder. An
    // error set earlier is kept.
    if (m_FileStream == nullptr)
    {
        if (!HasError())
            SetError("Invalid Korva Web File (Can't parse header).");
        m_DecompressionFinished.store(true, std::memory_order_release);
        return true;
    }
    // Catches a download that ended early, such as 900 of 1000 bytes.
    if (m_FileStream->GetProcessedBytes() != m_FileStream->GetTotalSize() && !HasError())
    {
        SetError("Bad file length.");
        // Set after the error, so whoever sees the stream finished can also see why.
        m_DecompressionFinished.store(true, std::memory_order_release);
        m_FileStream->Finish();
        return true;
    }
    // A level stating more bytes than the whole payload would never become loadable, and the
    // stream would wait for it for ever.
    const uint64_t processed = m_FileStream->GetProcessedBytes();
    for (size_t level = 0; level < m_Header.levels.size(); ++level)
    {
        if (m_Header.levels[level].second <= processed)
            continue;
        char message[160];
        std::snprintf(message, sizeof(message), "Invalid Korva Web File (level %u needs %u bytes; the payload holds %llu).",
            (unsigned)level, (unsigned)m_Header.levels[level].second, (unsigned long long)processed);
        SetError(message);
        m_DecompressionFinished.store(true, std::memory_order_release);
        m_FileStream->Finish();
        return true;
    }
    return false;
}

void KorvaWebStream::FinishDecompression()
{
    // Finish comes before the error is read, because the CRC is compared in it.
    m_FileStream->Finish();
    const KorvaStr error = m_FileStream->GetError();
    if (!error.empty())
        SetError(error);
    m_DecompressionFinished.store(true, std::memory_order_release);
}

void KorvaWebStream::WaitForThreadDecompression()
{
    // This only waits and does not abort: the thread ends by itself once the download is marked
    // complete or decoding fails, so the last data must have been fed before.
    m_DecompressionThread.WaitForExit(false);
    // Counts the levels at once, so the caller need not wait for the next frame's update.
    UpdateProgress();
}

void KorvaWebStream::AbortThreadDecompression()
{
    // The thread looks at the flag between buffers and after a sleep, so a buffer in hand is still
    // decoded before the wait ends.
    m_Abort.store(true, std::memory_order_release);
    m_DecompressionThread.WaitForExit(false);
}

// ---- main thread ----

void KorvaWebStream::UpdateAllKorvaWebStreams()
{
    Mutex::AutoLock lock(gKorvaWebStreamsMutex);
    // A stream may leave the list while it is updated.
    const LiveWebStreams streams = gKorvaWebStreams;
    for (KorvaWebStream* stream : streams)
        stream->UpdateProgress();
}

void KorvaWebStream::UpdateProgress()
{
    Mutex::AutoLock lock(gKorvaWebStreamsMutex);
    // After an error the loadable count stays as it was, and the stream stays in the list until it
    // is released.
    if (HasError() || m_FileStream == nullptr)
        return;
    const int levelCount = (int)m_Header.levels.size();
    const bool finished = IsDecompressionFinished();
    int loadable = m_LoadableLevels.load(std::memory_order_relaxed);
    if (loadable < levelCount)
    {
        const uint64_t processed = m_FileStream->GetProcessedBytes();
        int count = loadable;
        // Counting stops at the first level that is not covered. With needs of 100, 300 and 200
        // bytes and 250 decoded, one level is loadable, although the third alone would fit.
        while (count < levelCount && m_Header.levels[(size_t)count].second <= processed)
            ++count;
        if (count > loadable)
        {
            if (m_FileStream->WritesToDiskCache())
            {
                // Levels in the disk cache become loadable only when decoding has finished.
                // Returning keeps the old count, and a later update tries again.
                if (!finished)
                    return;
            }
            else if (!m_FileStream->LoadFiles(true))
                return;
            // Raised only after the files are listed, so a level reported as loadable can be found
            // in the file stream.
            loadable = count;
            m_LoadableLevels.store(loadable, std::memory_order_release);
        }
    }
    // With no level needed before play the stream is ready from the start.
    bool ready = loadable >= (int)m_Header.levelsBeforeReady;
    // A reproduction run waits for all levels, whatever number the header asks for.
    if (RunningReproduction())
        ready = loadable >= levelCount;
    m_ReadyToPlay.store(ready, std::memory_order_release);
    // Nothing is left to count, so later updates skip this stream. This is also why the update
    // walks over a copy of the list.
    if (loadable >= levelCount)
        LeaveLiveStreams();
}

bool KorvaWebStream::IsReadyToPlay() const
{
    // A CRC can be compared only at the end, so a stream with an expected value is not ready
    // before decoding has finished. Without one, play may begin during the download.
    if (m_ExpectedCRC != 0 && !IsDecompressionFinished())
        return false;
    return m_ReadyToPlay.load(std::memory_order_acquire);
}

bool KorvaWebStream::IsFinished() const
{
    // True after a failure as well, so callers must ask HasError to tell the two apart.
    return HasError() || IsReadyToPlay();
}

float KorvaWebStream::GetProgressForLevel(int level) const
{
    if (!IsHeaderParsed() || level < 0 || level >= (int)m_Header.levels.size())
    {
        ErrorString("GetProgressForLevel level index is out of range");
        return 0.0f;
    }
    if (CanLevelBeLoaded(level))
        return 1.0f;
    // This figure is in downloaded bytes, unlike the decoded bytes that decide whether a level is
    // loadable. 300 of 1200 bytes give 0.25.
    const uint32_t needed = m_Header.levels[(size_t)level].first;
    if (needed == 0)
        return 1.0f;
    // Clamped because the download goes on past this level's bytes. The result can reach 1 shortly
    // before the level is loadable.
    return std::clamp((float)GetPayloadBytes() / (float)needed, 0.0f, 1.0f);
}

float KorvaWebStream::GetProgressUntilLoadable() const
{
    if (!IsHeaderParsed())
        return 0.0f;
    // Without this case the index below would be -1 and be reported as out of range.
    if (m_Header.levelsBeforeReady == 0)
        return 1.0f;
    // The header holds a count, so 3 levels before ready means the level at index 2.
    return GetProgressForLevel((int)m_Header.levelsBeforeReady - 1);
}

uint32_t KorvaWebStream::GetTotalBytesUntilLoadable() const
{
    // The largest value stands for a size not yet known; callers must not take it for a byte
    // count.
    if (!IsHeaderParsed())
        return 0xFFFFFFFFu;
    if (m_Header.levelsBeforeReady == 0)
        return 0;
    return m_Header.levels[(size_t)m_Header.levelsBeforeReady - 1].first;
}
