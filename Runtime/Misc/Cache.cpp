// The index of one cache folder: reading it on the index thread, adding, touching and evicting
// entries under the cache mutex, and the cache info file with the cache's expiry.
#include "Runtime/Misc/Cache.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/File/File.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Serialize/StreamFileFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Lies directly in the cache's folder. The entry folders below hold a file of the same name with
// another layout, which CachingManager::ReadInfoFile tells apart by its first line.
const char kCacheInfoFileName[] = "__info";
// Equals the largest number that ParseInfoFileNumber can return. It holds until ReadCacheIndex or
// a refreshing WriteCacheInfoFile sets a real expiry.
const time_t kCacheNeverExpires = 2147483647;
// Must stay above 0, or ReadCacheInfoFile would reject the files written here.
const int kCacheInfoFormat = 1;

// The number after the last "@" of the folder's last component; 0 without one.
int32_t CacheEntryVersionOf(const KorvaStr& folder)
{
    // Cutting to the last component first keeps an "@" in a parent folder out of it: "a@5/b@12"
    // gives 12 and "a@5/b" gives 0.
    const std::string component = GetLastPathNameComponent(std::string(folder.c_str(), folder.size()));
    const size_t at = component.rfind('@');
    if (at == std::string::npos)
        return 0;
    return ParseInfoFileNumber(KorvaStr(component.c_str() + at + 1));
}

std::string CacheStdString(const KorvaStr& text)
{
    return std::string(text.c_str(), text.size());
}
}

// The maximum starts at 0, so FreeSpace refuses any positive size until SetMaximumDiskSpace has
// been called. Nothing is read from disk before ReadCacheIndex.
Cache::Cache(const KorvaStr& name)
    : m_Name(name)
    , m_ExpiryTime(kCacheNeverExpires)
    , m_BytesUsed(0)
    , m_MaximumDiskSpace(0)
    , m_ExpirationDelay(kMaxExpirationDelay)
    , m_Ready(false)
    , m_Destroying(false)
    , m_InfoFileValid(false)
{
}

Cache::~Cache()
{
    // Ready ends the scan between two entries; the quit request ends it as well.
    m_Ready.store(true, std::memory_order_release);
    // ReadIndexOnThread tests this flag before each entry. It has to be set ahead of the join
    // below, which would otherwise wait for a whole large cache to be measured.
    m_Destroying.store(true, std::memory_order_release);
    StopIndexThread();
    Mutex::AutoLock lock(m_Mutex);
    m_Entries.clear();
}

// A scan that has already ended is joined too, so that its thread is not left behind.
void Cache::StopIndexThread()
{
    m_IndexThread.WaitForExit(true);
}

void Cache::WaitForIndex()
{
    // Unlike StopIndexThread this asks for no early end, so the scan runs through all folders
    // before the wait returns.
    m_IndexThread.WaitForExit(false);
}

void Cache::ReadCacheIndex(const KorvaStr& name, bool threaded)
{
    // The old scan reads m_Name and adds to m_Entries, both of which are about to change, so it
    // must have ended first.
    StopIndexThread();
    m_Name = name;
    // A default that ReadCacheInfoFile overwrites when the file has a first line, even if the file
    // is then judged invalid.
    m_ExpiryTime = CachingManager::GenerateTimeStamp() + m_ExpirationDelay;
    time_t oldest = 0;
    m_InfoFileValid = ReadCacheInfoFile(GetFolder(KorvaStr(), false), &m_ExpiryTime, &oldest);
    // The short form judges a cache by its info file alone and is ready at once. ReadCacheIndices
    // uses it to find expired caches without walking through their entries.
    if (!threaded)
    {
        m_Ready.store(true, std::memory_order_release);
        return;
    }
    // Must come before Run: stored later, it could overwrite the true that a quick scan has
    // already set.
    m_Ready.store(false, std::memory_order_release);
    {
        Mutex::AutoLock lock(m_Mutex);
        m_BytesUsed.store(0, std::memory_order_relaxed);
        m_Entries.clear();
    }
    // When no thread can be started, the scan runs here on the caller's thread, so the cache still
    // becomes ready.
    if (!m_IndexThread.Run(&Cache::IndexThreadEntry, this))
        ReadIndexOnThread();
}

