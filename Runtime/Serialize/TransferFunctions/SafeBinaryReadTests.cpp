// Tests of the tolerant reader: data stored by one layout (written with the streamed writer and
// described by the type-tree generator) read into another, in both byte orders.
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/SerializedFileTestObjects.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferNameConversions.h"

using namespace SerializeTest;

namespace
{
// Runs the value's own Transfer through the type-tree generator under a root node "Base" of type
// rootType. The writer runs the same Transfer, so the tree lists the fields in the order their
// bytes were written.
template<class T>
TypeTree DescribeAs(T& value, const char* rootType)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &value, (int)sizeof(T));
    proxy.BeginTransfer("Base", rootType, reinterpret_cast<char*>(&value), kNoTransferFlags);
    value.Transfer(proxy);
    proxy.EndTransfer();
    return tree;
}

// kSwap has to match the byte order the bytes were written in, since the reader swaps only when
// told to by the flag. The result is false for corrupt data only: a missing field, or one without
// a converter, still counts as a successful read.
template<bool kSwap, class Wanted>
bool ReadBytesTolerantly(const TypeTree& tree, dynamic_array<uint8_t>& bytes, Wanted& wanted, const char* wantedRoot, const char* rootName = "Base")
{
    MemoryCacheReader source(bytes);
    SafeBinaryRead read;
    // Init only prepares the read; the cache it returns has to be opened on the source before the
    // first BeginTransfer. The object fills the whole buffer, so both calls are given position 0
    // and the full size.
    CachedReader& cache = read.Init(tree, 0, (int64_t)bytes.size(), kTransferFileReferences | (kSwap ? kTransferSwapEndian : 0));
    cache.InitRead(source, 0, bytes.size());
    // Only kNotFound leaves nothing open. Any other answer opens the root, which is then read
    // field by field and has to be closed by EndTransfer.
    if (read.BeginTransfer(rootName, wantedRoot) != SafeBinaryRead::kNotFound)
    {
        wanted.Transfer(read);
        read.EndTransfer();
    }
    cache.End();
    return !read.DidReadFail();
}

// Writes stored with the streamed writer, describes it, and reads it into wanted.
template<bool kSwap, class Stored, class Wanted>
bool ReadTolerantly(Stored& stored, Wanted& wanted, const char* storedRoot = "Test", const char* wantedRoot = "Test")
{
    // The writer gets the same kTransferFileReferences flag that the reader sets, so references
    // are written in the form in which they are read back.
    dynamic_array<uint8_t> bytes = WriteToBytes<kSwap>(stored, kTransferFileReferences);
    const TypeTree tree = DescribeAs(stored, storedRoot);
    return ReadBytesTolerantly<kSwap>(tree, bytes, wanted, wantedRoot);
}

// Holds one field under a fixed name, so Single<S> read as Single<W> always finds its field by
// name and differs only in the value's type.
template<class T>
struct Single
{
    DECLARE_SERIALIZE(Single)
    T m_Value {};
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_Value); }
};

// The converter table is static and shared by all readers, so it is filled before each test and
// emptied after it.
class SafeBinaryReadTest : public testing::Test
{
protected:
    void SetUp() override { InitializeStdConverters(); }
    void TearDown() override { CleanupStdConverters(); }
};

// Stored as S with value, read into W that held before; expect the result.
template<class S, class W>
void ExpectConversion(S value, W before, W expected)
{
    Single<S> stored;
    stored.m_Value = value;
    {
        // Each byte order gets a fresh destination; otherwise the second read could pass on the
        // value left by the first.
        Single<W> wanted;
        wanted.m_Value = before;
        EXPECT_TRUE(ReadTolerantly<false>(stored, wanted));
        EXPECT_EQ(expected, wanted.m_Value);
    }
    {
        Single<W> wanted;
        wanted.m_Value = before;
        EXPECT_TRUE(ReadTolerantly<true>(stored, wanted));
        EXPECT_EQ(expected, wanted.m_Value);
    }
}
}

