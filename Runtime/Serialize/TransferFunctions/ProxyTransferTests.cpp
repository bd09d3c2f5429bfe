/*
 * Checks the type trees that ProxyTransfer builds from small sample structs. GenerateTree opens
 * the root by hand, lets the struct's Transfer visit its fields and closes the root; the tests
 * then compare the result with a nested ExpectedNode literal or look at single node fields. Two
 * tests also write a tree to bytes in both byte orders and read it back. Node indexes follow the
 * order in which Transfer visits the fields, so reordering a sample struct's TRANSFER lines
 * changes the expected trees.
 */
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
using ObjectTransferTest::ExpectedNode;

// A generated tree is a root: every node below names its father.
void ExpectGeneratedTree(const TypeTree& tree, const ExpectedNode& expected)
{
    EXPECT_EQ(tree.m_Father, nullptr);
    ObjectTransferTest::ExpectTree(tree, expected);
}

// The nodes' m_DirectPtr values point into the object, so it must outlive any use of them. A
// struct without its own GetTypeString needs className, or the root's type name would be null;
// where both exist, GetTypeString wins.
template<class T>
TypeTree GenerateTree(T& object, int32_t flags = 0, const char* className = nullptr)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, flags, &object, (int)sizeof(T));
    const char* typeName = className;
    if constexpr (HasSerializeTypeString<T>)
        typeName = T::GetTypeString();
    // Null data leaves the root without a byte offset, although the proxy knows the object's
    // address for the fields below.
    proxy.BeginTransfer("Base", typeName, nullptr, kNoTransferFlags);
    object.Transfer(proxy);
    proxy.EndTransfer();
    return tree;
}

// A known byte size is not enough: sizes leave padding out, so a node that is aligned after, or
// holds such a node, can take a varying number of bytes in the stream.
bool IsFixedSize(const TypeTree& node)
{
    return node.m_ByteSize != -1 && (node.m_MetaFlag & (kMetaAlignAfter | kMetaChildAligned)) == 0;
}

struct IntAndFloat
{
    DECLARE_SERIALIZE(IntAndFloat)
    int m_Int = 0;
    float m_Float = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Int);
        TRANSFER(m_Float);
    }
};

struct BoolAlignInt
{
    DECLARE_SERIALIZE(BoolAlignInt)
    bool m_Flag = false;
    int m_Value = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Flag);
        // Align marks the field visited last, so it has to stand between the two: m_Flag gets the
        // mark and m_Value does not.
        transfer.Align();
        TRANSFER(m_Value);
    }
};

struct Holder
{
    DECLARE_SERIALIZE(Holder)
    IntAndFloat m_Plain;
    BoolAlignInt m_Aligned;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Plain);
        TRANSFER(m_Aligned);
    }
};

// Holds one 4-byte ID in memory, but TransferPPtr visits two ints, m_FileID and m_PathID, so its
// node has 8 bytes.
struct GameObjectReference
{
    static const char* GetTypeString() { return "PPtr<GameObject>"; }
    int32_t m_InstanceID = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferPPtr(m_InstanceID, transfer); }
};

struct BehaviourLike
{
    GameObjectReference m_GameObject;
    unsigned char m_Enabled = 1;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The flags are raw numbers so that the test can follow them down: both ints inside the
        // reference must show 0x10041 as well.
        transfer.Transfer(m_GameObject, "m_GameObject", (TransferMetaFlags)0x10041);
        transfer.Transfer(m_Enabled, "m_Enabled", (TransferMetaFlags)0x101);
        transfer.Align();
    }
};

// The type string is the macro's argument, Vector3f, not the struct's name. The macro also gives
// the type kMetaCompactValue, which x, y and z inherit.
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
};

// Brings the variable-length shapes together in one tree: a string, a vector of structs, a map and
// a typeless block.
struct Shapes
{
    DECLARE_SERIALIZE(Shapes)
    KorvaStr m_Name;
    std::vector<Vector3Value> m_Points;
    std::map<int, float> m_Weights;
    uint32_t m_ImageSize = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Applies to the node open at this moment, here the root. Called after a field has ended
        // it would still mean the root, never that field.
        transfer.SetVersion(3);
        transfer.Transfer(m_Name, "m_Name", kMetaHiddenField);
        TRANSFER(m_Points);
        TRANSFER(m_Weights);
        transfer.TransferTypeless(&m_ImageSize, "image data", kMetaHiddenField);
        // Adds no node: TransferTypeless has already described both the count and the bytes.
        transfer.TransferTypelessData(m_ImageSize, nullptr);
    }
};

