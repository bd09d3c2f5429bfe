// The libcurl download: the transfer's options, its callbacks on the download thread (body,
// headers, upload body, progress) and the waits and errors the main thread asks for.
#include "Runtime/Export/WWWCurl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include <curl/curl.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/KorvaWebStream.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "PlatformDependent/Linux/PlatformUtilities.h"

// The product's web site, named in the User-Agent; a build may set its own.
#ifndef KORVA_PRODUCT_WEBSITE
#define KORVA_PRODUCT_WEBSITE "http://korva3d.com"
#endif

static_assert(std::is_same_v<curl_off_t, int64_t>, "the progress callback's counts");

namespace
{
const char* const kUserAgent = "KorvaPlayer/4.3.3f1 (" KORVA_PRODUCT_WEBSITE ")";

char* CopyText(const char* text, size_t length)
{
    char* copy = static_cast<char*>(KORVA_MALLOC(kMemCurl, length + 1));
    memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// A header line from a script may not end early and start another header.
KorvaStr WithoutLineBreaks(const KorvaStr& text)
{
    KorvaStr cleaned;
    cleaned.reserve(text.size());
    for (char c : text)
    {
        if (c != '\r' && c != '\n')
            cleaned.push_back(c);
    }
    return cleaned;
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, strlen(prefix)) == 0;
}
}

WWW* WWW::Create(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, int cacheVersion, uint32_t expectedCRC)
{
    return KORVA_NEW(WWWCurl, kMemCurl)(url, postData, postLength, headers, cached, cacheVersion, expectedCRC);
}

WWWCurl::WWWCurl(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, int cacheVersion, uint32_t expectedCRC)
    : WWW(cached, cacheVersion, expectedCRC)
    , m_Capacity(0)
    , m_HeaderList(nullptr)
    , m_Size(0)
    , m_Data(nullptr)
    , m_Abort(false)
    , m_Progress(0.0f)
    , m_UploadProgress(0.0f)
    , m_EstimatedSize(0)
    , m_ETA(std::numeric_limits<double>::infinity())
    , m_StartTime(GetTimeSinceStartup())
    , m_PostData(nullptr)
    , m_PostLength(-1)
    , m_PostPosition(0)
    , m_Url(CopyText(url != nullptr ? url : "", url != nullptr ? strlen(url) : 0))
    , m_Result(0)
{
    memset(m_ErrorBuffer, 0, sizeof(m_ErrorBuffer));
    if (postData == nullptr && postLength > 0)
    {
        m_Result.store(-1, std::memory_order_release);
        SetError("Internal error when creating request. Post data is NULL but length is larger than 0");
        m_Progress.store(1.0f, std::memory_order_release);
        return;
    }
    if (postData != nullptr && postLength == 0)
    {
        m_Result.store(-1, std::memory_order_release);
        SetError("Error when creating request. POST request with a zero-sized post buffer is not supported.");
        m_Progress.store(1.0f, std::memory_order_release);
        return;
    }
    m_Headers = headers;
    if (postData != nullptr && postLength >= 0)
    {
        m_PostLength = postLength;
        m_PostData = CopyText(postData, (size_t)postLength);
    }
    m_Thread.SetName("WWW");
    m_Thread.Run(&WWWCurl::DownloadThread, this);
}

WWWCurl::~WWWCurl()
{
    m_Abort.store(true, std::memory_order_release);
    m_Thread.WaitForExit(false);
    if (m_KorvaWebStream != nullptr)
        m_KorvaWebStream->AbortThreadDecompression();
    KORVA_FREE(kMemCurl, m_Data);
    KORVA_FREE(kMemCurl, m_PostData);
    KORVA_FREE(kMemCurl, m_Url);
    if (m_HeaderList != nullptr)
        curl_slist_free_all(m_HeaderList);
}

// ---- download thread ----

void* WWWCurl::DownloadThread(void* download)
{
    WWWCurl& self = *static_cast<WWWCurl*>(download);
    self.m_Result.store(self.GetURL(), std::memory_order_release);
    // The final feed is made also after a failure or a cancel: a decoder that never learns that
    // its data has ended would keep IsDone false for ever. It ends with its own length error.
    self.FeedKorvaWebStream(true);
    return nullptr;
}

