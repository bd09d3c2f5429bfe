// Transforms strided vertex channels into one interleaved stream: the CPU half of dynamic
// batching, which writes world-space vertices straight into the chunk it draws.
#pragma once

#include <cstddef>
#include <cstdint>

class Matrix4x4f;

// One source channel: its first element and the bytes between elements; null data is no channel.
struct StridedChannel
{
    const uint8_t* data;
    size_t stride;
};

// Writes count vertices of the channels that have a source, in the order position, normal,
// colour, uv0, uv1, tangent: position = matrix · (x, y, z, 1); normal and tangent xyz by the
// matrix's 3x3 part divided by the length of its first column (undivided when that length is
// 1e-6 or less), tangent w copied; colour (4 bytes) and texture coordinates copied.
void TransformVerticesStridedREF(StridedChannel position, StridedChannel normal, StridedChannel color, StridedChannel uv0, StridedChannel uv1, StridedChannel tangent, uint8_t* dest, const Matrix4x4f& matrix, unsigned int count);
