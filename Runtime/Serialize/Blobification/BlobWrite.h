// BlobWrite: the transfer function that lays a tree of blob structures out as one new
// relocatable blob: each structure's fixed part first, then, in field order, the blocks of its
// pointees and arrays, each aligned and after the previous one, so offsets always point forward.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Serialize/Blobification/BlobSize.h"
#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

// Targets whose blobs use 8-byte offsets.
bool IsBuildTarget64BitBlob(int32_t platform);
// The running player keeps an 8-byte debug pointer after every offset.
bool HasOffsetPtrWithDebugPtr(int32_t platform);
bool DoesBuildTargetSupportBlobification(int32_t platform, int32_t instructionFlags);

class BlobWrite : public TransferBase
{
public:
    typedef dynamic_array<uint8_t, 16> container_type;
    static constexpr bool kLaysOutBlob = true;

    BlobWrite(container_type& output, int32_t flags, int32_t targetPlatform);

    bool IsWriting() const { return true; }

    template<class T>
    void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        size_t size, alignment;
        m_Sizes.MeasureValue(data, size, alignment);
        const bool pushed = m_HasNewBlock;
        if (pushed)
            Push(size, &data, alignment);
        AlignWritePosition(alignment);
        if constexpr (SerializeTraits<T>::IsBasicType())
            TransferBasicData(data);
        else
        {
            const size_t start = m_Context.back().position;
            SerializeTraits<T>::Transfer(data, *this);
            // A structure ends at its full size, trailing padding included.
            m_Context.back().position = start + size;
        }
        if (pushed)
            m_Context.pop_back();
    }

    template<class T, size_t Count>
    void Transfer(T (&data)[Count], const char*, TransferMetaFlags = kNoTransferFlags)
    {
        size_t size, alignment;
        m_Sizes.MeasureValue(data[0], size, alignment);
        const bool pushed = m_HasNewBlock;
        if (pushed)
            Push(size * Count, data, alignment);
        for (size_t i = 0; i < Count; ++i)
            Transfer(data[i], "data");
        if (pushed)
            m_Context.pop_back();
    }

    template<class T>
    void Transfer(OffsetPtr<T>& data, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        const bool pushed = m_HasNewBlock;
        if (pushed)
            Push(m_Sizes.GetOffsetPtrSize(), &data, m_Sizes.GetOffsetPtrAlignment());
        AlignWritePosition(m_Sizes.GetOffsetPtrAlignment());
        T* target = data.Get();
        size_t targetSize = 0, targetAlignment = 1;
        if (target != nullptr)
            m_Sizes.MeasureValue(*target, targetSize, targetAlignment);
        TransferPtrImpl(target != nullptr, nullptr, targetAlignment);
        if (target != nullptr)
        {
            data.SetDebugPtr(target);
            Transfer(*target, "data");
        }
        if (pushed)
            m_Context.pop_back();
    }

    template<class T>
    void Transfer(OffsetPtrArrayTransfer<T>& data, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        const bool pushed = m_HasNewBlock;
        if (pushed)
            Push(m_Sizes.GetOffsetPtrSize(), &data, m_Sizes.GetOffsetPtrAlignment());
        AlignWritePosition(m_Sizes.GetOffsetPtrAlignment());
        T* elements = data.m_Data.Get();
        const bool present = elements != nullptr && data.m_Size > 0;
        size_t elementSize = 0, elementAlignment = 1;
        if (present)
            m_Sizes.MeasureValue(elements[0], elementSize, elementAlignment);
        TransferPtrImpl(present, nullptr, elementAlignment);
        if (present)
        {
            data.m_Data.SetDebugPtr(elements);
            Push(elementSize * data.m_Size, elements, elementAlignment);
            bool copied = false;
            if constexpr (IsBlobPlainData<T>::value)
            {
                if (!m_SwapEndian && elementSize == sizeof(T))
                {
                    TypeContext& context = m_Context.back();
                    memcpy(m_Output.data() + context.start, elements, elementSize * data.m_Size);
                    context.position = elementSize * data.m_Size;
                    copied = true;
                }
            }
            if (!copied)
                for (uint32_t i = 0; i < data.m_Size; ++i)
                    Transfer(elements[i], "data");
            m_Context.pop_back();
        }
        m_HasNewBlock = false;
        if (pushed)
            m_Context.pop_back();
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        T value = data;
        if (m_SwapEndian)
            SwapEndianBytes(value);
        TypeContext& context = m_Context.back();
        memcpy(m_Output.data() + context.start + context.position, &value, sizeof(T));
        context.position += sizeof(T);
    }

    void Align() {}

    // Starts a block of the given size at the output's end rounded up to the alignment.
    void Push(size_t size, void* source, size_t alignment);
    // Writes one offset pointer at the current position; the target's block, when present, is
    // the next one pushed.
    void TransferPtrImpl(bool hasTarget, void* reduceCopy, size_t targetAlignment);
    // Identical pointees are written as often as they are referenced while reduce-copy is off.
    bool ReduceCopyImpl(void* reduceCopy, size_t alignment);
    void WritePtrValueAtLocation(size_t offset, int64_t value);

private:
    struct TypeContext
    {
        size_t start;
        size_t position;
        void* source;
        size_t size;
    };

    // Inline: every scalar of a blob passes here.
    void AlignWritePosition(size_t alignment)
    {
        TypeContext& context = m_Context.back();
        context.position = BlobSize::AlignUp(context.start + context.position, alignment) - context.start;
    }

    container_type& m_Output;
    [[maybe_unused]] int32_t m_TargetPlatform;
    bool m_HasNewBlock = true;
    [[maybe_unused]] bool m_ReduceCopy = false;
    bool m_Use64BitOffsetPtr;
    bool m_SwapEndian = false;
    std::deque<TypeContext> m_Context;
    BlobSize m_Sizes;
};

// Copies a blob constant by writing it anew and placing the result in memory of the caller's
// allocator (any type with Allocate(size, alignment)); size receives the blob's byte count.
template<class T, class Allocator>
T* CopyBlob(T& data, Allocator& allocator, size_t& size)
{
    BlobWrite::container_type output(kMemTempAlloc);
    BlobWrite blobWrite(output, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    blobWrite.Transfer(data, "Base");
    size = output.size();
    void* copy = allocator.Allocate(size, 16);
    if (copy == nullptr)
        return nullptr;
    memcpy(copy, output.data(), size);
    return static_cast<T*>(copy);
}
