// Bundles made from web streams, from uncompressed stream files on disk, from bytes in memory
// and from a download of a loopback server: which file names make a bundle, the same bundle
// for the same stream, refused duplicates, undone registrations, and damaged file headers.
#include "Runtime/Misc/AssetBundleUtility.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleCreateRequest.h"
#include "Runtime/Misc/LevelLoadingTestFixture.h"
#include "Runtime/Serialize/KorvaWebStream.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Framework/LoopbackHttpServer.h"
#include "Tools/DataFolderBuilder/AssetBundleWriter.h"
#include "Tools/DataFolderBuilder/StreamFileWriter.h"

namespace
{
// Name and content of each packed file, in packing order. The order matters because a stream is
// judged by the names at its front: "CAB-late" as a second file does not make a bundle.
typedef std::vector<std::pair<std::string, std::vector<uint8_t> > > PackedFiles;

// Builds stream files from a list of names and contents, and hands them over either as decoded
// streams or as files on disk. Each stream made by DecodedStream stays referenced in m_Streams
// until TearDown, so a test may extract from it repeatedly.
class AssetBundleUtilityTest : public LoadingFixture
{
protected:
    void TearDown() override
    {
        // Gives back the one reference per stream that DecodedStream took, before the base fixture
        // is torn down.
        for (KorvaWebStream* stream : m_Streams)
            stream->Release();
        LoadingFixture::TearDown();
    }

    // Packs the files in memory. The compressed form carries the id 'KorvaWeb', the uncompressed
    // one 'KorvaRaw', and the disk loader accepts only the second. The player version is stored as
    // a string in the header, so its length shifts every field behind it.
    static std::vector<uint8_t> StreamFile(const PackedFiles& files, bool compressed, const std::string& playerVersion = "korva-3")
    {
        StreamFileDescription description;
        description.compressed = compressed;
        description.playerVersion = playerVersion;
        description.files = files;
        std::vector<uint8_t> file;
        EXPECT_TRUE(WriteStreamFile(description, file));
        return file;
    }

    // A decoded stream of the files; the fixture holds it until the test ends.
    KorvaWebStream* DecodedStream(const PackedFiles& files)
    {
        const std::vector<uint8_t> bytes = StreamFile(files, true);
        KorvaWebStream* stream = KORVA_NEW(KorvaWebStream, kMemFile)(nullptr, 0, 0);
        // The fixture's own reference, paired with the Release in TearDown. Each pointer goes into
        // m_Streams exactly once, or the count would not balance.
        stream->Retain();
        m_Streams.push_back(stream);
        // The whole file goes in with a single call and is unpacked on another thread. Without the
        // wait that follows, the stream might not be ready when a test extracts from it.
        stream->FeedDownloadData(bytes.data(), bytes.size(), true);
        stream->WaitForThreadDecompression();
        EXPECT_TRUE(stream->IsReadyToPlay()) << stream->GetError().c_str();
        return stream;
    }

    // Writes under a relative name, so the file lands in the working directory, and "wb" replaces
    // what an earlier row left there. The name is returned to serve as the path.
    static std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        FILE* file = fopen(name.c_str(), "wb");
        // EXPECT and not ASSERT, because a fatal gtest assertion can only be used in a function
        // returning void. The null test below therefore has to leave the function itself.
        EXPECT_NE(nullptr, file);
        if (file == nullptr)
            return name;
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        return name;
    }

    // Looks the object up again through its instance ID, so the value comes from the registered
    // object. Null or an object of another class gives -1, which no test here expects as a value.
    int ValueOf(Object* object)
    {
        LoadedAsset* asset = object != nullptr ? dynamic_instanceID_cast<LoadedAsset*>(object->GetInstanceID()) : nullptr;
        return asset != nullptr ? asset->m_Value : -1;
    }

    // Loads the asset named "shield" and returns its value, which is one more than the number
    // given to BundleDataFile: 10 gives 11. Each bundle gets its own number, so the value also
    // tells which stream the data came from.
    int ShieldValue(AssetBundle& bundle)
    {
        return ValueOf(LoadNamedObjectFromAssetBundle(bundle, "shield", AssetBundleClassFilter(LoadedAsset::kClassID)));
    }

    std::vector<KorvaWebStream*> m_Streams;
};
}

