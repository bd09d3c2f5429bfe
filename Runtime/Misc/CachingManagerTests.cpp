// The download cache on a temporary home folder: entry folder names, the entry and cache info
// files in their valid and invalid forms, expiry of whole caches and of entries, the index and
// eviction, the expiration-delay clamp, the temporary folder's locks, the refusals of cache
// cleaning, the application's cache name, and caching switched off without a home folder.
#include "Runtime/Misc/CachingManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/File/File.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SystemPaths.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Framework/TemporaryEnvironment.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// The application name when no player settings give another. The fixture's own cache folder uses
// it, so entries written there belong to the cache the service opens as current.
const char kDefaultCacheName[] = "org.korva.KorvaPlayer";

// The services are made on first use and read the disk when they start, so each test writes its
// files first and only then calls ReadyCachingManager or GetCachingManager.
class CachingManagerTest : public TemporaryEnvironmentTest
{
protected:
    CachingManagerTest() : TemporaryEnvironmentTest("korva-cache", { { "HOME", "home" } }) {}

    void SetUp() override
    {
        TemporaryEnvironmentTest::SetUp();
        // Drops services left by an earlier test: they would still hold that test's index and
        // paths, and the next use has to start from this test's home folder.
        ReleaseCachingManagers();
        m_Log = std::make_unique<TestLogCapture>();
        m_Root = m_Folder + "/home/Library/Caches";
        m_CacheFolder = m_Root + "/" + kDefaultCacheName;
    }

    void TearDown() override
    {
        // Ends the index threads while the temporary folder and the changed environment still
        // exist, so no thread works on a folder that is being removed.
        ReleaseCachingManagers();
        m_Log.reset();
        TemporaryEnvironmentTest::TearDown();
    }

    static void WriteText(const std::string& path, const std::string& text)
    {
        // ASSERT_TRUE needs a function that returns nothing and leaves only that function: after a
        // failure here the calling test still goes on.
        ASSERT_TRUE(CreateDirectoryRecursive(DeleteLastPathNameComponent(path)));
        ASSERT_TRUE(WriteBytesToFile(text.data(), (int64_t)text.size(), path));
    }

    static std::string ReadText(const std::string& path)
    {
        std::string text;
        ReadStringFromFile(&text, path);
        return text;
    }

    // An entry folder with data files of the given sizes and an info file of that time.
    std::string MakeEntry(const std::string& name, const std::vector<std::pair<std::string, size_t> >& files, time_t lastUsed)
    {
        const std::string folder = m_CacheFolder + "/" + name;
        CacheFileNames names;
        for (const auto& file : files)
        {
            // The length is exact because the index and eviction tests calculate with these sizes
            // to the byte.
            WriteText(folder + "/" + file.first, std::string(file.second, 'x'));
            names.push_back(file.first.c_str());
        }
        // Needed for an entry without data files, where no WriteText has made the folder. The
        // checks are EXPECT because the function returns a value.
        EXPECT_TRUE(CreateDirectoryRecursive(folder));
        EXPECT_GT(CachingManager::WriteInfoFile(folder, names, lastUsed), 0);
        return folder;
    }

    // The started service with its index read.
    CachingManager& ReadyCachingManager()
    {
        CachingManager& manager = GetCachingManager();
        // The entries are read on another thread. Without the wait, the sizes and counts that
        // tests compare could be those of a half-read index.
        manager.GetCurrentCache().WaitForIndex();
        EXPECT_TRUE(manager.GetIsReady());
        return manager;
    }

    std::unique_ptr<TestLogCapture> m_Log;
    std::string m_Root;
    std::string m_CacheFolder;
};

// A lock held the way a writer holds "__lock", through an open file of its own.
struct HeldLock
{
    // The file must already exist, since it is opened for reading only. The object keeps it open
    // for its whole life, so tests declare it as a local before the call that should meet the
    // lock.
    explicit HeldLock(const std::string& path)
    {
        EXPECT_TRUE(file.Open(path, File::kReadPermission));
        EXPECT_TRUE(file.Lock(File::kExclusive, false));
    }
    File file;
};
}

