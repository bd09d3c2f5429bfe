// The client device's compute work: buffers and their contents, random-write targets, compute
// programs and their constant buffers. Programs and constant buffers get client records at once,
// whose real handles the worker (or a direct call) fills in. Compute data cannot be replayed
// from a display list: writing it makes an open recording unusable.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <atomic>
#include <climits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace gfxcompute
{
// The constant buffers of one compute program: the real device takes them in arrays of this size.
const unsigned int kMaxConstantBuffers = 16;

ClientDeviceComputeProgram* ComputeProgramRecord(ComputeProgramHandle handle)
{
    return static_cast<ClientDeviceComputeProgram*>(handle.object);
}

ClientDeviceConstBuffer* ConstBufferRecord(ConstantBufferHandle handle)
{
    return static_cast<ClientDeviceConstBuffer*>(handle.object);
}

bool CheckConstantBufferCount(const char* operation, unsigned int count)
{
    if (count <= kMaxConstantBuffers)
        return true;
    ErrorString(Format("%s: %u constant buffers, at most %u can be used at once; nothing is done", operation, count, kMaxConstantBuffers));
    return false;
}

// Streamed blocks are counted in 32 bits.
bool CheckStreamedSize(const char* operation, const void* data, size_t size)
{
    if (size > UINT32_MAX)
    {
        ErrorString(Format("%s: %zu bytes are more than a command can carry; nothing is sent", operation, size));
        return false;
    }
    if (data == nullptr && size != 0)
    {
        ErrorString(Format("%s: no data for %zu bytes; nothing is sent", operation, size));
        return false;
    }
    return true;
}
}

using namespace gfxcompute;

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetComputeBufferData(buffer, data, size);
        return;
    }
    m_CurrentContext->recordFailed = true;
    if (!CheckStreamedSize("SetComputeBufferData", data, size))
        return;
    WriteCommand(kGfxCmd_SetComputeBufferData);
    Write<int32_t>((int32_t)buffer);
    Write<uint64_t>(size);
    m_CommandQueue->WriteStreamingData(data, (ThreadedStreamBuffer::size_type)size, GfxDeviceWorker::kStreamAlignment, GfxDeviceWorker::kStreamChunkSize);
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    if (!SendsToWorker())
    {
        m_RealDevice->GetComputeBufferData(buffer, destination, size);
        return;
    }
    // The worker copies into the caller's memory before it signals.
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_GetComputeBufferData);
    Write<int32_t>((int32_t)buffer);
    Write<uint64_t>(size);
    Write(destination);
    SubmitAndWait();
    std::atomic_thread_fence(std::memory_order_acquire);
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, unsigned int offset)
{
    if (!m_Serialize)
    {
        m_RealDevice->CopyComputeBufferCount(source, destination, offset);
        return;
    }
    WriteCommand(kGfxCmd_CopyComputeBufferCount);
    Write<int32_t>((int32_t)source);
    Write<int32_t>((int32_t)destination);
    Write<uint32_t>(offset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetRandomWriteTargetTexture(index, texture);
        return;
    }
    WriteCommand(kGfxCmd_SetRandomWriteTargetTexture);
    Write<int32_t>(index);
    Write<uint32_t>(texture);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
        return;
    }
    WriteCommand(kGfxCmd_SetRandomWriteTargetBuffer);
    Write<int32_t>(index);
    Write<int32_t>((int32_t)buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    if (!m_Serialize)
    {
        m_RealDevice->ClearRandomWriteTargets();
        return;
    }
    WriteCommand(kGfxCmd_ClearRandomWriteTargets);
}

ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size)
{
    if (m_Serialize && !CheckStreamedSize("CreateComputeProgram", code, size))
        return ComputeProgramHandle();
    // Freed by the worker with its program, or by the direct destroy.
    ClientDeviceComputeProgram* record = KORVA_NEW_ALIGNED(ClientDeviceComputeProgram, kMemGfxThread, 16)();
    if (!m_Serialize)
    {
        record->internalHandle = m_RealDevice->CreateComputeProgram(code, size);
        return ComputeProgramHandle(record);
    }
    m_CurrentContext->recordFailed = true;
    WriteCommand(kGfxCmd_CreateComputeProgram);
    Write(record);
    Write<uint64_t>(size);
    m_CommandQueue->WriteStreamingData(code, (ThreadedStreamBuffer::size_type)size, GfxDeviceWorker::kStreamAlignment, GfxDeviceWorker::kStreamChunkSize);
    return ComputeProgramHandle(record);
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ClientDeviceComputeProgram* record = ComputeProgramRecord(program);
    program.Reset();
    if (record == nullptr)
        return;
    if (!SendsToWorker())
    {
        m_RealDevice->DestroyComputeProgram(record->internalHandle);
        KORVA_DELETE(record, kMemGfxThread);
        return;
    }
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_DestroyComputeProgram);
    Write(record);
}

