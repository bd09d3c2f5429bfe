// WWW: one download of a URL, reference-counted, with its body, response headers, progress and
// error. When the body turns out to be a stream file, every received byte also goes to a web
// stream decoder. WWWCurl (WWWCurl.h) is the network implementation; WWW::Create makes one.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Threads/PlatformThread.h"

class AudioClip;
class KorvaWebStream;
class Object;

class WWW
{
public:
    typedef std::map<KorvaStr, KorvaStr, std::less<KorvaStr>, stl_allocator<std::pair<const KorvaStr, KorvaStr>, kMemCurlId> > WWWHeaders;
    typedef void RequestCallback(Object* object, void* userData);
    typedef void CleanupCallback(void* userData);

    enum { kWWWTypeCurl = 0, kWWWTypeCached = 2 };

    // Starts the download; null post data with length -1 is a GET. The count is 1.
    static WWW* Create(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached = false, int cacheVersion = 0, uint32_t expectedCRC = 0);

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() const = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() const = 0;
    virtual double GetETA() const = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    virtual float GetProgress() const = 0;
    virtual float GetUploadProgress() const = 0;
    // Null when there is no error.
    virtual const char* GetError() = 0;
    // Keeps at most 255 characters.
    virtual void SetError(const char*) {}
    virtual const char* GetUrl() const = 0;
    virtual KorvaStr GetResponseHeaders() { return m_ResponseHeaders; }
    // Logs why not when the data may not be handed out yet.
    virtual bool HasDownloadedOrMayBlock() = 0;
    virtual void BlockUntilDone() = 0;
    virtual int GetSecurityPolicy() const { return 1; }
    virtual int GetType() const = 0;
    virtual KorvaWebStream* GetKorvaWebStream() const { return m_KorvaWebStream; }
    virtual bool IsCached() const;
    virtual void SetThreadPriority(ThreadPriority priority);
    virtual ~WWW();
    virtual bool IsDownloadingDone() const = 0;

    // Done for the game: finished, and not held back by the record-and-replay log, which lets a
    // download complete only at the start of a frame.
    bool IsDone() const;
    // The transfer (and the stream it feeds) is through.
    bool HasFinished() const;
    // The stream's complete size once its header is parsed, else 0.
    uint32_t GetEstimatedDownloadSize() const;
    ThreadPriority GetThreadPriority() const { return m_ThreadPriority; }
    // Calls back on the main thread, from the delayed-call manager, once the download is done.
    void CallWhenDone(RequestCallback* callback, Object* object, void* userData, CleanupCallback* cleanup);

    void Retain();
    void Release();
    int GetReferenceCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // The audio clip that plays this download, or null. The clip sets and clears it, and the
    // kit's file callbacks read it, between LockPartialData and UnlockPartialData.
    AudioClip* GetAudioClip() const { return m_AudioClip; }
    void SetAudioClip(AudioClip* clip) { m_AudioClip = clip; }

protected:
    WWW(bool cached, int cacheVersion, uint32_t expectedCRC);
    // On the download thread: recognises a stream file at the start of the body and hands it
    // the bytes that arrived since the last call. False once the body has grown past what a
    // stream may hold (with a logged error): the transfer is to end.
    bool FeedKorvaWebStream(bool isDone);
    // One received header line: a status line of 400 or more becomes the error. Only the new
    // line is looked at, so a response with many header lines costs no more than their bytes.
    bool SetErrorFromStatusLine(const char* line, size_t length);
    // The most body bytes a download keeps: the download size limit, and never more than the
    // stream decoder's 32-bit counts hold.
    static size_t GetBodySizeLimit();
    // The check of HasDownloadedOrMayBlock: an error, or a download not done where asking early
    // may not block, is logged and answers false.
    bool HasDownloadedOrLogWhy(bool mayBlock);

    KorvaWebStream* m_KorvaWebStream;
    bool m_StreamHeaderChecked;
    int32_t m_BytesFed;
    // The body grew past the 32-bit bound of the stream's counts; logged once.
    bool m_StreamOverflowed;
    bool m_Cached;
    int32_t m_CacheVersion;
    uint32_t m_ExpectedCRC;
    ThreadPriority m_ThreadPriority;
    KorvaStr m_ResponseHeaders;

private:
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    std::atomic<int> m_RefCount;
    AudioClip* m_AudioClip;
};

// Holds a download's partial data locked for its life; a null download locks nothing.
class WWWPartialDataLock
{
public:
    explicit WWWPartialDataLock(WWW* download) : m_Download(download)
    {
        if (m_Download != nullptr)
            m_Download->LockPartialData();
    }
    ~WWWPartialDataLock()
    {
        if (m_Download != nullptr)
            m_Download->UnlockPartialData();
    }
    WWWPartialDataLock(const WWWPartialDataLock&) = delete;
    WWWPartialDataLock& operator=(const WWWPartialDataLock&) = delete;

private:
    WWW* m_Download;
};

// Makes held the download (or null) with a reference of its own, releasing the one it held.
void RetainDownloadIn(WWW*& held, WWW* download);
