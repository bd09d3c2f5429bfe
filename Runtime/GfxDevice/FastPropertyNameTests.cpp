// Tests of property name interning: the numbering of ordinary and built-in names, synonyms,
// names of unknown ids, the 28-bit hash against zlib, hash resolution, the stored form and
// interning from several threads at once.
#include "Runtime/GfxDevice/FastPropertyName.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

using Tintcraft::FastPropertyName;

namespace Tintcraft
{
extern int gFastPropertyFreeIndex;
}

namespace
{
// Stored data of an older layout that had no "name" field.
struct NamelessRecord
{
    int32_t other = 5;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(other, "other"); }
};

template<class Stored>
bool ReadTolerantly(Stored& stored, FastPropertyName& wanted)
{
    dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(stored);
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &stored, (int)sizeof(Stored));
    proxy.BeginTransfer("Base", "FastPropertyName", reinterpret_cast<char*>(&stored), kNoTransferFlags);
    stored.Transfer(proxy);
    proxy.EndTransfer();

    MemoryCacheReader source(bytes);
    SafeBinaryRead read;
    CachedReader& cache = read.Init(tree, 0, (int64_t)bytes.size(), 0);
    cache.InitRead(source, 0, bytes.size());
    if (read.BeginTransfer("Base", "FastPropertyName") != SafeBinaryRead::kNotFound)
    {
        wanted.Transfer(read);
        read.EndTransfer();
    }
    cache.End();
    return !read.DidReadFail();
}

int IdOf(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}
}

// Meaningful only as the first interning of a process; ctest runs every test in its own.
TEST(FastPropertyNameFreshProcess, OrdinaryNamesCountFromOneAndBuiltinsAreNotCounted)
{
    if (Tintcraft::gFastPropertyFreeIndex != 1)
        GTEST_SKIP() << "names were interned before this test in this process";
    EXPECT_EQ(IdOf("_FreshFirst"), 1);
    EXPECT_EQ(IdOf("_WorldSpaceCameraPos"), (int)(0x40000000u + 35));
    EXPECT_EQ(IdOf("_FreshSecond"), 2);
    EXPECT_EQ(IdOf("_FreshFirst"), 1);
}

TEST(FastPropertyName, NumberingOfOrdinaryBuiltinAndSynonymNames)
{
    const int first = IdOf("_NumberingA");
    struct Case
    {
        const char* name;
        int expected;
    };
    const Case cases[] = {
        { "_NumberingA", first },
        { "_NumberingB", first + 1 },
        { "_numberinga", first + 2 },
        { "korva_LightColor0", (int)0x40000000u },
        { "glstate_light0_diffuse", (int)0x40000000u },
        { "white_TexelSize", (int)(0x40000000u + 85) },
        { "korva_MatrixV", (int)0x80000000u },
        { "_World2Shadow", (int)(0x80000000u + 5) },
        { "korva_World2Shadow0", (int)(0x80000000u + 5) },
        { "korva_World2Shadow3", (int)(0x80000000u + 8) },
        { "white", (int)0xC0000000u },
        { "korva_RandomRotation16", (int)(0xC0000000u + 13) },
        { "", first + 3 },
        { "_NumberingB", first + 1 },
    };
    for (const Case& row : cases)
        EXPECT_EQ(IdOf(row.name), row.expected) << "'" << row.name << "'";
}

TEST(FastPropertyName, NamesOfIds)
{
    FastPropertyName synonym;
    synonym.Init("korva_World2Shadow0");
    FastPropertyName vectorSynonym;
    vectorSynonym.Init("glstate_light1_diffuse");
    FastPropertyName ordinary;
    ordinary.Init("_NamedProperty");
    FastPropertyName neverHanded;
    neverHanded.index = 0x3FFFFFF0;
    struct Case
    {
        const char* what;
        FastPropertyName property;
        const char* expected;
    };
    const Case cases[] = {
        { "unset", FastPropertyName(), "<noninit>" },
        { "never handed out", neverHanded, "<noninit>" },
        { "ordinary", ordinary, "_NamedProperty" },
        { "matrix synonym", synonym, "_World2Shadow" },
        { "vector synonym", vectorSynonym, "korva_LightColor1" },
    };
    for (const Case& row : cases)
        EXPECT_STREQ(row.property.GetName(), row.expected) << row.what;
}