void GfxDeviceClient::CreateComputeConstantBuffers(unsigned int count, const unsigned int* sizes, ConstantBufferHandle* outBuffers)
{
    if (count == 0 || sizes == nullptr || outBuffers == nullptr)
        return;
    if (!CheckConstantBufferCount("CreateComputeConstantBuffers", count))
    {
        for (unsigned int i = 0; i < count; ++i)
            outBuffers[i].Reset();
        return;
    }
    ClientDeviceConstBuffer* records[kMaxConstantBuffers];
    for (unsigned int i = 0; i < count; ++i)
    {
        records[i] = KORVA_NEW(ClientDeviceConstBuffer, kMemGfxThread)();
        records[i]->size = sizes[i];
        outBuffers[i] = ConstantBufferHandle(records[i]);
    }
    if (!SendsToWorker())
    {
        ConstantBufferHandle real[kMaxConstantBuffers];
        m_RealDevice->CreateComputeConstantBuffers(count, sizes, real);
        for (unsigned int i = 0; i < count; ++i)
            records[i]->internalHandle = real[i];
        return;
    }
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_CreateComputeConstantBuffers);
    Write<int32_t>((int32_t)count);
    for (unsigned int i = 0; i < count; ++i)
        Write(records[i]);
}

void GfxDeviceClient::DestroyComputeConstantBuffers(unsigned int count, ConstantBufferHandle* buffers)
{
    if (count == 0 || buffers == nullptr || !CheckConstantBufferCount("DestroyComputeConstantBuffers", count))
        return;
    if (!SendsToWorker())
    {
        ConstantBufferHandle real[kMaxConstantBuffers];
        for (unsigned int i = 0; i < count; ++i)
        {
            ClientDeviceConstBuffer* record = ConstBufferRecord(buffers[i]);
            real[i] = record != nullptr ? record->internalHandle : ConstantBufferHandle();
            KORVA_DELETE(record, kMemGfxThread);
            buffers[i].Reset();
        }
        m_RealDevice->DestroyComputeConstantBuffers(count, real);
        return;
    }
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_DestroyComputeConstantBuffers);
    Write<int32_t>((int32_t)count);
    for (unsigned int i = 0; i < count; ++i)
    {
        Write(ConstBufferRecord(buffers[i]));
        buffers[i].Reset();
    }
}

