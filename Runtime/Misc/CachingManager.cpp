// The download cache's service and its files: the current cache, the lookups of cached URLs,
// entry info files, the "Temp" folder and its lock files, the deletion of cache folders, and
// the list of every cache under the caches root.
#include "Runtime/Misc/CachingManager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/AsyncCachedKorvaWebStream.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SystemPaths.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The same name as a cache's own info file one level higher; here it is the file inside an entry
// folder.
const char kEntryInfoFileName[] = "__info";
const char kTempLockFileName[] = "__lock";
// Lies in the root beside the caches, which is why ReadCacheIndices has to skip it by name.
const char kCacheTempFolderName[] = "Temp";
// Free space is the maximum minus the bytes used, so it cannot overflow with this value as long as
// the count is not negative.
const int64_t kNoDiskSpaceLimit = INT64_MAX;

CachingManager* gCachingManager = nullptr;
GlobalCachingManager* gGlobalCachingManager = nullptr;

// No start-up function is given, because both managers are made on first request; only their
// release is registered.
RegisterRuntimeInitializeAndCleanup s_CachingManagerCallbacks(nullptr, &ReleaseCachingManagers);

std::string CachingStdString(const KorvaStr& text)
{
    return std::string(text.c_str(), text.size());
}

// Whether any "/"-separated component of the text is "..".
bool HasParentComponent(const KorvaStr& text)
{
    size_t start = 0;
    // "<=" and not "<", so that a text ending in "/" gets its last, empty component as well.
    // "a/.." is split into "a" and ".." and matches, while "..a" is a component of three
    // characters and does not.
    while (start <= text.size())
    {
        size_t end = text.find('/', start);
        if (end == KorvaStr::npos)
            end = text.size();
        if (end - start == 2 && text.compare(start, 2, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string CacheRoot()
{
    return systeminfo::GetPersistentDataPath();
}
}

// ---- paths ----

std::string GetCachingManagerPath(const std::string& name, bool create)
{
    const std::string root = CacheRoot();
    // Without a root every path would be relative to the data folder.
    if (root.empty())
        return std::string();
    // The root itself is handed out without being created; with create set, the code below makes
    // it.
    if (name.empty() && !create)
        return root;
    const std::string path = AppendPathName(root, name);
    // A failure gives the same empty string as a missing root, so callers have one value to test
    // for.
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

// Adds up file lengths at any depth; the folders themselves add nothing. A folder with files of 10
// and 20 bytes and a subfolder with one of 5 gives 35, and a missing folder gives 0.
int64_t GetFolderSizeRecursive(const std::string& folder)
{
    if (!IsDirectoryCreated(folder))
        return 0;
    std::set<std::string> contents;
    GetFolderContentsAtPath(folder, contents);
    int64_t total = 0;
    for (const std::string& entry : contents)
    {
        if (IsDirectoryCreated(entry))
            total += GetFolderSizeRecursive(entry);
        else
            total += GetFileLength(entry);
    }
    return total;
}

bool IsSafeCacheRelativePath(const KorvaStr& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    // The length 3 has to be passed, because the set begins with a zero character and would
    // otherwise be read as empty. Line breaks are refused since the info files store one name per
    // line.
    if (name.find_first_of("\0\n\r", 0, 3) != KorvaStr::npos)
        return false;
    return !HasParentComponent(name);
}

// Applied on both sides: WriteInfoFile writes nothing when a name fails here, and ReadInfoFile
// rejects the entry.
bool IsSafeCacheFileName(const KorvaStr& name)
{
    // Flat: "./__lock" would name the writer's lock file, which is deleted before the entry is
    // committed, and "a/b" a folder that is never made.
    return IsSafeCacheRelativePath(name) && name.find('/') == KorvaStr::npos && name != "." && name != kEntryInfoFileName && name != kTempLockFileName;
}

// ---- info file lines ----

bool ReadInfoFileLines(const std::string& path, CacheFileNames& lines)
{
    lines.clear();
    std::string text;
    if (!ReadStringFromFile(&text, path))
        return false;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        // The last line may lack its line break and still counts.
        if (end == std::string::npos)
            end = text.size();
        // Blank lines are dropped, so callers count lines that hold text: "-1", a blank line and
        // "5" give two.
        if (end > start)
            lines.push_back(KorvaStr(text.data() + start, end - start));
        start = end + 1;
    }
    // An empty file is a successful read with no lines, so callers test for emptiness as well
    // before they use the first one.
    return true;
}

// Reads an optional sign and then digits up to the first other character: "12ab" gives 12, "-1"
// gives -1, and text without leading digits gives 0. Bad input is thus never reported, and callers
// check the range of what they get.
int32_t ParseInfoFileNumber(const KorvaStr& line)
{
    size_t at = 0;
    bool negative = false;
    if (at < line.size() && (line[at] == '-' || line[at] == '+'))
        negative = line[at++] == '-';
    // Wider than the result: the cap used below is 2147483648, and ten times that still fits in 64
    // bits, so a long run of digits cannot overflow.
    int64_t value = 0;
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at)
    {
        // Saturated: a longer run of digits stays at the 32-bit limit.
        value = std::min<int64_t>(value * 10 + (line[at] - '0'), (int64_t)INT32_MAX + 1);
    }
    if (negative)
        value = -value;
    // The cap lies one above INT32_MAX so that -2147483648 can be reached; for a positive number
    // this clamp brings it back to 2147483647.
    return (int32_t)std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
}

// ---- CachingManager ----

CachingManager::CachingManager()
    : m_Enabled(false)
    , m_CurrentCache(nullptr)
{
}

CachingManager::~CachingManager()
{
    Dispose();
}

void CachingManager::Dispose()
{
    if (gGlobalCachingManager != nullptr)
        gGlobalCachingManager->Dispose();
    // The cache's destructor joins its index thread, so this can wait until the entry being
    // measured is done.
    KORVA_DELETE(m_CurrentCache, kMemFile);
}

void CachingManager::Reset()
{
    Dispose();
    // Has to come before the sweep below. SetCurrentCache writes a fresh expiry into the folder if
    // it exists; without that, an application not started for longer than the delay would find its
    // own cache among the expired ones.
    SetCurrentCache(GetDefaultApplicationIdentifierForCache(), kNoDiskSpaceLimit);

    // Caches that expired go now; the list itself is not kept.
    GlobalCachingManager::Caches expired;
    // Expired folders are deleted while the list is read. Unthreaded, because the info files alone
    // decide and the caches are freed again at once.
    GlobalCachingManager::ReadCacheIndices(expired, false);
    for (Cache* cache : expired)
        KORVA_DELETE(cache, kMemFile);

    // Removes what earlier runs left behind, but not the folders of writers still at work.
    ClearTempFolder();
    m_Enabled = !CacheRoot().empty();
    if (!m_Enabled)
        ErrorString("Caching is switched off: HOME is not set, so there is no folder for the download cache.");
}

KorvaStr CachingManager::GetDefaultApplicationIdentifierForCache()
{
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        std::string company = settings->GetCompanyName();
        std::string product = settings->GetProductName();
        ConvertToLegalPathNameBroken(company);
        ConvertToLegalPathNameBroken(product);
        const std::string legacy = AppendPathName("Korva", company + "_" + product);
        const std::string legacyPath = GetCachingManagerPath(legacy, false);
        // The older folder name is used only where that folder already exists, so its contents
        // stay reachable; otherwise the bundle identifier below names the cache. The names come
        // from the settings, so the joined path is checked even after the conversion above.
        if (IsSafeCacheRelativePath(KorvaStr(legacy.c_str())) && !legacyPath.empty() && IsDirectoryCreated(legacyPath))
            return KorvaStr(legacy.c_str());
    }
    return KorvaStr(GetMainBundleIdentifier().c_str());
}

// The old cache is deleted before name is read, so name must not be the reference that this
// cache's GetName returned.
void CachingManager::SetCurrentCache(const KorvaStr& name, int64_t maximumDiskSpace)
{
    KORVA_DELETE(m_CurrentCache, kMemFile);
    m_CurrentCache = KORVA_NEW(Cache, kMemFile)(name);
    // Writes only where the folder exists already.
    m_CurrentCache->WriteCacheInfoFile(true);
    // A new cache has a maximum of 0 and would turn away every stream with a size, so the limit is
    // set before the scan starts.
    m_CurrentCache->SetMaximumDiskSpace(maximumDiskSpace);
    // Comes after WriteCacheInfoFile, so the expiry it reads back is the refreshed one. The scan
    // runs on the index thread, and GetIsReady stays false until it has ended.
    m_CurrentCache->ReadCacheIndex(name, true);
}

void CachingManager::SetEnabled(bool enabled)
{
    // Cannot be switched on without a cache root, as there would be no folder to write to.
    m_Enabled = enabled && !CacheRoot().empty();
}

int64_t CachingManager::GetCachingDiskSpaceUsed() const
{
    // Having no current cache reads as 0 bytes, here and in the getters for free and maximum
    // space.
    return m_CurrentCache != nullptr ? m_CurrentCache->GetBytesUsed() : 0;
}

int64_t CachingManager::GetCachingDiskSpaceFree() const
{
    return m_CurrentCache != nullptr ? m_CurrentCache->GetFreeSpace() : 0;
}

int64_t CachingManager::GetMaximumDiskSpaceAvailable() const
{
    return m_CurrentCache != nullptr ? m_CurrentCache->GetMaximumDiskSpace() : 0;
}

void CachingManager::SetMaximumDiskSpaceAvailable(int64_t bytes)
{
    if (m_CurrentCache != nullptr)
        m_CurrentCache->SetMaximumDiskSpace(bytes);
}

int32_t CachingManager::GetExpirationDelay() const
{
    // Falls back to the limit that a new cache starts with.
    return m_CurrentCache != nullptr ? m_CurrentCache->GetExpirationDelay() : Cache::kMaxExpirationDelay;
}

bool CachingManager::GetIsReady() const
{
    return m_CurrentCache != nullptr && m_CurrentCache->IsReady();
}

AsyncCachedKorvaWebStream* CachingManager::LoadCached(const KorvaStr& url, int32_t version, uint32_t crc)
{
    AsyncCachedKorvaWebStream* load = KORVA_NEW(AsyncCachedKorvaWebStream, kMemFile)(url, version, crc);
    GetPreloadManager().AddToQueue(load);
    return load;
}

// Gives an empty string when there is no current cache or no root. The folder is not created, so
// asking about a URL leaves nothing on disk, and the result says nothing about whether the entry
// exists.
std::string CachingManager::GetEntryFolder(const KorvaStr& url, int32_t version)
{
    if (m_CurrentCache == nullptr)
        return std::string();
    return m_CurrentCache->GetFolder(Cache::URLToPath(url, version), false);
}

bool CachingManager::MarkAsUsed(const KorvaStr& url, int32_t version)
{
    const std::string folder = GetEntryFolder(url, version);
    CacheFileNames names;
    time_t time = 0;
    // The names are needed because WriteInfoFile replaces the whole file and they have to be
    // written back. An entry without a usable list is therefore not marked.
    if (folder.empty() || !ReadInfoFile(folder, &time, &names))
        return false;
    // Replaces the time just read, which served only to fill the call.
    time = GenerateTimeStamp();
    WriteInfoFile(folder, names, time);
    // The file is written first, so an entry that the index scan reaches later takes the new time
    // from there. For one already indexed, this moves it to the back of the eviction order.
    m_CurrentCache->UpdateTimestamp(KorvaStr(folder.c_str()), time);
    return true;
}

// Decided from the entry's info file and not from the index, so it works while the index is still
// being read. Asking for the names makes ReadInfoFile check the file list too.
bool CachingManager::IsCached(const KorvaStr& url, int32_t version)
{
    const std::string folder = GetEntryFolder(url, version);
    CacheFileNames names;
    time_t time = 0;
    return !folder.empty() && ReadInfoFile(folder, &time, &names);
}

bool CachingManager::CleanCache(const KorvaStr& name)
{
    // Only folders inside the root may go: no root, no name, no absolute name, no "." or "..".
    if (name.empty() || name[0] == '/' || name.find('\0') != KorvaStr::npos)
        return false;
    size_t start = 0;
    // Looks at each part between slashes, the last one included. "a/b" passes; "a/.." would name
    // the root itself and "." as well, and deleting either would take every cache along.
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == KorvaStr::npos)
            end = name.size();
        const KorvaStr component = name.substr(start, end - start);
        if (component == "." || component == "..")
            return false;
        start = end + 1;
    }
    const std::string path = GetCachingManagerPath(CachingStdString(name), false);
    // Checked before anything is touched, so a refusal leaves both the folder and the global list
    // as they were.
    if (path.empty() || IsFileOrDirectoryInUse(path))
        return false;
    // The listed caches may still have index threads that read this folder or write its info file.
    // Dropping the list joins them before the deletion; the next GetCacheIndices reads it again.
    if (gGlobalCachingManager != nullptr)
        gGlobalCachingManager->RebuildAllCaches();
    return DeleteFileOrDirectory(path);
}

