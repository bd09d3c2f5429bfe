// The procedural output cache on a temporary home folder: the file header pinned in bytes, the
// folder names, a first load writing every output and a second serving them, damaged and
// missing files, a full cache, and the cache's record of the written bytes.
#include "Runtime/Graphics/ProceduralCache.h"

#include <algorithm>
#include <fstream>

#include "Runtime/File/File.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Graphics/SubstanceTestFixture.h"
#include "Tests/Framework/TemporaryEnvironment.h"

namespace
{
// The home folder of one test; a member, since the fixture is already a texture test.
class ProceduralCacheHome : public TemporaryEnvironmentTest
{
public:
    ProceduralCacheHome() : TemporaryEnvironmentTest("korva-proccache", { { "HOME", "home" } }) {}
    // gtest keeps SetUp and TearDown protected, so these forwards let the fixture that owns this
    // object choose when the home folder comes and goes.
    void Enter() { SetUp(); }
    void Leave() { TearDown(); }
    const std::string& GetFolder() const { return m_Folder; }

private:
    // gtest declares TestBody pure virtual. Without this empty body the class could not be created
    // as a plain member, and gtest never runs it here.
    void TestBody() override {}
};

// MakeCachedMaterial makes textures for outputs 10, 11 and 12, and the graph must declare 12 for
// the last of them. The output is added before the graph is pushed, since push_back stores a copy.
std::vector<uint8_t> ThreeOutputCachePackage()
{
    ProceduralPackage package;
    ProceduralPackageGraph graph = ProceduralPackageTest::MakeCheckerGraph("checker", 0, 2, 2);
    graph.outputs.push_back({ 12, 1 });
    package.graphs.push_back(graph);
    return WriteProceduralPackage(package);
}

// A file that can't be opened reads as an empty vector, the same as an empty file, so callers
// check the size or the file's existence where the difference matters.
std::vector<uint8_t> ReadCacheFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A failed ASSERT in a helper ends only the helper: the test is marked failed but runs on after
// the call.
void WriteCacheFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), (int64_t)bytes.size(), path));
}

// Joins the texture test fixture with a cache under a temporary home folder. Materials made with
// the same first hash byte share one cache folder, which is how a second material stands for a
// later load of the first.
class ProceduralOutputCache : public SubstanceTest
{
protected:
    void SetUp() override
    {
        SubstanceTest::SetUp();
        m_Home.Enter();
        // The managers are released after the home folder is entered, so the ones
        // GetCachingManager gives next start under it. The wait for the index lets the byte and
        // entry counts of the tests begin from a settled state.
        ReleaseCachingManagers();
        GetCachingManager().GetCurrentCache().WaitForIndex();
        m_Archive = MakeArchive(ThreeOutputCachePackage());
    }

    void TearDown() override
    {
        // The managers are released while the temporary home is still in place, before Leave ends
        // it.
        SubstanceTest::TearDown();
        ReleaseCachingManagers();
        m_Home.Leave();
    }

