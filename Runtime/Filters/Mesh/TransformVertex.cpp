// Strided vertex channels transformed into one interleaved stream.
#include "Runtime/Filters/Mesh/TransformVertex.h"

#include <cmath>
#include <cstring>

#include "Runtime/Math/Matrix4x4.h"

namespace
{
// One loop per channel, so the presence tests leave the per-vertex work. Each loop takes its
// own copy of the matrix: the destination is bytes and may alias anything reached through a
// pointer, so with the caller's matrix every store would force the matrix to be read again.
void TransformPoints(StridedChannel source, uint8_t* dest, size_t destStride, const float (&matrix)[16], unsigned int count)
{
    float m[16];
    memcpy(m, matrix, sizeof(m));
    const uint8_t* in = source.data;
    for (unsigned int i = 0; i < count; ++i, in += source.stride, dest += destStride)
    {
        float p[3];
        memcpy(p, in, sizeof(p));
        const float out[3] = {
            m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
            m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14],
        };
        memcpy(dest, out, sizeof(out));
    }
}

// Directions by the 3x3 matrix r (columns); with four components the fourth is copied.
template<int Components>
void TransformDirections(StridedChannel source, uint8_t* dest, size_t destStride, const float (&matrix)[9], unsigned int count)
{
    float r[9];
    memcpy(r, matrix, sizeof(r));
    const uint8_t* in = source.data;
    for (unsigned int i = 0; i < count; ++i, in += source.stride, dest += destStride)
    {
        float d[Components];
        memcpy(d, in, sizeof(d));
        float out[Components];
        out[0] = r[0] * d[0] + r[3] * d[1] + r[6] * d[2];
        out[1] = r[1] * d[0] + r[4] * d[1] + r[7] * d[2];
        out[2] = r[2] * d[0] + r[5] * d[1] + r[8] * d[2];
        if constexpr (Components == 4)
            out[3] = d[3];
        memcpy(dest, out, sizeof(out));
    }
}

template<size_t Bytes>
void CopyElements(StridedChannel source, uint8_t* dest, size_t destStride, unsigned int count)
{
    const uint8_t* in = source.data;
    for (unsigned int i = 0; i < count; ++i, in += source.stride, dest += destStride)
        memcpy(dest, in, Bytes);
}
}

void TransformVerticesStridedREF(StridedChannel position, StridedChannel normal, StridedChannel color, StridedChannel uv0, StridedChannel uv1, StridedChannel tangent, uint8_t* dest, const Matrix4x4f& matrix, unsigned int count)
{
    float m[16];
    memcpy(m, matrix.GetPtr(), sizeof(m));
    // Normals keep their length under uniform scale: the 3x3 part is divided by the scale.
    const float scale = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    const float invScale = scale > 1e-6f ? 1.0f / scale : 1.0f;
    float r[9];
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            r[column * 3 + row] = m[column * 4 + row] * invScale;

    const size_t stride = (position.data != nullptr ? 12 : 0) + (normal.data != nullptr ? 12 : 0) + (color.data != nullptr ? 4 : 0) + (uv0.data != nullptr ? 8 : 0) + (uv1.data != nullptr ? 8 : 0) + (tangent.data != nullptr ? 16 : 0);
    size_t offset = 0;
    if (position.data != nullptr)
    {
        TransformPoints(position, dest + offset, stride, m, count);
        offset += 12;
    }
    if (normal.data != nullptr)
    {
        TransformDirections<3>(normal, dest + offset, stride, r, count);
        offset += 12;
    }
    if (color.data != nullptr)
    {
        CopyElements<4>(color, dest + offset, stride, count);
        offset += 4;
    }
    if (uv0.data != nullptr)
    {
        CopyElements<8>(uv0, dest + offset, stride, count);
        offset += 8;
    }
    if (uv1.data != nullptr)
    {
        CopyElements<8>(uv1, dest + offset, stride, count);
        offset += 8;
    }
    if (tangent.data != nullptr)
        TransformDirections<4>(tangent, dest + offset, stride, r, count);
}