TEST(CacheEntryNames, AreTheDigestOfTheFileNameAndVersion)
{
    // Host, path and query do not count: the first, fourth and fifth rows give one folder, so two
    // servers offering the same file name and version share an entry. The version is the only way
    // to keep them apart.
    const struct
    {
        const char* name;
        const char* url;
        int version;
        const char* folder;
    } cases[] = {
        { "version 0 leaves the name alone", "http://host/bundles/heroes.korva3d", 0, "a267f6ac72cd824fb51ee6d626d1f2341dff0891" },
        { "version 1 is appended", "http://host/bundles/heroes.korva3d", 1, "c9f364197aeb14c3e1919c161dbf691a98235959" },
        { "a negative version in signed decimal", "http://host/heroes.korva3d", -3, "dbf8dfac61e261a5ae89e99f6b306cbd4f6c6be9" },
        { "the query is cut", "http://other/x/heroes.korva3d?session=42&level=3", 0, "a267f6ac72cd824fb51ee6d626d1f2341dff0891" },
        { "a bare file name", "heroes.korva3d", 0, "a267f6ac72cd824fb51ee6d626d1f2341dff0891" },
    };
    for (const auto& row : cases)
        EXPECT_STREQ(row.folder, Cache::URLToPath(row.url, row.version).c_str()) << row.name;
}

TEST_F(CachingManagerTest, EntryInfoFilesInTheirValidAndInvalidForms)
{
    // The layout is a first line of -1, the time of last use, the count of names, then one name
    // per line. Each text is read twice, since a caller that only wants the time gets a weaker
    // check than one that asks for the names.
    const struct
    {
        const char* name;
        const char* text;
        bool validWithNames;
        // Without names the first line must be -1 and a count line must be there, but the count is
        // not compared with what follows: "2" with one name passes here and fails when the names
        // are asked for.
        bool validWithoutNames;
        // A refused list leaves the output empty, so the count is 0 even where some lines before
        // the bad one could have been read.
        size_t names;
    } cases[] = {
        { "two names", "-1\n1700000000\n2\nCAB-a\nCAB-a.resS\n", true, true, 2 },
        { "a count of 2 with one name", "-1\n1700000000\n2\nCAB-a\n", false, true, 0 },
        { "extra lines are ignored", "-1\n1700000000\n1\nCAB-a\nCAB-b\n", true, true, 1 },
        { "empty lines are dropped", "\n-1\n\n1700000000\n1\n\nCAB-a\n", true, true, 1 },
        { "a first line of 0", "0\n1700000000\n1\nCAB-a\n", false, false, 0 },
        { "a cache's info file", "1800000000\n1\n0\n", false, false, 0 },
        { "two lines only", "-1\n1700000000\n", false, false, 0 },
        { "no line after the count", "-1\n1700000000\n0\n", false, true, 0 },
        { "a count far beyond the lines", "-1\n1700000000\n2147483647\nCAB-a\n", false, true, 0 },
        { "a negative count", "-1\n1700000000\n-4\nCAB-a\n", false, true, 0 },
        { "a parent component", "-1\n1700000000\n1\n../../../../escape\n", false, true, 0 },
        { "an absolute name", "-1\n1700000000\n1\n/etc/passwd\n", false, true, 0 },
        { "the entry's own lock file", "-1\n1700000000\n1\n__lock\n", false, true, 0 },
        { "the lock file through a path", "-1\n1700000000\n1\n./__lock\n", false, true, 0 },
        { "empty", "", false, false, 0 },
    };
    const std::string folder = m_Folder + "/entry";
    for (const auto& row : cases)
    {
        WriteText(folder + "/__info", row.text);
        CacheFileNames names;
        time_t time = 0;
        EXPECT_EQ(row.validWithNames, CachingManager::ReadInfoFile(folder, &time, &names)) << row.name;
        EXPECT_EQ(row.names, names.size()) << row.name;
        EXPECT_EQ(row.validWithoutNames, CachingManager::ReadInfoFile(folder, &time, nullptr)) << row.name;
        // The last call decides the time, so it is checked exactly where reading without names
        // succeeds. The rows refused only for their names still give 1700000000.
        if (row.validWithoutNames)
        {
            EXPECT_EQ(1700000000, time) << row.name;
        }
    }
    // A name that is no plain file of the folder is reported with the folder.
    EXPECT_TRUE(m_Log->Contains("lists the file '../../../../escape', which cannot be a file of its folder"));
    // Both outputs may be null when the caller only wants to know whether the file is valid.
    EXPECT_FALSE(CachingManager::ReadInfoFile(m_Folder + "/missing", nullptr, nullptr));
}