void CachingManager::ClearTempFolder()
{
    const std::string temp = GetCachingManagerPath(kCacheTempFolderName, false);
    if (temp.empty() || !IsDirectoryCreated(temp))
        return;
    std::set<std::string> contents;
    GetFolderContentsAtPath(temp, contents);
    for (const std::string& entry : contents)
    {
        // A writer holds its lock file while the stream is written; its folder stays.
        const std::string lockFile = AppendPathName(entry, kTempLockFileName);
        // Existence alone does not protect a folder: a lock file that nobody holds any more is
        // deleted along with it.
        if (IsFileCreated(lockFile) && IsFileOrDirectoryInUse(lockFile))
            continue;
        DeleteFileOrDirectory(entry);
    }
}

std::string CachingManager::GetTempFolder()
{
    // A new GUID for each call gives every writer a folder of its own. If the GUID or the folder
    // cannot be made, the result is empty.
    KorvaGUID guid;
    if (!guid.Init())
        return std::string();
    return GetCachingManagerPath(AppendPathName(kCacheTempFolderName, GUIDToString(guid)), true);
}

bool CachingManager::MoveTempFolder(const std::string& from, const std::string& to)
{
    // rename needs both paths on one file system, which fits a move from "Temp" to a cache folder
    // under the same root. The finished folder then appears in one step, and readers never see
    // half an entry.
    return rename(PathToAbsolutePath(from).c_str(), PathToAbsolutePath(to).c_str()) == 0;
}

