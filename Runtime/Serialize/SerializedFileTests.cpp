// Tests of the data file reader over files made by the data-file builder: every accepted format
// version and byte order read back object for object, the refusal of corrupt forms, and the
// choice between the fast and the tolerant reader.
#include "Runtime/Serialize/SerializedFile.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/File/File.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/SerializedFileTestObjects.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/DataFileDescription.h"

using namespace SerializeTest;

namespace
{
// Files are built by DataFileBuilder, kept in a MemoryDataFile and opened through SerializedFile;
// objects are then read back through ReadObjects and compared with the ones they were made from.
// Refusal tests patch the built bytes before opening, mostly at offsets taken from DataFileLayout,
// and count the logged messages. The fixture registers the test classes and keeps the standard
// converters and a TestReferenceConverter installed around the test body. References therefore
// come back as IDs computed from file and path, not as the IDs of the source objects. Two tests
// leave this path: one goes through a file on disk, one builds its file from a text description.
const size_t kBlockSize = 102400;

// A built file held in memory and opened over memory blocks, as stream files are.
struct MemoryDataFile
{
    dynamic_array<uint8_t> bytes { kMemTempAlloc };
    std::vector<uint8_t*> blocks;

    // May be called again after the bytes were patched or resized, since the block list is rebuilt
    // from the current buffer. Returns false when the reader refuses the file.
    bool Open(SerializedFile& file, size_t readOffset = 0, int32_t options = 0)
    {
        blocks.clear();
        // Splits the buffer at fixed steps, so 250000 bytes give blocks at 0, 102400 and 204800,
        // the last one shorter. The test for 0 makes an empty buffer still yield one block
        // pointer.
        for (size_t at = 0; at < bytes.size() || at == 0; at += kBlockSize)
            blocks.push_back(bytes.data() + at);
        return file.InitializeMemoryBlocks("memory data file", blocks.data(), bytes.size(), readOffset, options);
    }
};

// Destroys the objects a test read.
struct ReadObjects
{
    // Owned by this struct. Tests that fill it by hand rely on the order of insertion to find the
    // source objects again.
    std::vector<Object*> objects;
    // Runs when the test body or loop pass ends, so the objects go before TearDown takes the
    // converter and the registry fixture down.
    ~ReadObjects()
    {
        for (Object* object : objects)
            DestroySingleObject(object);
    }
    // Reads one object into an empty slot and takes ownership of it. The optional outputs are
    // copied from locals that start as null and false, so a caller can't tell from them whether
    // ReadObject wrote anything.
    template<class T>
    T* Read(SerializedFile& file, int32_t pathID, TypeTree** oldType = nullptr, bool* tolerant = nullptr)
    {
        TypeTree* storedType = nullptr;
        bool safeLoaded = false;
        Object* object = nullptr;
        // The slot is null, so the reader has to produce the object itself; the benchmark passes
        // an existing object instead.
        file.ReadObject(pathID, 0, kCreateOnMainThread, true, &storedType, &safeLoaded, &object);
        // A failed read leaves null here, which must not reach the destructor's list.
        if (object != nullptr)
            objects.push_back(object);
        if (oldType != nullptr)
            *oldType = storedType;
        if (tolerant != nullptr)
            *tolerant = safeLoaded;
        // The cast is unchecked: T has to be the class that the stored class ID produces.
        return static_cast<T*>(object);
    }
};

// Gives the compared fields values that depend on the seed, so a mix-up of two objects shows. Seed
// 3 gives scale 1.5, values 3, -3, 7 and ratio 0.25. m_Target is left to the caller.
void FillPlain(PlainAsset& asset, int seed)
{
    asset.m_Count = seed;
    asset.m_Scale = 0.5f * (float)seed;
    asset.m_Values = { seed, -seed, 7 };
    asset.m_Position = Vector3f(1.0f, 2.0f, (float)seed);
    // Widened before the shift, because an int cannot be shifted by 40. The value lies wholly
    // above the low 32 bits, so a reader that swaps or drops half of the number is caught.
    asset.m_Big = (long long)seed << 40;
    asset.m_Ratio = 1.0 / (seed + 1);
}

// The label's 17 characters and the names of 1, 0 and 5 characters end off a four-byte boundary or
// are empty, which exercises the string padding. The map keys go in as 3, -1 but are stored in
// sorted order, -1 first.
void FillSample(SampleAsset& asset)
{
    asset.m_Label = "seventeen chars..";
    asset.m_Enabled = true;
    asset.m_Layer = 9;
    asset.m_Table[3] = "three";
    asset.m_Table[-1] = "minus one";
    asset.m_Names = { "a", "", "bcdef" };
    asset.m_Rotation = Quaternionf(0.5f, 0.25f, -0.5f, 0.75f);
}

// Floats are compared exactly, since storing and reading must keep their bits. m_Target is left
// out because a read gives it a converter ID that differs from the source's.
void ExpectPlainEqual(const PlainAsset& expected, const PlainAsset& actual)
{
    EXPECT_EQ(expected.m_Count, actual.m_Count);
    EXPECT_EQ(expected.m_Scale, actual.m_Scale);
    EXPECT_EQ(expected.m_Values, actual.m_Values);
    EXPECT_EQ(expected.m_Position, actual.m_Position);
    EXPECT_EQ(expected.m_Big, actual.m_Big);
    EXPECT_EQ(expected.m_Ratio, actual.m_Ratio);
}

// For the header's numbers, which are big-endian whatever the byte order of the rest, and for the
// tables of big-endian files. The four bytes at this offset must already exist.
void SetBigEndian32(dynamic_array<uint8_t>& bytes, size_t at, uint32_t value)
{
    bytes[at] = (uint8_t)(value >> 24);
    bytes[at + 1] = (uint8_t)(value >> 16);
    bytes[at + 2] = (uint8_t)(value >> 8);
    bytes[at + 3] = (uint8_t)value;
}

// Copies the host's own representation, so it writes little-endian only on a little-endian host.
// memcpy also allows offsets that are not aligned, which occur after the strings in the metadata.
void SetLittleEndian32(dynamic_array<uint8_t>& bytes, size_t at, uint32_t value)
{
    memcpy(bytes.data() + at, &value, 4);
}

// The bytes are widened to unsigned before shifting, so a top byte of 0x80 or more does not shift
// into the sign bit of an int.
uint32_t GetBigEndian32(const dynamic_array<uint8_t>& bytes, size_t at)
{
    return ((uint32_t)bytes[at] << 24) | ((uint32_t)bytes[at + 1] << 16) | ((uint32_t)bytes[at + 2] << 8) | bytes[at + 3];
}

class SerializedFileTest : public ObjectRegistryFixture
{
protected:
    void QueueExtraClasses() override { RegisterSerializeTestClasses(); }
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        InitializeStdConverters();
        // The converter installs itself on construction, so an optional is used to delay that
        // until the base fixture is set up. It then saves whatever converter is installed at that
        // point.
        m_Converter.emplace();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the previous converter is back in place before the base fixture
        // tears down.
        m_Converter.reset();
        CleanupStdConverters();
        ObjectRegistryFixture::TearDown();
    }

