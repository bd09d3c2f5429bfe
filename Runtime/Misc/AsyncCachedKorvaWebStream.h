// AsyncCachedKorvaWebStream: the background load of a cached bundle. On the loading thread it
// checks the entry's info file and CRC, opens the entry's data files from the cache folder and
// finds or makes the bundle object; on the main thread it integrates what was loaded.
#pragma once

#include <cstdint>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/AsyncOperation.h"

class AssetBundle;

class AsyncCachedKorvaWebStream : public PreloadManagerOperation
{
public:
    AsyncCachedKorvaWebStream(const KorvaStr& url, int32_t version, uint32_t crc);

    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() const override { return true; }
    KorvaStr GetDebugName() const override { return "AsyncCachedKorvaWebStream"; }

    // Main thread: null while no bundle was found or made.
    AssetBundle* GetAssetBundle() const;
    int GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }
    // Valid once done.
    const KorvaStr& GetError() const { return m_Error; }
    // A failure that a new download cannot cure.
    bool HasFinalError() const { return m_FinalError; }

private:
    void LoadCachedKorvaWebStream();
    // Registers the entry's data files with the persistent manager; none stay registered when
    // one cannot be.
    bool LoadCachedFiles(const std::string& folder, const CacheFileNames& names);
    void FindOrMakeAssetBundle(const KorvaStr& firstFileName);

    int m_AssetBundleInstanceID;
    AssetBundle* m_AssetBundle;
    KorvaStr m_Url;
    KorvaStr m_Error;
    int32_t m_Version;
    uint32_t m_CRC;
    bool m_FinalError;
};