// The lines "-1", "5000", "2", "a.bin" and "b.bin" give the time 5000 and two names. Without a
// names argument the check ends after the first three lines, which is enough for AddToCache.
bool CachingManager::ReadInfoFile(const std::string& folder, time_t* time, CacheFileNames* names)
{
    CacheFileNames lines;
    if (!ReadInfoFileLines(AppendPathName(folder, kEntryInfoFileName), lines) || lines.empty())
        return false;
    // A negative first line marks an entry's info file; a cache's starts with its expiry.
    if (ParseInfoFileNumber(lines[0]) >= 0 || lines.size() < 3)
        return false;
    // Set before the names are checked, so time may have changed even when the result is false.
    if (time != nullptr)
        *time = (time_t)ParseInfoFileNumber(lines[1]);
    if (names == nullptr)
        return true;
    // The count is bounded by the lines that follow it, so a lying count costs nothing.
    const int32_t count = ParseInfoFileNumber(lines[2]);
    // Cannot wrap below zero, as fewer than three lines were turned away above.
    const size_t listed = lines.size() - 3;
    // The sign is tested before the cast, which would turn -1 into a huge size. A smaller count
    // than there are lines is accepted and the rest ignored, but an entry that lists no file at
    // all is refused.
    if (listed == 0 || count < 0 || (size_t)count > listed)
        return false;
    names->assign(lines.begin() + 3, lines.begin() + 3 + count);
    for (const KorvaStr& name : *names)
    {
        if (!IsSafeCacheFileName(name))
        {
            ErrorString(Format("The cache entry '%s' lists the file '%s', which cannot be a file of its folder; the entry is not used.", folder.c_str(), name.c_str()));
            // Leaves the caller no partly checked list.
            names->clear();
            return false;
        }
    }
    return true;
}