TEST_F(SafeBinaryReadTest, StandardConvertersFollowTheValueConversionOfTheWantedType)
{
    // Narrowing keeps the low bits: 300 is 0x12C, and its low byte 0x2C is 44.
    ExpectConversion<short, unsigned char>(300, 0, 44);
    ExpectConversion<int, unsigned int>(-1, 0, 4294967295u);
    // Any nonzero byte becomes true; the value is not cut down to its lowest bit, which would be 0
    // for 2.
    ExpectConversion<unsigned char, bool>(2, false, true);
    ExpectConversion<bool, int>(true, 7, 1);
    // 16777217 is 2^24 + 1, which a float cannot hold, so it rounds to 16777216.
    ExpectConversion<int, float>(16777217, 0.0f, 16777216.0f);
    // Widening is exact, so the result is the double equal to 0.1f, not the double nearest to 0.1.
    ExpectConversion<float, double>(0.1f, 0.0, (double)0.1f);
    ExpectConversion<double, float>(0.1, 0.0f, 0.1f);
    // The sign is extended through all 64 bits, as in a C++ conversion.
    ExpectConversion<signed char, unsigned long long>(-2, 0, 0xFFFFFFFFFFFFFFFEull);
    // The low byte of 0x1FF is 0xFF, which is -1 as a signed char.
    ExpectConversion<unsigned long long, signed char>(0x1FFull, 0, -1);
    ExpectConversion<unsigned short, long long>(65535, 0, 65535);
    // The low 16 bits are 0x8000, the most negative short.
    ExpectConversion<unsigned int, short>(0x12348000u, 0, (short)-32768);
    // No converter: the destination keeps its value.
    ExpectConversion<float, int>(2.5f, 9, 9);
    // The field is found and opened with a null converter, so TransferWithTypeString goes straight
    // to EndTransfer. The 9 stays and the read still reports success.
    ExpectConversion<long long, int>(5, 9, 9);
    ExpectConversion<char, int>('x', 9, 9);
}

namespace
{
// The string gives the elements of an array different stored lengths, so where one element starts
// depends on walking those before it.
struct Inner
{
    DECLARE_SERIALIZE(Inner)
    KorvaStr m_Text;
    int m_Number = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Text);
        TRANSFER(m_Number);
    }
    // EXPECT_EQ on vectors of Inner needs this.
    bool operator==(const Inner& other) const { return m_Text == other.m_Text && m_Number == other.m_Number; }
};

// The default values are the stored data that ExpectReorderedLayoutReads looks for. Only m_Items
// and m_Matrix are filled in there.
struct StoredLayout
{
    DECLARE_SERIALIZE(StoredLayout)
    int m_Extra = 5;
    std::vector<Inner> m_Items;
    KorvaStr m_Name = "stored name";
    bool m_Flag = true;
    unsigned char m_Small = 200;
    // With strings padded to four bytes, the lengths 3, 5, 0 and 5 need 1, 3, 0 and 3 pad bytes. A
    // mistake in the padding or in the empty string would misplace the words after it.
    std::vector<KorvaStr> m_Words = { "one", "three", "", "seven" };
    Vector3f m_Where = Vector3f(1, 2, 3);
    Quaternionf m_Turn = Quaternionf(0.1f, 0.2f, 0.3f, 0.9f);
    Matrix4x4f m_Matrix;
    std::vector<Vector3f> m_Points = { Vector3f(1, 0, 0), Vector3f(0, 1, 0) };
    std::vector<int> m_Numbers = { 1, -2, 3 };

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Extra);
        TRANSFER(m_Items);
        TRANSFER(m_Name);
        TRANSFER(m_Flag);
        TRANSFER(m_Small);
        // The padding after the two one-byte fields is recorded in the type tree as an alignment
        // mark, and the reader applies it when it walks past them to m_Words.
        transfer.Align();
        TRANSFER(m_Words);
        TRANSFER(m_Where);
        TRANSFER(m_Turn);
        TRANSFER(m_Matrix);
        TRANSFER(m_Points);
        TRANSFER(m_Numbers);
    }
};

