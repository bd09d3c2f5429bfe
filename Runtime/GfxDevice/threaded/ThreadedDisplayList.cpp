// The display list's recorded bytes and its three passes over the patch records: values written
// behind a call, written into the bytes at once, or read back into the bytes by the worker.
// Every pass walks the patches in one order: floats, vectors, matrices, textures, buffers.
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ShaderLibraryHooks.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

static_assert(sizeof(TexEnvProperties) == 16 && offsetof(TexEnvProperties, flags) == 12, "the texture's properties head its TexEnvData");
static_assert(offsetof(TexEnvData, flags) == 12 && offsetof(TexEnvData, matrix) == 16, "the texture matrix follows its 16 bytes of properties");

namespace gfxdisplaylist
{
const size_t kVectorBytes = 16;
const size_t kMatrixBytes = 64;
const size_t kTexEnvPropertyBytes = 16;
// Texture id, name, bias and the flag word; the two bytes after it are padding.
const size_t kTexEnvPropertyBytesPatched = 14;
const uint16_t kIdentityMatrixFlag = TexEnvData::kIdentityMatrixBit;

float CurrentFloat(const GfxPatch& patch)
{
    if (patch.source != nullptr)
        return *static_cast<const float*>(patch.source);
    const ShaderLibraryHooks& library = *GetShaderLibraryHooks();
    const Tintcraft::PropertySheet* global = library.getGlobalSheet();
    return global != nullptr ? library.getSheetFloat(global, patch.nameIndex) : *library.defaultFloat;
}

Vector4f CurrentVector(const GfxPatch& patch)
{
    if (patch.source != nullptr)
        return *static_cast<const Vector4f*>(patch.source);
    const ShaderLibraryHooks& library = *GetShaderLibraryHooks();
    const Tintcraft::PropertySheet* global = library.getGlobalSheet();
    return global != nullptr ? library.getSheetVector(global, patch.nameIndex) : *library.defaultColor;
}

void CurrentMatrix(const GfxPatch& patch, float out[16])
{
    // Built-in matrices stay where they are; the global sheet's arrays share a buffer that moves
    // when arrays are added, so a global matrix is looked up again by its name.
    if (patch.source != nullptr && patch.nameIndex.IsBuiltin())
    {
        memcpy(out, patch.source, kMatrixBytes);
        return;
    }
    const ShaderLibraryHooks& library = *GetShaderLibraryHooks();
    const Tintcraft::PropertySheet* global = library.getGlobalSheet();
    int count = 0;
    const float* values = global != nullptr ? library.getSheetValueProp(global, patch.nameIndex, &count) : nullptr;
    if (values != nullptr && count >= 16)
        memcpy(out, values, kMatrixBytes);
    else
        memcpy(out, Matrix4x4f::identity.GetPtr(), kMatrixBytes);
}

ComputeBufferID CurrentBuffer(const GfxPatch& patch)
{
    if (patch.source != nullptr)
        return *static_cast<const ComputeBufferID*>(patch.source);
    const ShaderLibraryHooks& library = *GetShaderLibraryHooks();
    const Tintcraft::PropertySheet* global = library.getGlobalSheet();
    return global != nullptr ? library.getSheetComputeBuffer(global, patch.nameIndex) : *library.defaultBuffer;
}

// The texture environment recorded supplies its current texture, even when the sheets changed.
TexEnvProperties CurrentTexEnvProperties(const GfxTexEnvPatch& patch)
{
    TexEnvProperties properties;
    memset(&properties, 0, sizeof(properties));
    GetShaderLibraryHooks()->prepareTexEnvProperties(const_cast<Tintcraft::TexEnv*>(patch.texEnv), patch.nameIndex.index, &properties);
    return properties;
}

void CurrentTexEnvMatrix(const GfxTexEnvPatch& patch, float out[16])
{
    Matrix4x4f matrix;
    bool identity = false;
    const ShaderLibraryHooks& library = *GetShaderLibraryHooks();
    library.prepareTexEnvMatrix(patch.texEnv, patch.matrixName, library.getGlobalSheet(), &matrix, identity);
    memcpy(out, matrix.GetPtr(), kMatrixBytes);
}

// Whether the texture matrix is the identity was decided when recording, together with the
// matrix the recording holds: the flag bit keeps its recorded value.
void StoreTexEnvProperties(uint8_t* at, const void* properties)
{
    uint16_t recordedFlags;
    memcpy(&recordedFlags, at + offsetof(TexEnvData, flags), sizeof(recordedFlags));
    memcpy(at, properties, kTexEnvPropertyBytesPatched);
    uint16_t flags;
    memcpy(&flags, at + offsetof(TexEnvData, flags), sizeof(flags));
    flags = (uint16_t)((flags & ~kIdentityMatrixFlag) | (recordedFlags & kIdentityMatrixFlag));
    memcpy(at + offsetof(TexEnvData, flags), &flags, sizeof(flags));
}

void* Reserve(ThreadedStreamBuffer& stream, size_t size)
{
    return stream.GetWriteDataPointer((ThreadedStreamBuffer::size_type)size, 4);
}

const void* Take(ThreadedStreamBuffer& stream, size_t size)
{
    return stream.GetReadDataPointer((ThreadedStreamBuffer::size_type)size, 4);
}

// Keeps the patches whose value lies inside the recorded bytes.
template<class Patch>
int KeepPatchesInside(dynamic_array<Patch>& patches, size_t bufferSize, size_t valueSize)
{
    size_t kept = 0;
    for (size_t i = 0; i < patches.size(); ++i)
        if (patches[i].patchOffset <= bufferSize && valueSize <= bufferSize - patches[i].patchOffset)
            patches[kept++] = patches[i];
    const int dropped = (int)(patches.size() - kept);
    patches.resize_uninitialized(kept);
    return dropped;
}

size_t TexEnvPatchBytes(const GfxTexEnvPatch& patch)
{
    return (patch.patchFlags & GfxTexEnvPatch::kPatchMatrix) != 0 ? sizeof(TexEnvData) : kTexEnvPropertyBytes;
}

void CopyPatchesInRange(const dynamic_array<GfxPatch>& from, dynamic_array<GfxPatch>& to, size_t offset, size_t size, size_t newOffset)
{
    for (const GfxPatch& patch : from)
    {
        if (patch.patchOffset < offset || patch.patchOffset >= offset + size)
            continue;
        GfxPatch moved = patch;
        moved.patchOffset = patch.patchOffset - offset + newOffset;
        to.push_back(moved);
    }
}
}

