// Cached bundle downloads against a loopback server that counts its requests, with the cache
// in a temporary home folder: the first request fills an entry and the next is served from it,
// versions and queries, a damaged entry downloaded again, files already loaded from another
// bundle, raw data refused, caching switched off, incompatible bundles not left behind, and
// hostile streams: a size beyond the cache's maximum, a data file named like the lock file.
#include "Runtime/Export/WWWCached.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/LevelLoadingTestFixture.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Framework/HandBuiltStream.h"
#include "Tests/Framework/LoopbackHttpServer.h"
#include "Tools/DataFolderBuilder/AssetBundleWriter.h"
#include "Tools/DataFolderBuilder/StreamFileWriter.h"

namespace
{
// Gives each test its own server and freshly created caching managers, on top of the folders, log
// capture and data files that the loading fixture provides.
class WWWCachedNet : public LoadingFixture
{
protected:
    void SetUp() override
    {
        LoadingFixture::SetUp();
        // Managers left from earlier code are dropped first, so that the one created below belongs
        // to this test.
        ReleaseCachingManagers();
        ASSERT_TRUE(m_Server.Start());
        // Downloads go into the cache only once its index has been read.
        GetCachingManager().GetCurrentCache().WaitForIndex();
        m_CacheFolder = m_Folder + "/home/Library/Caches/org.korva.KorvaPlayer";
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the server and the managers go before the base
        // fixture cleans up what they used.
        m_Server.Stop();
        ReleaseCachingManagers();
        LoadingFixture::TearDown();
    }

    // Serves the stream of one bundle file at the path; answers the stream's CRC.
    uint32_t Serve(const std::string& path, const std::string& fileName, int firstValue, bool withBundleObject = true)
    {
        StreamFileDescription description;
        description.files.push_back({ fileName, BundleDataFile(firstValue, withBundleObject) });
        std::vector<uint8_t> stream;
        StreamFileLayout layout;
        EXPECT_TRUE(WriteStreamFile(description, stream, &layout));
        LoopbackHttpServer::Response response;
        response.body.assign(stream.begin(), stream.end());
        m_Server.Route(path, response);
        // Only the test with the damaged entry uses the CRC; the others ignore it and request
        // without one.
        return layout.crc;
    }

