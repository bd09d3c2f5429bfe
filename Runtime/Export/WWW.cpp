// The download's shared part: reference counting, recognising a stream file in the body and
// feeding its decoder, the status line's error, and the delayed call that waits for the end.
#include "Runtime/Export/WWW.h"

#include <cstdlib>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Serialize/KorvaWebStream.h"
#include "Runtime/Serialize/StreamFileFormat.h"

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
    , m_Cached(cached)
    , m_CacheVersion(cacheVersion)
    , m_ExpectedCRC(expectedCRC)
    , m_ThreadPriority(kNormalPriority)
    , m_RefCount(1)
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
        WWW* self = this;
        KORVA_DELETE(self, kMemCurl);
    }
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

void WWW::FeedKorvaWebStream(bool isDone)
{
    if (!m_StreamHeaderChecked)
    {
        LockPartialData();
        KorvaWebStreamHeader header;
        const uint8_t* data = GetPartialData();
        const size_t size = GetPartialSize();
        const int result = data != nullptr ? ParseStreamHeader(header, data, data + size) : (int)kStreamHeaderIncomplete;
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
        return;
    LockPartialData();
    const size_t size = GetPartialSize();
    if (size > (size_t)m_BytesFed || isDone)
    {
        m_KorvaWebStream->FeedDownloadData(GetPartialData() + m_BytesFed, size - (size_t)m_BytesFed, isDone);
        m_BytesFed = (int32_t)size;
    }
    UnlockPartialData();
}

bool WWW::SetErrorFromResponseHeaders()
{
    const KorvaStr headers = GetResponseHeaders();
    // The last status line decides: after a redirect or a "100 Continue" the final response's
    // status is the one that holds.
    size_t lineStart = KorvaStr::npos;
    for (size_t at = 0; at < headers.size(); at = headers.find('\n', at) + 1)
    {
        if (headers.compare(at, 5, "HTTP/") == 0)
            lineStart = at;
        if (headers.find('\n', at) == KorvaStr::npos)
            break;
    }
    if (lineStart == KorvaStr::npos)
        return false;
    KorvaStr line = headers.substr(lineStart, headers.find('\n', lineStart) - lineStart);
    const size_t blank = line.find(' ');
    if (blank == KorvaStr::npos)
        return false;
    const char* status = line.c_str() + blank + 1;
    char* end = nullptr;
    const long code = strtol(status, &end, 10);
    if (end == status || code < 400)
        return false;
    SetError(status);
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
