// AssetBundleCreateRequest: makes a bundle from stream-file bytes in memory in the background.
// The constructor hands the bytes to a web stream decoder and queues the request; the loading
// thread waits for the decode; the main thread extracts the bundle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Misc/AsyncOperation.h"

class KorvaWebStream;
class AssetBundle;

class AssetBundleCreateRequest : public PreloadManagerOperation
{
public:
    AssetBundleCreateRequest(const uint8_t* bytes, size_t length);
    ~AssetBundleCreateRequest() override;

    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() const override { return true; }
    float GetProgress() const override;
    KorvaStr GetDebugName() const override { return "AssetBundleCreateRequest"; }

    // Before integration only: a bundle built for another runtime is then returned as it is.
    void SetEnableCompatibilityChecks(bool enabled) { m_EnableCompatibilityChecks = enabled; }
    // 0 until integrated, and when extraction failed.
    int GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }
    AssetBundle* GetAssetBundle() const;

private:
    KorvaWebStream* m_Stream;
    int m_AssetBundleInstanceID;
    bool m_EnableCompatibilityChecks;
    mutable float m_StreamProgress;
};