TEST_F(CachingManagerTest, EntryInfoFileIsWrittenLineByLine)
{
    const std::string folder = m_Folder + "/entry";
    ASSERT_TRUE(CreateDirectoryRecursive(folder));
    CacheFileNames names;
    names.push_back("CAB-a");
    names.push_back("CAB-a.resS");
    const std::string expected = "-1\n1700000123\n2\nCAB-a\nCAB-a.resS\n";
    // The result counts every byte with its line breaks: 3 + 11 + 2 + 6 + 11 = 33 for these five
    // lines.
    EXPECT_EQ((int)expected.size(), CachingManager::WriteInfoFile(folder, names, 1700000123));
    EXPECT_EQ(expected, ReadText(folder + "/__info"));
    // A name that would leave the folder is never written, nor is a folder that does not exist.
    names.push_back("../x");
    EXPECT_EQ(0, CachingManager::WriteInfoFile(folder, names, 1));
    // Takes the bad name out again, so that the next refusal can only come from the missing
    // folder.
    names.pop_back();
    EXPECT_EQ(0, CachingManager::WriteInfoFile(m_Folder + "/no/such/folder", names, 1));
}

TEST_F(CachingManagerTest, CacheInfoFileHoldsExpiryFormatAndOldestEntry)
{
    // Two entries with different times show that the third line of the cache's file is the older
    // one, now - 2000, and not the last one read.
    const time_t now = CachingManager::GenerateTimeStamp();
    MakeEntry("old", { { "CAB-old", 10 } }, now - 2000);
    MakeEntry("new", { { "CAB-new", 10 } }, now - 1000);
    CachingManager& manager = ReadyCachingManager();
    const Cache& cache = manager.GetCurrentCache();
    const std::string expected = std::to_string((long long)cache.GetExpiryTime()) + "\n1\n" + std::to_string((long long)(now - 2000)) + "\n";
    EXPECT_EQ(expected, ReadText(m_CacheFolder + "/__info"));
    // A new cache starts with the longest delay. Its expiry was stamped before the clock is read
    // again here, so a few seconds of running time are allowed for.
    EXPECT_GE(cache.GetExpiryTime(), CachingManager::GenerateTimeStamp() + Cache::kMaxExpirationDelay - 5);

    const struct
    {
        const char* name;
        const char* text;
        bool valid;
        time_t expiry;
    } cases[] = {
        { "three lines", "1900000000\n1\n1700000000\n", true, 1900000000 },
        { "format 0", "1900000000\n0\n1700000000\n", false, 1900000000 },
        { "one line still gives the expiry", "1900000000\n", false, 1900000000 },
        { "empty", "", false, 42 },
    };
    for (const auto& row : cases)
    {
        WriteText(m_Folder + "/other/__info", row.text);
        // 42 marks an output that was not written. The empty file leaves it alone, while a single
        // line sets the expiry although the answer is false, so callers must look at the result
        // before they use the time.
        time_t expiry = 42;
        time_t oldest = 0;
        EXPECT_EQ(row.valid, Cache::ReadCacheInfoFile(m_Folder + "/other", &expiry, &oldest)) << row.name;
        EXPECT_EQ(row.expiry, expiry) << row.name;
    }
}

TEST_F(CachingManagerTest, ExpiredCacheFolderIsDeletedAtTheNextStart)
{
    // An expiry of 1000 lies in 1970. The one for "current.game" is beyond 2147483647: cut to 32
    // signed bits, 4000000000 would become -294967296 and the folder would count as expired.
    WriteText(m_Root + "/expired.game/__info", "1000\n1\n0\n");
    WriteText(m_Root + "/expired.game/entry/CAB-x", "data");
    WriteText(m_Root + "/current.game/__info", "4000000000\n1\n0\n");
    WriteText(m_Root + "/no-info.game/entry/CAB-y", "data");
    // Only a valid file counts: an expiry alone does not delete.
    WriteText(m_Root + "/short-info.game/__info", "1000\n");
    // The folders must be complete before this call, because starting the service is what removes
    // expired caches.
    ReadyCachingManager();
    EXPECT_FALSE(IsDirectoryCreated(m_Root + "/expired.game"));
    EXPECT_TRUE(IsDirectoryCreated(m_Root + "/current.game"));
    EXPECT_TRUE(IsFileCreated(m_Root + "/no-info.game/entry/CAB-y"));
    EXPECT_TRUE(IsDirectoryCreated(m_Root + "/short-info.game"));

    // The comparison is exact, so a folder listed too much fails as well as one that is missing.
    // The application's own cache is absent because nothing here made its folder.
    std::vector<std::string> listed;
    for (Cache* cache : GetGlobalCachingManager().GetCacheIndices())
        listed.push_back(cache->GetName().c_str());
    EXPECT_EQ((std::vector<std::string> { "current.game", "no-info.game", "short-info.game" }), listed);
}

