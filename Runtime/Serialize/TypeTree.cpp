// TypeTree copying, its stored form in every format version, the streamed-binary compatibility
// test and the utilities that renumber and edit trees.
#include "Runtime/Serialize/TypeTree.h"

#include <cstring>

#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Deeper trees or more children than this are taken for a corrupt header.
const int kMaximumTypeTreeDepth = 50;
const int32_t kMaximumTypeTreeChildren = 5000;
const int kNewestTypeTreeFormat = 9;

bool ReadTypeTreeString(TypeTreeString& output, const uint8_t*& cursor, const uint8_t* end)
{
    const uint8_t* terminator = static_cast<const uint8_t*>(memchr(cursor, 0, (size_t)(end - cursor)));
    if (terminator == nullptr)
        return false;
    output.assign(reinterpret_cast<const char*>(cursor), (size_t)(terminator - cursor));
    cursor = terminator + 1;
    return true;
}

bool ReadTypeTreeInt(int32_t& value, const uint8_t*& cursor, const uint8_t* end, bool swapEndian)
{
    if (end - cursor < 4)
        return false;
    memcpy(&value, cursor, 4);
    if (swapEndian)
        SwapEndianBytes(value);
    cursor += 4;
    return true;
}

void WriteTypeTreeInt(int32_t value, dynamic_array<uint8_t>& output, bool swapEndian)
{
    if (swapEndian)
        SwapEndianBytes(value);
    const size_t at = output.size();
    output.resize_uninitialized(at + 4);
    memcpy(output.data() + at, &value, 4);
}

void WriteTypeTreeString(const TypeTreeString& value, dynamic_array<uint8_t>& output)
{
    const size_t at = output.size();
    output.resize_uninitialized(at + value.size() + 1);
    memcpy(output.data() + at, value.data(), value.size());
    output[at + value.size()] = 0;
}

// Integer type names of an older beta that wrote the sized names for int and unsigned int.
void DeprecatedConvertKorva43BetaIntegerTypeNames(TypeTreeString& type)
{
    if (type == "SInt32")
        type = "int";
    else if (type == "UInt32")
        type = "unsigned int";
}

bool ReadTypeTreeNode(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int version, bool swapEndian, int depth)
{
    if (!ReadTypeTreeString(tree.m_Type, cursor, end))
        return false;
    DeprecatedConvertKorva43BetaIntegerTypeNames(tree.m_Type);
    if (!ReadTypeTreeString(tree.m_Name, cursor, end))
        return false;
    if (!ReadTypeTreeInt(tree.m_ByteSize, cursor, end, swapEndian))
        return false;
    if (version == 2)
    {
        int32_t skipped;
        if (!ReadTypeTreeInt(skipped, cursor, end, swapEndian))
            return false;
    }
    if (version != 3 && !ReadTypeTreeInt(tree.m_Index, cursor, end, swapEndian))
        return false;
    if (!ReadTypeTreeInt(tree.m_IsArray, cursor, end, swapEndian))
        return false;
    if (!ReadTypeTreeInt(tree.m_Version, cursor, end, swapEndian))
        return false;
    if (version != 3 && !ReadTypeTreeInt(tree.m_MetaFlag, cursor, end, swapEndian))
        return false;
    int32_t childCount;
    if (!ReadTypeTreeInt(childCount, cursor, end, swapEndian))
        return false;

    if (depth > kMaximumTypeTreeDepth || childCount < 0 || childCount > kMaximumTypeTreeChildren)
    {
        ErrorString("Fatal error while reading file. Header is invalid!");
        return false;
    }
    for (int32_t i = 0; i < childCount; ++i)
    {
        tree.m_Children.emplace_back();
        TypeTree& child = tree.m_Children.back();
        child.m_Father = &tree;
        if (!ReadTypeTreeNode(child, cursor, end, version, swapEndian, depth + 1))
            return false;
    }
    return true;
}

bool IsCompatible(const TypeTree& lhs, const TypeTree& rhs, bool compareIndices)
{
    if (lhs.m_ByteSize != rhs.m_ByteSize || lhs.m_Version != rhs.m_Version)
        return false;
    if (((lhs.m_MetaFlag ^ rhs.m_MetaFlag) & kMetaAlignAfter) != 0)
        return false;
    if (compareIndices && lhs.m_Index != rhs.m_Index)
        return false;
    if (lhs.m_Name != rhs.m_Name || lhs.m_Type != rhs.m_Type)
        return false;
    if (lhs.m_Children.size() != rhs.m_Children.size())
        return false;
    TypeTree::const_iterator right = rhs.m_Children.begin();
    for (TypeTree::const_iterator left = lhs.m_Children.begin(); left != lhs.m_Children.end(); ++left, ++right)
    {
        if (!IsCompatible(*left, *right, compareIndices))
            return false;
    }
    return true;
}
}

TypeTree::TypeTree() = default;

TypeTree::TypeTree(const char* name, const char* type, int32_t byteSize)
    : m_Type(type), m_Name(name), m_ByteSize(byteSize)
{
}

TypeTree::TypeTree(const TypeTree& other)
    : m_Father(other.m_Father), m_Type(other.m_Type), m_Name(other.m_Name), m_ByteSize(other.m_ByteSize),
      m_Index(other.m_Index), m_IsArray(other.m_IsArray), m_Version(other.m_Version), m_MetaFlag(other.m_MetaFlag),
      m_ByteOffset(other.m_ByteOffset), m_DirectPtr(other.m_DirectPtr)
{
    CopyChildrenFrom(other);
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this == &other)
        return *this;
    // The source may be a descendant of this node: copy it before the children are replaced.
    TypeTree source(other);
    m_Type = source.m_Type;
    m_Name = source.m_Name;
    m_ByteSize = source.m_ByteSize;
    m_Index = source.m_Index;
    m_IsArray = source.m_IsArray;
    m_Version = source.m_Version;
    m_MetaFlag = source.m_MetaFlag;
    m_Children.clear();
    CopyChildrenFrom(source);
    return *this;
}