TEST_F(AssetBundleUtilityTest, StreamIsABundleByItsFileNames)
{
    // The rows show that CAB and CustomAssetBundle count only at the start of the first name,
    // while BuildPlayer- also counts on the second.
    const struct
    {
        const char* name;
        const char* first;
        const char* second;
        bool valid;
    } cases[] = {
        { "CAB prefix", "CAB-heroes", nullptr, true },
        { "CustomAssetBundle prefix", "CustomAssetBundle-7", nullptr, true },
        { "scene bundle as the first file", "BuildPlayer-Arena", nullptr, true },
        { "scene bundle as the second file", "arena-data", "BuildPlayer-Arena2", true },
        { "no prefix", "sharedassets0.assets", nullptr, false },
        { "a prefix only in the second file", "level-data", "CAB-late", false },
    };
    for (const auto& row : cases)
    {
        // Drops the lines of the previous row, whose message would otherwise satisfy the Logged
        // check of this one.
        s_Lines.clear();
        PackedFiles files = { { row.first, BundleDataFile(10) } };
        if (row.second != nullptr)
            files.push_back({ row.second, BundleDataFile(20, false) });
        AssetBundle* bundle = ExtractAssetBundle(DecodedStream(files), row.name, true);
        EXPECT_EQ(row.valid, bundle != nullptr) << row.name;
        EXPECT_EQ(!row.valid, Logged("The korva3d file is not a valid asset bundle.")) << row.name;
        if (bundle == nullptr)
        {
            // A refused stream must not leave its first file registered, since a registered name
            // blocks later bundles that contain it.
            EXPECT_FALSE(GetPersistentManager().IsStreamLoaded(row.first)) << row.name;
            continue;
        }
        EXPECT_EQ(11, ShieldValue(*bundle)) << row.name;
        // Unloading has to free the file names as well as the objects, which the next line checks.
        UnloadAssetBundle(*bundle, true);
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded(row.first)) << row.name;
    }
}

TEST_F(AssetBundleUtilityTest, SameStreamGivesTheSameBundleAndAnotherWithItsFilesIsRefused)
{
    KorvaWebStream* stream = DecodedStream({ { "CAB-twice", BundleDataFile(30) } });
    AssetBundle* first = ExtractAssetBundle(stream, "twice", true);
    ASSERT_NE(nullptr, first);
    // The stream remembers the ID of the bundle made from it. That is how the second extraction
    // returns the same object, where the duplicate-file check would otherwise refuse it.
    EXPECT_EQ(first->GetInstanceID(), stream->GetAssetBundleID());
    EXPECT_EQ(first, ExtractAssetBundle(stream, "twice", true));
    EXPECT_FALSE(Logged("already loaded"));

    // Same file name, different content: 40 would give a shield of 41. The 31 read at the end
    // shows that the refused stream did not replace the data of the first bundle.
    KorvaWebStream* other = DecodedStream({ { "CAB-twice", BundleDataFile(40) } });
    EXPECT_EQ(nullptr, ExtractAssetBundle(other, "again", true));
    EXPECT_TRUE(Logged("The asset bundle 'again' can't be loaded because another asset bundle with the same files are already loaded"));
    EXPECT_EQ(31, ShieldValue(*first));
}

TEST_F(AssetBundleUtilityTest, FailedRegistrationLeavesNoFileRegistered)
{
    const std::vector<uint8_t> garbage(600, 0xEE);
    // The sound file is packed ahead of 600 bytes that are no data file, so the failure comes with
    // a sibling whose registration must not survive.
    KorvaWebStream* stream = DecodedStream({ { "CAB-good", BundleDataFile(50) }, { "CAB-broken", garbage } });
    EXPECT_EQ(nullptr, ExtractAssetBundle(stream, "broken", true));
    EXPECT_TRUE(Logged("The asset bundle 'broken' can't be loaded because it was not built with the right version or build target."));
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-good"));

    // A fresh stream reusing the name proves it is free in practice, and 61 shows that the data is
    // read from the new stream and not from the 50 packed earlier.
    AssetBundle* bundle = ExtractAssetBundle(DecodedStream({ { "CAB-good", BundleDataFile(60) } }), "good", true);
    ASSERT_NE(nullptr, bundle) << "the name is free again";
    EXPECT_EQ(61, ShieldValue(*bundle));
}