    size_t RequestsFor(const std::string& path)
    {
        size_t count = 0;
        for (const LoopbackHttpServer::Request& request : m_Server.Requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    // Takes the path on the server, while the requests are given the full URL with host and port.
    // The tests that look inside the folder therefore also show that the entry's name does not
    // depend on the host.
    std::string EntryFolder(const std::string& path, int version) const
    {
        return m_CacheFolder + "/" + Cache::URLToPath(path.c_str(), version).c_str();
    }

    // Answers -1 when there is no bundle, no object called "shield", or one of another class. A
    // data file built with first value n holds n + 1 in its shield, so 10 is read back as 11.
    int ShieldValue(AssetBundle* bundle)
    {
        if (bundle == nullptr)
            return -1;
        Object* shield = LoadNamedObjectFromAssetBundle(*bundle, "shield", AssetBundleClassFilter(LoadedAsset::kClassID));
        LoadedAsset* asset = shield != nullptr ? dynamic_instanceID_cast<LoadedAsset*>(shield->GetInstanceID()) : nullptr;
        return asset != nullptr ? asset->m_Value : -1;
    }

    static std::string ErrorOf(WWW& download)
    {
        // GetError gives null while there is no error. That becomes an empty string here, since a
        // std::string cannot be made from null and the tests print and compare the result.
        const char* error = download.GetError();
        return error != nullptr ? error : "";
    }

    LoopbackHttpServer m_Server;
    std::string m_CacheFolder;
};

// Owns one request and releases it at the end of the scope, also when a failed ASSERT leaves the
// test early.
struct CachedRequest
{
    CachedRequest(const std::string& url, int version, uint32_t crc = 0) : www(KORVA_NEW(WWWCached, kMemCurl)(url.c_str(), version, crc)) {}
    ~CachedRequest() { www->Release(); }
    WWWCached* operator->() const { return www; }
    WWWCached* www;
};
}

TEST_F(WWWCachedNet, FirstRequestFillsAnEntryAndTheNextIsServedFromIt)
{
    Serve("/heroes.korva3d", "CAB-heroes", 10);
    const std::string url = m_Server.Url("/heroes.korva3d");
    {
        CachedRequest first(url, 1);
        AssetBundle* bundle = first->GetAssetBundle();
        ASSERT_NE(nullptr, bundle) << ErrorOf(*first.www);
        EXPECT_EQ(11, ShieldValue(bundle));
        // Both lines appear for one request: the stream is first downloaded into the cache, and
        // the bundle is then loaded from the new entry.
        EXPECT_TRUE(Logged("starting www download: " + url));
        EXPECT_TRUE(Logged("loading from cache: " + url));
        // The bundle must go before the URL is requested again; while CAB-heroes is loaded, a
        // second request ends with an error.
        UnloadAssetBundle(*bundle, true);
    }
    const std::string folder = EntryFolder("/heroes.korva3d", 1);
    EXPECT_TRUE(IsFileCreated(folder + "/CAB-heroes"));
    CacheFileNames names;
    time_t time = 0;
    // The info file in the entry's folder has to list the data file as well.
    ASSERT_TRUE(CachingManager::ReadInfoFile(folder, &time, &names));
    ASSERT_EQ(1u, names.size());
    EXPECT_STREQ("CAB-heroes", names[0].c_str());
    EXPECT_EQ(1u, RequestsFor("/heroes.korva3d"));

    // The same URL and version again, and with a query: both from the cache.
    for (const std::string& again : { url, url + "?session=7" })
    {
        // Drops the lines of the earlier requests; the first one's "starting www download" would
        // otherwise fail the check below.
        s_Lines.clear();
        CachedRequest second(again, 1);
        AssetBundle* bundle = second->GetAssetBundle();
        ASSERT_NE(nullptr, bundle) << again << ": " << ErrorOf(*second.www);
        EXPECT_EQ(11, ShieldValue(bundle)) << again;
        EXPECT_FALSE(Logged("starting www download")) << again;
        EXPECT_EQ(1.0f, second->GetProgress()) << again;
        UnloadAssetBundle(*bundle, true);
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-heroes")) << "the cached files go with the bundle";
    }
    EXPECT_EQ(1u, RequestsFor("/heroes.korva3d"));

    // Version 0 is another entry: one more request.
    CachedRequest other(url, 0);
    AssetBundle* bundle = other->GetAssetBundle();
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(2u, RequestsFor("/heroes.korva3d"));
    EXPECT_TRUE(IsDirectoryCreated(EntryFolder("/heroes.korva3d", 0)));
    UnloadAssetBundle(*bundle, true);
}

// The entry is filled with the right CRC, one byte of it is changed on disk, and the same request
// is made again. It has to notice the change, download once more and leave a sound entry behind.
TEST_F(WWWCachedNet, EntryWithAWrongCRCIsDeletedDownloadedAgainAndCachedAgain)
{
    const uint32_t crc = Serve("/heroes.korva3d", "CAB-heroes", 20);
    const std::string url = m_Server.Url("/heroes.korva3d");
    {
        CachedRequest first(url, 3, crc);
        AssetBundle* bundle = first->GetAssetBundle();
        ASSERT_NE(nullptr, bundle) << ErrorOf(*first.www);
        UnloadAssetBundle(*bundle, true);
    }
    // Damage the cached data file.
    const std::string dataFile = EntryFolder("/heroes.korva3d", 3) + "/CAB-heroes";
    std::vector<uint8_t> bytes((size_t)GetFileLength(dataFile));
    ASSERT_TRUE(ReadFromFile(dataFile, bytes.data(), (int64_t)bytes.size()));
    // Kept from before the damage, to be compared with the file that the second request writes.
    const std::vector<uint8_t> original = bytes;
    // The XOR flips four bits of the middle byte, so the value is certain to change while the file
    // keeps its length. Only a check of the contents can find it.
    bytes[bytes.size() / 2] ^= 0x5A;
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), (int64_t)bytes.size(), dataFile));

    s_Lines.clear();
    CachedRequest second(url, 3, crc);
    AssetBundle* bundle = second->GetAssetBundle();
    ASSERT_NE(nullptr, bundle) << ErrorOf(*second.www);
    EXPECT_EQ(21, ShieldValue(bundle));
    // One request filled the entry and one replaced it.
    EXPECT_EQ(2u, RequestsFor("/heroes.korva3d"));
    EXPECT_TRUE(Logged("loading from cache: " + url)) << "cached again and loaded from there";
    std::vector<uint8_t> recached((size_t)GetFileLength(dataFile));
    ASSERT_TRUE(ReadFromFile(dataFile, recached.data(), (int64_t)recached.size()));
    EXPECT_EQ(original, recached);
    UnloadAssetBundle(*bundle, true);
}