TEST_F(CachingManagerTest, IndexSumsEntriesOldestFirstAndDropsExpiredOnes)
{
    const time_t now = CachingManager::GenerateTimeStamp();
    MakeEntry("b-newer", { { "CAB-1", 100 }, { "CAB-1.resS", 50 } }, now - 1000);
    MakeEntry("a-older", { { "CAB-2", 7 } }, now - 2000);
    // 100 seconds past the longest delay a cache can have, so the entry is expired whatever delay
    // is set.
    const time_t longAgo = now - Cache::kMaxExpirationDelay - 100;
    const std::string expired = MakeEntry("c-expired", { { "CAB-3", 1000 } }, longAgo);
    Cache& cache = ReadyCachingManager().GetCurrentCache();

    EXPECT_FALSE(IsDirectoryCreated(expired));
    // A copy, so the iterators used below do not depend on later changes to the index.
    const Cache::CachedFiles entries = cache.GetEntries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(m_CacheFolder + "/a-older", entries.begin()->path.c_str());
    // An entry's size includes its info file. With ten-digit times that file has 3 + 11 + 2 + 6 =
    // 22 bytes here, which gives 29; the newer entry has 150 + 33 = 183, and the cache 212.
    const int64_t olderSize = 7 + GetFileLength(m_CacheFolder + "/a-older/__info");
    const int64_t newerSize = 150 + GetFileLength(m_CacheFolder + "/b-newer/__info");
    EXPECT_EQ(olderSize, entries.begin()->size);
    EXPECT_EQ(olderSize + newerSize, cache.GetBytesUsed());

    // Touching the older entry makes it the newest.
    cache.UpdateTimestamp(KorvaStr((m_CacheFolder + "/a-older").c_str()), now);
    // This also shows that the time decides the order: until now sorting by name would have given
    // the same one.
    EXPECT_EQ(m_CacheFolder + "/b-newer", cache.GetEntries().begin()->path.c_str());
}

TEST_F(CachingManagerTest, FreeSpaceEvictsOldestUnusedEntriesFirst)
{
    const time_t now = CachingManager::GenerateTimeStamp();
    // All four entries have the same size, 100 bytes of data and an info file of 22, so the limits
    // below can be given in whole entries of 122 bytes.
    const std::string oldest = MakeEntry("1", { { "CAB-1", 100 } }, now - 40);
    const std::string inUse = MakeEntry("2", { { "CAB-2", 100 } }, now - 30);
    const std::string newest = MakeEntry("3", { { "CAB-3", 100 } }, now - 20);
    const std::string gone = MakeEntry("4", { { "CAB-4", 100 } }, now - 10);
    const int64_t entrySize = GetFolderSizeRecursive(oldest);
    Cache& cache = ReadyCachingManager().GetCurrentCache();
    ASSERT_EQ(4 * entrySize, cache.GetBytesUsed());

    // Room for one more entry's worth: the oldest goes, nothing else.
    cache.SetMaximumDiskSpace(4 * entrySize);
    // 488 bytes are used and 488 allowed. Room for 122 more means at most 366 in use, which one
    // eviction reaches.
    EXPECT_TRUE(cache.FreeSpace(entrySize));
    EXPECT_FALSE(IsDirectoryCreated(oldest));
    EXPECT_TRUE(IsDirectoryCreated(inUse));
    EXPECT_EQ(3 * entrySize, cache.GetBytesUsed());

    // More than the maximum cannot fit even into an empty cache: nothing is evicted for it.
    EXPECT_FALSE(cache.FreeSpace(4 * entrySize + 1));
    EXPECT_EQ(3u, cache.GetEntryCount());
    EXPECT_TRUE(IsDirectoryCreated(newest));

    // A maximum of 0: every deletable entry goes (one already deleted by hand only leaves the
    // index), the one a reader holds stays, and the answer is false.
    DeleteFileOrDirectory(gone);
    // The lock is on a data file, not on "__lock": eviction has to respect readers too. This entry
    // is older than "3", so the test also shows that a held entry is passed over and does not end
    // the eviction.
    HeldLock reader(inUse + "/CAB-2");
    cache.SetMaximumDiskSpace(0);
    // The index still counts the entry deleted by hand, so the free space is 0 - 366.
    EXPECT_LT(cache.GetFreeSpace(), 0);
    EXPECT_FALSE(cache.FreeSpace(0));
    EXPECT_FALSE(IsDirectoryCreated(newest));
    EXPECT_TRUE(IsDirectoryCreated(inUse));
    EXPECT_EQ(1u, cache.GetEntryCount());
    EXPECT_EQ(entrySize, cache.GetBytesUsed());
}

