// Strided vertex channels transformed into one interleaved stream.
#include "Runtime/Filters/Mesh/TransformVertex.h"

#include <cmath>
#include <cstring>

#include "Runtime/Math/Matrix4x4.h"

void TransformVerticesStridedREF(StridedChannel position, StridedChannel normal, StridedChannel color, StridedChannel uv0, StridedChannel uv1, StridedChannel tangent, uint8_t* dest, const Matrix4x4f& matrix, unsigned int count)
{
    const float* m = matrix.GetPtr();
    // Normals keep their length under uniform scale: the 3x3 part is divided by the scale.
    const float scale = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    const float invScale = scale > 1e-6f ? 1.0f / scale : 1.0f;
    for (unsigned int i = 0; i < count; ++i)
    {
        if (position.data != nullptr)
        {
            float p[3];
            memcpy(p, position.data + i * position.stride, sizeof(p));
            const float out[3] = {
                m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
                m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14],
            };
            memcpy(dest, out, sizeof(out));
            dest += sizeof(out);
        }
        if (normal.data != nullptr)
        {
            float n[3];
            memcpy(n, normal.data + i * normal.stride, sizeof(n));
            const float out[3] = {
                (m[0] * n[0] + m[4] * n[1] + m[8] * n[2]) * invScale,
                (m[1] * n[0] + m[5] * n[1] + m[9] * n[2]) * invScale,
                (m[2] * n[0] + m[6] * n[1] + m[10] * n[2]) * invScale,
            };
            memcpy(dest, out, sizeof(out));
            dest += sizeof(out);
        }
        if (color.data != nullptr)
        {
            memcpy(dest, color.data + i * color.stride, 4);
            dest += 4;
        }
        if (uv0.data != nullptr)
        {
            memcpy(dest, uv0.data + i * uv0.stride, 8);
            dest += 8;
        }
        if (uv1.data != nullptr)
        {
            memcpy(dest, uv1.data + i * uv1.stride, 8);
            dest += 8;
        }
        if (tangent.data != nullptr)
        {
            float t[4];
            memcpy(t, tangent.data + i * tangent.stride, sizeof(t));
            const float out[4] = {
                (m[0] * t[0] + m[4] * t[1] + m[8] * t[2]) * invScale,
                (m[1] * t[0] + m[5] * t[1] + m[9] * t[2]) * invScale,
                (m[2] * t[0] + m[6] * t[1] + m[10] * t[2]) * invScale,
                t[3],
            };
            memcpy(dest, out, sizeof(out));
            dest += sizeof(out);
        }
    }
}
