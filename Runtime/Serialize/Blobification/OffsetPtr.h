// OffsetPtr: the pointer of relocatable blobs, a signed offset from the field's own address to
// its target (0 = null), so a blob can be copied anywhere without fix-ups. In the player it is
// followed by a direct pointer to the target kept for debugging (16 bytes in all).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/kinetra/memory/allocator.h"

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
// elements follow in a block of their own. Stored data holds it as a "vector"; readers take the
// elements from the kinetra allocator that the transfer carries as its user data.
template<class T>
struct OffsetPtrArrayTransfer
{
    typedef T value_type;
    typedef T* iterator;

    OffsetPtrArrayTransfer(OffsetPtr<T>& data, uint32_t& size, void* allocator = nullptr, bool clear = false)
        : m_Data(data), m_Size(size), m_Allocator(static_cast<kinetra::memory::Allocator*>(allocator)), m_ClearOnResize(clear) {}

    T* begin() { return m_Data.Get(); }
    T* end() { return m_Data.Get() + m_Size; }
    size_t size() const { return m_Size; }
    void clear() { resize(0); }

    // count new elements (4-byte aligned, at least the element's own alignment); the old ones
    // stay in the allocator. Records with defaults are constructed, plain values are not
    // cleared. Without an allocator, or when it gives nothing, the array is left empty and
    // m_AllocationFailed set: the caller must fail the read.
    void resize(size_t count)
    {
        m_Data = nullptr;
        m_Size = 0;
        if (count == 0)
            return;
        const size_t alignment = alignof(T) > 4 ? alignof(T) : 4;
        void* block = m_Allocator != nullptr && count <= UINT32_MAX / sizeof(T) ? m_Allocator->Allocate(count * sizeof(T), alignment) : nullptr;
        if (block == nullptr)
        {
            m_AllocationFailed = true;
            return;
        }
        T* elements = static_cast<T*>(block);
        if constexpr (!std::is_trivially_default_constructible<T>::value)
            for (size_t i = 0; i < count; ++i)
                new (elements + i) T();
        else if (m_ClearOnResize)
            memset(block, 0, count * sizeof(T));
        m_Data = elements;
        m_Size = (uint32_t)count;
    }

    OffsetPtr<T>& m_Data;
    uint32_t& m_Size;
    kinetra::memory::Allocator* m_Allocator;
    bool m_ClearOnResize;
    bool m_AllocationFailed = false;
};

// A fixed array of N elements, stored as a "staticvector": its count (always N when written),
// then the elements. Readers fill min(stored count, N) elements and leave the rest; the streamed
// reader consumes a surplus so that the stream stays in step.
template<class T, size_t N>
struct StaticArrayTransfer
{
    typedef T value_type;
    typedef T* iterator;

    explicit StaticArrayTransfer(T (&data)[N]) : m_Data(data) {}

    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    size_t size() const { return m_Size; }
    void resize(size_t count)
    {
        m_StoredCount = count;
        m_Size = count < N ? count : N;
    }
    void clear() { resize(0); }
    size_t GetSurplusCount() const { return m_StoredCount > m_Size ? m_StoredCount - m_Size : 0; }