void* Cache::IndexThreadEntry(void* cache)
{
    static_cast<Cache*>(cache)->ReadIndexOnThread();
    return nullptr;
}

void Cache::ReadIndexOnThread()
{
    const std::string folder = GetFolder(KorvaStr(), false);
    std::set<std::string> contents;
    if (!folder.empty())
        GetFolderContentsAtPath(folder, contents);
    for (const std::string& entry : contents)
    {
        if (m_Destroying.load(std::memory_order_acquire) || m_IndexThread.IsQuitSignaled())
            break;
        // Plain files such as "__info" are passed over; a folder is what makes an entry. The size
        // is measured before AddToCache takes the lock, so other threads are not held up by the
        // disk.
        if (IsDirectoryCreated(entry))
            AddToCache(KorvaStr(entry.c_str()), GetFolderSizeRecursive(entry));
    }
    // WriteCacheInfoFile locks m_Mutex again on this same thread, so the mutex has to be one that
    // its owner can take twice.
    Mutex::AutoLock lock(m_Mutex);
    WriteCacheInfoFile(false);
    // Pairs with the acquire in IsReady: a thread that sees true also sees the index as it was
    // filled before this store.
    m_Ready.store(true, std::memory_order_release);
}

// With the lines "5000", "1" and "4000" the expiry is 5000, the oldest time 4000 and the result
// true. With "5000" alone the expiry is still set, but the result is false, so callers must not
// take false to mean that nothing was written.
bool Cache::ReadCacheInfoFile(const std::string& folder, time_t* expiry, time_t* oldest)
{
    if (folder.empty())
        return false;
    CacheFileNames lines;
    if (!ReadInfoFileLines(AppendPathName(folder, kCacheInfoFileName), lines) || lines.empty())
        return false;
    if (expiry != nullptr)
        *expiry = (time_t)ParseInfoFileNumber(lines[0]);
    if (lines.size() < 3 || ParseInfoFileNumber(lines[1]) <= 0)
        return false;
    if (oldest != nullptr)
        *oldest = (time_t)ParseInfoFileNumber(lines[2]);
    return true;
}

void Cache::WriteCacheInfoFile(bool refresh)
{
    const std::string folder = GetFolder(KorvaStr(), false);
    // A missing folder is not created here, so a cache that never stored anything leaves no trace
    // on disk.
    if (folder.empty() || !IsDirectoryCreated(folder))
        return;
    if (refresh)
        m_ExpiryTime = CachingManager::GenerateTimeStamp() + m_ExpirationDelay;
    time_t oldest = 0;
    {
        Mutex::AutoLock lock(m_Mutex);
        // The set is ordered by last use, which makes its first element the oldest. An empty index
        // writes 0.
        if (!m_Entries.empty())
            oldest = m_Entries.begin()->lastUsed;
    }
    // The casts give the format a fixed width, as the size of time_t depends on the platform.
    const std::string text = Format("%llu\n%d\n%llu\n", (unsigned long long)m_ExpiryTime, kCacheInfoFormat, (unsigned long long)oldest);
    WriteBytesToFile(text.data(), (int64_t)text.size(), AppendPathName(folder, kCacheInfoFileName));
}

void Cache::AddToCache(const KorvaStr& folder, int64_t size)
{
    // Stays 0 when the entry's info file cannot be read. Such an entry skips the expiry test below
    // and is indexed with time 0, which puts it in front for eviction.
    time_t lastUsed = 0;
    const std::string path = CacheStdString(folder);
    CachingManager::ReadInfoFile(path, &lastUsed, nullptr);
    // With a delay of 100 at time 1000, an entry last used at 899 is deleted, while one used at
    // 900 stays.
    if (lastUsed > 0 && lastUsed < CachingManager::GenerateTimeStamp() - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(path);
        return;
    }
    CachedFile entry;
    entry.path = folder;
    entry.size = size;
    entry.version = CacheEntryVersionOf(folder);
    entry.lastUsed = lastUsed;
    // The byte count and the entry change under one lock, so FreeSpace never sees one without the
    // other. No search for the same path is made: a folder added twice would count twice.
    Mutex::AutoLock lock(m_Mutex);
    m_BytesUsed.fetch_add(size, std::memory_order_relaxed);
    m_Entries.insert(entry);
}