    // A material of outputs 10, 11 and 12 with hash bytes (first, 0, ...); awake when asked.
    ProceduralMaterial* MakeCachedMaterial(uint8_t first = 7, bool awake = true)
    {
        std::vector<ProceduralTexture*> textures;
        for (uint32_t uid : { 10u, 11u, 12u })
            textures.push_back(Keep(ProceduralTestObjects::MakeRawTexture(uid)));
        // The checker material takes only the first texture; the other two references are appended
        // in UID order, so index i of GetTextures() is output 10 + i. The tests rely on this when
        // they read index 1 as 11.cache.
        ProceduralMaterial* material = Keep(ProceduralTestObjects::MakeCheckerMaterial(m_Archive, textures[0], 2));
        material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(textures[1]));
        material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(textures[2]));
        material->GetSubstanceInputs().push_back(MakeInput("tint", 3, 4, { 1, 0.5f, 0.25f, 1 }));
        Hash128 hash;
        hash.bytes[0] = first;
        // Only the first byte of the hash differs between materials: two made with 7 meet in one
        // folder, while one made with 8 or 9 gets another.
        material->SetHash(hash);
        material->SetLoadingBehavior(ProceduralMaterial::kLoadingCache);
        if (awake)
            material->AwakeFromLoad(kAwakeCreatedOrInstantiated);
        else
            material->AwakeDependencies(false);
        // A material that was not awakened has its references resolved but has not been through
        // AwakeFromLoad, so a test can call PreProcess on it directly and see the cache step
        // alone.
        return material;
    }

    // Links (first load only) and generates, then uploads.
    void Generate(int steps)
    {
        RunWorkerSteps(steps);
        system->Update(false);
    }

    // Asking for the folder also creates it. A test that expects the folder to be gone must
    // therefore take the path beforehand and not ask again.
    std::string Folder(const ProceduralMaterial* material) const { return material->GetCacheFolder(); }

    CacheFileNames Listed(const ProceduralMaterial* material) const
    {
        CacheFileNames names;
        CachingManager::ReadInfoFile(Folder(material), nullptr, &names);
        return names;
    }

    static std::vector<std::string> Strings(const CacheFileNames& names) { return std::vector<std::string>(names.begin(), names.end()); }
    // Results are written in the order of their map, keyed by texture address.
    static std::vector<std::string> Sorted(const CacheFileNames& names)
    {
        std::vector<std::string> sorted = Strings(names);
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    // Searches from the newest upload back, so a texture uploaded twice gives its second pixels,
    // and one never uploaded gives an empty vector. The index is tested before it is decremented,
    // so the unsigned value never wraps inside the loop.
    std::vector<uint8_t> LastPixels(ProceduralTexture* texture)
    {
        for (size_t i = device.uploads.size(); i-- > 0;)
            if (device.uploads[i].texture == texture->GetTextureID())
                return device.uploads[i].pixels;
        return {};
    }

    Cache& CurrentCache() { return GetCachingManager().GetCurrentCache(); }

    ProceduralCacheHome m_Home;
    // Set by SetUp and shared by the materials a test makes, which is why linking is needed only
    // for the first load.
    SubstanceArchive* m_Archive = nullptr;
};

// Must stay in string order, since it is compared with the result of Sorted.
const std::vector<std::string> kAllThreeCacheFiles = { "10.cache", "11.cache", "12.cache" };
}

TEST(ProceduralCacheFileLayout, HeaderHoldsTheRecordWithoutItsAddressThenTheSize)
{
    SubstanceTexture_ result = SubstanceTexture_();
    // Any address other than null will do: the eight zero bytes expected at the start then show
    // that it was dropped, not that it was null already.
    result.buffer = &result;
    result.level0Width = 0x1234;
    result.level0Height = 0x0100;
    result.pixelFormat = 0x0B;
    result.channelsOrder = 0xE4;
    result.mipmapCount = 3;
    uint8_t header[ProceduralCacheFile::kHeaderSize];
    ProceduralCacheFile::WriteHeader(result, 0xA1B2C3D4u, header);
    // Bytes 0 to 7 stand for the address, 8 and 9 the width, 10 and 11 the height, then one byte
    // each for pixel format, channel order and mipmap count, one zero byte, and the size in 16 to
    // 19. Numbers are little endian: 0x1234 is stored as 0x34, 0x12.
    const uint8_t expected[ProceduralCacheFile::kHeaderSize] = { 0, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0x00, 0x01, 0x0B, 0xE4, 3, 0, 0xD4, 0xC3, 0xB2, 0xA1 };
    EXPECT_EQ(std::vector<uint8_t>(header, header + 20), std::vector<uint8_t>(expected, expected + 20));

    // This record is not zeroed as the one above is, so the null buffer checked below has to come
    // from ReadHeader.
    SubstanceTexture_ read;
    uint32_t size = 0;
    ProceduralCacheFile::ReadHeader(expected, read, size);
    EXPECT_EQ(read.buffer, nullptr);
    EXPECT_EQ(read.level0Width, 0x1234);
    EXPECT_EQ(read.level0Height, 0x0100);
    EXPECT_EQ(read.pixelFormat, 0x0B);
    EXPECT_EQ(read.channelsOrder, 0xE4);
    EXPECT_EQ(read.mipmapCount, 3);
    EXPECT_EQ(size, 0xA1B2C3D4u);
}

