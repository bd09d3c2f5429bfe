// The mesh on the graphics device: the vertex and index descriptions handed to its buffer, the
// lazy and partial upload of what changed, uploads into another renderer's buffer, the release
// of the CPU copies of meshes scripts may not read, and device loss and recreation.
#include "Runtime/Filters/Mesh/Mesh.h"

#include <cstring>

#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResetCallbacks.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManager.h"

PROFILER_INFORMATION(gMeshCreateVBOProfile, "Mesh.CreateVBO", kProfilerRender);

namespace
{
const unsigned int kPositionChannelBit = 1u << kShaderChannelVertex;
const unsigned int kColorChannelBit = 1u << kShaderChannelColor;
}

VBO* Mesh::GetSharedVBO(unsigned int wantedChannels)
{
    // A mesh that released its CPU vertices draws from the buffer it has.
    if (m_IsReadable || m_KeepVertices || m_SharedVBO == nullptr)
    {
        if (m_DynamicBuffers && m_SharedVBO != nullptr && m_SharedVBO->IsVertexBufferLost())
            m_VertexUploadPending = true;
        if (wantedChannels == 0)
            wantedChannels = kPositionChannelBit;
        if ((wantedChannels & ~m_VBOChannels) != 0 || m_VertexUploadPending || m_IndexUploadPending)
            CreateSharedVBO(wantedChannels);
    }
    return m_SharedVBO;
}

void Mesh::CreateSharedVBO(unsigned int channelMask)
{
    // A mesh without indices has no device buffer; the next one starts from nothing uploaded.
    if (m_IndexBuffer.empty())
    {
        DeleteSharedVBO();
        return;
    }
    // Without a device there is nothing to upload to: the data stays pending.
    if (!IsGfxDevice())
        return;

    PROFILER_AUTO(gMeshCreateVBOProfile, this);
    ObjectAllocationRootScope root(this);
    if (m_SharedVBO == nullptr)
    {
        m_SharedVBO = GetGfxDevice().CreateVBO();
        if (m_SharedVBO == nullptr)
            return;
        m_SharedVBO->SetHideFromRuntimeStats(m_ExcludeFromVBOStats);
    }
    WaitOnRenderThreadUse();

    // Channels once uploaded stay in the buffer.
    const unsigned int uploadMask = channelMask | m_VBOChannels;
    // A released block cannot be sent again: the buffer keeps what it holds.
    const bool hasVertices = m_VertexData.GetDataPtr() != nullptr || GetVertexCount() == 0;
    if (hasVertices && (m_VertexUploadPending || uploadMask != m_VBOChannels))
    {
        if (m_DynamicBuffers)
            m_SharedVBO->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        VertexBufferData vertices;
        GetVertexBufferData(vertices, uploadMask);
        m_SharedVBO->UpdateVertexData(vertices);
        m_VertexUploadPending = false;
        m_VBOChannels = uploadMask;
    }
    if (m_IndexUploadPending)
    {
        if (m_DynamicBuffers)
            m_SharedVBO->SetIndicesDynamic(true);
        IndexBufferData indices;
        GetIndexBufferData(indices);
        m_SharedVBO->UpdateIndexData(indices);
        m_IndexUploadPending = false;
    }
}

bool Mesh::CopyToVBO(unsigned int channelMask, VBO& vbo)
{
    if (m_IndexBuffer.empty())
        return false;
    PROFILER_AUTO(gMeshCreateVBOProfile, this);
    VertexBufferData vertices;
    GetVertexBufferData(vertices, channelMask);
    vbo.UpdateVertexData(vertices);
    IndexBufferData indices;
    GetIndexBufferData(indices);
    vbo.UpdateIndexData(indices);
    return true;
}

void Mesh::InitVertexBufferData(unsigned int wantedChannels)
{
    // Shaders that read colours get opaque white; no other channel is made up.
    if (m_VertexData.GetDataPtr() == nullptr || (wantedChannels & kColorChannelBit) == 0 || m_VertexData.HasChannel(kShaderChannelColor))
        return;
    ResizeVertices(GetVertexCount(), GetAvailableChannels() | kColorChannelBit);
    StrideIterator<ColorRGBA32> colors = m_VertexData.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    if (colors.GetPointer() == nullptr)
        return;
    for (unsigned int i = 0; i < GetVertexCount(); ++i)
        colors[i] = ColorRGBA32(255, 255, 255, 255);
}

void Mesh::GetVertexBufferData(VertexBufferData& buffer, unsigned int wantedChannels)
{
    InitVertexBufferData(wantedChannels);
    memcpy(buffer.channels, m_VertexData.GetChannels(), sizeof(buffer.channels));
    memcpy(buffer.streams, m_VertexData.GetStreams(), sizeof(buffer.streams));
    // The second UV set reads the first when the mesh has only one.
    if (m_VertexData.HasChannel(kShaderChannelTexCoord0) && !m_VertexData.HasChannel(kShaderChannelTexCoord1))
    {
        const ChannelInfo& first = buffer.channels[kShaderChannelTexCoord0];
        buffer.channels[kShaderChannelTexCoord1] = first;
        buffer.streams[first.stream].channelMask |= 1u << kShaderChannelTexCoord1;
    }
    buffer.buffer = m_VertexData.GetDataPtr();
    buffer.bufferSize = m_VertexData.GetDataSize();
    buffer.vertexCount = GetVertexCount();
}

