/*
 * Checks how type trees are read, compared, numbered, copied and printed, using small trees built
 * by hand. StoredTree writes the stored bytes itself and passes them to ReadTypeTree, so the
 * expected node layouts are spelled out here independently of the writer. MakeNode makes single
 * nodes in memory, and AppendTypeTree joins them and keeps their indices and sizes current. Table
 * rows run under SCOPED_TRACE, so a failure names its row.
 */
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using namespace SerializeTest;

namespace
{
// Builds stored type-tree nodes byte by byte, in either byte order.
class StoredTree
{
public:
    explicit StoredTree(bool bigEndian = false) : m_BigEndian(bigEndian) {}

    StoredTree& String(const char* text)
    {
        // The + 1 stores the terminating zero too, which is what ends a stored string, as no
        // length is written: "int" takes four bytes.
        m_Bytes.insert(m_Bytes.end(), text, text + strlen(text) + 1);
        return *this;
    }
    StoredTree& Int(int32_t value)
    {
        uint8_t bytes[4];
        // Byte i counts from the low end, so 0x5EEDC0DE is stored as DE C0 ED 5E, or as 5E ED C0
        // DE in big-endian order. The shift works on an unsigned value to be well defined for -1.
        for (int i = 0; i < 4; ++i)
            bytes[m_BigEndian ? 3 - i : i] = (uint8_t)((uint32_t)value >> (8 * i));
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + 4);
        return *this;
    }
    // A node of format versions 4 to 9.
    StoredTree& Node(const char* type, const char* name, int32_t byteSize, int32_t index, int32_t metaFlags, int32_t childCount)
    {
        // Type comes before name here, while MakeNode takes the name first. The fixed 0 and 1 are
        // the is-array flag and the version. childCount is written unchecked, and the caller must
        // add the children right after their parent, depth first.
        return String(type).String(name).Int(byteSize).Int(index).Int(0).Int(1).Int(metaFlags).Int(childCount);
    }

    bool Read(TypeTree& tree, int version, size_t* consumed = nullptr) const
    {
        const uint8_t* cursor = m_Bytes.data();
        const bool result = ReadTypeTree(tree, cursor, m_Bytes.data() + m_Bytes.size(), version, m_BigEndian);
        // Set after a failed read too; it then tells how far the cursor got.
        if (consumed != nullptr)
            *consumed = (size_t)(cursor - m_Bytes.data());
        return result;
    }

    std::vector<uint8_t> m_Bytes;
    // Used both for writing integers and as Read's swapEndian, so the two agree.
    bool m_BigEndian;
};

TypeTree MakeNode(const char* name, const char* type, int32_t byteSize, int32_t metaFlags = 0)
{
    // The node has no father and index -1 until it is appended to a tree.
    TypeTree node(name, type, byteSize);
    node.m_MetaFlag = metaFlags;
    return node;
}

// Base { int m_A; float m_B; }, numbered in pre-order.
TypeTree MakeSmallTree()
{
    // Appending recomputes the size as 4 + 4 = 8 and numbers the nodes 0, 1 and 2.
    TypeTree root = MakeNode("Base", "Thing", 8);
    AppendTypeTree(root, MakeNode("m_A", "int", 4));
    AppendTypeTree(root, MakeNode("m_B", "float", 4));
    return root;
}
}

TEST(TypeTree, OldBetaIntegerNamesReadAsTheCurrentNames)
{
    // Type names take part in the comparison, so without the renaming on read this tree would not
    // match the generated one.
    StoredTree stored;
    stored.Node("Thing", "Base", 8, 0, 0, 2).Node("SInt32", "m_A", 4, 1, 0, 0).Node("UInt32", "m_B", 4, 2, 0, 0);
    TypeTree read;
    ASSERT_TRUE(stored.Read(read, 9));
    EXPECT_EQ(std::string(read.m_Children.front().m_Type.c_str()), "int");
    EXPECT_EQ(std::string(read.m_Children.back().m_Type.c_str()), "unsigned int");

    TypeTree generated = MakeNode("Base", "Thing", 8);
    AppendTypeTree(generated, MakeNode("m_A", "int", 4));
    AppendTypeTree(generated, MakeNode("m_B", "unsigned int", 4));
    EXPECT_TRUE(IsStreamedBinaryCompatbile(read, generated));
}