// The current layout: the fields in another order, m_Extra gone, m_Missing new, m_Numbers now
// floats.
struct CurrentLayout
{
    DECLARE_SERIALIZE(CurrentLayout)
    std::vector<float> m_Numbers;
    std::vector<Vector3f> m_Points;
    Matrix4x4f m_Matrix;
    Quaternionf m_Turn = Quaternionf(0, 0, 0, 1);
    Vector3f m_Where = Vector3f(0, 0, 0);
    std::vector<KorvaStr> m_Words;
    // Starts nonzero so that a reader that cleared fields it did not find would be caught.
    int m_Missing = 77;
    unsigned char m_Small = 0;
    bool m_Flag = false;
    KorvaStr m_Name;
    std::vector<Inner> m_Items;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The last stored field is asked for first, so its position can only come from walking
        // over the fields stored before it. Its elements are stored as ints and go through the int
        // to float converter one at a time.
        TRANSFER(m_Numbers);
        TRANSFER(m_Points);
        TRANSFER(m_Matrix);
        TRANSFER(m_Turn);
        TRANSFER(m_Where);
        TRANSFER(m_Words);
        TRANSFER(m_Missing);
        TRANSFER(m_Small);
        TRANSFER(m_Flag);
        // Does nothing in SafeBinaryRead, whose positions come from the stored tree. That is why
        // it may follow m_Flag here although the stored layout aligns after m_Small.
        transfer.Align();
        TRANSFER(m_Name);
        TRANSFER(m_Items);
    }
};

template<bool kSwap>
void ExpectReorderedLayoutReads()
{
    StoredLayout stored;
    stored.m_Items = { { "first item", 1 }, { "", 2 }, { "third", 3 } };
    // The sixteen values are all different and exact as floats, so a swapped or shifted element
    // shows up in a plain comparison.
    for (int i = 0; i < 16; ++i)
        stored.m_Matrix[i] = (float)i * 0.5f;
    CurrentLayout current;
    EXPECT_TRUE(ReadTolerantly<kSwap>(stored, current));

    EXPECT_EQ(std::vector<float>({ 1.0f, -2.0f, 3.0f }), current.m_Numbers);
    ASSERT_EQ(2u, current.m_Points.size());
    EXPECT_EQ(Vector3f(0, 1, 0), current.m_Points[1]);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(stored.m_Matrix[i], current.m_Matrix[i]);
    EXPECT_EQ(0.9f, current.m_Turn.w);
    EXPECT_EQ(0.2f, current.m_Turn.y);
    EXPECT_EQ(Vector3f(1, 2, 3), current.m_Where);
    EXPECT_EQ(stored.m_Words, current.m_Words);
    EXPECT_EQ(77, current.m_Missing);
    EXPECT_EQ(200, current.m_Small);
    EXPECT_TRUE(current.m_Flag);
    EXPECT_EQ(KorvaStr("stored name"), current.m_Name);
    EXPECT_EQ(stored.m_Items, current.m_Items);
}
}

TEST_F(SafeBinaryReadTest, FieldsInAnotherOrderMissingAndExtraAreMatchedByName)
{
    ExpectReorderedLayoutReads<false>();
    ExpectReorderedLayoutReads<true>();
}

namespace
{
struct RenamedInnerOld
{
    // Declares the same type name as the current struct, so the types agree and only the field's
    // name has changed.
    DECLARE_SERIALIZE(RenamedInner)
    int m_OldCount = 12;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_OldCount); }
};

struct RenamedInner
{
    DECLARE_SERIALIZE(RenamedInner)
    int m_Count = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_Count); }
};

struct RenamedOuterOld
{
    int m_Before = 1;
    RenamedInnerOld m_Inner;
    int m_LodMesh = 33;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Before);
        TRANSFER(m_Inner);
        TRANSFER(m_LodMesh);
    }
};

