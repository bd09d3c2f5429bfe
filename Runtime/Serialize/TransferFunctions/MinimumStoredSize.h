// MinimumStoredSize: the fewest bytes a value of a type can take in the stored form (every
// container and string empty, no padding). The streamed reader bounds a stored element count by
// the bytes left divided by this, so that corrupt counts cannot make it allocate far more
// memory than the data could fill.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

class MinimumStoredSize : public TransferBase
{
public:
    size_t GetSize() const { return m_Size; }

    template<class T>
    void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags) { SerializeTraits<T>::Transfer(data, *this); }

    template<class T>
    void TransferWithTypeString(T& data, const char*, const char*, TransferMetaFlags = kNoTransferFlags) { SerializeTraits<T>::Transfer(data, *this); }

    template<class T>
    void TransferBasicData(T&) { m_Size += sizeof(T); }

    // A container takes at least its count.
    template<class Container>
    void TransferSTLStyleArray(Container&, TransferMetaFlags = kNoTransferFlags) { m_Size += sizeof(int32_t); }
    template<class Container>
    void TransferSTLStyleMap(Container&, TransferMetaFlags = kNoTransferFlags) { m_Size += sizeof(int32_t); }

    void TransferTypeless(uint32_t* byteSize, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        *byteSize = 0;
        m_Size += sizeof(uint32_t);
    }
    void TransferTypelessData(uint32_t, const void*, TransferMetaFlags = kNoTransferFlags) {}

    void Align() {}

private:
    size_t m_Size = 0;
};

// 0 for an element that stores nothing: its count is bounded by the cap on such elements.
template<class T>
size_t MinimumStoredElementSize()
{
    if constexpr (SerializeTraits<T>::IsBasicType() || SerializeTraits<T>::AllowTransferOptimization())
        return sizeof(T);
    else
    {
        T element {};
        MinimumStoredSize measure;
        measure.Transfer(element, "data");
        return measure.GetSize();
    }
}
