// The download's shared part: reference counting, recognising a stream file in the body and
// feeding its decoder, the status line's error, and the delayed call that waits for the end.
#include "Runtime/Export/WWW.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Serialize/DownloadSizeLimit.h"
#include "Runtime/Serialize/KorvaWebStream.h"
#include "Runtime/Serialize/StreamFileFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// After the fixed step and after the frame update: the phase bits a waiting script resumes in.
const int kWWWDelayCallMode = DelayedCallManager::kCallAfterFrameUpdate | DelayedCallManager::kCallNotBeforeNextFrame;

struct WWWDelayCall
{
    WWW* download;
    WWW::RequestCallback* callback;
    Object* object;
    void* userData;
    WWW::CleanupCallback* cleanup;

    static bool MatchesRecord(void* callUserData, void* cancelUserData) { return callUserData == cancelUserData; }

    static void Callback(Object* object, void* userData)
    {
        WWWDelayCall* call = static_cast<WWWDelayCall*>(userData);
        if (!call->download->IsDone())
            return;
        call->callback(object, call->userData);
        // Runs Cleanup, which frees the record.
        GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(object), &WWWDelayCall::Callback, &WWWDelayCall::MatchesRecord, call);
    }

    static void Cleanup(void* userData)
    {
        WWWDelayCall* call = static_cast<WWWDelayCall*>(userData);
        call->download->Release();
        if (call->cleanup != nullptr)
            call->cleanup(call->userData);
        KORVA_DELETE(call, kMemCurl);
    }
};
}

WWW::WWW(bool cached, int cacheVersion, uint32_t expectedCRC)
    : m_KorvaWebStream(nullptr)
    , m_StreamHeaderChecked(false)
    , m_BytesFed(0)
    , m_StreamOverflowed(false)
    , m_Cached(cached)
    , m_CacheVersion(cacheVersion)
    , m_ExpectedCRC(expectedCRC)
    , m_ThreadPriority(kNormalPriority)
    , m_RefCount(1)
    , m_AudioClip(nullptr)
{
}

WWW::~WWW()
{
    if (m_KorvaWebStream != nullptr)
        m_KorvaWebStream->Release();
}

void WWW::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void WWW::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) - 1 == 0)
    {
        // Out of the record-and-replay log's awaited set before any part of it is freed.
        CleanupWWW(this);
        WWW* self = this;
        KORVA_DELETE(self, kMemCurl);
    }
}

void RetainDownloadIn(WWW*& held, WWW* download)
{
    if (download == held)
        return;
    if (download != nullptr)
        download->Retain();
    if (held != nullptr)
        held->Release();
    held = download;
}

bool WWW::IsCached() const
{
    if (m_KorvaWebStream != nullptr)
        return m_KorvaWebStream->HasCachePath();
    return m_Cached;
}

void WWW::SetThreadPriority(ThreadPriority priority)
{
    m_ThreadPriority = priority;
    if (m_KorvaWebStream != nullptr)
        m_KorvaWebStream->SetThreadPriority(priority);
}

bool WWW::IsDone() const
{
    return !IsDownloadAwaitedByReproduction(this) && HasFinished();
}

bool WWW::HasFinished() const
{
    if (m_KorvaWebStream != nullptr)
        return m_KorvaWebStream->IsFinished();
    return IsDownloadingDone();
}

uint32_t WWW::GetEstimatedDownloadSize() const
{
    if (m_KorvaWebStream != nullptr && m_KorvaWebStream->IsHeaderParsed())
        return m_KorvaWebStream->GetHeader().completeFileSize;
    return 0;
}

size_t WWW::GetBodySizeLimit()
{
    // The stream decoder counts the bytes it is fed in 32 bits.
    return (size_t)std::min<uint64_t>(GetDownloadSizeLimit(), (uint64_t)INT32_MAX);
}