TEST_F(AssetBundleUtilityTest, DataFilesWithoutABundleObjectFailTheRuntimeTestUnlessItIsOff)
{
    // One flag drives all expectations. With the test on, the bundle is null, the warning is
    // logged and the file is unregistered; with it off, all three are reversed.
    for (bool test : { true, false })
    {
        s_Lines.clear();
        AssetBundle* bundle = ExtractAssetBundle(DecodedStream({ { "CAB-plain", BundleDataFile(70, false) } }), "plain", test);
        EXPECT_EQ(test, bundle == nullptr) << test;
        EXPECT_EQ(test, Logged("The asset bundle 'plain' could not be loaded because it is not compatible with this newer version of the Korva runtime.")) << test;
        EXPECT_EQ(!test, GetPersistentManager().IsStreamLoaded("CAB-plain")) << "a refused bundle is unloaded with its files";
        if (bundle != nullptr)
        {
            // Zero marks a bundle object made in code for files that contain none. It is what the
            // runtime test rejects.
            EXPECT_EQ(0u, bundle->m_RuntimeCompatibility);
            UnloadAssetBundle(*bundle, true);
        }
    }
}

TEST_F(AssetBundleUtilityTest, ClassOfAnotherHashFailsTheTest)
{
    // Nothing is loaded here: settings and bundle are produced by hand, and the settings are
    // installed as the build settings manager so that the check finds the runtime's hashes in
    // them.
    BuildSettings* settings = static_cast<BuildSettings*>(Produce(kBuildSettingsClassID));
    SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);
    settings->runtimeClassHashes[LoadedAsset::kClassID] = 0x1111u;
    AssetBundle* bundle = static_cast<AssetBundle*>(Produce(kAssetBundleClassID));
    // 0x2222 against the runtime's 0x1111 is the mismatch. The warning prints both as eight hex
    // digits, 00002222 and 00001111.
    bundle->m_ClassCompatibility.push_back({ LoadedAsset::kClassID, 0x2222u });
    // A class this runtime has no hash for is not tested.
    bundle->m_ClassCompatibility.push_back({ ReferencingComponent::kTestClassID, 0x3333u });
    KorvaStr error;
    EXPECT_FALSE(TestAssetBundleCompatibility(*bundle, "classes", error));
    EXPECT_STREQ("The asset bundle 'classes' could not be loaded because it contains run-time classes of incompatible version. Rebuild the AssetBundle to fix this error.", error.c_str());
    EXPECT_TRUE(Logged("AssetBundle loading failed because the LoadedAsset class serialization hash does not match. Supported: 00001111, loading: 00002222"));
    EXPECT_FALSE(Logged("ReferencingComponent class serialization"));

    // The same error string is passed again while it still holds the earlier message, so finding
    // it empty shows that a passing test clears it.
    bundle->m_ClassCompatibility.clear();
    EXPECT_TRUE(TestAssetBundleCompatibility(*bundle, "classes", error));
    EXPECT_TRUE(error.empty());
    // The context must stop pointing at the settings before they are destroyed, or later code
    // would reach a dead object.
    SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
    DestroySingleObject(settings);
    DestroySingleObject(bundle);
}

TEST_F(AssetBundleUtilityTest, UncompressedFileOnDiskOpensInPlace)
{
    const struct
    {
        const char* name;
        const char* playerVersion;
    } cases[] = {
        // The data-file reader aligns fields by their position in the file on disk: the version
        // strings are chosen so that the header, and with it each packed file, is 16-aligned.
        { "a 64-byte header", "korva-3abc" },
        // The fields after the version strings move: their place comes from the parse.
        { "longer version strings", "a-much-longer-player-versi" },
    };
    // The second version string has 26 characters against 10, which moves the header size field
    // from offset 36 to 52 and the end of the header from 64 to 80. Both ends are multiples of 16,
    // so the packed file stays aligned.
    int row = 0;
    for (const auto& entry : cases)
    {
        const std::string fileName = "CAB-disk" + std::to_string(row);
        // The number is used for the packed name first and increased only here, so "CAB-disk0"
        // sits in "disk0.korva3d". Separate names keep the rows independent.
        const std::string path = WriteFile("disk" + std::to_string(row++) + ".korva3d", StreamFile({ { fileName, BundleDataFile(80) } }, false, entry.playerVersion));
        AssetBundle* bundle = ExtractAssetBundle(KorvaStr(path.c_str()));
        ASSERT_NE(nullptr, bundle) << entry.name;
        EXPECT_EQ(81, ShieldValue(*bundle)) << entry.name;
        EXPECT_TRUE(GetPersistentManager().IsStreamLoaded(fileName.c_str())) << entry.name;
        UnloadAssetBundle(*bundle, true);
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded(fileName.c_str())) << entry.name;
    }
}

