// TypeTree: the serialized layout of one class or field, a node per field in the order the
// streamed writer emits them. Data files store the trees of their classes; comparing a stored
// tree with the running class's tree chooses between the fast and the tolerant reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"

typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemTypeTreeId, 16> > TypeTreeString;

class TypeTree
{
public:
    typedef std::list<TypeTree, stl_allocator<TypeTree, kMemTypeTreeId, 16> > TypeTreeList;
    typedef TypeTreeList::iterator iterator;
    typedef TypeTreeList::const_iterator const_iterator;

    TypeTree();
    TypeTree(const char* name, const char* type, int32_t byteSize);
    // Deep copies: every copied node's father is its new parent; the root keeps the source's
    // father (construction) or its own (assignment, which also keeps offset and direct data).
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);

    // Appends one line per node, indented by depth tabs.
    void DebugPrint(std::string& output, int depth = 0) const;

    bool IsBasicDataType() const { return m_Children.empty() && m_ByteSize > 0; }

    TypeTreeList m_Children;
    TypeTree* m_Father = nullptr;
    TypeTreeString m_Type;
    TypeTreeString m_Name;
    // Bytes of a fixed-size field; -1 when the size varies.
    int32_t m_ByteSize = -1;
    // Pre-order number within the tree; -1 when not numbered.
    int32_t m_Index = -1;
    int32_t m_IsArray = 0;
    int32_t m_Version = 1;
    int32_t m_MetaFlag = 0;
    // Where the field lay in the object the tree was generated from; never stored.
    int32_t m_ByteOffset = -1;
    void* m_DirectPtr = nullptr;

private:
    void CopyChildrenFrom(const TypeTree& other);
};

// Reads one node and its subtree in the layout of the data file's format version; swap selects
// big-endian data. A failed read leaves the partly filled tree to its owner.
bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int formatVersion, bool swapEndian);
// Appends the tree in the layout of format versions 4 to 9.
void WriteTypeTree(const TypeTree& tree, dynamic_array<uint8_t>& output, bool swapEndian);
// An int32 format version followed by the tree in that version's layout; at the end of the data
// the tree becomes an empty node and the answer is false.
bool ReadVersionedTypeTreeFromVector(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, bool swapEndian);

bool IsStreamedBinaryCompatbile(const TypeTree& lhs, const TypeTree& rhs);
bool IsStreamedBinaryCompatbileAndIndices(const TypeTree& lhs, const TypeTree& rhs);

// Renumbers a subtree in pre-order from counter and recomputes the byte sizes of its inner nodes.
void RecalculateTypeTreeByteSize(TypeTree& tree, int& counter);
void AppendTypeTree(TypeTree& tree, const TypeTree& child);
void AppendTypeTree(TypeTree& tree, TypeTree::const_iterator first, TypeTree::const_iterator last);
void RemoveFromTypeTree(TypeTree& tree, TypeTree::iterator first, TypeTree::iterator last);

// The element node of a container whose last child is its array node.
const TypeTree& GetElementTypeFromContainer(const TypeTree& container);
int32_t GetContainerArraySize(const TypeTree& node, const void* data);
// The node's path from its root for messages: "name (type)" per node, root first.
void GetTypePath(const TypeTree* node, std::string& output);
