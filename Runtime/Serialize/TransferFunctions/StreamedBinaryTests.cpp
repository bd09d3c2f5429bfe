/*
 * Checks the streamed binary writer and reader against each other and against exact bytes. Small
 * structs describe their stored layout in one templated Transfer, which the writer runs to produce
 * bytes and the reader runs to consume them, so the order of the fields and Align calls is the
 * format. Round trips run in both byte orders, while hand-written bytes drive the reader into
 * repeated keys, counts past the end and resource images. Reference tests depend on the globally
 * installed InstanceIDConverter, which ScopedConverter replaces and puts back.
 */
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Serialize/InstanceIDConversion.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/SerializeUtility.h"

using namespace SerializeTest;

namespace
{
// The defaults are the test values: negative numbers show a lost sign, and multi-byte patterns
// such as 0x0102030405060708 show a missing or partial byte swap. Adding a field changes the
// 44-byte size that two tests expect.
struct AllBasicTypes
{
    DECLARE_SERIALIZE(AllBasicTypes)

    bool m_Bool = true;
    char m_Char = 'k';
    signed char m_SInt8 = -5;
    unsigned char m_UInt8 = 250;
    short m_SInt16 = -1234;
    unsigned short m_UInt16 = 0xBEEF;
    int m_Int = -123456789;
    unsigned int m_UInt = 0xDEADBEEF;
    long long m_SInt64 = -1234567890123LL;
    unsigned long long m_UInt64 = 0x0102030405060708ULL;
    float m_Float = 3.25f;
    double m_Double = -1.0e100;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Bool);
        TRANSFER(m_Char);
        TRANSFER(m_SInt8);
        TRANSFER(m_UInt8);
        TRANSFER(m_SInt16);
        TRANSFER(m_UInt16);
        transfer.Align();
        TRANSFER(m_Int);
        TRANSFER(m_UInt);
        TRANSFER(m_SInt64);
        TRANSFER(m_UInt64);
        TRANSFER(m_Float);
        TRANSFER(m_Double);
    }

    // Floating-point members are compared exactly, which holds because their bytes are stored
    // without any conversion of the value.
    bool operator==(const AllBasicTypes&) const = default;
};

struct Vector3Value
{
    DECLARE_SERIALIZE_COMPACT_VALUE(Vector3f)

    float x = 0, y = 0, z = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
    }
    bool operator==(const Vector3Value&) const = default;
    bool operator<(const Vector3Value& other) const { return x < other.x; }
};

struct Inner
{
    DECLARE_SERIALIZE(Inner)

    KorvaStr m_Label;
    std::vector<Vector3Value> m_Points;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Label);
        TRANSFER(m_Points);
    }
    bool operator==(const Inner&) const = default;
};

// Mixes the reader's two array paths: contiguous containers whose element traits permit it are
// read as one block when bytes are not swapped, while the list, and every array in the swapped
// reader, goes element by element. Both paths must accept the same bytes.
struct Containers
{
    DECLARE_SERIALIZE(Containers)

    KorvaStr m_Name;
    std::string m_StdName;
    std::vector<int> m_Ints;
    dynamic_array<float> m_Floats { kMemTempAlloc };
    dynamic_array<bool> m_Bools { kMemTempAlloc };
    std::vector<KorvaStr> m_Strings;
    std::vector<Inner> m_Inners;
    std::map<int, KorvaStr> m_Map;
    std::map<KorvaStr, std::vector<short> > m_NestedMap;
    std::set<int> m_Set;
    std::list<unsigned char> m_List;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(m_StdName);
        TRANSFER(m_Ints);
        TRANSFER(m_Floats);
        TRANSFER(m_Bools);
        // Arrays add no padding of their own. The three bools of MakeContainers take 4 + 3 = 7
        // bytes with their count, so this adds one byte and the count of m_Strings starts on a
        // multiple of four.
        transfer.Align();
        TRANSFER(m_Strings);
        TRANSFER(m_Inners);
        TRANSFER(m_Map);
        TRANSFER(m_NestedMap);
        TRANSFER(m_Set);
        TRANSFER(m_List);
        transfer.Align();
    }

    // The dynamic_array members are copied into vectors so that their contents are compared,
    // whatever memory they occupy. A new field has to be added here by hand, or the round trip
    // would not notice its loss.
    bool operator==(const Containers& other) const
    {
        return m_Name == other.m_Name && m_StdName == other.m_StdName && m_Ints == other.m_Ints &&
            std::vector<float>(m_Floats.begin(), m_Floats.end()) == std::vector<float>(other.m_Floats.begin(), other.m_Floats.end()) &&
            std::vector<bool>(m_Bools.begin(), m_Bools.end()) == std::vector<bool>(other.m_Bools.begin(), other.m_Bools.end()) &&
            m_Strings == other.m_Strings && m_Inners == other.m_Inners && m_Map == other.m_Map &&
            m_NestedMap == other.m_NestedMap && m_Set == other.m_Set && m_List == other.m_List;
    }
};

