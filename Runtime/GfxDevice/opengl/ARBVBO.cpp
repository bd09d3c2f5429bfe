// Mesh vertex buffers on OpenGL buffer objects.
#include "Runtime/GfxDevice/opengl/ARBVBO.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/GfxDevice/opengl/VertexBuffersGL.h"
#include "Runtime/GfxDevice/opengl/VertexChannelsGL.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Indexed by GfxPrimitiveType, so the order must follow that enum. DrawInternal checks the range
// before it looks here.
const GLenum kTopologyARBVBO[kPrimitiveTypeCount] = { GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_QUADS, GL_LINES, GL_LINE_STRIP, GL_POINTS };
}

// Indices that do not complete a primitive are not counted: 7 indices make 2 triangles. A strip of
// 5 makes 3 triangles, and strips too short for one are held at 0 instead of going negative.
int GetPrimitiveCountGL(GfxPrimitiveType topology, int indexCount)
{
    switch (topology)
    {
    case kPrimitiveTriangles: return indexCount / 3;
    case kPrimitiveTriangleStrip: return std::max(indexCount - 2, 0);
    case kPrimitiveQuads: return indexCount / 4;
    case kPrimitiveLines: return indexCount / 2;
    case kPrimitiveLineStrip: return std::max(indexCount - 1, 0);
    case kPrimitivePoints: return indexCount;
    default: return 0;
    }
}

ARBVBO::~ARBVBO()
{
    if (m_VertexBuffer != 0)
    {
        // GL may give a deleted buffer's number to a later one, so what is remembered about this
        // buffer is dropped before the number is freed.
        ForgetDeletedBufferGL(m_VertexBuffer);
        glDeleteBuffers(1, &m_VertexBuffer);
    }
    if (m_IndexBuffer != 0)
    {
        ForgetDeletedBufferGL(m_IndexBuffer);
        glDeleteBuffers(1, &m_IndexBuffer);
    }
}

void ARBVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    // The layout is copied, so later draws and maps do not depend on the caller's structure.
    memcpy(m_Channels, buffer.channels, sizeof(m_Channels));
    memcpy(m_Streams, buffer.streams, sizeof(m_Streams));

    GLenum usage = GL_STATIC_DRAW;
    // Stream 0's mode decides for the whole buffer. Without access the first upload is static, but
    // a second one shows that the data does change. This must be tested before the buffer is
    // generated below, or the first upload would look like a second.
    if (m_StreamModes[0] == kStreamModeDynamic || (m_StreamModes[0] == kStreamModeNoAccess && m_VertexBuffer != 0))
        usage = GL_DYNAMIC_DRAW;
    if (m_VertexBuffer == 0)
        glGenBuffers(1, &m_VertexBuffer);
    BindARBVertexBuffer(m_VertexBuffer);
    // This replaces the whole storage and copies the vertices, so the caller's memory is not
    // needed afterwards.
    glBufferData(GL_ARRAY_BUFFER, buffer.bufferSize, buffer.buffer, usage);
    if (IsGfxDevice())
        GetRealGfxDevice().GetFrameStats().AddUploadVBO((int)buffer.bufferSize);
    m_VertexBytes = buffer.bufferSize;
    m_VertexCount = buffer.vertexCount;
}

void ARBVBO::UpdateIndexData(const IndexBufferData& buffer)
{
    // Each new upload clears an earlier failure; the flag is set again below if mapping fails.
    m_IndicesLost = false;
    if (buffer.indices == nullptr)
    {
        // A size of 0 is what makes DrawVBO skip the mesh. The buffer object, if there is one, is
        // kept for the next upload.
        m_IndexBytes = 0;
        return;
    }
    m_IndexBytes = 2 * buffer.count;
    if (m_IndexBytes == 0)
        return;
    if (m_IndexBuffer == 0)
    {
        glGenBuffers(1, &m_IndexBuffer);
        BindARBIndexBuffer(m_IndexBuffer);
        // The null pointer just reserves storage; the indices are written through the mapping
        // below.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, m_IndexBytes, nullptr, GL_STATIC_DRAW);
    }
    else
    {
        BindARBIndexBuffer(m_IndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, m_IndexBytes, nullptr, GL_DYNAMIC_DRAW);
    }
    if (IsGfxDevice())
        GetRealGfxDevice().GetFrameStats().AddUploadIB((int)m_IndexBytes);
    void* mapped = glMapBuffer(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY);
    if (mapped == nullptr)
    {
        // Drawing undefined indices could read any vertex: draw nothing until the next upload.
        ErrorString("Failed to map the index buffer for writing; the mesh draws nothing until its indices are uploaded again");
        // The size is already set at this point, so without the flag DrawVBO would go on to draw
        // from the unfilled storage.
        m_IndicesLost = true;
        return;
    }
    memcpy(mapped, buffer.indices, m_IndexBytes);
    // GL does not draw from a buffer that is still mapped, so this has to come before the next
    // draw.
    glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
}

void ARBVBO::DrawVBO(const ChannelAssigns& channels, unsigned int firstIndexByte, unsigned int indexCount, GfxPrimitiveType topology, unsigned int, unsigned int vertexCount)
{
    if (m_IndexBytes == 0 || m_IndicesLost)
        return;
    BindARBIndexBuffer(m_IndexBuffer);
    // With an index buffer bound, GL reads the pointer argument as a byte offset into it, hence
    // the cast from a number.
    DrawInternal(channels, (const uint8_t*)(uintptr_t)firstIndexByte, indexCount, topology, vertexCount);
}

void ARBVBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, unsigned int indexCount, GfxPrimitiveType topology, unsigned int, unsigned int, unsigned int drawVertexCount)
{
    // With no index buffer bound, GL reads the indices from the caller's memory; otherwise the
    // pointer would be taken for an offset. The mesh's own indices play no part, so their lost
    // flag is not checked here.
    BindARBIndexBuffer(0);
    DrawInternal(channels, (const uint8_t*)indices, indexCount, topology, drawVertexCount);
}

void ARBVBO::DrawInternal(const ChannelAssigns& channels, const uint8_t* indices, unsigned int indexCount, GfxPrimitiveType topology, unsigned int vertexCount)
{
    if (topology < 0 || topology >= kPrimitiveTypeCount)
        return;
    BindARBVertexBuffer(m_VertexBuffer);
    // The channels of the previous draw are cleared first, the loop sets those this draw has, and
    // ActivateChannelsGL then applies them.
    ClearActiveChannelsGL();
    const uint32_t targets = channels.GetTargetMap();
    for (int component = 0; component < kVertexCompCount; ++component)
    {
        if ((targets & (1u << component)) == 0)
            continue;
        const ShaderChannel source = channels.GetSourceForTarget((VertexComponent)component);
        // A component whose channel the mesh lacks is left unset and the draw goes on without it.
        if (source < 0 || source >= kShaderChannelCount || m_Channels[source].dimension == 0 || m_Channels[source].stream >= kMaxVertexStreams)
            continue;
        // The "address" is an offset into the bound buffer object.
        ChannelInfo channel = m_Channels[source];
        // The offsets move into the address and are zeroed in local copies, so they are not
        // counted twice and the members stay intact. A stream at 36 with a channel at 4 gives
        // address 40.
        StreamInfo streams[kMaxVertexStreams];
        memcpy(streams, m_Streams, sizeof(streams));
        const uintptr_t offset = (uintptr_t)streams[channel.stream].offset + channel.offset;
        streams[channel.stream].offset = 0;
        channel.offset = 0;
        SetChannelDataGL(channel, streams, (VertexComponent)component, (const uint8_t*)offset);
    }
    ActivateChannelsGL();
    if (IsGfxDevice())
        GetRealGfxDevice().BeforeDrawCall(false);

    // Strips repeat the indices of the seam, so no primitive is lost between pieces.
    const unsigned int overlap = topology == kPrimitiveTriangleStrip ? 2 : topology == kPrimitiveLineStrip ? 1 : 0;
    unsigned int start = 0;
    // Long draws are cut into pieces of at most kMaxIndicesPerDraw indices. Lists have no overlap,
    // so that limit must be a multiple of 2, 3 and 4 for the cuts to fall between primitives.
    while (start < indexCount)
    {
        const unsigned int count = std::min(indexCount - start, (unsigned int)kMaxIndicesPerDraw);
        glDrawElements(kTopologyARBVBO[topology], (GLsizei)count, GL_UNSIGNED_SHORT, indices + 2 * (size_t)start);
        // Leaving here is needed for strips: after the last piece of a 10-index triangle strip,
        // start would become 8, and the loop would draw the final two indices without end.
        if (start + count >= indexCount)
            break;
        start += count - overlap;
    }
    if (IsGfxDevice())
        GetRealGfxDevice().GetFrameStats().AddDrawCallPrimitives(GetPrimitiveCountGL(topology, (int)indexCount), (int)vertexCount);
}

bool ARBVBO::MapVertexStream(VertexStreamData& outData, unsigned int stream)
{
    if (stream >= kMaxVertexStreams || m_VertexBuffer == 0)
        return false;
    m_IsStreamMapped[stream] = true;
    BindARBVertexBuffer(m_VertexBuffer);
    bool otherStreams = false;
    // All streams share one buffer object, so any other stream with channels would lose its data
    // if the storage were replaced.
    for (unsigned int other = 0; other < kMaxVertexStreams; ++other)
        if (other != stream && m_Streams[other].channelMask != 0)
            otherStreams = true;
    // With nothing else in the buffer, the old contents can go: the driver need not wait for them.
    if (!otherStreams && m_StreamModes[stream] != kStreamModeDynamic)
        glBufferData(GL_ARRAY_BUFFER, m_VertexBytes, nullptr, GL_DYNAMIC_DRAW);
    uint8_t* mapped = (uint8_t*)glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY);
    if (mapped == nullptr)
    {
        // Nothing is mapped, so nothing may wait for an unmap.
        m_IsStreamMapped[stream] = false;
        return false;
    }
    const StreamInfo& info = m_Streams[stream];
    // The mapping covers the whole buffer, so the caller's pointer is moved on to where this
    // stream starts.
    outData.buffer = mapped + info.offset;
    outData.channelMask = info.channelMask;
    outData.stride = info.stride;
    outData.vertexCount = m_VertexCount;
    if (IsGfxDevice())
        GetRealGfxDevice().GetFrameStats().AddUploadVBO((int)(info.stride * m_VertexCount));
    return true;
}

void ARBVBO::UnmapVertexStream(unsigned int stream)
{
    // Unmapping a stream that is not mapped does nothing, so a caller may call this after a failed
    // map.
    if (stream >= kMaxVertexStreams || !m_IsStreamMapped[stream])
        return;
    m_IsStreamMapped[stream] = false;
    BindARBVertexBuffer(m_VertexBuffer);
    glUnmapBuffer(GL_ARRAY_BUFFER);
}