TEST_F(WWWCachedNet, FilesAlreadyLoadedFromAnotherBundleEndTheRequestWithoutADownload)
{
    Serve("/heroes.korva3d", "CAB-heroes", 30);
    const std::string url = m_Server.Url("/heroes.korva3d");
    // This request and its bundle stay alive through the whole test, so CAB-heroes is still loaded
    // when the second request finds its entry.
    CachedRequest first(url, 1);
    AssetBundle* bundle = first->GetAssetBundle();
    ASSERT_NE(nullptr, bundle) << ErrorOf(*first.www);

    CachedRequest second(url, 1);
    EXPECT_EQ(nullptr, second->GetAssetBundle());
    // A download would bring the same file name and clash again, so the request ends with this
    // error instead of falling back to the server. The count below stays at 1.
    EXPECT_EQ("Cannot load cached AssetBundle. A file of the same name is already loaded from another AssetBundle.", ErrorOf(*second.www));
    EXPECT_TRUE(second->IsDone());
    EXPECT_EQ(1u, RequestsFor("/heroes.korva3d"));
    EXPECT_EQ(31, ShieldValue(bundle)) << "the loaded bundle is untouched";
    UnloadAssetBundle(*bundle, true);
}

TEST_F(WWWCachedNet, RawDataOfACachedDownloadGivesTheCachedDataMessageAndNothing)
{
    Serve("/heroes.korva3d", "CAB-heroes", 40);
    CachedRequest request(m_Server.Url("/heroes.korva3d"), 1);
    // Waiting first makes sure that the null and the zero size come from the kind of request and
    // not from one that is still running.
    request->BlockUntilDone();
    EXPECT_EQ(nullptr, request->GetData());
    EXPECT_EQ(0u, request->GetSize());
    EXPECT_TRUE(Logged("WWWCached data can only be accessed using the assetBundle property!"));
    EXPECT_EQ(WWW::kWWWTypeCached, request->GetType());
    // The bundle is still there through its own door.
    AssetBundle* bundle = ExtractAssetBundle(*request.www);
    ASSERT_NE(nullptr, bundle);
    UnloadAssetBundle(*bundle, true);
}

TEST_F(WWWCachedNet, WithCachingOffTheBundleComesFromAPlainDownload)
{
    Serve("/heroes.korva3d", "CAB-heroes", 50);
    // Has to come before the request is made. It is not switched on again here, because TearDown
    // releases the managers.
    GetCachingManager().SetEnabled(false);
    CachedRequest request(m_Server.Url("/heroes.korva3d"), 1);
    AssetBundle* bundle = request->GetAssetBundle();
    ASSERT_NE(nullptr, bundle) << ErrorOf(*request.www);
    EXPECT_EQ(51, ShieldValue(bundle));
    EXPECT_FALSE(IsDirectoryCreated(EntryFolder("/heroes.korva3d", 1)));
    EXPECT_FALSE(Logged("loading from cache"));
    UnloadAssetBundle(*bundle, true);
}

TEST_F(WWWCachedNet, IncompatibleCachedBundleEndsWithItsErrorAndLeavesNoFileLoaded)
{
    // Data files without a bundle object fail the runtime test.
    Serve("/plain.korva3d", "CAB-plain", 60, false);
    const std::string url = m_Server.Url("/plain.korva3d");
    // The first pass downloads the stream and stores it, the second finds it in the cache. Both
    // must end with the same error, so being incompatible does not remove the entry.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        CachedRequest request(url, 1);
        EXPECT_EQ(nullptr, request->GetAssetBundle()) << attempt;
        EXPECT_NE(std::string::npos, ErrorOf(*request.www).find("is not compatible with this newer version of the Korva runtime")) << attempt << ": " << ErrorOf(*request.www);
        // A file left loaded by the first pass would give the second one the "already loaded"
        // error instead.
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-plain")) << attempt;
    }
    EXPECT_EQ(1u, RequestsFor("/plain.korva3d")) << "the second attempt is served from the cache";
}

TEST_F(WWWCachedNet, FailedDownloadEndsTheRequestWithItsError)
{
    // No route is set for this path, so the server answers 404.
    CachedRequest request(m_Server.Url("/missing.korva3d"), 1);
    EXPECT_EQ(nullptr, request->GetAssetBundle());
    // Position 0 means that the error begins with the status text; anything may follow it.
    EXPECT_EQ(0u, ErrorOf(*request.www).find("404 Not Found")) << ErrorOf(*request.www);
    // The request has ended, but with an error, so its data still does not count as downloaded.
    EXPECT_FALSE(request->HasDownloadedOrMayBlock());
    EXPECT_TRUE(Logged("You are trying to load data from a www stream which had the following error when downloading.\n404 Not Found"));
}

