// DynamicNullVBO: the OpenGL device's chunk buffer. A chunk is plain client memory, grown on
// demand and never shrunk, drawn with client-side vertex arrays; there is no chunk limit.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/VBO.h"

class DynamicNullVBO : public DynamicVBO
{
public:
    DynamicNullVBO() = default;
    ~DynamicNullVBO() override;

    bool GetChunk(unsigned int channelMask, unsigned int maxVertices, unsigned int maxIndices, RenderMode renderMode, void** outVertices, void** outIndices) override;
    void ReleaseChunk(unsigned int actualVertices, unsigned int actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;

    uint32_t GetVertexCapacity() const { return m_VertexCapacity; }
    uint32_t GetIndexCapacity() const { return m_IndexCapacity; }

private:
    uint8_t* m_Vertices = nullptr;
    uint32_t m_VertexCapacity = 0;
    uint16_t* m_Indices = nullptr;
    uint32_t m_IndexCapacity = 0;
    const uint8_t* m_ChannelPointers[kShaderChannelCount] = {};
};
