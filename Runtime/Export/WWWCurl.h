// WWWCurl: the download over libcurl, run on a thread of its own, each transfer on a multi
// handle that a cancel or the destructor wakes. The body grows in one buffer guarded by a
// mutex; progress, ETA and the error are read from the main thread without locking.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Export/WWW.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

struct curl_slist;

class WWWCurl : public WWW
{
public:
    WWWCurl(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, int cacheVersion, uint32_t expectedCRC);
    ~WWWCurl() override;

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() const override { return m_Data; }
    size_t GetSize() override;
    size_t GetPartialSize() const override { return m_Size; }
    double GetETA() const override;
    void LockPartialData() override { m_Mutex.Lock(); }
    void UnlockPartialData() override { m_Mutex.Unlock(); }
    void Cancel() override;
    float GetProgress() const override { return m_Progress.load(std::memory_order_acquire); }
    float GetUploadProgress() const override { return m_UploadProgress.load(std::memory_order_acquire); }
    const char* GetError() override;
    void SetError(const char* error) override;
    const char* GetUrl() const override { return m_Url; }
    KorvaStr GetResponseHeaders() override;
    bool HasDownloadedOrMayBlock() override;
    void BlockUntilDone() override;
    int GetType() const override { return kWWWTypeCurl; }
    void SetThreadPriority(ThreadPriority priority) override;
    bool IsDownloadingDone() const override { return !m_Thread.IsRunning(); }

    // 0 while running and after success, -1 when refused at creation, else libcurl's code.
    int GetResult() const { return m_Result.load(std::memory_order_acquire); }
    // The body's allocated size, to show how a download grew it.
    size_t GetCapacity() const { return m_Capacity; }

    // At most this many redirects are followed, over http and https only.
    enum { kMaxRedirects = 8 };

    enum RedirectCheck
    {
        // Same scheme, host and port: the script's request headers go along.
        kRedirectSameOrigin,
        // Followed without the script's request headers.
        kRedirectOtherOrigin,
        // Not followed: not http or https, from https to http, or not a URL.
        kRedirectRefused
    };
    static RedirectCheck CheckRedirect(const char* from, const char* to);
    // A Content-Length header reserves at most this much before the bytes arrive.
    static constexpr size_t kMaxReservationFromHeader = 16 * 1024 * 1024;

private:
    static void* DownloadThread(void* download);
    int GetURL();
    // One transfer of the handle, ended early once the abort flag is seen.
    int Perform(void* curl);
    // Makes a transfer that waits on a silent connection look at the abort flag now.
    void WakeTransfer();
    size_t AppendBytes(const uint8_t* bytes, size_t count);
    bool GrowTo(size_t capacity);
    // False when the body cannot be reserved: the transfer ends.
    bool ReceiveHeaderLine(const char* line, size_t length);
    // The request's headers for one hop: Content-Length only with a POST, the script's only
    // while the hop stays with the host the script named.
    void SetRequestHeaders(void* curl, bool post, bool postAtStart, bool scriptHeaders);

    static size_t WriteCallback(char* bytes, size_t size, size_t count, void* download);
    static size_t HeaderCallback(char* line, size_t size, size_t count, void* download);
    static size_t ReadCallback(char* buffer, size_t size, size_t count, void* download);
    // The counts are libcurl's curl_off_t.
    static int ProgressCallback(void* download, int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal, int64_t uploaded);

    size_t m_Capacity;
    curl_slist* m_HeaderList;
    Mutex m_Mutex;
    size_t m_Size;
    uint8_t* m_Data;
    char m_ErrorBuffer[256];
    std::atomic<bool> m_Abort;
    std::atomic<float> m_Progress;
    std::atomic<float> m_UploadProgress;
    std::atomic<int32_t> m_EstimatedSize;
    std::atomic<double> m_ETA;
    double m_StartTime;
    char* m_PostData;
    int32_t m_PostLength;
    int32_t m_PostPosition;
    WWWHeaders m_Headers;
    Thread m_Thread;
    char* m_Url;
    std::atomic<int> m_Result;
    // The download thread's view of the response being received: its status, and whether it
    // names a Location (a redirect to follow, whose body is not kept).
    long m_ResponseStatus;
    bool m_ResponseHasLocation;
    // The body was refused for its size; the error says so, not libcurl's write error.
    bool m_BodyRefused;
    // The multi handle of the transfer under way, null between transfers; the lock keeps it
    // alive while another thread wakes it.
    Mutex m_TransferMutex;
    void* m_Transfer;
};
