// Strided vertex channels transformed into one interleaved stream.
#include "Runtime/GfxDevice/TransformVertex.h"

#include <cmath>
#include <cstring>

#include "Runtime/Math/Matrix4x4.h"

namespace
{
// Four floats in one register; element-wise arithmetic rounds exactly like the scalar code.
typedef float Float4 __attribute__((vector_size(16)));

inline float LoadFloat(const uint8_t* from)
{
    float value;
    memcpy(&value, from, sizeof(value));
    return value;
}

// The three results go out as an 8-byte and a 4-byte store straight from the register: built in
// a local array and copied out as one 12-byte block, they were read back from the stack as a
// wider word than was stored, which the processor cannot forward and which stalled every vertex.
inline void StoreXYZ(uint8_t* to, Float4 value)
{
    memcpy(to, &value, 8);
    const float z = value[2];
    memcpy(to + 8, &z, 4);
}

inline Float4 Column(const float* m)
{
    return Float4{ m[0], m[1], m[2], 0.0f };
}

// One loop per channel, so the presence tests leave the per-vertex work; the matrix columns are
// taken into registers once. Row k of a result is m[k]·x + m[4 + k]·y + m[8 + k]·z (+ m[12 + k]),
// summed left to right, for all three rows at once.
void TransformPoints(StridedChannel source, uint8_t* dest, size_t destStride, const float (&m)[16], unsigned int count)
{
    const Float4 c0 = Column(m), c1 = Column(m + 4), c2 = Column(m + 8), c3 = Column(m + 12);
    const uint8_t* in = source.data;
    for (unsigned int i = 0; i < count; ++i, in += source.stride, dest += destStride)
    {
        const float x = LoadFloat(in), y = LoadFloat(in + 4), z = LoadFloat(in + 8);
        StoreXYZ(dest, c0 * x + c1 * y + c2 * z + c3);
    }
}

// Directions by the 3x3 matrix r (columns); with four components the fourth is copied.
template<int Components>
void TransformDirections(StridedChannel source, uint8_t* dest, size_t destStride, const float (&r)[9], unsigned int count)
{
    const Float4 c0 = Column(r), c1 = Column(r + 3), c2 = Column(r + 6);
    const uint8_t* in = source.data;
    for (unsigned int i = 0; i < count; ++i, in += source.stride, dest += destStride)
    {
        const float x = LoadFloat(in), y = LoadFloat(in + 4), z = LoadFloat(in + 8);
        // Read before the stores, which may overwrite it when the buffers overlap.
        float w = 0.0f;
        if constexpr (Components == 4)
            w = LoadFloat(in + 12);
        StoreXYZ(dest, c0 * x + c1 * y + c2 * z);
        if constexpr (Components == 4)
            memcpy(dest + 12, &w, sizeof(w));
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
