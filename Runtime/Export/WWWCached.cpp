// The cached download's state machine: the cache load first, a download (into the cache when
// it is ready) when the cache cannot serve the request, the load from the cache after such a
// download, and a plain download where the cache failed in a way a download can cure.
#include "Runtime/Export/WWWCached.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/AsyncCachedKorvaWebStream.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/KorvaWebStream.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const double kCachedRequestPollSeconds = 0.05;
const char kCachedDataMessage[] = "WWWCached data can only be accessed using the assetBundle property!";
}

WWWCached::WWWCached(const char* url, int version, uint32_t crc)
    : WWW(false, version, crc)
    , m_Url(url != nullptr ? url : "")
    , m_LoadingAfterDownload(false)
    , m_Done(false)
    , m_Download(nullptr)
    , m_CacheLoad(nullptr)
    , m_BundleHandedOut(false)
{
    if (GetCachingManager().GetEnabled())
        StartCacheLoad();
    else
        StartDownload(false);
}

WWWCached::~WWWCached()
{
    ReleaseCacheLoad();
    ReleaseDownload();
}

void WWWCached::ReleaseDownload()
{
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = nullptr;
}

void WWWCached::ReleaseCacheLoad()
{
    if (m_CacheLoad != nullptr)
        m_CacheLoad->Release();
    m_CacheLoad = nullptr;
}

void WWWCached::StartDownload(bool cached)
{
    ReleaseDownload();
    printf_console("starting www download: %s\n", m_Url.c_str());
    m_Download = WWW::Create(m_Url.c_str(), nullptr, 0, WWWHeaders(), cached, m_CacheVersion, m_ExpectedCRC);
    m_Download->SetThreadPriority(m_ThreadPriority);
}

void WWWCached::StartCacheLoad()
{
    ReleaseCacheLoad();
    m_CacheLoad = GetCachingManager().LoadCached(m_Url, m_CacheVersion, m_ExpectedCRC);
}

bool WWWCached::CacheLoadFoundBundle() const
{
    return m_CacheLoad != nullptr && m_CacheLoad->IsDone() && m_CacheLoad->GetAssetBundleInstanceID() != 0;
}

bool WWWCached::IsDownloadingDone() const
{
    return const_cast<WWWCached*>(this)->IsDoneImpl();
}

bool WWWCached::IsDoneImpl()
{
    if (m_Done)
        return true;

    if (m_Download != nullptr)
    {
        // The inner download's transfer, which the record-and-replay log does not hold back:
        // this request's own completion is what a frame sees.
        if (!m_Download->HasFinished())
            return false;
        const char* downloadError = m_Download->GetError();
        if (!m_Download->IsCached())
        {
            // The bundle comes from the download itself.
            if (downloadError == nullptr)
                return true;
            m_Error = downloadError;
            m_Done = true;
            ReleaseDownload();
            return false;
        }
        if (downloadError != nullptr)
        {
            // Writing into the cache failed: the stream is fetched again, kept in memory.
            KorvaWebStream* stream = m_Download->GetKorvaWebStream();
            if (stream != nullptr && !stream->GetError().empty())
            {
                StartDownload(false);
                return false;
            }
            m_Error = downloadError;
            m_Done = true;
            ReleaseDownload();
            return false;
        }
        m_LoadingAfterDownload = true;
        printf_console("loading from cache: %s\n", m_Url.c_str());
        StartCacheLoad();
        ReleaseDownload();
        return false;
    }

    if (m_CacheLoad != nullptr && m_CacheLoad->IsDone())
    {
        if (m_CacheLoad->GetAssetBundleInstanceID() != 0)
        {
            AssetBundle* bundle = m_CacheLoad->GetAssetBundle();
            if (bundle == nullptr)
                return true;
            if (!TestAssetBundleCompatibility(*bundle, m_Url, m_Error))
            {
                // An incompatible bundle is not handed out: it goes with its files, so that they
                // do not block the next request.
                UnloadAssetBundle(*bundle, true);
                m_Done = true;
                return false;
            }
            m_Done = true;
            return true;
        }
        if (m_CacheLoad->HasFinalError())
        {
            m_Error = m_CacheLoad->GetError();
            m_Done = true;
        }
        else if (m_LoadingAfterDownload)
            StartDownload(false);
        else
            StartDownload(GetCachingManager().GetIsReady());
        ReleaseCacheLoad();
        return false;
    }
    return false;
}