// Picks sizes around the edges of the format: strings of 0, 1, 4 and 5 characters lie on both
// sides of the four-byte padding, the second Inner has an empty label and no points, and the key
// "y" maps to an empty array.
Containers MakeContainers()
{
    Containers value;
    value.m_Name = "korva";
    value.m_StdName = "std";
    value.m_Ints = { 1, -2, 3, 0x7FFFFFFF };
    for (int i = 0; i < 300; ++i)
        value.m_Floats.push_back(i * 0.5f);
    value.m_Bools.push_back(true);
    value.m_Bools.push_back(false);
    value.m_Bools.push_back(true);
    value.m_Strings = { "", "a", "abcd", "abcde" };
    Inner inner;
    inner.m_Label = "first";
    inner.m_Points = { { 1, 2, 3 }, { 4, 5, 6 } };
    value.m_Inners = { inner, Inner() };
    value.m_Map = { { 3, "three" }, { -1, "minus one" } };
    value.m_NestedMap = { { "x", { 1, 2 } }, { "y", {} } };
    value.m_Set = { 9, 7, 5 };
    value.m_List = { 1, 2, 3 };
    return value;
}

// A reference field as the object model's PPtr stores it.
struct TextureReference
{
    static const char* GetTypeString() { return "PPtr<Texture2D>"; }

    int32_t m_InstanceID = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferPPtr(m_InstanceID, transfer); }
};

// Stored like a behaviour: the game-object reference, then the enabled byte and alignment.
struct BehaviourLike
{
    DECLARE_SERIALIZE(Behaviour)

    TextureReference m_GameObject;
    unsigned char m_Enabled = 1;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The stream carries no field names, so a reader cannot tell that the reference was left
        // out. Reading must use the same flag as writing, or m_Enabled would be taken from the
        // wrong offset.
        if ((transfer.GetFlags() & kTransferSkipComponentLinks) == 0)
            transfer.Transfer(m_GameObject, "m_GameObject", (TransferMetaFlags)0x10041);
        transfer.Transfer(m_Enabled, "m_Enabled", (TransferMetaFlags)0x101);
        transfer.Align();
    }
};

// Stores a raw block in the two steps that typeless data needs, count first and bytes second.
// m_After follows the block so that a wrong count or missed padding shows up as a wrong value.
struct TypelessBlock
{
    DECLARE_SERIALIZE(TypelessBlock)

    std::vector<uint8_t> m_Bytes;
    int m_After = 77;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // When writing, this is the count to store. When reading, TransferTypeless overwrites it
        // with the stored count, or with 0 if that count exceeds the bytes left.
        uint32_t size = (uint32_t)m_Bytes.size();
        transfer.TransferTypeless(&size, "m_Bytes", kMetaHiddenField);
        // The resize must come between the two calls: the bytes are copied straight into
        // m_Bytes.data(), which needs room for them. With a size of 0 the next call returns before
        // it touches the pointer.
        if (transfer.IsReading())
            m_Bytes.resize(size);
        transfer.TransferTypelessData(size, m_Bytes.data());
        TRANSFER(m_After);
    }
};

// Gives a bare value a class to be transferred through. The wrapper adds no bytes, so the output
// of Single<int> is exactly the four bytes of the int.
template<class T>
struct Single
{
    DECLARE_SERIALIZE(Single)

    T m_Value {};

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_Value); }
};

// Runs each typed test once per byte order. The order is passed as a type because typed tests take
// types; TypeParam::value turns it back into the constant that the reader and writer templates
// need.
template<class Swap>
class StreamedBinaryBothOrders : public testing::Test
{
};
typedef testing::Types<std::false_type, std::true_type> ByteOrders;
TYPED_TEST_SUITE(StreamedBinaryBothOrders, ByteOrders);
}

TYPED_TEST(StreamedBinaryBothOrders, RoundTripsEveryBasicType)
{
    constexpr bool kSwap = TypeParam::value;
    AllBasicTypes written;
    dynamic_array<uint8_t> bytes = WriteToBytes<kSwap>(written);
    // 1+1+1+1+2+2 = 8 (already aligned), then 4+4+8+8+4+8.
    ASSERT_EQ(bytes.size(), 44u);
    // A new object already equals the written one, so fields are changed before reading. Otherwise
    // a reader that left them untouched would pass the comparison.
    AllBasicTypes read;
    read.m_Bool = false;
    read.m_Char = read.m_SInt8 = 0;
    read.m_Int = read.m_SInt16 = 0;
    read.m_UInt64 = 0;
    read.m_Double = 0;
    EXPECT_TRUE(ReadFromBytes<kSwap>(read, bytes));
    EXPECT_EQ(read, written);
}

