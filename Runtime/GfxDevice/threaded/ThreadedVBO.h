// ThreadedVBO and ThreadedDynamicVBO: the main thread's vertex buffers of the client device.
// Every change and draw becomes a command for the worker, whose real buffer sits in the shared
// record; a CPU copy of the accessible streams lets the main thread still map them. Without a
// render thread (or while the main thread holds the device) they call the real buffers at once.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/BufferedVBO.h"

class GfxDeviceClient;
struct ClientDeviceVBO;

class ThreadedVBO : public BufferedVBO
{
public:
    explicit ThreadedVBO(GfxDeviceClient& client);
    ~ThreadedVBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, unsigned int firstIndexByte, unsigned int indexCount, GfxPrimitiveType topology, unsigned int firstVertex, unsigned int vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, unsigned int indexCount, GfxPrimitiveType topology, unsigned int vertexRangeBegin, unsigned int vertexRangeEnd, unsigned int drawVertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& outData, unsigned int stream) override;
    void UnmapVertexStream(unsigned int stream) override;
    bool IsVertexBufferLost() const override;
    bool IsIndexBufferLost() const override;
    void SetMappedFromRenderThread(bool mapped) override { m_MappedFromRenderThread = mapped; }
    void SetVertexStreamMode(unsigned int stream, StreamMode mode) override;
    void SetIndicesDynamic(bool dynamic) override;
    int GetRuntimeMemorySize() const override;
    void UseAsStreamOutput() override;

    // A dynamic stream's contents are gone with the device's dynamic buffers.
    void ResetDynamicVB();
    void MarkBuffersLost();

    ClientDeviceVBO* GetRecord() const { return m_Record; }
    // The real buffer when the calling thread may use it (no render thread, or it holds the device).
    VBO* GetRealVBO() const;

private:
    bool IsWritingCommands() const;

    GfxDeviceClient& m_Client;
    ClientDeviceVBO* m_Record;
    VBO* m_DirectVBO = nullptr;
    uint32_t m_VertexBytes = 0;
    uint32_t m_IndexBytes = 0;
    bool m_MappedFromRenderThread = false;
    bool m_VertexBufferLost = false;
    bool m_IndexBufferLost = false;
};

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);

    // The chunk is client memory and always available.
    bool GetChunk(unsigned int channelMask, unsigned int maxVertices, unsigned int maxIndices, RenderMode renderMode, void** outVertices, void** outIndices) override;
    // Sends the chunk; an empty chunk, or one without indices that were asked for, is not drawn.
    void ReleaseChunk(unsigned int actualVertices, unsigned int actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;

private:
    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_ChunkVertices;
    dynamic_array<uint16_t> m_ChunkIndices;
    uint32_t m_MaxVertices = 0;
    uint32_t m_MaxIndices = 0;
    bool m_ValidChunk = false;
};
