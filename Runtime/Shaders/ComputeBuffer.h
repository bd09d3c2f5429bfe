// ComputeBuffer: a block of GPU memory of count elements of stride bytes that compute kernels
// read and write. Scripts make and delete it explicitly; it is not stored in files. Every live
// buffer is linked into one list so that a device reset can drop all device buffers and make
// them again under new IDs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class ComputeBuffer
{
public:
    // Flags of the buffer kinds that carry a hidden element counter.
    enum : uint32_t
    {
        kCounterFlagAppend = 2,
        kCounterFlagCounter = 4
    };

    ComputeBuffer(size_t count, size_t stride, uint32_t flags);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    // Copy whole elements, at most the buffer's size, from or into memory of size bytes; nothing
    // without memory, bytes or a device buffer.
    void SetData(const void* data, size_t size);
    void GetData(void* dest, size_t size);
    // The source's hidden counter into the destination at the byte offset; only a source of a
    // counter kind does it.
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* dest, uint32_t destOffset);

    size_t GetCount() const { return (size_t)m_Count; }
    size_t GetStride() const { return (size_t)m_Stride; }
    uint32_t GetFlags() const { return m_Flags; }
    // 0 while the buffer has no device resource.
    ComputeBufferID GetBufferHandle() const { return m_BufferHandle; }

    // Drop and make again the device buffer; the contents are not kept.
    void UnloadFromGfxDevice();
    void ReloadToGfxDevice();
    static void UnloadAllFromGfxDevice();
    static void ReloadAllToGfxDevice();

private:
    // The bytes a transfer of size bytes moves: whole elements, at most the whole buffer.
    size_t TransferSize(size_t size) const;

    uint64_t m_Count;
    uint64_t m_Stride;
    uint32_t m_Flags;
    ComputeBufferID m_BufferHandle;
    ListNode<ComputeBuffer> m_ComputeBuffersNode;
};