TYPED_TEST(StreamedBinaryBothOrders, RoundTripsStringsArraysMapsAndNestedClasses)
{
    constexpr bool kSwap = TypeParam::value;
    Containers written = MakeContainers();
    dynamic_array<uint8_t> bytes = WriteToBytes<kSwap>(written);
    Containers read;
    // Reading has to replace old contents. Map insertion keeps an existing key, so without the
    // clear in TransferSTLStyleMap key 3 would hold its stale text and key 100 would survive. The
    // seven old ints must likewise shrink to four.
    read.m_Map = { { 3, "stale entry is cleared" }, { 100, "stale" } };
    read.m_Ints = { 5, 5, 5, 5, 5, 5, 5 };
    EXPECT_TRUE(ReadFromBytes<kSwap>(read, bytes));
    EXPECT_EQ(read, written);
}

TEST(StreamedBinary, StoresValuesInTheChosenByteOrder)
{
    Single<int> value;
    value.m_Value = 0x01020304;
    EXPECT_EQ(ToVector(WriteToBytes<false>(value)), (std::vector<uint8_t> { 4, 3, 2, 1 }));
    EXPECT_EQ(ToVector(WriteToBytes<true>(value)), (std::vector<uint8_t> { 1, 2, 3, 4 }));

    // Characters and typeless bytes are never swapped; lengths are.
    Single<KorvaStr> text;
    text.m_Value = "ab";
    EXPECT_EQ(ToVector(WriteToBytes<true>(text)), (std::vector<uint8_t> { 0, 0, 0, 2, 'a', 'b', 0, 0 }));
}

TEST(StreamedBinary, CountBytesReadAsOneSwappedAndAsABigCountPlain)
{
    // The same four bytes show what the byte order decides. Unswapped, the 1 lands in the highest
    // byte and gives 1 << 24 = 16777216; swapped, it is the lowest byte and gives 1.
    dynamic_array<uint8_t> bytes = Bytes({ 0, 0, 0, 1 });
    Single<int> plain;
    EXPECT_TRUE(ReadFromBytes<false>(plain, bytes));
    EXPECT_EQ(plain.m_Value, 16777216);
    Single<int> swapped;
    EXPECT_TRUE(ReadFromBytes<true>(swapped, bytes));
    EXPECT_EQ(swapped.m_Value, 1);
}

namespace
{
struct BoolThenInt
{
    DECLARE_SERIALIZE(BoolThenInt)
    bool m_Flag = true;
    int m_Value = 0x11223344;
    // Not transferred itself: it only selects whether Transfer calls Align. The stream does not
    // record the choice, so writer and reader must set it alike.
    bool m_Aligned = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Flag);
        if (m_Aligned)
            transfer.Align();
        TRANSFER(m_Value);
    }
};
}

TEST(StreamedBinary, PadsOnlyWhereAlignIsCalled)
{
    BoolThenInt unaligned;
    EXPECT_EQ(ToVector(WriteToBytes<false>(unaligned)), (std::vector<uint8_t> { 1, 0x44, 0x33, 0x22, 0x11 }));
    BoolThenInt aligned;
    aligned.m_Aligned = true;
    EXPECT_EQ(ToVector(WriteToBytes<false>(aligned)), (std::vector<uint8_t> { 1, 0, 0, 0, 0x44, 0x33, 0x22, 0x11 }));

    dynamic_array<uint8_t> bytes = WriteToBytes<false>(aligned);
    BoolThenInt read;
    // Without this the reader would take m_Value from bytes 1 to 4, which are 0, 0, 0 and 0x44,
    // and get 0x44000000.
    read.m_Aligned = true;
    read.m_Flag = false;
    read.m_Value = 0;
    EXPECT_TRUE(ReadFromBytes<false>(read, bytes));
    EXPECT_TRUE(read.m_Flag);
    EXPECT_EQ(read.m_Value, 0x11223344);
}

// The length counts characters only, no terminator is stored, and zeros fill up to a multiple of
// four. "hello" takes 4 + 5 + 3 = 12 bytes, "abcd" exactly 8, and an empty string just its length.
TEST(StreamedBinary, StringLengthsAndPadding)
{
    const struct
    {
        const char* name;
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "empty", "", { 0, 0, 0, 0 } },
        { "four characters", "abcd", { 4, 0, 0, 0, 'a', 'b', 'c', 'd' } },
        { "five characters", "hello", { 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0 } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Single<KorvaStr> value;
        value.m_Value = row.text;
        dynamic_array<uint8_t> bytes = WriteToBytes<false>(value);
        EXPECT_EQ(ToVector(bytes), row.bytes);
        Single<KorvaStr> read;
        EXPECT_TRUE(ReadFromBytes<false>(read, bytes));
        EXPECT_EQ(read.m_Value, value.m_Value);
    }
}