using namespace gfxdisplaylist;

DisplayListContext::DisplayListContext()
    : calledLists(kMemGfxThread)
{
}

DisplayListContext::~DisplayListContext()
{
    // A recording that never ended keeps the references of the lists it called.
    for (ThreadedDisplayList* list : calledLists)
        list->Release();
}

void DisplayListContext::Reset()
{
    if (commandQueue.GetMode() == ThreadedStreamBuffer::kModeGrowable)
        commandQueue.ResetGrowable();
    patchInfo.Reset();
    for (bool& active : shadersActive)
        active = false;
    hasSetShaders = false;
    recordFailed = false;
    fogParamsOffset = kFogUntouched;
    for (ThreadedDisplayList* list : calledLists)
        list->Release();
    calledLists.clear();
}

ThreadedDisplayList::PatchableData::PatchableData()
    : buffer(kMemGfxThread)
    , valueBytes(kMemGfxThread)
{
}

void ThreadedDisplayList::PatchableData::CheckPatches()
{
    const size_t size = buffer.size();
    int dropped = KeepPatchesInside(patchInfo.floatPatches, size, sizeof(float));
    dropped += KeepPatchesInside(patchInfo.vectorPatches, size, kVectorBytes);
    dropped += KeepPatchesInside(patchInfo.bufferPatches, size, sizeof(ComputeBufferID));
    size_t keptTextures = 0;
    for (size_t i = 0; i < patchInfo.texEnvPatches.size(); ++i)
    {
        const GfxTexEnvPatch& patch = patchInfo.texEnvPatches[i];
        if (patch.texEnv != nullptr && patch.patchOffset <= size && TexEnvPatchBytes(patch) <= size - patch.patchOffset)
            patchInfo.texEnvPatches[keptTextures++] = patch;
    }
    dropped += (int)(patchInfo.texEnvPatches.size() - keptTextures);
    patchInfo.texEnvPatches.resize_uninitialized(keptTextures);

    // A recorded array holds its value count in front of its values; one shorter than a
    // matrix takes only that many values, so that the patch stays inside its own array.
    size_t keptValues = 0;
    valueBytes.clear();
    for (size_t i = 0; i < patchInfo.valuePatches.size(); ++i)
    {
        const GfxPatch& patch = patchInfo.valuePatches[i];
        size_t bytes = kMatrixBytes;
        if (patch.patchOffset >= sizeof(int32_t) && patch.patchOffset <= size)
        {
            int32_t count;
            memcpy(&count, buffer.data() + patch.patchOffset - sizeof(int32_t), sizeof(count));
            if (count >= 0 && count < 16)
                bytes = sizeof(float) * (size_t)count;
        }
        if (patch.patchOffset > size || bytes > size - patch.patchOffset)
            continue;
        patchInfo.valuePatches[keptValues++] = patch;
        valueBytes.push_back((uint8_t)bytes);
    }
    dropped += (int)(patchInfo.valuePatches.size() - keptValues);
    patchInfo.valuePatches.resize_uninitialized(keptValues);
    if (dropped != 0)
        ErrorString(Format("Display list: %d patched values lie outside the %zu recorded bytes and are not refreshed", dropped, size));
}