namespace
{
// Overwrites four bytes, highest first, without changing the length: 0x7FFFFFF0 becomes 7F FF FF
// F0. The caller must make sure that at + 4 lies within the buffer.
void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + (size_t)i] = (uint8_t)(value >> (24 - 8 * i));
}
}

TEST_F(AssetBundleUtilityTest, DamagedOrForeignFilesOnDiskAreRefused)
{
    const std::vector<uint8_t> raw = StreamFile({ { "CAB-damaged", BundleDataFile(90) } }, false);
    // "KorvaRaw\0", version, "korva-3\0", "4.3.3f1\0", size word, then the header size.
    const size_t headerSizeAt = 9 + 4 + 8 + 8 + 4;
    // Reads the header size back from the file, highest byte first, instead of assuming it. The
    // next edit is placed relative to it.
    const uint32_t headerSize = ((uint32_t)raw[headerSizeAt] << 24) | ((uint32_t)raw[headerSizeAt + 1] << 16) | ((uint32_t)raw[headerSizeAt + 2] << 8) | raw[headerSizeAt + 3];
    std::vector<uint8_t> directoryPastEnd = raw;
    // Only the last word of the header changes. The size field is intact, so the header still
    // reads and the refusal has to come from the directory.
    PutBigEndian(directoryPastEnd, headerSize - 4, 0x7FFFFFF0u);
    std::vector<uint8_t> headerPastEnd = raw;
    // 0x7FFFFFF0 is 2147483632, still positive as a signed 32-bit number, so the refusal must come
    // from comparing the size with the file and not from a sign test.
    PutBigEndian(headerPastEnd, headerSizeAt, 0x7FFFFFF0u);
    std::vector<uint8_t> emptyHeader = raw;
    PutBigEndian(emptyHeader, headerSizeAt, 0);
    // Twenty bytes hold the 9 of the id, the 4 of the version and 7 of the player version, so the
    // file ends just before that string's terminator. The BuildPlayer- row is refused here
    // although a web stream with such a second name is accepted.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        { "compressed stream", StreamFile({ { "CAB-damaged", BundleDataFile(90) } }, true), "expected id 'KorvaRaw', got 'KorvaWeb'" },
        { "scene bundle as the second file", StreamFile({ { "arena", BundleDataFile(90) }, { "BuildPlayer-Arena", BundleDataFile(95, false) } }, false),
            "The korva3d file is not a valid asset bundle." },
        { "shorter than a header", std::vector<uint8_t>(raw.begin(), raw.begin() + 20), "Error while reading asset bundle header!" },
        { "directory past the end", directoryPastEnd, "past the end of the file" },
        { "header past the end", headerPastEnd, "states a header of" },
        { "header of no bytes", emptyHeader, "Error while reading asset bundle header!" },
    };
    for (const auto& row : cases)
    {
        s_Lines.clear();
        const std::string path = WriteFile("damaged.korva3d", row.bytes);
        EXPECT_EQ(nullptr, ExtractAssetBundle(KorvaStr(path.c_str()))) << row.name;
        EXPECT_TRUE(Logged(row.message)) << row.name;
        // Whatever stage refused the file, neither name used in the table may stay registered.
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-damaged")) << row.name;
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("arena")) << row.name;
    }
    EXPECT_EQ(nullptr, ExtractAssetBundle(KorvaStr("no-such-file.korva3d")));
}

