// ARBVBO: a mesh's vertex buffer on OpenGL: one buffer object for all its vertex streams and one
// for its 16-bit indices; draws are split into pieces the driver takes in one call.
#pragma once

#include "Runtime/GfxDevice/VBO.h"

class ARBVBO : public VBO
{
public:
    // Index draws are split at this many indices per call.
    enum { kMaxIndicesPerDraw = 63000 };

    ARBVBO() = default;
    ~ARBVBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, unsigned int firstIndexByte, unsigned int indexCount, GfxPrimitiveType topology, unsigned int firstVertex, unsigned int vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, unsigned int indexCount, GfxPrimitiveType topology, unsigned int vertexRangeBegin, unsigned int vertexRangeEnd, unsigned int drawVertexCount) override;
    bool MapVertexStream(VertexStreamData& outData, unsigned int stream) override;
    void UnmapVertexStream(unsigned int stream) override;
    bool IsVertexBufferLost() const override { return false; }
    // After a failed index upload, until the next one: the indices are undefined.
    bool IsIndexBufferLost() const override { return m_IndicesLost; }
    int GetRuntimeMemorySize() const override { return (int)(m_VertexBytes + m_IndexBytes); }

    unsigned int GetVertexBufferName() const { return m_VertexBuffer; }
    unsigned int GetIndexBufferName() const { return m_IndexBuffer; }

private:
    // Binds the channels, then draws indices at the given GL address (an offset into the bound
    // index buffer, or client memory).
    void DrawInternal(const ChannelAssigns& channels, const uint8_t* indices, unsigned int indexCount, GfxPrimitiveType topology, unsigned int vertexCount);

    ChannelInfo m_Channels[kShaderChannelCount] = {};
    uint32_t m_VertexCount = 0;
    unsigned int m_VertexBuffer = 0;
    unsigned int m_IndexBuffer = 0;
    uint32_t m_VertexBytes = 0;
    uint32_t m_IndexBytes = 0;
    bool m_IndicesLost = false;
};

// Primitives drawn by that many indices of the topology, as the statistics count them.
int GetPrimitiveCountGL(GfxPrimitiveType topology, int indexCount);