    // Two plain assets (path IDs 1 and 5, the second referring to the first and to an external
    // file) and, where the format stores alignment, a sample asset.
    void BuildStandardFile(DataFileBuilder& builder, bool withSample, ReadObjects& made)
    {
        PlainAsset* first = static_cast<PlainAsset*>(Object::Produce(PlainAsset::kClassID, 0, kMemBaseObject, kCreateOnMainThread));
        PlainAsset* second = static_cast<PlainAsset*>(Object::Produce(PlainAsset::kClassID, 0, kMemBaseObject, kCreateOnMainThread));
        // Tests index this list: 0 is the object at path 1, 1 the object at path 5, and 2 the
        // sample if there is one.
        made.objects.push_back(first);
        made.objects.push_back(second);
        FillPlain(*first, 3);
        FillPlain(*second, 11);
        // 4242 is a made-up instance ID that stands for path 77 in file 1, the external added
        // below. File 0 means the file being built, so the second mapping points at path 1 of the
        // same file.
        builder.MapInstanceID(4242, 1, 77);
        builder.MapInstanceID(first->GetInstanceID(), 0, 1);
        first->m_Target = 4242;
        second->m_Target = first->GetInstanceID();
        // Added with path 5 before path 1, so a test that expects the IDs as 1, 5 also checks that
        // the order of adding does not matter.
        builder.AddObject(5, *second);
        builder.AddObject(1, *first);
        if (withSample)
        {
            SampleAsset* sample = static_cast<SampleAsset*>(Object::Produce(SampleAsset::kClassID, 0, kMemBaseObject, kCreateOnMainThread));
            made.objects.push_back(sample);
            FillSample(*sample);
            sample->m_Owner = first->GetInstanceID();
            builder.AddObject(9, *sample);
        }
        KorvaGUID guid(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
        builder.AddExternal("library/other.assets", guid, 3);
    }

    // A file of one plain asset with its default values, stored at the path ID as the class.
    bool BuildOneValue(int64_t pathID, int classID, const char* className, MemoryDataFile& data)
    {
        DataFileBuilder builder;
        PlainAsset value(kMemBaseObject, kCreateWithoutLock);
        builder.AddValue(pathID, classID, className, value);
        return builder.Build(data.bytes);
    }

    // The standard file written with these options into data.
    bool BuildStandardData(const DataFileOptions& options, bool withSample, ReadObjects& made, MemoryDataFile& data, DataFileLayout* layout = nullptr)
    {
        // The builder lives only for this call; what remains is the bytes, the source objects in
        // made and, when asked for, the offsets in layout.
        DataFileBuilder builder(options);
        BuildStandardFile(builder, withSample, made);
        return builder.Build(data.bytes, layout);
    }

    std::optional<TestReferenceConverter> m_Converter;
};

struct FormatCase
{
    const char* name;
    int version;
    bool bigEndian;
    bool typeTrees;
    bool longPathIDs;
};

// Rows without type trees start at format 7, because format 6 without them fails the version
// check, as a later test shows. Format 1 has no row: it is among the refused versions.
const FormatCase kFormatCases[] = {
    { "v9 little", 9, false, true, false },
    { "v9 big", 9, true, true, false },
    { "v9 little, no trees", 9, false, false, false },
    { "v9 big, no trees, long IDs", 9, true, false, true },
    { "v9 little, long IDs", 9, false, true, true },
    { "v8 little", 8, false, true, false },
    { "v8 big, no trees", 8, true, false, false },
    { "v7 little, long IDs", 7, false, true, true },
    { "v7 big, no trees", 7, true, false, false },
    { "v6 little", 6, false, true, false },
    { "v6 big", 6, true, true, false },
    { "v5 little", 5, false, true, false },
    { "v5 big", 5, true, true, false },
    { "v4 little", 4, false, true, false },
    { "v4 big", 4, true, true, false },
    { "v3 little", 3, false, true, false },
    { "v3 big", 3, true, true, false },
    { "v2 little", 2, false, true, false },
    { "v2 big", 2, true, true, false },
    { "v0 little", 0, false, true, false },
    { "v0 big", 0, true, true, false },
};
}

