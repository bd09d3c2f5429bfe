// The vertex buffer base: its registry link and stream flags; the default channel layout and the
// vertex-layout helpers.
#include "Runtime/GfxDevice/VBO.h"

#include <algorithm>
#include <cstring>

// The registry node is given this buffer as its owner; the constructor body itself enters it in no
// list.
VBO::VBO() : m_RegistryNode(this)
{
}

VBO::~VBO()
{
    // A buffer that outlives its registration must not leave a dangling link behind.
    m_RegistryNode.RemoveFromList();
}

// Recording a mode moves no data. A mode takes effect where it is read later, so it has to be set
// before the upload or copy it should govern. A stream out of range is ignored.
void VBO::SetVertexStreamMode(unsigned int stream, StreamMode mode)
{
    if (stream >= kMaxVertexStreams)
        return;
    m_StreamModes[stream] = (uint8_t)mode;
}

bool VBO::IsAnyStreamMapped() const
{
    for (bool mapped : m_IsStreamMapped)
        if (mapped)
            return true;
    return false;
}

bool VBO::HasStreamWithMode(StreamMode mode) const
{
    // Unused streams must be skipped: their mode starts as 0, so they would otherwise all answer
    // to kStreamModeNoAccess.
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
        if (m_Streams[stream].channelMask != 0 && m_StreamModes[stream] == mode)
            return true;
    return false;
}

namespace
{
// These tables are indexed by shader channel: position, normal, colour, two uv sets, tangent.
// Their order must stay that of the channel numbers.
const int kDefaultChannelByteSizes[kShaderChannelCount] = { 12, 12, 4, 8, 8, 16 };
const int kDefaultChannelFormatsVBO[kShaderChannelCount] = { kChannelFormatFloat, kChannelFormatFloat, kChannelFormatColor, kChannelFormatFloat, kChannelFormatFloat, kChannelFormatFloat };
// A colour counts as one element of four packed bytes, hence 1. For the float channels the byte
// size is four times the dimension.
const int kDefaultChannelDimensionsVBO[kShaderChannelCount] = { 3, 3, 1, 2, 2, 4 };
}

int VBO::GetDefaultChannelByteSize(int channel)
{
    return channel >= 0 && channel < kShaderChannelCount ? kDefaultChannelByteSizes[channel] : 0;
}

int VBO::GetDefaultChannelFormat(int channel)
{
    return channel >= 0 && channel < kShaderChannelCount ? kDefaultChannelFormatsVBO[channel] : 0;
}

int VBO::GetDefaultChannelDimension(int channel)
{
    return channel >= 0 && channel < kShaderChannelCount ? kDefaultChannelDimensionsVBO[channel] : 0;
}

// Position, colour and the first uv set give 12 + 4 + 8 = 24. Mask bits beyond the last channel
// add nothing.
int VBO::GetDefaultVertexStride(uint32_t channelMask)
{
    int stride = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if ((channelMask & (1u << channel)) != 0)
            stride += kDefaultChannelByteSizes[channel];
    return stride;
}

// For example 0x17 has both low bits set, a colour count of 1 and a uv set count of 1: 12 + 12 + 4
// + 8 = 36.
int GetVertexSize(unsigned int flags)
{
    int size = 0;
    if ((flags & 1) != 0)
        size += 12;
    if ((flags & 2) != 0)
        size += 12;
    size += 4 * ((flags >> 2) & 3);
    size += 8 * ((flags >> 4) & 3);
    return size;
}

void GetVertexStreamOffsets(const VertexBufferData& data, size_t offsets[kShaderChannelCount], size_t base, unsigned int)
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = data.channels[channel];
        // Masking the stream number keeps the index inside the four streams. With base 100, a
        // stream at 36 and a channel at 4 the result is 140; an absent channel gets 0 without the
        // base.
        offsets[channel] = info.dimension != 0 ? base + data.streams[info.stream & 3].offset + info.offset : 0;
    }
}

void GetVertexStreamPointers(const VertexBufferData& data, void* pointers[kShaderChannelCount], void* base, unsigned int)
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = data.channels[channel];
        pointers[channel] = info.dimension != 0 ? (uint8_t*)base + data.streams[info.stream & 3].offset + info.offset : nullptr;
    }
}

int FillIndexBufferForQuads(uint16_t* dest, int destBytes, const uint16_t* quads, int quadCount)
{
    // A quad becomes six 16-bit indices, 12 bytes. The division rounds down, so a quad that fits
    // in part is left out: 24 bytes take two quads even if three are given.
    const int count = std::min(destBytes / 12, quadCount);
    for (int quad = 0; quad < count; ++quad)
    {
        const uint16_t* corners = quads + quad * 4;
        uint16_t* out = dest + quad * 6;
        out[0] = corners[0];
        out[1] = corners[1];
        out[2] = corners[2];
        out[3] = corners[0];
        out[4] = corners[2];
        out[5] = corners[3];
    }
    // A negative count runs no loop and is reported as 0.
    return std::max(count, 0);
}

// The destination must hold bufferSize bytes. Without source data it is left as it was.
void CopyVertexBuffer(const VertexBufferData& data, void* dest)
{
    if (data.buffer != nullptr)
        memcpy(dest, data.buffer, data.bufferSize);
}

void CopyVertexStream(const VertexBufferData& data, void* dest, unsigned int stream)
{
    if (data.buffer == nullptr || stream >= VBO::kMaxVertexStreams)
        return;
    const StreamInfo& info = data.streams[stream];
    // Whole strides are copied, including any padding between vertices, so the destination needs
    // stride times vertexCount bytes.
    memcpy(dest, data.buffer + info.offset, (size_t)info.stride * data.vertexCount);
}
