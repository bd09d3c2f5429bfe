// BufferedVBO: a vertex buffer that keeps a CPU copy of the streams it may be asked to map, in
// one 32-byte aligned block with each stream on a 16-byte boundary. Subclasses upload from it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/VBO.h"

class BufferedVBO : public VBO
{
public:
    ~BufferedVBO() override;

    // Copies the streams whose mode bufferMode marks true; the copy is reused when its size stays.
    void BufferVertexData(const VertexBufferData& data, const bool* bufferMode);
    // Streams of modes 1 and 2.
    void BufferAccessibleVertexData(const VertexBufferData& data);
    void BufferAllVertexData(const VertexBufferData& data);
    void UnbufferVertexData();

    bool MapVertexStream(VertexStreamData& outData, unsigned int stream) override;
    void UnmapVertexStream(unsigned int stream) override;
    void UnloadSourceVertices() override { UnbufferVertexData(); }
    int GetRuntimeMemorySize() const override { return (int)m_AllocatedSize; }

    uint8_t* GetStreamBuffer(unsigned int stream) const { return m_Data + m_BufferedStreams[stream & 3].offset; }
    // Null with stride 0 for an absent channel.
    uint8_t* GetChannelDataAndStride(ShaderChannel channel, uint32_t& outStride) const;
    void GetChannelDataAndStrides(void* outData[kShaderChannelCount], uint32_t outStrides[kShaderChannelCount]) const;
    void GetChannelOffsetsAndStrides(void* outOffsets[kShaderChannelCount], uint32_t outStrides[kShaderChannelCount]) const;

    const StreamInfo& GetBufferedStream(unsigned int stream) const { return m_BufferedStreams[stream & 3]; }
    uint32_t GetBufferedDataSize() const { return m_DataSize; }
    uint32_t GetBufferedVertexCount() const { return m_VertexCount; }
    const uint8_t* GetBufferedData() const { return m_Data; }

protected:
    ChannelInfo m_Channels[kShaderChannelCount] = {};
    StreamInfo m_BufferedStreams[kMaxVertexStreams] = {};
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    uint32_t m_VertexCount = 0;
    uint64_t m_AllocatedSize = 0;
};
