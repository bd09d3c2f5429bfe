// The cached bundle load: the entry's info file and CRC on the loading thread, the data files
// registered under the persistent manager's lock, the bundle object found in the first file or
// made from code, and the main thread's integration of everything that was read.
#include "Runtime/Misc/AsyncCachedKorvaWebStream.h"

#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The CRC of an entry is read from disk in blocks of this size.
const int64_t kCachedCRCBlockSize = 65536;

// Runs one CRC through all files in the order of the names, as if they were joined, so the same
// files in another order give another result. A file that can't be opened adds no bytes.
uint32_t CachedEntryCRC(const std::string& folder, const CacheFileNames& names)
{
    uint8_t* buffer = static_cast<uint8_t*>(KORVA_MALLOC(kMemTempAlloc, (size_t)kCachedCRCBlockSize));
    uint32_t crc = CRCBegin();
    for (const KorvaStr& name : names)
    {
        File file;
        if (!file.Open(AppendPathName(folder, std::string(name.c_str(), name.size())), File::kReadPermission, File::kSilentReturnOnOpenFail))
            continue;
        const int64_t length = file.GetFileLength();
        for (int64_t position = 0; position < length;)
        {
            // The last block is cut to what is left: 150000 bytes are read as 65536, 65536 and
            // 18928. A read of zero or less ends the file, which also keeps the loop from
            // spinning.
            const int64_t read = file.Read(position, buffer, std::min(kCachedCRCBlockSize, length - position));
            if (read <= 0)
                break;
            crc = CRCFeed(crc, buffer, (size_t)read);
            position += read;
        }
        file.Close();
    }
    KORVA_FREE(kMemTempAlloc, buffer);
    return CRCDone(crc);
}
}

AsyncCachedKorvaWebStream::AsyncCachedKorvaWebStream(const KorvaStr& url, int32_t version, uint32_t crc)
    : m_AssetBundleInstanceID(0)
    , m_AssetBundle(nullptr)
    , m_Url(url)
    , m_Version(version)
    , m_CRC(crc)
    , m_FinalError(false)
{
}

// Progress reaches 1 on failure too. Completion is published separately, by IntegrateMainThread.
void AsyncCachedKorvaWebStream::Perform()
{
    LoadCachedKorvaWebStream();
    SetProgress(1.0f);
}

// Leaves either a bundle in m_AssetBundle for the main thread to integrate or a null pointer. The
// steps are ordered so that files are registered only once the entry has been read and checked.
void AsyncCachedKorvaWebStream::LoadCachedKorvaWebStream()
{
    CachingManager& cachingManager = GetCachingManager();
    const std::string folder = cachingManager.GetEntryFolder(m_Url, m_Version);
    if (folder.empty())
    {
        m_Error = "Cannot find cache folder for ";
        m_Error += m_Url;
        return;
    }
    CacheFileNames names;
    time_t lastUsed = 0;
    // An empty list counts as unreadable, because names[0] is used below to find the bundle.
    if (!CachingManager::ReadInfoFile(folder, &lastUsed, &names) || names.empty())
    {
        m_Error = "Could not read __info file.";
        return;
    }
    // Marks the entry as just used, both in its info file and in the current cache's record. The
    // names are written back unchanged.
    lastUsed = CachingManager::GenerateTimeStamp();
    CachingManager::WriteInfoFile(folder, names, lastUsed);
    cachingManager.GetCurrentCache().UpdateTimestamp(KorvaStr(folder.c_str()), lastUsed);

    // Zero means that no check was asked for. The check runs before registration, so the folder
    // can be deleted on a mismatch before this load has registered files from it.
    if (m_CRC != 0)
    {
        const uint32_t crc = CachedEntryCRC(folder, names);
        if (crc != m_CRC)
        {
            DeleteFileOrDirectory(folder);
            m_Error = Format("CRC Mismatch. Expected %lx, got %lx. Will not load cached AssetBundle", (unsigned long)m_CRC, (unsigned long)crc).c_str();
            return;
        }
    }

    if (!LoadCachedFiles(folder, names))
        return;
    FindOrMakeAssetBundle(names[0]);
    if (m_AssetBundle == nullptr)
        return;
    // The record and its strings are allocated with the bundle as their root, so the push and pop
    // must enclose both.
    push_allocation_root(m_AssetBundle, false);
    AssetBundleCachedFiles* record = KORVA_NEW(AssetBundleCachedFiles, kMemFile)();
    record->version = m_Version;
    record->fileNames.assign(names.begin(), names.end());
    pop_allocation_root();
    m_AssetBundle->SetCachedFiles(record);
}

