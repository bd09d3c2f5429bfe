// The download cache's service: CachingManager owns the cache in use and the caching switch,
// answers whether a URL and version are cached, reads and writes entry "__info" files, keeps
// the "Temp" folder of streams being written, and deletes cache folders; GlobalCachingManager
// lists every cache folder under the caches root. The root is "Library/Caches" in the home
// folder; without a home folder there is no root and caching is off.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"

class AsyncCachedKorvaWebStream;
class Cache;

typedef std::vector<KorvaStr, stl_allocator<KorvaStr, kMemFileId> > CacheFileNames;

class CachingManager
{
public:
    CachingManager();
    ~CachingManager();

    // (Re)starts the service: the current cache for this application without a space limit,
    // expired caches removed, the temporary folder cleared, caching on when there is a root.
    void Reset();
    void Dispose();

    void SetCurrentCache(const KorvaStr& name, int64_t maximumDiskSpace);
    Cache& GetCurrentCache() { return *m_CurrentCache; }
    bool GetEnabled() const { return m_Enabled; }
    // Stays off without a caches root: every cache path would be relative to the data folder.
    void SetEnabled(bool enabled);

    int64_t GetCachingDiskSpaceUsed() const;
    int64_t GetCachingDiskSpaceFree() const;
    int64_t GetMaximumDiskSpaceAvailable() const;
    void SetMaximumDiskSpaceAvailable(int64_t bytes);
    int32_t GetExpirationDelay() const;
    bool GetIsReady() const;

    // Queued on the preload manager; the caller owns one reference.
    AsyncCachedKorvaWebStream* LoadCached(const KorvaStr& url, int32_t version, uint32_t crc);
    bool MarkAsUsed(const KorvaStr& url, int32_t version);
    bool IsCached(const KorvaStr& url, int32_t version);
    // The entry folder of the URL and version in the current cache; empty without a root.
    std::string GetEntryFolder(const KorvaStr& url, int32_t version);

    // Deletes the cache folder of that name under the root; names that would leave the root
    // are refused, and so is a folder with something in use.
    static bool CleanCache(const KorvaStr& name);
    // Deletes what is in "Temp" except folders whose writer still holds their "__lock".
    static void ClearTempFolder();
    // A new folder "Temp/<GUID>" under the root; empty when it cannot be made.
    static std::string GetTempFolder();
    static bool MoveTempFolder(const std::string& from, const std::string& to);

    // An entry info file: false when it cannot be read or is not valid. With names the whole
    // list must be present, and every name must stay inside the folder.
    static bool ReadInfoFile(const std::string& folder, time_t* time, CacheFileNames* names);
    // The bytes written, 0 when the file could not be written.
    static int WriteInfoFile(const std::string& folder, const CacheFileNames& names, time_t time);
    static int WriteInfoFile(const std::string& folder, const CacheFileNames& names);
    static time_t GenerateTimeStamp();

    // The application's cache name: the older "Korva/<company>_<product>" when that folder
    // exists, else the bundle identifier.
    static KorvaStr GetDefaultApplicationIdentifierForCache();

private:
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    bool m_Enabled;
    Cache* m_CurrentCache;
};

// Every cache folder under the root, made on first request.
class GlobalCachingManager
{
public:
    typedef std::vector<Cache*, stl_allocator<Cache*, kMemFileId> > Caches;

    GlobalCachingManager();
    ~GlobalCachingManager();

    const Caches& GetCacheIndices();
    // Caches whose valid info file says they expired are deleted with their folders instead of
    // being listed.
    static void ReadCacheIndices(Caches& caches, bool threaded);
    void ClearAllExpiredCaches();
    void Dispose();
    void RebuildAllCaches();

private:
    GlobalCachingManager(const GlobalCachingManager&) = delete;
    GlobalCachingManager& operator=(const GlobalCachingManager&) = delete;

    Caches m_Caches;
    bool m_Read;
};

// Made on first use, on the main thread.
CachingManager& GetCachingManager();
GlobalCachingManager& GetGlobalCachingManager();
// Ends both services (their index threads too); the next use starts them again.
void ReleaseCachingManagers();

// The caches root joined with the name (the root itself for an empty name without create);
// with create the folder is made with its parents. Empty without a root or when making fails.
std::string GetCachingManagerPath(const std::string& name, bool create);
// The bytes of every file below the folder; 0 when it is not a folder.
int64_t GetFolderSizeRecursive(const std::string& folder);
// A name from a stream or an info file that may be used as a path inside a folder: not empty,
// not absolute, no ".." component, no NUL or line break (which would break the info file).
bool IsSafeCacheRelativePath(const KorvaStr& name);
// The same for a data file of an entry: a plain name of the entry folder (no "/"), and not the
// entry's own "__info" or "__lock".
bool IsSafeCacheFileName(const KorvaStr& name);
// The lines of a whole info file without the empty ones; false when it cannot be read.
bool ReadInfoFileLines(const std::string& path, CacheFileNames& lines);
// The leading decimal of a line as a 32-bit signed number; no digits give 0.
int32_t ParseInfoFileNumber(const KorvaStr& line);
