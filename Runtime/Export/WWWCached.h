// WWWCached: the download of an asset bundle by URL, version and optional CRC through the
// download cache. A cached version is loaded from its cache folder in the background; otherwise
// the stream is downloaded (into the cache when the cache is ready) and then loaded from there.
// Only the bundle is handed out. Main thread only; each poll advances the request.
#pragma once

#include <cstdint>

#include "Runtime/Export/WWW.h"

class AssetBundle;
class AsyncCachedKorvaWebStream;

class WWWCached : public WWW
{
public:
    WWWCached(const char* url, int version, uint32_t crc);
    ~WWWCached() override;

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() const override;
    size_t GetSize() override;
    size_t GetPartialSize() const override;
    double GetETA() const override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    float GetProgress() const override;
    float GetUploadProgress() const override { return 0.0f; }
    const char* GetError() override;
    const char* GetUrl() const override { return m_Url.c_str(); }
    bool HasDownloadedOrMayBlock() override;
    void BlockUntilDone() override;
    int GetType() const override { return kWWWTypeCached; }
    void SetThreadPriority(ThreadPriority priority) override;
    // Runs the request's state machine once.
    bool IsDownloadingDone() const override;

    // Waits for the request, then the bundle of the cache load or of the plain download; null on
    // failure.
    AssetBundle* GetAssetBundle();

    // The download underneath, while there is one (for tests that look at it).
    WWW* GetDownload() const { return m_Download; }
    bool IsLoadingAfterDownload() const { return m_LoadingAfterDownload; }

private:
    void StartDownload(bool cached);
    void StartCacheLoad();
    bool IsDoneImpl();
    bool CacheLoadFoundBundle() const;
    void ReleaseDownload();
    void ReleaseCacheLoad();

    KorvaStr m_Url;
    bool m_LoadingAfterDownload;
    bool m_Done;
    WWW* m_Download;
    KorvaStr m_Error;
    AsyncCachedKorvaWebStream* m_CacheLoad;
    bool m_BundleHandedOut;
};
