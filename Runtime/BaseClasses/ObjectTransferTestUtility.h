// Test support for the stored forms of objects: writing and reading an object through its
// transfer slots (also with the tolerant reader), and comparing a generated type tree with a
// hand-written one.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"

namespace ObjectTransferTest
{
// The bytes that visit (given the streamed writer) writes.
template<bool kSwap, class Visit>
std::vector<uint8_t> WriteWith(Visit visit, int32_t flags = 0)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<kSwap> write;
    write.Init(flags, BuildTargetSelection::NoTarget());
    write.GetCache().InitWrite(sink);
    visit(write);
    EXPECT_TRUE(write.GetCache().CompleteWriting());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// True when visit (given the streamed reader) met no error and consumed exactly the bytes.
template<bool kSwap, class Visit>
bool ReadWith(Visit visit, const std::vector<uint8_t>& stored, int32_t flags = 0)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stored.begin(), stored.end());
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<kSwap> read;
    read.Init(flags);
    read.GetCache().InitRead(source, 0, bytes.size());
    visit(read);
    const size_t end = read.GetCache().End();
    return !read.DidReadFail() && end == bytes.size();
}

template<bool kSwap>
std::vector<uint8_t> WriteObject(Object& object, int32_t flags = 0)
{
    return WriteWith<kSwap>([&object](auto& write) { object.VirtualRedirectTransfer(write); }, flags);
}

template<bool kSwap>
bool ReadObject(Object& object, const std::vector<uint8_t>& stored, int32_t flags = 0)
{
    return ReadWith<kSwap>([&object](auto& read) { object.VirtualRedirectTransfer(read); }, stored, flags);
}

// A value with a Transfer template, written and read as it is stored inside an object.
template<bool kSwap, class T>
std::vector<uint8_t> WriteValue(T& value, int32_t flags = 0)
{
    return WriteWith<kSwap>([&value](auto& write) { value.Transfer(write); }, flags);
}

template<bool kSwap, class T>
bool ReadValue(T& value, const std::vector<uint8_t>& stored, int32_t flags = 0)
{
    return ReadWith<kSwap>([&value](auto& read) { value.Transfer(read); }, stored, flags);
}

// True when the tolerant read through the object's slot, of bytes stored with the given tree,
// met no error; flags may say that the bytes are in the other byte order.
inline bool ReadWithTree(Object& object, const TypeTree& tree, const std::vector<uint8_t>& stored, int32_t flags = 0)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stored.begin(), stored.end());
    MemoryCacheReader source(bytes);
    SafeBinaryRead read;
    CachedReader& cache = read.Init(tree, 0, (int64_t)bytes.size(), flags);
    cache.InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(read);
    cache.End();
    return !read.DidReadFail();
}

// The type tree of a stored record written as a value, rooted as an object of className is.
template<class T>
TypeTree DescribeStored(T& stored, const char* className)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &stored, (int)sizeof(T));
    proxy.BeginTransfer("Base", className, reinterpret_cast<char*>(&stored), kNoTransferFlags);
    stored.Transfer(proxy);
    proxy.EndTransfer();
    return tree;
}

inline TypeTree GenerateObjectTree(Object& object, int32_t flags = 0)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, flags, &object, 0);
    object.VirtualRedirectTransfer(proxy);
    return tree;
}

// What a generated node must hold; children in order.
struct ExpectedNode
{
    const char* name;
    const char* type;
    int byteSize;
    int index;
    int metaFlags;
    bool isArray;
    int version;
    std::vector<ExpectedNode> children;
};

inline void ExpectTree(const TypeTree& tree, const ExpectedNode& expected)
{
    std::string path;
    GetTypePath(&tree, path);
    SCOPED_TRACE(path);
    EXPECT_EQ(std::string(tree.m_Name.c_str()), expected.name);
    EXPECT_EQ(std::string(tree.m_Type.c_str()), expected.type);
    EXPECT_EQ(tree.m_ByteSize, expected.byteSize);
    EXPECT_EQ(tree.m_Index, expected.index);
    EXPECT_EQ(tree.m_MetaFlag, expected.metaFlags);
    EXPECT_EQ(tree.m_IsArray != 0, expected.isArray);
    EXPECT_EQ(tree.m_Version, expected.version);
    ASSERT_EQ(tree.m_Children.size(), expected.children.size());
    size_t i = 0;
    for (TypeTree::const_iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child, ++i)
    {
        // Paths and the tolerant reader walk up through the fathers.
        EXPECT_EQ(child->m_Father, &tree);
        ExpectTree(*child, expected.children[i]);
    }
}

// Appends an int32 in the given byte order.
inline void AppendInt(std::vector<uint8_t>& bytes, int32_t value, bool bigEndian = false)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back((uint8_t)((uint32_t)value >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

// Appends a float's bits in the given byte order.
inline void AppendFloat(std::vector<uint8_t>& bytes, float value, bool bigEndian = false)
{
    int32_t bits;
    memcpy(&bits, &value, 4);
    AppendInt(bytes, bits, bigEndian);
}
}