void Cache::UpdateTimestamp(const KorvaStr& folder, time_t time)
{
    Mutex::AutoLock lock(m_Mutex);
    for (CachedFiles::iterator it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        if (it->path != folder)
            continue;
        // lastUsed is the sort key, and a set's elements cannot be changed in place. The entry is
        // therefore copied, erased and inserted anew; the erase ends the use of the iterator,
        // hence the return. A path that is not in the index changes nothing.
        CachedFile entry = *it;
        entry.lastUsed = time;
        m_Entries.erase(it);
        m_Entries.insert(entry);
        return;
    }
}

bool Cache::FreeSpace(int64_t bytes)
{
    // What cannot fit even into an empty cache costs nobody else's entries: a stream that states
    // a size beyond the maximum would otherwise empty the cache and then fail all the same.
    if (bytes > GetMaximumDiskSpace())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    // With a maximum of 100, 90 used and 30 wanted, 10 are free. Evicting 15 leaves 25 free,
    // evicting another 10 leaves 35, and the loop stops. The loop has no step of its own, because
    // erase already returns the next entry.
    for (CachedFiles::iterator it = m_Entries.begin(); GetFreeSpace() < bytes && it != m_Entries.end();)
    {
        const std::string path = CacheStdString(it->path);
        // An entry already gone only leaves the index; one in use by a reader stays.
        const bool gone = !IsDirectoryCreated(path) || (!IsFileOrDirectoryInUse(path) && DeleteFileOrDirectory(path));
        if (!gone)
        {
            ++it;
            continue;
        }
        m_BytesUsed.fetch_sub(it->size, std::memory_order_relaxed);
        it = m_Entries.erase(it);
    }
    // Can be false even though entries were evicted, when the ones left over are in use or could
    // not be deleted.
    return GetFreeSpace() >= bytes;
}

bool Cache::CleanCache()
{
    // Must be done before the lock below: the scan takes m_Mutex to add entries and to finish, so
    // joining it with the mutex held would block both.
    if (!IsReady())
        StopIndexThread();
    Mutex::AutoLock lock(m_Mutex);
    // On failure the index stays as it is, since the folder is still there.
    if (!CachingManager::CleanCache(m_Name))
        return false;
    m_BytesUsed.store(0, std::memory_order_relaxed);
    m_Entries.clear();
    // A scan stopped early would otherwise leave the cache unready for good: the empty index
    // is the true one now.
    m_Ready.store(true, std::memory_order_release);
    return true;
}

void Cache::SetExpirationDelay(int32_t seconds)
{
    m_ExpirationDelay = seconds;
    if (seconds > kMaxExpirationDelay)
    {
        ErrorString(Format("Cache expiration may not be higher then %d", kMaxExpirationDelay));
        m_ExpirationDelay = kMaxExpirationDelay;
    }
    // Refreshing derives the expiry from the new delay, so that a later start judges the cache by
    // it.
    WriteCacheInfoFile(true);
}

// For "a/b/level.bin?x=1" and version 3 the text that gets hashed is "level.bin@3"; version 0 adds
// nothing and hashes "level.bin". The same steps must run for storing and for looking up, or the
// entry would not be found again.
KorvaStr Cache::URLToPath(const KorvaStr& url, int32_t version)
{
    const size_t slash = url.rfind('/');
    KorvaStr name = slash == KorvaStr::npos ? url : url.substr(slash + 1);
    const size_t query = name.find('?');
    if (query != KorvaStr::npos)
        name.erase(query);
    if (version != 0)
        name += Format("@%d", version).c_str();
    return KorvaStr(GenerateHash(name.data(), name.size()).c_str());
}

std::string Cache::GetFolder(const KorvaStr& entryName, bool create) const
{
    std::string name = CacheStdString(m_Name);
    if (!entryName.empty())
        name = AppendPathName(name, CacheStdString(entryName));
    return GetCachingManagerPath(name, create);
}

size_t Cache::GetEntryCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Entries.size();
}

// Copied under the lock, so the caller can walk the result while the index thread goes on
// inserting.
Cache::CachedFiles Cache::GetEntries()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Entries;
}