// Asks for the renamed field first although it is stored last, so the rename has to work together
// with the search by position.
struct RenamedOuter
{
    int m_Mesh = 0;
    RenamedInner m_Inner;
    int m_Before = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Mesh);
        TRANSFER(m_Inner);
        TRANSFER(m_Before);
    }
};
}

TEST_F(SafeBinaryReadTest, RegisteredRenamesAreFoundUnderTheOwnerTypeName)
{
    // Renames are looked up under the type name the code gives for the enclosing field: the root
    // name passed to BeginTransfer for m_Mesh, and RenamedInner for m_Count one level down.
    RegisterAllowNameConversion("MeshFilterLike", "m_LodMesh", "m_Mesh");
    RegisterAllowNameConversion("RenamedInner", "m_OldCount", "m_Count");
    RenamedOuterOld stored;
    RenamedOuter current;
    EXPECT_TRUE(ReadTolerantly<false>(stored, current, "MeshFilterLike", "MeshFilterLike"));
    EXPECT_EQ(33, current.m_Mesh);
    EXPECT_EQ(12, current.m_Inner.m_Count);
    EXPECT_EQ(1, current.m_Before);

    // Another owner does not get the rename.
    RenamedOuter other;
    // A field that is not found is no failure: the read succeeds, m_Mesh keeps its 0, and m_Before
    // is still found by its unchanged name.
    EXPECT_TRUE(ReadTolerantly<false>(stored, other, "Renderer", "Renderer"));
    EXPECT_EQ(0, other.m_Mesh);
    EXPECT_EQ(1, other.m_Before);
}

namespace
{
struct Vector2Like
{
    // Makes the reader ask for a Vector2f where a Vector3f is stored, so the field needs a
    // conversion instead of matching directly.
    static const char* GetTypeString() { return "Vector2f"; }
    float x = -1, y = -1;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
    }
};

struct StoredVectors
{
    Vector3f m_A = Vector3f(1, 2, 3);
    Vector3f m_B = Vector3f(4, 5, 6);
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_A);
        TRANSFER(m_B);
    }
};

struct WantedVectors
{
    Vector2Like m_A;
    // The stored Vector3f has no w, so the 8 has to survive the read while x, y and z are
    // replaced.
    Vector4f m_B = Vector4f(0, 0, 0, 8);
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_A);
        TRANSFER(m_B);
    }
};
}

TEST_F(SafeBinaryReadTest, StoredVector3IsAcceptedForVector2AndVector4ByFieldName)
{
    StoredVectors stored;
    WantedVectors wanted;
    EXPECT_TRUE(ReadTolerantly<true>(stored, wanted));
    EXPECT_EQ(1.0f, wanted.m_A.x);
    EXPECT_EQ(2.0f, wanted.m_A.y);
    EXPECT_EQ(Vector4f(4, 5, 6, 8), wanted.m_B);
}

namespace
{
// Carries its type string as data, so a single C++ type can be stored and asked for under whatever
// reference type names a case needs.
template<class Reference>
struct ReferenceHolder
{
    Reference m_Ref;
    const char* m_Type;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferWithTypeString(m_Ref, "m_Ref", m_Type); }
};
}

TEST_F(SafeBinaryReadTest, ReferenceTypesAreAcceptedOnlyWhereAConversionAllowsThem)
{
    TestReferenceConverter converter;
    struct Case
    {
        const char* stored;
        const char* wanted;
        bool accepted;
    };
    // Acceptance depends on direction: a stored Texture2D may be read as the script type, but not
    // the other way round.
    const Case cases[] = {
        { "PPtr<Texture2D>", "PPtr<Texture2D>", true },
        { "PPtr<Texture2D>", "PPtr<$MyScript>", true },
        { "PPtr<FileTexture>", "PPtr<Texture>", true },
        { "PPtr<Texture2D>", "PPtr<Material>", false },
        { "PPtr<$MyScript>", "PPtr<Texture2D>", false },
    };
    for (const Case& referenceCase : cases)
    {
        SCOPED_TRACE(std::string(referenceCase.stored) + " as " + referenceCase.wanted);
        ReferenceHolder<PPtr<Object> > stored { PPtr<Object>(TestReferenceConverter::InstanceIDFor(2, 9)), referenceCase.stored };
        ReferenceHolder<PPtr<Object> > wanted { PPtr<Object>(1234), referenceCase.wanted };
        EXPECT_TRUE(ReadTolerantly<false>(stored, wanted));
        // A refused reference leaves 1234 in place and does not make the read fail, which is why
        // the expectation above is the same for both outcomes.
        EXPECT_EQ(referenceCase.accepted ? TestReferenceConverter::InstanceIDFor(2, 9) : 1234, wanted.m_Ref.GetInstanceID());
    }
}