void ThreadedDisplayList::PatchableData::WriteParameters(ThreadedStreamBuffer& stream) const
{
    for (const GfxPatch& patch : patchInfo.floatPatches)
        stream.WriteValueType<float>(CurrentFloat(patch));
    for (const GfxPatch& patch : patchInfo.vectorPatches)
    {
        const Vector4f value = CurrentVector(patch);
        if (void* at = Reserve(stream, kVectorBytes))
            memcpy(at, &value, kVectorBytes);
    }
    for (size_t i = 0; i < patchInfo.valuePatches.size(); ++i)
    {
        float matrix[16];
        CurrentMatrix(patchInfo.valuePatches[i], matrix);
        if (void* at = Reserve(stream, valueBytes[i]))
            memcpy(at, matrix, valueBytes[i]);
    }
    for (const GfxTexEnvPatch& patch : patchInfo.texEnvPatches)
    {
        if ((patch.patchFlags & GfxTexEnvPatch::kPatchTexture) != 0)
        {
            const TexEnvProperties properties = CurrentTexEnvProperties(patch);
            if (void* at = Reserve(stream, kTexEnvPropertyBytes))
                memcpy(at, &properties, kTexEnvPropertyBytes);
        }
        if ((patch.patchFlags & GfxTexEnvPatch::kPatchMatrix) != 0)
        {
            float matrix[16];
            CurrentTexEnvMatrix(patch, matrix);
            if (void* at = Reserve(stream, kMatrixBytes))
                memcpy(at, matrix, kMatrixBytes);
        }
    }
    for (const GfxPatch& patch : patchInfo.bufferPatches)
        stream.WriteValueType<ComputeBufferID>(CurrentBuffer(patch));
}