TEST(TypeTree, CompatibilityComparesLayoutButNotOtherFlagsOrIndices)
{
    const TypeTree reference = MakeSmallTree();
    // The prefix row catches a name comparison that stops at the shorter length. The extra child
    // is pushed directly, without recalculation, so the root's size stays 8 and only the child
    // count gives the difference away.
    const struct
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(TypeTree&);
        bool compatible;
        bool compatibleWithIndices;
    } cases[] = {
        { "identical", [](TypeTree&) {}, true, true },
        { "meta flag 0x0001 differs", [](TypeTree& t) { t.m_Children.front().m_MetaFlag |= kMetaHiddenField; }, true, true },
        { "is-array differs", [](TypeTree& t) { t.m_Children.front().m_IsArray = 1; }, true, true },
        { "meta flag 0x4000 differs", [](TypeTree& t) { t.m_Children.front().m_MetaFlag |= kMetaAlignAfter; }, false, false },
        { "one child's index differs", [](TypeTree& t) { t.m_Children.back().m_Index = 7; }, true, false },
        { "field name differs", [](TypeTree& t) { t.m_Children.back().m_Name = "m_C"; }, false, false },
        { "name is a prefix", [](TypeTree& t) { t.m_Children.back().m_Name = "m_"; }, false, false },
        { "type differs", [](TypeTree& t) { t.m_Children.back().m_Type = "int"; }, false, false },
        { "byte size differs", [](TypeTree& t) { t.m_ByteSize = 12; }, false, false },
        { "version differs", [](TypeTree& t) { t.m_Children.front().m_Version = 2; }, false, false },
        { "extra child", [](TypeTree& t) { t.m_Children.push_back(MakeNode("m_C", "int", 4)); }, false, false },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Each row changes a fresh copy, so the changes do not add up.
        TypeTree changed = reference;
        row.change(changed);
        EXPECT_EQ(IsStreamedBinaryCompatbile(reference, changed), row.compatible);
        EXPECT_EQ(IsStreamedBinaryCompatbileAndIndices(reference, changed), row.compatibleWithIndices);
    }
}

TEST(TypeTree, OlderFormatVersionsUseTheirOwnNodeLayouts)
{
    // Version 3: no index and no meta flags.
    StoredTree version3;
    // The integers are byte size 4, is-array 0, version 2 and child count 0.
    version3.String("int").String("m_A").Int(4).Int(0).Int(2).Int(0);
    TypeTree read3;
    size_t consumed = 0;
    ASSERT_TRUE(version3.Read(read3, 3, &consumed));
    // A read with the wrong layout could still succeed, so the consumed length is checked as well.
    EXPECT_EQ(consumed, version3.m_Bytes.size());
    // With nothing stored for them, index and meta flags keep the values of a new node.
    EXPECT_EQ(read3.m_Index, -1);
    EXPECT_EQ(read3.m_MetaFlag, 0);
    EXPECT_EQ(read3.m_Version, 2);

    // Version 2: four bytes skipped after the byte size.
    StoredTree version2(true);
    // After the skipped word come index 6, is-array 0, version 1, the meta flag and child count 0.
    // If the word were not skipped, it would turn up as the index.
    version2.String("float").String("m_B").Int(4).Int(0x5EEDC0DE).Int(6).Int(0).Int(1).Int(kMetaAlignAfter).Int(0);
    TypeTree read2;
    ASSERT_TRUE(version2.Read(read2, 2, &consumed));
    EXPECT_EQ(consumed, version2.m_Bytes.size());
    EXPECT_EQ(read2.m_ByteSize, 4);
    EXPECT_EQ(read2.m_Index, 6);
    EXPECT_EQ(read2.m_MetaFlag, kMetaAlignAfter);

    TypeTree unknown;
    LogCapture log;
    // The bytes are a good version 3 node, so the refusal is due to the version number 10 alone.
    EXPECT_FALSE(version3.Read(unknown, 10));
}

namespace
{
StoredTree MakeChain(int levels)
{
    StoredTree stored;
    // Every level but the last announces one child, so nodes written one after another nest: three
    // levels store the counts 1, 1, 0.
    for (int level = 0; level < levels; ++level)
        stored.Node("Level", "child", -1, level, 0, level + 1 < levels ? 1 : 0);
    return stored;
}

// children nodes are really written while storedCount is what the header claims; they differ to
// imitate a damaged header.
StoredTree MakeWide(int32_t children, int32_t storedCount)
{
    StoredTree stored;
    stored.Node("Wide", "Base", -1, 0, 0, storedCount);
    for (int32_t i = 0; i < children; ++i)
        stored.Node("int", "x", 4, i + 1, 0, 0);
    return stored;
}
}