void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, unsigned int flags)
{
    if (!SendsToWorker())
    {
        m_RealDevice->CreateComputeBuffer(buffer, count, stride, flags);
        return;
    }
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_CreateComputeBuffer);
    Write<int32_t>((int32_t)buffer);
    Write<uint64_t>(count);
    Write<uint64_t>(stride);
    Write<uint32_t>(flags);
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID buffer)
{
    if (buffer == 0)
        return;
    if (!SendsToWorker())
    {
        m_RealDevice->DestroyComputeBuffer(buffer);
        return;
    }
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_DestroyComputeBuffer);
    Write<int32_t>((int32_t)buffer);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(unsigned int count, ConstantBufferHandle* buffers, unsigned int dirtyMask, size_t size, const uint8_t* data, const unsigned int* sizes, const unsigned int* offsets, const int* bindPoints)
{
    if (count == 0)
        return;
    if (buffers == nullptr || sizes == nullptr || offsets == nullptr || bindPoints == nullptr || !CheckConstantBufferCount("UpdateComputeConstantBuffers", count))
        return;
    if (!m_Serialize)
    {
        ConstantBufferHandle real[kMaxConstantBuffers];
        for (unsigned int i = 0; i < count; ++i)
        {
            const ClientDeviceConstBuffer* record = ConstBufferRecord(buffers[i]);
            real[i] = record != nullptr ? record->internalHandle : ConstantBufferHandle();
        }
        m_RealDevice->UpdateComputeConstantBuffers(count, real, dirtyMask, size, data, sizes, offsets, bindPoints);
        return;
    }
    m_CurrentContext->recordFailed = true;
    if (!CheckStreamedSize("UpdateComputeConstantBuffers", data, size))
        return;
    WriteCommand(kGfxCmd_UpdateComputeConstantBuffers);
    Write<int32_t>((int32_t)count);
    Write<uint32_t>(dirtyMask);
    for (unsigned int i = 0; i < count; ++i)
    {
        Write(ConstBufferRecord(buffers[i]));
        Write<uint32_t>(sizes[i]);
        Write<uint32_t>(offsets[i]);
        Write<int32_t>(bindPoints[i]);
    }
    Write<uint64_t>(size);
    m_CommandQueue->WriteStreamingData(data, (ThreadedStreamBuffer::size_type)size, GfxDeviceWorker::kStreamAlignment, GfxDeviceWorker::kStreamChunkSize);
}

void GfxDeviceClient::UpdateComputeResources(unsigned int textureCount, const TextureID* textures, const int* textureBindPoints, unsigned int samplerCount, const unsigned int* samplers,
    unsigned int inputBufferCount, const ComputeBufferID* inputBuffers, const int* inputBufferBindPoints, unsigned int outputBufferCount, const ComputeBufferID* outputBuffers, const TextureID* outputTextures, const unsigned int* outputBindPoints)
{
    if (!m_Serialize)
    {
        m_RealDevice->UpdateComputeResources(textureCount, textures, textureBindPoints, samplerCount, samplers, inputBufferCount, inputBuffers, inputBufferBindPoints, outputBufferCount, outputBuffers, outputTextures, outputBindPoints);
        return;
    }
    // A count without its arrays sends no entries.
    if (textures == nullptr || textureBindPoints == nullptr)
        textureCount = 0;
    if (samplers == nullptr)
        samplerCount = 0;
    if (inputBuffers == nullptr || inputBufferBindPoints == nullptr)
        inputBufferCount = 0;
    if (outputBuffers == nullptr || outputTextures == nullptr || outputBindPoints == nullptr)
        outputBufferCount = 0;
    WriteCommand(kGfxCmd_UpdateComputeResources);
    Write<int32_t>((int32_t)textureCount);
    for (unsigned int i = 0; i < textureCount; ++i)
    {
        Write<uint32_t>(textures[i]);
        Write<int32_t>(textureBindPoints[i]);
    }
    Write<int32_t>((int32_t)samplerCount);
    for (unsigned int i = 0; i < samplerCount; ++i)
        Write<uint32_t>(samplers[i]);
    Write<int32_t>((int32_t)inputBufferCount);
    for (unsigned int i = 0; i < inputBufferCount; ++i)
    {
        Write<uint32_t>(inputBuffers[i]);
        Write<int32_t>(inputBufferBindPoints[i]);
    }
    Write<int32_t>((int32_t)outputBufferCount);
    for (unsigned int i = 0; i < outputBufferCount; ++i)
    {
        Write<uint32_t>(outputBuffers[i]);
        Write<uint32_t>(outputTextures[i]);
        Write<uint32_t>(outputBindPoints[i]);
    }
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle program, unsigned int threadsX, unsigned int threadsY, unsigned int threadsZ)
{
    ClientDeviceComputeProgram* record = ComputeProgramRecord(program);
    if (record == nullptr)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->DispatchComputeProgram(record->internalHandle, threadsX, threadsY, threadsZ);
        return;
    }
    WriteCommand(kGfxCmd_DispatchComputeProgram);
    Write(record);
    Write<uint32_t>(threadsX);
    Write<uint32_t>(threadsY);
    Write<uint32_t>(threadsZ);
}