TEST_F(SerializedFileTest, EveryFormatVersionAndByteOrderReadsBackObjectForObject)
{
    for (const FormatCase& format : kFormatCases)
    {
        SCOPED_TRACE(format.name);
        DataFileOptions options;
        options.formatVersion = format.version;
        options.bigEndian = format.bigEndian;
        options.typeTrees = format.typeTrees;
        options.longPathIDs = format.longPathIDs;
        // Declared inside the loop so that the source objects of one format are destroyed before
        // the next is built.
        ReadObjects made;
        // Format 3 stores no meta flags, so it cannot describe alignment.
        const bool withSample = format.version != 3;
        MemoryDataFile data;
        ASSERT_TRUE(BuildStandardData(options, withSample, made, data));

        SerializedFile file;
        ASSERT_TRUE(data.Open(file));
        // The host is taken to be little-endian, so a big-endian file is exactly one that needs
        // swapping.
        EXPECT_EQ(format.bigEndian, file.ShouldSwapEndian());
        // The stored platform is reported from format 8 on; for older formats the reader answers
        // -2.
        EXPECT_EQ(format.version >= 8 ? 2 : -2, file.GetTargetPlatform());

        std::vector<int32_t> ids;
        file.GetAllFileIDs(&ids);
        EXPECT_EQ(withSample ? std::vector<int32_t>({ 1, 5, 9 }) : std::vector<int32_t>({ 1, 5 }), ids);
        EXPECT_EQ(PlainAsset::kClassID, file.GetClassID(5));

        ReadObjects read;
        TypeTree* storedType = nullptr;
        bool tolerant = true;
        PlainAsset* first = read.Read<PlainAsset>(file, 1, &storedType, &tolerant);
        ASSERT_NE(nullptr, first);
        ExpectPlainEqual(*static_cast<PlainAsset*>(made.objects[0]), *first);
        // The target was written as 4242 and comes back as 1 * 1000000 + 77 * 2 = 1000154, which
        // shows that the stored pair went through the converter.
        EXPECT_EQ(TestReferenceConverter::InstanceIDFor(1, 77), first->m_Target.GetInstanceID());
        // A file without type trees has no stored type to hand out. The read is on the fast path
        // either way, because stored trees, where present, match the current class.
        EXPECT_EQ(format.typeTrees, storedType != nullptr);
        EXPECT_FALSE(tolerant);
        EXPECT_TRUE(first->IsPersistent());

        PlainAsset* second = read.Read<PlainAsset>(file, 5);
        ASSERT_NE(nullptr, second);
        ExpectPlainEqual(*static_cast<PlainAsset*>(made.objects[1]), *second);
        // File 0, path 1 gives ID 2, not the instance ID of the source object.
        EXPECT_EQ(TestReferenceConverter::InstanceIDFor(0, 1), second->m_Target.GetInstanceID());

        if (withSample)
        {
            SampleAsset* sample = read.Read<SampleAsset>(file, 9);
            ASSERT_NE(nullptr, sample);
            const SampleAsset& expected = *static_cast<SampleAsset*>(made.objects[2]);
            EXPECT_EQ(expected.m_Label, sample->m_Label);
            EXPECT_EQ(expected.m_Enabled, sample->m_Enabled);
            EXPECT_EQ(expected.m_Layer, sample->m_Layer);
            EXPECT_EQ(expected.m_Table, sample->m_Table);
            EXPECT_EQ(expected.m_Names, sample->m_Names);
            EXPECT_EQ(expected.m_Rotation.w, sample->m_Rotation.w);
            EXPECT_EQ(TestReferenceConverter::InstanceIDFor(0, 1), sample->m_Owner.GetInstanceID());
        }

        ASSERT_EQ(1u, file.GetExternalRefs().size());
        const FileIdentifier& external = file.GetExternalRefs()[0];
        EXPECT_EQ("library/other.assets", std::string(external.pathName.c_str()));
        // The path name is checked for all formats, but the GUID and type only from format 5 on.
        if (format.version >= 5)
        {
            EXPECT_EQ(0x0D0E0F10u, external.guid.data[3]);
            EXPECT_EQ(3, external.type);
        }
    }
}

TEST_F(SerializedFileTest, BigEndianFileHasTheSameTablesAsItsLittleEndianTwin)
{
    const SerializedFile* files[2];
    SerializedFile little;
    SerializedFile big;
    MemoryDataFile data[2];
    ReadObjects made;
    // Both passes create their own source objects with new instance IDs, but map them to the same
    // path IDs, so the two files should differ in byte order alone.
    for (int i = 0; i < 2; ++i)
    {
        DataFileOptions options;
        options.bigEndian = i == 1;
        ASSERT_TRUE(BuildStandardData(options, true, made, data[i]));
        ASSERT_TRUE(data[i].Open(i == 0 ? little : big));
    }
    files[0] = &little;
    files[1] = &big;
    ASSERT_EQ(files[0]->GetObjects().size(), files[1]->GetObjects().size());
    for (size_t i = 0; i < files[0]->GetObjects().size(); ++i)
    {
        const SerializedFile::ObjectEntry& a = files[0]->GetObjects()[i];
        const SerializedFile::ObjectEntry& b = files[1]->GetObjects()[i];
        EXPECT_EQ(a.first, b.first);
        EXPECT_EQ(a.second.byteSize, b.second.byteSize);
        EXPECT_EQ(a.second.classID, b.second.classID);
        // The trees are compared after loading, so a field name, type or size that was swapped
        // wrongly in one file would show here.
        EXPECT_TRUE(IsStreamedBinaryCompatbileAndIndices(*files[0]->GetTypeTree(a.first), *files[1]->GetTypeTree(b.first)));
    }
}