// Returns the number of bytes written. The text always holds its three head lines, so 0 can only
// mean failure.
int CachingManager::WriteInfoFile(const std::string& folder, const CacheFileNames& names, time_t time)
{
    std::string text = Format("-1\n%d\n%d\n", (int)time, (int)names.size());
    for (const KorvaStr& name : names)
    {
        // The whole text is built before the file is opened, so a refused name leaves an existing
        // info file unchanged.
        if (!IsSafeCacheFileName(name))
            return 0;
        text.append(name.c_str(), name.size());
        text += '\n';
    }
    if (!WriteBytesToFile(text.data(), (int64_t)text.size(), AppendPathName(folder, kEntryInfoFileName)))
        return 0;
    return (int)text.size();
}

int CachingManager::WriteInfoFile(const std::string& folder, const CacheFileNames& names)
{
    return WriteInfoFile(folder, names, GenerateTimeStamp());
}

time_t CachingManager::GenerateTimeStamp()
{
    return ::time(nullptr);
}

// ---- GlobalCachingManager ----

GlobalCachingManager::GlobalCachingManager()
    : m_Read(false)
{
}

GlobalCachingManager::~GlobalCachingManager()
{
    Dispose();
}

// The first call reads the list and later ones return it as it is. The pointers in it end with the
// next Dispose, RebuildAllCaches or ClearAllExpiredCaches, so callers should not keep them.
const GlobalCachingManager::Caches& GlobalCachingManager::GetCacheIndices()
{
    if (!m_Read)
    {
        ReadCacheIndices(m_Caches, true);
        m_Read = true;
    }
    return m_Caches;
}

