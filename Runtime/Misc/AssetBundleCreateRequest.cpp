// The background bundle creation from bytes in memory: the header check and the decoder set-up
// at creation, the wait on the loading thread and the extraction on the main thread.
#include "Runtime/Misc/AssetBundleCreateRequest.h"

#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/KorvaWebStream.h"
#include "Runtime/Serialize/StreamFileFormat.h"
#include "Runtime/Utilities/LogAssert.h"

AssetBundleCreateRequest::AssetBundleCreateRequest(const uint8_t* bytes, size_t length)
    : m_Stream(nullptr)
    , m_AssetBundleInstanceID(0)
    , m_EnableCompatibilityChecks(true)
    , m_StreamProgress(0.0f)
{
    KorvaWebStreamHeader header;
    const int result = bytes != nullptr ? ParseStreamHeader(header, bytes, bytes + length) : (int)kStreamHeaderInvalid;
    if (result != kStreamHeaderParsed)
    {
        ErrorString(result == kStreamHeaderInvalid ? "Error parsing asset bundle" : "Asset bundle is incomplete");
        PublishDone();
        return;
    }
    m_Stream = KORVA_NEW(KorvaWebStream, kMemFile)(nullptr, 0, 0);
    m_Stream->SetThreadPriority(GetPreloadManager().GetThreadPriority());
    m_Stream->Retain();
    m_Stream->FeedDownloadData(bytes, length, true);
    GetPreloadManager().AddToQueue(this);
}

AssetBundleCreateRequest::~AssetBundleCreateRequest()
{
    if (m_Stream != nullptr)
        m_Stream->Release();
}

void AssetBundleCreateRequest::Perform()
{
    if (m_Stream != nullptr)
        m_Stream->WaitForThreadDecompression();
}

void AssetBundleCreateRequest::IntegrateMainThread()
{
    AssetBundle* bundle = ExtractAssetBundle(m_Stream, "<unknown>", m_EnableCompatibilityChecks);
    m_AssetBundleInstanceID = bundle != nullptr ? bundle->GetInstanceID() : 0;
    // The ID is written before done is published behind a full barrier.
    PublishDone();
}

float AssetBundleCreateRequest::GetProgress() const
{
    if (m_Stream == nullptr)
        return 1.0f;
    m_Stream->UpdateProgress();
    m_StreamProgress = m_Stream->GetProgressUntilLoadable();
    return m_StreamProgress;
}

AssetBundle* AssetBundleCreateRequest::GetAssetBundle() const
{
    return dynamic_instanceID_cast<AssetBundle*>(m_AssetBundleInstanceID);
}