TEST(FastPropertyName, HashIsZlibCrc32WithTheTopFourBitsCleared)
{
    const char* const names[] = { "", "_MainTex", "_Color", "_BumpMap_ST", "korva_LightColor0", "a", "A much longer property name with spaces" };
    for (const char* name : names)
    {
        const uint32_t expected = (uint32_t)crc32(0L, (const Bytef*)name, (uInt)strlen(name)) & 0x0FFFFFFFu;
        EXPECT_EQ(Tintcraft::GenerateFastPropertyName28BitHash(name), expected) << "'" << name << "'";
    }
}

TEST(FastPropertyName, HashResolvesToTheInternedNameSortingLast)
{
    // Both names hash to 0xfc87d9a; "_Prop4420602" sorts last.
    ASSERT_EQ(Tintcraft::GenerateFastPropertyName28BitHash("_Prop3985819"), Tintcraft::GenerateFastPropertyName28BitHash("_Prop4420602"));
    FastPropertyName resolved;
    resolved.InitBy28BitHash(Tintcraft::GenerateFastPropertyName28BitHash("_Prop3985819"));
    EXPECT_EQ(resolved.index, -1) << "neither name is interned yet";

    const int later = IdOf("_Prop4420602");
    const int earlier = IdOf("_Prop3985819");
    resolved.InitBy28BitHash(Tintcraft::GenerateFastPropertyName28BitHash("_Prop3985819"));
    EXPECT_EQ(resolved.index, later);
    EXPECT_NE(resolved.index, earlier);

    FastPropertyName single;
    single.InitBy28BitHash(Tintcraft::GenerateFastPropertyName28BitHash("_MainTexHashed"));
    EXPECT_EQ(single.index, -1);
    const int mainTex = IdOf("_MainTexHashed");
    single.InitBy28BitHash(Tintcraft::GenerateFastPropertyName28BitHash("_MainTexHashed"));
    EXPECT_EQ(single.index, mainTex);
}

TEST(FastPropertyName, StoredFormIsTheNameAndReadingInternsIt)
{
    FastPropertyName written;
    written.Init("_StoredName");
    dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(written);
    // A 32-bit length and the characters, padded to 4 bytes.
    ASSERT_EQ(bytes.size(), 4u + 12u);
    EXPECT_EQ(bytes[0], 11);

    FastPropertyName read;
    EXPECT_TRUE(SerializeTest::ReadFromBytes<false>(read, bytes));
    EXPECT_EQ(read.index, written.index);

    FastPropertyName builtin;
    builtin.Init("glstate_light0_diffuse");
    dynamic_array<uint8_t> builtinBytes = SerializeTest::WriteToBytes<false>(builtin);
    EXPECT_EQ(builtinBytes[0], (uint8_t)strlen("korva_LightColor0")) << "a built-in is stored by its primary name";
}

TEST(FastPropertyName, TolerantReadingInternsOnlyAStoredName)
{
    FastPropertyName stored;
    stored.Init("_TolerantStored");
    FastPropertyName read;
    EXPECT_TRUE(ReadTolerantly(stored, read));
    EXPECT_EQ(read.index, stored.index);

    NamelessRecord nameless;
    FastPropertyName kept;
    kept.Init("_TolerantKept");
    const int before = kept.index;
    EXPECT_TRUE(ReadTolerantly(nameless, kept));
    EXPECT_EQ(kept.index, before);
}

TEST(FastPropertyName, ThreadsInterningTheSameNamesAgreeOnTheirIds)
{
    const int kThreads = 4;
    const int kNames = 200;
    std::vector<std::vector<int> > ids(kThreads, std::vector<int>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([t, &ids]() {
            for (int n = 0; n < kNames; ++n)
            {
                const int name = (n + t * 37) % kNames;
                ids[t][name] = IdOf(("_Threaded" + std::to_string(name)).c_str());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::vector<int> seen;
    for (int n = 0; n < kNames; ++n)
    {
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(ids[t][n], ids[0][n]) << "name " << n;
        seen.push_back(ids[0][n]);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "distinct names got distinct ids";
}