bool WWW::FeedKorvaWebStream(bool isDone)
{
    if (!m_StreamHeaderChecked)
    {
        LockPartialData();
        KorvaWebStreamHeader header;
        const uint8_t* data = GetPartialData();
        const size_t size = GetPartialSize();
        // The decoder needs the whole header in the first download buffer it is handed, so
        // nothing past that buffer is looked at: a body whose header does not end there is
        // no stream, and recognising one costs no more than a buffer however long the body.
        const size_t looked = std::min(size, (size_t)kDownloadBufferSize);
        int result = data != nullptr ? ParseStreamHeader(header, data, data + looked) : (int)kStreamHeaderIncomplete;
        if (result == kStreamHeaderIncomplete && (size >= (size_t)kDownloadBufferSize || isDone))
            result = kStreamHeaderInvalid;
        if (result == kStreamHeaderInvalid)
            m_StreamHeaderChecked = true;
        else if (result == kStreamHeaderParsed)
        {
            KorvaWebStream* stream = m_Cached ? KORVA_NEW(KorvaWebStream, kMemFile)(GetUrl(), m_CacheVersion, m_ExpectedCRC)
                                              : KORVA_NEW(KorvaWebStream, kMemFile)(nullptr, 0, m_ExpectedCRC);
            stream->SetThreadPriority(m_ThreadPriority);
            stream->Retain();
            m_KorvaWebStream = stream;
            m_StreamHeaderChecked = true;
        }
        UnlockPartialData();
    }
    if (m_KorvaWebStream == nullptr)
        return true;
    LockPartialData();
    size_t size = GetPartialSize();
    bool accepted = true;
    if (size > (size_t)INT32_MAX)
    {
        // Stream sizes are 32-bit: the bytes past that bound are refused, and the transfer ends.
        if (!m_StreamOverflowed)
        {
            m_StreamOverflowed = true;
            const KorvaStr message = Format("WWW: the stream from %s is larger than %d bytes; the download ends.", GetUrl(), INT32_MAX).c_str();
            ErrorString(message);
            SetError(message.c_str());
        }
        size = (size_t)m_BytesFed;
        accepted = false;
    }
    if (size > (size_t)m_BytesFed || isDone)
    {
        m_KorvaWebStream->FeedDownloadData(GetPartialData() + m_BytesFed, size - (size_t)m_BytesFed, isDone);
        m_BytesFed = (int32_t)size;
    }
    UnlockPartialData();
    return accepted;
}

bool WWW::HasDownloadedOrLogWhy(bool mayBlock)
{
    if (const char* error = GetError())
    {
        ErrorString(Format("You are trying to load data from a www stream which had the following error when downloading.\n%s", error));
        return false;
    }
    if (IsDone() || mayBlock)
        return true;
    ErrorString("You are trying to load data from a www stream which has not completed the download yet.\nYou need to yield the download or wait until isDone returns true.");
    return false;
}

bool WWW::SetErrorFromStatusLine(const char* line, size_t length)
{
    if (length < 4 || strncmp(line, "HTTP", 4) != 0)
        return false;
    // The status line ends at its first line feed; a carriage return before it stays.
    if (const char* lineFeed = static_cast<const char*>(memchr(line, '\n', length)))
        length = (size_t)(lineFeed - line);
    const char* blank = static_cast<const char*>(memchr(line, ' ', length));
    if (blank == nullptr)
        return false;
    // The status with its reason phrase, as the server sent them.
    const KorvaStr status(blank + 1, (size_t)(line + length - (blank + 1)));
    char* end = nullptr;
    const long code = strtol(status.c_str(), &end, 10);
    if (end == status.c_str() || code < 400)
        return false;
    SetError(status.c_str());
    return true;
}

void WWW::CallWhenDone(RequestCallback* callback, Object* object, void* userData, CleanupCallback* cleanup)
{
    Retain();
    WWWDelayCall* call = KORVA_NEW(WWWDelayCall, kMemCurl)();
    call->download = this;
    call->callback = callback;
    call->object = object;
    call->userData = userData;
    call->cleanup = cleanup;
    CallDelayed(&WWWDelayCall::Callback, PPtr<Object>(object != nullptr ? object->GetInstanceID() : 0), 0.0f, call, -1.0f, &WWWDelayCall::Cleanup, kWWWDelayCallMode);
}