void ThreadedDisplayList::PatchableData::PatchImmediate()
{
    uint8_t* bytes = buffer.data();
    for (const GfxPatch& patch : patchInfo.floatPatches)
    {
        const float value = CurrentFloat(patch);
        memcpy(bytes + patch.patchOffset, &value, sizeof(value));
    }
    for (const GfxPatch& patch : patchInfo.vectorPatches)
    {
        const Vector4f value = CurrentVector(patch);
        memcpy(bytes + patch.patchOffset, &value, kVectorBytes);
    }
    for (size_t i = 0; i < patchInfo.valuePatches.size(); ++i)
    {
        float matrix[16];
        CurrentMatrix(patchInfo.valuePatches[i], matrix);
        memcpy(bytes + patchInfo.valuePatches[i].patchOffset, matrix, valueBytes[i]);
    }
    for (const GfxTexEnvPatch& patch : patchInfo.texEnvPatches)
    {
        uint8_t* at = bytes + patch.patchOffset;
        if ((patch.patchFlags & GfxTexEnvPatch::kPatchTexture) != 0)
        {
            const TexEnvProperties properties = CurrentTexEnvProperties(patch);
            StoreTexEnvProperties(at, &properties);
        }
        if ((patch.patchFlags & GfxTexEnvPatch::kPatchMatrix) != 0)
            CurrentTexEnvMatrix(patch, reinterpret_cast<float*>(at + offsetof(TexEnvData, matrix)));
    }
    for (const GfxPatch& patch : patchInfo.bufferPatches)
    {
        const ComputeBufferID value = CurrentBuffer(patch);
        memcpy(bytes + patch.patchOffset, &value, sizeof(value));
    }
}

void ThreadedDisplayList::PatchableData::Patch(ThreadedStreamBuffer& stream)
{
    uint8_t* bytes = buffer.data();
    for (const GfxPatch& patch : patchInfo.floatPatches)
    {
        const float value = stream.ReadValueType<float>();
        memcpy(bytes + patch.patchOffset, &value, sizeof(value));
    }
    for (const GfxPatch& patch : patchInfo.vectorPatches)
        if (const void* value = Take(stream, kVectorBytes))
            memcpy(bytes + patch.patchOffset, value, kVectorBytes);
    for (size_t i = 0; i < patchInfo.valuePatches.size(); ++i)
        if (const void* value = Take(stream, valueBytes[i]))
            memcpy(bytes + patchInfo.valuePatches[i].patchOffset, value, valueBytes[i]);
    for (const GfxTexEnvPatch& patch : patchInfo.texEnvPatches)
    {
        uint8_t* at = bytes + patch.patchOffset;
        if ((patch.patchFlags & GfxTexEnvPatch::kPatchTexture) != 0)
            if (const void* properties = Take(stream, kTexEnvPropertyBytes))
                StoreTexEnvProperties(at, properties);
        if ((patch.patchFlags & GfxTexEnvPatch::kPatchMatrix) != 0)
            if (const void* matrix = Take(stream, kMatrixBytes))
                memcpy(at + offsetof(TexEnvData, matrix), matrix, kMatrixBytes);
    }
    for (const GfxPatch& patch : patchInfo.bufferPatches)
    {
        const ComputeBufferID value = stream.ReadValueType<ComputeBufferID>();
        memcpy(bytes + patch.patchOffset, &value, sizeof(value));
    }
}

ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient* client, const void* data, size_t size, DisplayListContext& context)
    : m_Client(client)
    , m_CalledLists(kMemGfxThread)
{
    m_ListData.buffer.resize_uninitialized(size);
    if (size != 0)
        memcpy(m_ListData.buffer.data(), data, size);
    m_ListData.patchInfo = context.patchInfo;
    m_ListData.CheckPatches();
    m_HasSetShaders = context.hasSetShaders;
    memcpy(m_ShadersActive, context.shadersActive, sizeof(m_ShadersActive));
    m_CalledLists.swap(context.calledLists);

    const int fog = context.fogParamsOffset;
    if (fog < 0)
        m_FogParamsOffset = fog;
    else if ((size_t)fog <= size && sizeof(GfxFogParams) <= size - (size_t)fog)
        m_FogParamsOffset = (int)CopyClientData((size_t)fog, sizeof(GfxFogParams));
    else
        ErrorString(Format("Display list: the fog record at %d lies outside the %zu recorded bytes", fog, size));
}