TEST_F(CachingManagerTest, ExpirationDelayIsClampedWithAMessage)
{
    // The cache's info file can only be written into a folder that exists, and this test makes no
    // entry that would create it.
    ASSERT_TRUE(CreateDirectoryRecursive(m_CacheFolder));
    Cache& cache = ReadyCachingManager().GetCurrentCache();
    // A delay within the limit comes first, because the captured log keeps its messages and the
    // missing one could not be shown after the clamp.
    cache.SetExpirationDelay(3600);
    EXPECT_EQ(3600, GetCachingManager().GetExpirationDelay());
    EXPECT_FALSE(m_Log->Contains("Cache expiration may not be higher then"));

    cache.SetExpirationDelay(20000000);
    // 12960000 seconds are 150 days, the value of Cache::kMaxExpirationDelay. The larger request
    // is cut to it and not refused.
    EXPECT_EQ(12960000, GetCachingManager().GetExpirationDelay());
    EXPECT_TRUE(m_Log->Contains("Cache expiration may not be higher then 12960000"));
    // Setting the delay refreshes the expiry in the cache's info file.
    time_t expiry = 0;
    EXPECT_TRUE(Cache::ReadCacheInfoFile(m_CacheFolder, &expiry, nullptr));
    EXPECT_EQ(cache.GetExpiryTime(), expiry);
}

TEST_F(CachingManagerTest, TemporaryFolderKeepsOnlyFoldersWhoseWriterHoldsTheLock)
{
    const std::string temp = m_Root + "/Temp";
    WriteText(temp + "/written/__lock", "");
    WriteText(temp + "/written/CAB-x", "data");
    WriteText(temp + "/abandoned/__lock", "");
    WriteText(temp + "/abandoned/CAB-y", "data");
    WriteText(temp + "/no-lock/CAB-z", "data");
    // Both "written" and "abandoned" have a "__lock" file. Only the lock held on it tells them
    // apart, so a file left by a writer that ended does not protect its folder.
    HeldLock writer(temp + "/written/__lock");
    CachingManager::ClearTempFolder();
    EXPECT_TRUE(IsFileCreated(temp + "/written/CAB-x"));
    EXPECT_FALSE(IsDirectoryCreated(temp + "/abandoned"));
    EXPECT_FALSE(IsDirectoryCreated(temp + "/no-lock"));

    // A new folder is a fresh GUID under "Temp".
    const std::string made = CachingManager::GetTempFolder();
    EXPECT_EQ(temp, DeleteLastPathNameComponent(made));
    // The 128 bits of a GUID as hexadecimal digits without separators.
    EXPECT_EQ(32u, GetLastPathNameComponent(made).size());
    EXPECT_TRUE(IsDirectoryCreated(made));
}