// Short names for the expected trees; as plain ints they combine with | without a cast.
const int kHidden = kMetaHiddenField;
const int kAligned = kMetaAlignAfter;
const int kChildAligned = kMetaChildAligned;
}

TEST(ProxyTransfer, StructOfIntAndFloatIsFixedSize)
{
    IntAndFloat value;
    TypeTree tree = GenerateTree(value);
    // The values of an ExpectedNode run: name, type, byte size, index, meta flags, array mark,
    // version, children. The root's 8 is the sum 4 + 4.
    ExpectGeneratedTree(tree, { "Base", "IntAndFloat", 8, 0, 0, false, 1, {
        { "m_Int", "int", 4, 1, 0, false, 1, {} },
        { "m_Float", "float", 4, 2, 0, false, 1, {} } } });
    EXPECT_TRUE(IsFixedSize(tree));
}

TEST(ProxyTransfer, AlignMarksTheLastFieldAndEveryNodeAbove)
{
    Holder value;
    TypeTree tree = GenerateTree(value);
    // BoolAlignInt counts 1 + 4 = 5 bytes without the padding after the bool, and Holder 8 + 5 =
    // 13. EndTransfer carries the child-aligned mark from m_Aligned up to the root, while its
    // sibling m_Plain stays unmarked.
    ExpectGeneratedTree(tree, { "Base", "Holder", 13, 0, kChildAligned, false, 1, {
        { "m_Plain", "IntAndFloat", 8, 1, 0, false, 1, {
            { "m_Int", "int", 4, 2, 0, false, 1, {} },
            { "m_Float", "float", 4, 3, 0, false, 1, {} } } },
        { "m_Aligned", "BoolAlignInt", 5, 4, kChildAligned, false, 1, {
            { "m_Flag", "bool", 1, 5, kAligned, false, 1, {} },
            { "m_Value", "int", 4, 6, 0, false, 1, {} } } } } });
    EXPECT_TRUE(IsFixedSize(tree.m_Children.front()));
    // Its size is known, 5, so it is the child-aligned mark alone that makes this false.
    EXPECT_FALSE(IsFixedSize(tree.m_Children.back()));
}

TEST(ProxyTransfer, BehaviourTreeMatchesItsStoredLayout)
{
    BehaviourLike behaviour;
    TypeTree tree = GenerateTree(behaviour, 0, "Behaviour");
    // 8 bytes of reference and 1 of m_Enabled make 9. The closing Align adds its mark to
    // m_Enabled's own 0x101 and marks the root as holding an aligned child.
    ExpectGeneratedTree(tree, { "Base", "Behaviour", 9, 0, kChildAligned, false, 1, {
        { "m_GameObject", "PPtr<GameObject>", 8, 1, 0x10041, false, 1, {
            { "m_FileID", "int", 4, 2, 0x10041, false, 1, {} },
            { "m_PathID", "int", 4, 3, 0x10041, false, 1, {} } } },
        { "m_Enabled", "UInt8", 1, 4, 0x101 | kAligned, false, 1, {} } } });
}