namespace
{
struct StoredTable
{
    std::vector<std::pair<int, KorvaStr> > m_Table = { { 4, "first four" }, { 1, "one" }, { 4, "second four" } };
    std::set<int> m_Keys = { 3, 1, 2 };
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Written from a vector of pairs but labelled "map", so that key 4 can be stored twice,
        // which a std::map could not produce.
        transfer.TransferWithTypeString(m_Table, "m_Table", "map");
        TRANSFER(m_Keys);
    }
};

struct WantedTable
{
    // The entry for key 9 has to be gone after the read, because TransferSTLStyleMap clears the
    // container before inserting.
    std::map<int, KorvaStr> m_Table = { { 9, "old" } };
    std::vector<int> m_Keys;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Table);
        TRANSFER(m_Keys);
    }
};
}

TEST_F(SafeBinaryReadTest, MapsKeepTheFirstOfRepeatedKeysAndSetsReadAsVectors)
{
    StoredTable stored;
    WantedTable wanted;
    EXPECT_TRUE(ReadTolerantly<true>(stored, wanted));
    // Both entries with key 4 are read, but insert does not replace an existing key, so "first
    // four" stays.
    EXPECT_EQ((std::map<int, KorvaStr>({ { 1, "one" }, { 4, "first four" } })), wanted.m_Table);
    // The set was written in its iteration order, which is sorted, so the vector receives 1, 2, 3
    // and not the order of the initializer.
    EXPECT_EQ(std::vector<int>({ 1, 2, 3 }), wanted.m_Keys);
}

namespace
{
// Never calls SetVersion; the queries in VersionedCurrent expect such data to count as version 1.
struct VersionedOld
{
    int m_Value = 3;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_Value); }
};

struct VersionedCurrent
{
    int m_Value = 0;
    // The three flags start as the opposite of what the test expects, so a query that gave no
    // useful answer would be noticed.
    bool wasOld = false;
    bool wasCurrent = true;
    bool atMostOne = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        wasOld = transfer.IsOldVersion(1);
        wasCurrent = transfer.IsCurrentVersion();
        atMostOne = transfer.IsVersionSmallerOrEqual(1);
        TRANSFER(m_Value);
    }
};

struct TypelessHolder
{
    std::vector<uint8_t> m_Bytes;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // One body serves both directions. When writing, size goes in as the vector's length; when
        // reading, TransferTypeless replaces it with the stored byte count, and the vector has to
        // be resized before its data pointer is passed on.
        uint32_t size = (uint32_t)m_Bytes.size();
        transfer.TransferTypeless(&size, "m_Image");
        m_Bytes.resize(size);
        transfer.TransferTypelessData(size, m_Bytes.data());
        // Stored behind the block so that the block is not the end of the object. When reading,
        // the value lands in this local and is dropped.
        int32_t after = 0x7A7A7A7A;
        transfer.Transfer(after, "m_After");
    }
};
}

TEST_F(SafeBinaryReadTest, VersionQueriesAnswerForTheStoredVersion)
{
    VersionedOld stored;
    VersionedCurrent current;
    EXPECT_TRUE(ReadTolerantly<false>(stored, current));
    EXPECT_EQ(3, current.m_Value);
    EXPECT_TRUE(current.wasOld);
    EXPECT_FALSE(current.wasCurrent);
    EXPECT_TRUE(current.atMostOne);
}