void Mesh::GetIndexBufferData(IndexBufferData& buffer) const
{
    buffer.indices = m_IndexBuffer.empty() ? nullptr : m_IndexBuffer.data();
    buffer.count = (uint32_t)(m_IndexBuffer.size() / 2);
    buffer.hasTopologies = 0;
    for (const SubMesh& submesh : m_SubMeshes)
    {
        if ((unsigned int)submesh.topology < (unsigned int)kPrimitiveTypeCount)
            buffer.hasTopologies |= 1u << submesh.topology;
    }
}

void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    ClearSkinCache();
    // A released block has nothing left to lay out or send.
    if (m_VertexData.GetDataPtr() == nullptr && GetVertexCount() != 0)
        return;

    // Compact channel formats the device cannot read become floats; a changed skin or blend
    // shapes choose their streams.
    UpdateVertexFormat();

    // Skinned meshes keep their CPU data for skinning and upload into their renderer's buffer;
    // blend shapes are applied to the CPU data too, so a mesh with them keeps it as well.
    const bool skinned = !m_Skin.empty();
    const bool releaseCopies = !m_IsReadable && !skinned && !HasBlendShapes();
    unsigned int channels = GetAvailableChannels();
    // Once the CPU vertices are gone, the buffer must already serve shaders that want colours.
    if (releaseCopies && !m_KeepVertices)
        channels |= kColorChannelBit;
    if (!skinned)
        CreateSharedVBO(channels);
    if (!releaseCopies || m_SharedVBO == nullptr)
        return;

    // Only what the device holds a copy of is released.
    bool verticesReleased = false;
    if (!m_KeepVertices && !m_SharedVBO->IsUsingSourceVertices())
    {
        WaitOnRenderThreadUse();
        m_VertexData.Deallocate();
        m_SharedVBO->UnloadSourceVertices();
        verticesReleased = true;
    }
    // The indices go only together with the vertices: a mesh that keeps its vertices is
    // uploaded again from them, and an empty index buffer would then delete its device buffer.
    if (verticesReleased && !m_KeepIndices && !m_SharedVBO->IsUsingSourceIndices())
        IndexContainer().swap(m_IndexBuffer);
}

void Mesh::DeleteSharedVBO()
{
    if (m_SharedVBO != nullptr && IsGfxDevice())
    {
        WaitOnRenderThreadUse();
        GetGfxDevice().DeleteVBO(m_SharedVBO);
    }
    m_SharedVBO = nullptr;
    m_VBOChannels = 0;
    m_VertexUploadPending = true;
    m_IndexUploadPending = true;
}

void Mesh::UnloadVBOFromGfxDevice()
{
    DeleteSharedVBO();
    m_RenderThreadFence = 0;
    m_WaitForRenderThread = false;
}

void Mesh::ReloadVBOToGfxDevice()
{
    const bool hasCPUData = m_VertexData.GetDataPtr() != nullptr || GetVertexCount() == 0;
    if (m_IsReadable || hasCPUData)
    {
        // The next GetSharedVBO uploads everything again.
        m_VBOChannels = 0;
        m_VertexUploadPending = true;
        m_IndexUploadPending = true;
    }
    else if (IsPersistent())
    {
        // The CPU copy was released: the mesh is read again from its file, which uploads it.
        GetPersistentManager().ReloadFromDisk(this);
    }
    SwizzleVertexColorsIfNeeded();
}

namespace
{
// Meshes give up their buffers and upload again on the new device.
void UnloadAllMeshesFromGfxDevice()
{
    dynamic_array<Object*, alignof(Object*)> meshes(kMemTempAlloc);
    Object::FindObjectsOfType(kMeshClassID, &meshes, false);
    for (Object* mesh : meshes)
        static_cast<Mesh*>(mesh)->UnloadVBOFromGfxDevice();
}

void ReloadAllMeshesToGfxDevice()
{
    dynamic_array<Object*, alignof(Object*)> meshes(kMemTempAlloc);
    Object::FindObjectsOfType(kMeshClassID, &meshes, false);
    for (Object* mesh : meshes)
        static_cast<Mesh*>(mesh)->ReloadVBOToGfxDevice();
}

RegisterGfxDeviceResetCallback s_MeshUnloadOnDeviceReset(kGfxResetUnloadMeshes, &UnloadAllMeshesFromGfxDevice);
RegisterGfxDeviceResetCallback s_MeshReloadOnDeviceReset(kGfxResetReloadMeshes, &ReloadAllMeshesToGfxDevice);
}