TEST_F(CachingManagerTest, CleaningRefusesNamesThatLeaveTheRootAndFoldersInUse)
{
    WriteText(m_Folder + "/outside/keep", "data");
    WriteText(m_Root + "/game/entry/CAB-x", "data");
    WriteText(m_Root + "/busy/entry/CAB-y", "data");
    const struct
    {
        const char* name;
        // A KorvaStr and not a plain pointer, so that the last row can pass its length of 11. As a
        // C string it would end at the NUL and become "game", a name that is allowed.
        KorvaStr cacheName;
    } refused[] = {
        { "empty", "" },
        { "the parent", ".." },
        { "a parent further in", "game/../.." },
        { "the root itself", "." },
        { "absolute", KorvaStr((m_Folder + "/outside").c_str()) },
        { "a NUL byte", KorvaStr("game\0/../..", 11) },
    };
    for (const auto& row : refused)
        EXPECT_FALSE(CachingManager::CleanCache(row.cacheName)) << row.name;
    // "game" must survive too, since two refused names begin with it and deleting just that part
    // would be wrong as well.
    EXPECT_TRUE(IsFileCreated(m_Folder + "/outside/keep"));
    EXPECT_TRUE(IsFileCreated(m_Root + "/game/entry/CAB-x"));

    // One held file protects the whole cache folder, not just its own entry.
    HeldLock reader(m_Root + "/busy/entry/CAB-y");
    EXPECT_FALSE(CachingManager::CleanCache("busy"));
    EXPECT_TRUE(IsDirectoryCreated(m_Root + "/busy"));
    // The same folder goes once the name is plain and nothing in it is held, so the refusals above
    // were due to the names.
    EXPECT_TRUE(CachingManager::CleanCache("game"));
    EXPECT_FALSE(IsDirectoryCreated(m_Root + "/game"));
}

TEST_F(CachingManagerTest, CleaningTheCurrentCacheEmptiesItsIndex)
{
    MakeEntry("a", { { "CAB-a", 40 } }, CachingManager::GenerateTimeStamp());
    Cache& cache = ReadyCachingManager().GetCurrentCache();
    ASSERT_GT(cache.GetBytesUsed(), 0);
    // Cleaning through the cache object keeps folder and index in step, and the cache stays ready
    // without reading its index again.
    EXPECT_TRUE(cache.CleanCache());
    EXPECT_EQ(0, cache.GetBytesUsed());
    EXPECT_EQ(0u, cache.GetEntryCount());
    EXPECT_FALSE(IsDirectoryCreated(m_CacheFolder));
    EXPECT_TRUE(cache.IsReady());
}

TEST_F(CachingManagerTest, LookupsNeedACompleteInfoFileAndMarkingRewritesTheTime)
{
    const char* url = "http://host/heroes.korva3d";
    const std::string folder = m_CacheFolder + "/" + Cache::URLToPath(url, 2).c_str();
    // The service is ready before the entry exists. The lookups below still find it, so they go by
    // the info file on disk and not by the index read at the start.
    CachingManager& manager = ReadyCachingManager();
    EXPECT_FALSE(manager.IsCached(url, 2));
    EXPECT_FALSE(manager.MarkAsUsed(url, 2));

    WriteText(folder + "/CAB-h", "data");
    WriteText(folder + "/__info", "-1\n1000\n2\nCAB-h\n");
    EXPECT_FALSE(manager.IsCached(url, 2)) << "a name is missing";
    WriteText(folder + "/__info", "-1\n1000\n1\nCAB-h\n");
    // The time of 1000 is long past every expiration delay, and the entry still counts as cached:
    // a lookup checks that the entry is complete, not its age.
    EXPECT_TRUE(manager.IsCached(url, 2));
    EXPECT_FALSE(manager.IsCached(url, 3));

    EXPECT_TRUE(manager.MarkAsUsed(url, 2));
    time_t time = 0;
    CacheFileNames names;
    // Marking replaces the time but must keep the list of names, or the entry would no longer
    // count as complete.
    ASSERT_TRUE(CachingManager::ReadInfoFile(folder, &time, &names));
    EXPECT_GE(time, CachingManager::GenerateTimeStamp() - 5);
    ASSERT_EQ(1u, names.size());
    EXPECT_STREQ("CAB-h", names[0].c_str());
}

TEST_F(CachingManagerTest, FolderSizesAreSummedBeyondFourGigabytes)
{
    // Sparse files: their lengths count, not the blocks they occupy.
    const std::string folder = m_Folder + "/big";
    ASSERT_TRUE(CreateDirectoryRecursive(folder + "/inner"));
    // The LL suffix is needed because 5 << 30 does not fit into an int. The sum of 5 and 3 times
    // 2^30 is 2^33, which a 32-bit total would report as 0.
    const int64_t fiveGigabytes = 5LL << 30;
    ASSERT_TRUE(WriteBytesToFile("", 0, folder + "/a"));
    ASSERT_TRUE(SetFileLength(folder + "/a", fiveGigabytes));
    ASSERT_TRUE(WriteBytesToFile("", 0, folder + "/inner/b"));
    ASSERT_TRUE(SetFileLength(folder + "/inner/b", 3LL << 30));
    EXPECT_EQ(fiveGigabytes + (3LL << 30), GetFolderSizeRecursive(folder));
    // A path to a file gives 0 even though the file is 5 GiB long: only folders are summed.
    EXPECT_EQ(0, GetFolderSizeRecursive(folder + "/a"));
    EXPECT_EQ(0, GetFolderSizeRecursive(m_Folder + "/none"));
}

