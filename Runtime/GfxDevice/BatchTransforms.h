// The CPU work of batching: re-basing a mesh's indices into a batch (with degenerate joins for
// triangle strips), appending indices of meshes that share one vertex buffer, and writing mesh
// and sprite vertices in world space into a chunk of the dynamic vertex buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Color.h"

class Matrix4x4f;
struct SpriteRenderData;
struct VertexBufferData;

// Writes source[i] + (baseVertex - firstVertex) for count indices; with strip and a base vertex
// other than 0 the strips are joined first (dest[-1] and the first re-based index), and an odd
// count repeats the last index. Returns the indices written.
size_t TransformIndices(uint16_t* dest, const void* source, size_t sourceByteOffset, size_t count, size_t firstVertex, size_t baseVertex, bool strip);
// Appends n indices unchanged at dest + count with the same strip joins; returns the new count.
size_t AppendMeshIndices(uint16_t* dest, size_t& count, const uint16_t* source, size_t n, bool strip);
// The indices TransformIndices or AppendMeshIndices would add for a mesh of n indices.
size_t BatchedIndexCount(size_t n, bool strip, bool firstMesh);
// Writes vertexCount vertices of the channels in channelMask, interleaved; returns vertexCount.
size_t TransformVertices(uint8_t* dest, const Matrix4x4f& matrix, const VertexBufferData& vertices, size_t firstVertex, size_t vertexCount, unsigned int channelMask);
// 24 bytes per sprite vertex: position (through the matrix when given), colour, u, v; indices
// copied, each + baseVertex.
void TransformSprite(uint8_t* destVertices, uint16_t* destIndices, const Matrix4x4f* matrix, const SpriteRenderData& sprite, ColorRGBA32 color, size_t baseVertex);
