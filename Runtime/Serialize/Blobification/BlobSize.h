// BlobSize: the size and alignment a value takes in a blob for a given target, where offset
// pointers are 8 or 4 bytes with or without the debug slot; structures are laid out as C lays
// them out, each field at its alignment and the whole rounded up to the largest alignment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

class BlobSize : public TransferBase
{
public:
    static constexpr bool kLaysOutBlob = true;

    BlobSize(bool use64BitOffsetPtr, bool hasDebugPtr) : m_Use64BitOffsetPtr(use64BitOffsetPtr), m_HasDebugPtr(hasDebugPtr) {}

    // The members visited, rounded up to the largest alignment among them.
    size_t GetSize() const { return AlignUp(m_Size, m_Alignment); }
    // The end of the last member visited, before that rounding.
    size_t GetUnroundedSize() const { return m_Size; }
    size_t GetAlignment() const { return m_Alignment; }

    size_t GetOffsetPtrSize() const { return (m_Use64BitOffsetPtr ? 8 : 4) + (m_HasDebugPtr ? 8 : 0); }
    size_t GetOffsetPtrAlignment() const { return m_Use64BitOffsetPtr ? 8 : 4; }

    // The layout of one value of type T; pointers are not followed. An offset pointer measured
    // as a value is an element of an array of references.
    template<class T>
    void MeasureValue(T& data, size_t& size, size_t& alignment)
    {
        if constexpr (IsOffsetPtr<T>::value)
        {
            size = GetOffsetPtrSize();
            alignment = GetOffsetPtrAlignment();
        }
        else if constexpr (SerializeTraits<T>::IsBasicType())
        {
            size = sizeof(T);
            alignment = alignof(T);
        }
        else
        {
            BlobSize inner(m_Use64BitOffsetPtr, m_HasDebugPtr);
            SerializeTraits<T>::Transfer(data, inner);
            alignment = inner.GetAlignment();
            // SIMD values keep their register alignment in every blob, stricter than their floats'.
            if constexpr (requires { T::kBlobAlignment; })
            {
                if (T::kBlobAlignment > alignment)
                    alignment = T::kBlobAlignment;
            }
            size = AlignUp(inner.m_Size, alignment);
        }
    }

    template<class T>
    void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        size_t size, alignment;
        MeasureValue(data, size, alignment);
        Add(size, alignment);
    }

    template<class T, size_t Count>
    void Transfer(T (&data)[Count], const char*, TransferMetaFlags = kNoTransferFlags)
    {
        size_t size, alignment;
        MeasureValue(data[0], size, alignment);
        Add(size * Count, alignment);
    }

    template<class T>
    void Transfer(OffsetPtr<T>&, const char*, TransferMetaFlags = kNoTransferFlags) { Add(GetOffsetPtrSize(), GetOffsetPtrAlignment()); }

    template<class T>
    void Transfer(OffsetPtrArrayTransfer<T>&, const char*, TransferMetaFlags = kNoTransferFlags) { Add(GetOffsetPtrSize(), GetOffsetPtrAlignment()); }

    template<class T>
    void TransferBasicData(T&) { Add(sizeof(T), alignof(T)); }

    void Align() {}

    static size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

private:
    void Add(size_t size, size_t alignment)
    {
        m_Size = AlignUp(m_Size, alignment) + size;
        if (alignment > m_Alignment)
            m_Alignment = alignment;
    }

    bool m_Use64BitOffsetPtr;
    bool m_HasDebugPtr;
    size_t m_Size = 0;
    size_t m_Alignment = 1;
};
