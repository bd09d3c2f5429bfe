// SafeBinaryRead: the tolerant reader of objects whose stored layout differs from the running
// class's. Each field the class's Transfer asks for is looked up by name among the stored type
// tree's children, its position computed by walking the stored tree over the stored bytes, and
// read from there; missing fields keep their values, stored fields nobody asks for are skipped.
#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Containers/StableStack.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

class SafeBinaryRead;

// Reads the current stored field (of another type) into the destination; registered per
// (stored type name, wanted type name).
typedef bool ConversionFunction(void* data, SafeBinaryRead& transfer);

class SafeBinaryRead : public TransferBase
{
public:
    enum
    {
        kNotFound = 0,
        kMatchesType = 1,
        kFastPathMatchesType = 2,
        kNeedConversion = -1
    };

    // One open field.
    struct StackedInfo
    {
        const TypeTree* type;
        // The type name the code gave for this field; the owner name of field renames.
        const char* currentTypeName;
        int64_t bytePosition;
        int version;
        // Where the last child match lay: the next search starts there.
        int64_t cachedBytePosition;
        TypeTree::const_iterator cachedIterator;
    };

    // One open array.
    struct ArrayPositionInfo
    {
        int32_t arrayPosition = 0;
        int64_t cachedBytePosition = -1;
        int32_t cachedArrayPosition = 2147483647;
    };

    SafeBinaryRead() = default;
    SafeBinaryRead(const SafeBinaryRead&) = delete;
    SafeBinaryRead& operator=(const SafeBinaryRead&) = delete;

    // Prepares one object's read; the caller opens the returned cache on the file's bytes over
    // [bytePosition, bytePosition + byteSize).
    CachedReader& Init(const TypeTree& oldBase, int64_t bytePosition, int64_t byteSize, int32_t flags);
    // A nested reader on the other reader's current field, its cache opened on the same source.
    CachedReader& Init(SafeBinaryRead& other);

    CachedReader& GetCache() { return m_Cache; }
    // The stored node of the innermost open field, or null before the root is opened.
    const TypeTree* GetCurrentStoredType() const { return m_StackInfo != nullptr ? m_StackInfo->type : nullptr; }

    bool IsReading() const { return true; }
    bool IsReadingPPtr() const { return true; }
    bool ConvertEndianess() const { return (m_Flags & kTransferSwapEndian) != 0; }
    bool DidReadLastField() const { return m_DidReadLastField; }
    // True once the stored bytes or counts were found out of bounds.
    bool DidReadFail() const { return m_Corrupt || m_Cache.HasError(); }
    // Class code found data it cannot use: the object's read fails.
    void FailRead() { m_Corrupt = true; }

    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsOldVersion(int version) const;
    bool IsVersionSmallerOrEqual(int version) const;
    // Replaces the code type name of the top field (the owner name used for field renames).
    void OverrideRootTypeName(const char* typeName);

    // kNotFound, kMatchesType, kFastPathMatchesType or kNeedConversion (the field stays open;
    // the registered converter, or null, is returned through converter).
    int BeginTransfer(const char* name, const char* typeString, ConversionFunction** converter = nullptr);
    void EndTransfer();
    bool BeginArrayTransfer(const char* name, const char* typeString, int32_t& size);
    void EndArrayTransfer();

    template<class T>
    void Transfer(T& data, const char* name, TransferMetaFlags = kNoTransferFlags)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data));
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeString, TransferMetaFlags = kNoTransferFlags)
    {
        ConversionFunction* converter;
        const int match = BeginTransfer(name, typeString, &converter);
        if (match == kNotFound)
            return;
        if (match > 0)
            SerializeTraits<T>::Transfer(data, *this);
        else if (converter != nullptr)
            converter(&data, *this);
        EndTransfer();
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same<T, bool>::value)
        {
            uint8_t stored = 0;
            ReadAt(m_StackInfo->bytePosition, &stored, 1);
            data = stored != 0;
        }
        else
        {
            ReadAt(m_StackInfo->bytePosition, &data, sizeof(T));
            if (ConvertEndianess())
                SwapEndianBytes(data);
        }
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, TransferMetaFlags = kNoTransferFlags);
    template<class Container>
    void TransferSTLStyleMap(Container& data, TransferMetaFlags = kNoTransferFlags);

    // The stored byte count of a raw block (0 when the block is not stored); then
    // TransferTypelessData reads that many bytes.
    void TransferTypeless(uint32_t* byteSize, const char* name, TransferMetaFlags = kNoTransferFlags);
    void TransferTypelessData(uint32_t byteSize, void* copyData, TransferMetaFlags = kNoTransferFlags);

    // Every position comes from the stored tree, whose alignment marks the walk applies.
    void Align() {}

    // The converter table (filled once at start-up).
    static void RegisterConverter(const char* storedTypeName, const char* wantedTypeName, ConversionFunction* converter);
    static ConversionFunction* FindConverter(const char* storedTypeName, const char* wantedTypeName);
    static void CleanupConverterTable();