TEST_F(SafeBinaryReadTest, TypelessDataIsReadAndAMissingBlockReadsAsEmpty)
{
    TypelessHolder stored;
    stored.m_Bytes = { 1, 2, 3, 4, 5 };
    TypelessHolder wanted;
    EXPECT_TRUE(ReadTolerantly<true>(stored, wanted));
    EXPECT_EQ(stored.m_Bytes, wanted.m_Bytes);

    VersionedOld other;
    TypelessHolder empty;
    empty.m_Bytes = { 9 };
    // The stored object has no m_Image, so the size comes back as 0 and the resize removes the 9
    // that was there before.
    EXPECT_TRUE(ReadTolerantly<false>(other, empty));
    EXPECT_TRUE(empty.m_Bytes.empty());
}

TEST_F(SafeBinaryReadTest, RootNameMismatchIsLoggedAndReadingGoesOn)
{
    VersionedOld stored;
    dynamic_array<uint8_t> bytes = WriteToBytes<false>(stored);
    const TypeTree tree = DescribeAs(stored, "Test");
    VersionedCurrent current;
    LogCapture log;
    // The tree's root is named "Base" but "Other" is asked for. The mismatch is logged once, the
    // root is opened all the same, and its fields are read as usual.
    EXPECT_TRUE(ReadBytesTolerantly<false>(tree, bytes, current, "Test", "Other"));
    EXPECT_EQ(1, log.Count("name != m_OldBaseType->m_Name"));
    EXPECT_EQ(3, current.m_Value);
}

namespace
{
struct CountedArrays
{
    std::vector<KorvaStr> m_Skipped = { "abc" };
    std::vector<int> m_Read = { 1, 2 };
    int m_Last = 6;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Skipped);
        TRANSFER(m_Read);
        TRANSFER(m_Last);
    }
};

// Leaves out m_Skipped, so the counts at offsets 0 and 4 are met only while walking over that
// field, whereas the count at offset 12 belongs to the array being read.
struct ReadOnlyLater
{
    std::vector<int> m_Read = { 42 };
    int m_Last = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Read);
        TRANSFER(m_Last);
    }
};
}

TEST_F(SafeBinaryReadTest, CorruptCountsAreBoundedByTheBytesLeft)
{
    CountedArrays stored;
    const TypeTree tree = DescribeAs(stored, "Test");
    // Offsets: m_Skipped count 0, its string count 4, "abc" and a pad byte, m_Read count 12.
    const size_t offsets[] = { 0, 4, 12 };
    for (size_t offset : offsets)
    {
        SCOPED_TRACE(offset);
        dynamic_array<uint8_t> bytes = WriteToBytes<false>(stored);
        // 2^30 elements, which would take 4 GiB as ints: far more than the bytes left at any of
        // the three offsets.
        const int32_t huge = 0x40000000;
        memcpy(bytes.data() + offset, &huge, 4);
        ReadOnlyLater wanted;
        LogCapture log;
        EXPECT_FALSE(ReadBytesTolerantly<false>(tree, bytes, wanted, "Test"));
        // Corruption is reported once per object, however many reads follow it.
        EXPECT_EQ(1, log.Count("corrupted"));
        // The vector either keeps its initial 42 or ends up empty; it must never be resized to the
        // stored count.
        EXPECT_LE(wanted.m_Read.size(), 1u);
    }

    // Fewer bytes than the tree describes: the rest reads as zeros.
    dynamic_array<uint8_t> bytes = WriteToBytes<false>(stored);
    // The intact object has 28 bytes, and m_Last takes the final four at offset 24. Cutting them
    // off leaves m_Read complete.
    bytes.resize_uninitialized(bytes.size() - 4);
    ReadOnlyLater wanted;
    wanted.m_Last = 99;
    LogCapture log;
    EXPECT_FALSE(ReadBytesTolerantly<false>(tree, bytes, wanted, "Test"));
    EXPECT_EQ(std::vector<int>({ 1, 2 }), wanted.m_Read);
    // Unlike a missing field, which would keep its 99, a field that is described but lies past the
    // end of the data is overwritten with zero.
    EXPECT_EQ(0, wanted.m_Last);
    EXPECT_GE(log.Count("corrupted"), 1);
}