TEST(StreamedBinary, MapWithARepeatedKeyKeepsTheFirstEntry)
{
    // count 2; (7, 100); (7, 200)
    dynamic_array<uint8_t> bytes = Bytes({ 2, 0, 0, 0, 7, 0, 0, 0, 100, 0, 0, 0, 7, 0, 0, 0, 200, 0, 0, 0 });
    // Both entries are consumed from the stream, but inserting the second 7 leaves the map
    // unchanged. The repeated key does not count as a failed read.
    Single<std::map<int, int> > read;
    EXPECT_TRUE(ReadFromBytes<false>(read, bytes));
    ASSERT_EQ(read.m_Value.size(), 1u);
    EXPECT_EQ(read.m_Value[7], 100);
}

// The trailing 77 in each row is m_After. Three data bytes give 4 + 3 + 1 + 4 = 12 bytes; an empty
// block stores its count alone, since TransferTypelessData returns before aligning and the
// position is already a multiple of four.
TEST(StreamedBinary, TypelessDataWritesCountBytesAndPadding)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> data;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "no bytes", {}, { 0, 0, 0, 0, 77, 0, 0, 0 } },
        { "three bytes", { 0xA, 0xB, 0xC }, { 3, 0, 0, 0, 0xA, 0xB, 0xC, 0, 77, 0, 0, 0 } },
        { "four bytes", { 1, 2, 3, 4 }, { 4, 0, 0, 0, 1, 2, 3, 4, 77, 0, 0, 0 } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        TypelessBlock block;
        block.m_Bytes = row.data;
        dynamic_array<uint8_t> bytes = WriteToBytes<false>(block);
        EXPECT_EQ(ToVector(bytes), row.bytes);
        TypelessBlock read;
        read.m_After = 0;
        EXPECT_TRUE(ReadFromBytes<false>(read, bytes));
        EXPECT_EQ(read.m_Bytes, row.data);
        EXPECT_EQ(read.m_After, 77);
    }
}

TEST(StreamedBinary, TypelessDataWithoutDestinationIsSkipped)
{
    dynamic_array<uint8_t> bytes = Bytes({ 3, 0, 0, 0, 9, 9, 9, 0, 42, 0, 0, 0 });
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> read;
    read.Init(0);
    // Init sets only the flags and user data. The cache has to be attached to its source here
    // before the first value is read.
    read.GetCache().InitRead(source, 0, bytes.size());
    uint32_t size = 0;
    read.TransferTypeless(&size, "m_Data");
    EXPECT_EQ(size, 3u);
    // Skipping must leave the position where reading would: from byte 4 over three bytes to 7,
    // then aligned to 8, where the 42 begins.
    read.TransferTypelessData(size, nullptr);
    int after = 0;
    read.Transfer(after, "after");
    EXPECT_EQ(after, 42);
    EXPECT_EQ(read.GetCache().End(), bytes.size());
}

// -42 is 0xFFFFFFD6, stored lowest byte first and followed by a zero value: eight bytes for the
// reference. The enabled byte and three bytes of padding make twelve. Without component links only
// those last four remain.
TEST(StreamedBinary, BehaviourTakesTwelveBytesOrFourWithoutComponentLinks)
{
    BehaviourLike behaviour;
    behaviour.m_GameObject.m_InstanceID = -42;
    EXPECT_EQ(ToVector(WriteToBytes<false>(behaviour)), (std::vector<uint8_t> { 0xD6, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0 }));
    EXPECT_EQ(ToVector(WriteToBytes<false>(behaviour, kTransferSkipComponentLinks)), (std::vector<uint8_t> { 1, 0, 0, 0 }));
}

// A raw instance ID is followed by a zero so that it takes the same eight bytes as the index and
// identifier stored under kTransferFileReferences. The layout therefore has one size with or
// without that flag.
TEST(StreamedBinary, ReferenceWithoutFileReferencesIsItsInstanceIDAndAZero)
{
    Single<TextureReference> reference;
    reference.m_Value.m_InstanceID = 0x01020304;
    dynamic_array<uint8_t> bytes = WriteToBytes<true>(reference);
    EXPECT_EQ(ToVector(bytes), (std::vector<uint8_t> { 1, 2, 3, 4, 0, 0, 0, 0 }));

    // The second value is ignored on reading.
    bytes[7] = 0x55;
    Single<TextureReference> read;
    EXPECT_TRUE(ReadFromBytes<true>(read, bytes));
    EXPECT_EQ(read.m_Value.m_InstanceID, 0x01020304);
}