TEST(ProxyTransfer, ContainerStringMapAndTypelessShapes)
{
    Shapes value;
    TypeTree tree = GenerateTree(value);
    const int compact = kMetaCompactValue;
    // The string aligns after its inner Array, so that node has the mark and m_Name only the
    // child-aligned one; the typeless block has the mark on its own node. The vector and map here
    // align nothing. Element sizes are still summed, 3 * 4 = 12 for the point and 4 + 4 = 8 for
    // the pair, but each Array node is -1 and passes that up to the root.
    ExpectGeneratedTree(tree, { "Base", "Shapes", -1, 0, kChildAligned, false, 3, {
        { "m_Name", "string", -1, 1, kHidden | kChildAligned, false, 1, {
            { "Array", "Array", -1, 2, kHidden | kAligned, true, 1, {
                { "size", "int", 4, 3, kHidden, false, 1, {} },
                { "data", "char", 1, 4, kHidden, false, 1, {} } } } } },
        { "m_Points", "vector", -1, 5, 0, false, 1, {
            { "Array", "Array", -1, 6, 0, true, 1, {
                { "size", "int", 4, 7, 0, false, 1, {} },
                { "data", "Vector3f", 12, 8, compact, false, 1, {
                    { "x", "float", 4, 9, compact, false, 1, {} },
                    { "y", "float", 4, 10, compact, false, 1, {} },
                    { "z", "float", 4, 11, compact, false, 1, {} } } } } } } },
        { "m_Weights", "map", -1, 12, 0, false, 1, {
            { "Array", "Array", -1, 13, 0, true, 1, {
                { "size", "int", 4, 14, 0, false, 1, {} },
                { "data", "pair", 8, 15, 0, false, 1, {
                    { "first", "int", 4, 16, 0, false, 1, {} },
                    { "second", "float", 4, 17, 0, false, 1, {} } } } } } } },
        { "image data", "TypelessData", -1, 18, kHidden | kAligned, true, 1, {
            { "size", "int", 4, 19, kHidden, false, 1, {} },
            { "data", "UInt8", 1, 20, kHidden, false, 1, {} } } } } });
    EXPECT_EQ(tree.m_Version, 3);
    // SetVersion on the root must not spread to the fields, which keep version 1.
    EXPECT_EQ(tree.m_Children.front().m_Version, 1);
}

TEST(ProxyTransfer, ByteOffsetsLieInsideTheObjectOnly)
{
    Holder value;
    TypeTree tree = GenerateTree(value);
    const TypeTree& plain = tree.m_Children.front();
    const TypeTree& aligned = tree.m_Children.back();
    EXPECT_EQ(tree.m_ByteOffset, -1);
    EXPECT_EQ(plain.m_ByteOffset, (int)offsetof(Holder, m_Plain));
    // Offsets count from the outermost object, not from the enclosing struct, so those of the two
    // levels add up.
    EXPECT_EQ(plain.m_Children.back().m_ByteOffset, (int)(offsetof(Holder, m_Plain) + offsetof(IntAndFloat, m_Float)));
    EXPECT_EQ(aligned.m_Children.back().m_ByteOffset, (int)(offsetof(Holder, m_Aligned) + offsetof(BoolAlignInt, m_Value)));
    EXPECT_EQ(aligned.m_Children.back().m_DirectPtr, &value.m_Aligned.m_Value);

    // An array element is visited through a temporary outside the object.
    Shapes shapes;
    TypeTree shapesTree = GenerateTree(shapes);
    // m_Points is the second field that Shapes visits, after m_Name.
    const TypeTree& points = *std::next(shapesTree.m_Children.begin());
    EXPECT_EQ(points.m_ByteOffset, (int)(reinterpret_cast<char*>(&shapes.m_Points) - reinterpret_cast<char*>(&shapes)));
    EXPECT_EQ(points.m_Children.front().m_Children.back().m_ByteOffset, -1);
}

namespace
{
struct WithUnindexed
{
    DECLARE_SERIALIZE(WithUnindexed)
    int m_First = 0;
    int m_Hidden = 0;
    int m_Last = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_First);
        transfer.Transfer(m_Hidden, "m_Hidden", kMetaUnindexedField);
        TRANSFER(m_Last);
    }
};
}

// The root takes 0 and m_First 1. By default m_Hidden takes 2 and m_Last 3; with the flag m_Hidden
// gets -1 and m_Last moves up to 2.
TEST(ProxyTransfer, UnindexedFieldsTakeNoIndexOnlyWhenAsked)
{
    const struct
    {
        const char* name;
        int32_t flags;
        int hiddenIndex;
        int lastIndex;
    } cases[] = {
        { "indexed by default", 0, 2, 3 },
        { "skipped with kTransferSkipUnindexed", kTransferSkipUnindexed, -1, 2 },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        WithUnindexed value;
        TypeTree tree = GenerateTree(value, row.flags);
        EXPECT_EQ(std::next(tree.m_Children.begin())->m_Index, row.hiddenIndex);
        EXPECT_EQ(tree.m_Children.back().m_Index, row.lastIndex);
    }
}

