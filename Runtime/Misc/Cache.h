// Cache: one application's folder of the download cache, with an in-memory index of its entry
// folders (sizes and last-used times) read on a thread of its own, eviction of the least
// recently used entries, and the "__info" file that holds the whole cache's expiry.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <set>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

// One index entry: an entry folder of the cache.
struct CachedFile
{
    KorvaStr path;
    int64_t size = 0;
    int32_t version = 0;
    time_t lastUsed = 0;
};

// Oldest first; entries of equal times keep their insertion order (a multiset inserts after
// the equal ones), so eviction walks from the front.
struct CachedFileOlder
{
    bool operator()(const CachedFile& a, const CachedFile& b) const { return a.lastUsed < b.lastUsed; }
};

class Cache
{
public:
    typedef std::multiset<CachedFile, CachedFileOlder, stl_allocator<CachedFile, kMemFileId> > CachedFiles;

    // Entries and whole caches unused for longer than this expire: 150 days, never more.
    static const int32_t kMaxExpirationDelay = 12960000;

    explicit Cache(const KorvaStr& name = KorvaStr());
    // Ends the index thread first.
    ~Cache();

    // Reads the cache info file of the folder named name; threaded, the entry folders are
    // indexed on the index thread, which finally rewrites the info file and sets ready.
    void ReadCacheIndex(const KorvaStr& name, bool threaded);
    // The expiry from the first line when the file has one, the oldest time from the third; true
    // when the file is valid (three lines, a format number above 0).
    static bool ReadCacheInfoFile(const std::string& folder, time_t* expiry, time_t* oldest);
    // Writes the expiry, the format number and the oldest entry's time, when the folder exists.
    void WriteCacheInfoFile(bool refresh);

    void AddToCache(const KorvaStr& folder, int64_t size);
    void UpdateTimestamp(const KorvaStr& folder, time_t time);
    // Evicts unused entries, oldest first, until that many bytes are free; true when they are.
    // More bytes than the maximum evict nothing and give false.
    bool FreeSpace(int64_t bytes);
    // Deletes the cache's folder and empties the index; false when something in it is in use.
    bool CleanCache();
    // Clamped to kMaxExpirationDelay with an error; refreshes the expiry.
    void SetExpirationDelay(int32_t seconds);

    // The entry folder name of the URL's file name (without a query) and version.
    static KorvaStr URLToPath(const KorvaStr& url, int32_t version);
    // The cache folder joined with the entry name, made first (with its parents) when create is
    // set; empty when that fails or there is no cache root.
    std::string GetFolder(const KorvaStr& entryName, bool create) const;

    const KorvaStr& GetName() const { return m_Name; }
    time_t GetExpiryTime() const { return m_ExpiryTime; }
    bool HasValidInfoFile() const { return m_InfoFileValid; }
    int64_t GetBytesUsed() const { return m_BytesUsed.load(std::memory_order_relaxed); }
    int64_t GetMaximumDiskSpace() const { return m_MaximumDiskSpace.load(std::memory_order_relaxed); }
    void SetMaximumDiskSpace(int64_t bytes) { m_MaximumDiskSpace.store(bytes, std::memory_order_relaxed); }
    // Signed: negative while the maximum is below the bytes used.
    int64_t GetFreeSpace() const { return GetMaximumDiskSpace() - GetBytesUsed(); }
    int32_t GetExpirationDelay() const { return m_ExpirationDelay; }
    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    size_t GetEntryCount();
    // A copy of the index, oldest first.
    CachedFiles GetEntries();
    // Blocks until the index thread has ended.
    void WaitForIndex();

private:
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    static void* IndexThreadEntry(void* cache);
    void ReadIndexOnThread();
    void StopIndexThread();

    KorvaStr m_Name;
    time_t m_ExpiryTime;
    std::atomic<int64_t> m_BytesUsed;
    std::atomic<int64_t> m_MaximumDiskSpace;
    int32_t m_ExpirationDelay;
    Thread m_IndexThread;
    // Guards the entries and their byte count.
    Mutex m_Mutex;
    std::atomic<bool> m_Ready;
    std::atomic<bool> m_Destroying;
    bool m_InfoFileValid;
    CachedFiles m_Entries;
};