namespace
{
// Maps instance ID 2n to (file ID n % 3, path ID n) and back, recording the calls.
class RecordingConverter : public InstanceIDConverter
{
public:
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID) override
    {
        ++reads;
        instanceID = identifier.localIdentifierInFile * 2;
    }
    // The halving drops the lowest bit, so only even IDs survive a round trip: 10 becomes
    // identifier 5 and returns as 10, but 11 would also return as 10.
    void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, LocalSerializedObjectIdentifier& identifier) override
    {
        ++writes;
        identifier.localSerializedFileIndex = (instanceID / 2) % 3;
        identifier.localIdentifierInFile = instanceID / 2;
    }
    // Counted so that a test can see that the converter was called once for each reference, and
    // not only that the IDs came back right.
    int reads = 0;
    int writes = 0;
};

// Installs a converter for the length of a scope and restores the previous one in the destructor,
// which also runs when a failed ASSERT returns early. It does not own the converter, so the
// converter must be declared first and outlive it.
class ScopedConverter
{
public:
    // The member initialiser runs before the body, so the previous converter is saved before the
    // new one replaces it.
    explicit ScopedConverter(InstanceIDConverter* converter) : m_Previous(GetInstanceIDConverter()) { SetInstanceIDConverter(converter); }
    ~ScopedConverter() { SetInstanceIDConverter(m_Previous); }

private:
    InstanceIDConverter* m_Previous;
};
}

TYPED_TEST(StreamedBinaryBothOrders, FileReferencesAreConvertedThroughThePersistentManager)
{
    constexpr bool kSwap = TypeParam::value;
    RecordingConverter converter;
    ScopedConverter scope(&converter);

    Single<std::vector<TextureReference> > references;
    references.m_Value.resize(2);
    references.m_Value[0].m_InstanceID = 10;
    // Halves to 0x10000, which needs more than 16 bits, so an identifier cut to 16 bits would come
    // back as 0.
    references.m_Value[1].m_InstanceID = 0x20000;
    dynamic_array<uint8_t> bytes = WriteToBytes<kSwap>(references, kTransferFileReferences);
    EXPECT_EQ(converter.writes, 2);
    ASSERT_EQ(bytes.size(), 4u + 2 * 8);

    // Five values are stored: the count, then a file index and an identifier for each reference.
    // Instance ID 10 gives identifier 5 and index 5 % 3 = 2.
    int32_t stored[5];
    memcpy(stored, bytes.data(), sizeof(stored));
    // Swapped output is brought back to the machine's order so that one set of expectations serves
    // both runs.
    if (kSwap)
        for (int32_t& value : stored)
            SwapEndianBytes(value);
    EXPECT_EQ(stored[1], 5 % 3);
    EXPECT_EQ(stored[2], 5);
    EXPECT_EQ(stored[4], 0x10000);

    Single<std::vector<TextureReference> > read;
    EXPECT_TRUE(ReadFromBytes<kSwap>(read, bytes, kTransferFileReferences));
    EXPECT_EQ(converter.reads, 2);
    ASSERT_EQ(read.m_Value.size(), 2u);
    EXPECT_EQ(read.m_Value[0].m_InstanceID, 10);
    EXPECT_EQ(read.m_Value[1].m_InstanceID, 0x20000);
}

// The eight bytes are still consumed and the read succeeds, with one message logged. The reference
// becomes 0 instead of keeping its old 1234, so no stale ID is left behind.
TEST(StreamedBinary, FileReferenceWithoutPersistentManagerReadsAsNull)
{
    ScopedConverter scope(nullptr);
    dynamic_array<uint8_t> bytes = Bytes({ 1, 0, 0, 0, 9, 0, 0, 0 });
    Single<TextureReference> read;
    read.m_Value.m_InstanceID = 1234;
    LogCapture log;
    EXPECT_TRUE(ReadFromBytes<false>(read, bytes, kTransferFileReferences));
    EXPECT_EQ(log.Count("no persistent manager"), 1);
    EXPECT_EQ(read.m_Value.m_InstanceID, 0);
}

namespace
{
// Expects a corrupt count to fail the read with a single report and to leave the container empty,
// because the reader goes on with a count of 0. T must offer empty().
template<class T>
void ExpectCorruptCountIsRefused(const char* name, dynamic_array<uint8_t> bytes)
{
    SCOPED_TRACE(name);
    Single<T> read;
    LogCapture log;
    EXPECT_FALSE(ReadFromBytes<false>(read, bytes));
    EXPECT_EQ(log.Count("is corrupted"), 1);
    EXPECT_TRUE(read.m_Value.empty());
}
}

