// Index re-basing and vertex transforms of static and dynamic batches.
#include "Runtime/GfxDevice/BatchTransforms.h"

#include <cstring>

#include "Runtime/GfxDevice/TransformVertex.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Math/Matrix4x4.h"

// Strip winding alternates with position, so each mesh must start at an even one. The odd count is
// padded and the join adds two: a second strip of 5 takes 5 + 2 + 1 = 8.
size_t BatchedIndexCount(size_t n, bool strip, bool firstMesh)
{
    if (!strip)
        return n;
    return n + (firstMesh ? 0 : 2) + (n & 1);
}

// With strip set, a base vertex other than 0 marks a later mesh, and dest must then point just
// past indices already written, because the join reads dest[-1].
size_t TransformIndices(uint16_t* dest, const void* source, size_t sourceByteOffset, size_t count, size_t firstVertex, size_t baseVertex, bool strip)
{
    const uint16_t* indices = (const uint16_t*)((const uint8_t*)source + sourceByteOffset);
    // 16-bit arithmetic: a mesh whose first vertex is past the batch's count is lowered.
    const uint16_t delta = (uint16_t)(baseVertex - firstVertex);
    uint16_t* out = dest;
    if (strip && baseVertex != 0 && count > 0)
    {
        out[0] = dest[-1];
        out[1] = (uint16_t)(indices[0] + delta);
        out += 2;
    }
    // For firstVertex 100 and baseVertex 40 delta is 65476, and index 100 becomes 65576, which
    // wraps to 40.
    for (size_t i = 0; i < count; ++i)
        out[i] = (uint16_t)(indices[i] + delta);
    out += count;
    if (strip && (count & 1) != 0)
    {
        out[0] = out[-1];
        ++out;
    }
    return (size_t)(out - dest);
}

size_t AppendMeshIndices(uint16_t* dest, size_t& count, const uint16_t* source, size_t n, bool strip)
{
    // Leaves before the join, which would read source[0] of an empty mesh.
    if (n == 0)
        return count;
    // Here the running count, not a base vertex, tells whether an earlier strip needs joining.
    if (strip && count > 0)
    {
        dest[count] = dest[count - 1];
        dest[count + 1] = source[0];
        count += 2;
    }
    memcpy(dest + count, source, n * sizeof(uint16_t));
    count += n;
    if (strip && (n & 1) != 0)
    {
        dest[count] = dest[count - 1];
        ++count;
    }
    return count;
}

size_t TransformVertices(uint8_t* dest, const Matrix4x4f& matrix, const VertexBufferData& vertices, size_t firstVertex, size_t vertexCount, unsigned int channelMask)
{
    // Channels outside the mask or absent from the mesh keep a null pointer and stride 0.
    StridedChannel sources[kShaderChannelCount] = {};
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& info = vertices.channels[channel];
        if (info.dimension == 0)
            continue;
        const StreamInfo& stream = vertices.streams[info.stream & 3];
        // With stream offset 0, stride 16, firstVertex 100 and channel offset 12, reading starts
        // at byte 1612.
        sources[channel].data = vertices.buffer + stream.offset + firstVertex * stream.stride + info.offset;
        sources[channel].stride = stream.stride;
    }
    TransformVerticesStridedREF(sources[0], sources[1], sources[2], sources[3], sources[4], sources[5], dest, matrix, (unsigned int)vertexCount);
    return vertexCount;
}

// Neither destination is checked for room; the caller must have reserved 24 bytes per vertex and
// one slot per index.
void TransformSprite(uint8_t* destVertices, uint16_t* destIndices, const Matrix4x4f* matrix, const SpriteRenderData& sprite, ColorRGBA32 color, size_t baseVertex)
{
    for (const SpriteVertex& vertex : sprite.vertices)
    {
        Vector3f position = vertex.pos;
        if (matrix != nullptr)
            position = matrix->MultiplyPoint3(position);
        const float xyz[3] = { position.x, position.y, position.z };
        const float uv[2] = { vertex.uv.x, vertex.uv.y };
        memcpy(destVertices, xyz, sizeof(xyz));
        memcpy(destVertices + 12, &color, 4);
        memcpy(destVertices + 16, uv, sizeof(uv));
        destVertices += 24;
    }
    // Base 0 needs no adjustment, so the indices are copied as a block. Otherwise the sum is cut
    // to 16 bits, so it must stay within 65535.
    if (baseVertex == 0)
        memcpy(destIndices, sprite.indices.data(), sprite.indices.size() * sizeof(uint16_t));
    else
        for (size_t i = 0; i < sprite.indices.size(); ++i)
            destIndices[i] = (uint16_t)(sprite.indices[i] + baseVertex);
}
