// Building type-tree nodes as the fields of a class are visited.
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"

ProxyTransfer::ProxyTransfer(TypeTree& typeTree, int32_t flags, void* objectPtr, int objectSize)
    : m_TypeTree(typeTree), m_ObjectPtr(static_cast<char*>(objectPtr)), m_ObjectSize(objectSize)
{
    m_Flags = flags;
}

// m_ActiveFather is the top of a stack linked through m_Father: this call pushes a node and
// EndTransfer pops it, so the two must pair up. The first call fills the caller's root tree,
// nested ones append children.
void ProxyTransfer::BeginTransfer(const char* name, const char* typeString, char* data, TransferMetaFlags metaFlags)
{
    TypeTree* node;
    if (m_ActiveFather == nullptr)
    {
        node = &m_TypeTree;
        node->m_Father = nullptr;
        node->m_MetaFlag = metaFlags;
    }
    else
    {
        // Deeper nodes keep m_Father pointers to this element, so m_Children must not move its
        // elements as it grows.
        m_ActiveFather->m_Children.emplace_back();
        node = &m_ActiveFather->m_Children.back();
        node->m_Father = m_ActiveFather;
        // Flags flow down to every descendant, except the mark that a child is aligned.
        node->m_MetaFlag = (metaFlags | m_ActiveFather->m_MetaFlag) & ~kMetaChildAligned;
    }
    node->m_Type = typeString;
    node->m_Name = name;
    node->m_ByteSize = 0;

    // A skipped field uses up no number: with the middle one of three fields skipped, they get 1,
    // -1 and 2 below a root numbered 0.
    if ((node->m_MetaFlag & kMetaUnindexedField) != 0 && (m_Flags & kTransferSkipUnindexed) != 0)
        node->m_Index = -1;
    else
        node->m_Index = m_Index++;

    node->m_ByteOffset = -1;
    // Temporaries, such as the sample element of an array, lie outside the object and keep -1.
    if (m_ObjectPtr != nullptr && data != nullptr)
    {
        const ptrdiff_t offset = data - m_ObjectPtr;
        if (offset >= 0 && offset < m_ObjectSize)
            node->m_ByteOffset = (int32_t)offset;
    }
    node->m_DirectPtr = data;
    m_ActiveFather = node;
}

// Adds the finished node's size to its father's. A size of -1 means variable and sticks, so one
// string field makes every enclosing node -1 too.
void ProxyTransfer::EndTransfer()
{
    TypeTree* child = m_ActiveFather;
    m_ActiveFather = child->m_Father;
    if (m_ActiveFather == nullptr)
        return;
    // Padding inserted by Align is not counted.
    if (m_ActiveFather->m_ByteSize == -1 || child->m_ByteSize == -1)
        m_ActiveFather->m_ByteSize = -1;
    else
        m_ActiveFather->m_ByteSize += child->m_ByteSize;
    // BeginTransfer cleared this bit on the child, so finding it here means Align ran somewhere
    // inside.
    if ((child->m_MetaFlag & kMetaChildAligned) != 0)
        m_ActiveFather->m_MetaFlag |= kMetaChildAligned;
}

void ProxyTransfer::BeginArrayTransfer(const char* name, const char* typeString, int32_t& size, TransferMetaFlags metaFlags)
{
    BeginTransfer(name, typeString, nullptr, metaFlags);
    m_ActiveFather->m_IsArray = 1;
    BeginTransfer("size", "int", reinterpret_cast<char*>(&size), kNoTransferFlags);
    m_ActiveFather->m_ByteSize = 4;
    EndTransfer();
}

void ProxyTransfer::EndArrayTransfer()
{
    // Replaces the sum of the count and one sample element, such as 4 + 12, which says nothing
    // about the real length.
    m_ActiveFather->m_ByteSize = -1;
    EndTransfer();
}

void ProxyTransfer::TransferTypeless(uint32_t*, const char* name, TransferMetaFlags metaFlags)
{
    BeginTransfer(name, "TypelessData", nullptr, metaFlags);
    m_ActiveFather->m_IsArray = 1;
    BeginTransfer("size", "int", nullptr, metaFlags);
    m_ActiveFather->m_ByteSize = 4;
    EndTransfer();
    BeginTransfer("data", "UInt8", nullptr, metaFlags);
    m_ActiveFather->m_ByteSize = 1;
    EndTransfer();
    m_ActiveFather->m_ByteSize = -1;
    EndTransfer();
    // Must follow EndTransfer: the last child is then the whole TypelessData node rather than its
    // "data" node.
    Align();
}

void ProxyTransfer::Align()
{
    if (m_ActiveFather == nullptr || m_ActiveFather->m_Children.empty())
        return;
    m_ActiveFather->m_Children.back().m_MetaFlag |= kMetaAlignAfter;
    m_ActiveFather->m_MetaFlag |= kMetaChildAligned;
}

void ProxyTransfer::SetVersion(int version)
{
    if (m_ActiveFather != nullptr)
        m_ActiveFather->m_Version = version;
}