namespace
{
// A class that stores nothing, described as script classes are: of no fixed size, so the
// reader walks its elements one by one.
struct StoresNothing
{
    DECLARE_SERIALIZE(StoresNothing)
    template<class TransferFunction>
    void Transfer(TransferFunction&) {}
};

// Sets the size to -1 on every node of the given type, at any depth. IsFixedSizeTypeTreeNode then
// rejects those nodes, so their elements cannot be read by computed position.
void MarkVariableSize(TypeTree& type, const char* typeName)
{
    if (type.m_Type == typeName)
        type.m_ByteSize = -1;
    for (TypeTree& child : type.m_Children)
        MarkVariableSize(child, typeName);
}

struct EmptyElements
{
    std::vector<StoresNothing> m_Empty;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_Empty); }
};

struct NestedEmptyElements
{
    std::vector<std::vector<StoresNothing> > m_Nested;
    int m_Last = 7;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Nested);
        TRANSFER(m_Last);
    }
};

struct MissingFieldAfterNested
{
    int m_NotStored = 3;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_NotStored); }
};
}

TEST_F(SafeBinaryReadTest, ArrayOfElementsThatStoreNothingAtTheEndOfTheObjectIsRead)
{
    EmptyElements stored;
    stored.m_Empty.resize(5);
    TypeTree tree = DescribeAs(stored, "Test");
    MarkVariableSize(tree, "StoresNothing");
    dynamic_array<uint8_t> bytes = WriteToBytes<false>(stored);
    // The object is just the array's count. The five elements take no bytes, so a count of 5 with
    // nothing after it is valid and must not be treated as corrupt.
    ASSERT_EQ(bytes.size(), 4u);
    EmptyElements wanted;
    EXPECT_TRUE(ReadBytesTolerantly<false>(tree, bytes, wanted, "Test"));
    EXPECT_EQ(wanted.m_Empty.size(), 5u);
}

TEST_F(SafeBinaryReadTest, WalkingNestedEmptyElementsIsBoundedByTheObjectSize)
{
    // 16,384 arrays, each claiming about as many empty elements as bytes are left after it (a
    // count each check accepts): walking them all would visit 2^29 elements for 64 KB of data.
    const int32_t outer = 16384;
    NestedEmptyElements shape;
    shape.m_Nested.resize(1);
    TypeTree tree = DescribeAs(shape, "Test");
    MarkVariableSize(tree, "StoresNothing");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The outer count, 16,384 inner counts and m_Last: 65,544 bytes. The final four stay zero.
    bytes.resize_initialized(4 + (size_t)outer * 4 + 4);
    memcpy(bytes.data(), &outer, 4);
    for (int32_t i = 0; i < outer; ++i)
    {
        // Four less than the bytes left after this count: 65,532 for the first array, falling by 4
        // each time to 0 for the last.
        const int32_t inner = (int32_t)(bytes.size() - 12 - 4 * (size_t)i);
        memcpy(bytes.data() + 4 + 4 * (size_t)i, &inner, 4);
    }

    // A field that is not stored makes the reader walk every stored field to look for it.
    MissingFieldAfterNested wanted;
    LogCapture log;
    // No single count is out of bounds here, so the read can fail only through the caps on walking
    // that are kept for the whole object.
    EXPECT_FALSE(ReadBytesTolerantly<false>(tree, bytes, wanted, "Test"));
    EXPECT_EQ(log.Count("is corrupted"), 1);
    // The search was given up before it found anything, so the destination keeps its value as it
    // does for any field that is not stored.
    EXPECT_EQ(wanted.m_NotStored, 3);
}