// The bytes are written out by hand, so the format is pinned without the builder; a mistake shared
// by builder and reader would not go unnoticed here.
TEST_F(SerializedFileTest, SmallestVersion9FileReads)
{
    // Header, then "4.3.3f1\0", target platform, type count 0, long IDs 0, object count 0,
    // external count 0 and the empty trailing string.
    dynamic_array<uint8_t> bytes = Bytes({ 0, 0, 0, 29, 0, 0, 0, 49, 0, 0, 0, 9, 0, 0, 0, 49, 0, 0, 0, 0,
        '4', '.', '3', '.', '3', 'f', '1', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    MemoryDataFile data;
    data.bytes = bytes;
    SerializedFile file;
    ASSERT_TRUE(data.Open(file));
    EXPECT_TRUE(file.IsEmpty());
    // With no objects the highest ID is 0, so it does not tell an empty file from a path ID.
    EXPECT_EQ(0, file.GetHighestID());
    EXPECT_EQ(2, file.GetTargetPlatform());
}

TEST_F(SerializedFileTest, LongPathIDsKeepTheirLow32Bits)
{
    // Both byte orders matter here, since the low half of an eight-byte ID lies at opposite ends
    // in the two.
    for (bool bigEndian : { false, true })
    {
        DataFileOptions options;
        options.longPathIDs = true;
        options.bigEndian = bigEndian;
        DataFileBuilder builder(options);
        PlainAsset value(kMemBaseObject, kCreateWithoutLock);
        FillPlain(value, 2);
        // The ID is 4294967296 + 5 = 4294967301. Its low 32 bits are 5, and that is the ID the
        // object is then found under.
        builder.AddValue((1LL << 32) + 5, PlainAsset::kClassID, "PlainAsset", value);
        MemoryDataFile data;
        ASSERT_TRUE(builder.Build(data.bytes));
        SerializedFile file;
        ASSERT_TRUE(data.Open(file));
        EXPECT_TRUE(file.IsAvailable(5));
        ReadObjects read;
        PlainAsset* asset = read.Read<PlainAsset>(file, 5);
        ASSERT_NE(nullptr, asset);
        EXPECT_EQ(2, asset->m_Count);
    }
}

TEST_F(SerializedFileTest, OldFormatsPutTheEndiannessByteAtTheHeadOfTrailingMetadata)
{
    DataFileOptions options;
    options.formatVersion = 8;
    options.bigEndian = true;
    ReadObjects made;
    MemoryDataFile data;
    DataFileLayout layout;
    ASSERT_TRUE(BuildStandardData(options, true, made, data, &layout));
    // The header is big-endian here as in other files. The metadata fills the end of the file, so
    // it starts at the file size minus its own size; that first byte is the byte order mark and
    // the tables begin one byte later.
    const uint32_t metadataSize = GetBigEndian32(data.bytes, 0);
    const uint32_t fileSize = GetBigEndian32(data.bytes, 4);
    EXPECT_EQ(data.bytes.size(), fileSize);
    EXPECT_EQ(1, data.bytes[fileSize - metadataSize]);
    EXPECT_EQ(layout.metadataStart, fileSize - metadataSize + 1);

    SerializedFile file;
    // The unpatched file must open first; otherwise the refusal below could have some other cause.
    EXPECT_TRUE(data.Open(file));
    // An object that ends on the endianness byte overlaps the metadata.
    SetBigEndian32(data.bytes, layout.objectTableStart + 8, fileSize - metadataSize - layout.objectStarts[0] + 1);
    // The patch replaced the size in the first table entry. With metadata at 500 and the object at
    // 100, the size would become 401, so the object would end at 501 and cover the mark at byte
    // 500. One byte less would just fit.
    SerializedFile corrupt;
    LogCapture log;
    EXPECT_FALSE(data.Open(corrupt));
    EXPECT_EQ(1, log.Count("because it is corrupted"));
}

namespace
{
struct CorruptCase
{
    const char* name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing. It
    // changes the built bytes in place and may shrink them.
    void (*corrupt)(MemoryDataFile& data, const DataFileLayout& layout);
    // Text the refusal logs.
    const char* message;
    // Header refusals name their cause; metadata refusals end with the corrupted-file line.
    bool metadata;
};

// Header patches use fixed offsets: metadata size at 0, file size at 4, format version at 8, data
// offset at 12 and the byte order mark at 16. Patches to the metadata are little-endian, as the
// default options write it, and take their offsets from the layout. In an object table entry the
// start is at 4 and the size at 8.
const CorruptCase kCorruptCases[] = {
    { "short header", [](MemoryDataFile& data, const DataFileLayout&) { data.bytes.resize_uninitialized(19); }, "The data file 'none' is truncated", false },
    { "metadata size all ones", [](MemoryDataFile& data, const DataFileLayout&) { SetBigEndian32(data.bytes, 0, 0xFFFFFFFFu); }, "The data file 'none' is corrupt: its header marks it as unfinished", false },
    { "format version 1", [](MemoryDataFile& data, const DataFileLayout&) { SetBigEndian32(data.bytes, 8, 1); }, "The data file 'none' is corrupt: its format version 1", false },
    { "format version 10", [](MemoryDataFile& data, const DataFileLayout&) { SetBigEndian32(data.bytes, 8, 10); }, "The data file 'none' is corrupt: its format version 10", false },
    { "file size past the end", [](MemoryDataFile& data, const DataFileLayout& layout) { SetBigEndian32(data.bytes, 4, layout.fileSize + 1); }, "The data file 'none' is truncated", false },
    { "truncated file", [](MemoryDataFile& data, const DataFileLayout& layout) { data.bytes.resize_uninitialized(layout.fileSize / 2); }, "The data file 'none' is truncated", false },
    { "data offset past the file size", [](MemoryDataFile& data, const DataFileLayout& layout) { SetBigEndian32(data.bytes, 12, layout.fileSize + 1); }, "The data file 'none' is corrupt: its object data starts past its end", false },
    { "metadata past the file size", [](MemoryDataFile& data, const DataFileLayout& layout) { SetBigEndian32(data.bytes, 0, layout.fileSize); }, "The data file 'none' is corrupt: its metadata does not fit", false },
    { "endianness byte 2", [](MemoryDataFile& data, const DataFileLayout&) { data.bytes[16] = 2; }, "The data file 'none' is corrupt: its byte order mark 2", false },
    { "target platform not accepted", [](MemoryDataFile& data, const DataFileLayout& layout) { SetLittleEndian32(data.bytes, layout.metadataStart + 8, 1); }, "created for another build target", true },
    { "type count too large", [](MemoryDataFile& data, const DataFileLayout& layout) { SetLittleEndian32(data.bytes, layout.metadataStart + 12, 0x7FFFFFFF); }, "because it is corrupted", true },
    { "negative type count", [](MemoryDataFile& data, const DataFileLayout& layout) { SetLittleEndian32(data.bytes, layout.metadataStart + 12, 0xFFFFFFFFu); }, "because it is corrupted", true },
    // The root node of the first tree: its type and name strings, then six numbers, the last
    // being the child count.
    { "type tree child count above 5000", [](MemoryDataFile& data, const DataFileLayout& layout) {
        // The version string takes 8 bytes with its terminator, the platform is at 8 and the type
        // count at 12; four more bytes precede the first tree, which gives 20.
        const size_t root = layout.metadataStart + 20;
        // The strings have no stored length, so their terminators have to be found to reach the
        // numbers behind them.
        const size_t name = root + strlen(reinterpret_cast<const char*>(data.bytes.data() + root)) + 1;
        const size_t numbers = name + strlen(reinterpret_cast<const char*>(data.bytes.data() + name)) + 1;
        // The child count is the sixth four-byte number, so it lies 5 * 4 = 20 bytes in. 5001 is
        // the first value over the limit.
        SetLittleEndian32(data.bytes, numbers + 20, 5001); }, "Header is invalid!", true },
    { "object count too large", [](MemoryDataFile& data, const DataFileLayout& layout) { SetLittleEndian32(data.bytes, layout.objectTableStart - 4, 0x10000000); }, "because it is corrupted", true },
    { "object past the end of data", [](MemoryDataFile& data, const DataFileLayout& layout) { SetLittleEndian32(data.bytes, layout.objectTableStart + 8, layout.fileSize); }, "because it is corrupted", true },
    { "object start negative", [](MemoryDataFile& data, const DataFileLayout& layout) { SetLittleEndian32(data.bytes, layout.objectTableStart + 4, 0x80000000u); }, "because it is corrupted", true },
    { "object size negative", [](MemoryDataFile& data, const DataFileLayout& layout) { SetLittleEndian32(data.bytes, layout.objectTableStart + 8, 0xFFFFFFF0u); }, "because it is corrupted", true },
    { "object end overflows", [](MemoryDataFile& data, const DataFileLayout& layout) {
        // Start and size are both positive, but their sum, 0xFFFFFFE0, is negative as a signed
        // 32-bit number. Checks for negative values alone, or a comparison of the wrapped sum with
        // the file size, would let it pass.
        SetLittleEndian32(data.bytes, layout.objectTableStart + 4, 0x7FFFFFF0u);
        SetLittleEndian32(data.bytes, layout.objectTableStart + 8, 0x7FFFFFF0u); }, "because it is corrupted", true },
    { "external count too large", [](MemoryDataFile& data, const DataFileLayout& layout) { SetLittleEndian32(data.bytes, layout.externalsStart, 0x00FFFFFF); }, "because it is corrupted", true },
    { "metadata cut short", [](MemoryDataFile& data, const DataFileLayout& layout) { SetBigEndian32(data.bytes, 0, layout.externalsStart - layout.metadataStart + 2); }, "because it is corrupted", true },
};
}

TEST_F(SerializedFileTest, CorruptFormsAreRefusedWithoutCrashing)
{
    for (const CorruptCase& corruptCase : kCorruptCases)
    {
        SCOPED_TRACE(corruptCase.name);
        ReadObjects made;
        MemoryDataFile data;
        DataFileLayout layout;
        // Built afresh for each case, so one patch cannot hide or cause the refusal of another.
        ASSERT_TRUE(BuildStandardData(DataFileOptions(), true, made, data, &layout));
        corruptCase.corrupt(data, layout);

        SerializedFile file;
        // Created after the file is built and patched, so the counts below cover just the messages
        // of the open.
        LogCapture log;
        EXPECT_FALSE(data.Open(file));
        // Exactly one message is expected: a second one would mean that reading went on after the
        // refusal.
        EXPECT_EQ(1, log.Count(corruptCase.message));
        EXPECT_EQ(corruptCase.metadata ? 1 : 0, log.Count("Failed to read file 'none' because it is corrupted."));
    }
}

TEST_F(SerializedFileTest, RepeatedPathIDInTheObjectTableIsRefused)
{
    ReadObjects made;
    MemoryDataFile data;
    DataFileLayout layout;
    ASSERT_TRUE(BuildStandardData(DataFileOptions(), false, made, data, &layout));
    // Entries of short path IDs take 20 bytes: the second takes the first one's path ID.
    uint32_t firstPathID;
    // The ID is taken from the table rather than assumed, so the test does not depend on which
    // object the builder lists first.
    memcpy(&firstPathID, data.bytes.data() + layout.objectTableStart, 4);
    SetLittleEndian32(data.bytes, layout.objectTableStart + 20, firstPathID);

    SerializedFile file;
    LogCapture log;
    EXPECT_FALSE(data.Open(file));
    EXPECT_EQ(1, log.Count(Format("lists the object path ID %u more than once", firstPathID).c_str()));
    EXPECT_EQ(1, log.Count("Failed to read file 'none' because it is corrupted."));
}

TEST_F(SerializedFileTest, ReadOffsetPastTheDataIsRefused)
{
    ReadObjects made;
    MemoryDataFile data;
    ASSERT_TRUE(BuildStandardData(DataFileOptions(), false, made, data));
    SerializedFile file;
    // The offset lies 8 bytes beyond the buffer, so subtracting it from the size without a check
    // would wrap to a huge remaining length.
    EXPECT_FALSE(data.Open(file, data.bytes.size() + 8));
}

TEST_F(SerializedFileTest, FileOpenedAtAnOffsetReadsItsHeaderThere)
{
    DataFileBuilder builder;
    ReadObjects made;
    BuildStandardFile(builder, false, made);
    MemoryDataFile data;
    dynamic_array<uint8_t> built(kMemTempAlloc);
    ASSERT_TRUE(builder.Build(built));
    // The filler is not zero, so a reader that ignored the offset would find nonsense in place of
    // the header. The file was built as if it began at 0, so its own offsets must be taken
    // relative to byte 300.
    data.bytes.resize_initialized(300 + built.size(), 0xEE);
    memcpy(data.bytes.data() + 300, built.data(), built.size());
    SerializedFile file;
    ASSERT_TRUE(data.Open(file, 300));
    ReadObjects read;
    PlainAsset* asset = read.Read<PlainAsset>(file, 5);
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(11, asset->m_Count);
}

TEST_F(SerializedFileTest, EngineVersionOfFilesWithoutTypeTrees)
{
    struct VersionCase
    {
        const char* version;
        bool accepted;
    };
    // A line break and a 1 after the version are accepted, a 2 is not. A trailing space or a
    // missing last number is refused as well, so the string has to match in full.
    const VersionCase cases[] = {
        { "4.3.3f1", true },
        { "4.3.3f1\n1", true },
        { "5.0.0a1\n1", true },
        { "4.3.3f1 ", false },
        { "4.3.3f", false },
        { "4.3.3f1\n2", false },
    };
    for (const VersionCase& versionCase : cases)
    {
        SCOPED_TRACE(versionCase.version);
        DataFileOptions options;
        // The version is checked here because there are no trees: the layout of the objects then
        // rests on the engine version alone.
        options.typeTrees = false;
        options.engineVersion = versionCase.version;
        ReadObjects made;
        MemoryDataFile data;
        ASSERT_TRUE(BuildStandardData(options, false, made, data));
        SerializedFile file;
        LogCapture log;
        EXPECT_EQ(versionCase.accepted, data.Open(file));
        EXPECT_EQ(versionCase.accepted ? 0 : 1, log.Count("Invalid serialized file version."));

        // Built-in resource files are never version-checked.
        SerializedFile builtin;
        // Opens the same bytes again, including the versions refused above, so the option is what
        // makes the difference.
        EXPECT_TRUE(data.Open(builtin, 0, kSerializedFileBuiltinResources));
    }
}

TEST_F(SerializedFileTest, OldFormatWithoutTypeTreesFailsTheVersionCheck)
{
    DataFileOptions options;
    // The engine version keeps its default, which passes in the format table's rows without trees,
    // so the refusal comes from the format being older than 7.
    options.formatVersion = 6;
    options.typeTrees = false;
    ReadObjects made;
    MemoryDataFile data;
    ASSERT_TRUE(BuildStandardData(options, true, made, data));
    SerializedFile file;
    LogCapture log;
    EXPECT_FALSE(data.Open(file));
    EXPECT_EQ(1, log.Count("Invalid serialized file version."));
}

TEST_F(SerializedFileTest, RenumberedClassIDIsReadAsItsNewID)
{
    MemoryDataFile data;
    // The object has PlainAsset's fields but class ID 1012, which the reader replaces with 1011.
    ASSERT_TRUE(BuildOneValue(3, 1012, "PlainAsset", data));
    SerializedFile file;
    ASSERT_TRUE(data.Open(file));
    EXPECT_EQ(1011, file.GetClassID(3));
    // The type table has to move to the new ID together with the objects, or the lookup of the
    // object's tree below would find nothing.
    EXPECT_EQ(1u, file.GetTypes().count(1011));
    EXPECT_EQ(0u, file.GetTypes().count(1012));
    EXPECT_NE(nullptr, file.GetTypeTree(3));
}

TEST_F(SerializedFileTest, RemovedOrUnknownObjectLeavesTheOutputsUntouched)
{
    DataFileBuilder builder;
    PlainAsset value(kMemBaseObject, kCreateWithoutLock);
    builder.AddValue(2, PlainAsset::kClassID, "PlainAsset", value);
    dynamic_array<uint8_t> bytes = WriteToBytes<false>(value, kTransferFileReferences);
    // The last argument marks the entry as removed: path 4 is in the table with valid bytes, yet
    // must not be read. Path 3, tried below, is in no table at all.
    builder.AddRawObject(4, PlainAsset::kClassID, PlainAsset::kClassID, nullptr, bytes.data(), bytes.size(), true);
    MemoryDataFile data;
    ASSERT_TRUE(builder.Build(data.bytes));
    SerializedFile file;
    ASSERT_TRUE(data.Open(file));
    EXPECT_FALSE(file.IsAvailable(4));

    for (int32_t pathID : { 4, 3 })
    {
        // The outputs start with values a read would not leave by chance. ReadObject is called
        // directly because ReadObjects::Read would hide them behind its own locals.
        TypeTree sentinel;
        TypeTree* storedType = &sentinel;
        bool tolerant = true;
        Object* object = nullptr;
        file.ReadObject(pathID, 0, kCreateOnMainThread, true, &storedType, &tolerant, &object);
        EXPECT_EQ(nullptr, object);
        EXPECT_EQ(&sentinel, storedType);
        EXPECT_TRUE(tolerant);
    }
}

TEST_F(SerializedFileTest, DestroyingAnUnknownIDAddsARemovedEntry)
{
    MemoryDataFile data;
    ASSERT_TRUE(BuildOneValue(2, PlainAsset::kClassID, "PlainAsset", data));
    SerializedFile file;
    ASSERT_TRUE(data.Open(file));

    // False says that the ID was not in the file, but the call still leaves an entry behind: the
    // file counts as modified and 40 becomes its highest ID.
    EXPECT_FALSE(file.DestroyObject(40));
    EXPECT_TRUE(file.IsModified());
    EXPECT_FALSE(file.IsAvailable(40));
    EXPECT_EQ(40, file.GetHighestID());
    EXPECT_FALSE(file.IsEmpty());
    EXPECT_TRUE(file.DestroyObject(2));
    // Entries marked as removed do not count, so the file is empty although it still holds both
    // IDs.
    EXPECT_TRUE(file.IsEmpty());
    std::vector<int32_t> ids;
    // The unchecked list leaves removed entries out too.
    file.GetAllFileIDsUnchecked(&ids);
    EXPECT_TRUE(ids.empty());
}

TEST_F(SerializedFileTest, FastPathReadingFewerBytesThanStoredLogsTheMismatch)
{
    DataFileOptions options;
    // Without a stored tree there is nothing to compare the class with, so the read takes the fast
    // path and has to notice the difference from the byte count.
    options.typeTrees = false;
    DataFileBuilder builder(options);
    PlainAsset value(kMemBaseObject, kCreateWithoutLock);
    dynamic_array<uint8_t> bytes = WriteToBytes<false>(value, kTransferFileReferences);
    const size_t stored = bytes.size() + 4;
    // Four zero bytes are added after the object's data. The class reads up to them and stops, so
    // the count it reports is 4 short of the stored size.
    bytes.resize_initialized(stored, 0);
    builder.AddRawObject(1, PlainAsset::kClassID, PlainAsset::kClassID, nullptr, bytes.data(), bytes.size());
    MemoryDataFile data;
    ASSERT_TRUE(builder.Build(data.bytes));
    SerializedFile file;
    ASSERT_TRUE(data.Open(file));

    LogCapture log;
    ReadObjects read;
    TypeTree* storedType = nullptr;
    // The mismatch is logged, but the object is still returned.
    EXPECT_NE(nullptr, read.Read<PlainAsset>(file, 1, &storedType));
    EXPECT_EQ(nullptr, storedType);
    const std::string expected = Format("Mismatched serialization in the builtin class 'PlainAsset'. (Read %d bytes but expected %d bytes)", (int)stored - 4, (int)stored);
    EXPECT_EQ(1, log.Count(expected));
}

namespace
{
// PlainAsset as an older engine stored it: a field renamed, two in another order, one missing
// (m_Ratio), one extra, and m_Count stored as SInt16.
struct OldPlainAsset
{
    // 300 does not fit in one byte, so a wrong byte order or a conversion from the wrong width
    // changes the value.
    short m_Count = 300;
    int m_Unused = 99;
    float m_Scale = 4.0f;
    Vector3f m_Position = Vector3f(7, 8, 9);
    std::vector<int> m_OldValues = { 5, 6 };
    long long m_Big = 12;

    // The field names are what the tolerant reader matches, so the order here is free to differ
    // from PlainAsset's. Neither the base's fields nor m_Target is stored.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Count);
        TRANSFER(m_Unused);
        TRANSFER(m_Position);
        TRANSFER(m_Scale);
        TRANSFER(m_OldValues);
        TRANSFER(m_Big);
    }
};
}

TEST_F(SerializedFileTest, ChangedLayoutIsReadWithTheTolerantReader)
{
    // Must be in place before the read: it lets the stored m_OldValues fill m_Values, which would
    // otherwise find no field of its name.
    RegisterAllowNameConversion("PlainAsset", "m_OldValues", "m_Values");
    for (bool bigEndian : { false, true })
    {
        SCOPED_TRACE(bigEndian ? "big" : "little");
        DataFileOptions options;
        options.bigEndian = bigEndian;
        DataFileBuilder builder(options);
        OldPlainAsset old;
        builder.AddValue(1, PlainAsset::kClassID, "PlainAsset", old);
        MemoryDataFile data;
        ASSERT_TRUE(builder.Build(data.bytes));
        SerializedFile file;
        ASSERT_TRUE(data.Open(file));

        LogCapture log;
        ReadObjects read;
        TypeTree* storedType = nullptr;
        bool tolerant = false;
        PlainAsset* asset = read.Read<PlainAsset>(file, 1, &storedType, &tolerant);
        ASSERT_NE(nullptr, asset);
        EXPECT_TRUE(tolerant);
        // The returned tree is the file's own, not a copy, so the caller must not delete it.
        EXPECT_EQ(file.GetTypeTree(1), storedType);
        // The object is reset once before its fields are filled, so fields that the file lacks
        // have defined values.
        EXPECT_EQ(1, asset->resetCount);
        EXPECT_EQ(300, asset->m_Count);
        EXPECT_EQ(4.0f, asset->m_Scale);
        EXPECT_EQ(Vector3f(7, 8, 9), asset->m_Position);
        EXPECT_EQ(std::vector<int>({ 5, 6 }), asset->m_Values);
        EXPECT_EQ(12, asset->m_Big);
        // m_Ratio and m_Target are not in the stored tree, so they keep their defaults of 0 and no
        // reference.
        EXPECT_EQ(0.0, asset->m_Ratio);
        EXPECT_EQ(0, asset->m_Target.GetInstanceID());
        // Reading fewer bytes than stored is normal for the tolerant reader.
        EXPECT_EQ(0, log.Count("Mismatched serialization"));
    }
}

TEST_F(SerializedFileTest, PerObjectTypeTreeClassesAlwaysTakeTheTolerantPath)
{
    DataFileBuilder builder;
    PerObjectTreeAsset* source = static_cast<PerObjectTreeAsset*>(Object::Produce(PerObjectTreeAsset::kClassID, 0, kMemBaseObject, kCreateOnMainThread));
    ReadObjects made;
    // Hands the source object to the list so that it is destroyed with the test.
    made.objects.push_back(source);
    source->m_Value = 31;
    builder.AddObject(1, *source);
    MemoryDataFile data;
    ASSERT_TRUE(builder.Build(data.bytes));
    SerializedFile file;
    ASSERT_TRUE(data.Open(file));

    ReadObjects read;
    bool tolerant = true;
    PerObjectTreeAsset* asset = read.Read<PerObjectTreeAsset>(file, 1, nullptr, &tolerant);
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(31, asset->m_Value);
    EXPECT_FALSE(tolerant);
    // No current tree is generated for such a class.
    EXPECT_EQ(nullptr, file.GetTypes().find(PerObjectTreeAsset::kClassID)->second.GetNewType());
}

TEST_F(SerializedFileTest, TypeKeyWithoutStoredTreeIsReadOnTheFastPath)
{
    DataFileBuilder builder;
    PlainAsset value(kMemBaseObject, kCreateWithoutLock);
    FillPlain(value, 6);
    builder.AddValue(1, PlainAsset::kClassID, "PlainAsset", value);
    dynamic_array<uint8_t> bytes = WriteToBytes<false>(value, kTransferFileReferences);
    // The object's class is PlainAsset, but its type key is 555, for which no tree is stored. The
    // first object puts PlainAsset's tree in the same file, so the null stored type below shows
    // that the lookup goes by the type key and not by the class.
    builder.AddRawObject(2, PlainAsset::kClassID, 555, nullptr, bytes.data(), bytes.size());
    MemoryDataFile data;
    ASSERT_TRUE(builder.Build(data.bytes));
    SerializedFile file;
    ASSERT_TRUE(data.Open(file));
    ReadObjects read;
    bool tolerant = true;
    TypeTree* storedType = nullptr;
    PlainAsset* asset = read.Read<PlainAsset>(file, 2, &storedType, &tolerant);
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(6, asset->m_Count);
    EXPECT_FALSE(tolerant);
    EXPECT_EQ(nullptr, storedType);
}

TEST_F(SerializedFileTest, UnknownClassIsReportedAndLeavesTheSlotEmpty)
{
    MemoryDataFile data;
    // The name and ID belong to no registered class; the payload is an ordinary PlainAsset, so the
    // file itself opens.
    ASSERT_TRUE(BuildOneValue(1, 4000, "Nothing", data));
    SerializedFile file;
    ASSERT_TRUE(data.Open(file));
    std::vector<int32_t> ids;
    file.GetAllFileIDs(&ids);
    // The object is in the file, but the checked list leaves it out because its class cannot be
    // produced.
    EXPECT_TRUE(ids.empty());

    LogCapture log;
    ReadObjects read;
    EXPECT_EQ(nullptr, read.Read<PlainAsset>(file, 1));
    EXPECT_EQ(1, log.Count("Could not produce class with ID 4000"));
}

TEST_F(SerializedFileTest, BuiltinResourceObjectsGetEveryHideFlag)
{
    MemoryDataFile data;
    ASSERT_TRUE(BuildOneValue(1, PlainAsset::kClassID, "PlainAsset", data));
    SerializedFile file;
    // The flags come from this option: the stored data is that of an ordinary asset.
    ASSERT_TRUE(data.Open(file, 0, kSerializedFileBuiltinResources));
    ReadObjects read;
    PlainAsset* asset = read.Read<PlainAsset>(file, 1);
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(0xF, asset->GetHideFlags());
}

TEST_F(SerializedFileTest, FileOnDiskReadsThroughTheFileCache)
{
    DataFileBuilder builder;
    ReadObjects made;
    BuildStandardFile(builder, true, made);
    // The process ID keeps test runs that go on at the same time from overwriting each other's
    // file.
    const std::string path = testing::TempDir() + "SerializedFileTests_" + std::to_string(getpid()) + ".assets";
    ASSERT_TRUE(builder.WriteToFile(path));

    EXPECT_FALSE(IsSerializedFileTextFile(path));
    SerializedFile file;
    ASSERT_TRUE(file.InitializeRead(path, ResourceImageGroup(), 7168, 2, 0));
    ReadObjects read;
    // The sample is read because its strings, map and alignment put more varied reads through the
    // cache than the plain fields do.
    SampleAsset* sample = read.Read<SampleAsset>(file, 9);
    ASSERT_NE(nullptr, sample);
    EXPECT_EQ(KorvaStr("seventeen chars.."), sample->m_Label);

    // Replaces the binary file at the same path, so this has to come after the reads above. The
    // text check then gives the other answer for the same path, which shows that it goes by
    // content and not by name.
    const std::string text = std::string(kKorvaTextMagicString) + "\n--- !u!1 &1\n";
    ASSERT_TRUE(WriteBytesToFile(text.data(), (int64_t)text.size(), path));
    EXPECT_TRUE(IsSerializedFileTextFile(path));
    remove(path.c_str());
}

TEST_F(SerializedFileTest, DescribedFileReadsBack)
{
    // Indented lines are the fields of the object above them, and "end" closes it. A PPtr takes a
    // file ID and a path ID, so "1 3" means path 3 of the external declared above.
    const char* const description =
        "# a described file\n"
        "version 9\n"
        "endian big\n"
        "external \"library/shared.assets\" 0123456789abcdef0123456789abcdef 2\n"
        "object 7 10 PlainAsset\n"
        "  int m_Count -42\n"
        "  float m_Scale 2.5\n"
        "  int[] m_Values 1 2 3\n"
        "  PPtr<Object> m_Target 1 3\n"
        "  SInt64 m_Big 1099511627776\n"
        "end\n";
    DataFileDescription parsed;
    std::string error;
    ASSERT_TRUE(ParseDataFileDescription(description, parsed, error)) << error;
    // The options come from the text, so its version and endian lines decide how the builder
    // writes.
    DataFileBuilder builder(parsed.options);
    AddDescribedObjects(parsed, builder);
    MemoryDataFile data;
    ASSERT_TRUE(builder.Build(data.bytes));
    SerializedFile file;
    ASSERT_TRUE(data.Open(file));
    EXPECT_TRUE(file.ShouldSwapEndian());
    ASSERT_EQ(1u, file.GetExternalRefs().size());

    ReadObjects read;
    bool tolerant = false;
    PlainAsset* asset = read.Read<PlainAsset>(file, 7, nullptr, &tolerant);
    ASSERT_NE(nullptr, asset);
    // Described without m_Position and m_Ratio, so the layouts differ.
    EXPECT_TRUE(tolerant);
    EXPECT_EQ(-42, asset->m_Count);
    EXPECT_EQ(2.5f, asset->m_Scale);
    EXPECT_EQ(std::vector<int>({ 1, 2, 3 }), asset->m_Values);
    // File 1, path 3 gives 1 * 1000000 + 3 * 2 = 1000006.
    EXPECT_EQ(TestReferenceConverter::InstanceIDFor(1, 3), asset->m_Target.GetInstanceID());
    EXPECT_EQ(1LL << 40, asset->m_Big);

    DataFileDescription broken;
    EXPECT_FALSE(ParseDataFileDescription("object 1 10 PlainAsset\n  quaternion m_Q 1\nend\n", broken, error));
    EXPECT_EQ("line 2: unknown field type quaternion", error);
}
