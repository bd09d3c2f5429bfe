// StreamedBinaryRead: the fast reader of stored data whose layout matches the running class.
// Fields are read in visiting order through a CachedReader, with no names or type information;
// kSwapEndian reads big-endian data. Every stored count is bounded by the bytes left.
#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/MinimumStoredSize.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/LogAssert.h"

template<bool kSwapEndian>
class StreamedBinaryRead : public TransferBase
{
public:
    // The caller then attaches the cache to its source with GetCache().InitRead.
    void Init(int32_t flags, void* userData = nullptr)
    {
        m_Flags = flags;
        m_UserData = userData;
    }

    CachedReader& GetCache() { return m_Cache; }

    bool IsReading() const { return true; }
    bool IsReadingPPtr() const { return true; }
    bool ConvertEndianess() const { return kSwapEndian; }
    // True once the cache met a position or count out of bounds.
    bool DidReadFail() const { return m_Cache.HasError(); }
    // Class code found data it cannot use: the read fails as a short stream does.
    void FailRead() { m_Cache.FailRead(); }

    template<class T>
    void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template<class T>
    void TransferWithTypeString(T& data, const char*, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same<T, bool>::value)
        {
            uint8_t stored;
            m_Cache.Read(stored);
            data = stored != 0;
        }
        else
        {
            m_Cache.Read(data);
            if constexpr (kSwapEndian)
                SwapEndianBytes(data);
        }
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, TransferMetaFlags = kNoTransferFlags);

    template<class Container>
    void TransferSTLStyleMap(Container& data, TransferMetaFlags = kNoTransferFlags);

    // The byte count of a raw block; the caller allocates, then calls TransferTypelessData.
    void TransferTypeless(uint32_t* byteSize, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        uint32_t count;
        TransferBasicData(count);
        *byteSize = m_Cache.CheckStoredCount(count, 1) ? count : 0;
    }

    // A null destination skips the bytes. The bytes are never swapped.
    void TransferTypelessData(uint32_t byteSize, void* copyData, TransferMetaFlags = kNoTransferFlags)
    {
        if (byteSize == 0)
            return;
        if (copyData != nullptr)
            m_Cache.Read(copyData, byteSize);
        else
            m_Cache.Skip(byteSize);
        Align();
    }

    void ReadDirect(void* destination, int byteCount)
    {
        if (byteCount > 0)
            m_Cache.Read(destination, (size_t)byteCount);
    }

    // Only while a resource image is active: a size and an offset into that image.
    bool ReadStreamingInfo(StreamingInfo& info)
    {
        if (!m_Cache.HasActiveResourceImage())
            return false;
        uint32_t size;
        uint32_t offset;
        TransferBasicData(size);
        TransferBasicData(offset);
        m_Cache.GetStreamingInfo(offset, size, info);
        m_Cache.ClearActiveResourceImage();
        return true;
    }

    void Align() { m_Cache.Align4Read(); }

private:
    template<class Container>
    void TransferResourceImageArray(Container& data);

    CachedReader m_Cache;
};

template<bool kSwapEndian>
template<class Container>
void StreamedBinaryRead<kSwapEndian>::TransferSTLStyleArray(Container& data, TransferMetaFlags)
{
    typedef ContainerElement<Container> Element;
    if (m_Cache.HasActiveResourceImage())
    {
        TransferResourceImageArray(data);
        return;
    }

    int32_t count;
    TransferBasicData(count);
    if (!m_Cache.CheckStoredCount(count, MinimumStoredElementSize<Element>()))
        count = 0;
    ResizeSTLStyleArray(data, (size_t)count);
    if constexpr (!kSwapEndian && IsContiguousContainer<Container>::value && SerializeTraits<Element>::AllowTransferOptimization())
    {
        if (data.size() > 0)
            m_Cache.Read(&*data.begin(), data.size() * sizeof(Element));
    }
    else
    {
        for (typename Container::iterator i = data.begin(); i != data.end(); ++i)
            Transfer(*i, "data");
    }
    // A fixed array keeps what fits; the stored elements beyond it are read and dropped.
    if constexpr (requires { data.GetSurplusCount(); })
    {
        for (size_t i = data.GetSurplusCount(); i > 0 && !m_Cache.HasError(); --i)
        {
            Element surplus {};
            Transfer(surplus, "data");
        }
    }
}

// The array's elements lie in the active resource image: an element count and a byte offset.
template<bool kSwapEndian>
template<class Container>
void StreamedBinaryRead<kSwapEndian>::TransferResourceImageArray(Container& data)
{
    typedef ContainerElement<Container> Element;
    int32_t count;
    uint32_t offset;
    TransferBasicData(count);
    TransferBasicData(offset);
    data.clear();
    if constexpr (IsContiguousContainer<Container>::value && SerializeTraits<Element>::AllowTransferOptimization())
    {
        const void* bytes = count >= 0 ? m_Cache.FetchResourceImageData(offset, (size_t)count * sizeof(Element)) : nullptr;
        m_Cache.ClearActiveResourceImage();
        if (bytes == nullptr || count <= 0)
            return;
        Element* elements = static_cast<Element*>(const_cast<void*>(bytes));
        if constexpr (IsDynamicArray<Container>::value)
        {
            if (reinterpret_cast<uintptr_t>(bytes) % alignof(Element) == 0)
            {
                data.assign_external(elements, elements + count);
                return;
            }
        }
        ResizeSTLStyleArray(data, (size_t)count);
        memcpy(&*data.begin(), bytes, (size_t)count * sizeof(Element));
    }
    else
    {
        m_Cache.ClearActiveResourceImage();
        ErrorString("Only arrays of plain data can be stored in a resource image.");
    }
}

template<bool kSwapEndian>
template<class Container>
void StreamedBinaryRead<kSwapEndian>::TransferSTLStyleMap(Container& data, TransferMetaFlags)
{
    typedef ContainerElement<Container> Element;
    int32_t count;
    TransferBasicData(count);
    if (!m_Cache.CheckStoredCount(count, MinimumStoredElementSize<Element>()))
        count = 0;
    // Unique insertion: of two stored entries with the same key the first wins.
    data.clear();
    for (int32_t i = 0; i < count && !m_Cache.HasError(); ++i)
    {
        Element element {};
        Transfer(element, "data");
        data.insert(std::move(element));
    }
}
