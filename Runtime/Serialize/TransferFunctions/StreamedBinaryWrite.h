// StreamedBinaryWrite: writes fields in visiting order through a CachedWriter, in the stored
// form the streamed reader reads; kSwapEndian writes big-endian data. Align() pads with zeros.
#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

template<bool kSwapEndian>
class StreamedBinaryWrite : public TransferBase
{
public:
    // The caller then attaches the cache to its sink with GetCache().InitWrite.
    void Init(int32_t flags, const BuildTargetSelection& target)
    {
        m_Flags = flags;
        m_UserData = nullptr;
        m_Target = target;
    }

    // Continues writing where the caller's writer stands.
    void Init(const CachedWriter& cache, int32_t flags, const BuildTargetSelection& target, const BuildUsageTag&)
    {
        Init(flags, target);
        m_Cache = cache;
    }

    CachedWriter& GetCache() { return m_Cache; }
    const BuildTargetSelection& GetBuildingTarget() const { return m_Target; }

    bool IsWriting() const { return true; }
    bool IsWritingPPtr() const { return true; }
    bool ConvertEndianess() const { return kSwapEndian; }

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
            const uint8_t stored = data ? 1 : 0;
            m_Cache.Write(stored);
        }
        else if constexpr (kSwapEndian)
        {
            T swapped = data;
            SwapEndianBytes(swapped);
            m_Cache.Write(swapped);
        }
        else
            m_Cache.Write(data);
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, TransferMetaFlags = kNoTransferFlags)
    {
        typedef ContainerElement<Container> Element;
        int32_t count = (int32_t)data.size();
        TransferBasicData(count);
        if constexpr (!kSwapEndian && IsContiguousContainer<Container>::value && SerializeTraits<Element>::AllowTransferOptimization())
        {
            if (count > 0)
                m_Cache.Write(&*data.begin(), (size_t)count * sizeof(Element));
        }
        else
        {
            for (typename Container::iterator i = data.begin(); i != data.end(); ++i)
                Transfer(*i, "data");
        }
    }

    template<class Container>
    void TransferSTLStyleMap(Container& data, TransferMetaFlags = kNoTransferFlags)
    {
        int32_t count = (int32_t)data.size();
        TransferBasicData(count);
        for (typename Container::iterator i = data.begin(); i != data.end(); ++i)
            TransferMapEntry(*i);
    }

    void TransferTypeless(uint32_t* byteSize, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        TransferBasicData(*byteSize);
    }

    void TransferTypelessData(uint32_t byteSize, const void* copyData, TransferMetaFlags = kNoTransferFlags)
    {
        if (byteSize == 0)
            return;
        m_Cache.Write(copyData, byteSize);
        Align();
    }

    void Align() { m_Cache.Align4Write(); }

private:
    // Map keys and set entries are const in their container; writing only reads them.
    template<class Key, class Value>
    void TransferMapEntry(std::pair<const Key, Value>& entry)
    {
        Transfer(const_cast<Key&>(entry.first), "first");
        Transfer(entry.second, "second");
    }
    template<class Key>
    void TransferMapEntry(const Key& entry)
    {
        Transfer(const_cast<Key&>(entry), "data");
    }

    CachedWriter m_Cache;
    BuildTargetSelection m_Target;
};
