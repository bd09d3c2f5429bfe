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
#include "Runtime/Export/WWWReplayed.h"
#include "Runtime/Misc/ReproductionLog.h"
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

// The redirect statuses libcurl would follow.
bool IsFollowedRedirect(long status)
{
    return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A decimal number after optional blanks, saturated at 2^62; 0 without digits.
int64_t ParseHeaderNumber(const char* text, size_t length)
{
    size_t at = 0;
    while (at < length && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    int64_t value = 0;
    for (; at < length && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min<int64_t>(value * 10 + (text[at] - '0'), (int64_t)1 << 62);
    return value;
}

struct UrlOrigin
{
    std::string scheme;
    std::string host;
    std::string port;
};

// The scheme, host and port (the scheme's own when none is given) of an absolute URL, the
// scheme and host in lower case; false when libcurl cannot parse it.
bool GetUrlOrigin(const char* url, UrlOrigin& origin)
{
    CURLU* parsed = curl_url();
    if (parsed == nullptr)
        return false;
    bool ok = curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK;
    std::string* const parts[] = { &origin.scheme, &origin.host, &origin.port };
    const CURLUPart names[] = { CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT };
    for (int i = 0; ok && i < 3; ++i)
    {
        char* part = nullptr;
        ok = curl_url_get(parsed, names[i], &part, names[i] == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0) == CURLUE_OK;
        if (ok)
        {
            *parts[i] = part;
            curl_free(part);
        }
    }
    curl_url_cleanup(parsed);
    for (char& c : origin.scheme)
        c = ToLower(c);
    for (char& c : origin.host)
        c = ToLower(c);
    return ok;
}
}

WWW* WWW::Create(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, int cacheVersion, uint32_t expectedCRC)
{
    WWW* download = nullptr;
    // A replay with a remap file serves the recorded bytes of a listed URL.
    if (GetReproduceMode() == kReproduceReplay && GetRemappedWWWStreamData() != nullptr)
    {
        std::string recorded;
        if (FindRemappedDownload(url, recorded))
            download = KORVA_NEW(WWWReplayed, kMemCurl)(url, recorded, cached, cacheVersion, expectedCRC);
        else
            WarningString(Format("The download of %s is not in the reproduction's remap file; it comes from the network", url != nullptr ? url : ""));
    }
    if (download == nullptr)
        download = KORVA_NEW(WWWCurl, kMemCurl)(url, postData, postLength, headers, cached, cacheVersion, expectedCRC);
    AwaitDownloadForReproduction(download);
    return download;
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
    , m_ResponseStatus(0)
    , m_ResponseHasLocation(false)
    , m_BodyRefused(false)
    , m_Transfer(nullptr)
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
    WakeTransfer();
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

WWWCurl::RedirectCheck WWWCurl::CheckRedirect(const char* from, const char* to)
{
    UrlOrigin source;
    UrlOrigin target;
    if (!GetUrlOrigin(from, source) || !GetUrlOrigin(to, target))
        return kRedirectRefused;
    // Never to a local file or another protocol, and never from a secure connection to a plain one.
    if ((target.scheme != "http" && target.scheme != "https") || (source.scheme == "https" && target.scheme == "http"))
        return kRedirectRefused;
    return source.scheme == target.scheme && source.host == target.host && source.port == target.port ? kRedirectSameOrigin : kRedirectOtherOrigin;
}

void WWWCurl::SetRequestHeaders(void* curl, bool post, bool postAtStart, bool scriptHeaders)
{
    curl_slist* list = nullptr;
    for (const WWWHeaders::value_type& header : m_Headers)
    {
        // Content-Length is ours when the request began as a POST; it goes with the POST only.
        const bool ours = postAtStart && header.first == "Content-Length";
        if (ours ? !post : !scriptHeaders)
            continue;
        const KorvaStr line = WithoutLineBreaks(header.first) + ": " + WithoutLineBreaks(header.second);
        list = curl_slist_append(list, line.c_str());
    }
    // libcurl uses the list until it is replaced: the old one goes only after that.
    curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_HTTPHEADER, list);
    if (m_HeaderList != nullptr)
        curl_slist_free_all(m_HeaderList);
    m_HeaderList = list;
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
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WWWCurl::WriteCallback);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const bool postAtStart = m_PostData != nullptr && m_PostLength >= 0;
    if (postAtStart)
        m_Headers["Content-Length"] = Format("%d", m_PostLength).c_str();
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &WWWCurl::ProgressCallback);
    // Redirects are followed below, one at a time, each checked before it is taken.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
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

    std::string url = m_Url;
    bool post = postAtStart;
    bool scriptHeaders = true;
    CURLcode result = CURLE_OK;
    for (int redirects = 0;; ++redirects)
    {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        // A script's URL may name a local file; libcurl's other protocols (gopher, dict, ...)
        // would send a script's bytes to any port, and a redirect never leaves http and https.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, redirects == 0 ? "http,https,file" : "http,https");
        if (post)
        {
            m_PostPosition = 0;
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, (long)m_PostLength);
            curl_easy_setopt(curl, CURLOPT_READDATA, this);
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, &WWWCurl::ReadCallback);
        }
        else if (postAtStart)
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        SetRequestHeaders(curl, post, postAtStart, scriptHeaders);
        m_ResponseStatus = 0;
        m_ResponseHasLocation = false;
        result = (CURLcode)Perform(curl);
        long status = 0;
        char* location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        if (result != CURLE_OK || !IsFollowedRedirect(status) || location == nullptr)
        {
            // The final response's status decides, whatever the first one said.
            if (result == CURLE_OK && status >= 400 && GetError() == nullptr)
                SetError(Format("%ld", status).c_str());
            break;
        }
        if (redirects >= kMaxRedirects)
        {
            result = CURLE_TOO_MANY_REDIRECTS;
            snprintf(curlError, sizeof(curlError), "Maximum (%d) redirects followed", (int)kMaxRedirects);
            break;
        }
        const RedirectCheck check = CheckRedirect(url.c_str(), location);
        if (check == kRedirectRefused)
        {
            result = CURLE_UNSUPPORTED_PROTOCOL;
            snprintf(curlError, sizeof(curlError), "The redirect from %s to %s is refused", url.c_str(), location);
            break;
        }
        // A script's headers (keys, tokens) are meant for the host it named.
        if (check == kRedirectOtherOrigin)
            scriptHeaders = false;
        // As libcurl does it: a POST answered by 301, 302 or 303 is asked for again as a GET.
        if (post && (status == 301 || status == 302 || status == 303))
            post = false;
        url = location;
        // Each hop is asked with a handle of its own: libcurl keeps a pointer to the previous
        // response's last header across transfers on one handle and, when the next response's
        // first header line is folded, joins it to that freed header.
        CURL* next = curl_easy_duphandle(curl);
        if (next == nullptr)
        {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        curl_easy_cleanup(curl);
        curl = next;
    }
    curl_easy_cleanup(curl);
    m_Progress.store(1.0f, std::memory_order_release);
    m_UploadProgress.store(1.0f, std::memory_order_release);
    m_ETA.store(0.0, std::memory_order_release);
    // A body refused for its size keeps the error that says so.
    if (result != CURLE_OK && !m_Abort.load(std::memory_order_acquire) && !m_BodyRefused)
        SetError(curlError[0] != '\0' ? curlError : curl_easy_strerror(result));
    return (int)result;
}