void TypeTree::CopyChildrenFrom(const TypeTree& other)
{
    for (const_iterator i = other.m_Children.begin(); i != other.m_Children.end(); ++i)
    {
        m_Children.push_back(*i);
        m_Children.back().m_Father = this;
    }
}

void TypeTree::DebugPrint(std::string& output, int depth) const
{
    output.append((size_t)depth, '\t');
    output += m_Name.c_str();
    output += " Type:";
    output += m_Type.c_str();
    output += Format(" ByteSize:%d MetaFlag:%d", m_ByteSize, m_MetaFlag);
    if (m_IsArray)
        output += " IsArray";
    output += "\n";
    for (const_iterator i = m_Children.begin(); i != m_Children.end(); ++i)
        i->DebugPrint(output, depth + 1);
}

bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int formatVersion, bool swapEndian)
{
    if (formatVersion < 0 || formatVersion > kNewestTypeTreeFormat)
    {
        ErrorString(Format("Fatal error while reading file. Unknown type tree format version %d.", formatVersion));
        return false;
    }
    return ReadTypeTreeNode(tree, cursor, end, formatVersion, swapEndian, 1);
}

void WriteTypeTree(const TypeTree& tree, dynamic_array<uint8_t>& output, bool swapEndian)
{
    WriteTypeTreeString(tree.m_Type, output);
    WriteTypeTreeString(tree.m_Name, output);
    WriteTypeTreeInt(tree.m_ByteSize, output, swapEndian);
    WriteTypeTreeInt(tree.m_Index, output, swapEndian);
    WriteTypeTreeInt(tree.m_IsArray, output, swapEndian);
    WriteTypeTreeInt(tree.m_Version, output, swapEndian);
    WriteTypeTreeInt(tree.m_MetaFlag, output, swapEndian);
    WriteTypeTreeInt((int32_t)tree.m_Children.size(), output, swapEndian);
    for (TypeTree::const_iterator i = tree.m_Children.begin(); i != tree.m_Children.end(); ++i)
        WriteTypeTree(*i, output, swapEndian);
}

bool ReadVersionedTypeTreeFromVector(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, bool swapEndian)
{
    int32_t version = 0;
    if (cursor >= end || !ReadTypeTreeInt(version, cursor, end, swapEndian))
    {
        tree = TypeTree();
        return false;
    }
    return ReadTypeTree(tree, cursor, end, version, swapEndian);
}

bool IsStreamedBinaryCompatbile(const TypeTree& lhs, const TypeTree& rhs)
{
    return IsCompatible(lhs, rhs, false);
}

bool IsStreamedBinaryCompatbileAndIndices(const TypeTree& lhs, const TypeTree& rhs)
{
    return IsCompatible(lhs, rhs, true);
}

void RecalculateTypeTreeByteSize(TypeTree& tree, int& counter)
{
    tree.m_Index = counter++;
    if (tree.m_Children.empty())
        return;
    bool variable = false;
    int32_t sum = 0;
    for (TypeTree::iterator i = tree.m_Children.begin(); i != tree.m_Children.end(); ++i)
    {
        RecalculateTypeTreeByteSize(*i, counter);
        i->m_Father = &tree;
        if (i->m_ByteSize == -1)
            variable = true;
        else if (!variable)
            sum += i->m_ByteSize;
    }
    tree.m_ByteSize = (variable || tree.m_IsArray) ? -1 : sum;
}

static void RecalculateFromNode(TypeTree& tree)
{
    tree.m_ByteSize = -1;
    int counter = 0;
    RecalculateTypeTreeByteSize(tree, counter);
}

void AppendTypeTree(TypeTree& tree, const TypeTree& child)
{
    TypeTree copy(child);
    tree.m_Children.push_back(copy);
    tree.m_Children.back().m_Father = &tree;
    RecalculateFromNode(tree);
}

void AppendTypeTree(TypeTree& tree, TypeTree::const_iterator first, TypeTree::const_iterator last)
{
    // Copy first: the range may belong to this very node.
    TypeTree::TypeTreeList copies;
    for (; first != last; ++first)
        copies.push_back(*first);
    for (TypeTree::iterator i = copies.begin(); i != copies.end(); ++i)
    {
        tree.m_Children.push_back(*i);
        tree.m_Children.back().m_Father = &tree;
    }
    RecalculateFromNode(tree);
}

void RemoveFromTypeTree(TypeTree& tree, TypeTree::iterator first, TypeTree::iterator last)
{
    tree.m_Children.erase(first, last);
    RecalculateFromNode(tree);
}

const TypeTree& GetElementTypeFromContainer(const TypeTree& container)
{
    if (container.m_Children.empty())
        return container;
    const TypeTree& array = container.m_Children.back();
    if (array.m_Children.empty())
        return array;
    return array.m_Children.back();
}

int32_t GetContainerArraySize(const TypeTree&, const void* data)
{
    int32_t size;
    memcpy(&size, data, sizeof(size));
    return size;
}

void GetTypePath(const TypeTree* node, std::string& output)
{
    if (node == nullptr)
        return;
    if (node->m_Father != nullptr)
    {
        GetTypePath(node->m_Father, output);
        output += ".";
    }
    output += node->m_Name.c_str();
    output += " (";
    output += node->m_Type.c_str();
    output += ")";
}