TEST(ProceduralCacheFileLayout, DataSizeCoversEveryLevelAndZeroMeansTheFullChain)
{
    // DXT5 takes 16 bytes for each 4x4 block, and the 2x2 and 1x1 levels still take a whole block.
    // The levels from 256 to 8 give 87360, and the last three add 48, making 87408. The RGBA chain
    // is 4x2, 2x1 and 1x1: 8, 2 and 1 pixels of 4 bytes.
    const struct { const char* name; int width, height, mips; TextureFormat format; int64_t bytes; } rows[] = {
        // 65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 and three more 4x4 blocks.
        { "256 DXT5, full chain", 256, 256, 0, kTexFormatDXT5, 87408 },
        { "256 DXT5, one level", 256, 256, 1, kTexFormatDXT5, 65536 },
        { "4x2 RGBA, full chain", 4, 2, 0, kTexFormatRGBA32, 32 + 8 + 4 },
        { "no width", 0, 16, 0, kTexFormatRGBA32, 0 },
    };
    for (const auto& row : rows)
    {
        SubstanceTexture_ result = SubstanceTexture_();
        result.level0Width = (uint16_t)row.width;
        result.level0Height = (uint16_t)row.height;
        result.mipmapCount = (uint8_t)row.mips;
        EXPECT_EQ(ProceduralCacheFile::GetDataSize(result, row.format), row.bytes) << row.name;
    }
}

TEST_F(ProceduralOutputCache, FolderIsTheHashInHexadecimalAndFilesTheOutputUID)
{
    ProceduralMaterial* material = Make<ProceduralMaterial>(kProceduralMaterialClassID);
    const std::string root = CurrentCache().GetFolder(KorvaStr(), false);
    Hash128 hash;
    // Each byte becomes two lowercase digits: 1 and 22 give 01 and 16, and later 12 and 2 give 0c
    // and 02. Without the leading zero, bytes 1, 0x16 and 0x11, 6 would both read 116 and share a
    // folder. The 28 zeros are the other 14 bytes.
    hash.bytes[0] = 1;
    hash.bytes[1] = 22;
    material->SetHash(hash);
    const std::string first = Folder(material);
    EXPECT_EQ(first, root + "/0116" + std::string(28, '0'));
    hash.bytes[0] = 12;
    hash.bytes[1] = 2;
    material->SetHash(hash);
    EXPECT_EQ(Folder(material), root + "/0c02" + std::string(28, '0'));
    EXPECT_TRUE(IsDirectoryCreated(first));

    ProceduralTexture* texture = Keep(ProceduralTestObjects::MakeRawTexture(10));
    // The file name uses only the upper 32 bits of the UID, so the 17 must not appear in it.
    // 4000000000 is above the signed 32-bit limit and would print as -294967296 if it were treated
    // as signed.
    texture->SetSubstanceTextureUID(((uint64_t)4000000000u << 32) | 17u);
    EXPECT_EQ(ProceduralMaterial::GetCacheFilename(*texture), "4000000000.cache");
}

