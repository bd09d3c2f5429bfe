// Building camera-facing strips for lines and trails.
#include "Runtime/Filters/Misc/LineBuilder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Vector3.h"

namespace
{
// Blends each channel as a fraction of 255 and rounds to the nearest byte: halfway from 255 to 0
// is 0.5 * 255 + 0.5 = 128.
ColorRGBA32 LerpLineColor(const ColorRGBA32& start, const ColorRGBA32& end, float t)
{
    const uint8_t from[4] = { start.r, start.g, start.b, start.a };
    const uint8_t to[4] = { end.r, end.g, end.b, end.a };
    uint8_t result[4];
    for (int i = 0; i < 4; ++i)
    {
        float x = (from[i] / 255.0f) * (1.0f - t) + (to[i] / 255.0f) * t;
        if (x < 0.0f)
            x = 0.0f;
        result[i] = x > 1.0f ? 255 : (uint8_t)(int)(x * 255.0f + 0.5f);
    }
    return ColorRGBA32(result[0], result[1], result[2], result[3]);
}

// The five keys are 0.25 apart: t in 18 bits gives the key in the top two and the fraction
// between it and the next in the eight below.
ColorRGBA32 GradientLineColor(const ColorRGBA32* keys, float t)
{
    // The factor is 2^18 - 1, so t = 1 still fits in 18 bits. At t = 0.25 the position is 65535,
    // which is key 0 at fraction 255 and not yet key 1.
    const int position = (int)(t * 262143.0f);
    // Key 3 is the highest start of a step, because key + 1 is read as well and there are five
    // keys.
    const int key = std::min(position >> 16, 3);
    const int fraction = (position >> 8) & 255;
    // The channels are read as four consecutive bytes from r on, so this depends on the member
    // order of ColorRGBA32.
    const uint8_t* c0 = &keys[key].r;
    const uint8_t* c1 = &keys[key + 1].r;
    uint8_t result[4];
    // The difference is signed and the shift rounds down: -100 at fraction 127 is -49.6 and
    // becomes -50.
    for (int i = 0; i < 4; ++i)
        result[i] = (uint8_t)(c0[i] + (((int)c1[i] - (int)c0[i]) * fraction >> 8));
    return ColorRGBA32(result[0], result[1], result[2], result[3]);
}
}

void Build3DLine(LineParameters* parameters, const Vector3f* points, int count)
{
    // One point has no direction, and it would make the divisor of t below zero.
    if (count < 2)
        return;
    const Matrix4x4f& view = parameters->cameraTransform;
    const bool swizzle = GetGraphicsCaps().needsToSwizzleVertexColors;
    LineVertex* out = parameters->outVertices;
    const float last = (float)(count - 1);
    for (int i = 0; i < count; ++i)
    {
        // In camera space the eye is the origin, so v is both the point and the ray from the eye
        // to it. The cross product of v and d is therefore perpendicular to both; only its x and y
        // are used.
        const Vector3f v = view.MultiplyPoint3(points[i]);
        // The last point keeps the direction of the segment before it.
        const Vector3f d = i < count - 1 ? v - view.MultiplyPoint3(points[i + 1]) : view.MultiplyPoint3(points[count - 2]) - v;
        const float t = (float)i / last;
        const float halfWidth = (parameters->startWidth * (1.0f - t) + parameters->endWidth * t) * 0.5f;

        // Perpendicular to the line as the eye sees it, in the screen plane.
        float offsetX = v.y * d.z - v.z * d.y;
        float offsetY = v.z * d.x - v.x * d.z;
        const float lengthSquared = offsetX * offsetX + offsetY * offsetY;
        // The length is zero when neighbouring points coincide or the segment runs along the eye's
        // ray. Both vertices then fall on the point, and a division by zero is avoided.
        if (lengthSquared != 0.0f)
        {
            const float scale = halfWidth / std::sqrt(lengthSquared);
            offsetX *= scale;
            offsetY *= scale;
        }
        else
        {
            offsetX = 0.0f;
            offsetY = 0.0f;
        }

        ColorRGBA32 color = parameters->gradient != nullptr ? GradientLineColor(parameters->gradient, t) : LerpLineColor(parameters->m_StartColor, parameters->m_EndColor, t);
        // Swapped after blending and on the local copy, so the colours in the parameters keep
        // their order.
        if (swizzle)
            std::swap(color.r, color.b);

        // The texture's u is the point's index over the last index, not a distance: three points
        // get 0, 0.5 and 1 however unevenly they are spaced.
        out[2 * i] = LineVertex { v.x - offsetX, v.y - offsetY, v.z, color, t, 1.0f };
        out[2 * i + 1] = LineVertex { v.x + offsetX, v.y + offsetY, v.z, color, t, 0.0f };
        if (parameters->outAABB != nullptr)
            parameters->outAABB->Encapsulate(points[i]);
    }
    if (parameters->outAABB != nullptr)
        parameters->outAABB->Encapsulate(points[count - 1]);
}