    T (&m_Data)[N];
    size_t m_Size = N;
    size_t m_StoredCount = N;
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
        OffsetPtrArrayTransfer<typename std::remove_reference_t<decltype(arrayField)>::value_type> arrayField##Transfer(arrayField, countField, transfer.GetUserData()); \
        transfer.Transfer(arrayField##Transfer, #arrayField); \
    } while (0)

// A fixed array: laid out in place in a blob, a "staticvector" everywhere else.
#define TRANSFER_STATIC_ARRAY(arrayField) \
    do { \
        if constexpr (LaysOutBlob<std::remove_reference_t<decltype(transfer)> >()) \
            transfer.Transfer(arrayField, #arrayField); \
        else \
        { \
            StaticArrayTransfer<std::remove_extent_t<std::remove_reference_t<decltype(arrayField)> >, std::extent_v<std::remove_reference_t<decltype(arrayField)> > > arrayField##Transfer(arrayField); \
            transfer.Transfer(arrayField##Transfer, #arrayField); \
        } \
    } while (0)

class ProxyTransfer;
class RemapPPtrTransfer;

// A reader found blob data it cannot place (no allocator, or the allocator gave nothing): the
// read fails as a short stream does, rather than leaving a null or self-pointing offset behind.
template<class TransferFunction>
void FailBlobRead(TransferFunction& transfer)
{
    if constexpr (requires { transfer.FailRead(); })
        transfer.FailRead();
}

// Whether the read so far met bad data; false for the transfers that do not read.
template<class TransferFunction>
bool DidBlobReadFail(TransferFunction& transfer)
{
    if constexpr (requires { transfer.DidReadFail(); })
        return transfer.DidReadFail();
    else
        return false;
}

// An offset pointer is stored as its pointee under "data". A null one gets a default pointee
// from the user-data allocator first (readers and writers alike), so none is ever stored.
template<class T>
struct SerializeTraits<OffsetPtr<T> >
{
    typedef OffsetPtr<T> value_type;
    static const char* GetTypeString(const void* = nullptr) { return "OffsetPtr"; }
    static TransferMetaFlags GetTypeMetaFlags() { return kNoTransferFlags; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }

    template<class TransferFunction>
    static void Transfer(OffsetPtr<T>& data, TransferFunction& transfer)
    {
        if constexpr (std::is_same<TransferFunction, ProxyTransfer>::value)
        {
            // The type tree is declared from a default pointee that is not kept.
            T pointee {};
            transfer.Transfer(pointee, "data");
        }
        else if constexpr (std::is_same<TransferFunction, RemapPPtrTransfer>::value)
        {
            if (!data.IsNull())
                transfer.Transfer(*data, "data");
        }
        else
        {
            if (data.IsNull())
            {
                kinetra::memory::Allocator* allocator = static_cast<kinetra::memory::Allocator*>(transfer.GetUserData());
                // The pointee's own alignment, as the blob writer lays it out, so that a read
                // into a block of the stored blob size fills it in the blob's layout.
                T* pointee = allocator != nullptr ? allocator->Construct<T>(alignof(T)) : nullptr;
                if (pointee == nullptr)
                {
                    if (transfer.IsReading())
                    {
                        FailBlobRead(transfer);
                        return;
                    }
                    // Without memory to keep one, a default pointee is still what gets written.
                    T defaultPointee {};
                    transfer.Transfer(defaultPointee, "data");
                    return;
                }
                data = pointee;
            }
            transfer.Transfer(*data, "data");
        }
    }
};

inline const char* SerializeTypeName_staticvector() { return "staticvector"; }

template<class T>
struct SerializeTraits<OffsetPtrArrayTransfer<T> > : SerializeTraitsArray<OffsetPtrArrayTransfer<T>, SerializeTypeName_vector>
{
    template<class TransferFunction>
    static void Transfer(OffsetPtrArrayTransfer<T>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
        if (data.m_AllocationFailed)
            FailBlobRead(transfer);
    }
};

class SafeBinaryRead;

// Writers always store N elements: more is bad data, read past but failed by the streamed
// readers; the tolerant reader, which reads old and foreign layouts, keeps the first N.
template<class T, size_t N>
struct SerializeTraits<StaticArrayTransfer<T, N> > : SerializeTraitsArray<StaticArrayTransfer<T, N>, SerializeTypeName_staticvector>
{
    template<class TransferFunction>
    static void Transfer(StaticArrayTransfer<T, N>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
        if (data.GetSurplusCount() > 0 && !std::is_same<TransferFunction, SafeBinaryRead>::value)
            FailBlobRead(transfer);
    }
};

template<class T> struct IsContiguousContainer<OffsetPtrArrayTransfer<T> > : std::true_type {};
template<class T, size_t N> struct IsContiguousContainer<StaticArrayTransfer<T, N> > : std::true_type {};