// This layout carries no version of its own, so the reader is told 9 by its caller.
TEST(ProxyTransfer, GeneratedTreeRoundTripsThroughTheStoredLayout)
{
    Shapes value;
    TypeTree tree = GenerateTree(value);
    for (bool swap : { false, true })
    {
        SCOPED_TRACE(swap ? "big-endian" : "little-endian");
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteTypeTree(tree, bytes, swap);
        const uint8_t* cursor = bytes.data();
        TypeTree read;
        ASSERT_TRUE(ReadTypeTree(read, cursor, bytes.data() + bytes.size(), 9, swap));
        // The reader has to stop exactly at the end; a cursor short of it or past it would
        // misplace whatever follows the tree in a larger stream.
        EXPECT_EQ(cursor, bytes.data() + bytes.size());
        EXPECT_TRUE(IsStreamedBinaryCompatbileAndIndices(read, tree));
        std::string printedRead, printedTree;
        read.DebugPrint(printedRead);
        tree.DebugPrint(printedTree);
        // Comparing the printed text covers what DebugPrint shows of each node, beyond the
        // compatibility check above.
        EXPECT_EQ(printedRead, printedTree);
    }
}

TEST(ProxyTransfer, GeneratedTreeRoundTripsThroughTheVersionedLayout)
{
    BehaviourLike behaviour;
    TypeTree tree = GenerateTree(behaviour, 0, "Behaviour");
    for (bool swap : { false, true })
    {
        SCOPED_TRACE(swap ? "big-endian" : "little-endian");
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // The version goes in front in the stream's byte order. On a little-endian machine
        // 0x09000000 is stored as 00 00 00 09, which the swapping reader turns back into 9.
        const int32_t version = swap ? 0x09000000 : 9;
        bytes.resize_uninitialized(4);
        memcpy(bytes.data(), &version, 4);
        // Appends after the four version bytes, which must therefore be in place first.
        WriteTypeTree(tree, bytes, swap);
        // Taken only after writing, because growing the array can move its storage.
        const uint8_t* cursor = bytes.data();
        TypeTree read;
        ASSERT_TRUE(ReadVersionedTypeTreeFromVector(read, cursor, bytes.data() + bytes.size(), swap));
        EXPECT_EQ(cursor, bytes.data() + bytes.size());
        EXPECT_TRUE(IsStreamedBinaryCompatbileAndIndices(read, tree));
        EXPECT_EQ(read.m_Children.back().m_MetaFlag, 0x101 | kAligned);
    }
}

namespace
{
// The field is an int, whose usual type string is "int"; the name passed in the call must replace
// it.
struct NamedAtRunTime
{
    DECLARE_SERIALIZE(NamedAtRunTime)
    int m_Reference = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferWithTypeString(m_Reference, "m_Reference", "SInt32", kMetaHiddenField); }
};
}

TEST(ProxyTransfer, TypeStringGivenExplicitlyNamesTheNode)
{
    NamedAtRunTime value;
    TypeTree tree = GenerateTree(value);
    // Only the name changes: the size is still the 4 bytes of the int. The hidden flag stays on
    // the field, since flags pass down from father to child and not up.
    ExpectGeneratedTree(tree, { "Base", "NamedAtRunTime", 4, 0, 0, false, 1, {
        { "m_Reference", "SInt32", 4, 1, kHidden, false, 1, {} } } });
}

namespace
{
// A set's keys are const in place, so the proxy has to describe them through a separate element of
// the key type.
struct WithSet
{
    DECLARE_SERIALIZE(WithSet)
    std::set<short> m_Ids;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_Ids); }
};
}

TEST(ProxyTransfer, SetIsASequenceOfItsKeys)
{
    WithSet value;
    TypeTree tree = GenerateTree(value);
    // A set has the same shape as a vector, with the key directly as "data" and no pair as in a
    // map. A short is named SInt16 and counts 2 bytes.
    ExpectGeneratedTree(tree, { "Base", "WithSet", -1, 0, 0, false, 1, {
        { "m_Ids", "set", -1, 1, 0, false, 1, {
            { "Array", "Array", -1, 2, 0, true, 1, {
                { "size", "int", 4, 3, 0, false, 1, {} },
                { "data", "SInt16", 2, 4, 0, false, 1, {} } } } } } } });
}