private:
    // Open fields and arrays; references to them outlive nested pushes. Every object read makes
    // a reader, so the usual depths take no allocation.
    typedef StableStack<StackedInfo, 16, kMemSerializationId> StackedInfoStack;
    typedef StableStack<ArrayPositionInfo, 8, kMemSerializationId> ArrayPositionStack;

    // Reads inside the object's bytes; anything outside them (or after a corruption) is reported
    // once and yields zeros.
    void ReadAt(int64_t position, void* destination, size_t size);
    int32_t ReadCountAt(int64_t position);
    // Advances position over one stored node.
    void Walk(const TypeTree& type, int64_t& position);
    // A stored element count is bounded by the bytes left after position.
    bool CheckStoredCount(int32_t count, const TypeTree& element, int64_t position);
    void ReportCorrupt(const char* what, int64_t value, int64_t position);
    // Counts one node of walking and the zero-size elements walked against the object's caps;
    // false (and the object corrupt) past either.
    bool ChargeWalk(int64_t zeroSizeElements, int64_t position);

    template<class Container>
    void TransferFixedSizeElements(Container& data);

    CachedReader m_Cache;
    int64_t m_BaseBytePosition = 0;
    int64_t m_BaseByteSize = 0;
    const TypeTree* m_OldBaseType = nullptr;
    StackedInfo* m_StackInfo = nullptr;
    ArrayPositionInfo* m_CurrentArrayPosition = nullptr;
    StackedInfoStack m_StackInfoStack;
    ArrayPositionStack m_ArrayPositionStack;
    bool m_DidReadLastField = false;
    bool m_Corrupt = false;
    int64_t m_TypelessDataPosition = -1;
    // The walking done for this object: nodes visited and zero-size elements stepped over.
    int64_t m_WalkSteps = 0;
    int64_t m_WalkStepBudget = 0;
    int64_t m_ZeroSizeElementsWalked = 0;
};

// Stored element nodes of this size (no alignment inside or after) are read by position.
inline bool IsFixedSizeTypeTreeNode(const TypeTree& type)
{
    return type.m_ByteSize >= 0 && (type.m_MetaFlag & (kMetaAlignAfter | kMetaChildAligned)) == 0;
}

template<class Container>
void SafeBinaryRead::TransferSTLStyleArray(Container& data, TransferMetaFlags)
{
    typedef ContainerElement<Container> Element;
    int32_t size = 0;
    if (!BeginArrayTransfer("Array", "Array", size))
        return;
    ResizeSTLStyleArray(data, (size_t)size);
    if (size > 0)
    {
        const int probe = BeginTransfer("data", SerializeTraits<Element>::GetTypeString(&*data.begin()));
        m_CurrentArrayPosition->arrayPosition = 0;
        if (probe == kFastPathMatchesType)
        {
            TransferFixedSizeElements(data);
            EndTransfer();
        }
        else
        {
            if (probe != kNotFound)
                EndTransfer();
            for (typename Container::iterator i = data.begin(); i != data.end(); ++i)
                Transfer(*i, "data");
        }
    }
    EndArrayTransfer();
}

// The probe of element 0 is open: element i lies at its position plus i element sizes.
template<class Container>
void SafeBinaryRead::TransferFixedSizeElements(Container& data)
{
    typedef ContainerElement<Container> Element;
    StackedInfo& element = *m_StackInfo;
    const int64_t firstPosition = element.bytePosition;
    const int64_t elementSize = element.type->m_ByteSize;
    if constexpr (IsContiguousContainer<Container>::value && SerializeTraits<Element>::IsBasicType() && !std::is_same<Element, bool>::value)
    {
        // Basic values of the stored width are one block of bytes.
        if (elementSize == (int64_t)sizeof(Element))
        {
            ReadAt(firstPosition, &*data.begin(), data.size() * sizeof(Element));
            if (ConvertEndianess())
            {
                for (typename Container::iterator i = data.begin(); i != data.end(); ++i)
                    SwapEndianBytes(*i);
            }
            m_CurrentArrayPosition->arrayPosition = (int32_t)data.size();
            return;
        }
    }
    int64_t index = 0;
    for (typename Container::iterator i = data.begin(); i != data.end(); ++i, ++index)
    {
        element.bytePosition = firstPosition + index * elementSize;
        element.cachedIterator = element.type->m_Children.begin();
        element.cachedBytePosition = element.bytePosition;
        ++m_CurrentArrayPosition->arrayPosition;
        SerializeTraits<Element>::Transfer(*i, *this);
    }
}

template<class Container>
void SafeBinaryRead::TransferSTLStyleMap(Container& data, TransferMetaFlags)
{
    typedef ContainerElement<Container> Element;
    int32_t size = 0;
    if (!BeginArrayTransfer("Array", "Array", size))
        return;
    // Unique insertion: of two stored entries with the same key the first wins.
    data.clear();
    for (int32_t i = 0; i < size; ++i)
    {
        Element element {};
        Transfer(element, "data");
        data.insert(std::move(element));
    }
    EndArrayTransfer();
}

// The standard numeric converters and the type-name conversions of stored data.
void InitializeStdConverters();
void CleanupStdConverters();

// The body of an object's SafeBinaryRead redirect: the root node "Base" of the class name, read
// with the object as the current allocation root.
template<class T>
void TransferObjectWithSafeBinaryRead(T& object, SafeBinaryRead& transfer, const char* className)
{
    const bool pushedRoot = push_allocation_root(&object, false);
    if (transfer.BeginTransfer("Base", className) != SafeBinaryRead::kNotFound)
    {
        object.Transfer(transfer);
        transfer.EndTransfer();
    }
    if (pushedRoot)
        pop_allocation_root();
}
