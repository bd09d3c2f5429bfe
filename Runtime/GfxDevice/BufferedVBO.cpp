// The CPU copy of a vertex buffer's accessible streams.
#include "Runtime/GfxDevice/BufferedVBO.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

BufferedVBO::~BufferedVBO()
{
    UnbufferVertexData();
}

// Lays out the chosen streams, then sizes the block, then copies, since the copy needs both
// offsets and memory. m_StreamModes must be set beforehand. A change of size in either direction
// replaces the block, and pointers obtained earlier become invalid.
void BufferedVBO::BufferVertexData(const VertexBufferData& data, const bool* bufferMode)
{
    memcpy(m_Channels, data.channels, sizeof(m_Channels));
    uint32_t size = 0;
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
    {
        const StreamInfo& source = data.streams[stream];
        // Caps the mode so that it stays within the three entries the callers in this class pass.
        const uint8_t mode = std::min<uint8_t>(m_StreamModes[stream], (uint8_t)kStreamModeDynamic);
        if (bufferMode[mode] && source.channelMask != 0)
        {
            m_BufferedStreams[stream] = source;
            m_BufferedStreams[stream].offset = size;
            // Rounds the end up to 16 bytes: 5 vertices of stride 12 take 60 bytes, so the next
            // stream starts at 64.
            size = (size + (uint32_t)source.stride * data.vertexCount + 15u) & ~15u;
        }
        else
        {
            // A zero channel mask marks the stream as not copied, and the copy loop below skips
            // it.
            memset(&m_BufferedStreams[stream], 0, sizeof(StreamInfo));
        }
    }
    // The spare 16 bytes let the last stream be read in whole 16-byte steps.
    const uint64_t allocation = (uint64_t)size + 16;
    if (allocation != m_AllocatedSize)
    {
        if (m_Data != nullptr)
            KORVA_FREE(kMemVertexData, m_Data);
        m_Data = (uint8_t*)KORVA_MALLOC_ALIGNED(kMemVertexData, allocation, 32);
        m_AllocatedSize = allocation;
    }
    // The size without the spare bytes.
    m_DataSize = size;
    m_VertexCount = data.vertexCount;
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
        if (m_BufferedStreams[stream].channelMask != 0)
            CopyVertexStream(data, m_Data + m_BufferedStreams[stream].offset, stream);
}

void BufferedVBO::BufferAccessibleVertexData(const VertexBufferData& data)
{
    // Indexed by stream mode; mode 0, no access, is left out.
    const bool modes[3] = { false, true, true };
    BufferVertexData(data, modes);
}

void BufferedVBO::BufferAllVertexData(const VertexBufferData& data)
{
    const bool modes[3] = { true, true, true };
    BufferVertexData(data, modes);
}

// Clearing m_AllocatedSize makes the next BufferVertexData allocate again, as its size is at least
// 16. Stream layouts and vertex count stay, so a null m_Data is the sign that there is no copy.
void BufferedVBO::UnbufferVertexData()
{
    if (m_Data != nullptr)
        KORVA_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
    m_AllocatedSize = 0;
    m_DataSize = 0;
}

// On failure outData is left untouched. An accessible stream without channels still maps, with
// mask and stride 0.
bool BufferedVBO::MapVertexStream(VertexStreamData& outData, unsigned int stream)
{
    if (stream >= kMaxVertexStreams || m_StreamModes[stream] == kStreamModeNoAccess || m_Data == nullptr)
        return false;
    const StreamInfo& info = m_BufferedStreams[stream];
    outData.buffer = m_Data + info.offset;
    outData.channelMask = info.channelMask;
    outData.stride = info.stride;
    outData.vertexCount = m_VertexCount;
    m_IsStreamMapped[stream] = true;
    return true;
}

void BufferedVBO::UnmapVertexStream(unsigned int stream)
{
    if (stream < kMaxVertexStreams)
        m_IsStreamMapped[stream] = false;
}

// The pointer leads to the channel's first value; later ones follow at outStride. It holds only
// until the block is replaced or freed.
uint8_t* BufferedVBO::GetChannelDataAndStride(ShaderChannel channel, uint32_t& outStride) const
{
    const ChannelInfo& info = m_Channels[channel];
    if (info.dimension == 0 || m_Data == nullptr)
    {
        outStride = 0;
        return nullptr;
    }
    const StreamInfo& stream = m_BufferedStreams[info.stream & 3];
    outStride = stream.stride;
    return m_Data + stream.offset + info.offset;
}

void BufferedVBO::GetChannelDataAndStrides(void* outData[kShaderChannelCount], uint32_t outStrides[kShaderChannelCount]) const
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        outData[channel] = GetChannelDataAndStride((ShaderChannel)channel, outStrides[channel]);
}

// The results are byte offsets from the start of the block stored as pointers, not addresses to
// read: stream offset 64 and channel offset 12 give 76. They do not depend on m_Data, so they can
// be asked for after the copy is freed.
void BufferedVBO::GetChannelOffsetsAndStrides(void* outOffsets[kShaderChannelCount], uint32_t outStrides[kShaderChannelCount]) const
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = m_Channels[channel];
        const StreamInfo& stream = m_BufferedStreams[info.stream & 3];
        outOffsets[channel] = (void*)(uintptr_t)(stream.offset + info.offset);
        outStrides[channel] = stream.stride;
    }
}