// Each count is checked against the smallest size its elements can be stored in, before anything
// is allocated. For 2^30 ints that is 2^32 bytes, which would wrap to 0 in 32-bit arithmetic and
// appear to fit.
TEST(StreamedBinary, StoredCountsAreBoundedByTheBytesLeft)
{
    // Counts that would make the reader allocate far more than the data holds.
    ExpectCorruptCountIsRefused<std::vector<int> >("int array of 2^30", Bytes({ 0, 0, 0, 0x40, 1, 2, 3, 4 }));
    // Two ints need 8 bytes and 4 are left, so a count that is just one too high is refused as
    // well.
    ExpectCorruptCountIsRefused<std::vector<int> >("int array one element too long", Bytes({ 2, 0, 0, 0, 1, 2, 3, 4 }));
    // Read as a signed count this is -1. It has to be refused before the cast to size_t, which
    // would turn it into a huge size.
    ExpectCorruptCountIsRefused<std::vector<int> >("negative count", Bytes({ 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4 }));
    ExpectCorruptCountIsRefused<dynamic_array<double> >("double array", Bytes({ 1, 0, 0, 0, 1, 2, 3, 4 }));
    ExpectCorruptCountIsRefused<KorvaStr>("string longer than the data", Bytes({ 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 0, 0 }));
    ExpectCorruptCountIsRefused<std::vector<KorvaStr> >("array of strings", Bytes({ 0, 0, 0, 0x10, 0, 0, 0, 0 }));
    // Each entry needs at least a four-byte key and a four-byte value, so 2^28 entries would need
    // 2^31 bytes, one more than a signed 32-bit value can hold.
    ExpectCorruptCountIsRefused<std::map<int, int> >("map", Bytes({ 0, 0, 0, 0x10, 1, 0, 0, 0 }));
    ExpectCorruptCountIsRefused<std::vector<uint8_t> >("typeless-sized byte array", Bytes({ 5, 0, 0, 0, 1, 2, 3, 4 }));
}

namespace
{
// A class that stores nothing: its elements take no bytes.
struct StoresNothing
{
    DECLARE_SERIALIZE(StoresNothing)
    template<class TransferFunction>
    void Transfer(TransferFunction&) {}
};
}

// The bytes left cannot limit the count of elements that take none, so a fixed maximum does.
// Without it a four-byte count could demand billions of objects.
TEST(StreamedBinary, ElementsThatStoreNothingAreCountedAgainstTheirOwnCap)
{
    // Five empty elements at the very end of the data: no bytes are left, and none are needed.
    Single<std::vector<StoresNothing> > read;
    dynamic_array<uint8_t> atTheEnd = Bytes({ 5, 0, 0, 0 });
    EXPECT_TRUE(ReadFromBytes<false>(read, atTheEnd));
    EXPECT_EQ(read.m_Value.size(), 5u);

    // The lowest count that must be refused. It is copied in as a 32-bit value in the machine's
    // own order, as the unswapped reader expects.
    const int32_t pastTheCap = (int32_t)kMaximumZeroSizeArrayElements + 1;
    dynamic_array<uint8_t> bytes = Bytes({ 0, 0, 0, 0 });
    memcpy(bytes.data(), &pastTheCap, 4);
    ExpectCorruptCountIsRefused<std::vector<StoresNothing> >("empty elements past the cap", bytes);
}

// The typeless count is unsigned, so these bytes mean 4294967295 and not -1. TransferTypeless
// returns 0 instead, and the resize in TypelessBlock then allocates nothing.
TEST(StreamedBinary, TypelessCountLongerThanTheDataIsRefused)
{
    dynamic_array<uint8_t> bytes = Bytes({ 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4 });
    TypelessBlock read;
    LogCapture log;
    EXPECT_FALSE(ReadFromBytes<false>(read, bytes));
    EXPECT_EQ(log.Count("is corrupted"), 1);
    EXPECT_TRUE(read.m_Bytes.empty());
}

TEST(StreamedBinary, TruncatedDataReadsCleanlyWithOneReport)
{
    Containers written = MakeContainers();
    dynamic_array<uint8_t> full = WriteToBytes<false>(written);
    // Steps of 7 cut the data at each offset within a four-byte word in turn: the lengths 0, 7, 14
    // and 21 leave remainders of 0, 3, 2 and 1. Length 0 makes even the first count fail.
    for (size_t length = 0; length < full.size(); length += 7)
    {
        SCOPED_TRACE(length);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(full.begin(), full.begin() + length);
        Containers read;
        LogCapture log;
        EXPECT_FALSE(ReadFromBytes<false>(read, bytes));
        EXPECT_GE(log.Count("is corrupted"), 1);
        // Containers::Transfer visits its remaining fields even after an error, so the upper limit
        // shows that a failed cache does not report again for each of them.
        EXPECT_LE(log.Count("is corrupted"), 3);
    }
}