// Fills three small entries, then requests a stream that claims to be larger than the whole cache
// may be. Removing entries could never make room for it, so none may be given up.
TEST_F(WWWCachedNet, StreamStatingMoreThanTheCacheMaximumEvictsNothing)
{
    for (int i = 0; i < 3; ++i)
    {
        const std::string path = "/kept" + std::to_string(i) + ".korva3d";
        Serve(path, "CAB-kept" + std::to_string(i), 80 + i);
        CachedRequest request(m_Server.Url(path), 1);
        AssetBundle* bundle = request->GetAssetBundle();
        ASSERT_NE(nullptr, bundle) << ErrorOf(*request.www);
        UnloadAssetBundle(*bundle, true);
    }
    Cache& cache = GetCachingManager().GetCurrentCache();
    ASSERT_EQ(3u, cache.GetEntryCount());
    // Leaves 1 << 20 = 1048576 bytes free above what the three entries use. The stream below
    // states 100 << 20 = 104857600 bytes.
    cache.SetMaximumDiskSpace(cache.GetBytesUsed() + (1 << 20));

    // Reply: 255 bytes of a "KorvaRaw" stream whose directory and size state 100 MB.
    const uint32_t stated = 100u << 20;
    const std::string directory = HandBuiltOneFileDirectory("CAB-liar", stated);
    // The complete size in the header includes the header itself, so one with zero sizes is built
    // first just to measure it. This relies on the length staying the same whatever sizes are
    // filled in.
    const uint32_t headerSize = (uint32_t)HandBuiltStreamHeader("KorvaRaw", "korva-3", 0, 0).size();
    std::string body = HandBuiltStreamHeader("KorvaRaw", "korva-3", headerSize + (uint32_t)directory.size() + stated, (uint32_t)directory.size()) + directory;
    // Cuts or pads the reply to 255 bytes, so almost nothing of the stated 100 MB ever arrives.
    body.resize(255, 'x');
    LoopbackHttpServer::Response response;
    response.body = body;
    m_Server.Route("/liar.korva3d", response);
    CachedRequest liar(m_Server.Url("/liar.korva3d"), 1);
    EXPECT_EQ(nullptr, liar->GetAssetBundle());
    EXPECT_NE("", ErrorOf(*liar.www));

    // The entries are checked twice, in the cache's own count and as folders on disk.
    EXPECT_EQ(3u, cache.GetEntryCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(IsDirectoryCreated(EntryFolder("/kept" + std::to_string(i) + ".korva3d", 1))) << i;
}

// The stream cannot be stored under such a name, but its bundle is still usable. The request has
// to hand it out from the one download, without asking the server again and without leaving an
// entry.
TEST_F(WWWCachedNet, DataFileNamedLikeTheLockFileIsNotCachedAndDownloadsOnce)
{
    // Reply: a bundle stream whose second data file is "./__lock", the cache writer's own lock
    // file seen through a path.
    StreamFileDescription description;
    description.files.push_back({ "CAB-locked", BundleDataFile(90, true) });
    // Inside the entry's folder "./__lock" is the same file as "__lock", though the two texts
    // differ, so comparing the plain names would not find the clash.
    description.files.push_back({ "./__lock", BundleDataFile(91, false) });
    std::vector<uint8_t> stream;
    ASSERT_TRUE(WriteStreamFile(description, stream));
    LoopbackHttpServer::Response response;
    response.body.assign(stream.begin(), stream.end());
    m_Server.Route("/locked.korva3d", response);

    CachedRequest request(m_Server.Url("/locked.korva3d"), 1);
    AssetBundle* bundle = request->GetAssetBundle();
    ASSERT_NE(nullptr, bundle) << ErrorOf(*request.www);
    // The value comes from CAB-locked, built with 90. The second file was built with 91 and has no
    // bundle object.
    EXPECT_EQ(91, ShieldValue(bundle));
    EXPECT_EQ(1u, RequestsFor("/locked.korva3d"));
    // No folder may remain for the refused entry, or a later request could take it for a cached
    // version.
    EXPECT_FALSE(IsDirectoryCreated(EntryFolder("/locked.korva3d", 1)));
    EXPECT_TRUE(Logged("names the file './__lock', which cannot be a file of its cache folder"));
    UnloadAssetBundle(*bundle, true);
}