// Holds the lock from the first check to the last registration, so no other holder can take one of
// the names in between. Each return path has to unlock.
bool AsyncCachedKorvaWebStream::LoadCachedFiles(const std::string& folder, const CacheFileNames& names)
{
    PersistentManager& persistentManager = GetPersistentManager();
    persistentManager.Lock();
    // Every name is checked before any is registered, so that a refusal leaves nothing behind
    // that would make the next request fail for good.
    for (const KorvaStr& name : names)
    {
        if (persistentManager.IsStreamLoaded(name))
        {
            persistentManager.Unlock();
            m_Error = "Cannot load cached AssetBundle. A file of the same name is already loaded from another AssetBundle.";
            // Set only for this refusal; the other failures here leave it false.
            m_FinalError = true;
            return false;
        }
    }
    for (size_t i = 0; i < names.size(); ++i)
    {
        const KorvaStr path(AppendPathName(folder, std::string(names[i].c_str(), names[i].size())).c_str());
        if (!persistentManager.LoadCachedFile(names[i], path))
        {
            // Undoes what this call registered: if the third of three files fails, i is 2 and
            // files 0 and 1 are removed.
            for (size_t j = 0; j < i; ++j)
                persistentManager.UnloadStream(names[j]);
            persistentManager.Unlock();
            m_Error = "Cannot load cached AssetBundle.";
            return false;
        }
    }
    persistentManager.Unlock();
    return true;
}

// Looks only in the first file. With a preload table at ID 1 the bundle is expected at 2,
// otherwise at 1, and the class is checked before the object is fetched.
void AsyncCachedKorvaWebStream::FindOrMakeAssetBundle(const KorvaStr& firstFileName)
{
    PersistentManager& persistentManager = GetPersistentManager();
    // A preload table, when the file has one, comes first and moves the bundle to ID 2.
    const int32_t localID = persistentManager.GetClassIDFromPathAndFileID(firstFileName, 1) == kPreloadDataClassID ? 2 : 1;
    if (persistentManager.GetClassIDFromPathAndFileID(firstFileName, localID) == kAssetBundleClassID)
    {
        const int instanceID = persistentManager.GetInstanceIDFromPathAndFileID(firstFileName, localID);
        m_AssetBundle = dynamic_cast<AssetBundle*>(InstanceIDToObjectThreadSafe(instanceID));
    }
    if (m_AssetBundle != nullptr)
        return;
    // Data files without a bundle object get an empty bundle, which the compatibility test
    // refuses.
    m_AssetBundle = static_cast<AssetBundle*>(Object::Produce(kAssetBundleClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnLoadingThread));
    if (m_AssetBundle == nullptr)
        return;
    // The new object still has instance ID 0, since assigning one is left to the main thread.
    m_AssetBundle->Reset();
    m_AssetBundle->AwakeFromLoadThreaded();
    m_AssetBundle->m_RuntimeCompatibility = 0;
}

// Threaded objects are integrated first, then the bundle, and done is published last, so whoever
// sees the request as done also finds the ID set.
void AsyncCachedKorvaWebStream::IntegrateMainThread()
{
    GetPersistentManager().IntegrateAllThreadedObjects();
    if (m_AssetBundle != nullptr)
    {
        // Only a bundle made in code still has ID 0. One read from a file got its ID there and
        // skips this.
        if (m_AssetBundle->GetInstanceID() == 0)
        {
            Object::AllocateAndAssignInstanceID(m_AssetBundle);
            m_AssetBundle->AwakeFromLoad(kAwakeLoadedOnLoadingThread);
        }
        m_AssetBundleInstanceID = m_AssetBundle->GetInstanceID();
        // From here on only the ID is kept, so a bundle destroyed later is not reached through a
        // stale pointer.
        m_AssetBundle = nullptr;
    }
    PublishDone();
}

// Looks the bundle up on each call. The ID is 0 until integration and stays so after a failed
// load.
AssetBundle* AsyncCachedKorvaWebStream::GetAssetBundle() const
{
    return dynamic_instanceID_cast<AssetBundle*>(m_AssetBundleInstanceID);
}