TEST(StreamedBinary, WriterInitialisedFromAnotherWriterContinuesWhereItStands)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    CachedWriter outer;
    outer.InitWrite(sink);
    const int32_t header = 0x7F;
    outer.Write(header);

    StreamedBinaryWrite<false> write;
    // The new writer takes over at the position of the outer one, so the string is placed behind
    // the four header bytes instead of over them.
    write.Init(outer, 0, BuildTargetSelection::NoTarget(), BuildUsageTag());
    Single<KorvaStr> text;
    text.m_Value = "xyz";
    write.Transfer(text, "Base");
    // Completing through the second writer's cache also delivers the header: 4 + 4 + 3 characters
    // + 1 of padding = 12 bytes in the sink.
    EXPECT_TRUE(write.GetCache().CompleteWriting());
    EXPECT_EQ(ToVector(bytes), (std::vector<uint8_t> { 0x7F, 0, 0, 0, 3, 0, 0, 0, 'x', 'y', 'z', 0 }));
}

namespace
{
// Writes a file of 64 floats in which each value equals its index, so float i lies at byte 4 * i
// and the file is 256 bytes long. A value read from it tells directly which offset was used.
class ResourceImageFile : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process ID keeps test processes that run at the same time from overwriting or
        // removing each other's file.
        m_Path = testing::TempDir() + "korva_resource_image_test_" + std::to_string(getpid()) + ".res";
        FILE* file = fopen(m_Path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        for (int i = 0; i < 64; ++i)
        {
            const float value = (float)i;
            fwrite(&value, sizeof(value), 1, file);
        }
        fclose(file);
    }
    void TearDown() override { remove(m_Path.c_str()); }

    std::string m_Path;
};

// A streamed reader over hand-written bytes, with the test file as the one image of its slot.
struct ImageFileReader
{
    // Members are initialised in the order they are declared, so bytes must stay above source,
    // which is built from it. The group keeps a pointer to the image member, so the object has to
    // stay where it was constructed.
    ImageFileReader(const std::string& path, bool streamed, ResourceImageGroupIndex slot, dynamic_array<uint8_t> data)
        : image(path.c_str(), streamed)
        , bytes(std::move(data))
        , source(bytes)
    {
        group.resourceImages[slot] = &image;
        read.Init(0);
        read.GetCache().InitRead(source, 0, bytes.size());
        read.GetCache().InitResourceImages(group);
    }

    ResourceImage image;
    ResourceImageGroup group;
    dynamic_array<uint8_t> bytes;
    MemoryCacheReader source;
    StreamedBinaryRead<false> read;
};

struct ImageArray
{
    DECLARE_SERIALIZE(ImageArray)
    dynamic_array<float> m_Samples { kMemTempAlloc };
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The selection lasts for one array. TransferResourceImageArray reads a count and an
        // offset from the stream, takes the elements from the image and clears the selection, so
        // the int after it is read from the stream again.
        transfer.GetCache().SetActiveResourceImage(kResourceImage);
        TRANSFER(m_Samples);
        int32_t after = 0;
        transfer.Transfer(after, "after");
        m_After = after;
    }
    int32_t m_After = 0;
};
}

TEST_F(ResourceImageFile, ArrayInTheActiveImagePointsAtTheImageMemory)
{
    // count 4, offset 40 (float 10 onwards), then an int that must be read normally.
    ImageFileReader reader(m_Path, false, kResourceImage, Bytes({ 4, 0, 0, 0, 40, 0, 0, 0, 9, 0, 0, 0 }));
    ASSERT_EQ(reader.image.GetSize(), 256u);
    StreamedBinaryRead<false>& read = reader.read;
    // Declared after the reader because its array will point into the image's memory, so the image
    // has to outlive it.
    ImageArray value;
    read.Transfer(value, "Base");
    EXPECT_EQ(read.GetCache().End(), reader.bytes.size());
    ASSERT_EQ(value.m_Samples.size(), 4u);
    // Offset 40 is aligned for floats, so the array borrows the image's memory through
    // assign_external and copies nothing. Its last element is float 10 + 3 = 13.
    EXPECT_FALSE(value.m_Samples.owns_data());
    EXPECT_EQ(reinterpret_cast<uint8_t*>(value.m_Samples.data()), reader.image.GetData() + 40);
    EXPECT_EQ(value.m_Samples[3], 13.0f);
    EXPECT_EQ(value.m_After, 9);
    EXPECT_FALSE(read.GetCache().HasActiveResourceImage());
}

