// Compute buffers: their device buffers, transfers and the list the device reset walks.
#include "Runtime/Shaders/ComputeBuffer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResetCallbacks.h"

namespace
{
// Every live buffer, the newest first; main thread only.
List<ComputeBuffer>& ComputeBuffers()
{
    // Built on first use, so the list exists before the first buffer links itself, even during
    // static initialization.
    static List<ComputeBuffer> s_ComputeBuffers;
    return s_ComputeBuffers;
}
}

ComputeBuffer::ComputeBuffer(size_t count, size_t stride, uint32_t flags)
    : m_Count(count)
    , m_Stride(stride)
    , m_Flags(flags)
    , m_BufferHandle(0)
    , m_ComputeBuffersNode(this)
{
    // Linked even when there is no device yet, so that a later ReloadAllToGfxDevice can still make
    // the device buffer.
    ComputeBuffers().push_front(m_ComputeBuffersNode);
    ReloadToGfxDevice();
}

ComputeBuffer::~ComputeBuffer()
{
    UnloadFromGfxDevice();
    // The node is a member of this object; left linked, it would leave the list pointing at freed
    // memory.
    m_ComputeBuffersNode.RemoveFromList();
}

size_t ComputeBuffer::TransferSize(size_t size) const
{
    // Keeps the divisions below from dividing by zero.
    if (m_Stride == 0)
        return 0;
    // Counted in elements, so that a huge count times stride cannot wrap.
    const uint64_t elements = size / m_Stride < m_Count ? size / m_Stride : m_Count;
    // With 10 elements of 16 bytes, a size of 100 moves 6 elements or 96 bytes, and a size of 1000
    // moves 160.
    return (size_t)(elements * m_Stride);
}

void ComputeBuffer::SetData(const void* data, size_t size)
{
    if (data == nullptr || size == 0 || m_BufferHandle == 0)
        return;
    GetGfxDevice().SetComputeBufferData(m_BufferHandle, data, TransferSize(size));
}

void ComputeBuffer::GetData(void* dest, size_t size)
{
    if (dest == nullptr || size == 0 || m_BufferHandle == 0)
        return;
    GetGfxDevice().GetComputeBufferData(m_BufferHandle, dest, TransferSize(size));
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* dest, uint32_t destOffset)
{
    if (source == nullptr || dest == nullptr || source->m_BufferHandle == 0 || dest->m_BufferHandle == 0)
        return;
    if ((source->m_Flags & (kCounterFlagAppend | kCounterFlagCounter)) == 0)
        return;
    GetGfxDevice().CopyComputeBufferCount(source->m_BufferHandle, dest->m_BufferHandle, destOffset);
}

void ComputeBuffer::UnloadFromGfxDevice()
{
    if (m_BufferHandle == 0)
        return;
    // Without a device there is nothing to destroy, and only the handle is forgotten.
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        // The resource goes before its ID, which must not become free while still in use.
        device.DestroyComputeBuffer(m_BufferHandle);
        device.FreeComputeBufferID(m_BufferHandle);
    }
    m_BufferHandle = 0;
}

void ComputeBuffer::ReloadToGfxDevice()
{
    // A buffer that still has its handle is left alone, so repeated calls do not create a second
    // device buffer.
    if (m_BufferHandle != 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    m_BufferHandle = device.CreateComputeBufferID();
    device.CreateComputeBuffer(m_BufferHandle, (size_t)m_Count, (size_t)m_Stride, m_Flags);
}

void ComputeBuffer::UnloadAllFromGfxDevice()
{
    List<ComputeBuffer>& buffers = ComputeBuffers();
    // Unloading leaves the list links untouched, so stepping on from the node is valid.
    for (ListNode<ComputeBuffer>* node = buffers.begin(); node != buffers.end(); node = node->GetNext())
        node->GetData()->UnloadFromGfxDevice();
}

void ComputeBuffer::ReloadAllToGfxDevice()
{
    List<ComputeBuffer>& buffers = ComputeBuffers();
    for (ListNode<ComputeBuffer>* node = buffers.begin(); node != buffers.end(); node = node->GetNext())
        node->GetData()->ReloadToGfxDevice();
}

namespace
{
// The unload has to run before the reload: it zeroes the handles, and ReloadToGfxDevice skips any
// buffer whose handle is not 0.
RegisterGfxDeviceResetCallback s_ComputeBufferUnloadOnDeviceReset(kGfxResetUnloadComputeBuffers, &ComputeBuffer::UnloadAllFromGfxDevice);
RegisterGfxDeviceResetCallback s_ComputeBufferReloadOnDeviceReset(kGfxResetReloadComputeBuffers, &ComputeBuffer::ReloadAllToGfxDevice);
}