int WWWCurl::GetURL()
{
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
    {
        m_Progress.store(1.0f, std::memory_order_release);
        m_UploadProgress.store(1.0f, std::memory_order_release);
        m_ETA.store(0.0, std::memory_order_release);
        return 1;
    }
    curl_easy_setopt(curl, CURLOPT_URL, m_Url);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WWWCurl::WriteCallback);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (m_PostData != nullptr && m_PostLength >= 0)
    {
        m_PostPosition = 0;
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, (long)m_PostLength);
        curl_easy_setopt(curl, CURLOPT_READDATA, this);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &WWWCurl::ReadCallback);
        m_Headers["Content-Length"] = Format("%d", m_PostLength).c_str();
    }
    if (m_HeaderList != nullptr)
    {
        curl_slist_free_all(m_HeaderList);
        m_HeaderList = nullptr;
    }
    if (!m_Headers.empty())
    {
        for (const WWWHeaders::value_type& header : m_Headers)
        {
            const KorvaStr line = WithoutLineBreaks(header.first) + ": " + WithoutLineBreaks(header.second);
            m_HeaderList = curl_slist_append(m_HeaderList, line.c_str());
        }
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, m_HeaderList);
    }
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &WWWCurl::ProgressCallback);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // A redirect may not lead to another protocol (a local file, say) nor go on for ever.
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, (long)kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // libcurl's text is taken after the transfer, so that it does not replace a cancel's.
    char curlError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &WWWCurl::HeaderCallback);

    std::string proxy;
    std::string credentials;
    if (const char* proxyServer = getenv("KORVA_PROXYSERVER"))
    {
        printf_console("Setting up proxyserver from KORVA_PROXYSERVER environment variable. Setting to: %s\n", proxyServer);
        curl_easy_setopt(curl, CURLOPT_PROXY, proxyServer);
    }
    else if (GetProxyForURL(m_Url, proxy, credentials))
    {
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
        if (!credentials.empty())
            curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, credentials.c_str());
    }
    else
    {
        // The system's answer is final: libcurl's own look-up in the environment stays out.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }

    const CURLcode result = curl_easy_perform(curl);
    // The final response's status decides, whatever the first one said.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (result == CURLE_OK && status >= 400 && GetError() == nullptr && !SetErrorFromResponseHeaders())
        SetError(Format("%ld", status).c_str());
    curl_easy_cleanup(curl);
    m_Progress.store(1.0f, std::memory_order_release);
    m_UploadProgress.store(1.0f, std::memory_order_release);
    m_ETA.store(0.0, std::memory_order_release);
    if (result != CURLE_OK && !m_Abort.load(std::memory_order_acquire))
        SetError(curlError[0] != '\0' ? curlError : curl_easy_strerror(result));
    return (int)result;
}

bool WWWCurl::GrowTo(size_t capacity)
{
    uint8_t* grown = static_cast<uint8_t*>(KORVA_REALLOC_NULL(kMemCurl, m_Data, capacity));
    if (grown == nullptr)
    {
        ErrorString("WWW: out of memory");
        return false;
    }
    m_Data = grown;
    m_Capacity = capacity;
    return true;
}

size_t WWWCurl::AppendBytes(const uint8_t* bytes, size_t count)
{
    if (bytes == nullptr)
        return 0;
    if (m_Size + count > m_Capacity)
    {
        Mutex::AutoLock lock(m_Mutex);
        size_t hint = (size_t)std::max(0, m_EstimatedSize.load(std::memory_order_acquire));
        if (hint == 0 && m_KorvaWebStream != nullptr && m_KorvaWebStream->IsHeaderParsed())
            hint = m_KorvaWebStream->GetHeader().completeFileSize;
        const size_t grown = (size_t)((double)m_Capacity * 1.5 + (double)count);
        // An announced size is taken once it is within reach of the data that has arrived, so a
        // server that announces more than it sends does not make the buffer that large.
        size_t capacity = grown;
        if (hint >= m_Size + count && hint <= grown * 2)
            capacity = hint;
        if (!GrowTo(capacity))
            return 0;
    }
    memcpy(m_Data + m_Size, bytes, count);
    m_Size += count;
    return count;
}

size_t WWWCurl::WriteCallback(char* bytes, size_t size, size_t count, void* download)
{
    WWWCurl& self = *static_cast<WWWCurl*>(download);
    const size_t total = size * count;
    if (self.m_Abort.load(std::memory_order_acquire))
        return total + 1;
    const size_t written = self.AppendBytes(reinterpret_cast<const uint8_t*>(bytes), total);
    self.FeedKorvaWebStream(false);
    return written;
}

