// The OpenGL device's chunk buffer in client memory.
#include "Runtime/GfxDevice/opengl/DynamicNullVBO.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/GfxDevice/opengl/VertexBuffersGL.h"
#include "Runtime/GfxDevice/opengl/VertexChannelsGL.h"

namespace
{
// A chunk asked for no vertices still gets room for a few.
const unsigned int kMinChunkVertices = 8;

bool IsIndexedMode(DynamicVBO::RenderMode mode)
{
    return mode != DynamicVBO::kDrawTriangleStrip && mode != DynamicVBO::kDrawQuads;
}
}

DynamicNullVBO::~DynamicNullVBO()
{
    if (m_Vertices != nullptr)
        KORVA_FREE(kMemDynamicGeometry, m_Vertices);
    if (m_Indices != nullptr)
        KORVA_FREE(kMemDynamicGeometry, m_Indices);
}

bool DynamicNullVBO::GetChunk(unsigned int channelMask, unsigned int maxVertices, unsigned int maxIndices, RenderMode renderMode, void** outVertices, void** outIndices)
{
    m_IsChunkInProgress = true;
    m_LastChunkShaderChannelMask = channelMask;
    m_LastRenderMode = renderMode;
    m_LastChunkStride = (uint32_t)VBO::GetDefaultVertexStride(channelMask);

    const uint64_t vertexBytes = (uint64_t)m_LastChunkStride * (maxVertices != 0 ? maxVertices : kMinChunkVertices);
    if (vertexBytes > m_VertexCapacity)
    {
        if (m_Vertices != nullptr)
            KORVA_FREE(kMemDynamicGeometry, m_Vertices);
        m_Vertices = (uint8_t*)KORVA_MALLOC_ALIGNED(kMemDynamicGeometry, vertexBytes, 16);
        m_VertexCapacity = (uint32_t)vertexBytes;
    }
    *outVertices = m_Vertices;

    if (maxIndices == 0 || !IsIndexedMode(renderMode))
    {
        if (outIndices != nullptr)
            *outIndices = nullptr;
        return true;
    }
    const uint64_t indexBytes = 2 * (uint64_t)maxIndices;
    if (indexBytes > m_IndexCapacity)
    {
        if (m_Indices != nullptr)
            KORVA_FREE(kMemDynamicGeometry, m_Indices);
        m_Indices = (uint16_t*)KORVA_MALLOC_ALIGNED(kMemDynamicGeometry, indexBytes, 16);
        m_IndexCapacity = (uint32_t)indexBytes;
    }
    if (outIndices != nullptr)
        *outIndices = m_Indices;
    return true;
}

void DynamicNullVBO::ReleaseChunk(unsigned int actualVertices, unsigned int actualIndices)
{
    m_IsChunkInProgress = false;
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    if (actualVertices == 0 || (IsIndexedMode(m_LastRenderMode) && actualIndices == 0))
    {
        m_LastChunkShaderChannelMask = 0;
        return;
    }
    int offset = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((m_LastChunkShaderChannelMask & (1u << channel)) == 0)
        {
            m_ChannelPointers[channel] = nullptr;
            continue;
        }
        m_ChannelPointers[channel] = m_Vertices + offset;
        offset += VBO::GetDefaultChannelByteSize(channel);
    }
}

void DynamicNullVBO::DrawChunk(const ChannelAssigns& channels)
{
    if (m_LastChunkShaderChannelMask == 0)
        return;
    UnbindVertexBuffersGL();
    ClearActiveChannelsGL();
    const uint32_t targets = channels.GetTargetMap();
    for (int component = 0; component < kVertexCompCount; ++component)
    {
        if ((targets & (1u << component)) == 0)
            continue;
        const ShaderChannel source = channels.GetSourceForTarget((VertexComponent)component);
        if (source < 0 || source >= kShaderChannelCount || (m_LastChunkShaderChannelMask & (1u << source)) == 0)
            continue;
        SetChannelDataGL(source, (VertexComponent)component, m_ChannelPointers[source], (int)m_LastChunkStride);
    }
    ActivateChannelsGL();
    if (IsGfxDevice())
        GetRealGfxDevice().BeforeDrawCall(false);

    const int vertices = (int)m_LastChunkVertices;
    const int indices = (int)m_LastChunkIndices;
    int primitives = 0;
    switch (m_LastRenderMode)
    {
    case kDrawTriangleStrip:
        glDrawArrays(GL_TRIANGLE_STRIP, 0, vertices);
        primitives = std::max(vertices - 2, 0);
        break;
    case kDrawQuads:
        glDrawArrays(GL_QUADS, 0, vertices);
        primitives = vertices / 2;
        break;
    case kDrawIndexedTriangleStrip:
        glDrawElements(GL_TRIANGLE_STRIP, indices, GL_UNSIGNED_SHORT, m_Indices);
        primitives = std::max(indices - 2, 0);
        break;
    case kDrawIndexedLines:
        glDrawElements(GL_LINES, indices, GL_UNSIGNED_SHORT, m_Indices);
        primitives = indices / 2;
        break;
    case kDrawIndexedPoints:
        glDrawElements(GL_POINTS, indices, GL_UNSIGNED_SHORT, m_Indices);
        primitives = indices;
        break;
    default:
        glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, m_Indices);
        primitives = indices / 3;
        break;
    }
    if (IsGfxDevice())
        GetRealGfxDevice().GetFrameStats().AddDrawCallPrimitives(primitives, vertices);
}