ThreadedDisplayList::ThreadedDisplayList(const void* data, size_t size)
    : m_CalledLists(kMemGfxThread)
{
    m_ListData.buffer.resize_uninitialized(size);
    if (size != 0)
        memcpy(m_ListData.buffer.data(), data, size);
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* list : m_CalledLists)
        list->Release();
}

size_t ThreadedDisplayList::CopyClientData(size_t offset, size_t size)
{
    const size_t newOffset = m_ClientData.buffer.size();
    m_ClientData.buffer.resize_uninitialized(newOffset + size);
    memcpy(m_ClientData.buffer.data() + newOffset, m_ListData.buffer.data() + offset, size);
    const GfxPatchInfo& from = m_ListData.patchInfo;
    GfxPatchInfo& to = m_ClientData.patchInfo;
    CopyPatchesInRange(from.floatPatches, to.floatPatches, offset, size, newOffset);
    CopyPatchesInRange(from.vectorPatches, to.vectorPatches, offset, size, newOffset);
    CopyPatchesInRange(from.bufferPatches, to.bufferPatches, offset, size, newOffset);
    for (size_t i = 0; i < from.valuePatches.size(); ++i)
    {
        const GfxPatch& patch = from.valuePatches[i];
        if (patch.patchOffset < offset || patch.patchOffset >= offset + size || m_ListData.valueBytes[i] > offset + size - patch.patchOffset)
            continue;
        GfxPatch moved = patch;
        moved.patchOffset = patch.patchOffset - offset + newOffset;
        to.valuePatches.push_back(moved);
        m_ClientData.valueBytes.push_back(m_ListData.valueBytes[i]);
    }
    return newOffset;
}

void ThreadedDisplayList::Call()
{
    GfxDeviceClient* client = m_Client;
    if (client == nullptr)
    {
        ErrorString("A display list that no device recorded cannot be called");
        return;
    }
    if (client->IsSerializing())
    {
        // The worker drops this reference when it has played the list; inside a recording the
        // reference belongs to the recording, and each replay takes one of its own.
        AddRef();
        if (client->IsRecording())
            client->GetCurrentContext().calledLists.push_back(this);
        ThreadedStreamBuffer& stream = *client->GetCommandQueue();
        stream.WriteValueType<uint32_t>((uint32_t)kGfxCmd_DisplayList_Call);
        stream.WriteValueType<ThreadedDisplayList*>(this);
        m_ListData.WriteParameters(stream);
    }
    else if (GfxDeviceWorker* worker = client->GetGfxDeviceWorker())
    {
        m_ListData.PatchImmediate();
        worker->CallImmediate(this);
    }
    else
    {
        ErrorString("A display list cannot be played without the device's worker");
        return;
    }
    UpdateClientDevice(*client);
}

void ThreadedDisplayList::Patch(ThreadedStreamBuffer& stream)
{
    m_ListData.Patch(stream);
}

void ThreadedDisplayList::UpdateClientDevice(GfxDeviceClient& client)
{
    if (!m_ClientData.IsEmpty())
        m_ClientData.PatchImmediate();
    if (m_FogParamsOffset == DisplayListContext::kFogDisabled)
    {
        client.UpdateFogDisabled();
    }
    else if (m_FogParamsOffset >= 0)
    {
        GfxFogParams fog;
        memcpy(&fog, m_ClientData.buffer.data() + m_FogParamsOffset, sizeof(fog));
        client.UpdateFogEnabled(fog);
    }
    if (m_HasSetShaders)
        client.UpdateShadersActive(m_ShadersActive);
}