TEST_F(ResourceImageFile, ArrayRangeOutsideTheImageIsRefused)
{
    // 61 floats from byte 16 would end at 260 > 256.
    ImageFileReader reader(m_Path, false, kResourceImage, Bytes({ 61, 0, 0, 0, 16, 0, 0, 0, 9, 0, 0, 0 }));
    ImageArray value;
    LogCapture log;
    // The count and offset are consumed and the image is deselected before the refused range is
    // acted on, so the following 9 is still read from its proper place.
    reader.read.Transfer(value, "Base");
    EXPECT_EQ(log.Count("is corrupted"), 1);
    EXPECT_TRUE(value.m_Samples.empty());
    EXPECT_EQ(value.m_After, 9);
}

// A streamed image keeps no data in memory, so the caller receives the path, offset and size to
// load from later. The stream holds the size before the offset.
TEST_F(ResourceImageFile, StreamingInfoIsReadOnlyWithAnActiveImage)
{
    ImageFileReader reader(m_Path, true, kStreamingResourceImage, Bytes({ 100, 0, 0, 0, 28, 0, 0, 0 }));
    EXPECT_EQ(reader.image.GetData(), nullptr);
    StreamedBinaryRead<false>& read = reader.read;

    StreamingInfo info;
    // Without an active image nothing is consumed, so the caller can carry on from the same
    // position with another layout.
    EXPECT_FALSE(read.ReadStreamingInfo(info));
    EXPECT_EQ(read.GetCache().GetPosition(), 0u);
    read.GetCache().SetActiveResourceImage(kStreamingResourceImage);
    EXPECT_TRUE(read.ReadStreamingInfo(info));
    EXPECT_EQ(info.size, 100u);
    EXPECT_EQ(info.offset, 28u);
    EXPECT_EQ(std::string(info.path.c_str()), m_Path);
    EXPECT_FALSE(read.GetCache().HasActiveResourceImage());
}

// Stored data is taken to match the running class, so the queries for older versions answer false
// even after SetVersion(3), and conversion code in a Transfer function is not entered.
TEST(StreamedBinary, VersionQueriesAnswerAsForCurrentData)
{
    StreamedBinaryRead<false> read;
    read.SetVersion(3);
    EXPECT_FALSE(read.IsOldVersion(1));
    EXPECT_FALSE(read.IsVersionSmallerOrEqual(2));
    EXPECT_TRUE(read.IsCurrentVersion());
    EXPECT_TRUE(read.IsReading());
    EXPECT_FALSE(read.IsWriting());
    StreamedBinaryWrite<true> write;
    EXPECT_TRUE(write.IsWriting());
    EXPECT_TRUE(write.ConvertEndianess());
}

namespace
{
// Small when stored, large in memory: counts are bounded by its stored size, not by one byte.
struct LargeInMemory
{
    DECLARE_SERIALIZE(LargeInMemory)
    int m_Id = 0;
    KorvaStr m_Name;
    TextureReference m_Texture;
    // Not transferred, so it adds 4096 bytes to each element in memory and none to its stored
    // size.
    char m_Cache[4096] = {};

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Id);
        TRANSFER(m_Name);
        TRANSFER(m_Texture);
    }
};
}

// The minimum must not exceed what a real element can take, or valid data would be refused.
// Containers therefore count as their four-byte length alone: the pair needs 4 + 4 = 8, and
// TypelessBlock its count and m_After, also 8.
TEST(StreamedBinary, MinimumStoredSizeCountsEmptyContainersAndNoPadding)
{
    EXPECT_EQ(MinimumStoredElementSize<double>(), 8u);
    EXPECT_EQ(MinimumStoredElementSize<KorvaStr>(), 4u);
    EXPECT_EQ(MinimumStoredElementSize<LargeInMemory>(), 4u + 4u + 8u);
    EXPECT_EQ((MinimumStoredElementSize<std::pair<int, std::vector<int> > >()), 8u);
    EXPECT_EQ(MinimumStoredElementSize<AllBasicTypes>(), 44u);
    EXPECT_EQ(MinimumStoredElementSize<TypelessBlock>(), 8u);
}

TEST(StreamedBinary, CountOfLargeElementsIsBoundedByTheirStoredSize)
{
    // 64 bytes after the count hold at most four elements of 16 stored bytes.
    for (int32_t count : { 4, 5 })
    {
        SCOPED_TRACE(count);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // Zeros decode as valid elements: an ID of 0, an empty name and an empty reference. The
        // outcome then depends on the count alone: 4 * 16 = 64 bytes fit, while 5 * 16 = 80 do
        // not.
        bytes.resize_initialized(4 + 64, 0);
        memcpy(bytes.data(), &count, 4);
        Single<std::vector<LargeInMemory> > read;
        LogCapture log;
        const bool succeeded = ReadFromBytes<false>(read, bytes);
        EXPECT_EQ(log.Count("Stored count out of bounds"), count == 5 ? 1 : 0);
        EXPECT_EQ(read.m_Value.size(), count == 5 ? 0u : 4u);
        EXPECT_EQ(succeeded, count == 4);
    }
}