TEST_F(ProceduralOutputCache, FirstLoadWritesEveryOutputAndTheNextServesThemWithoutGenerating)
{
    ProceduralMaterial* first = MakeCachedMaterial();
    Generate(2);
    // The cache behaviour holds only for the load itself: once the outputs are there, the material
    // generates like any other.
    EXPECT_EQ(first->GetLoadingBehavior(), ProceduralMaterial::kLoadingGenerate);
    EXPECT_EQ(Sorted(Listed(first)), kAllThreeCacheFiles);
    std::vector<std::vector<uint8_t>> generated;
    for (ProceduralTexture* texture : first->GetTextures())
    {
        generated.push_back(LastPixels(texture));
        ASSERT_FALSE(generated.back().empty());
        const std::vector<uint8_t> file = ReadCacheFile(Folder(first) + "/" + ProceduralMaterial::GetCacheFilename(*texture));
        // A file is the 20-byte header followed by exactly the bytes that were uploaded.
        ASSERT_EQ(file.size(), 20 + generated.back().size());
        EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 8), std::vector<uint8_t>(8, 0));
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + 20, file.end()), generated.back());
    }
    // The written bytes count in the cache, once.
    const int64_t folderBytes = GetFolderSizeRecursive(Folder(first));
    // The folder size covers everything in it, the info file as well as the three outputs, and the
    // cache must count the same.
    EXPECT_EQ(CurrentCache().GetBytesUsed(), folderBytes);

    // Pushing outputs to generate would fail and log: the planned failure stays unused.
    substanceKitFailNextCalls(kSubstanceKitPushOutputs, 1);
    ProceduralMaterial* second = MakeCachedMaterial();
    Generate(2);
    // True means the planned failure was still pending, so nothing was pushed. Consuming it also
    // keeps it from striking the generation of the third material below.
    EXPECT_TRUE(substanceKitConsumeFailure(kSubstanceKitPushOutputs));
    EXPECT_EQ(second->GetLoadingBehavior(), ProceduralMaterial::kLoadingGenerate);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(LastPixels(second->GetTextures()[i]), generated[i]) << i;
        EXPECT_EQ(second->GetTextures()[i]->GetUploadState(), ProceduralTexture::kUploadGenerated) << i;
    }
    EXPECT_EQ(Sorted(Listed(second)), kAllThreeCacheFiles);
    // The second material has the same hash, so it finds the same entry and must neither add one
    // nor count its bytes again.
    EXPECT_EQ(CurrentCache().GetEntryCount(), 1u);
    EXPECT_EQ(CurrentCache().GetBytesUsed(), folderBytes);

    // Another material's hash has a folder of its own.
    ProceduralMaterial* other = MakeCachedMaterial(8);
    Generate(2);
    EXPECT_NE(Folder(other), Folder(first));
    EXPECT_EQ(CurrentCache().GetEntryCount(), 2u);
}

TEST_F(ProceduralOutputCache, AMissingFileIsGeneratedAndWrittenAgainWhileTheOthersAreServed)
{
    ProceduralMaterial* first = MakeCachedMaterial();
    Generate(2);
    const std::string folder = Folder(first);
    // The list keeps its order; the written name comes last.
    std::vector<std::string> expected = Strings(Listed(first));
    expected.erase(std::find(expected.begin(), expected.end(), "11.cache"));
    expected.push_back("11.cache");
    ASSERT_TRUE(DeleteFileOrDirectory(folder + "/11.cache"));
    // A marked served file shows that its pixels came from the file.
    std::vector<uint8_t> marked = ReadCacheFile(folder + "/10.cache");
    // Byte 20 is the first one after the header. Changing it leaves the length and the header as
    // they were, so the file is still accepted, but its pixels now differ from what a generation
    // would give.
    marked[20] ^= 0x5A;
    WriteCacheFile(folder + "/10.cache", marked);

    ProceduralMaterial* second = MakeCachedMaterial();
    Generate(2);
    EXPECT_EQ(LastPixels(second->GetTextures()[0]), std::vector<uint8_t>(marked.begin() + 20, marked.end()));
    EXPECT_EQ(LastPixels(second->GetTextures()[1]), LastPixels(first->GetTextures()[1]));
    EXPECT_EQ(Strings(Listed(second)), expected);
    EXPECT_TRUE(IsFileCreated(folder + "/11.cache"));
    EXPECT_EQ(second->GetLoadingBehavior(), ProceduralMaterial::kLoadingGenerate);
}