int WWWCurl::Perform(void* easy)
{
    CURL* curl = static_cast<CURL*>(easy);
    CURLM* multi = curl_multi_init();
    if (multi == nullptr)
        return CURLE_OUT_OF_MEMORY;
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
    {
        curl_multi_cleanup(multi);
        return CURLE_OUT_OF_MEMORY;
    }
    {
        Mutex::AutoLock lock(m_TransferMutex);
        m_Transfer = multi;
    }
    CURLcode result = CURLE_OK;
    for (;;)
    {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
        {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        if (running == 0)
        {
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left))
            {
                if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
                    result = message->data.result;
            }
            break;
        }
        // The callbacks abort too, but a connection that sends nothing calls none of them.
        if (m_Abort.load(std::memory_order_acquire))
        {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // A wake-up ends the wait at once; the bound only paces libcurl's own timers.
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK)
        {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
    }
    {
        Mutex::AutoLock lock(m_TransferMutex);
        m_Transfer = nullptr;
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return (int)result;
}

void WWWCurl::WakeTransfer()
{
    Mutex::AutoLock lock(m_TransferMutex);
    if (m_Transfer != nullptr)
        curl_multi_wakeup(static_cast<CURLM*>(m_Transfer));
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
    const size_t limit = GetBodySizeLimit();
    if (count > limit - m_Size)
    {
        const std::string message = Format("WWW: the body of %s is larger than the download size limit of %llu bytes; the download ends.", m_Url, (unsigned long long)limit);
        ErrorString(message);
        SetError(message.c_str());
        m_BodyRefused = true;
        return 0;
    }
    // Readers of the partial data (the audio kit's file callbacks, a movie) hold the same lock:
    // the bytes and the size they see are published together.
    Mutex::AutoLock lock(m_Mutex);
    if (m_Size + count > m_Capacity)
    {
        size_t hint = (size_t)std::max(0, m_EstimatedSize.load(std::memory_order_acquire));
        if (hint == 0 && m_KorvaWebStream != nullptr && m_KorvaWebStream->IsHeaderParsed())
            hint = m_KorvaWebStream->GetHeader().completeFileSize;
        const size_t grown = std::min((size_t)((double)m_Capacity * 1.5 + (double)count), limit);
        // An announced size is taken once it is within reach of the data that has arrived, so a
        // server that announces more than it sends does not make the buffer that large.
        size_t capacity = grown;
        if (hint >= m_Size + count && hint <= grown * 2 && hint <= limit)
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
    // The body of a redirect that is followed is not the download's.
    if (IsFollowedRedirect(self.m_ResponseStatus) && self.m_ResponseHasLocation)
        return total;
    const size_t written = self.AppendBytes(reinterpret_cast<const uint8_t*>(bytes), total);
    if (written != total)
        return written;
    if (!self.FeedKorvaWebStream(false))
    {
        self.m_BodyRefused = true;
        return 0;
    }
    return written;
}

size_t WWWCurl::HeaderCallback(char* line, size_t size, size_t count, void* download)
{
    WWWCurl& self = *static_cast<WWWCurl*>(download);
    const size_t total = size * count;
    if (self.m_Abort.load(std::memory_order_acquire))
        return total + 1;
    return self.ReceiveHeaderLine(line, total) ? total : 0;
}

bool WWWCurl::ReceiveHeaderLine(const char* line, size_t length)
{
    // Each line is looked at once, on its own: a response of many lines costs their bytes.
    if (length >= 5 && strncmp(line, "HTTP/", 5) == 0)
    {
        // A new response begins (after a redirect or a "100 Continue").
        const char* blank = static_cast<const char*>(memchr(line, ' ', length));
        m_ResponseStatus = blank != nullptr ? ParseHeaderNumber(blank + 1, (size_t)(line + length - blank - 1)) : 0;
        m_ResponseHasLocation = false;
    }
    else if (length >= 9 && StrNICmp(line, "Location:", 9) == 0)
        m_ResponseHasLocation = true;
    else if (length >= 15 && strncmp(line, "Content-Length:", 15) == 0)
    {
        const int64_t announced = ParseHeaderNumber(line + 15, length - 15);
        if (announced > 0)
        {
            Mutex::AutoLock lock(m_Mutex);
            m_EstimatedSize.store((int32_t)std::min<int64_t>(announced, INT32_MAX), std::memory_order_release);
            // Reserved up to a bound only: the rest is allocated as the bytes arrive.
            const size_t reserve = std::min({ (size_t)std::min<int64_t>(announced, INT32_MAX), kMaxReservationFromHeader, GetBodySizeLimit() });
            if (m_Capacity < reserve && !GrowTo(reserve))
                return false;
        }
    }
    {
        Mutex::AutoLock lock(m_Mutex);
        m_ResponseHeaders.append(line, length);
        m_ResponseHeaders += "\r\n";
    }
    SetErrorFromStatusLine(line, length);
    return true;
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
    {
        m_Abort.store(true, std::memory_order_release);
        WakeTransfer();
    }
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
    // A local file is read at once, so asking for it early only waits.
    return HasDownloadedOrLogWhy(StartsWithNoCase(m_Url, "file://"));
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