TEST(TypeTree, DepthAndChildCountLimitsGuardAgainstCorruptHeaders)
{
    const struct
    {
        const char* name;
        StoredTree stored;
        bool reads;
    } cases[] = {
        { "50 levels", MakeChain(50), true },
        { "51 levels", MakeChain(51), false },
        { "5000 children", MakeWide(5000, 5000), true },
        { "5001 children", MakeWide(5001, 5001), false },
        { "negative child count", MakeWide(0, -1), false },
        { "child count beyond the data", MakeWide(2, 3), false },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        TypeTree tree;
        LogCapture log;
        // Running out of data is an ordinary failed read without this message; only the depth and
        // child count limits report an invalid header.
        const bool limitHit = !row.reads && std::string(row.name) != "child count beyond the data";
        EXPECT_EQ(row.stored.Read(tree, 9), row.reads);
        // The failure passes up through all the open levels, yet the message must appear just
        // once.
        EXPECT_EQ(log.Count("Fatal error while reading file. Header is invalid!"), limitHit ? 1 : 0);
    }
    // The depth belongs to one read: a failed read does not leave the next one deeper.
    TypeTree again;
    EXPECT_TRUE(MakeChain(50).Read(again, 9));
}

TEST(TypeTree, EveryTruncationOfAStoredTreeFails)
{
    StoredTree stored;
    stored.Node("Thing", "Base", 8, 0, 0, 2).Node("int", "m_A", 4, 1, 0, 0).Node("float", "m_B", 4, 2, 0, 0);
    // The cuts fall inside strings, inside integers and between nodes. At length 35 the root is
    // complete, but its child count of 2 asks for nodes beyond the end.
    for (size_t length = 0; length < stored.m_Bytes.size(); ++length)
    {
        SCOPED_TRACE(length);
        TypeTree tree;
        const uint8_t* cursor = stored.m_Bytes.data();
        EXPECT_FALSE(ReadTypeTree(tree, cursor, stored.m_Bytes.data() + length, 9, false));
        // The vector still holds bytes after the shortened end, so reading too far would not
        // crash; the cursor position reveals it.
        EXPECT_LE(cursor, stored.m_Bytes.data() + length);
    }
    TypeTree tree;
    EXPECT_TRUE(stored.Read(tree, 9));
    EXPECT_EQ(&tree, tree.m_Children.front().m_Father);
}

TEST(TypeTree, VersionedTreeReadsItsFormatVersionFirst)
{
    TypeTree empty;
    const uint8_t* nothing = nullptr;
    // Starts out filled, so that the checks below show the failed read emptied it.
    TypeTree tree = MakeSmallTree();
    EXPECT_FALSE(ReadVersionedTypeTreeFromVector(tree, nothing, nothing, false));
    EXPECT_TRUE(tree.m_Children.empty());
    EXPECT_EQ(tree.m_ByteSize, -1);
    EXPECT_EQ(tree.m_Name.size(), 0u);

    StoredTree stored;
    // The leading 3 is the format version, and the rest is a node in that version's layout, hence
    // the index of -1 below.
    stored.Int(3).String("int").String("m_A").Int(4).Int(0).Int(1).Int(0);
    const uint8_t* cursor = stored.m_Bytes.data();
    EXPECT_TRUE(ReadVersionedTypeTreeFromVector(tree, cursor, stored.m_Bytes.data() + stored.m_Bytes.size(), false));
    EXPECT_EQ(std::string(tree.m_Name.c_str()), "m_A");
    EXPECT_EQ(tree.m_Index, -1);
}

TEST(TypeTree, RecalculateRenumbersInPreOrderAndSumsFixedSizes)
{
    const struct
    {
        const char* name;
        // A size of -1 must spread to the parent and not be added: { 4, 4, -1 } would otherwise
        // give 7. An array node is variable even when its children are fixed.
        std::vector<int32_t> childSizes;
        bool isArray;
        int32_t expectedSize;
    } cases[] = {
        { "sizes add up", { 4, 4, 1 }, false, 9 },
        { "one variable child", { 4, 4, -1 }, false, -1 },
        { "variable child first", { -1, 4 }, false, -1 },
        { "array node", { 4, 4 }, true, -1 },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        TypeTree root = MakeNode("Base", "Thing", 0);
        root.m_IsArray = row.isArray;
        // Pushed directly, the children have no index or father yet, so the checks below see only
        // what the recalculation sets.
        for (int32_t size : row.childSizes)
            root.m_Children.push_back(MakeNode("x", "int", size));
        int counter = 0;
        RecalculateTypeTreeByteSize(root, counter);
        EXPECT_EQ(root.m_ByteSize, row.expectedSize);
        // The counter ends one past the last index given: three children and the root leave it at
        // 4.
        EXPECT_EQ(counter, (int)row.childSizes.size() + 1);
        int expectedIndex = 1;
        for (const TypeTree& child : root.m_Children)
        {
            EXPECT_EQ(child.m_Index, expectedIndex++);
            EXPECT_EQ(child.m_Father, &root);
        }
    }
}