TEST_F(ProceduralOutputCache, DamagedFilesAreDeletedAndTheirNamesLeaveTheList)
{
    // The lambdas capture nothing, so they convert to plain function pointers. Bytes 16 to 19 are
    // the stored size and 8 and 9 the width; the rows break the agreement between file length,
    // stored size and size computed from the record. The huge size reads as 0xFFF0F0F0, nearly 4
    // GiB.
    const struct { const char* name; void (*damage)(std::vector<uint8_t>&); } rows[] = {
        { "truncated inside the pixels", [](std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() - 1); } },
        { "truncated inside the header", [](std::vector<uint8_t>& bytes) { bytes.resize(10); } },
        { "empty", [](std::vector<uint8_t>& bytes) { bytes.clear(); } },
        { "size one byte short", [](std::vector<uint8_t>& bytes) { bytes[16] -= 1; } },
        { "size one byte more, with the byte", [](std::vector<uint8_t>& bytes) { bytes[16] += 1; bytes.push_back(0); } },
        { "huge size", [](std::vector<uint8_t>& bytes) { bytes[16] = bytes[17] = bytes[18] = 0xF0; bytes[19] = 0xFF; } },
        { "width that does not match the size", [](std::vector<uint8_t>& bytes) { bytes[8] *= 2; } },
        { "no width", [](std::vector<uint8_t>& bytes) { bytes[8] = bytes[9] = 0; } },
    };
    ProceduralMaterial* first = MakeCachedMaterial();
    Generate(2);
    const std::string folder = Folder(first);
    const std::vector<uint8_t> intact = ReadCacheFile(folder + "/12.cache");
    for (const auto& row : rows)
    {
        std::vector<uint8_t> damaged = intact;
        row.damage(damaged);
        WriteCacheFile(folder + "/12.cache", damaged);
        CacheFileNames names;
        for (const std::string& name : kAllThreeCacheFiles)
            names.push_back(name.c_str());
        // The reader of the previous row took 12.cache off the list, so each row puts all three
        // names back before it starts.
        ASSERT_GT(CachingManager::WriteInfoFile(folder, names), 0);

        ProceduralMaterial* reader = MakeCachedMaterial(7, false);
        std::set<uint32_t> served;
        // PreProcess returns false while any output is still to be generated, yet the set already
        // holds the UIDs it could serve.
        EXPECT_FALSE(reader->PreProcess(served)) << row.name;
        EXPECT_EQ(served, (std::set<uint32_t> { 10, 11 })) << row.name;
        EXPECT_FALSE(IsFileCreated(folder + "/12.cache")) << row.name;
        EXPECT_EQ(Sorted(Listed(reader)), (std::vector<std::string> { "10.cache", "11.cache" })) << row.name;
        // PreProcess alone does not end the load, so the behaviour stays as it was set.
        EXPECT_EQ(reader->GetLoadingBehavior(), ProceduralMaterial::kLoadingCache) << row.name;
    }

    // Through a generation the damaged output is made and written again.
    WriteCacheFile(folder + "/12.cache", std::vector<uint8_t>(intact.begin(), intact.end() - 5));
    // The list is not restored this time: it still lacks 12.cache from the last row. The same
    // inputs give the same pixels, so the file written again equals the intact one byte for byte.
    ProceduralMaterial* loaded = MakeCachedMaterial();
    Generate(2);
    EXPECT_EQ(ReadCacheFile(folder + "/12.cache"), intact);
    EXPECT_EQ(LastPixels(loaded->GetTextures()[2]), std::vector<uint8_t>(intact.begin() + 20, intact.end()));
}

TEST_F(ProceduralOutputCache, AFolderWhoseFilesAllFailIsDeleted)
{
    ProceduralMaterial* first = MakeCachedMaterial();
    Generate(2);
    const std::string folder = Folder(first);
    // Only the output files go; the info file that names them stays, so the folder is there until
    // PreProcess removes it.
    for (const std::string& name : kAllThreeCacheFiles)
        ASSERT_TRUE(DeleteFileOrDirectory(folder + "/" + name));
    ProceduralMaterial* reader = MakeCachedMaterial(7, false);
    std::set<uint32_t> served;
    EXPECT_FALSE(reader->PreProcess(served));
    EXPECT_TRUE(served.empty());
    EXPECT_FALSE(IsDirectoryCreated(folder));
}

TEST_F(ProceduralOutputCache, AFullCacheLeavesTheOutputsUncachedAndGenerated)
{
    // Three headers alone take 60 bytes, so the outputs can't fit in 40 whatever their pixels
    // need.
    CurrentCache().SetMaximumDiskSpace(40);
    ProceduralMaterial* material = MakeCachedMaterial();
    // This call creates the folder, so its absence after Generate shows that the failed write
    // cleaned it up.
    const std::string folder = Folder(material);
    Generate(2);
    EXPECT_FALSE(IsDirectoryCreated(folder));
    EXPECT_EQ(material->GetLoadingBehavior(), ProceduralMaterial::kLoadingGenerate);
    for (ProceduralTexture* texture : material->GetTextures())
        EXPECT_FALSE(LastPixels(texture).empty());
    EXPECT_EQ(CurrentCache().GetBytesUsed(), 0);
}

