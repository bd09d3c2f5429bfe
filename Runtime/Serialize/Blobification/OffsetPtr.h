// OffsetPtr: the pointer of relocatable blobs, a signed offset from the field's own address to
// its target (0 = null), so a blob can be copied anywhere without fix-ups. In the player it is
// followed by a direct pointer to the target kept for debugging (16 bytes in all).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

template<class T>
class OffsetPtr
{
public:
    typedef T value_type;

    OffsetPtr() = default;
    // Copies point at the same target from their own address.
    OffsetPtr(const OffsetPtr& other) { Set(other.Get()); }
    OffsetPtr& operator=(const OffsetPtr& other)
    {
        Set(other.Get());
        return *this;
    }
    OffsetPtr& operator=(T* target)
    {
        Set(target);
        return *this;
    }

    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + (intptr_t)m_Offset);
    }
    void Set(T* target)
    {
        m_Offset = target != nullptr ? (int64_t)(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this)) : 0;
        m_DebugPtr = target;
    }
    bool IsNull() const { return m_Offset == 0; }
    int64_t GetOffset() const { return m_Offset; }
    T* GetDebugPtr() const { return m_DebugPtr; }
    void SetDebugPtr(T* target) { m_DebugPtr = target; }

    T& operator*() const { return *Get(); }
    T* operator->() const { return Get(); }
    T& operator[](size_t index) const { return Get()[index]; }

private:
    int64_t m_Offset = 0;
    T* m_DebugPtr = nullptr;
};

template<class T> struct IsOffsetPtr : std::false_type {};
template<class T> struct IsOffsetPtr<OffsetPtr<T> > : std::true_type {};

// A blob array: its count is a field of the enclosing structure, visited just before; the
// elements follow in a block of their own.
template<class T>
struct OffsetPtrArrayTransfer
{
    OffsetPtrArrayTransfer(OffsetPtr<T>& data, uint32_t& size) : m_Data(data), m_Size(size) {}

    OffsetPtr<T>& m_Data;
    uint32_t& m_Size;
};

// The transfer functions that lay a blob out (BlobSize, BlobWrite) declare kLaysOutBlob. The
// count of a blob array is part of the blob's layout, but stored data holds it only as its
// vector's size, so the other transfer functions do not visit it.
template<class TransferFunction>
constexpr bool LaysOutBlob() { return requires { TransferFunction::kLaysOutBlob; }; }

#define TRANSFER_BLOB_ONLY(x) \
    do { if constexpr (LaysOutBlob<std::remove_reference_t<decltype(transfer)> >()) transfer.Transfer(x, #x); } while (0)

// A blob array: its count field (visited by the blob transfers only), then the array under the
// array field's name.
#define TRANSFER_BLOB_ARRAY(countField, arrayField) \
    do { \
        TRANSFER_BLOB_ONLY(countField); \
        OffsetPtrArrayTransfer<typename std::remove_reference_t<decltype(arrayField)>::value_type> arrayField##Transfer(arrayField, countField); \
        transfer.Transfer(arrayField##Transfer, #arrayField); \
    } while (0)