TEST_F(CachingManagerTest, ApplicationCacheNameComesFromThePlayerSettings)
{
    EXPECT_STREQ(kDefaultCacheName, CachingManager::GetDefaultApplicationIdentifierForCache().c_str());
    // It is passed to nothing below, yet the names follow it, so it is found through shared state.
    // That is why the case without settings is checked before it exists.
    PlayerSettings settings(kMemBaseObject, kCreateOnMainThread);
    settings.SetUsePlayerLog(false);
    settings.SetCompanyName("Acme.Games");
    settings.SetProductName("Racer 2");
    const struct
    {
        const char* name;
        const char* identifier;
        const char* expected;
    } cases[] = {
        { "the settings' identifier", "com.acme.racer", "com.acme.racer" },
        { "none set", "", kDefaultCacheName },
        { "one with a folder in it", "../elsewhere", kDefaultCacheName },
        { "the parent", "..", kDefaultCacheName },
    };
    for (const auto& row : cases)
    {
        // An identifier that is no plain folder name falls back to the default, because it is used
        // as the cache folder under the root.
        settings.SetBundleIdentifier(row.identifier);
        EXPECT_EQ(row.expected, GetMainBundleIdentifier()) << row.name;
        EXPECT_STREQ(row.expected, CachingManager::GetDefaultApplicationIdentifierForCache().c_str()) << row.name;
    }
    // The older form wins where its folder exists; the names are made legal the old way.
    ASSERT_TRUE(CreateDirectoryRecursive(m_Root + "/Korva/Acme._ames_Racer 2"));
    EXPECT_STREQ("Korva/Acme._ames_Racer 2", CachingManager::GetDefaultApplicationIdentifierForCache().c_str());
}

TEST_F(CachingManagerTest, WithoutAHomeFolderCachingIsOffAndNothingNearTheDataFolderIsTouched)
{
    // Must come before the first use of the service, which looks for the root when it starts.
    unsetenv("HOME");
    char previous[4096];
    ASSERT_NE(nullptr, getcwd(previous, sizeof(previous)));
    const std::string data = m_Folder + "/data";
    // These are what an empty root would hit if names were joined to it: "Temp" as a folder to
    // clear, and "game" as a cache with an expiry long past.
    WriteText(data + "/Temp/stale/CAB-x", "data");
    WriteText(data + "/game/__info", "1000\n1\n0\n");
    const std::string previousDirectory = File::GetCurrentDirectory();
    // File keeps a current directory of its own beside that of the process. Both are set to the
    // data folder, so a relative path would end there whichever one resolves it.
    File::SetCurrentDirectory(data);
    ASSERT_EQ(0, chdir(data.c_str()));

    CachingManager& manager = GetCachingManager();
    EXPECT_FALSE(manager.GetEnabled());
    EXPECT_TRUE(m_Log->Contains("Caching is switched off"));
    // Switching on by hand must not get past the missing root, so the setter is tried as well as
    // the start.
    manager.SetEnabled(true);
    EXPECT_FALSE(manager.GetEnabled());
    EXPECT_EQ("", GetCachingManagerPath("game", false));
    EXPECT_EQ("", CachingManager::GetTempFolder());
    CachingManager::ClearTempFolder();
    EXPECT_FALSE(CachingManager::CleanCache("game"));
    EXPECT_TRUE(GetGlobalCachingManager().GetCacheIndices().empty());
    EXPECT_TRUE(IsFileCreated(data + "/Temp/stale/CAB-x"));
    EXPECT_TRUE(IsFileCreated(data + "/game/__info"));

    // Both directories go back before TearDown, so that neither is left pointing into the
    // temporary folder. The checks since the change of directory are EXPECT, so a failed one still
    // reaches these lines.
    ASSERT_EQ(0, chdir(previous));
    File::SetCurrentDirectory(previousDirectory);
}