TEST_F(ProceduralOutputCache, TheWrittenFolderIsEvictedLikeADownloadedEntry)
{
    ProceduralMaterial* material = MakeCachedMaterial();
    Generate(2);
    const std::string folder = Folder(material);
    const int64_t used = CurrentCache().GetBytesUsed();
    ASSERT_GT(used, 0);
    CurrentCache().SetMaximumDiskSpace(used + 10);
    // Only 10 bytes are free under the new limit and 20 are asked for, so the sole entry has to go
    // and the count falls to zero.
    EXPECT_TRUE(CurrentCache().FreeSpace(20));
    EXPECT_FALSE(IsDirectoryCreated(folder));
    EXPECT_EQ(CurrentCache().GetBytesUsed(), 0);
}

TEST_F(ProceduralOutputCache, OtherLoadingBehavioursNeitherReadNorWrite)
{
    // The helper sets the cache behaviour, so the material is left asleep until another one has
    // replaced it.
    ProceduralMaterial* material = MakeCachedMaterial(7, false);
    material->SetLoadingBehavior(ProceduralMaterial::kLoadingGenerate);
    material->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    Generate(2);
    // The path is asked of the cache with false as the last argument, because GetCacheFolder would
    // create the very folder that must not exist.
    EXPECT_FALSE(IsDirectoryCreated(CurrentCache().GetFolder(KorvaStr(Hash128ToString(material->GetHash()).c_str()), false)));
    std::set<uint32_t> served;
    EXPECT_FALSE(material->PreProcess(served));
}

TEST_F(ProceduralOutputCache, ADXT5ResultWithAFullChainStoresAllNineLevels)
{
    ProceduralMaterial* material = MakeCachedMaterial(9, false);
    ProceduralTexture* texture = Keep(ProceduralTestObjects::MakeRawTexture(20));
    texture->SetSubstanceOutputFormat(0);
    ASSERT_EQ(texture->GetSubstanceFormat(), kTexFormatDXT5);
    std::vector<uint8_t> pixels(87408);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (uint8_t)(i * 7);
    SubstanceTexture_ result = SubstanceTexture_();
    result.buffer = pixels.data();
    result.level0Width = 256;
    result.level0Height = 256;
    result.mipmapCount = 0;
    std::string path;
    ASSERT_TRUE(material->WriteCachedTexture(path, Folder(material), *texture, result));
    EXPECT_EQ(path, Folder(material) + "/20.cache");
    const std::vector<uint8_t> file = ReadCacheFile(path);
    ASSERT_EQ(file.size(), 20u + 87408u);
    // The stored size is 87408, or 0x15570, low byte first.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 16, file.begin() + 20), (std::vector<uint8_t> { 0x70, 0x55, 0x01, 0x00 }));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 20, file.end()), pixels);

    // Read back into a results map: the record as written, the pixels in a buffer of their own.
    SubstanceResults results;
    ASSERT_TRUE(material->ReadCachedTexture(path, results, Folder(material), *texture));
    ASSERT_EQ(results.count(texture), 1u);
    // The count was checked first, since operator[] would add an empty record for a texture that
    // is not in the map.
    SubstanceTexture_& read = results[texture];
    EXPECT_EQ(read.level0Width, 256);
    EXPECT_EQ(read.mipmapCount, 0);
    ASSERT_NE(read.buffer, nullptr);
    EXPECT_NE(read.buffer, (void*)pixels.data());
    EXPECT_EQ(memcmp(read.buffer, pixels.data(), pixels.size()), 0);
    // The pixel buffer made by the read passes to whoever holds the results, and here the test
    // gives it back through the kit's own free callback.
    SubstanceSystem::OnFree(read.buffer);
}