TEST_F(AssetBundleUtilityTest, CreateRequestRefusesBytesWithoutACompleteHeader)
{
    // By the layout given in the previous test, a cut at 30 bytes keeps the id, version and both
    // strings, 29 bytes, and one byte of the size word. The signature is thus valid and the header
    // merely unfinished.
    const std::vector<uint8_t> stream = StreamFile({ { "CAB-bytes", BundleDataFile(100) } }, true);
    const std::string plain = "just some bytes, not a stream file at all";
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        { "no signature", std::vector<uint8_t>(plain.begin(), plain.end()), "Error parsing asset bundle" },
        { "cut inside the header", std::vector<uint8_t>(stream.begin(), stream.begin() + 30), "Asset bundle is incomplete" },
    };
    for (const auto& row : cases)
    {
        s_Lines.clear();
        AssetBundleCreateRequest* request = KORVA_NEW(AssetBundleCreateRequest, kMemFile)(row.bytes.data(), row.bytes.size());
        // Nothing waits for the preload manager here: the request has to be finished, with full
        // progress, as soon as its constructor returns.
        EXPECT_TRUE(request->IsDone()) << row.name;
        EXPECT_EQ(1.0f, request->GetProgress()) << row.name;
        EXPECT_EQ(nullptr, request->GetAssetBundle()) << row.name;
        EXPECT_TRUE(Logged(row.message)) << row.name;
        // The single reference is the creator's. A queued request would be held by the queue too.
        EXPECT_EQ(1, request->GetReferenceCount()) << "not queued: " << row.name;
        request->Release();
    }
}

TEST_F(AssetBundleUtilityTest, CreateRequestMakesTheBundleInTheBackground)
{
    // Packed without a bundle object, so the outcome depends on the compatibility flag alone.
    const std::vector<uint8_t> stream = StreamFile({ { "CAB-bytes", BundleDataFile(110, false) } }, true);
    // Both rounds use the same bytes and file name. The second can succeed only if the refusal in
    // the first has unregistered "CAB-bytes".
    for (bool checks : { true, false })
    {
        s_Lines.clear();
        AssetBundleCreateRequest* request = KORVA_NEW(AssetBundleCreateRequest, kMemFile)(stream.data(), stream.size());
        // Has to be set before the wait below, during which the request is carried through to its
        // bundle.
        request->SetEnableCompatibilityChecks(checks);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(request->IsDone()) << checks;
        AssetBundle* bundle = request->GetAssetBundle();
        // Without a bundle object the runtime test fails; switched off, the bundle is returned.
        EXPECT_EQ(checks, bundle == nullptr) << checks;
        // Bytes from memory come with no name, so the message shows '<unknown>' in its place.
        EXPECT_EQ(checks, Logged("The asset bundle '<unknown>' could not be loaded")) << checks;
        if (bundle != nullptr)
            UnloadAssetBundle(*bundle, true);
        request->Release();
    }
}

namespace
{
// Gives the test that needs a local server a suite name of its own, while the stream helpers are
// inherited.
class AssetBundleFromDownloadNet : public AssetBundleUtilityTest
{
};
}

TEST_F(AssetBundleFromDownloadNet, StreamBodyGivesTheSameBundleWhenExtractedTwice)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    const std::vector<uint8_t> stream = StreamFile({ { "CAB-downloaded", BundleDataFile(120) } }, true);
    LoopbackHttpServer::Response response;
    response.body.assign(stream.begin(), stream.end());
    server.Route("/heroes.korva3d", response);
    server.Route("/page.html", LoopbackHttpServer::Response());

    // Extraction is tried right after creation, before anything has waited for the transfer, to
    // reach the path for an unfinished download.
    WWW* download = WWW::Create(server.Url("/heroes.korva3d").c_str(), nullptr, -1, WWW::WWWHeaders());
    // Unfinished, the download hands out nothing.
    EXPECT_EQ(nullptr, ExtractAssetBundle(*download));
    EXPECT_TRUE(Logged("has not completed the download yet"));
    download->BlockUntilDone();
    AssetBundle* bundle = ExtractAssetBundle(*download);
    ASSERT_NE(nullptr, bundle) << (download->GetError() != nullptr ? download->GetError() : "");
    EXPECT_EQ(121, ShieldValue(*bundle));
    // The second call goes through the same download and must find the bundle already made. The
    // log is not cleared in this test, so the check below covers both calls.
    EXPECT_EQ(bundle, ExtractAssetBundle(*download));
    EXPECT_FALSE(Logged("already loaded"));

    // A body that is no stream file has no decoder and gives no bundle.
    WWW* page = WWW::Create(server.Url("/page.html").c_str(), nullptr, -1, WWW::WWWHeaders());
    page->BlockUntilDone();
    EXPECT_EQ(nullptr, ExtractAssetBundle(*page));
    page->Release();

    // The bundle is unloaded while the download it came from is still held, and the server is
    // stopped last.
    UnloadAssetBundle(*bundle, true);
    download->Release();
    server.Stop();
}