size_t WWWCurl::HeaderCallback(char* line, size_t size, size_t count, void* download)
{
    WWWCurl& self = *static_cast<WWWCurl*>(download);
    const size_t total = size * count;
    if (self.m_Abort.load(std::memory_order_acquire))
        return total + 1;
    const KorvaStr text(line, total);
    int length = 0;
    if (sscanf(text.c_str(), "Content-Length:%d", &length) == 1 && length > 0)
    {
        Mutex::AutoLock lock(self.m_Mutex);
        self.m_EstimatedSize.store(length, std::memory_order_release);
        // Reserved up to a bound only: the rest is allocated as the bytes arrive.
        const size_t reserve = std::min((size_t)length, kMaxReservationFromHeader);
        if (self.m_Capacity < reserve && !self.GrowTo(reserve))
            return 0;
    }
    {
        Mutex::AutoLock lock(self.m_Mutex);
        self.m_ResponseHeaders += text;
        self.m_ResponseHeaders += "\r\n";
    }
    self.SetErrorFromResponseHeaders();
    return total;
}

size_t WWWCurl::ReadCallback(char* buffer, size_t size, size_t count, void* download)
{
    WWWCurl& self = *static_cast<WWWCurl*>(download);
    if (self.m_Abort.load(std::memory_order_acquire))
        return CURL_READFUNC_ABORT;
    const size_t remaining = (size_t)(self.m_PostLength - self.m_PostPosition);
    const size_t copied = std::min(remaining, size * count);
    memcpy(buffer, self.m_PostData + self.m_PostPosition, copied);
    self.m_PostPosition += (int32_t)copied;
    return copied;
}

int WWWCurl::ProgressCallback(void* download, int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal, int64_t uploaded)
{
    WWWCurl& self = *static_cast<WWWCurl*>(download);
    if (self.m_Abort.load(std::memory_order_acquire))
        return 1;
    if (downloadTotal > 0)
    {
        self.m_EstimatedSize.store((int32_t)std::min<int64_t>(downloadTotal, std::numeric_limits<int32_t>::max()), std::memory_order_release);
        self.m_Progress.store((float)((double)downloaded / (double)downloadTotal), std::memory_order_release);
        const double elapsed = std::max(0.1, GetTimeSinceStartup() - self.m_StartTime);
        const double remaining = std::max(0.0, (double)(downloadTotal - downloaded));
        // Before any byte has arrived the rate is 0 and the ETA infinite.
        self.m_ETA.store(remaining / ((double)downloaded / elapsed), std::memory_order_release);
        self.m_UploadProgress.store(1.0f, std::memory_order_release);
    }
    else if (uploadTotal > 0)
        self.m_UploadProgress.store((float)((double)uploaded / (double)uploadTotal), std::memory_order_release);
    return 0;
}

// ---- main thread ----

const uint8_t* WWWCurl::GetData()
{
    BlockUntilDone();
    return m_Data;
}

size_t WWWCurl::GetSize()
{
    BlockUntilDone();
    return m_Size;
}

double WWWCurl::GetETA() const
{
    if (m_KorvaWebStream != nullptr ? m_KorvaWebStream->IsFinished() : !m_Thread.IsRunning())
        return 0.0;
    return m_ETA.load(std::memory_order_acquire);
}

void WWWCurl::Cancel()
{
    SetError("WWW request was cancelled");
    if (m_Thread.IsRunning())
        m_Abort.store(true, std::memory_order_release);
}

const char* WWWCurl::GetError()
{
    if (m_ErrorBuffer[0] != '\0')
        return m_ErrorBuffer;
    if (m_KorvaWebStream != nullptr && m_KorvaWebStream->HasError())
    {
        SetError((m_KorvaWebStream->GetError() + " URL: " + m_Url).c_str());
        return m_ErrorBuffer;
    }
    return nullptr;
}

void WWWCurl::SetError(const char* error)
{
    strncpy(m_ErrorBuffer, error, sizeof(m_ErrorBuffer) - 1);
    m_ErrorBuffer[sizeof(m_ErrorBuffer) - 1] = '\0';
}

KorvaStr WWWCurl::GetResponseHeaders()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ResponseHeaders;
}

bool WWWCurl::HasDownloadedOrMayBlock()
{
    if (const char* error = GetError())
    {
        ErrorString(Format("You are trying to load data from a www stream which had the following error when downloading.\n%s", error));
        return false;
    }
    if (IsDone())
        return true;
    if (StartsWithNoCase(m_Url, "file://"))
        return true;
    ErrorString("You are trying to load data from a www stream which has not completed the download yet.\nYou need to yield the download or wait until isDone returns true.");
    return false;
}

void WWWCurl::BlockUntilDone()
{
    m_Thread.WaitForExit(false);
    if (m_KorvaWebStream != nullptr)
        m_KorvaWebStream->WaitForThreadDecompression();
}

void WWWCurl::SetThreadPriority(ThreadPriority priority)
{
    WWW::SetThreadPriority(priority);
    m_Thread.SetPriority(priority);
}