const uint8_t* WWWCached::GetData()
{
    ErrorString(kCachedDataMessage);
    return nullptr;
}

const uint8_t* WWWCached::GetPartialData() const
{
    ErrorString(kCachedDataMessage);
    return nullptr;
}

size_t WWWCached::GetSize()
{
    ErrorString(kCachedDataMessage);
    return 0;
}

size_t WWWCached::GetPartialSize() const
{
    ErrorString(kCachedDataMessage);
    return 0;
}

double WWWCached::GetETA() const
{
    if (m_LoadingAfterDownload || CacheLoadFoundBundle())
        return 0.0;
    if (m_Download != nullptr)
        return m_Download->GetETA();
    return 0.0;
}

float WWWCached::GetProgress() const
{
    if (m_LoadingAfterDownload || CacheLoadFoundBundle())
        return 1.0f;
    if (m_Download != nullptr)
        return m_Download->GetProgress();
    return 0.0f;
}

const char* WWWCached::GetError()
{
    if (!m_Error.empty())
        return m_Error.c_str();
    if (m_Download != nullptr)
        return m_Download->GetError();
    return nullptr;
}

bool WWWCached::HasDownloadedOrMayBlock()
{
    if (const char* error = GetError())
    {
        ErrorString(Format("You are trying to load data from a www stream which had the following error when downloading.\n%s", error));
        return false;
    }
    if (m_Download != nullptr)
        return m_Download->HasDownloadedOrMayBlock();
    return true;
}

void WWWCached::SetThreadPriority(ThreadPriority priority)
{
    m_ThreadPriority = priority;
    if (m_Download != nullptr)
        m_Download->SetThreadPriority(priority);
}

void WWWCached::BlockUntilDone()
{
    while (!IsDone())
    {
        if (m_Download != nullptr)
            m_Download->BlockUntilDone();
        if (m_CacheLoad != nullptr)
            GetPreloadManager().UpdatePreloading();
        if (IsDone())
            break;
        Thread::Sleep(kCachedRequestPollSeconds);
    }
}

void WWWCached::Cancel()
{
    if (m_Download != nullptr)
        m_Download->Cancel();
    if (m_CacheLoad != nullptr && !m_BundleHandedOut)
    {
        while (!m_CacheLoad->IsDone())
        {
            GetPreloadManager().UpdatePreloading();
            if (!m_CacheLoad->IsDone())
                Thread::Sleep(kCachedRequestPollSeconds);
        }
        if (CacheLoadFoundBundle())
        {
            BlockUntilDone();
            AssetBundle* bundle = nullptr;
            if (m_Download != nullptr && !m_Download->IsCached())
                bundle = ExtractAssetBundle(*m_Download);
            else if (m_CacheLoad != nullptr)
            {
                bundle = m_CacheLoad->GetAssetBundle();
                m_BundleHandedOut = true;
            }
            if (bundle != nullptr)
                UnloadAssetBundle(*bundle, true);
        }
    }
    m_Done = true;
}

AssetBundle* WWWCached::GetAssetBundle()
{
    BlockUntilDone();
    if (m_Download != nullptr && !m_Download->IsCached())
        return ExtractAssetBundle(*m_Download);
    if (m_CacheLoad != nullptr)
    {
        m_BundleHandedOut = true;
        return m_CacheLoad->GetAssetBundle();
    }
    return nullptr;
}