TEST(TypeTree, AppendAndRemoveKeepSizesAndIndicesCurrent)
{
    TypeTree root = MakeSmallTree();
    TypeTree nested = MakeNode("m_Nested", "Pair", 0);
    AppendTypeTree(nested, MakeNode("first", "int", 4));
    AppendTypeTree(nested, MakeNode("second", "int", 4));
    AppendTypeTree(root, nested);
    // The old 8 bytes plus the nested pair's 8. Pre-order gives m_Nested index 3 and its children
    // 4 and 5, replacing the numbers they had in their own tree.
    EXPECT_EQ(root.m_ByteSize, 16);
    EXPECT_EQ(root.m_Children.back().m_Children.back().m_Index, 5);

    // Appending the node's own children doubles them.
    AppendTypeTree(root, root.m_Children.begin(), root.m_Children.end());
    EXPECT_EQ(root.m_Children.size(), 6u);
    EXPECT_EQ(root.m_ByteSize, 32);

    RemoveFromTypeTree(root, std::next(root.m_Children.begin()), root.m_Children.end());
    EXPECT_EQ(root.m_Children.size(), 1u);
    EXPECT_EQ(root.m_ByteSize, 4);
    EXPECT_EQ(root.m_Children.front().m_Index, 1);
}

TEST(TypeTree, CopiesAreDeepAndRewireFathers)
{
    TypeTree owner = MakeNode("Owner", "Owner", -1);
    owner.m_Children.push_back(MakeSmallTree());
    TypeTree& source = owner.m_Children.back();
    // Set by hand, since push_back copied a root that had no father.
    source.m_Father = &owner;
    source.m_ByteOffset = 12;

    TypeTree constructed(source);
    EXPECT_EQ(constructed.m_Father, &owner);
    EXPECT_EQ(constructed.m_ByteOffset, 12);
    EXPECT_EQ(constructed.m_Children.front().m_Father, &constructed);

    TypeTree assigned = MakeNode("Other", "Other", 0);
    // Differs from the source's 12 to show which offset survives the assignment.
    assigned.m_ByteOffset = 3;
    assigned = source;
    EXPECT_EQ(assigned.m_Father, nullptr);
    EXPECT_EQ(assigned.m_ByteOffset, 3);
    EXPECT_EQ(std::string(assigned.m_Name.c_str()), "Base");
    EXPECT_EQ(assigned.m_Children.back().m_Father, &assigned);
    EXPECT_TRUE(IsStreamedBinaryCompatbileAndIndices(assigned, source));

    source.m_Children.front().m_Name = "changed";
    EXPECT_EQ(std::string(assigned.m_Children.front().m_Name.c_str()), "m_A");

    // Assigning a node's own child to it.
    TypeTree parent = MakeNode("P", "P", -1);
    parent.m_Children.push_back(MakeSmallTree());
    // The source lives in the list being replaced, so clearing the children before copying would
    // destroy it.
    parent = parent.m_Children.front();
    EXPECT_EQ(std::string(parent.m_Name.c_str()), "Base");
    EXPECT_EQ(parent.m_Children.size(), 2u);
}

TEST(TypeTree, DebugPrintAndPathsForMessages)
{
    TypeTree root = MakeSmallTree();
    root.m_Children.back().m_IsArray = 1;
    root.m_Children.back().m_MetaFlag = kMetaAlignAfter;
    std::string printed;
    root.DebugPrint(printed);
    // 16384 is kMetaAlignAfter, 0x4000, in decimal.
    EXPECT_EQ(printed, "Base Type:Thing ByteSize:8 MetaFlag:0\n"
                       "\tm_A Type:int ByteSize:4 MetaFlag:0\n"
                       "\tm_B Type:float ByteSize:4 MetaFlag:16384 IsArray\n");
    std::string path;
    // The path is found by climbing m_Father, so it depends on the children pointing at this root
    // after MakeSmallTree returned it.
    GetTypePath(&root.m_Children.back(), path);
    EXPECT_EQ(path, "Base (Thing).m_B (float)");
}

TEST(TypeTree, ContainerElementAndArraySize)
{
    TypeTree vector = MakeNode("m_Values", "vector", -1);
    TypeTree array = MakeNode("Array", "Array", -1);
    // Set before the children are appended, so that the recalculation keeps the size at -1 and
    // does not make it 8.
    array.m_IsArray = 1;
    AppendTypeTree(array, MakeNode("size", "int", 4));
    AppendTypeTree(array, MakeNode("data", "float", 4));
    AppendTypeTree(vector, array);
    EXPECT_EQ(std::string(GetElementTypeFromContainer(vector).m_Name.c_str()), "data");
    // The count comes from the data and not from the tree; here the data is nothing but that
    // count.
    const int32_t storedSize = 17;
    EXPECT_EQ(GetContainerArraySize(vector, &storedSize), 17);
}
