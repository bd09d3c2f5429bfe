// VBO: the device's vertex buffer, which every device implementation derives its buffers from,
// linked into its device's registry while it lives; DynamicVBO: the device's per-frame chunk
// buffer for vertices built on the fly. Also the vertex data a mesh hands over, the default
// layout of the six shader channels and the vertex-layout helpers.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class ChannelAssigns;

// The vertices a mesh hands to its buffer: six channel records over up to four streams in one
// block of memory.
struct VertexBufferData
{
    ChannelInfo channels[kShaderChannelCount];
    StreamInfo streams[4];
    uint8_t* buffer;
    uint32_t bufferSize;
    uint32_t vertexCount;
};

// A mesh's 16-bit indices.
struct IndexBufferData
{
    const void* indices;
    uint32_t count;
    // Bit (1 << topology) for the topology of every submesh drawn from them.
    uint32_t hasTopologies = 0;
};

// One mapped vertex stream.
struct VertexStreamData
{
    uint8_t* buffer;
    uint32_t channelMask;
    uint32_t stride;
    uint32_t vertexCount;
};

class VBO
{
public:
    enum { kMaxVertexStreams = 4 };

    enum StreamMode
    {
        kStreamModeNoAccess = 0,
        kStreamModeWritePersist = 1,
        kStreamModeDynamic = 2
    };

    VBO();
    virtual ~VBO();

    virtual void UpdateVertexData(const VertexBufferData& buffer) = 0;
    virtual void UpdateIndexData(const IndexBufferData& buffer) = 0;
    virtual void DrawVBO(const ChannelAssigns& channels, unsigned int firstIndexByte, unsigned int indexCount, GfxPrimitiveType topology, unsigned int firstVertex, unsigned int vertexCount) = 0;
    virtual void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, unsigned int indexCount, GfxPrimitiveType topology, unsigned int vertexRangeBegin, unsigned int vertexRangeEnd, unsigned int drawVertexCount) = 0;
    virtual void Recreate() {}
    // Fills outData with the stream's memory; false when the stream cannot be mapped.
    virtual bool MapVertexStream(VertexStreamData& outData, unsigned int stream) = 0;
    virtual void UnmapVertexStream(unsigned int stream) = 0;
    virtual bool IsVertexStreamMapped(unsigned int stream) const { return stream < kMaxVertexStreams && m_IsStreamMapped[stream]; }
    virtual bool IsVertexBufferLost() const = 0;
    virtual bool IsIndexBufferLost() const { return false; }
    virtual bool IsUsingSourceVertices() const { return false; }
    virtual bool IsUsingSourceIndices() const { return false; }
    virtual void UnloadSourceVertices() {}
    virtual void SetMappedFromRenderThread(bool) {}
    virtual void SetVertexStreamMode(unsigned int stream, StreamMode mode);
    StreamMode GetVertexStreamMode(unsigned int stream) const { return stream < kMaxVertexStreams ? (StreamMode)m_StreamModes[stream] : kStreamModeNoAccess; }
    virtual void SetIndicesDynamic(bool dynamic) { m_IndicesDynamic = dynamic; }
    virtual int GetRuntimeMemorySize() const = 0;
    virtual void UseAsStreamOutput() {}

    bool IsAnyStreamMapped() const;
    // Some stream holds channels and has this mode.
    bool HasStreamWithMode(StreamMode mode) const;

    // Interleaved vertices the device builds itself hold the present channels in channel order
    // at these sizes, without gaps.
    static int GetDefaultChannelByteSize(int channel);
    static int GetDefaultChannelFormat(int channel);
    static int GetDefaultChannelDimension(int channel);
    // The stride of such vertices for a channel mask.
    static int GetDefaultVertexStride(uint32_t channelMask);

    // A buffer hidden from the statistics is still recreated with the others.
    bool GetHideFromRuntimeStats() const { return m_HideFromRuntimeStats; }
    void SetHideFromRuntimeStats(bool hide) { m_HideFromRuntimeStats = hide; }

    ListNode<VBO>& GetRegistryNode() { return m_RegistryNode; }

protected:
    ListNode<VBO> m_RegistryNode;
    StreamInfo m_Streams[kMaxVertexStreams] = {};
    uint8_t m_StreamModes[kMaxVertexStreams] = {};
    bool m_IsStreamMapped[kMaxVertexStreams] = {};
    bool m_HideFromRuntimeStats = false;
    bool m_IndicesDynamic = false;
};

class DynamicVBO
{
public:
    enum RenderMode
    {
        kDrawIndexedTriangles = 0,
        kDrawTriangleStrip = 1,
        kDrawQuads = 2,
        kDrawIndexedTriangleStrip = 3,
        kDrawIndexedLines = 4,
        kDrawIndexedPoints = 5,
        kDrawIndexedQuads = 6
    };

    virtual ~DynamicVBO() {}
    virtual bool GetChunk(unsigned int channelMask, unsigned int maxVertices, unsigned int maxIndices, RenderMode renderMode, void** outVertices, void** outIndices) = 0;
    virtual void ReleaseChunk(unsigned int actualVertices, unsigned int actualIndices) = 0;
    virtual void DrawChunk(const ChannelAssigns& channels) = 0;
    virtual void Recreate() {}

protected:
    uint32_t m_LastChunkShaderChannelMask = 0;
    uint32_t m_LastChunkStride = 0;
    uint32_t m_LastChunkVertices = 0;
    uint32_t m_LastChunkIndices = 0;
    RenderMode m_LastRenderMode = kDrawIndexedTriangles;
    bool m_IsChunkInProgress = false;
};

// Bytes of a vertex by flags: bit 0 position, bit 1 normal, bits 2-3 colour count, bits 4-5
// texture coordinate set count.
int GetVertexSize(unsigned int flags);
// Per channel the address of its first element, 0 (or null) for absent channels.
void GetVertexStreamOffsets(const VertexBufferData& data, size_t offsets[kShaderChannelCount], size_t base, unsigned int);
void GetVertexStreamPointers(const VertexBufferData& data, void* pointers[kShaderChannelCount], void* base, unsigned int);
// Each quad (a, b, c, d) becomes (a, b, c) and (a, c, d); returns the quads written, at most what
// fits in destBytes.
int FillIndexBufferForQuads(uint16_t* dest, int destBytes, const uint16_t* quads, int quadCount);
void CopyVertexBuffer(const VertexBufferData& data, void* dest);
void CopyVertexStream(const VertexBufferData& data, void* dest, unsigned int stream);