void GlobalCachingManager::ReadCacheIndices(Caches& caches, bool threaded)
{
    // The list owns its caches, so a list that is passed in again is freed before it is refilled.
    for (Cache* cache : caches)
        KORVA_DELETE(cache, kMemFile);
    caches.clear();
    const std::string root = CacheRoot();
    if (root.empty() || !IsDirectoryCreated(root))
        return;
    std::set<std::string> contents;
    GetFolderContentsAtPath(root, contents);
    const time_t now = CachingManager::GenerateTimeStamp();
    for (const std::string& entry : contents)
    {
        const std::string name = GetLastPathNameComponent(entry);
        // Loose files in the root are no caches, and "Temp" has its own clean-up in
        // ClearTempFolder.
        if (!IsDirectoryCreated(entry) || name == kCacheTempFolderName)
            continue;
        Cache* cache = KORVA_NEW(Cache, kMemFile)(KorvaStr(name.c_str()));
        cache->ReadCacheIndex(KorvaStr(name.c_str()), threaded);
        // An expiry of 999 at time 1000 removes the cache, and one of 1000 keeps it. A folder
        // without a valid info file is kept too, since its expiry is just the default. Both values
        // are set on this thread before the scan starts, so they can be read while it runs.
        if (cache->HasValidInfoFile() && cache->GetExpiryTime() < now)
        {
            // The index thread ends with the object, before its folder goes.
            KORVA_DELETE(cache, kMemFile);
            DeleteFileOrDirectory(entry);
            continue;
        }
        caches.push_back(cache);
    }
}

void GlobalCachingManager::ClearAllExpiredCaches()
{
    // The clearing is done by the read itself, which deletes expired folders as it meets them.
    ReadCacheIndices(m_Caches, false);
    // Keeps GetCacheIndices from reading the folders a second time.
    m_Read = true;
}

void GlobalCachingManager::Dispose()
{
    for (Cache* cache : m_Caches)
        KORVA_DELETE(cache, kMemFile);
    m_Caches.clear();
    m_Read = false;
}

void GlobalCachingManager::RebuildAllCaches()
{
    // Nothing is read here; clearing m_Read makes the next GetCacheIndices do it.
    Dispose();
}

// ---- instances ----

CachingManager& GetCachingManager()
{
    if (gCachingManager == nullptr)
    {
        gCachingManager = KORVA_NEW(CachingManager, kMemFile)();
        // Runs once per instance, so the first request also pays for the expiry sweep and the
        // clearing of the "Temp" folder.
        gCachingManager->Reset();
    }
    return *gCachingManager;
}

GlobalCachingManager& GetGlobalCachingManager()
{
    // Made empty; the folders are read when the list is first asked for.
    if (gGlobalCachingManager == nullptr)
        gGlobalCachingManager = KORVA_NEW(GlobalCachingManager, kMemFile)();
    return *gGlobalCachingManager;
}

void ReleaseCachingManagers()
{
    // This one goes first, because its destructor calls Dispose on the global manager, which must
    // still exist then.
    KORVA_DELETE(gCachingManager, kMemFile);
    KORVA_DELETE(gGlobalCachingManager, kMemFile);
}
